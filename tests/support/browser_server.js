// A browser server of the pinned driver package for the tests: launches the
// given Chromium headless behind a WebSocket endpoint on 127.0.0.1 and prints
// "<port> <ws endpoint>" once it listens. SIGTERM or SIGINT closes it (and
// its browser) before it exits.
// Usage: node browser_server.js <playwright-core folder> <chromium executable>
const [playwrightCore, executablePath] = process.argv.slice(2);
const { chromium } = require(playwrightCore);

(async () => {
  const server = await chromium.launchServer({
    executablePath,
    headless: true,
    host: '127.0.0.1',
    port: 0,
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  const endpoint = server.wsEndpoint();
  process.stdout.write(`${new URL(endpoint).port} ${endpoint}\n`);
  const stop = async () => {
    await server.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
})().catch((failure) => {
  console.error(failure);
  process.exit(1);
});
