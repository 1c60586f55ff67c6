'use strict';
// What a visit fetches, through the served page in headless Chromium: the
// plain view never the terminal widget, a first visit little, every file
// of the site precompressed as hosts serve it.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const {describe, it} = require('node:test');
const {SITE} = require('./game.js');
const {openGame, serve, siteForSuite, workerReady} = require('./browser.js');

const TOUCH = {isMobile: true, hasTouch: true};
const TERMINAL = ['xterm.css', 'xterm.js', 'addon-fit.js'];
// A first visit in the plain view, the service worker's fetches included.
// 75 KiB, as the README says it: the 75 КБ of gzip.
const FIRST_VISIT_AT_MOST = 75 * 1024;

describe('what a visit fetches, in headless Chromium', () => {
  const site = siteForSuite();

  // Where a size does not start in the plain view, the player has chosen it.
  const sizes = [
    [{width: 1280, height: 800}, {}, true],
    [{width: 390, height: 844}, TOUCH, false],
    [{width: 844, height: 390}, TOUCH, true],
    [{width: 320, height: 568}, TOUCH, false],
  ];
  for (const [viewport, device, choose] of sizes) {
    it(`a first visit in the plain view at ${viewport.width}×${viewport.height} takes no terminal,` +
       ' and little', async () => {
      const server = await serve();
      try {
        const game = await openGame(site.browser, server.url, {
          viewport, ...device, arg: choose,
          init: (chosen) => chosen && localStorage.setItem('pobeg-plain', 'yes'),
        });
        assert.ok(await game.isPlain());
        assert.match(await game.log(), /Камера\./);
        await workerReady(game.page);
        assert.deepEqual(game.problems, []);
        await game.close();
        const names = server.log.map((r) => r.name);
        for (const file of TERMINAL) assert.ok(!names.includes(file), `${file} fetched: ${names}`);
        for (const file of ['index.html', 'page.js', 'pobeg.js', 'pobeg.wasm', 'sw.js']) {
          assert.ok(names.includes(file), `${file} not fetched: ${names}`);
        }
        for (const r of server.log) {
          assert.ok(r.status === 304 || r.encoding === 'gzip' || r.name.endsWith('.png'),
                    `${r.name} sent as it is`);
        }
        const total = server.log.reduce((sum, r) => sum + r.bytes, 0);
        assert.ok(total <= FIRST_VISIT_AT_MOST,
                  `${total} bytes: ${server.log.map((r) => `${r.name} ${r.bytes}`).join(', ')}`);
      } finally {
        await server.close();
      }
    });
  }

  it('fetches the terminal when it is shown, and only then', async () => {
    const server = await serve();
    try {
      const game = await openGame(site.browser, server.url, {viewport: {width: 390, height: 844}, ...TOUCH});
      assert.ok(await game.isPlain());
      await workerReady(game.page);
      const fetched = () => server.log.map((r) => r.name).filter((name) => TERMINAL.includes(name));
      assert.deepEqual(fetched(), []);
      await game.page.tap('#plain');
      await game.page.waitForFunction(() => window.pobeg.games === 2 && window.pobeg.waiting() === 'key');
      await game.idle();
      assert.ok(!(await game.isPlain()) && await game.page.isVisible('.xterm-screen'));
      assert.ok((await game.screen()).includes('Камера.'));
      assert.deepEqual(fetched().sort(), [...TERMINAL].sort());
      // The widget's style is there, and the page's own go over it.
      const widgetFirst = await game.page.evaluate(() => {
        const sheets = [...document.styleSheets].map((s) => s.href && s.href.split('/').pop());
        return sheets.indexOf('xterm.css') >= 0 && sheets.indexOf('xterm.css') < sheets.indexOf(null);
      });
      assert.ok(widgetFirst, 'the widget\'s style goes over the page\'s own');
      assert.deepEqual(game.problems, []);
      await game.close();
    } finally {
      await server.close();
    }
  });

  it('plays in the plain view when the terminal does not load, and says why', async () => {
    const context = await site.browser.newContext({viewport: {width: 1280, height: 800}});
    const page = await context.newPage();
    await page.route('**/addon-fit.js', (r) => r.fulfill({status: 404, body: 'no'}));
    await page.goto(site.url);
    await page.getByRole('status').waitFor();
    assert.match(await page.getByRole('status').textContent(),
                 /^Файл игры addon-fit\.js не загрузился: обновите страницу\..*\(HTTP 404\)\.$/);
    await page.waitForFunction(() => window.pobeg.waiting() === 'key');
    assert.ok(await page.isVisible('#log') && !(await page.isVisible('#terminal')));
    assert.match(await page.textContent('#log'), /Камера\./);
    await page.fill('#command', 'ю');
    await page.waitForFunction(() => window.pobeg.waiting() === 'battle');
    await context.close();
  });

  it('has a gzip and a brotli copy of each file, the same bytes, which the page plays from', async () => {
    const files = fs.readdirSync(SITE).filter((name) => !/\.(gz|br)$/.test(name));
    assert.ok(files.includes('sw.js') && files.includes('pobeg.wasm'), files.join(' '));
    for (const name of files) {
      const bytes = fs.readFileSync(path.join(SITE, name));
      if (name.endsWith('.png')) {
        assert.ok(!fs.existsSync(path.join(SITE, `${name}.gz`)), `${name} compressed twice`);
        continue;
      }
      const gz = fs.readFileSync(path.join(SITE, `${name}.gz`));
      const br = fs.readFileSync(path.join(SITE, `${name}.br`));
      assert.ok(zlib.gunzipSync(gz).equals(bytes), `${name}.gz`);
      assert.ok(zlib.brotliDecompressSync(br).equals(bytes), `${name}.br`);
    }
    const server = await serve(SITE, {brotli: true});
    try {
      const game = await openGame(site.browser, server.url, {viewport: {width: 1280, height: 800}});
      assert.ok((await game.screen()).includes('Камера.'));
      assert.deepEqual(game.problems, []);
      await game.close();
      const sent = server.log.filter((r) => r.status === 200 && !r.name.endsWith('.png'));
      assert.ok(sent.length > 0 && sent.every((r) => r.encoding === 'br'), JSON.stringify(sent));
    } finally {
      await server.close();
    }
  });
});
