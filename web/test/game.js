'use strict';
// The WebAssembly game in node: as a program on pipes (all of the input at
// once, pauses that do not wait, clears as form feeds), or at a terminal as
// the page has it.
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = path.resolve(ROOT, process.env.POBEG_SITE || 'build-web/site');
const NATIVE = path.resolve(ROOT, process.env.POBEG_NATIVE || 'build/pobeg');

let wasmBinary = null;
function loadGame() {
  wasmBinary ??= fs.readFileSync(path.join(SITE, 'pobeg.wasm'));
  return require(path.join(SITE, 'pobeg.js'));
}

// Plays |input| (a Buffer) with |host| (read, readLine, waitForKey) and
// resolves to {stdout, stderr, status}.
function play(host) {
  const createPobeg = loadGame();
  return new Promise((resolve, reject) => {
    const out = [];
    const errors = [];
    createPobeg({
      ...host,
      arguments: [],  // not node's own
      wasmBinary,
      write: (bytes) => out.push(Buffer.from(bytes)),
      printErr: (line) => errors.push(line),
      onExit: (status) => resolve({stdout: Buffer.concat(out), stderr: errors.join('\n'), status}),
      onAbort: (what) => reject(new Error(`the game aborted: ${what}`)),
    }).catch(reject);
  });
}

function playPiped(input) {
  let given = false;
  return play({
    terminal: false,
    read: async () => {
      if (given) return null;
      given = true;
      return new Uint8Array(input);
    },
  });
}

// As the page plays it, a line at a time, but with pauses that take no key,
// so that the dialogue stays the one on a pipe.
function playAtTerminal(input) {
  const lines = input.toString('utf8').match(/[^\n]*\n|[^\n]+$/g) || [];
  return play({
    terminal: true,
    read: async () => (lines.length > 0 ? lines.shift() : null),
    readLine: async () => (lines.length > 0 ? lines.shift().replace(/\r?\n$/, '') : null),
    waitForKey: async () => {},
  });
}

// The inputs of the native end-to-end cases, so both suites play the same.
function e2eInputs() {
  const script = [
    'import base64, json',
    'from e2e import run',
    'print(json.dumps([[c["name"], base64.b64encode(c["input"]).decode()] for c in run.CASES]))',
  ].join('\n');
  const env = {...process.env, PYTHONPATH: path.join(ROOT, 'tests'), PYTHONDONTWRITEBYTECODE: '1'};
  const cases = JSON.parse(execFileSync('python3', ['-c', script], {encoding: 'utf8', env}));
  return cases.map(([name, input]) => ({name, input: Buffer.from(input, 'base64')}));
}

module.exports = {ROOT, SITE, NATIVE, e2eInputs, playPiped, playAtTerminal};
