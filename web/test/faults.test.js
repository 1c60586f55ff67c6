'use strict';
// What the page does when its storage, its files or its window are not as
// they should be, in headless Chromium: it goes on playing, or says in
// Russian what is wrong and what to do.
const assert = require('node:assert/strict');
const {pathToFileURL} = require('node:url');
const path = require('node:path');
const {describe, it} = require('node:test');
const {SITE} = require('./game.js');
const {openGame, siteForSuite} = require('./browser.js');

const PROMPT = 'Введи команду (help для справки)------> ';
const NOT_SAVED = /Игра не сохраняется/;

// The opening battle, in whichever view the page shows, to the first prompt.
async function playToPrompt(game) {
  const plain = await game.isPlain();
  for (let step = 0; step < 40; step++) {
    const kind = await game.waiting();
    if (kind === 'command') break;
    if (plain) await game.insert(kind === 'key' ? 'ю' : 'а', kind !== 'key');
    else if (kind === 'key') await game.press('Enter');
    else await game.type('а\n');
  }
  assert.equal(await game.waiting(), 'command', 'the opening battle did not end');
  const text = plain ? await game.log() : (await game.rows()).join('\n');
  assert.ok(text.includes('Здесь лежит труп: Зомби-сокамерник'), text);
}

const statusLine = (game) => game.page.getByRole('status');
const stored = (game) => game.page.evaluate(() => ({...localStorage}));

describe('faults the page lives through, in headless Chromium', () => {
  const site = siteForSuite();

  it('ignores entries of its storage that are none of the game\'s', async () => {
    const stray = {
      'pobeg-file:a/b.txt': 'а\n', 'pobeg-file:': 'а\n', 'pobeg-file:../journal.txt': 'а\n',
      'pobeg-file:.': 'а\n', 'pobeg-file:/pobeg/x': 'а\n', 'pobeg-plain': 'maybe', 'other': 'x',
    };
    for (const viewport of [{width: 1280, height: 800}, {width: 390, height: 844}]) {
      const game = await openGame(site.browser, site.url, {
        viewport, init: (keys) => Object.entries(keys).forEach(([k, v]) => localStorage.setItem(k, v)),
        arg: stray,
      });
      assert.equal(await game.waiting(), 'key', 'no game, or an offer of one that is not there');
      assert.equal(await game.isPlain(), viewport.width < 600, 'a stray choice of the view was taken');
      await playToPrompt(game);
      const kept = await stored(game);
      for (const key of Object.keys(stray)) assert.equal(kept[key], stray[key], key);
      assert.ok(kept['pobeg-file:journal.txt'].startsWith('а\n'), 'the game kept no journal');
      assert.ok(!(await statusLine(game).isVisible()));
      assert.deepEqual(game.problems, []);
      await game.close();
    }
  });

  // A storage that filled up while a new game put the unfinished one aside
  // left that one under the name it is put aside by. The next visit ends
  // the put-aside: the game becomes the previous one, or, when it is the
  // current one after all, the spare name is dropped.
  const asides = [
    ['another game', 'а\n', 'а\n'],
    ['the current game', 'а\nа\n', undefined],
  ];
  for (const [what, aside, previous] of asides) {
    it(`ends a put-aside cut short, when the game put aside is ${what}`, async () => {
      const files = {'pobeg-file:journal.txt': 'а\nа\n', 'pobeg-file:journal.txt.old': aside};
      const game = await openGame(site.browser, site.url, {
        init: (keys) => {
          if (sessionStorage.getItem('filled')) return;
          sessionStorage.setItem('filled', '1');
          Object.entries(keys).forEach(([k, v]) => localStorage.setItem(k, v));
        },
        arg: files,
      });
      assert.equal((await game.screen())[0], 'Прошлая игра записана, её можно продолжить.');
      await game.press('Enter');
      await game.page.waitForFunction(() => window.pobeg.games === 1 && window.pobeg.waiting() !== null);
      await game.idle();
      const kept = await stored(game);
      assert.equal(kept['pobeg-file:previous-journal.txt'], previous);
      assert.ok(!kept['pobeg-file:journal.txt.old'], `left aside: ${kept['pobeg-file:journal.txt.old']}`);
      assert.ok(kept['pobeg-file:journal.txt'].startsWith('а\nа\n'), kept['pobeg-file:journal.txt']);
      assert.deepEqual(game.problems, []);
      await game.close();
    });
  }

  const faults = [
    ['full', () => {
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    }],
    ['forbidden', () => {
      Object.defineProperty(window, 'localStorage', {
        get: () => { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
    }],
  ];
  for (const [what, init] of faults) {
    for (const viewport of [{width: 800, height: 600}, {width: 390, height: 844}]) {
      it(`says that the game is not saved when the storage is ${what}, and plays on (${viewport.width}px)`,
         async () => {
           const game = await openGame(site.browser, site.url, {viewport, init});
           await playToPrompt(game);
           const status = statusLine(game);
           assert.ok(await status.isVisible(), 'no status line');
           assert.match(await status.textContent(), NOT_SAVED);
           // The status stays in sight as the game goes on.
           await (await game.isPlain() ? game.insert('иди вперёд', true) : game.type('иди вперёд\n'));
           assert.ok(await status.isVisible());
           assert.ok(await status.evaluate((e) => {
             const box = e.getBoundingClientRect();
             return box.top >= 0 && box.bottom <= innerHeight && box.height > 0;
           }));
           assert.deepEqual(game.problems, []);
           await game.close();
         });
    }
  }

  it('keeps a journal it cannot take up as the previous game, says why and starts anew', async () => {
    // A game that is over before its journal is.
    const journal = 'а\nа\nа\nа\nвыход\nосмотрись\n';
    const game = await openGame(site.browser, site.url, {
      init: (text) => {
        if (!sessionStorage.getItem('set')) localStorage.setItem('pobeg-file:journal.txt', text);
        sessionStorage.setItem('set', 'yes');
      },
      arg: journal,
    });
    // Nothing to offer: a new game at once.
    assert.equal(await game.waiting(), 'key');
    const status = await statusLine(game).textContent();
    assert.match(status, /^Прошлую игру не продолжить: /);
    assert.match(status, /сохранена как предыдущая/);
    const screen = await game.screen();
    assert.ok(screen.includes('Камера.'), screen.join('\n'));
    assert.ok(!screen.some((r) => r.includes('Игра окончена')), screen.join('\n'));
    const kept = await stored(game);
    assert.equal(kept['pobeg-file:previous-journal.txt'], journal);
    assert.equal(kept['pobeg-file:journal.txt'], '');
    await playToPrompt(game);
    assert.deepEqual(game.problems, []);
    await game.close();
  });

  it('says when the last line of a journal is cut short, and continues without it', async () => {
    const game = await openGame(site.browser, site.url, {
      init: () => {
        if (!sessionStorage.getItem('set')) localStorage.setItem('pobeg-file:journal.txt', 'а\nа\nа');
        sessionStorage.setItem('set', 'yes');
      },
    });
    await game.press('Enter');
    await game.page.waitForFunction(() => window.pobeg.games === 1 && window.pobeg.waiting() !== null);
    await game.idle();
    const status = await statusLine(game).textContent();
    assert.match(status, /^Последняя строка журнала оборвана и отброшена/);
    // Two blows of the three: two more fell the zombie.
    for (let i = 0; i < 6 && await game.waiting() === 'key'; i++) await game.press('Enter');
    await game.type('а\n');
    assert.ok(!(await game.rows()).join('\n').includes('Ты выиграл бой.'));
    await playToPrompt(game);
    assert.equal((await stored(game))['pobeg-file:journal.txt'], 'а\nа\nа\nа\n');
    assert.deepEqual(game.problems, []);
    await game.close();
  });

  it('the bar never covers the game, from 320px up, in either view', async () => {
    for (const plain of ['yes', 'no']) {
      for (const width of [320, 390, 570, 800]) {
        // With the status line shown too: the storage is off, and the view
        // goes by the width.
        for (const forbid of [false, true]) {
          const init = ({view, off}) => {
            if (!off) {
              localStorage.setItem('pobeg-plain', view);
              return;
            }
            Object.defineProperty(window, 'localStorage', {
              get: () => { throw new DOMException('denied', 'SecurityError'); },
            });
          };
          const game = await openGame(site.browser, site.url,
                                      {viewport: {width, height: 640}, init, arg: {view: plain, off: forbid}});
          const boxes = await game.page.evaluate(() => {
            const box = (s) => document.querySelector(s).getBoundingClientRect().toJSON();
            const shown = ['#bar', '#bar label', '#status', '#terminal', '.xterm-screen', '#log', '#keys',
                           '#line'].filter((s) => document.querySelector(s)?.checkVisibility());
            return Object.fromEntries(shown.map((s) => [s, box(s)]));
          });
          const where = `${width}px, plain ${plain}, storage off ${forbid}: ${Object.keys(boxes).join(' ')}`;
          const game_ = boxes['#log'] || boxes['.xterm-screen'];
          assert.ok(game_, where);
          assert.ok(boxes['#bar label'].bottom <= boxes['#bar'].bottom + 0.5, `the label pokes out: ${where}`);
          assert.ok(boxes['#bar label'].right <= width, where);
          const above = boxes['#status'] || boxes['#bar'];
          if (boxes['#status']) assert.ok(boxes['#bar'].bottom <= boxes['#status'].top + 0.5, where);
          assert.ok(above.bottom <= game_.top + 0.5, `the bar covers the game: ${where}`);
          if (boxes['#log']) {
            assert.ok(boxes['#log'].bottom <= boxes['#keys'].top + 0.5, where);
            assert.ok(boxes['#keys'].bottom <= boxes['#line'].top + 0.5, where);
            assert.ok(boxes['#line'].bottom <= 640 + 0.5, where);
          }
          await game.close();
        }
      }
    }
  });
});

// The page when the game itself cannot be had: a Russian line with what to do.
describe('load errors, in headless Chromium', () => {
  const site = siteForSuite();

  async function loadWith(url, route) {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    if (route) await page.route(...route);
    await page.goto(url);
    const status = page.getByRole('status');
    await status.waitFor();
    const text = await status.textContent();
    const bar = await page.isVisible('#bar');
    await context.close();
    return {text, bar};
  }

  const RELOAD = /не загрузился: обновите страницу\..* \((.+)\)\.$/;
  const cases = [
    ['pobeg.wasm missing', '**/pobeg.wasm', (r) => r.fulfill({status: 404, body: 'no'}), 'pobeg.wasm', /^HTTP 404$/],
    ['pobeg.wasm not a game', '**/pobeg.wasm',
     (r) => r.fulfill({status: 200, contentType: 'application/wasm', body: '<html>not here</html>'}),
     'pobeg.wasm', /magic/],
    ['pobeg.wasm blocked', '**/pobeg.wasm', (r) => r.abort('blockedbyclient'), 'pobeg.wasm', /./],
    ['pobeg.js missing', '**/pobeg.js', (r) => r.fulfill({status: 404, body: 'no'}), 'pobeg.js', /^HTTP 404$/],
    ['xterm.js missing', '**/xterm.js', (r) => r.fulfill({status: 404, body: 'no'}), 'xterm.js', /^HTTP 404$/],
  ];
  for (const [name, pattern, handler, file, reason] of cases) {
    it(`says so in Russian, with the browser's reason: ${name}`, async () => {
      const {text} = await loadWith(site.url, [pattern, handler]);
      assert.ok(text.startsWith(`Файл игры ${file} не загрузился`), text);
      const m = text.match(RELOAD);
      assert.ok(m, text);
      assert.match(m[1], reason);
    });
  }

  it('opened as a file, says that it must be served, and how', async () => {
    const {text, bar} = await loadWith(pathToFileURL(path.join(SITE, 'index.html')).href);
    assert.match(text, /нужен веб-сервер/);
    assert.ok(text.includes('python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000'), text);
    assert.ok(text.includes('http://127.0.0.1:8000/'), text);
    assert.ok(!bar, 'the view box shows on a page that cannot play');
  });
});
