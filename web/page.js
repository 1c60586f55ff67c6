'use strict';
// The page: the game's screen and keyboard, in one of two views. The
// terminal view is a terminal widget; the game reads whole lines, as at a
// terminal in its usual mode, so the page is the line discipline there: it
// echoes and edits what is typed, keeps the command history of the current
// game, hands a line over on Enter and one raw key to a pause. The plain view
// is page text, for screen readers and phones: the game's output in a log, a
// text input line and a row of key buttons.
(() => {
  const $ = (id) => document.getElementById(id);
  document.querySelector('main').hidden = false;
  const status = $('status');
  // A line that stays in sight until the next one: what the player must know.
  function say(text) {
    status.textContent = text;
    status.hidden = false;
  }

  function loadFailed(file, reason) {
    say(location.protocol === 'file:'
      ? 'Страница открыта как файл, а игре нужен веб-сервер. Запустите в папке проекта ' +
        '«python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000» ' +
        'и откройте http://127.0.0.1:8000/ (см. README, раздел «В браузере»).'
      : `Файл игры ${file} не загрузился: обновите страницу. Если это не поможет, ` +
        `сайт выложен не целиком или его блокирует браузер (${reason}).`);
  }
  // A script that did not run: the browser tells why only to a fetch.
  function scriptFailed(file) {
    fetch(file).then((r) => (r.ok ? 'файл не выполнился' : `HTTP ${r.status}`), (e) => e.message)
        .then((reason) => loadFailed(file, reason));
  }
  if (location.protocol === 'file:') return loadFailed();
  if (typeof createPobeg !== 'function') return scriptFailed('pobeg.js');
  $('bar').hidden = false;

  // The floor plans are drawn for an 80-column console: the font shrinks
  // rather than let a narrow window break them, down to a size still easy
  // to read; a narrower window scrolls the terminal sideways.
  const MIN_COLS = 80;
  const FONT_SIZE = 16;
  const SMALLEST_FONT = 12;
  const CLEAR = '\x1b[H\x1b[2J';

  // The terminal widget, its style and its add-on are fetched the first time
  // the terminal view is shown: a phone in the plain view never needs them.
  // Resolves once the terminal is made, or rejects with the file that did
  // not load.
  let term = null;
  let fit = null;
  let terminalLoaded = null;
  const TERMINAL_FILES = ['xterm.css', 'xterm.js', 'addon-fit.js'];
  function loadTerminal() {
    const loaded = (element, file) => new Promise((resolve, reject) => {
      element.onload = resolve;
      element.onerror = () => reject(file);
    });
    if (terminalLoaded === null) {
      // Before the page's own styles, which go over the widget's.
      const style = Object.assign(document.createElement('link'), {rel: 'stylesheet', href: 'xterm.css'});
      const files = [loaded(style, 'xterm.css')];
      document.head.insertBefore(style, document.querySelector('style'));
      for (const file of ['xterm.js', 'addon-fit.js']) {
        const script = Object.assign(document.createElement('script'), {src: file, async: false});
        files.push(loaded(script, file));
        document.body.append(script);
      }
      terminalLoaded = Promise.all(files).then(makeTerminal);
      terminalLoaded.catch(() => { terminalLoaded = null; });  // tried again when next shown
    }
    return terminalLoaded;
  }

  function makeTerminal() {
    Terminal.strings.promptLabel = 'Терминал игры';
    term = new Terminal({
      convertEol: true,  // the game ends its lines with a bare line feed
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, ' +
                  '"Courier New", monospace',
      fontSize: FONT_SIZE,
      cursorBlink: true,
      scrollback: 1000,
    });
    // The game never reads a tab from the page: Tab and Shift+Tab move the
    // focus, as everywhere else on a page.
    term.attachCustomKeyEventHandler((e) => e.key !== 'Tab');
    fit = new FitAddon.FitAddon();
    term.loadAddon(fit);
    term.onData(typedInTerminal);
    // The size changes once all written so far is drawn in the old one.
    new ResizeObserver(() => term.write('', refit)).observe(termView);
    state.term = term;
    keepOffline(TERMINAL_FILES);
  }
  const termView = $('terminal');
  const termBox = $('screen');
  const plainView = $('plain-view');
  const log = $('log');
  const command = $('command');

  // The view is the player's choice, kept for the next visit; until one is
  // made, a narrow window, or a touch screen narrow either way (a phone held
  // upright or sideways), starts in the plain view with its buttons.
  const plain = $('plain');
  let kept = null;
  try {
    kept = localStorage.getItem('pobeg-plain');
  } catch {}  // storage may be off
  const NARROW = '(max-width: 599px), (pointer: coarse) and (max-height: 599px)';
  plain.checked = kept === 'yes' || kept === 'no' ? kept === 'yes' : matchMedia(NARROW).matches;
  plain.addEventListener('change', () => {
    try {
      localStorage.setItem('pobeg-plain', plain.checked ? 'yes' : 'no');
    } catch {}
    // The same game goes on in the other view, taken up from its journal as
    // it stands, or offered there again.
    const args = want && want.kind === 'offer' ? [] : ['--continue'];
    want = null;  // the game of the other view takes no more keys
    showView().then(() => newGame(args));
  });

  // Shows the view of the box; resolves once it is shown. A terminal that
  // cannot be loaded leaves the player the plain view, with the status line
  // saying why.
  function showView() {
    if (!plain.checked) {
      return loadTerminal().then(showTerminal, (file) => {
        if (navigator.onLine) scriptFailed(file);
        else say('Без сети терминал не загрузить: на этом устройстве он ещё не открывался. ' +
                 'Игра идёт в простом виде.');
        plain.checked = true;
        return showView();
      });
    }
    termView.hidden = true;
    plainView.hidden = false;
    show(CLEAR);  // the new game starts a new section
    // A phone's keyboard would cover half the game before it is needed.
    if (!matchMedia('(pointer: coarse)').matches) command.focus();
    return Promise.resolve();
  }

  function showTerminal() {
    termView.hidden = false;
    plainView.hidden = true;
    if (!term.element) term.open(termBox);
    refit();
    term.write(CLEAR);
    lineChars = 0;
    term.focus();
  }

  function refit() {
    if (termView.hidden) return;
    const cols = term.cols;
    let size = FONT_SIZE;
    term.options.fontSize = size;
    termBox.style.width = '';
    let dims = fit.proposeDimensions();
    while (dims && dims.cols < MIN_COLS && size > SMALLEST_FONT) {
      size = Math.max(SMALLEST_FONT, Math.min(size - 1,
                      Math.floor(size * dims.cols / MIN_COLS)));
      term.options.fontSize = size;
      dims = fit.proposeDimensions();
    }
    // Still too narrow: the screen is made as wide as the columns need.
    for (let i = 0; dims && dims.cols < MIN_COLS && i < 4; i++) {
      const width = termBox.clientWidth;
      termBox.style.width = `${Math.ceil(width * (MIN_COLS + 0.5) / Math.max(dims.cols, 1))}px`;
      dims = fit.proposeDimensions();
    }
    fit.fit();
    if (edit && term.cols !== cols) redrawAfterResize();
  }

  // The plain view: the game's output as text. Each screen of the game is a
  // section headed by its first line, so that a screen reader can go from
  // one screen to the next; a cleared screen starts a new section rather
  // than taking the old one away, so that the player can read back. The
  // oldest sections go once there are more than KEEP_LINES lines.
  const KEEP_LINES = 500;
  const CONTROLS = /\x1b\[[0-?]*[ -\/]*[@-~]|[\x00-\x08\x0b-\x1f\x7f]/g;
  // The game sets its lines for an 80-column terminal. A line of a table, a
  // list or a picture keeps its breaks, in a monospace font so that its
  // columns align: a tab or two spaces in a row line its columns up (the
  // battle's health line, the help's columns, a plan), or it is one option
  // of a menu ("a) ", "0) "). Of the others, a line goes on with the
  // paragraph before it when it starts with a small letter, or when the
  // line before stops at a comma: the break was the terminal's width, and
  // the browser wraps the paragraph at the page's own.
  const SET_LINE = /\t| {2}|^\S\) /;
  const COLUMNS = /^\t| {2}/;
  const goesOn = (before, next) => before.endsWith(',') || /^[a-zа-яё]/u.test(next);
  const sections = [];  // the screens kept, oldest first: {el, lines, headed}
  let section = null;   // the screen shown last
  let logLines = 0;
  let block = null;    // the element the next line may go on in: {el, set, last}
  let open = null;     // the text node of a line not ended yet (a prompt)

  function newSection() {
    if (section && section.el.childNodes.length === 0) return;
    section = {el: document.createElement('section'), lines: 0, headed: false};
    sections.push(section);
    log.append(section.el);
    block = null;
    open = null;
  }

  // An element for a new line of |text|: the section's heading if it has
  // none yet.
  function lineElement(text, set) {
    if (!section) newSection();
    const el = document.createElement(section.headed ? (set ? 'pre' : 'p') : 'h2');
    section.headed = true;
    // Columns (of the help, of a plan) never wrap: a narrow log scrolls them.
    if (set) el.className = COLUMNS.test(text) ? 'set columns' : 'set';
    el.append(text);
    section.el.append(el);
    return el;
  }

  // One line of the game's output; |ended| once its line feed has come.
  function addLine(line, ended) {
    if (open) {
      // The answer typed after a prompt stands on the prompt's line, alone.
      open.appendData(line);
      if (ended) open = null;
      return;
    }
    if (!ended) {
      open = lineElement(line, false).firstChild;
      block = null;
      section.lines++;
      logLines++;
      return;
    }
    if (line === '') {
      block = null;
      return;
    }
    const set = SET_LINE.test(line);
    if (block && block.el && block.set === set && (set || goesOn(block.last, line))) {
      block.el.append(set ? `\n${line}` : ` ${line}`);
      if (set && COLUMNS.test(line)) block.el.classList.add('columns');
    } else {
      block = {el: lineElement(line, set), set};
      // A heading set as a table is one line alone.
      if (set && block.el.nodeName === 'H2') block.el = null;
    }
    block.last = line;
    section.lines++;
    logLines++;
  }

  function appendLog(text) {
    text.split(CLEAR).forEach((part, i) => {
      if (i > 0) newSection();
      const lines = part.replace(CONTROLS, '').split('\n');
      lines.forEach((line, j) => {
        if (j < lines.length - 1 || line !== '') addLine(line, j < lines.length - 1);
      });
    });
    while (sections.length > 1 && logLines > KEEP_LINES) {
      const oldest = sections.shift();
      logLines -= oldest.lines;
      oldest.el.remove();
    }
    markScrollable();
    log.scrollTop = log.scrollHeight;
    atEnd = true;
  }

  // What the player typed, on a line of its own.
  function echoLine(line) {
    if (open) {
      open.appendData(line);
    } else {
      lineElement(line, false);
      section.lines++;
      logLines++;
    }
    open = null;
    block = null;
    log.scrollTop = log.scrollHeight;
    atEnd = true;
  }

  // The log's end stays in sight as the view changes size (a phone's
  // keyboard opens or closes, the buttons change), unless the player has
  // scrolled back to read; the input line below it stays in sight too, the
  // page being as tall as what the browser shows of it.
  let atEnd = true;
  let logHeight = 0;
  log.addEventListener('scroll', () => {
    // A scroll that comes with a change of size is the browser's, not the
    // player's.
    if (log.clientHeight !== logHeight) return;
    atEnd = log.scrollTop + log.clientHeight >= log.scrollHeight - 2;
  });
  function keepEnd() {
    // A keyboard drawn over the page (rather than making it shorter) leaves
    // the page as tall as the part of it that is seen.
    const seen = window.visualViewport ? visualViewport.height : innerHeight;
    if (seen < innerHeight - 1) {
      document.documentElement.style.setProperty('--visible-height', `${seen}px`);
    } else {
      document.documentElement.style.removeProperty('--visible-height');
    }
    logHeight = log.clientHeight;
    if (atEnd) log.scrollTop = log.scrollHeight;
    markScrollable();
  }
  new ResizeObserver(keepEnd).observe(log);
  if (window.visualViewport) visualViewport.addEventListener('resize', keepEnd);

  // A table wider than the log scrolls sideways, and so takes the focus,
  // for those who scroll by keys.
  function markScrollable() {
    for (const el of log.querySelectorAll('.set')) {
      if (el.scrollWidth > el.clientWidth) el.tabIndex = 0;
      else el.removeAttribute('tabindex');
    }
  }

  // What is typed in the terminal and not taken yet; a key is one character
  // or one whole escape sequence.
  let typed = '';
  let typedAt = 0;
  const KEY = /\x1b(?:\[[0-?]*[ -\/]*[@-~]|O.|.)?|./suy;
  const keysPending = () => typedAt < typed.length;
  // Plain characters typed ahead or pasted, up to the next control key.
  const PLAIN = /[^\x00-\x1f\x7f]+/uy;
  function nextPlainRun() {
    PLAIN.lastIndex = typedAt;
    const m = PLAIN.exec(typed);
    if (m === null) return null;
    typedAt = PLAIN.lastIndex;
    return m[0];
  }
  // A whole plain line typed ahead or pasted, with its Enter.
  const LINE = /([^\x00-\x1f\x7f]*)[\r\n]/uy;
  function nextWholeLine() {
    LINE.lastIndex = typedAt;
    const m = LINE.exec(typed);
    if (m === null) return null;
    typedAt = LINE.lastIndex;
    return m[1];
  }
  function nextKey() {
    KEY.lastIndex = typedAt;
    const key = KEY.exec(typed)[0];
    typedAt = KEY.lastIndex;
    return key;
  }
  function typedInTerminal(data) {
    if (plain.checked) return;
    typed = typed.slice(typedAt) + data;
    typedAt = 0;
    pump();
  }

  // What the game waits for: a 'command' line (kept in the history), the
  // battle menu's key ('battle'), a weapon's slot ('slot'), any other
  // 'line', or a 'key' at a pause.
  let want = null;
  let history = [];
  let edit = null;
  const idleWaiters = [];

  function request(kind) {
    return new Promise((resolve) => {
      want = {kind, resolve};
      showWait(kind);
      if (kind !== 'key' && !plain.checked) startEdit(kind === 'command');
      pump();
    });
  }

  function pump() {
    let run;
    while (want && keysPending()) {
      if (want.kind === 'key') {
        finish(nextKey());
      } else if (want.kind === 'offer') {
        // Ctrl-C and Ctrl-D end nothing on the page.
        const key = nextKey();
        if (key !== '\x03' && key !== '\x04') finish(key);
      } else if (edit.chars.length === 0 && (run = nextWholeLine()) !== null) {
        echo += run;
        enter(run);
      } else if (edit.at === edit.chars.length && (run = nextPlainRun()) !== null) {
        appendRun(run);
      } else {
        editKey(nextKey());
      }
    }
    flushEcho();
    if (want && !keysPending()) {
      while (idleWaiters.length > 0) idleWaiters.shift()();
    }
  }

  function finish(value) {
    flushEcho();
    offer.hidden = true;
    const {resolve} = want;
    want = null;
    edit = null;
    shownSinceWait = '';
    resolve(value);
  }

  // In the plain view a line is the input line's, whichever way its text
  // came (keys, a soft keyboard, dictation, an input method, a paste), or a
  // key button's; at a pause Enter or any character is the key.
  function plainLine(line) {
    if (!want) return;
    if (want.kind === 'key' || want.kind === 'offer') {
      finish('\r');
      return;
    }
    echoLine(line);
    if (want.kind === 'command' && line !== '') history.push(line);
    finish(line);
  }
  $('line').addEventListener('submit', (e) => {
    e.preventDefault();
    const line = command.value;
    if (want && want.kind !== 'key') command.value = '';
    plainLine(line);
  });
  // What an input method composes is there once it is committed.
  function keyTyped(e) {
    if (!want || (want.kind !== 'key' && want.kind !== 'offer') || e.isComposing ||
        command.value === '') {
      return;
    }
    const [key, ...rest] = command.value;
    command.value = rest.join('');
    finish(key);
  }
  command.addEventListener('input', keyTyped);
  command.addEventListener('compositionend', keyTyped);
  // The key buttons that answer what the game waits for, and only they,
  // each named for what it does as the game's menu on show says it: а, б,
  // в at the battle menu, 0 to 5 at the weapon menu, «Дальше» at a pause.
  const keyButtons = [...$('keys').querySelectorAll('button')];
  let shownSinceWait = '';
  const MENU_LINE = /^(\S)\) (.*)$/gmu;
  // The battle menu's option letter is a Latin a; its key is a Cyrillic а.
  const KEY_OF_OPTION = {a: 'а'};
  let firstWait = null;  // what the page has to say at a game's first wait
  // The page as the game waits for |kind|: its buttons, and the status line.
  function showWait(kind) {
    if (firstWait) firstWait(kind);
    firstWait = null;
    offer.hidden = kind !== 'offer';
    $('previous').hidden = !files[PREVIOUS];
    if (kind !== 'offer' && overSaid) {
      // The next game has started: what was said of the last one goes.
      overSaid = false;
      if (status.textContent.startsWith(GAME_OVER)) status.hidden = true;
    }
    const what = {};
    for (const [, option, text] of shownSinceWait.matchAll(MENU_LINE)) {
      what[KEY_OF_OPTION[option] || option] = text.replace(/^-(.*)-$/u, '$1');
    }
    for (const button of keyButtons) {
      button.hidden = button.dataset.for !== kind;
      const name = button.querySelector('.what');
      if (name && !button.hidden) name.textContent = what[button.value] || '';
    }
    if (plain.checked) keepEnd();
  }

  // The game's offer of a kept game has buttons beside its keys:
  // «Продолжить» is Enter, «Новая игра» is н, and «Предыдущая игра», shown
  // when a previous game is kept too, takes that one up instead, as
  // `--continue previous-journal.txt` does at a terminal.
  const offer = $('offer');
  offer.addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button || !want || want.kind !== 'offer') return;
    // The keys go to the game again, as before the offer.
    if (!plain.checked) term.focus();
    else if (!matchMedia('(pointer: coarse)').matches) command.focus();
    if (button.value === 'previous') {
      want = null;
      offer.hidden = true;
      newGame(['--continue', PREVIOUS]);
    } else {
      finish(button.value === 'Enter' ? '\r' : button.value);
    }
  });
  // A game that is over: the page says so, and offers it again.
  const GAME_OVER = 'Игра окончена.';
  let overSaid = false;
  function gameOver() {
    say(`${GAME_OVER} Её можно продолжить с последней команды перед концом или начать ` +
        `новую.${persisted ? '' : ` ${NOT_SAVED}`}`);
    overSaid = true;
  }

  // A key button sends its key to a pause, and its key and Enter to the
  // battle menu and the weapon menu, which read whole lines.
  $('keys').addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button || !want) return;
    if (want.kind === 'key') finish(button.value === 'Enter' ? '\r' : button.value);
    else plainLine(button.value === 'Enter' ? '' : button.value);
  });

  // Where the game's output leaves the cursor: the characters written since
  // the last line feed, followed as they are written (the terminal draws
  // later, and waiting for it at every line would cost more than the game's
  // whole turn). The game writes no tabs or backspaces on a line it goes on
  // to read.
  let lineChars = 0;
  function follow(bytes) {
    // Only what follows the last line feed counts. A UTF-8 character is one
    // column: every byte of it but its continuation bytes.
    let i = bytes.lastIndexOf(0x0a) + 1;
    if (i > 0) lineChars = 0;
    while (i < bytes.length) {
      const b = bytes[i++];
      if (b === 0x1b && bytes[i] === 0x5b) {
        // A control sequence: of those the game writes, ESC [ H goes home.
        while (++i < bytes.length && (bytes[i] < 0x40 || bytes[i] > 0x7e)) {}
        if (bytes[i++] === 0x48) lineChars = 0;
      } else if (b === 0x0d) {
        lineChars = 0;
      } else if (b >= 0x20 && b !== 0x7f && (b < 0x80 || b >= 0xc0)) {
        lineChars++;
      }
    }
  }

  // The line being edited, as characters (a Cyrillic letter is one); where
  // it starts in its row of the screen as the terminal wraps it (|start|
  // columns after the row's own start), and where the cursor stands in it.
  function startEdit(keepsHistory) {
    // At the margin the cursor waits for the next character to go to the
    // row below: it goes there now, so that the line's start is where it is.
    if (lineChars > 0 && lineChars % term.cols === 0) echo += ' \b';
    edit = {
      chars: [], at: 0, shown: 0, start: lineChars,
      keepsHistory, recalled: history.length, draft: [],
    };
  }

  // Moves the cursor from the character at |edit.shown| to the one at |to|.
  function moveTo(to) {
    const cols = term.cols;
    const from = edit.start + edit.shown;
    const target = edit.start + to;
    const rows = Math.floor(target / cols) - Math.floor(from / cols);
    let out = rows < 0 ? `\x1b[${-rows}A` : rows > 0 ? `\x1b[${rows}B` : '';
    out += `\x1b[${target % cols + 1}G`;
    edit.shown = to;
    return out;
  }

  // Echo is gathered and written once the keys at hand are taken.
  let echo = '';
  function flushEcho() {
    if (echo !== '') term.write(echo);
    echo = '';
  }

  // Draws the line again from character |from| on, erases what is left of
  // a longer line when |shorter|, and puts the cursor at |edit.at|.
  function redraw(from, shorter) {
    let out = (from === edit.shown ? '' : moveTo(from)) + edit.chars.slice(from).join('');
    edit.shown = edit.chars.length;
    // A line that fills its last row leaves the cursor waiting at the
    // margin; one more character takes it to the row below, where it counts.
    if ((edit.start + edit.shown) % term.cols === 0 && edit.shown > 0) out += ' \b';
    if (shorter) out += '\x1b[J';
    if (edit.at !== edit.shown) out += moveTo(edit.at);
    echo += out;
  }

  // The terminal has wrapped the rows of the line anew: the line is drawn
  // again whole from where it now starts, the row where the wrapped rows
  // around the cursor begin.
  function redrawAfterResize() {
    const buffer = term.buffer.active;
    let row = buffer.baseY + buffer.cursorY;
    while (row > 0 && buffer.getLine(row).isWrapped) row--;
    row += Math.floor(edit.start / term.cols) - buffer.baseY;
    echo += `\x1b[${Math.max(0, row) + 1};${edit.start % term.cols + 1}H`;
    edit.shown = 0;
    redraw(0, true);
    flushEcho();
  }

  function replaceLine(chars) {
    edit.chars = chars.slice();
    edit.at = edit.chars.length;
    redraw(0, true);
  }

  function editKey(key) {
    const e = edit;
    switch (key) {
      case '\r':
      case '\n':
        echo += moveTo(e.chars.length);
        enter(e.chars.join(''));
        return;
      case '\x7f':
      case '\b':
        if (e.at > 0) {
          e.chars.splice(--e.at, 1);
          redraw(e.at, true);
        }
        return;
      case '\x1b[3~':
        if (e.at < e.chars.length) {
          e.chars.splice(e.at, 1);
          redraw(e.at, true);
        }
        return;
      case '\x1b[D': case '\x1bOD':
        if (e.at > 0) echo += moveTo(--e.at);
        return;
      case '\x1b[C': case '\x1bOC':
        if (e.at < e.chars.length) echo += moveTo(++e.at);
        return;
      case '\x1b[H': case '\x1bOH': case '\x1b[1~': case '\x1b[7~': case '\x01':
        e.at = 0;
        echo += moveTo(0);
        return;
      case '\x1b[F': case '\x1bOF': case '\x1b[4~': case '\x1b[8~': case '\x05':
        e.at = e.chars.length;
        echo += moveTo(e.at);
        return;
      case '\x1b[A': case '\x1bOA':
        if (e.keepsHistory && e.recalled > 0) {
          if (e.recalled === history.length) e.draft = e.chars.slice();
          replaceLine(Array.from(history[--e.recalled]));
        }
        return;
      case '\x1b[B': case '\x1bOB':
        if (e.keepsHistory && e.recalled < history.length) {
          e.recalled++;
          replaceLine(e.recalled === history.length ? e.draft
                                                    : Array.from(history[e.recalled]));
        }
        return;
    }
    // Any other control key or sequence does nothing; a character is typed.
    if (key.codePointAt(0) < 0x20 || key === '\x7f' || key[0] === '\x1b') return;
    e.chars.splice(e.at++, 0, key);
    redraw(e.at - 1, false);
  }

  // Hands the line over; the cursor stands at its end.
  function enter(line) {
    echo += '\r\n';
    lineChars = 0;
    if (edit.keepsHistory && line !== '') history.push(line);
    finish(line);
  }

  // Characters typed at the end of the line, drawn in one go.
  function appendRun(run) {
    const from = edit.chars.length;
    for (const c of run) edit.chars.push(c);
    edit.at = edit.chars.length;
    redraw(from, false);
  }

  // The game itself, started afresh for every new game. A server that
  // gives the file another type than WebAssembly's still gives the game.
  const wasm = fetch('pobeg.wasm').then((r) => {
    if (!r.ok) throw new Error(`HTTP ${r.status}`);
    return WebAssembly.compileStreaming(r.clone())
        .catch(() => r.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
  });

  const state = {term: null, firstScreenAt: null, games: 0};

  // Output of the game or of the page, to the view on show.
  let decoder = new TextDecoder();
  function show(text) {
    shownSinceWait += text;
    if (plain.checked) {
      appendLog(text);
    } else {
      term.write(text);
    }
  }

  function write(bytes) {
    if (plain.checked) {
      const text = decoder.decode(bytes, {stream: true});
      shownSinceWait += text;
      appendLog(text);
      if (state.firstScreenAt === null) {
        state.firstScreenAt = 0;
        requestAnimationFrame(() => setTimeout(() => { state.firstScreenAt = performance.now(); }));
      }
      return;
    }
    follow(bytes);
    if (state.firstScreenAt === null) {
      state.firstScreenAt = 0;
      term.write(bytes, () => {
        const shown = term.onRender(() => {
          shown.dispose();
          state.firstScreenAt = performance.now();
        });
      });
      return;
    }
    term.write(bytes);
  }

  // The game's own files, its journals, kept in local storage from visit to
  // visit. Only entries named as the game names its files are taken:
  // anything else there is not the game's. The page keeps them in memory
  // too, for the game of this visit, whatever becomes of the storage: with
  // the storage off or full the game plays on, and a change of view takes it
  // up as it stands, though a later visit finds it as the storage last kept
  // it (the status line says so).
  const FILE_KEY = 'pobeg-file:';
  const FILE_NAME = /^[\w-]+(\.[\w-]+)*$/;
  const JOURNAL = 'journal.txt';
  const PREVIOUS = 'previous-journal.txt';
  const NOT_SAVED = 'Игра не сохраняется: после перезагрузки или закрытия страницы ' +
                    'её не продолжить. Играть можно дальше.';
  const files = {};
  let persisted = null;  // the local storage, while it keeps what it is given
  try {
    localStorage.getItem(FILE_KEY + JOURNAL);
    persisted = localStorage;
    for (let i = 0; i < persisted.length; i++) {
      const key = persisted.key(i);
      const name = key.slice(FILE_KEY.length);
      if (key.startsWith(FILE_KEY) && FILE_NAME.test(name)) files[name] = persisted.getItem(key);
    }
  } catch {
    say('Браузер не даёт этой странице хранилища (так бывает в приватном окне). ' + NOT_SAVED);
  }
  // Each file goes to the storage once the game's turn is over (a pasted
  // page of lines is one write), and at once when the page goes.
  const unsaved = new Set();
  function persist(name, value) {
    if (!persisted) return;
    try {
      if (value === undefined) persisted.removeItem(FILE_KEY + name);
      else persisted.setItem(FILE_KEY + name, value);
    } catch {
      persisted = null;
      say('Хранилище браузера для этой страницы заполнено. ' + NOT_SAVED);
    }
  }
  function saveAll() {
    for (const name of unsaved) persist(name, files[name]);
    unsaved.clear();
  }
  window.addEventListener('pagehide', saveAll);
  const textOf = new TextDecoder();
  const storage = {
    load: () => ({...files}),
    // The game writes whole lines at a time, so whole characters.
    save(name, bytes, append) {
      files[name] = (append ? files[name] || '' : '') + textOf.decode(bytes);
      if (unsaved.size === 0) setTimeout(saveAll);
      unsaved.add(name);
      return true;
    },
    move(from, to) {
      if (files[from] === undefined) return false;
      saveAll();
      files[to] = files[from];
      delete files[from];
      persist(to, files[to]);
      persist(from, undefined);
      return true;
    },
  };

  // The game, started for every game in a fresh module, offers a game it
  // keeps before it starts another (the offer is its own, read key by key:
  // the page gives it buttons); one that has ended is offered at once.
  // A journal the game cannot take up is put aside as the previous game
  // with no offer: the page says so.
  function start() {
    const journal = files[JOURNAL];
    if (journal) {
      firstWait = (kind) => {
        if (kind !== 'offer' && files[PREVIOUS] === journal) {
          say('Прошлую игру не продолжить: её журнал не годится для этой игры. ' +
              'Она сохранена как предыдущая, начата новая игра.');
        }
      };
    }
    newGame([]);
  }

  function newGame(args) {
    if (plain.checked) appendLog(CLEAR);  // a game starts a new section
    // A game left behind (the view was changed) waits for good.
    want = null;
    edit = null;
    echo = '';
    history = [];
    typed = '';
    typedAt = 0;
    decoder = new TextDecoder();
    const game = ++state.games;
    const current = (f) => (...args) => (game === state.games ? f(...args) : new Promise(() => {}));
    const errors = [];
    createPobeg({
      terminal: true,
      arguments: plain.checked ? [...args, '--plain'] : args,
      storage,
      write: current(write),
      read: current((kind) => request(kind).then((line) => line + '\n')),
      readLine: current(() => request('command')),
      waitForKey: current(() => request('key')),
      readKey: current(() => request('offer')),
      newScreen: current(() => appendLog(CLEAR)),
      // What the game says of its journal shows in the status line, unless
      // the page has said it already.
      printErr: (line) => {
        const text = line.replace(/^pobeg: /, '').replace(/ "[^"]*"/, '');
        errors.push(text);
        if (status.hidden) say(`${text[0].toUpperCase()}${text.slice(1)}.`);
      },
      instantiateWasm(imports, done) {
        wasm.then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => done(instance), (error) => loadFailed('pobeg.wasm', error.message));
        return {};
      },
      // A game that would not be taken up (from the other view, or the
      // previous game) was refused its journal before anything changed: the
      // page says why, and the game offers the current one again. One that
      // is over is offered again, to be taken up or let go.
      onExit: current((status) => {
        if (status !== 0) {
          say(`Эту игру не продолжить: ${errors.join(' ')}.`);
          newGame([]);
          return;
        }
        gameOver();
        newGame([]);
      }),
    });
  }
  // The site's files are kept by its service worker (sw.js) for visits
  // with the network off. It is started once the game is fetched, so as not
  // to take the network from the first room, and is told of files the page
  // loaded before it was there. A new version of the site takes over as
  // soon as the worker has it, for the next visit: the game in play goes on
  // in the old one, and the status line says so once.
  const UPDATED = 'Загружена новая версия игры: она откроется при следующем заходе на страницу.';
  const offline = 'serviceWorker' in navigator ? navigator.serviceWorker : null;
  function keepOffline(files) {
    if (offline) offline.ready.then((registration) => registration.active.postMessage(files));
  }
  function startWorker() {
    if (!offline) return;
    if (offline.controller) {
      offline.addEventListener('controllerchange', () => {
        say(status.hidden ? UPDATED : `${status.textContent} ${UPDATED}`);
      }, {once: true});
    }
    offline.register('sw.js').catch(() => {});  // the page plays on without it
  }
  wasm.then(startWorker, () => {});

  showView().then(start);

  // For the tests and the benchmark: what the game waits for, keys typed
  // as the terminal would hand them over, and a promise of the moment the
  // game waits with every typed key taken (|taken| is called then) and all
  // its output drawn.
  state.waiting = () => (want ? want.kind : null);
  state.type = (data) => term.input(data, true);
  state.idle = (taken) => new Promise((resolve) => {
    idleWaiters.push(() => {
      if (taken) taken();
      if (plain.checked) resolve();
      else term.write('', resolve);
    });
    if (want && !keysPending()) pump();
  });
  window.pobeg = state;
})();
