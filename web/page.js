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

  // Keys typed and not taken yet: one string a key, an escape sequence whole.
  const keys = [];
  const KEY = /\x1b(?:\[[0-?]*[ -\/]*[@-~]|O.|.)?|./suy;
  term.onData((data) => {
    KEY.lastIndex = 0;
    let m;
    while ((m = KEY.exec(data)) !== null) keys.push(m[0]);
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
      // Editing starts where the game's output has left the cursor.
      term.write('', () => {
        want = {kind, resolve};
        if (kind !== 'key') startEdit(kind === 'command');
        pump();
      });
    });
  }

  function pump() {
    while (want && keys.length > 0) {
      const key = keys.shift();
      if (want.kind === 'key') {
        finish(null);
      } else {
        editKey(key);
      }
    }
    if (want && keys.length === 0) {
      while (idleWaiters.length > 0) idleWaiters.shift()();
    }
  }

  function finish(value) {
    const {resolve} = want;
    want = null;
    edit = null;
    resolve(value);
  }

  // The line being edited, as characters (a Cyrillic letter is one), and
  // where the terminal's cursor stands in it.
  function startEdit(keepsHistory) {
    edit = {
      chars: [], at: 0, shown: 0, startX: term.buffer.active.cursorX,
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

  // Draws the line again from character |from| on and puts the cursor at
  // |edit.at|.
  function redraw(from) {
    let out = moveTo(from) + edit.chars.slice(from).join('');
    edit.shown = edit.chars.length;
    // A line that fills its last row leaves the cursor waiting at the
    // margin; one more character takes it to the row below, where it counts.
    if ((edit.startX + edit.shown) % term.cols === 0 && edit.shown > 0) out += ' \b';
    out += '\x1b[J' + moveTo(edit.at);
    term.write(out);
  }

  function replaceLine(chars) {
    edit.chars = chars.slice();
    edit.at = edit.chars.length;
    redraw(0);
  }

  function editKey(key) {
    const e = edit;
    switch (key) {
      case '\r':
      case '\n': {
        term.write(moveTo(e.chars.length) + '\r\n');
        const line = e.chars.join('');
        if (e.keepsHistory && line !== '') history.push(line);
        finish(line);
        return;
      }
      case '\x7f':
      case '\b':
        if (e.at > 0) {
          e.chars.splice(--e.at, 1);
          redraw(e.at);
        }
        return;
      case '\x1b[3~':
        if (e.at < e.chars.length) {
          e.chars.splice(e.at, 1);
          redraw(e.at);
        }
        return;
      case '\x1b[D': case '\x1bOD':
        if (e.at > 0) term.write(moveTo(--e.at));
        return;
      case '\x1b[C': case '\x1bOC':
        if (e.at < e.chars.length) term.write(moveTo(++e.at));
        return;
      case '\x1b[H': case '\x1bOH': case '\x1b[1~': case '\x1b[7~': case '\x01':
        e.at = 0;
        term.write(moveTo(0));
        return;
      case '\x1b[F': case '\x1bOF': case '\x1b[4~': case '\x1b[8~': case '\x05':
        e.at = e.chars.length;
        term.write(moveTo(e.at));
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
    redraw(e.at - 1);
  }

  // The game itself, started afresh for every new game.
  const wasm = WebAssembly.compileStreaming(fetch('pobeg.wasm')).catch(
      () => fetch('pobeg.wasm').then((r) => r.arrayBuffer())
          .then((bytes) => WebAssembly.compile(bytes)));

  const state = {term, firstScreenAt: null, games: 0};

  function write(bytes) {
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

  function newGame() {
    history = [];
    keys.length = 0;
    state.games++;
    createPobeg({
      terminal: true,
      write,
      read: () => request('line').then((line) => line + '\n'),
      readLine: () => request('command'),
      waitForKey: () => request('key'),
      instantiateWasm(imports, done) {
        wasm.then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => done(instance));
        return {};
      },
      onExit: () => newGame(),
    });
  }
  newGame();

  // For the tests and the benchmark: what the game waits for, keys typed
  // as the terminal would hand them over, and a promise of the moment the
  // game waits with every typed key taken and all its output shown.
  state.waiting = () => (want ? want.kind : null);
  state.type = (data) => term.input(data, true);
  state.idle = () => new Promise((resolve) => {
    idleWaiters.push(() => term.write('', resolve));
    if (want && keys.length === 0) pump();
  });
  window.pobeg = state;
})();
