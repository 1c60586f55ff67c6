'use strict';
// The page as an app, through the served page in headless Chromium: its
// manifest, a reload that plays with the network off, a new version of the
// site taking the old one's place, all under a path of the host's choosing
// and within the page's Content-Security-Policy.
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {describe, it} = require('node:test');
const {ROOT, SITE} = require('./game.js');
const {openGame, serve, siteForSuite, workerReady} = require('./browser.js');

const TOUCH = {isMobile: true, hasTouch: true};
const SIZES = [
  [{width: 1280, height: 800}, {}],
  [{width: 390, height: 844}, TOUCH],
  [{width: 844, height: 390}, TOUCH],
  [{width: 320, height: 568}, TOUCH],
];
const PREFIX = '/games/pobeg/';
const UPDATED = 'новая версия игры';
const count = (text, part) => text.split(part).length - 1;

// Whatever breaks the page's Content-Security-Policy, in the page's list of
// problems.
function watchPolicy() {
  document.addEventListener('securitypolicyviolation',
                            (e) => console.error(`CSP: ${e.violatedDirective} ${e.blockedURI}`));
}

// Resolves once |test| run in |page| resolves to true, asking again every
// 50 ms for at most 30 s.
async function until(page, test) {
  for (const deadline = Date.now() + 30000; !(await page.evaluate(test));) {
    assert.ok(Date.now() < deadline, `never came: ${test}`);
    await page.waitForTimeout(50);
  }
}

// The width and height a PNG's header gives.
function pngSize(bytes) {
  assert.ok(bytes.subarray(0, 8).equals(Buffer.from('\x89PNG\r\n\x1a\n', 'latin1')), 'not a PNG');
  assert.equal(bytes.subarray(12, 16).toString('latin1'), 'IHDR');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

// One step of play in whichever view is shown, from whatever the game
// waits for: a key for a pause, а and Enter for the battle menu.
async function step(game) {
  const kind = await game.waiting();
  if (await game.isPlain()) await game.insert(kind === 'key' ? 'ю' : 'а', kind !== 'key');
  else await game.type(kind === 'key' ? 'ю' : 'а\n');
}
const BLOW = /Сторвен (бьёт|пытается)/;

// The site's text the player has read so far, in whichever view is shown.
const shown = async (game) => ((await game.isPlain()) ? game.log() : (await game.rows()).join('\n'));

describe('the page as an app, in headless Chromium', () => {
  const site = siteForSuite();

  for (const [viewport, device] of SIZES) {
    it(`has a manifest of an installable app, relative to where the site is, at` +
       ` ${viewport.width}×${viewport.height}`, async () => {
      const server = await serve(SITE, {prefix: PREFIX});
      try {
        const game = await openGame(site.browser, server.url, {viewport, ...device, init: watchPolicy});
        const href = await game.page.$eval('link[rel="manifest"]', (l) => l.href);
        const manifest = await game.page.evaluate((url) => fetch(url).then((r) => r.json()), href);
        assert.equal(manifest.name, 'Побег');
        assert.equal(manifest.lang, 'ru');
        assert.equal(manifest.display, 'standalone');
        for (const field of ['start_url', 'scope']) {
          assert.doesNotMatch(manifest[field], /^([a-z]+:|\/)/, `${field} is not relative`);
          assert.equal(new URL(manifest[field], href).href, server.url, field);
        }
        const sizes = [];
        for (const icon of manifest.icons) {
          const url = new URL(icon.src, href);
          assert.ok(url.href.startsWith(server.url), icon.src);
          assert.equal(icon.type, 'image/png');
          const bytes = await game.page.evaluate(
              (src) => fetch(src).then((r) => r.arrayBuffer()).then((b) => [...new Uint8Array(b, 0, 24)]),
              url.href);
          assert.equal(pngSize(Buffer.from(bytes)), icon.sizes);
          sizes.push(icon.sizes);
          // The page's policy lets it show the icon.
          assert.equal(await game.page.evaluate((src) => new Promise((resolve) => {
            const image = new Image();
            image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
            image.onerror = () => resolve('not loaded');
            image.src = src;
          }), url.href), icon.sizes);
        }
        assert.deepEqual(sizes.sort(), ['192x192', '512x512']);
        // As Chromium reads it: the browser finds nothing wanting but a
        // window of its own (a test's window is a private one).
        const cdp = await game.page.context().newCDPSession(game.page);
        const read = await cdp.send('Page.getAppManifest');
        assert.deepEqual(read.errors, []);
        assert.equal(read.url, href);
        const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
        await workerReady(game.page);
        assert.deepEqual(game.problems, []);
        await game.close();
      } finally {
        await server.close();
      }
    });
  }

  for (const [viewport, device] of SIZES) {
    it(`after one visit, loads and plays with the network off at ${viewport.width}×${viewport.height}`,
       async () => {
      const server = await serve(SITE, {prefix: PREFIX});
      let game;
      try {
        game = await openGame(site.browser, server.url, {viewport, ...device, init: watchPolicy});
        await step(game);
        await workerReady(game.page);
      } finally {
        await server.close();
      }
      try {
        await game.page.context().setOffline(true);
        await game.page.reload();
        await game.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() !== null);
        await game.idle();
        assert.match(await shown(game), /Камера\.|Прошлая игра/);
        for (let i = 0; i < 8 && !BLOW.test(await shown(game)); i++) await step(game);
        assert.match(await shown(game), BLOW);
        assert.deepEqual(game.problems, []);
        // The terminal, never shown on this phone, cannot come now: the
        // browser's word of the files it could not have, and the page's.
        if (await game.isPlain()) {
          await game.page.click('#plain');
          await game.page.getByRole('status').waitFor();
          assert.match(await game.page.getByRole('status').textContent(), /^Без сети терминал не загрузить/);
          await game.page.waitForFunction(() => window.pobeg.waiting() !== null);
          assert.ok(await game.isPlain() && await game.page.isChecked('#plain'));
          assert.deepEqual(game.problems.filter((p) => !p.startsWith('Failed to load resource')), []);
        }
        assert.equal(await game.page.evaluate(() => navigator.onLine), false);
        await game.page.screenshot({path: path.join(path.dirname(SITE),
                                                    `offline-${viewport.width}x${viewport.height}.png`)});
      } finally {
        await game.close();
      }
    });
  }

  // A copy of the site whose files change as a new build changes them, the
  // worker's version with them.
  function siteCopy() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pobeg-site-'));
    const files = fs.readdirSync(SITE).filter((name) => !/\.(gz|br)$/.test(name) && name !== 'sw.js');
    for (const name of fs.readdirSync(SITE)) fs.copyFileSync(path.join(SITE, name), path.join(dir, name));
    const build = () => execFileSync(process.execPath, [path.join(ROOT, 'web', 'site.js'), dir, 'test', ...files]);
    const version = () => fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
    build();
    return {dir, build, version, remove: () => fs.rmSync(dir, {recursive: true})};
  }

  for (const [viewport, device] of SIZES) {
    it(`a new version takes the old one's place on the next visit, and says so once at` +
       ` ${viewport.width}×${viewport.height}`, async () => {
      const copy = siteCopy();
      const server = await serve(copy.dir, {prefix: PREFIX});
      try {
        const first = await openGame(site.browser, server.url, {viewport, ...device, init: watchPolicy});
        await workerReady(first.page);
        const context = first.page.context();
        await first.page.close();
        const oldWorker = copy.version();
        fs.appendFileSync(path.join(copy.dir, 'page.js'), '\nwindow.pobegBuild = 2;\n');
        copy.build();
        assert.notEqual(copy.version(), oldWorker, 'a changed file left the version as it was');

        // The visit that finds the new version plays the old one to the end.
        const second = await context.newPage();
        await second.goto(server.url);
        await second.waitForFunction(() => window.pobeg && window.pobeg.waiting() !== null);
        const status = second.getByRole('status');
        await second.waitForFunction((note) => document.getElementById('status').textContent.includes(note),
                                     UPDATED);
        assert.equal(count(await status.textContent(), UPDATED), 1);
        assert.equal(await second.evaluate(() => window.pobegBuild), undefined);
        await second.screenshot({path: path.join(path.dirname(SITE),
                                                 `updated-${viewport.width}x${viewport.height}.png`)});
        // The old version's files go once the new one is in place.
        await until(second, () => caches.keys().then((names) => names.length === 1));
        const caches = await second.evaluate(() => caches.keys());
        await second.close();

        // The next runs the new one, without a word of it.
        const third = await context.newPage();
        const problems = [];
        third.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
        await third.goto(server.url);
        await third.waitForFunction(() => window.pobeg && window.pobeg.waiting() !== null);
        await third.waitForFunction(() => navigator.serviceWorker.controller !== null);
        assert.equal(await third.evaluate(() => window.pobegBuild), 2);
        assert.equal(count(await third.textContent('#status'), UPDATED), 0);
        assert.deepEqual(await third.evaluate(() => caches.keys()), caches);
        assert.deepEqual(problems, []);
        await context.close();
      } finally {
        await server.close();
        copy.remove();
      }
    });
  }
});
