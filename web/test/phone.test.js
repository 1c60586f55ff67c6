'use strict';
// The page at a desktop's size and on phones held upright, sideways and
// small, played through the served page in headless Chromium: the view it
// starts in, the keyboard that opens over it, the game's text as it flows,
// the buttons that answer what the game waits for, the page's landmarks and
// axe-core's rules, and the smallest text on show.
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const path = require('node:path');
const {describe, it} = require('node:test');
const {NATIVE, SITE, e2eInputs} = require('./game.js');
const {axeViolations, openGame, siteForSuite} = require('./browser.js');

const TOUCH = {isMobile: true, hasTouch: true};
const SIZES = [
  ['1280×800', {viewport: {width: 1280, height: 800}}],
  ['390×844 touch', {viewport: {width: 390, height: 844}, ...TOUCH}],
  ['844×390 touch', {viewport: {width: 844, height: 390}, ...TOUCH}],
  ['320×568 touch', {viewport: {width: 320, height: 568}, ...TOUCH}],
];
const SHOTS = path.dirname(SITE);

// What the game waits for, played as a player would in the plain view: a
// pause by «Дальше», a line in the input line.
async function answer(game, line) {
  if (await game.waiting() === 'key') await game.button('Enter');
  else await game.insert(line, true);
}

// Past the opening battle to the first command prompt, by the buttons.
async function winOpeningBattle(game) {
  for (let i = 0; i < 40 && await game.waiting() !== 'command'; i++) {
    await game.button(await game.waiting() === 'key' ? 'Enter' : 'а');
  }
  assert.equal(await game.waiting(), 'command', 'the opening battle did not end');
}

// The visible buttons of the plain view's key row, by their accessible names.
async function keyNames(game) {
  const names = [];
  for (const button of await game.page.getByRole('button').all()) {
    if (await button.evaluate((e) => e.closest('#keys') !== null)) {
      names.push((await button.evaluate((e) => e.textContent)).replace(/\s+/g, ' ').trim());
    }
  }
  // The accessibility tree's names, which must be the same.
  const tree = await game.page.locator('#keys').ariaSnapshot();
  return {names, tree};
}

// The smallest font size of any text on show, the terminal's included.
const smallestText = (page) => page.evaluate(() => {
  let smallest = Infinity;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const e = node.parentElement;
    if (node.textContent.trim() === '' || !e.checkVisibility()) continue;
    if (e.closest('.unseen, .xterm-accessibility, .xterm-helper-textarea, #plain-about')) continue;
    const box = e.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    smallest = Math.min(smallest, parseFloat(getComputedStyle(e).fontSize));
  }
  if (window.pobeg.term?.element?.checkVisibility()) {
    smallest = Math.min(smallest, window.pobeg.term.options.fontSize);
  }
  return smallest;
});

describe('the page at each size, in headless Chromium', () => {
  const site = siteForSuite();
  // In the view |view| ('yes' for the plain one) when given, as chosen on
  // an earlier visit.
  const open = (options, view) => openGame(site.browser, site.url, view === undefined ? options : {
    ...options, init: (v) => localStorage.setItem('pobeg-plain', v), arg: view,
  });

  it('starts a touch screen narrow either way in the plain view, with its buttons', async () => {
    for (const [size, options] of [...SIZES, ['500×700', {viewport: {width: 500, height: 700}}],
                                   ['1024×500', {viewport: {width: 1024, height: 500}}]]) {
      const game = await open(options);
      // Touch and under 600 px either way, or a window under 600 px wide.
      const {width, height} = options.viewport;
      const plain = width < 600 || (Boolean(options.hasTouch) && height < 600);
      assert.equal(await game.isPlain(), plain, size);
      assert.equal(await game.page.isVisible('#terminal'), !plain, size);
      if (plain) assert.deepEqual((await keyNames(game)).names, ['Дальше'], size);
      await game.close();
    }
  });

  for (const [size, options] of SIZES) {
    it(`keeps the end of the game and the input line in sight as a keyboard opens (${size})`, async () => {
      const game = await open(options, 'yes');
      await winOpeningBattle(game);
      for (let i = 0; i < 12; i++) await game.insert('осмотрись', true);
      const {width, height} = options.viewport;
      const inSight = () => game.page.evaluate(() => {
        const log = document.getElementById('log');
        const line = document.getElementById('line').getBoundingClientRect();
        return {
          end: log.scrollTop + log.clientHeight >= log.scrollHeight - 2,
          top: log.scrollTop,
          line: line.top >= 0 && line.bottom <= visualViewport.height + 0.5,
        };
      });
      assert.deepEqual(await inSight(), {...await inSight(), end: true, line: true});
      // The keyboard takes nearly half the screen, and goes again.
      for (const h of [Math.round(height * 0.55), height, Math.round(height * 0.6)]) {
        await game.page.setViewportSize({width, height: h});
        await game.page.waitForFunction((h) => innerHeight === h, h);
        await game.page.waitForFunction(() => {
          const log = document.getElementById('log');
          const line = document.getElementById('line').getBoundingClientRect();
          return log.scrollTop + log.clientHeight >= log.scrollHeight - 2 &&
                 line.top >= 0 && line.bottom <= visualViewport.height + 0.5;
        });
      }
      // The buttons come and go with what the game waits for: the end stays.
      await game.insert('иди вперёд', true);
      for (let i = 0; i < 3; i++) {
        assert.ok((await inSight()).end, `the end is out of sight at ${await game.waiting()}`);
        await game.button(await game.waiting() === 'key' ? 'Enter' : 'а');
      }
      // A player who scrolled back to read is left there.
      await game.page.$eval('#log', (log) => { log.scrollTop = 0; });
      await game.page.waitForFunction(() => document.getElementById('log').scrollTop === 0);
      await game.page.evaluate(() => new Promise(requestAnimationFrame));
      for (const h of [height, Math.round(height * 0.55)]) {
        await game.page.setViewportSize({width, height: h});
        await game.page.waitForFunction((h) => innerHeight === h, h);
        await game.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const now = await inSight();
        assert.ok(!now.end && now.top === 0, `the log moved to ${now.top} at ${width}×${h}`);
      }
      await game.page.setViewportSize({width, height});
      assert.deepEqual(game.problems, []);
      await game.close();
    });

    it(`shows only the buttons that answer the game, named for what they do (${size})`, async () => {
      const game = await open(options, 'yes');
      const BATTLE = ['а ударить кулаком', 'б Ударить ногой.', 'в Сменить оружие.'];
      const shown = async (want, where) => {
        const {names, tree} = await keyNames(game);
        assert.deepEqual(names, want, where);
        for (const name of want) assert.ok(tree.includes(`button "${name}"`), `${where}: ${tree}`);
      };
      await shown(['Дальше'], 'at the first pause');
      await game.button('Enter');
      assert.equal(await game.waiting(), 'battle');
      await shown(BATTLE, 'at the battle menu');
      await game.button('в');
      assert.equal(await game.waiting(), 'slot');
      await shown(['0 кулаки', '1 Пусто', '2 Пусто', '3 Пусто', '4 Пусто', '5 Пусто'], 'at the weapon menu');
      await game.button('0');
      await shown(['Дальше'], 'after a weapon is chosen');
      await game.button('Enter');
      await winOpeningBattle(game);
      await shown([], 'at a command prompt');
      // The keys typed at a prompt are a command, as the player means them.
      await game.insert('иди вперёд', true);
      while (await game.waiting() === 'key') await game.button('Enter');
      await game.button('в');
      await shown(['0 кулаки', '1 заточка', '2 Пусто', '3 Пусто', '4 Пусто', '5 Пусто'], 'with the shiv');
      await game.button('1');
      await game.button('Enter');
      await shown(['а Ударить заточкой', ...BATTLE.slice(1)], 'with the shiv in hand');
      await game.page.screenshot({path: path.join(SHOTS, `plain-${size.replace(/\D+/g, 'x')}.png`)});
      assert.deepEqual(game.problems, []);
      await game.close();
    });

    for (const view of ['yes', 'no']) {
      const name = view === 'yes' ? 'plain' : 'terminal';
      it(`has a main landmark and headings, and axe finds nothing, in the ${name} view (${size})`,
         async () => {
           const game = await open(options, view);
           const play = (line) => (view === 'yes' ? answer(game, line) : game.type(`${line}\n`));
           if (view === 'yes') await game.button('Enter');
           else await game.press('Enter');
           assert.equal(await game.waiting(), 'battle');
           assert.deepEqual(await axeViolations(game.page), [], 'at the battle menu');
           for (let i = 0; i < 30 && await game.waiting() !== 'command'; i++) {
             if (await game.waiting() === 'key') {
               if (view === 'yes') await game.button('Enter');
               else await game.press('Enter');
             } else {
               await play('а');
             }
           }
           assert.equal(await game.waiting(), 'command');
           assert.deepEqual(await axeViolations(game.page), [], 'at a command prompt');
           assert.equal(await game.page.getByRole('main').count(), 1);
           assert.equal(await game.page.getByRole('heading', {level: 1, name: 'Побег'}).count(), 1);
           if (view === 'yes') {
             // Each screen is a section headed by its first line.
             const headings = await game.page.locator('#log section > h2:first-child').allTextContents();
             assert.equal(headings.length, await game.page.locator('#log section').count());
             assert.equal(headings[0], 'Камера.');
             assert.ok(headings.filter((h) => h.startsWith('Сторвен: 60 ЕЗ')).length >= 4, headings.join('\n'));
             assert.equal(headings[headings.length - 1], 'Камера.');
             await play('иди вперёд');
             const more = await game.page.locator('#log section > h2:first-child').allTextContents();
             assert.equal(more[headings.length], 'Коридор.', more.join('\n'));
           }
           await game.page.screenshot({path: path.join(SHOTS, `${name}-${size.replace(/\D+/g, 'x')}.png`)});
           assert.deepEqual(game.problems, []);
           await game.close();
         });

      it(`shows no text under 12 px in the ${name} view (${size})`, async () => {
        const game = await open(options, view);
        if (view === 'yes') await game.button('Enter');
        else await game.press('Enter');
        assert.ok(await smallestText(game.page) >= 12, `${await smallestText(game.page)} px`);
        if (view === 'no') {
          const {cols, wide, fontSize} = await game.page.evaluate(() => {
            const box = document.getElementById('terminal');
            return {cols: window.pobeg.term.cols, wide: box.scrollWidth > box.clientWidth + 1,
                    fontSize: window.pobeg.term.options.fontSize};
          });
          assert.ok(cols >= 80, `${cols} columns`);
          // A narrow terminal scrolls sideways; a desktop's is as it was.
          assert.equal(wide, options.viewport.width < 700, `scrolls sideways: ${wide}`);
          if (size === '1280×800') assert.equal(fontSize, 16);
          if (wide) {
            // Its last column can be scrolled into sight.
            const right = await game.page.evaluate(() => {
              const box = document.getElementById('terminal');
              box.scrollLeft = box.scrollWidth;
              const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
              return screen.right - box.getBoundingClientRect().right;
            });
            assert.ok(right <= 1, `the terminal's right edge is ${right} px out of sight`);
          }
        }
        await game.close();
      });
    }

    it(`draws the terminal's focus ring outside it, on every side (${size})`, async () => {
      const game = await open(options, 'no');
      await game.page.focus('.xterm-helper-textarea');
      const ring = await game.page.evaluate(() => {
        const box = document.getElementById('terminal');
        const style = getComputedStyle(box);
        const outer = box.getBoundingClientRect();
        const inner = document.getElementById('screen').getBoundingClientRect();
        // What is drawn at the middle of each side of the ring.
        const at = [[outer.left + 1, (outer.top + outer.bottom) / 2],
                    [outer.right - 1, (outer.top + outer.bottom) / 2],
                    [(outer.left + outer.right) / 2, outer.top + 1],
                    [(outer.left + outer.right) / 2, outer.bottom - 1]];
        return {
          sides: ['Left', 'Right', 'Top', 'Bottom'].map((s) => [style[`border${s}Width`], style[`border${s}Color`]]),
          inside: inner.left >= outer.left + 2 && inner.top >= outer.top + 2 && inner.bottom <= outer.bottom - 2,
          topmost: at.map(([x, y]) => document.elementFromPoint(x, y) === box),
          onScreen: outer.left >= 0 && outer.top >= 0 && outer.right <= innerWidth + 0.5 &&
                    outer.bottom <= innerHeight + 0.5,
        };
      });
      for (const [width, color] of ring.sides) {
        assert.ok(parseFloat(width) >= 2, width);
        assert.equal(color, 'rgb(255, 213, 74)');
      }
      assert.ok(ring.inside, 'the terminal draws over its ring');
      assert.deepEqual(ring.topmost, [true, true, true, true], 'something covers the ring');
      assert.ok(ring.onScreen, 'the ring is off the screen');
      // Without the focus, no ring.
      await game.page.focus('#plain');
      assert.equal(await game.page.$eval('#terminal', (e) => getComputedStyle(e).borderTopColor),
                   'rgba(0, 0, 0, 0)');
      await game.close();
    });
  }

  it('names the view box in a few words, and says the rest as its description', async () => {
    for (const [size, options] of SIZES) {
      const game = await open(options);
      const cdp = await game.page.context().newCDPSession(game.page);
      const {nodes} = await cdp.send('Accessibility.getFullAXTree');
      const [box] = nodes.filter((n) => !n.ignored && n.role.value === 'checkbox');
      assert.ok([...box.name.value].length <= 40, `${size}: ${box.name.value}`);
      assert.match(box.name.value, /^Простой вид/);
      assert.match(box.description.value, /программ чтения с экрана/);
      const label = await game.page.$eval('#bar label', (e) => e.getBoundingClientRect().height);
      assert.ok(label <= 30, `${size}: the label is ${label} px high`);
      await game.close();
    }
  });

  it('its help says what ends a game on the page, in either view', async () => {
    for (const view of ['yes', 'no']) {
      const game = await open(SIZES[view === 'yes' ? 1 : 0][1], view);
      if (view === 'yes') {
        await winOpeningBattle(game);
        await game.insert('help', true);
      } else {
        for (let i = 0; i < 30 && await game.waiting() !== 'command'; i++) {
          await (await game.waiting() === 'key' ? game.press('Enter') : game.type('а\n'));
        }
        await game.type('help\n');
      }
      const text = view === 'yes' ? await game.log()
                                  : (await game.rows()).join('\n').replace(/\n(?=\S)/g, ' ');
      const help = text.slice(text.lastIndexOf('Пиши, что делать'));
      assert.match(help, /выход, выйди +- конец игры/);
      assert.match(help, /Слово выхода бой не прерывает\. Закрытая или обновлённая страница/);
      assert.doesNotMatch(help, /Ctrl|журнал/);
      await game.close();
    }
  });
});

// The paragraphs of the game's texts that the terminal breaks, each whole.
const PARAGRAPHS = [
  'Мощный удар отбрасывает зомби к стене и он, кашляя кровью, сползает на пол. Он больше не шевелится.',
  'Тебя замечает обходящий коридор охранник. Он кричит: "Halt, Haeftling!" и хватается за кобуру.',
  'Охранник падает ничком, дёргается несколько раз в предсмертных судорогах и замирает навсегда.',
  'Прикорнувший на стуле охранник вскидывается, услышав твои шаги. Он сразу же выхватывает пистолет.',
  'Охранник, стоящий у двери, на мгновение теряется, увидев тебя, но затем с криком бросается в атаку.',
  'Пиши, что делать, своими словами и маленькими буквами (Иди или ИДИ игра не узнает); игра ищет в ' +
    'строке такие слова:',
  'В бою нажми клавишу и Enter: а - ударить оружием в руках, б - ударить ногой, в - сменить оружие ' +
    '(затем номер слота от 0 до 5 и Enter).',
];
// Messages that stand alone, though the line before them is text too.
const ALONE = ['Ты выиграл бой.', 'Ты проиграл. Конец игры.', 'Сторвен готовится к бою.', 'Камера.',
               'Коридор.', 'Пыточная.', 'Но никакого подвоха нет - враг уже мёртв.'];
// The lines of a table or a list: the battle's health line and menu, the
// weapon menu, the help's columns.
const TABLE = /ЕЗ\t|^[aбв]\) |^[0-5]\) |^ {2}/;
// What only the page says, in the plain view's log.
const PAGE_WORDS = [/^Слово выхода бой не прерывает\. Закрытая/, /^Игра окончена\./];

// Plays the lines of |input| in the plain view, a pause by «Дальше», until
// the lines or the game are over; resolves to every element the log was
// given on the way (the oldest ones go from the log, not from here).
async function playPlain(game, input) {
  const lines = input.toString('utf8').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return game.page.evaluate(async (lines) => {
    const form = document.getElementById('line');
    const command = document.getElementById('command');
    const next = document.querySelector('#keys button[value="Enter"]');
    const {games} = window.pobeg;
    for (let i = 0; i < 10000; i++) {
      await window.pobeg.idle();
      // Once a game is over, the page offers it again: not this game's text.
      if (window.pobeg.games !== games) {
        const offer = window.logBlocks.findIndex((e) => e.textContent.startsWith('Прошлая игра записана'));
        if (offer >= 0) window.logBlocks.length = offer;
        break;
      }
      if (window.pobeg.waiting() === 'key') {
        next.click();
      } else if (lines.length > 0) {
        command.value = lines.shift();
        form.requestSubmit();
      } else {
        break;
      }
    }
    return window.logBlocks.map((e) => ({set: e.classList.contains('set'), text: e.textContent}));
  }, lines);
}

// In the plain view, with every element given to the log kept.
function watchLog() {
  localStorage.setItem('pobeg-plain', 'yes');
  window.logBlocks = [];
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (['H2', 'P', 'PRE'].includes(node.nodeName)) window.logBlocks.push(node);
        }
      }
    }).observe(document.getElementById('log'), {childList: true, subtree: true});
  });
}

// Matches the log's blocks against the native game's plain output, line by
// line: a block of prose is one or more of its lines joined by spaces (and a
// prompt's line has the answer typed after it), a table block its lines as
// they stand. Blocks the native game has not are what the player typed and
// the page's own words.
function matchBlocks(blocks, native, typed) {
  const lines = native.split('\n').filter((l) => l !== '' && !/Ctrl-D \(или Ctrl-C\)|^терминале игра/.test(l));
  let n = 0;
  const where = () => `at native line ${n}: ${JSON.stringify(lines.slice(n, n + 3))}`;
  for (const block of blocks) {
    if (block.set) {
      for (const line of block.text.split('\n')) {
        assert.equal(line, lines[n], `a table's line ${where()}`);
        assert.match(line, TABLE, `a line of prose in monospace ${where()}`);
        n++;
      }
      continue;
    }
    let joined = lines[n];
    let m = n + 1;
    while (joined !== undefined && joined !== block.text && block.text.startsWith(`${joined} `) &&
           m < lines.length && block.text.startsWith(`${joined} ${lines[m]}`)) {
      joined += ` ${lines[m++]}`;
    }
    const prompt = joined !== undefined && /> $|\. \. \. $/.test(joined) && block.text.startsWith(joined);
    if (joined === block.text || prompt) {
      for (let i = n; i < m; i++) assert.doesNotMatch(lines[i], TABLE, `a table's line flowed ${where()}`);
      n = m;
      continue;
    }
    assert.ok(typed.has(block.text) || PAGE_WORDS.some((w) => w.test(block.text)),
              `${JSON.stringify(block.text)} is not the game's ${where()}`);
  }
  assert.equal(n, lines.length, `lines never shown ${where()}`);
}

describe('the game\'s text in the plain view, in headless Chromium', () => {
  const site = siteForSuite();
  // Lines typed as a text input takes them: no carriage returns.
  const cases = e2eInputs().filter(({input}) => !input.includes(0x0d));

  for (const [size, options] of SIZES) {
    it(`flows its paragraphs and sets its tables in monospace, every text of the game (${size})`,
       async () => {
         const seen = [];
         const played = size.startsWith('320') ? cases
           : cases.filter(({name}) => /full_walk|lost_battle|help/.test(name));
         for (const {name, input} of played) {
           const game = await openGame(site.browser, site.url, {
             ...options, init: watchLog,
           });
           assert.ok(await game.isPlain());
           const blocks = await playPlain(game, input);
           const native = spawnSync(NATIVE, ['--plain'], {input, env: {...process.env, LC_ALL: 'C.UTF-8'}});
           const typed = new Set(input.toString('utf8').split('\n'));
           try {
             matchBlocks(blocks, native.stdout.toString('utf8'), typed);
           } catch (e) {
             e.message = `${name}: ${e.message}`;
             throw e;
           }
           seen.push(...blocks);
           // The text's own width: prose never wider than the log.
           const wide = await game.page.$$eval('#log p, #log h2:not(.set)',
                                               (all) => all.filter((e) => e.scrollWidth > e.clientWidth + 1).length);
           assert.equal(wide, 0, `${name}: prose wider than the log`);
           const fonts = await game.page.evaluate(() => [...document.querySelectorAll('#log .set, #log p')]
               .map((e) => [e.classList.contains('set'), getComputedStyle(e).fontFamily]));
           for (const [set, font] of fonts) assert.equal(/mono/i.test(font), set, font);
           assert.deepEqual(game.problems, [], name);
           await game.close();
         }
         const texts = seen.filter((b) => !b.set).map((b) => b.text);
         for (const paragraph of [...PARAGRAPHS, ...ALONE]) {
           if (!size.startsWith('320') && /Пыточная|подвоха/.test(paragraph) && !texts.includes(paragraph)) {
             continue;
           }
           assert.ok(texts.includes(paragraph), `not a paragraph of its own: ${paragraph}`);
         }
         assert.ok(seen.some((b) => b.set && b.text.includes('\n  возьми, подбери        - взять предмет')));
         assert.ok(seen.some((b) => b.set && b.text === 'a) ударить кулаком\nб) Ударить ногой.\nв) Сменить оружие.'));
       });
  }
});
