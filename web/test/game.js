'use strict';
// The WebAssembly game in node, as a program on pipes: all of the input at
// once, pauses that do not wait, clears as form feeds.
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

// Plays |input| (a Buffer) and resolves to {stdout, stderr, status}.
function playPiped(input) {
  const createPobeg = loadGame();
  return new Promise((resolve, reject) => {
    const out = [];
    const errors = [];
    let given = false;
    createPobeg({
      terminal: false,
      arguments: [],  // not node's own
      wasmBinary,
      write: (bytes) => out.push(Buffer.from(bytes)),
      read: async () => {
        if (given) return null;
        given = true;
        return new Uint8Array(input);
      },
      printErr: (line) => errors.push(line),
      onExit: (status) => resolve({stdout: Buffer.concat(out), stderr: errors.join('\n'), status}),
      onAbort: (what) => reject(new Error(`the game aborted: ${what}`)),
    }).catch(reject);
  });
}

module.exports = {ROOT, SITE, NATIVE, playPiped};
