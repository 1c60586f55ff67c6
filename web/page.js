'use strict';
// The page: a terminal widget that is the game's screen and keyboard. The
// game reads whole lines, as at a terminal in its usual mode, so the page is
// the line discipline: it echoes and edits what is typed, keeps the command
// history of the current game, hands a line over on Enter and one raw key to
// a pause.
(() => {
  // The floor plans are drawn for an 80-column console: the font shrinks
  // rather than let a narrow window break them.
  const MIN_COLS = 80;
  const FONT_SIZE = 16;
  const SMALLEST_FONT = 5;

  const term = new Terminal({
    convertEol: true,  // the game ends its lines with a bare line feed
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, ' +
                '"Courier New", monospace',
    fontSize: FONT_SIZE,
    cursorBlink: true,
    scrollback: 1000,
  });
  // The plain view, for screen readers: the game's own, with the terminal's
  // screen-reader mode. The choice is kept for the next visit.
  const plain = document.getElementById('plain');
  try {
    plain.checked = localStorage.getItem('pobeg-plain') === 'yes';
  } catch {}  // storage may be off; the box then starts unticked
  term.options.screenReaderMode = plain.checked;
  plain.addEventListener('change', () => {
    try {
      localStorage.setItem('pobeg-plain', plain.checked ? 'yes' : 'no');
    } catch {}
    term.options.screenReaderMode = plain.checked;
    term.write('\x1b[H\x1b[2J');  // the new game starts on a clean screen
    column = 0;
    newGame([]);
    term.focus();
  });

  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(document.getElementById('terminal'));

  function refit() {
    let size = FONT_SIZE;
    term.options.fontSize = size;
    let dims = fit.proposeDimensions();
    while (dims && dims.cols < MIN_COLS && size > SMALLEST_FONT) {
      size = Math.max(SMALLEST_FONT, Math.min(size - 1,
                      Math.floor(size * dims.cols / MIN_COLS)));
      term.options.fontSize = size;
      dims = fit.proposeDimensions();
    }
    fit.fit();
  }
  refit();
  window.addEventListener('resize', refit);
  document.addEventListener('click', () => term.focus());
  term.focus();

  // What is typed and not taken yet; a key is one character or one whole
  // escape sequence.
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
  term.onData((data) => {
    typed = typed.slice(typedAt) + data;
    typedAt = 0;
    pump();
  });

  // What the game waits for: a 'command' line (kept in the history), any
  // other 'line', or a 'key'.
  let want = null;
  let history = [];
  let edit = null;
  const idleWaiters = [];

  function request(kind) {
    return new Promise((resolve) => {
      want = {kind, resolve};
      if (kind !== 'key') startEdit(kind === 'command');
      pump();
    });
  }

  function pump() {
    let run;
    while (want && keysPending()) {
      if (want.kind === 'key') {
        finish(nextKey());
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
    const {resolve} = want;
    want = null;
    edit = null;
    resolve(value);
  }

  // The column where the game's output leaves the cursor, followed as it is
  // written: the terminal draws later, and waiting for it at every line would
  // cost more than the game's whole turn. |cols| means at the margin, where
  // the next character goes to the row below.
  let column = 0;
  function follow(bytes) {
    const cols = term.cols;
    // Only what follows the last line feed counts. A UTF-8 character is one
    // column: every byte of it but its continuation bytes.
    let i = bytes.lastIndexOf(0x0a) + 1;
    if (i > 0) column = 0;
    while (i < bytes.length) {
      const b = bytes[i++];
      if (b === 0x1b && bytes[i] === 0x5b) {
        // A control sequence: of those the game writes, ESC [ H goes home.
        while (++i < bytes.length && (bytes[i] < 0x40 || bytes[i] > 0x7e)) {}
        if (bytes[i++] === 0x48) column = 0;
      } else if (b === 0x0d) {
        column = 0;
      } else if (b === 0x08) {
        column = Math.max(0, Math.min(column, cols - 1) - 1);
      } else if (b === 0x09) {
        column = Math.min(cols - 1, (Math.floor(column / 8) + 1) * 8);
      } else if (b >= 0x20 && b !== 0x7f && (b < 0x80 || b >= 0xc0)) {
        column = column >= cols ? 1 : column + 1;
      }
    }
  }

  // The line being edited, as characters (a Cyrillic letter is one), and
  // where the terminal's cursor stands in it.
  function startEdit(keepsHistory) {
    if (column >= term.cols) {
      echo += ' \b';  // off the margin, to the start of the next row
      column = 0;
    }
    edit = {
      chars: [], at: 0, shown: 0, startX: column,
      keepsHistory, recalled: history.length, draft: [],
    };
  }

  // Moves the cursor from the character at |edit.shown| to the one at |to|.
  function moveTo(to) {
    const cols = term.cols;
    const from = edit.startX + edit.shown;
    const target = edit.startX + to;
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
    if ((edit.startX + edit.shown) % term.cols === 0 && edit.shown > 0) out += ' \b';
    if (shorter) out += '\x1b[J';
    if (edit.at !== edit.shown) out += moveTo(edit.at);
    echo += out;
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
    column = 0;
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

  // The game itself, started afresh for every new game.
  const wasm = WebAssembly.compileStreaming(fetch('pobeg.wasm')).catch(
      () => fetch('pobeg.wasm').then((r) => r.arrayBuffer())
          .then((bytes) => WebAssembly.compile(bytes)));

  const state = {term, firstScreenAt: null, games: 0};

  function write(bytes) {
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
  // visit; none when the storage is off.
  const FILE_KEY = 'pobeg-file:';
  const JOURNAL = 'journal.txt';
  let storage;
  try {
    localStorage.getItem(FILE_KEY + JOURNAL);
    const decoder = new TextDecoder();
    // The files as the game last wrote them; each goes to the storage once
    // the game's turn is over (a pasted page of lines is one write), and at
    // once when the page goes.
    const files = {};
    const unsaved = new Set();
    let failed = false;
    const saveAll = () => {
      for (const name of unsaved) {
        try {
          localStorage.setItem(FILE_KEY + name, files[name]);
        } catch {
          failed = true;  // full: the game hears of it at its next line
        }
      }
      unsaved.clear();
    };
    window.addEventListener('pagehide', saveAll);
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key.startsWith(FILE_KEY)) files[key.slice(FILE_KEY.length)] = localStorage.getItem(key);
    }
    storage = {
      load: () => ({...files}),
      // The game writes whole lines at a time, so whole characters.
      save(name, bytes, append) {
        if (failed) return false;
        files[name] = (append ? files[name] || '' : '') + decoder.decode(bytes);
        if (unsaved.size === 0) setTimeout(saveAll);
        unsaved.add(name);
        return true;
      },
      move(from, to) {
        if (failed || files[from] === undefined) return false;
        saveAll();
        try {
          localStorage.setItem(FILE_KEY + to, files[from]);
        } catch {
          return false;
        }
        localStorage.removeItem(FILE_KEY + from);
        files[to] = files[from];
        delete files[from];
        return true;
      },
    };
  } catch {}

  // A game left unfinished on an earlier visit is offered first; any key
  // but Enter starts a new one, and the game then keeps the unfinished one
  // as the previous game.
  function start() {
    if (!storage || !storage.load()[JOURNAL]) {
      newGame([]);
      return;
    }
    term.write('Прошлая игра не окончена.\r\n' +
               'Enter — продолжить её, любая другая клавиша — новая игра. ');
    request('key').then((key) => {
      term.write('\x1b[H\x1b[2J');
      column = 0;
      newGame(key === '\r' ? ['--continue'] : []);
    });
  }

  function newGame(args) {
    // A game left behind (the view was changed) waits for good.
    want = null;
    edit = null;
    echo = '';
    history = [];
    typed = '';
    typedAt = 0;
    const game = ++state.games;
    const current = (f) => (...args) => (game === state.games ? f(...args) : new Promise(() => {}));
    createPobeg({
      terminal: true,
      arguments: plain.checked ? [...args, '--plain'] : args,
      storage,
      write: current(write),
      read: current(() => request('line').then((line) => line + '\n')),
      readLine: current(() => request('command')),
      waitForKey: current(() => request('key')),
      instantiateWasm(imports, done) {
        wasm.then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => done(instance),
                  (error) => term.write(`Игра не загрузилась: ${error.message}\r\n`));
        return {};
      },
      onExit: current(() => newGame([])),
    });
  }
  start();

  // For the tests and the benchmark: what the game waits for, keys typed
  // as the terminal would hand them over, and a promise of the moment the
  // game waits with every typed key taken (|taken| is called then) and all
  // its output drawn.
  state.waiting = () => (want ? want.kind : null);
  state.type = (data) => term.input(data, true);
  state.idle = (taken) => new Promise((resolve) => {
    idleWaiters.push(() => {
      if (taken) taken();
      term.write('', resolve);
    });
    if (want && !keysPending()) pump();
  });
  window.pobeg = state;
})();
