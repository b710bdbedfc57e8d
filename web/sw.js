// Brickwell's service worker: keeps one build of the game (the page, its script, program, data
// and icons) so that it starts and plays with no network after the first visit.
//
// Each build has its own cache, named after the build. A new build's worker fills its cache
// before it takes over and then drops the older caches; until it has everything, the old build
// goes on working as it was. The page is asked of the network first (so a new build is seen at
// once) and comes from the cache when the network does not answer; the game's files carry the
// hash of their content in their names, so a cached one is always the right one.
const BUILD = /*brickwell:build*/null;
const FILES = /*brickwell:files*/null;
const CACHE = 'brickwell-' + BUILD;
// A page load waits this long for the network before it takes the cached page.
const NETWORK_WAIT_MS = 4000;
const HASHED = /\.[0-9a-f]{8,}\.[a-z]+$/;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Every file, or none: a half-filled cache never takes over. The game's own files may come
    // from the browser's cache (their names change with their content); the rest is checked.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: HASHED.test(f) ? 'default' : 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('brickwell-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page: the network's answer when there is one in time, else the cached page. The cached
// page stays the one of this worker's build, which names the files in its cache.
async function page(request) {
  const cache = await caches.open(CACHE);
  const network = fetch(request);
  network.catch(() => {});
  const timeout = new Promise((resolve) => setTimeout(resolve, NETWORK_WAIT_MS, null));
  try {
    const first = await Promise.race([network, timeout]);
    if (first) return first;
  } catch (e) {
    // No network: the cached page below.
  }
  const cached = await cache.match('./');
  if (cached) return cached;
  return network;
}

// Anything else of the site: the cache first, then the network.
async function file(request) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(request, { ignoreSearch: true });
  if (cached) return cached;
  return fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') event.respondWith(page(request));
  else event.respondWith(file(request));
});
