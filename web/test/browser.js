'use strict';
// The built site served on 127.0.0.1 and played in headless Chromium.
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {SITE} = require('./game.js');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// A static server of |root| on a free port of 127.0.0.1, under |prefix|, as
// a static host serves a site: the gzipped copy of a file (and with
// |brotli| the brotli one first) where the browser takes it, and an ETag
// that a revalidation is answered by with 304. Resolves to its URL, the
// |log| of what it sent ({name, status, encoding, bytes} of each body) and a
// close function.
function serve(root = SITE, {prefix = '/', brotli = false} = {}) {
  const encodings = brotli ? [['br', '.br'], ['gzip', '.gz']] : [['gzip', '.gz']];
  const log = [];
  const server = http.createServer((req, res) => {
    const sent = (status, encoding = null, body = '') => {
      log.push({name, status, encoding, bytes: Buffer.byteLength(body)});
      res.end(body);
    };
    const pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = pathname.startsWith(prefix) ? pathname.slice(prefix.length) || 'index.html' : null;
    const file = name === null ? root : path.join(root, name);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403);
      sent(403);
      return;
    }
    const accepted = req.headers['accept-encoding'] || '';
    const encoding = encodings.find(
        ([coding, ext]) => accepted.includes(coding) && fs.existsSync(file + ext));
    fs.readFile(encoding ? file + encoding[1] : file, (error, data) => {
      if (error) {
        res.writeHead(404);
        sent(404);
        return;
      }
      const etag = `"${crypto.createHash('sha256').update(data).digest('hex').slice(0, 16)}"`;
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'ETag': etag, 'Vary': 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding[0];
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers);
        sent(304);
        return;
      }
      res.writeHead(200, headers);
      sent(200, encoding && encoding[0], data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}${prefix}`, log,
      // Ends every connection too: the network is off for the page then.
      close: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
    }));
  });
}

// Chromium from the CHROMIUM setting or from PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH: install it or set CHROMIUM');
}

function launch() {
  const {chromium} = require('playwright-core');
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Nothing but the page: no updates, no sync, nothing from other hosts.
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A page of the game with helpers to play it as a player would. |options|
// are the browser context's (viewport, isMobile, hasTouch), and |init|, a
// function with its |arg|, runs in the page before any of its scripts.
async function openGame(browser, url, {init, arg, ...options} = {}) {
  const context = await browser.newContext({viewport: {width: 1280, height: 800}, ...options});
  if (init) await context.addInitScript(init, arg);
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.pobeg && window.pobeg.waiting() !== null);
  const game = {
    page, problems, requests,
    close: () => context.close(),
    // Resolves once the game waits with all typed keys taken and shown.
    idle: () => page.evaluate(() => window.pobeg.idle()),
    waiting: () => page.evaluate(() => window.pobeg.waiting()),
    // Every row of the terminal, scrollback included, without trailing blanks
    // (what a player cannot see).
    rows: () => page.evaluate(() => {
      const buffer = window.pobeg.term.buffer.active;
      const rows = [];
      for (let i = 0; i < buffer.length; i++) rows.push(buffer.getLine(i).translateToString().trimEnd());
      return rows;
    }),
    // The rows on the screen now.
    screen: () => page.evaluate(() => {
      const {term} = window.pobeg;
      const buffer = term.buffer.active;
      const rows = [];
      for (let i = 0; i < term.rows; i++) {
        rows.push(buffer.getLine(buffer.viewportY + i).translateToString().trimEnd());
      }
      return rows;
    }),
    // The plain view's text, a line for each paragraph, table row or
    // heading, and whether the page shows that view.
    log: () => page.$$eval('#log h2, #log p, #log pre', (all) => all.map((e) => `${e.textContent}\n`).join('')),
    isPlain: () => page.isVisible('#log'),
    // Text put into the input line as a soft keyboard, dictation or a paste
    // does: no key events. With |enter| the line then goes.
    async insert(text, enter = false) {
      await page.focus('#command');
      await page.keyboard.insertText(text);
      if (enter) await page.keyboard.press('Enter');
      await game.idle();
    },
    // The key button of |value| (Enter for «Дальше»), tapped on a touch
    // screen, else clicked.
    async button(value) {
      const button = `#keys button[value="${value}"]`;
      if (options.hasTouch) await page.tap(button);
      else await page.click(button);
      await game.idle();
    },
    async type(text) {
      await page.keyboard.type(text);
      await game.idle();
    },
    // Key by key, as a keyboard with a Russian layout sends them; a screen
    // reader's terminal takes no other input.
    async pressEach(text) {
      const cdp = await page.context().newCDPSession(page);
      for (const c of text) {
        if (c === '\n') {
          await page.keyboard.press('Enter');
          continue;
        }
        await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: c, text: c, unmodifiedText: c});
        await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: c});
      }
      await cdp.detach();
      await game.idle();
    },
    async press(key) {
      await page.keyboard.press(key);
      await game.idle();
    },
  };
  await game.idle();
  return game;
}

// Resolves once a service worker controls |page|, with the site's files it
// keeps when installed.
async function workerReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

// For a suite: the site served and a browser, from before its first test to
// after its last.
function siteForSuite() {
  const {before, after} = require('node:test');
  const site = {};
  before(async () => {
    site.server = await serve();
    site.url = site.server.url;
    site.browser = await launch();
  });
  after(async () => {
    if (site.browser) await site.browser.close();
    if (site.server) await site.server.close();
  });
  return site;
}

// What axe-core finds wrong with the page as it stands, every rule of it
// (best practices too).
async function axeViolations(page) {
  await page.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
  const {violations, passes} = await page.evaluate(() => window.axe.run(document));
  if (passes.length < 20) throw new Error('axe ran no rules');
  return violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

module.exports = {serve, launch, openGame, siteForSuite, workerReady, axeViolations};
