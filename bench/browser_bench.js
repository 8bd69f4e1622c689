// The reference side of bench/browser_bench: the same browser work done with
// playwright-core directly, in one Node process.
// usage: node browser_bench.js <driver folder> <page url> sequence|loop <evaluations> <screenshots>
// "loop" prints {"evaluate_ms": ..., "screenshot_ms": ...} on one line.
'use strict';
const path = require('path');

const [driverDir, url, mode, evaluations, screenshots] = process.argv.slice(2);
const { chromium } = require(path.join(driverDir, 'node_modules', 'playwright-core'));
const SCRIPT = '() => document.querySelectorAll("*").length';
const LAUNCH = { executablePath: '/usr/bin/chromium', headless: true };

async function sequence() {
  const browser = await chromium.launch(LAUNCH);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.evaluate(SCRIPT);
  await page.screenshot();
  await page.screenshot({ fullPage: true });
  await context.close();
  await browser.close();
}

async function loop() {
  const browser = await chromium.launch(LAUNCH);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  let start = performance.now();
  for (let i = 0; i < Number(evaluations); ++i) await page.evaluate(SCRIPT);
  const evaluateMs = performance.now() - start;
  start = performance.now();
  for (let i = 0; i < Number(screenshots); ++i) await page.screenshot();
  const screenshotMs = performance.now() - start;
  await context.close();
  await browser.close();
  console.log(JSON.stringify({ evaluate_ms: evaluateMs, screenshot_ms: screenshotMs }));
}

(mode === 'loop' ? loop() : sequence()).catch((error) => {
  console.error(error);
  process.exit(1);
});
