// The floor side of bench/dom_capture_bench: what the capture of a page must
// at least cost, done with playwright-core directly in one Node process: the
// DOM map read as one JSON text, a viewport picture and the top 16,384 px of
// the page (the part of a full-page picture that is used).
// usage: node dom_capture_bench.js <driver folder> <dom script file> <page url> <runs>
// Prints {"floor_ms": median, "height": page height} on one line.
'use strict';
const fs = require('fs');
const path = require('path');

const [driverDir, scriptFile, url, runs] = process.argv.slice(2);
const { chromium } = require(path.join(driverDir, 'node_modules', 'playwright-core'));
// A function, so that the page calls it with its argument (a string would be
// evaluated as an expression).
const DOM_SCRIPT = eval(`(args) => JSON.stringify((${fs.readFileSync(scriptFile, 'utf8')})(args))`);
const MAX_HEIGHT = 16384;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  const times = [];
  let height = 0;
  for (let run = 0; run < Number(runs); ++run) {
    const start = performance.now();
    const text = await page.evaluate(DOM_SCRIPT, { viewportExpansion: -1 });
    const dom = JSON.parse(text);
    await page.screenshot();
    height = dom.viewport.page_height;
    const clip = { x: 0, y: 0, width: dom.viewport.page_width, height: Math.min(height, MAX_HEIGHT) };
    await page.screenshot({ fullPage: true, clip });
    times.push(performance.now() - start);
  }
  await browser.close();
  console.log(JSON.stringify({ floor_ms: median(times), height }));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
