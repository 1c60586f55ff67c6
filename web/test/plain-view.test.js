'use strict';
// The plain view, page text for screen readers and phones, played through
// the served page in headless Chromium: by text that comes without key
// events, by the key buttons on a touch screen.
const assert = require('node:assert/strict');
const path = require('node:path');
const {describe, it} = require('node:test');
const {SITE} = require('./game.js');
const {openGame, siteForSuite} = require('./browser.js');

const PHONE = {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true};
const PROMPT = 'Введи команду (help для справки)------> ';
const WON = 'Ты выиграл бой.';
const MENU = 'в) Сменить оружие.';
const CORRIDOR_GUARD = 'Тебя замечает обходящий коридор охранник.';

const count = (text, part) => text.split(part).length - 1;
const endsWaitingFor = (text, part) => text.trimEnd().endsWith(part.trimEnd());

// Plays the opening battle, blow by blow with а, through to the game's
// first command prompt: |pause| and |blow| are how a key and the blow's line
// are given.
async function winOpeningBattle(game, pause, blow) {
  for (let step = 0; step < 40; step++) {
    const kind = await game.waiting();
    if (kind === 'command') return;
    if (kind === 'key') await pause();
    else await blow();
  }
  assert.fail('the opening battle did not end');
}

describe('the plain view in headless Chromium', () => {
  const site = siteForSuite();

  it('starts on a phone, readable, with keys a finger can press', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    assert.ok(await game.isPlain(), 'a phone did not start in the plain view');
    assert.ok(!(await game.page.isVisible('#terminal')), 'the terminal shows beside the plain view');
    assert.ok(await game.page.isChecked('#plain'));
    const log = await game.log();
    assert.ok(log.includes('Камера.') && log.includes('Выходы: вперёд.'), log);
    assert.equal(count(log, 'ТЫ ЗДЕСЬ'), 0, 'a floor plan in the plain view');
    const fontSize = await game.page.$eval('#log', (e) => parseFloat(getComputedStyle(e).fontSize));
    assert.ok(fontSize >= 14, `the game's text is ${fontSize}px`);
    // The buttons on show at a pause, and at the battle menu.
    for (const [count, next] of [[3, 'Enter'], [5, null]]) {
      const boxes = await game.page.$$eval('#keys button, #line button, #command', (all) => all
          .filter((e) => e.checkVisibility()).map((e) => [e.textContent, e.getBoundingClientRect().toJSON()]));
      assert.equal(boxes.length, count);
      for (const [name, box] of boxes) {
        assert.ok(box.width >= 44 && box.height >= 44, `${name}: ${box.width}×${box.height}`);
        assert.ok(box.right <= 390 && box.bottom <= 844, `${name} is off the screen`);
      }
      if (next) await game.button(next);
    }
    await game.close();
  });

  it('shows the focus on every control, reached by Tab in order', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    await game.page.focus('#plain');
    const seen = [];
    for (let i = 0; i < 6; i++) {
      seen.push(await game.page.evaluate(() => {
        const e = document.activeElement;
        return [e.id || e.textContent, getComputedStyle(e).outlineStyle, parseFloat(getComputedStyle(e).outlineWidth)];
      }));
      await game.page.keyboard.press('Tab');
    }
    assert.deepEqual(seen.slice(0, 5).map(([name]) => name), ['plain', 'log', 'Дальше', 'command', 'Ввод']);
    for (const [name, style, width] of seen.slice(0, 5)) assert.ok(style !== 'none' && width >= 2, `${name}: ${style} ${width}`);
    await game.close();
  });

  it('the opening battle is won and the corridor reached by the key buttons on a phone', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    await winOpeningBattle(game, () => game.button('Enter'), () => game.button('а'));
    let log = await game.log();
    assert.ok(log.includes(WON), log);
    assert.ok(log.includes('Здесь лежит труп: Зомби-сокамерник'), log);
    assert.ok(endsWaitingFor(log, PROMPT), log.slice(-200));
    // What went before is still there to read back.
    assert.ok(log.includes('Здесь ты гнил последние три недели.'));
    // Commands are typed in the input line, as a soft keyboard types.
    await game.page.tap('#command');
    await game.page.keyboard.insertText('иди вперёд');
    await game.page.tap('#line button');
    await game.idle();
    log = await game.log();
    assert.ok(log.includes(`${PROMPT}иди вперёд\n`), 'the command is not in the log');
    assert.ok(log.includes('Коридор.') && log.includes(CORRIDOR_GUARD), log.slice(-600));
    assert.equal(await game.page.inputValue('#command'), '');
    await game.page.screenshot({path: path.join(path.dirname(SITE), 'phone-plain.png')});
    assert.deepEqual(game.problems, []);
    await game.close();
  });

  it('the weapon is changed by the key buttons', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    await game.button('Enter');
    assert.equal(await game.waiting(), 'battle');
    // An empty slot, then the fists, each choice followed by «Дальше».
    for (const key of ['в', '1', 'Enter', 'в', '0', 'Enter']) await game.button(key);
    const log = await game.log();
    const empty = log.indexOf('Этот слот пока пуст.');
    const armed = log.indexOf('Теперь ты вооружён: кулаки');
    assert.ok(empty > 0 && armed > empty, log);
    assert.equal(count(log, 'Чем хочешь вооружиться?'), 2);
    assert.ok(endsWaitingFor(log, MENU), log.slice(-200));
    assert.equal(count(log, 'Такой команды нет.'), 0, log);
    await game.button('а');
    assert.match((await game.log()).slice(armed), /Сторвен бьёт Зомби-сокамерника кулаком/);
    await game.close();
  });

  it('takes text that comes without key events: insertText, composition, paste', async () => {
    const game = await openGame(site.browser, site.url, {viewport: {width: 1280, height: 800}});
    assert.ok(!(await game.isPlain()));
    await game.page.click('#plain');
    await game.page.waitForFunction(() => window.pobeg.games === 2 && window.pobeg.waiting() === 'key');
    await game.idle();
    assert.ok(await game.isPlain());
    assert.equal(await game.page.evaluate(() => document.activeElement.id), 'command');
    // A pause takes a character that arrives without a key, and only it.
    await game.insert('ю');
    assert.equal(await game.waiting(), 'battle');
    assert.equal(await game.page.inputValue('#command'), '');
    await winOpeningBattle(game, () => game.insert('ю'), () => game.insert('а', true));
    let log = await game.log();
    assert.ok(log.includes(WON), log);
    assert.equal(count(log, 'Такой команды нет.'), 0, log);
    // An input method composes the line, and commits it.
    const cdp = await game.page.context().newCDPSession(game.page);
    await game.page.focus('#command');
    await cdp.send('Input.imeSetComposition', {text: 'иди', selectionStart: 3, selectionEnd: 3});
    await cdp.send('Input.insertText', {text: 'иди вперёд'});
    await game.page.keyboard.press('Enter');
    await game.idle();
    log = await game.log();
    assert.ok(log.includes('Коридор.') && log.includes(CORRIDOR_GUARD), log.slice(-600));
    // A pause waits while a character is being composed, and takes it once
    // it is committed.
    assert.equal(await game.waiting(), 'key');
    await cdp.send('Input.imeSetComposition', {text: 'ю', selectionStart: 1, selectionEnd: 1});
    assert.equal(await game.waiting(), 'key', 'the pause took a character still being composed');
    await cdp.send('Input.insertText', {text: 'ю'});
    await game.idle();
    assert.equal(await game.waiting(), 'battle');
    assert.equal(await game.page.inputValue('#command'), '');
    // A line pasted from the clipboard.
    await pastPauses(game);
    const before = (await game.log()).length;
    await game.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await game.page.evaluate(() => navigator.clipboard.writeText('а'));
    await game.page.focus('#command');
    await game.page.keyboard.press('ControlOrMeta+V');
    await game.page.keyboard.press('Enter');
    await game.idle();
    assert.match((await game.log()).slice(before), /^а\nСторвен бьёт Охранника/);
    assert.deepEqual(game.problems, []);
    await game.close();
  });

  it('keeps the last few hundred lines, the newest in sight', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    await game.button('Enter');
    await winOpeningBattle(game, () => game.button('Enter'), () => game.button('а'));
    const lines = (text) => text.split('\n').length;
    // Each look round is a few lines; several hundred of them.
    await game.page.evaluate(async () => {
      const form = document.getElementById('line');
      const input = document.getElementById('command');
      for (let i = 0; i < 300; i++) {
        input.value = `осмотрись ${i}`;
        form.requestSubmit();
        await window.pobeg.idle();
      }
    });
    const log = await game.log();
    assert.ok(lines(log) >= 200 && lines(log) <= 1000, `${lines(log)} lines kept`);
    assert.ok(!log.includes('Зомби издаёт рёв'), 'the oldest lines are kept');
    assert.ok(log.includes(`${PROMPT}осмотрись 299\n`));
    assert.ok(endsWaitingFor(log, PROMPT));
    const {top, height, scrolled} = await game.page.$eval('#log', (e) => ({
      top: e.scrollTop, height: e.clientHeight, scrolled: e.scrollHeight,
    }));
    assert.ok(scrolled > height, 'the log does not scroll');
    assert.ok(top + height >= scrolled - 1, 'the end of the log is out of sight');
    await game.close();
  });

  it('is a polite log in Russian with a labelled input line, in the accessibility tree', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    const cdp = await game.page.context().newCDPSession(game.page);
    const {nodes} = await cdp.send('Accessibility.getFullAXTree');
    const shown = nodes.filter((n) => !n.ignored);
    const property = (n, name) => (n.properties || []).find((p) => p.name === name)?.value.value;
    const logs = shown.filter((n) => n.role.value === 'log');
    assert.equal(logs.length, 1);
    assert.equal(property(logs[0], 'live'), 'polite');
    const {object} = await cdp.send('DOM.resolveNode', {backendNodeId: logs[0].backendDOMNodeId});
    const {result} = await cdp.send('Runtime.callFunctionOn', {
      objectId: object.objectId, returnByValue: true,
      functionDeclaration: 'function () { return [this.closest("[lang]").lang, document.documentElement.lang]; }',
    });
    assert.deepEqual(result.value, ['ru', 'ru']);
    const named = (role) => shown.filter((n) => n.role.value === role).map((n) => n.name.value);
    assert.deepEqual(named('textbox'), ['Команда']);
    assert.match(named('checkbox')[0], /^Простой вид/);
    assert.deepEqual(named('button'), ['Дальше', 'Ввод']);
    const input = await game.page.$eval('#command', (e) => [
      e.enterKeyHint, e.getAttribute('autocapitalize'), e.getAttribute('autocorrect'), e.spellcheck,
    ]);
    assert.deepEqual(input, ['send', 'off', 'off', false]);
    await game.close();
  });

  it('the view chosen is kept for the next visit, on a phone and on a wide screen', async () => {
    const game = await openGame(site.browser, site.url, PHONE);
    await game.page.click('#plain');  // to the terminal
    await game.page.waitForFunction(() => window.pobeg.games === 2);
    assert.ok(!(await game.isPlain()) && await game.page.isVisible('.xterm-screen'));
    await game.page.reload();
    await game.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() !== null);
    assert.ok(!(await game.isPlain()), 'the phone went back to the plain view');
    await game.close();

    const wide = await openGame(site.browser, site.url);
    await wide.press('Enter');
    await wide.type('а\n');
    await wide.page.click('#plain');  // to the plain view: the same game, at its pause
    await wide.page.waitForFunction(() => window.pobeg.games === 2 && window.pobeg.waiting() === 'key');
    await wide.insert('ю');
    await wide.insert('а', true);
    await wide.page.reload();
    await wide.page.waitForFunction(() => window.pobeg && window.pobeg.waiting() === 'offer');
    assert.ok(await wide.isPlain());
    // The offer to continue is read in the log; н typed is its key.
    const log = await wide.log();
    assert.ok(log.startsWith('Прошлая игра записана, её можно продолжить.'), log);
    await wide.insert('н');
    await wide.page.waitForFunction(() => window.pobeg.games === 1 && window.pobeg.waiting() === 'key');
    // The clear before the new game began a new section; the offer is still
    // there to read back.
    const sections = await wide.page.$$eval('#log section', (all) => all.map((s) => s.textContent));
    assert.equal(sections.length, 2);
    assert.match(sections[0], /н — новая игра/);
    assert.match(sections[1], /^Камера\./);
    assert.deepEqual(wide.problems, []);
    await wide.close();
  });
});

async function pastPauses(game) {
  for (let i = 0; i < 20 && await game.waiting() === 'key'; i++) await game.insert('ю');
}
