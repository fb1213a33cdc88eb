// The folder on a web server: the web app manifest lets a browser install the
// page as an app, and the service worker (sw.js) keeps the page's files, so
// the page opens again without the network. Browsers allow a service worker
// only over HTTPS or on this computer (localhost). Opened from a disk
// (file://) the page asks for neither: a browser cannot read them there.
'use strict';

(function () {
  if (location.protocol === 'file:') return;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  // Once the page has loaded (this script may come after that: ready.js).
  const register = () => navigator.serviceWorker.register('sw.js').catch((error) => console.warn('sw.js:', error));
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
})();
