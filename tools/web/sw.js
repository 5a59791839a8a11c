// The page's service worker: offline play and a quick start. tools/web/build writes the build's
// id and the content hash of each file into the two lines below.
//
// - The big files (the game's JavaScript, WebAssembly and data, the manifest and its icons) are
//   asked for under URLs of their content hash, so they never change under a URL: cache first.
// - The page itself (index.html, whatever its query) names those URLs, so it must be the
//   newest one: network first, the cached copy when there is no network.
// - A new build is a new worker (its hashes differ): it installs beside the old one, takes over
//   at once and deletes the old build's cache, so the next load is the new build throughout.
'use strict';
const BUILD = 'unbuilt';
const ASSETS = {};

const CACHE = 'buzzcut-' + BUILD;
const SCOPE = new URL(self.registration.scope);
const SHELL = new URL('index.html', SCOPE).href;
const HASHED = new Set(Object.keys(ASSETS).map((name) => new URL(name + '?v=' + ASSETS[name], SCOPE).href));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll([...HASHED]);
    // The page too, so that the first start without network needs nothing more.
    const page = await fetch(SHELL, { cache: 'no-store' });
    if (page.ok) await cache.put(SHELL, page);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('buzzcut-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function cacheFirst(request) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(request);
  if (hit) return hit;
  const response = await fetch(request);
  if (response.ok) await cache.put(request, response.clone());
  return response;
}

async function pageNetworkFirst(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request, { cache: 'no-store' });
    if (response.ok) await cache.put(SHELL, response.clone());
    return response;
  } catch (offline) {
    return (await cache.match(SHELL)) || Response.error();
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== SCOPE.origin) return;
  if (HASHED.has(url.href)) {
    event.respondWith(cacheFirst(request));
  } else if (request.mode === 'navigate' || url.href.split('?')[0] === SHELL || url.href.split('?')[0] === SCOPE.href) {
    event.respondWith(pageNetworkFirst(request));
  } else {
    // Anything else (a file of another build, say): the network, and what is kept when offline.
    event.respondWith(fetch(request).catch(async () =>
      (await caches.match(request, { ignoreSearch: true })) || Response.error()));
  }
});
