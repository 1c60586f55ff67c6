'use strict';
// The site's service worker: it keeps the site's files in the browser, so
// that after one visit the page loads and plays with the network off. The
// build writes the site's VERSION, which changes with any of its files, and
// the names of its FILES ('./' for the page) on the lines after the first
// (web/site.js).
//
// The page and the game are kept when the worker is installed; the other
// files (the terminal widget, the manifest, the icons) once the page uses
// them. A new version's worker takes over as soon as it has the files the
// old one kept, and drops the old ones.
const SCOPE = self.registration.scope;
// The caches are the origin's, which other sites under other paths share.
const PREFIX = `pobeg ${SCOPE} `;
const CACHE = PREFIX + VERSION;
const CORE = ['./', 'page.js', 'pobeg.js', 'pobeg.wasm'];
const address = (name) => new URL(name, SCOPE).href;
const OWN = new Set(FILES.map(address));

// Asked of the server, never of the browser's own cache, which may hold
// another version of a file.
const keep = (cache, urls) => cache.addAll(urls.map((url) => new Request(url, {cache: 'no-cache'})));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const urls = new Set(CORE.map(address));
    for (const name of await caches.keys()) {
      if (!name.startsWith(PREFIX) || name === CACHE) continue;
      for (const request of await (await caches.open(name)).keys()) urls.add(request.url);
    }
    await keep(await caches.open(CACHE), [...urls].filter((url) => OWN.has(url)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page names the files it loaded before the worker was there.
self.addEventListener('message', (event) => {
  if (!Array.isArray(event.data)) return;
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const urls = [];
    for (const url of event.data.map(address)) {
      if (OWN.has(url) && !(await cache.match(url))) urls.push(url);
    }
    await keep(cache, urls);
  })());
});

self.addEventListener('fetch', (event) => {
  const {request} = event;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const key = url.href === address('index.html') ? address('./') : url.href;
  if (request.method !== 'GET' || !OWN.has(key)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(key);
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') event.waitUntil(cache.put(key, response.clone()));
    return response;
  })());
});
