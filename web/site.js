'use strict';
// Finishes the built site: node web/site.js SITE VERSION FILE...
// writes the service worker, sw.js, with the site's version (VERSION and a
// digest of the FILES, so that any change of theirs is a new version) and
// the FILES' names, then a gzip and a brotli copy of every file but the
// images for hosts that serve precompressed files.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [site, version, ...files] = process.argv.slice(2);
const worker = fs.readFileSync(path.join(__dirname, 'sw.js'), 'utf8');

const digest = crypto.createHash('sha256').update(worker);
for (const name of files) digest.update(`${name}\0`).update(fs.readFileSync(path.join(site, name)));
const names = files.map((name) => (name === 'index.html' ? './' : name));
const [first, ...rest] = worker.split('\n');
fs.writeFileSync(path.join(site, 'sw.js'), [
  first,
  `const VERSION = ${JSON.stringify(`${version}-${digest.digest('hex').slice(0, 12)}`)};`,
  `const FILES = ${JSON.stringify(names)};`,
  ...rest,
].join('\n'));

for (const name of [...files, 'sw.js']) {
  if (name.endsWith('.png')) continue;
  const file = path.join(site, name);
  const bytes = fs.readFileSync(file);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, {level: 9}));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(bytes, {
    params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
             [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length},
  }));
}
