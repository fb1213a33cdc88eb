// The page's service worker: keeps the folder's files on the first visit and
// serves them from there, so the page opens again with the school's server
// down or the network gone. It stores the page's own files and nothing else.
//
// One build, one cache: the build writes its name (a hash of every file) and
// each file's hash into this script, so a new build on the server is a new
// service worker. It fetches the new files whole, checked against their
// hashes (a server caught halfway through an update fails the check, and the
// old build stays), then takes over and drops the old build's cache: a page
// is never served one build's script with another build's module.
'use strict';

const BUILD = null; // written by offline.py: {name, files: {path: integrity}}

const CACHE = 'jiajian-' + BUILD.name;
const PATHS = Object.keys(BUILD.files);

// A file of this build, checked against its hash: from the browser's HTTP
// cache when that copy is right, else from the server itself.
function fetchChecked(path) {
  const integrity = BUILD.files[path];
  const checked = (response) => {
    if (!response.ok) throw new Error(path + ': ' + response.status);
    return response;
  };
  return fetch(path, { integrity: integrity }).then(checked)
    .catch(() => fetch(path, { integrity: integrity, cache: 'reload' }).then(checked));
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(PATHS.map((path) => fetchChecked(path).then((response) => cache.put(path, response)))))
    .catch((error) => caches.delete(CACHE).then(() => { throw error; }))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('jiajian-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The folder's own files come from the cache, the folder itself as its
// index.html; anything else goes to the network as it would without this.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const scope = new URL(self.registration.scope);
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let path = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  if (path === '') path = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, path)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(path))
    .then((response) => response || fetch(request)));
});
