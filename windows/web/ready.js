// The way to the page's ready mark, run as soon as the page and its sheet
// are read, before the module and page.js: the three faces waited for (the
// folder's head has asked for them, faces.js; the single file's are asked
// for here), the first window's texts laid out once they are in (html.faces),
// its first control focused, and <html data-ready="yes"> set once the
// faces are in, that control has the focus and the screen is fitted (as
// designed on a desk where the window fits; else by page.js, which calls
// fitted() once it has fitted the screen).
//
// From here on every press, click and key the page acts on is held with its
// time, until page.js, once the module has started, hands them on (page.js,
// the start-up). The module's script and page.js run after the ready mark
// (compiling and running them took the main thread while the faces came):
// the folder's are asked for here and put in the page then, the single
// file's are in it as blocks of text that do not run, run then. Where the
// page cannot start (the folder opened from a disk, no WebAssembly) they
// run at once and page.js says why.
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

  const SCRIPTS = ['jiajian.js', 'page.js', 'offline.js']; // the folder's, in this order
  let scriptsRun = false;
  function runScripts() {
    if (scriptsRun) return;
    scriptsRun = true;
    if (document.readyState === 'loading') { // the single file's blocks below are still being read
      document.addEventListener('DOMContentLoaded', putScripts);
    } else {
      putScripts();
    }
  }
  function putScripts() {
    if (shape === 'site') {
      for (const name of SCRIPTS) {
        const script = document.createElement('script');
        script.src = name;
        script.async = false; // in order
        document.body.appendChild(script);
      }
    } else {
      // Each as written (the policy knows its text by its hash).
      for (const block of document.querySelectorAll('script[type="text/plain"][data-later]')) {
        const script = document.createElement('script');
        script.textContent = block.textContent;
        block.replaceWith(script);
      }
    }
  }

  if ((shape === 'site' && location.protocol === 'file:') || typeof WebAssembly !== 'object') {
    runScripts();
    return;
  }
  if (shape === 'site') {
    // Asked for now, while the faces come.
    for (const name of SCRIPTS) {
      const link = document.createElement('link');
      link.rel = 'preload';
      link.as = 'script';
      link.href = name;
      document.head.appendChild(link);
    }
  }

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

  // The folder's faces as its head asked for them (faces.js), else the
  // sheet's (the single file's, inlined).
  const faces = window.jiajianFaces ||
    Promise.all(['li', 'song', 'hei'].map((face) => document.fonts.load('12px "jiajian ' + face + '"', '加')));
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
  if (coarse) shown.then(runScripts); // page.js fits the screen first
  let facesIn = false;
  faces.then(() => { facesIn = true; }, () => {});
  start.focused = shown.then(() => (coarse ? fit : null)).then(() => {
    const first = document.querySelector('#screen > .window .client > :is(button, input)');
    if (start.failed || !first) {
      runScripts();
      return;
    }
    const fits = fitsAsDesigned(first.closest('.window')); // its place does not hang on its texts
    // The focus first, while the texts are not laid out yet (so giving it
    // costs no layout of them), then the texts: a screen reader hears of
    // the focus only after this task, with the names in.
    first.focus();
    root.classList.add('faces');
    start.appeared = performance.now();
    // Marked before anything else is done about it (page.js takes the
    // window over as this promise is resolved).
    const ready = () => { if (!start.failed) root.dataset.ready = 'yes'; };
    if (facesIn && fits) ready();
    else faces.then(() => (fits ? null : fit)).then(ready);
    setTimeout(runScripts, 0); // once the page has had its ready mark
  });
})();
