// The way to the page's ready mark, run as soon as the page and its sheet
// are read, before the module and page.js: the three faces asked for at
// once, the first window's texts laid out once they are in (html.faces),
// its first control focused, and <html data-ready="yes"> set once the
// faces are in, that control has the focus and the screen is fitted (as
// designed on a desk where the window fits; else by page.js, which calls
// fitted() once it has fitted the screen).
//
// From here on every press, click and key the page acts on is held with its
// time, until page.js, once the module has started, hands them on (page.js,
// the start-up). Where the page cannot start (the folder opened from a disk,
// no WebAssembly) nothing is done here: page.js says why.
'use strict';

(function () {
  const root = document.documentElement;
  const shape = document.currentScript.dataset.shape;
  const start = {
    events: [], // { event, time } of each held event; null once page.js has handed them on
    space: null, // a button a held Space went down on, pressed as Space comes up
    appeared: null, // when the first window appeared with its first control focused
    failed: false, // set by page.js where the page cannot start: no ready mark then
  };
  window.jiajianStart = start;
  if ((shape === 'site' && location.protocol === 'file:') || typeof WebAssembly !== 'object') return;

  function heldKey(e) {
    return (e.key === 'Tab' && !e.altKey && !e.ctrlKey && !e.metaKey) || e.key === 'Enter' || e.key === ' ';
  }

  // First of all listeners (capturing on the window itself).
  function hold(e) {
    if (start.events === null) return;
    if ((e.type === 'keydown' || e.type === 'keyup') && !heldKey(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    // The mouse's press and release go with the pointer's.
    if (e.type !== 'mousedown' && e.type !== 'mouseup') start.events.push({ event: e, time: performance.now() });
  }
  for (const type of ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'keydown', 'keyup']) {
    addEventListener(type, hold, true);
  }
  // The Space of a held press comes up.
  addEventListener('keyup', (e) => {
    const button = start.space;
    if (e.key !== ' ' || !button) return;
    start.space = null;
    if (!e.defaultPrevented && e.target === button) button.click();
  });

  const faces = Promise.all(['li', 'song', 'hei'].map((face) => document.fonts.load('12px "jiajian ' + face + '"', '加')));
  start.faces = faces;
  document.getElementById('loading').hidden = true;

  let fitted;
  const fit = new Promise((resolve) => { fitted = resolve; });
  start.fitted = fitted;
  const coarse = matchMedia('(pointer: coarse)').matches; // the window shows once fitted (page.css)

  // As designed on a desk: the window at the frame position within the
  // viewport and above the taskbar, as page.js would leave it.
  function fitsAsDesigned(win) {
    if (coarse) return false;
    const r = win.getBoundingClientRect();
    return r.left >= 0 && r.top >= 0 && r.right <= root.clientWidth &&
      r.bottom <= document.getElementById('taskbar').getBoundingClientRect().top;
  }

  // The texts once the faces are in (or after 3 s, as font-display: block
  // gives up), then the first control (the first in the window's tab order:
  // the markup has the forms' order) takes the focus.
  const shown = new Promise((resolve) => {
    faces.then(resolve, resolve);
    setTimeout(resolve, 3000);
  });
  start.focused = shown.then(() => {
    root.classList.add('faces');
    return coarse ? fit : null;
  }).then(() => {
    const first = document.querySelector('#screen > .window .client > :is(button, input)');
    if (start.failed || !first) return;
    first.focus();
    start.appeared = performance.now();
    const ready = () => { if (!start.failed) root.dataset.ready = 'yes'; };
    faces.then(() => (fitsAsDesigned(first.closest('.window')) ? null : fit)).then(ready);
  });
})();
