'use strict';
// A game kept until the player lets it go, on the page, in headless
// Chromium: the game's offer of a kept game with the page's buttons, the
// end of a game told in the page's words and offered again, a change of
// view that keeps the game, and a reload after the storage failed.
const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const {axeViolations, openGame, siteForSuite} = require('./browser.js');

const OFFER = 'Прошлая игра записана, её можно продолжить.';
const KEYS_TOLD = 'Нажмите Enter или н.';
const WHERE = /Помещение: (.+?) Здоровье Сторвена: (-?\d+) ЕЗ\.( Идёт бой\.)?/;
const DESKTOP = {viewport: {width: 1280, height: 800}};
const PHONE = {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true};
// Each view at a desktop's size, and the plain view on a phone.
const WAYS = [
  ['terminal view, 1280×800', DESKTOP, 'no'],
  ['plain view, 1280×800', DESKTOP, 'yes'],
  ['plain view, 390×844 touch', PHONE, 'yes'],
];
const OPENING_WIN = Array(4).fill('а');
// The opening battle won, into the corridor guard's battle, two blows.
const INTO_BATTLE = [...OPENING_WIN, 'иди вперёд', 'а', 'а'];
// Lost against the sleeping guard, kicking.
const LOST_BATTLE = [...OPENING_WIN, 'иди вперед', ...Array(7).fill('а'), 'иди направо', 'иди вперед',
                     'иди налево', ...Array(8).fill('б')];

// The options of a page in |view| ('yes' for the plain one), as chosen on
// an earlier visit; |init| runs in the page before its scripts do, with
// |arg|.
const inView = (options, view, init, arg) => ({
  ...options,
  init: init || ((a) => localStorage.setItem('pobeg-plain', a.view)),
  arg: {view, arg},
});

// The storage once the page has put in it what the game wrote (it does so
// after the game's turn).
const stored = (game) => game.page.evaluate(async () => {
  await new Promise((resolve) => setTimeout(resolve));
  return {...localStorage};
});
const journal = (kept, name = 'journal.txt') => kept[`pobeg-file:${name}`];
// What the player sees of the game: the plain view's log, or the
// terminal's rows.
const shown = async (game) => (await game.isPlain() ? game.log() : (await game.rows()).join('\n'));
// The visible buttons by their accessible names.
const buttons = (game) => game.page.evaluate(() => [...document.querySelectorAll('button')]
    .filter((b) => b.checkVisibility()).map((b) => b.textContent.replace(/\s+/g, ' ').trim()));

// Plays |lines|, each after the pauses before it, in either view, until
// they or the game are over, or a pause shows |until|.
async function play(game, lines, until = null) {
  const plain = await game.isPlain();
  for (const line of lines) {
    for (let i = 0; i < 20 && await game.waiting() === 'key'; i++) {
      if (until && until.test(await shown(game))) return;
      await (plain ? game.button('Enter') : game.press('Enter'));
    }
    if (await game.waiting() === 'offer') return;
    await (plain ? game.insert(line, true) : game.type(`${line}\n`));
  }
}

async function pastPauses(game) {
  const plain = await game.isPlain();
  for (let i = 0; i < 20 && await game.waiting() === 'key'; i++) {
    await (plain ? game.button('Enter') : game.press('Enter'));
  }
}

// Once the page offers a kept game: where it says the game stands.
async function offered(game) {
  await game.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() === 'offer');
  await game.idle();
  const text = await shown(game);
  const at = text.lastIndexOf(OFFER);
  assert.ok(at >= 0, text.slice(-500));
  const m = text.slice(at).match(WHERE);
  assert.ok(m, text.slice(at));
  return {room: m[1], health: Number(m[2]), battle: Boolean(m[3]), text: text.slice(at)};
}

// The hero's health as the player last saw it on a battle's health line.
async function healthShown(game) {
  const all = [...(await shown(game)).matchAll(/Сторвен: (-?\d+) ЕЗ/g)];
  return Number(all[all.length - 1][1]);
}

describe('a kept game on the page, in headless Chromium', () => {
  const site = siteForSuite();
  const open = (options, view, init, arg) => openGame(site.browser, site.url, inView(options, view, init, arg));

  for (const [way, options, view] of WAYS) {
    it(`the quit word: the page's words, and the game offered again; «Новая игра» (${way})`, async () => {
      const game = await open(options, view);
      await play(game, [...OPENING_WIN, 'выход']);
      const where = await offered(game);
      const text = await shown(game);
      // Where he stands, as the player saw it: the cell, and 60 ЕЗ less what
      // the zombie took.
      const taken = [...text.matchAll(/Сторвена и наносит ему (\d+) единиц урона/g)]
          .reduce((sum, m) => sum + Number(m[1]), 0);
      assert.deepEqual([where.room, where.health, where.battle], ['Камера.', 60 - taken, false]);
      const status = await game.page.textContent('#status');
      assert.match(status, /^Игра окончена\. Её можно продолжить/);
      assert.doesNotMatch(status, /pobeg|--continue/);
      assert.deepEqual(await buttons(game), ['Продолжить', 'Новая игра', ...(view === 'yes' ? ['Ввод'] : [])]);
      const kept = await stored(game);
      await game.page.click('#offer button[value="н"]');
      await game.page.waitForFunction(() => window.pobeg.waiting() === 'key');
      await game.idle();
      assert.ok(!(await game.page.isVisible('#status')), 'what was said of the last game stays');
      const now = await stored(game);
      assert.equal(journal(now, 'previous-journal.txt'), journal(kept));
      assert.equal(journal(now), '');
      assert.deepEqual(game.problems, []);
      await game.close();
    });

    it(`a defeat: the game offered from before its battle; «Продолжить» (${way})`, async () => {
      const game = await open(options, view);
      // The defeat is there to read, at its pause.
      await play(game, LOST_BATTLE, /Ты проиграл\. Конец игры\./);
      assert.match(await shown(game), /Ты проиграл\. Конец игры\./);
      assert.equal(await game.waiting(), 'key');
      await pastPauses(game);
      const where = await offered(game);
      assert.equal(where.room, 'Коридор.');
      assert.ok(where.health > 0 && !where.battle, where.text);
      assert.match(await game.page.textContent('#status'), /^Игра окончена\./);
      await game.page.click('#offer button[value="Enter"]');
      await game.page.waitForFunction(() => window.pobeg.waiting() === 'command');
      await game.idle();
      assert.ok(!(await game.page.isVisible('#status')), 'what was said of the last game stays');
      // Taken up before the move into the lost battle.
      const before = (await shown(game)).split(OFFER).pop();
      assert.match(before, /Коридор\.\nЗдесь лестница, ведущая вниз\./);
      assert.equal(journal(await stored(game)), `${LOST_BATTLE.slice(0, LOST_BATTLE.indexOf('иди налево')).join('\n')}\n`);
      assert.deepEqual(game.problems, []);
      await game.close();
    });

    it(`no other key or tap answers the offer, and the key buttons are off (${way})`, async () => {
      const game = await open(options, view);
      await play(game, INTO_BATTLE);
      await game.page.reload();
      const where = await offered(game);
      assert.deepEqual([where.room, where.battle], ['Коридор.', true]);
      const kept = await stored(game);
      assert.equal(await game.page.locator('#keys button:visible').count(), 0);
      assert.deepEqual(await axeViolations(game.page), [], 'at the offer');
      for (const key of ['а', 'б', 'в', '0', '5', 'x', 'ю', ' ', 'Escape', 'ArrowUp']) {
        if (view === 'yes') {
          if (key.length === 1) await game.insert(key);
          else await game.press(key);
        } else if (key.length === 1) {
          await game.type(key);
        } else {
          await game.press(key);
        }
      }
      // A tap where the key buttons were, and on the log.
      if (options.hasTouch) await game.page.tap('#log');
      else await game.page.click(view === 'yes' ? '#log' : '#terminal');
      await game.idle();
      assert.equal(await game.waiting(), 'offer');
      assert.equal(await game.page.evaluate(() => window.pobeg.games), 1);
      assert.deepEqual(await stored(game), kept);
      const text = await shown(game);
      assert.equal(text.split(KEYS_TOLD).length - 1, 1, text.slice(-400));
      assert.deepEqual(await buttons(game), ['Продолжить', 'Новая игра', ...(view === 'yes' ? ['Ввод'] : [])]);
      // Enter, as «Продолжить» is: the game as it stood.
      await (view === 'yes' ? game.insert('', true) : game.press('Enter'));
      await game.page.waitForFunction(() => ![null, 'offer'].includes(window.pobeg.waiting()));
      await game.idle();
      assert.ok(['key', 'battle'].includes(await game.waiting()));
      assert.deepEqual(await stored(game), kept);
      assert.deepEqual(game.problems, []);
      await game.close();
    });
  }

  it('«Предыдущая игра», when a previous game is kept, takes that one up', async () => {
    const files = {'pobeg-file:journal.txt': 'а\n', 'pobeg-file:previous-journal.txt': `${INTO_BATTLE.join('\n')}\n`};
    for (const [way, options, view] of WAYS) {
      const game = await open(options, view, (a) => {
        localStorage.setItem('pobeg-plain', a.view);
        if (sessionStorage.getItem('set')) return;
        sessionStorage.setItem('set', 'yes');
        Object.entries(a.arg).forEach(([k, v]) => localStorage.setItem(k, v));
      }, files);
      const where = await offered(game);
      assert.equal(where.room, 'Камера.', way);
      assert.deepEqual(await buttons(game),
                       ['Продолжить', 'Новая игра', 'Предыдущая игра', ...(view === 'yes' ? ['Ввод'] : [])], way);
      await game.page.click('#previous');
      await game.page.waitForFunction(() => window.pobeg.games === 2 && window.pobeg.waiting() !== null);
      await game.idle();
      // The corridor guard's battle, where the previous game stood; the two
      // games change places.
      assert.match((await shown(game)).split(OFFER).pop(), /Охранник/);
      assert.ok(['key', 'battle'].includes(await game.waiting()), way);
      const kept = await stored(game);
      assert.equal(journal(kept), files['pobeg-file:previous-journal.txt'], way);
      assert.equal(journal(kept, 'previous-journal.txt'), files['pobeg-file:journal.txt'], way);
      assert.deepEqual(game.problems, [], way);
      await game.close();
    }
  });

  it('a previous game that cannot be taken up is told, and both games stay', async () => {
    // Its game is over before its journal is.
    const files = {'pobeg-file:journal.txt': 'а\n', 'pobeg-file:previous-journal.txt': 'а\nа\nа\nа\nвыход\nа\n'};
    const game = await open(DESKTOP, 'no', (a) => {
      localStorage.setItem('pobeg-plain', a.view);
      if (sessionStorage.getItem('set')) return;
      sessionStorage.setItem('set', 'yes');
      Object.entries(a.arg).forEach(([k, v]) => localStorage.setItem(k, v));
    }, files);
    await offered(game);
    await game.page.click('#previous');
    await game.page.waitForFunction(() => window.pobeg.games === 3 && window.pobeg.waiting() === 'offer');
    await game.idle();
    assert.match(await game.page.textContent('#status'), /^Эту игру не продолжить: .*кончается раньше/);
    const where = await offered(game);
    assert.equal(where.room, 'Камера.');
    const kept = await stored(game);
    assert.equal(journal(kept), files['pobeg-file:journal.txt']);
    assert.equal(journal(kept, 'previous-journal.txt'), files['pobeg-file:previous-journal.txt']);
    assert.deepEqual(game.problems, []);
    await game.close();
  });

  // The view changed mid-battle and at a command prompt: the same game goes
  // on in the other view where it stood, and nothing is set aside.
  const SWITCHES = [
    ['mid-battle', INTO_BATTLE, 'battle'],
    ['at a command prompt', [...OPENING_WIN, 'help'], 'command'],
  ];
  for (const [when, lines, waits] of SWITCHES) {
    for (const [from, options] of [['terminal', DESKTOP], ['plain', DESKTOP], ['plain', PHONE]]) {
      it(`switching from the ${from} view ${when} keeps the game (${options.viewport.width}px)`, async () => {
        const game = await open(options, from === 'plain' ? 'yes' : 'no');
        await play(game, lines);
        await pastPauses(game);
        assert.equal(await game.waiting(), waits);
        const health = waits === 'battle' ? await healthShown(game) : null;
        const kept = await stored(game);
        await game.page.click('#plain');
        await game.page.waitForFunction(() => window.pobeg.games === 2 && window.pobeg.waiting() !== null);
        await game.idle();
        assert.equal(await game.isPlain(), from !== 'plain');
        await pastPauses(game);
        assert.equal(await game.waiting(), waits);
        const text = await shown(game);
        if (waits === 'battle') {
          assert.equal(await healthShown(game), health);
          assert.match(text, /в\) Сменить оружие\./);
        } else {
          assert.match(text, /Здесь лежит труп: Зомби-сокамерник/);
        }
        // Nothing set aside, nothing changed.
        assert.deepEqual(await stored(game), {...kept, 'pobeg-plain': from === 'plain' ? 'no' : 'yes'});
        // The game plays on in the new view, into the same journal.
        await play(game, [waits === 'battle' ? 'а' : 'иди вперёд']);
        const now = await stored(game);
        assert.equal(journal(now), `${journal(kept)}${waits === 'battle' ? 'а' : 'иди вперёд'}\n`);
        assert.equal(journal(now, 'previous-journal.txt'), undefined);
        assert.deepEqual(game.problems, []);
        await game.close();
      });
    }
  }

  for (const [way, options, view] of WAYS) {
    it(`after the storage fails mid-game, the next visit offers the game as it was kept (${way})`, async () => {
      // The storage takes the journal up to six lines, and then no more,
      // on the first visit only.
      const game = await open(options, view, (a) => {
        localStorage.setItem('pobeg-plain', a.view);
        if (sessionStorage.getItem('full')) return;
        sessionStorage.setItem('full', 'yes');
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (key === 'pobeg-file:journal.txt' && value.split('\n').length > 7) {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          }
          return setItem.call(this, key, value);
        };
      });
      await play(game, INTO_BATTLE.slice(0, 6));
      await pastPauses(game);
      const health = await healthShown(game);
      await play(game, ['а', 'а']);
      await pastPauses(game);
      assert.match(await game.page.textContent('#status'), /заполнено.*Игра не сохраняется/);
      await game.page.reload();
      const where = await offered(game);
      assert.deepEqual([where.room, where.health, where.battle], ['Коридор.', health, true]);
      assert.equal(journal(await stored(game)), `${INTO_BATTLE.slice(0, 6).join('\n')}\n`);
      await game.page.click('#offer button[value="Enter"]');
      await game.page.waitForFunction(() => ![null, 'offer'].includes(window.pobeg.waiting()));
      await pastPauses(game);
      assert.equal(await healthShown(game), health);
      assert.deepEqual(game.problems, []);
      await game.close();
    });
  }
});
