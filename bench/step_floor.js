// The floor side of bench/step_bench: the sign-in tests' actions done with
// playwright-core directly, each action followed by what a step needs at
// least (one DOM map from build_dom_tree.js and one viewport screenshot).
// usage: node step_floor.js <driver folder> <dom script> <page url> <tests>
// Prints one JSON line: the milliseconds of each test's preamble (new
// context, new page, the first navigation and its capture), its input_text
// step and its navigating click.
'use strict';
const fs = require('fs');
const path = require('path');

const [driverDir, domScript, url, tests] = process.argv.slice(2);
const { chromium } = require(path.join(driverDir, 'node_modules', 'playwright-core'));
// The map crosses as one JSON text, as our capture sends it.
const DOM_EXPRESSION =
  `JSON.stringify((${fs.readFileSync(domScript, 'utf8')})({ viewportExpansion: 0 }))`;
const LAUNCH = { executablePath: '/usr/bin/chromium', headless: true };

async function capture(page) {
  JSON.parse(await page.evaluate(DOM_EXPRESSION));
  await page.screenshot();
}

async function signIn(browser) {
  let start = performance.now();
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await capture(page);
  const preamble = performance.now() - start;

  start = performance.now();
  await page.fill('#username', 'tester');
  await capture(page);
  const inputText = performance.now() - start;

  await page.fill('#password', 'secret');
  await capture(page);

  start = performance.now();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('button')]);
  await capture(page);
  const click = performance.now() - start;
  await context.close();
  return { preamble, input_text: inputText, click };
}

async function main() {
  const browser = await chromium.launch(LAUNCH);
  const results = [];
  for (let i = 0; i < Number(tests); ++i) results.push(await signIn(browser));
  await browser.close();
  console.log(JSON.stringify(results));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
