'use strict';
// The game played through the served page in headless Chromium, key by key.
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const path = require('node:path');
const {before, describe, it} = require('node:test');
const {NATIVE, SITE} = require('./game.js');
const {openGame, siteForSuite} = require('./browser.js');

const PROMPT = 'Введи команду (help для справки)------> ';
const PROMPT_ROW = PROMPT.trimEnd();
const WON = 'Ты выиграл бой.';
const PAUSE = 'Для продолжения нажмите любую клавишу . . .';
const GAME_OVER = /^Игра окончена\./;
const OFFER = 'Прошлая игра записана, её можно продолжить.';
const CORRIDOR_GUARD = 'Тебя замечает обходящий коридор охранник.';

function expandTabs(line) {
  let out = '';
  for (const c of line) out += c === '\t' ? ' '.repeat(8 - out.length % 8) : c;
  return out;
}

// The floor plan of the last room the native game showed for |input|, as a
// terminal with tab stops every 8 columns draws it.
function nativePlan(input) {
  const p = spawnSync(NATIVE, [], {input, env: {...process.env, LC_ALL: 'C.UTF-8'}});
  const screens = p.stdout.toString().split('\f');
  const rows = screens[screens.length - 1].split('\n');
  const plan = rows.slice(0, rows.indexOf(''));
  assert.ok(plan.some((r) => r.includes('ТЫ ЗДЕСЬ')), 'no floor plan in the native output');
  return plan.map((r) => expandTabs(r).trimEnd());
}

// The prompt row that waits for a command now, with what is typed on it.
async function lineBeingTyped(game) {
  const screen = await game.screen();
  return screen[screen.findLastIndex((r) => r.startsWith(PROMPT_ROW))];
}

function countIn(rows, text) {
  return rows.filter((r) => r.includes(text)).length;
}

// Plays the opening battle by keys: а and Enter for each blow, a key for
// each pause. Returns the screens seen on the way.
async function winOpeningBattle(game, keyByKey = false) {
  const seen = [];
  for (let step = 0; step < 40; step++) {
    const kind = await game.waiting();
    if (kind === 'command') return seen;
    seen.push((await game.screen()).join('\n'));
    if (kind === 'key') await game.press('Enter');
    else if (keyByKey) await game.pressEach('а\n');
    else await game.type('а\n');
  }
  assert.fail('the opening battle did not end');
}

describe('the page in headless Chromium', () => {
  const site = siteForSuite();
  let game;

  before(async () => {
    game = await openGame(site.browser, site.url);
  });

  it('draws the first room and waits at the pause', async () => {
    const screen = await game.screen();
    assert.ok(screen.some((r) => r.includes('ТЫ ЗДЕСЬ')), 'no floor plan');
    assert.ok(screen.includes('Камера.'));
    assert.ok(screen.some((r) => r.startsWith(PAUSE)));
    assert.equal(await game.waiting(), 'key');
    assert.ok(await game.page.evaluate(() => window.pobeg.firstScreenAt > 0));
  });

  it('a pause takes one key that the game never sees', async () => {
    await game.type('q');
    assert.equal(await game.waiting(), 'battle', 'the pause did not end on one key');
    const screen = await game.screen();
    assert.ok(screen.some((r) => r.startsWith('Сторвен: 60 ЕЗ')), screen.join('\n'));
    assert.equal(countIn(screen, 'q'), 0, 'the pause key was echoed');
    // Had the game read the q, this line would be "qа", an unknown key.
    await game.type('а\n');
    const after = (await game.rows()).join('\n');
    assert.match(after, /Сторвен бьёт Зомби-сокамерника кулаком/);
    assert.doesNotMatch(after, /Такой команды нет/);
  });

  it('the opening battle is won by typing keys', async () => {
    const screens = await winOpeningBattle(game);
    assert.ok(screens.some((s) => s.includes(WON)), 'no victory message on the way');
    const screen = await game.screen();
    assert.ok(screen.includes('Здесь лежит труп: Зомби-сокамерник'), screen.join('\n'));
    assert.equal(screen[screen.findLastIndex((r) => r !== '')], PROMPT_ROW);
  });

  it('Backspace, Home and End edit a Cyrillic line', async () => {
    await game.type('ди назх');
    await game.press('Backspace');
    await game.type('ад');
    await game.press('Home');
    await game.type('и');
    await game.press('End');
    assert.equal(await lineBeingTyped(game), PROMPT + 'иди назад');
    await game.press('Enter');
    // The game redraws the room and answers the line it got.
    const screen = await game.screen();
    assert.ok(screen.includes('Дальше некуда идти.'), screen.join('\n'));
    assert.equal(await lineBeingTyped(game), PROMPT_ROW);
  });

  it('edits a line that runs over the end of its row', async () => {
    const cursor = () => game.page.evaluate(() => {
      const buffer = window.pobeg.term.buffer.active;
      return [buffer.baseY + buffer.cursorY, buffer.cursorX];
    });
    const cols = await game.page.evaluate(() => window.pobeg.term.cols);
    const start = 'иди назад ';
    // First the row exactly full: the cursor is then at the start of the next.
    const tail = 'ж'.repeat(cols - PROMPT.length - start.length);
    await game.type(start + tail);
    let rows = await game.rows();
    const row = rows.findLastIndex((r) => r.startsWith(PROMPT_ROW));
    assert.deepEqual(await cursor(), [row + 1, 0]);
    await game.type('жжж');
    await game.press('Home');
    await game.type('ю');
    rows = await game.rows();
    const whole = `${PROMPT}ю${start}${tail}жжж`;
    assert.deepEqual(rows.slice(row, row + 2), [whole.slice(0, cols), whole.slice(cols)]);
    assert.deepEqual(await cursor(), [row, PROMPT.length + 1]);
    await game.press('End');
    for (let i = 0; i < tail.length + 4; i++) await game.press('Backspace');
    rows = await game.rows();
    assert.deepEqual(rows.slice(row, row + 2), [`${PROMPT}юиди назад`, '']);
    assert.deepEqual(await cursor(), [row, PROMPT.length + 'юиди назад'.length]);
    await game.press('Enter');
    assert.ok((await game.screen()).includes('Дальше некуда идти.'));
  });

  it('lines pasted at once are played one by one and kept in the history', async () => {
    await game.page.evaluate(() => window.pobeg.type('осмотрись\rиди назад\r'));
    await game.idle();
    const screen = await game.screen();
    assert.ok(screen.includes('Дальше некуда идти.'), screen.join('\n'));
    assert.equal(await lineBeingTyped(game), PROMPT_ROW);
    await game.press('ArrowUp');
    assert.equal(await lineBeingTyped(game), PROMPT + 'иди назад');
    await game.press('ArrowUp');
    assert.equal(await lineBeingTyped(game), PROMPT + 'осмотрись');
    await game.press('ArrowDown');
    await game.press('ArrowDown');
    assert.equal(await lineBeingTyped(game), PROMPT_ROW);
  });

  it('keeps the floor plan whole when the window is resized', async () => {
    const plan = nativePlan('а\nа\nа\nа\n');
    await game.page.screenshot({path: path.join(path.dirname(SITE), 'floor-plan.png')});
    for (const viewport of [{width: 420, height: 500}, {width: 1600, height: 900},
                            {width: 1024, height: 768}]) {
      await game.page.setViewportSize(viewport);
      // A window too narrow for the plan scrolls it sideways.
      await game.page.waitForFunction(
          (w) => document.getElementById('terminal').getBoundingClientRect().width <= w, viewport.width);
      await game.idle();
      const {cols, wrapped} = await game.page.evaluate(() => {
        const {term} = window.pobeg;
        const buffer = term.buffer.active;
        let wrapped = 0;
        for (let i = 0; i < buffer.length; i++) if (buffer.getLine(i).isWrapped) wrapped++;
        return {cols: term.cols, wrapped};
      });
      assert.ok(cols >= 80, `only ${cols} columns at ${viewport.width}px`);
      assert.equal(wrapped, 0, `rows wrapped at ${viewport.width}px`);
      const rows = await game.rows();
      const start = rows.findLastIndex((r) => r === plan[0]);
      assert.ok(start >= 0, `the plan's first row is gone at ${viewport.width}px`);
      assert.deepEqual(rows.slice(start, start + plan.length), plan);
    }
  });

  it('a long line being edited is drawn whole after the window shrinks and grows', async () => {
    const letters = 'ж'.repeat(95);
    await game.type('иди назад ' + letters);
    const line = () => game.page.evaluate((prompt) => {
      // The prompt's row and the rows the terminal wrapped it onto.
      const buffer = window.pobeg.term.buffer.active;
      let start = buffer.length - 1;
      while (start > 0 && !buffer.getLine(start).translateToString().startsWith(prompt)) start--;
      let row = start;
      let text = buffer.getLine(row).translateToString();
      while (buffer.getLine(row + 1)?.isWrapped) text += buffer.getLine(++row).translateToString();
      return {text: text.trimEnd(), start, cursor: [buffer.baseY + buffer.cursorY, buffer.cursorX]};
    }, PROMPT_ROW);
    const whole = PROMPT + 'иди назад ' + letters;
    for (const viewport of [{width: 420, height: 500}, {width: 1280, height: 800}, {width: 700, height: 600}]) {
      const cols = await game.page.evaluate(() => window.pobeg.term.cols);
      await game.page.setViewportSize(viewport);
      await game.page.waitForFunction((c) => window.pobeg.term.cols !== c, cols);
      await game.idle();
      const now = await line();
      const newCols = await game.page.evaluate(() => window.pobeg.term.cols);
      assert.equal(now.text, whole, `at ${viewport.width}px`);
      // The cursor stands after the last letter.
      assert.deepEqual(now.cursor, [now.start + Math.floor(whole.length / newCols), whole.length % newCols],
                       `at ${viewport.width}px`);
    }
    await game.press('Backspace');
    await game.type('ю');
    assert.equal((await line()).text, whole.slice(0, -1) + 'ю');
    await game.press('Enter');
    assert.ok((await game.screen()).includes('Дальше некуда идти.'));
    await game.page.setViewportSize({width: 1280, height: 800});
    await game.idle();
  });

  it('Tab and Shift+Tab leave the terminal; the game gets no tab', async () => {
    const focused = () => game.page.evaluate(() => {
      const e = document.activeElement;
      return {id: e.id || e.className, outline: getComputedStyle(e).outlineStyle};
    });
    await game.type('иди');
    assert.equal((await focused()).id, 'xterm-helper-textarea');
    const label = await game.page.$eval('.xterm-helper-textarea', (e) => e.getAttribute('aria-label'));
    assert.match(label, /^[А-ЯЁа-яё ]+$/, 'the terminal is not labelled in Russian');
    await game.page.keyboard.press('Shift+Tab');
    const box = await focused();
    assert.equal(box.id, 'plain');
    assert.notEqual(box.outline, 'none', 'the focus is not visible');
    await game.page.keyboard.press('Tab');
    assert.equal((await focused()).id, 'xterm-helper-textarea');
    const ring = await game.page.$eval('#terminal', (e) => getComputedStyle(e).borderTopColor);
    assert.notEqual(ring, 'rgba(0, 0, 0, 0)', 'the terminal does not show it has the focus');
    await game.page.keyboard.press('Tab');
    assert.notEqual((await focused()).id, 'xterm-helper-textarea', 'Tab stayed in the terminal');
    await game.page.focus('.xterm-helper-textarea');
    await game.type(' назад');
    assert.equal(await lineBeingTyped(game), PROMPT + 'иди назад');
    await game.press('Enter');
    assert.ok((await game.screen()).includes('Дальше некуда идти.'));
  });

  it('a quit word ends the game, which is offered again; н starts a new one, offline', async () => {
    await game.page.context().setOffline(true);
    await game.type('выход\n');
    await game.page.waitForFunction(() => window.pobeg.games === 2 && window.pobeg.waiting() === 'offer');
    await game.idle();
    let screen = await game.screen();
    assert.equal(screen[0], OFFER, screen.join('\n'));
    assert.match(await game.page.textContent('#status'), GAME_OVER);
    await game.type('н');
    await game.page.waitForFunction(() => window.pobeg.waiting() === 'key');
    await game.idle();
    screen = await game.screen();
    assert.ok(screen.some((r) => r.startsWith('Зомби издаёт рёв')), screen.join('\n'));
    assert.equal(countIn(screen, OFFER), 0, 'the new game did not clear the screen');
    assert.ok(!(await game.page.isVisible('#status')), 'what was said of the last game stays');
    await winOpeningBattle(game);
    await game.page.context().setOffline(false);
  });

  it('Up recalls only this game\'s lines; a recalled line is edited and goes', async () => {
    await game.press('ArrowUp');
    assert.equal(await lineBeingTyped(game), PROMPT_ROW, 'a line of the last game came back');
    await game.type('иди назад\n');
    await game.press('ArrowUp');
    assert.equal(await lineBeingTyped(game), PROMPT + 'иди назад');
    for (let i = 0; i < 5; i++) await game.press('Backspace');
    await game.type('впред');
    for (let i = 0; i < 3; i++) await game.press('ArrowLeft');
    await game.type('е');
    assert.equal(await lineBeingTyped(game), PROMPT + 'иди вперед');
    await game.press('Enter');
    const screen = await game.screen();
    assert.ok(screen.some((r) => r.startsWith(CORRIDOR_GUARD)), screen.join('\n'));
    assert.ok(screen.includes('Коридор.'));
  });

  it('reported no script errors and asked no other host for anything', () => {
    assert.deepEqual(game.problems, []);
    assert.ok(game.requests.length > 0);
    assert.deepEqual(game.requests.filter((url) => !url.startsWith(site.url)), []);
  });

  it('says what it needs without JavaScript, and shows nothing else', async () => {
    const context = await site.browser.newContext({javaScriptEnabled: false});
    const page = await context.newPage();
    await page.goto(site.url);
    assert.equal(await page.innerText('body'),
                 'Для игры «Побег» нужен JavaScript: включите его и обновите страницу.');
    assert.deepEqual(await page.$$eval('input, button', (all) => all.filter((e) => e.checkVisibility())), []);
    await context.close();
  });
});

// Through the pauses to the game's next read of a line; adds the screen of
// each pause to |screens|.
async function pastPauses(game, screens = []) {
  for (let i = 0; i < 20 && await game.waiting() === 'key'; i++) {
    screens.push(await game.screen());
    await game.press('Enter');
  }
}

// Types |lines| one by one, each after the pauses before it; returns the
// screens seen: at each pause, and once the game waits for the next line.
async function playLines(game, lines) {
  const screens = [];
  for (const line of lines) {
    await pastPauses(game);
    await game.type(line + '\n');
    await pastPauses(game, screens);
    screens.push(await game.screen());
  }
  return screens;
}

const journalOf = (game, name = 'journal.txt') =>
  game.page.evaluate((key) => localStorage.getItem(key), 'pobeg-file:' + name);

describe('what the page keeps between visits, in headless Chromium', () => {
  const site = siteForSuite();

  // Into the corridor guard's battle and two blows of it.
  const BEFORE = ['иди вперёд', 'а', 'а'];
  // The rest of that battle, and a look round after it.
  const AFTER = [...Array(5).fill('а'), 'осмотрись'];

  it('a game left mid-battle is continued after a reload and plays on as if never left', async () => {
    const left = await openGame(site.browser, site.url);
    await left.press('Enter');
    await winOpeningBattle(left);
    const played = await playLines(left, BEFORE);
    // The last key led to a pause, which the player passed: the game is
    // taken up at that pause, the key shown after the menu as it was typed.
    const atPause = played[played.length - 2];
    assert.ok(atPause.some((row) => row.includes(PAUSE)), atPause.join('\n'));
    const journal = await journalOf(left);
    assert.ok(journal.startsWith('а\n') && journal.endsWith('\nиди вперёд\nа\nа\n'), journal);

    await left.page.reload();
    await left.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() === 'offer');
    await left.idle();
    const offer = await left.screen();
    assert.equal(offer[0], OFFER, offer.join('\n'));
    await left.press('Enter');
    await left.page.waitForFunction(() => window.pobeg.games === 1 && window.pobeg.waiting() !== null);
    await left.idle();
    assert.deepEqual(await left.screen(), atPause, 'the continued game shows another screen');
    assert.equal(await left.page.evaluate(() => window.pobeg.waiting()), 'key');

    // The uninterrupted game, typed the same.
    const whole = await openGame(site.browser, site.url);
    await whole.press('Enter');
    await winOpeningBattle(whole);
    await playLines(whole, BEFORE);
    const expected = await playLines(whole, AFTER);
    const continued = await playLines(left, AFTER);
    assert.ok(expected.some((screen) => countIn(screen, WON) > 0),
              expected.map((screen) => screen.join('\n')).join('\n======\n'));
    assert.deepEqual(continued, expected);
    assert.equal(await journalOf(left), await journalOf(whole));
    assert.deepEqual(left.problems, []);
    await left.close();
    await whole.close();
  });

  it('a new game keeps the unfinished one as the previous game', async () => {
    const game = await openGame(site.browser, site.url);
    await game.press('Enter');
    await winOpeningBattle(game);
    await playLines(game, ['иди вперёд']);
    const journal = await journalOf(game);
    await game.page.reload();
    await game.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() === 'offer');
    await game.type('н');
    await game.page.waitForFunction(() => window.pobeg.games === 1 && window.pobeg.waiting() !== null);
    assert.equal(await journalOf(game, 'previous-journal.txt'), journal);
    assert.equal(await journalOf(game), '');
    // Nothing typed in the new game yet: nothing to offer.
    await game.page.reload();
    await game.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() !== null);
    assert.equal(await game.page.evaluate(() => window.pobeg.games), 1);
    assert.deepEqual(game.problems, []);
    await game.close();
  });
});
