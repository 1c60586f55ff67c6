'use strict';
// Size and speed of the browser edition, reported, never judged by a test:
//   node web/bench.js [RUNS]
// the game's .wasm and .js gzipped, and the page's own script and HTML;
// navigation to the first screen drawn in headless Chromium, in the
// terminal and in a phone's plain view; a 200-line session typed through the
// page's input path against the same lines fed to the module alone in node.
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const {SITE} = require('./test/game.js');
const {serve, launch, openGame, workerReady} = require('./test/browser.js');

const RUNS = Number(process.argv[2] || 7);
const OPENING = 'а\n'.repeat(4);  // the zombie falls after four punches
// Lines that stay in the cell and start no battle, so nothing pauses; the
// last one redraws the room.
const SESSION = Array.from({length: 200}, (_, i) =>
  ['осмотрись', 'help', 'посмотри ключ', 'возьми ключ', 'иди назад'][i % 5]);

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1);

function sizes() {
  let total = 0;
  const parts = ['pobeg.wasm', 'pobeg.js'].map((name) => {
    const bytes = fs.readFileSync(path.join(SITE, name));
    const gz = zlib.gzipSync(bytes, {level: 9}).length;
    total += gz;
    return `${name} ${kb(bytes.length)} KB (${kb(gz)} KB gzipped)`;
  });
  console.log(`size:          ${parts.join(' + ')} = ${kb(total)} KB gzipped (at most 64)`);
  // The page's own: its script and its HTML with the styles.
  const own = ['page.js', 'index.html'].map((name) => {
    const bytes = fs.readFileSync(path.join(SITE, name));
    return `${name} ${kb(bytes.length)} KB (${kb(zlib.gzipSync(bytes, {level: 9}).length)} KB gzipped)`;
  });
  console.log(`the page:      ${own.join(', ')}`);
}

// The module alone: the same lines, one a read as the page hands them over,
// timed from the first session line asked for to the end of input. Each run
// is a fresh node, as each page is a fresh load: V8 keeps the machine code of
// a module it has seen, which would make later runs in one process warmer.
function nodeSession() {
  const {execFileSync} = require('node:child_process');
  return Number(execFileSync(process.execPath, [__filename, '--node-session'], {encoding: 'utf8'}));
}

function nodeSessionHere() {
  const createPobeg = require(path.join(SITE, 'pobeg.js'));
  const wasmBinary = fs.readFileSync(path.join(SITE, 'pobeg.wasm'));
  const lines = [...OPENING.match(/.*\n/g), ...SESSION.map((l) => l + '\n')];
  let started = 0;
  return new Promise((resolve) => {
    createPobeg({
      terminal: false, arguments: [], wasmBinary, write: () => {},
      read: async () => {
        if (lines.length === SESSION.length) started = performance.now();
        return lines.length > 0 ? lines.shift() : null;
      },
      onExit: () => resolve(performance.now() - started),
    });
  });
}

// The page: the whole session typed at once at the first prompt, timed until
// the game waits again with every key taken and all its output drawn.
async function pageSession(browser, url) {
  const game = await openGame(browser, url);
  while ((await game.waiting()) !== 'command') {
    await game.page.evaluate((kind) => window.pobeg.type(kind === 'key' ? '\r' : 'а\r'),
                             await game.waiting());
    await game.idle();
  }
  const ms = await game.page.evaluate(async (text) => {
    const t0 = performance.now();
    let taken = 0;
    window.pobeg.type(text);
    await window.pobeg.idle(() => { taken = performance.now(); });
    return {taken: taken - t0, drawn: performance.now() - t0};
  }, SESSION.join('\r') + '\r');
  const screen = await game.screen();
  const waiting = await game.waiting();
  await game.close();
  if (waiting !== 'command' || !screen.includes('Дальше некуда идти.')) {
    throw new Error('the session did not end at the prompt after its last line');
  }
  return ms;
}

// The slow phone: a mobile link of 1.6 Mbit/s down, 750 kbit/s up and a
// round trip of 150 ms, and a processor four times slower than this one's.
const PHONE = {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true};
async function slowPhone(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
}

async function firstScreen(browser, url, options = {}, slow = false) {
  const context = await browser.newContext(options);  // nothing cached
  const page = await context.newPage();
  if (slow) await slowPhone(page);
  await page.goto(url);
  await page.waitForFunction(() => window.pobeg && window.pobeg.firstScreenAt > 0);
  const ms = await page.evaluate(() => window.pobeg.firstScreenAt);
  await context.close();
  return ms;
}

// What a first visit in a phone's plain view takes from the server, the
// service worker's fetches included, once the worker keeps the site.
async function firstVisit(browser, server) {
  const from = server.log.length;
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.pobeg && window.pobeg.firstScreenAt > 0);
  await workerReady(page);
  await context.close();
  const sent = server.log.slice(from);
  const total = sent.reduce((sum, r) => sum + r.bytes, 0);
  const each = sent.map((r) => `${r.name} ${r.status === 304 ? '304' : kb(r.bytes)}`).join(', ');
  console.log(`first visit:   ${kb(total)} KB from the server in a phone's plain view (at most 75): ${each}`);
}

async function main() {
  sizes();
  const server = await serve();
  const browser = await launch();
  try {
    const loads = [];
    for (let i = 0; i < RUNS; i++) loads.push(await firstScreen(browser, server.url));
    console.log(`first screen:  ${median(loads).toFixed(0)} ms from navigation, median of ${RUNS}` +
                ` (at most 500)`);
    const phoneLoads = [];
    for (let i = 0; i < RUNS; i++) phoneLoads.push(await firstScreen(browser, server.url, PHONE));
    console.log(`on a phone:    ${median(phoneLoads).toFixed(0)} ms from navigation to the first text of` +
                ` the plain view, median of ${RUNS} (at most 500)`);
    const slowLoads = [];
    for (let i = 0; i < RUNS; i++) slowLoads.push(await firstScreen(browser, server.url, PHONE, true));
    console.log(`slow phone:    ${median(slowLoads).toFixed(0)} ms from navigation to the first room of` +
                ` the plain view, median of ${RUNS} (aim 1200)`);
    await firstVisit(browser, server);
    const page = [];
    const alone = [];
    for (let i = 0; i < RUNS; i++) {
      page.push(await pageSession(browser, server.url));
      alone.push(nodeSession());
    }
    const taken = median(page.map((r) => r.taken));
    const drawn = median(page.map((r) => r.drawn));
    const n = median(alone);
    console.log(`200 lines:     module alone in node ${n.toFixed(1)} ms; through the page's input` +
                ` path ${taken.toFixed(1)} ms (${(taken / n).toFixed(2)} times, at most 2), all` +
                ` drawn by the terminal ${drawn.toFixed(1)} ms; medians of ${RUNS}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

if (process.argv[2] === '--node-session') {
  nodeSessionHere().then((ms) => process.stdout.write(String(ms)));
} else {
  main();
}
