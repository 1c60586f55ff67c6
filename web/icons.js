'use strict';
// The site's icons, drawn at build time: node web/icons.js DIR writes
// icon-192.png and icon-512.png there. A barred cell window on the page's
// black, one bar broken: the way out. Everything stays inside the middle
// four fifths, so a launcher that cuts the icon to a circle keeps it whole.
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const BACK = [0, 0, 0];
const BARS = [0xff, 0xd5, 0x4a];  // the page's focus yellow
// Rectangles in units of the icon's side: left, top, right, bottom.
const SHAPES = [
  [0.20, 0.20, 0.80, 0.26], [0.20, 0.74, 0.80, 0.80],  // the frame
  [0.20, 0.20, 0.26, 0.80], [0.74, 0.20, 0.80, 0.80],
  [0.355, 0.26, 0.405, 0.74], [0.595, 0.26, 0.645, 0.74],  // two whole bars
  [0.475, 0.26, 0.525, 0.40], [0.475, 0.62, 0.525, 0.74],  // the broken one
];

let crcTable = null;
function crc32(bytes) {
  crcTable ??= Array.from({length: 256}, (_, n) => {
    for (let k = 0; k < 8; k++) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n >>> 0;
  });
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An RGB PNG of |size| pixels square.
function icon(size) {
  const px = SHAPES.map((r) => r.map((u) => Math.round(u * size)));
  const row = 1 + 3 * size;  // each row starts with its filter, none
  const pixels = Buffer.alloc(row * size);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const on = px.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b);
      Buffer.from(on ? BARS : BACK).copy(pixels, y * row + 1 + 3 * x);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits a channel, RGB, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(pixels, {level: 9})),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const dir = process.argv[2];
for (const size of [192, 512]) fs.writeFileSync(path.join(dir, `icon-${size}.png`), icon(size));
