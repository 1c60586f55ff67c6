'use strict';
// The WebAssembly game plays every end-to-end transcript exactly as the
// native binary does through pipes, byte for byte.
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const test = require('node:test');
const {NATIVE, e2eInputs, playPiped, playAtTerminal} = require('./game.js');

function playNative(input) {
  const p = spawnSync(NATIVE, [], {input, env: {...process.env, LC_ALL: 'C.UTF-8'},
                                   timeout: 10000});
  if (p.error) throw p.error;
  return {stdout: p.stdout, status: p.status};
}

// Where two transcripts first part, with some text around it.
function firstDifference(want, got) {
  let at = 0;
  while (at < want.length && at < got.length && want[at] === got[at]) at++;
  const around = (b) => JSON.stringify(b.subarray(Math.max(0, at - 80), at + 80).toString());
  return `first difference at byte ${at} of ${want.length} (got ${got.length})\n` +
         `native: ${around(want)}\nwasm:   ${around(got)}`;
}

test('the native binary is built', () => {
  assert.ok(fs.existsSync(NATIVE), `no native game at ${NATIVE}: build it first`);
});

const cases = e2eInputs();
test('there are end-to-end cases to play', () => assert.ok(cases.length >= 5));

// At the page's terminal every read waits for the page, wherever the game
// is, and a clear is the terminal's. The help says what ends a game on the
// page, in place of a terminal's keys.
const TERMINAL_ENDS = 'Слово выхода бой не прерывает: Ctrl-D (или Ctrl-C) кончает игру, а в\n' +
                      'терминале игра остаётся в журнале.\n';
for (const {name, input} of cases) {
  test(`same game at a terminal: ${name}`, async () => {
    const native = playNative(input);
    const parts = native.stdout.toString('utf8').replaceAll('\f', '\x1b[H\x1b[2J')
        .split(TERMINAL_ENDS);
    const wasm = await playAtTerminal(input);
    if (parts.length === 1) {
      const want = Buffer.from(parts[0]);
      assert.ok(wasm.stdout.equals(want), firstDifference(want, wasm.stdout));
      return;
    }
    // Each help's words on what ends a game are the page's, and the rest
    // is the same byte for byte.
    let got = wasm.stdout.toString('utf8');
    for (const [i, part] of parts.entries()) {
      assert.ok(got.startsWith(part), firstDifference(Buffer.from(part), Buffer.from(got)));
      got = got.slice(part.length);
      if (i === parts.length - 1) break;
      const words = got.slice(0, got.indexOf('.\n', got.indexOf('страниц')) + 2);
      assert.match(words, /^Слово выхода бой не прерывает\. [^]*страниц[^]*продолжить[^]*новую/);
      assert.doesNotMatch(words, /Ctrl|журнал/);
      assert.ok(words.split('\n').every((line) => [...line].length <= 80), words);
      got = got.slice(words.length);
    }
    assert.equal(got, '');
  });
}

// Input that is not even UTF-8, and input with nothing in it.
cases.push({name: 'bad_bytes', input: Buffer.from([0xd0, 0x0a, 0xff, 0xfe, 0x0a, 0xd0, 0xb0, 0x0a])});
cases.push({name: 'no_input', input: Buffer.alloc(0)});

for (const {name, input} of cases) {
  test(`same game: ${name}`, async () => {
    const native = playNative(input);
    const wasm = await playPiped(input);
    assert.ok(native.stdout.length > 0, 'the native game wrote nothing');
    assert.ok(wasm.stdout.equals(native.stdout), firstDifference(native.stdout, wasm.stdout));
    assert.equal(wasm.status, native.status);
  });
}
