// The browser face: the program's three windows drawn from the forms the
// drill module gives (jj_forms, which the build ran and wrote into the page
// with the images, so the first window is in the page's markup already),
// and every problem, judgement and report asked of that module. The page
// keeps only what a window system keeps: which windows are open, which one
// is active, where the focus is, and the lines written on the results
// window. Nothing is stored and nothing is
// fetched besides the page's own files.
//
// Window rules, as on the desktop: a window opens at the frame position on
// top of the others and becomes active; the ones beneath are inert. Closing
// a window activates the one beneath; when none is left once the event that
// closed it is over, the run has ended. For a while after a window appears or
// becomes active by anything but a press on itself, its controls and its
// close box take no mouse press (the second press of a double click on the
// window before), while keys and assistive technology act at once, and a
// held key presses once. The module's guard decides (jj_guard_*); the page
// tells it what happened, timed by performance.now() (a held event by the
// time it came: the start-up, at the end).
//
// For a screen reader each window is a dialog named by its caption. The
// accessibility tree reaches it in updates some time apart, and a screen
// reader reads what changed between them: a window that closes, or that
// goes beneath another, leaves that tree in the update after the one in which
// the focus moved on, so the reader still knows where the focus came from and
// names the window it went into. A window that opens takes the focus itself
// first, as a window that opens becomes active, and its first control in the
// next update; the page's first window (written into the page) has its first
// control focused by the page's start-up (ready.js) as soon as its texts are
// laid out, before this script may have run.
'use strict';

(function () {
  // Where the page's own copy of a face is missing, the faces that stand in
  // for it (the module's list), then the kind of face it is.
  const GENERIC = { li: 'serif', song: 'serif', hei: 'sans-serif' };

  // Drawn around every client area: border and padding on each side, the
  // caption bar and its gap above (page.css).
  const FRAME_SIDE = 4;
  const FRAME_TOP = 4 + 18 + 2;

  // What the build wrote into the page: the forms, the images as data: URLs,
  // which shape the page is, and which window its markup holds.
  const DATA = JSON.parse(document.getElementById('jiajian-data').textContent);

  // The start-up so far (ready.js): the events it holds, the first window's
  // texts shown and its first control focused.
  const START = window.jiajianStart;

  const page = {
    drill: null,
    forms: DATA.forms,
    written: document.getElementById(DATA.firstWindow), // the window in the markup, until it is taken
    stack: [], // open windows, the active one last
    focusDue: null, // moves the focus the page is about to move, at once
    closing: [], // elements out of sight that leave once the focus has moved on
    ignoredPress: false,
    pressedThrough: null, // the part of a window beneath that a press brought to the front
    clock: null, // the time of a held event while it is handed on (the start-up)
  };

  // The time the guard is told: now, or when a held event came.
  function now() {
    return page.clock !== null ? page.clock : performance.now();
  }

  function rgb(c) {
    return 'rgb(' + c[0] + ', ' + c[1] + ', ' + c[2] + ')';
  }

  // A face's CSS font-family list: the page's own font, the substitutes.
  function familyOf(face) {
    const substitutes = page.forms.substitutes[face];
    const names = ['jiajian ' + face].concat(substitutes.windows, substitutes.linux);
    return names.map((name) => '"' + name.replace(/["\\]/g, '\\$&') + '"').join(', ') + ', ' + GENERIC[face];
  }

  function fontOf(font) {
    const face = font.face === 'default' ? page.forms.windowDefaultFont.face : font.face;
    const px = font.face === 'default' ? page.forms.windowDefaultFont.px : font.px;
    return { family: familyOf(face), px: px };
  }

  function applyFont(element, font) {
    const f = fontOf(font);
    element.style.fontFamily = f.family;
    element.style.fontSize = f.px + 'px';
    element.style.fontWeight = '400';
    element.style.fontStyle = 'normal';
    element.style.textDecoration = font.underline ? 'underline' : 'none';
  }

  // The drill, through the module's C interface.
  function bindDrill(module) {
    const json = function (name) {
      return JSON.parse(module.ccall(name, 'string', [], []));
    };
    return {
      newRun: module.cwrap('jj_new_run', null, []),
      setText: module.cwrap('jj_set_text', null, ['string', 'string']),
      newProblem: module.cwrap('jj_new_problem', null, []),
      checkAnswer: module.cwrap('jj_check_answer', null, []),
      view: function () { return json('jj_view'); },
      anyProblemSet: function () { return module.ccall('jj_any_problem_set', 'number', [], []) !== 0; },
      report: function () { return json('jj_report'); },
      // The double-click guard of the window named by its form.
      appeared: module.cwrap('jj_guard_appeared', null, ['string', 'number']),
      activated: module.cwrap('jj_guard_activated', null, ['string', 'number', 'number']),
      pressActs: function (window, now) {
        return module.ccall('jj_guard_press', 'number', ['string', 'number'], [window, now]) === 1;
      },
      closeActs: function (window, now, source) {
        return module.ccall('jj_guard_close', 'number', ['string', 'number', 'string'], [window, now, source]) === 1;
      },
      keyActs: function (repeat) { return module.ccall('jj_guard_key', 'number', ['number'], [repeat ? 1 : 0]) === 1; },
    };
  }

  // Speaks a text through the live region of its kind. The region is given
  // the text afresh each time, so the same verdict twice in a row is spoken
  // twice.
  function announce(kind, text) {
    const region = document.querySelector('[data-announcer="' + kind + '"]');
    region.textContent = '';
    region.appendChild(document.createTextNode(text));
  }

  // ---- one window ---------------------------------------------------------

  function FormWindow(form) {
    this.form = form;
    this.controls = {};
    this.focusables = [];
    this.lastFocus = null;
    if (page.written && page.written.id === form.name) {
      this.element = this.takeWritten(page.written);
      page.written = null;
    } else {
      this.element = this.build();
    }
  }

  // A click on a window's close box that the pointer made asks the guard;
  // one without a pointer press (assistive technology) closes at once.
  FormWindow.prototype.closeOnClick = function (close) {
    close.addEventListener('click', (e) => {
      if (e.detail > 0 && !page.drill.closeActs(this.form.name, now(), 'pointer')) return;
      closeWindow(this);
    });
    this.closeBox = close;
  };

  // The window as the build wrote it into the page (assemble.py writes what
  // build() makes), given the same handlers.
  FormWindow.prototype.takeWritten = function (win) {
    page.taken = this;
    const caption = win.querySelector('.caption');
    this.closeOnClick(caption.querySelector('.close'));
    if (this.form.movable) this.dragBy(caption);
    caption.addEventListener('mousedown', (e) => e.preventDefault());
    this.client = win.querySelector('.client');
    for (const row of this.form.controls) {
      const control = document.getElementById(this.form.name + '-' + row.name);
      this.controls[row.name] = control;
      if (row.kind !== 'label') this.focusables.push(control);
    }
    this.guardPresses(this.client);
    if (win.contains(document.activeElement)) this.lastFocus = document.activeElement; // focused by the start-up
    win.addEventListener('focusin', (e) => { this.lastFocus = e.target; });
    return win;
  };

  FormWindow.prototype.build = function () {
    const form = this.form;
    const frame = page.forms.frame.px;
    const win = document.createElement('section');
    win.className = 'window';
    win.id = form.name;
    win.setAttribute('role', 'dialog');
    win.setAttribute('aria-labelledby', form.name + '-caption');
    win.tabIndex = -1; // the window itself takes the focus as it opens (see the top)
    win.style.left = (frame.x - FRAME_SIDE) + 'px';
    win.style.top = (frame.y - FRAME_TOP) + 'px';

    const caption = document.createElement('div');
    caption.className = 'caption';
    if (form.icon !== 'none') {
      const icon = document.createElement('img');
      icon.src = DATA.images.icon;
      icon.alt = '';
      caption.appendChild(icon);
    }
    const title = document.createElement('span');
    title.className = 'title';
    title.id = form.name + '-caption';
    title.textContent = form.caption;
    caption.appendChild(title);
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'close';
    close.tabIndex = -1;
    close.textContent = '×';
    close.setAttribute('aria-label', '关闭');
    close.title = '关闭';
    this.closeOnClick(close);
    caption.appendChild(close);
    if (form.movable) this.dragBy(caption);
    caption.addEventListener('mousedown', (e) => e.preventDefault()); // the focus stays in the window
    win.appendChild(caption);

    const client = document.createElement('div');
    client.className = 'client';
    client.style.width = frame.width + 'px';
    client.style.height = frame.height + 'px';
    client.style.backgroundColor = rgb(form.background);
    if (form.picture === 'sky') {
      client.style.backgroundImage = 'url("' + DATA.images.sky + '")';
      client.style.backgroundRepeat = 'no-repeat';
      client.style.backgroundPosition = '0 0';
    }
    this.client = client;
    win.appendChild(client);

    const byText = {};
    for (const row of form.controls) {
      const control = this.buildControl(row);
      this.controls[row.name] = control;
      if (row.kind === 'label') byText[row.text] = control;
      else this.focusables.push(control);
      client.appendChild(control);
    }
    // A box is named by the caption over it, as a screen reader reads it.
    for (const row of form.controls) {
      if (row.kind !== 'textbox' || !row.namedBy) continue;
      const label = byText[row.namedBy];
      if (label) this.controls[row.name].setAttribute('aria-labelledby', label.id);
      else this.controls[row.name].setAttribute('aria-label', row.namedBy);
    }
    this.guardPresses(client);
    win.addEventListener('focusin', (e) => { this.lastFocus = e.target; });
    return win;
  };

  FormWindow.prototype.buildControl = function (row) {
    let control;
    if (row.kind === 'textbox') {
      control = document.createElement('input');
      control.type = 'text';
      control.inputMode = 'numeric'; // a touch keyboard offers digits; any text is still taken
      control.maxLength = page.forms.textBoxCharacters;
      control.value = row.text;
      control.autocomplete = 'off';
      control.spellcheck = false;
      control.setAttribute('autocapitalize', 'off');
      control.setAttribute('autocorrect', 'off');
    } else if (row.kind === 'button') {
      control = document.createElement('button');
      control.type = 'button';
      control.textContent = row.text;
    } else {
      control = document.createElement('div');
      control.className = 'label' + (row.autoSize ? ' auto' : '');
      control.textContent = row.text;
    }
    control.id = this.form.name + '-' + row.name;
    control.dataset.name = row.name;
    control.style.left = row.px.x + 'px';
    control.style.top = row.px.y + 'px';
    if (row.autoSize) {
      // Grows and shrinks to its caption, both ways, from its top-left corner.
      control.style.width = 'max-content';
      control.style.height = 'auto';
    } else {
      control.style.width = row.px.width + 'px';
      control.style.height = row.px.height + 'px';
    }
    applyFont(control, row.font);
    if (row.colour) control.style.color = rgb(row.colour);
    else if (row.kind === 'label') control.style.color = rgb(page.forms.windowTextColour);
    if (row.tip) control.title = row.tip;
    if (row.pointer !== 'none') control.classList.add('pointer-' + row.pointer);
    return control;
  };

  // Mouse presses that the guard ignores (too soon after the window appeared
  // or became active) are dropped whole: no focus moves and no button is
  // pressed. The pointer's own press decides, and the mouse events and the
  // click that follow it go with it; a click that keys or assistive
  // technology make comes without a pointer press and passes at once.
  FormWindow.prototype.guardPresses = function (client) {
    const drop = (e) => {
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    client.addEventListener('pointerdown', (e) => {
      page.ignoredPress = !page.drill.pressActs(this.form.name, now());
      if (page.ignoredPress) drop(e);
    }, true);
    client.addEventListener('mousedown', (e) => {
      if (page.ignoredPress) drop(e);
      else if (e.target === client) e.preventDefault(); // a press on the window itself keeps the focus
    }, true);
    client.addEventListener('mouseup', (e) => { if (page.ignoredPress) drop(e); }, true);
    client.addEventListener('click', (e) => {
      if (page.ignoredPress && e.detail > 0) drop(e);
      page.ignoredPress = false; // the press is over
    }, true);
  };

  // The caption bar moves a movable window, as a window manager does; the
  // controls keep their places in it. The window stays whole on the screen,
  // above the taskbar, however far the pointer or the finger goes.
  FormWindow.prototype.dragBy = function (caption) {
    let from = null;
    caption.classList.add('movable');
    caption.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || e.target.closest('.close')) return;
      e.preventDefault();
      const at = screenPoint(e.clientX, e.clientY);
      from = { x: at.x - parseFloat(this.element.style.left), y: at.y - parseFloat(this.element.style.top) };
      if (e.isTrusted) caption.setPointerCapture(e.pointerId); // a held press is handed on when the pointer may be up
    });
    caption.addEventListener('pointermove', (e) => {
      if (!from) return;
      const at = screenPoint(e.clientX, e.clientY);
      this.element.dataset.moved = 'yes';
      this.element.style.left = (at.x - from.x) + 'px';
      this.element.style.top = (at.y - from.y) + 'px';
      keepOnScreen(this.element);
    });
    // A finger's drag is the window's alone: taken from the browser's
    // gestures, it leaves no fling behind to swallow the next tap.
    caption.addEventListener('touchmove', (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });
    const stop = () => { from = null; };
    caption.addEventListener('pointerup', stop);
    caption.addEventListener('pointercancel', stop);
  };

  FormWindow.prototype.control = function (name) {
    const control = this.controls[name];
    if (!control) throw new Error('window ' + this.form.name + ' has no control ' + name);
    return control;
  };

  FormWindow.prototype.focusFirst = function () {
    if (this.focusables.length) this.focusables[0].focus();
  };

  // Tab and Shift+Tab run through the window's controls in the table's
  // order and stay inside the window.
  FormWindow.prototype.tab = function (backwards) {
    const list = this.focusables;
    if (!list.length) return;
    const at = list.indexOf(document.activeElement);
    let next;
    if (at < 0) next = backwards ? list.length - 1 : 0;
    else next = (at + (backwards ? list.length - 1 : 1)) % list.length;
    list[next].focus();
  };

  // ---- opening, activating and closing ------------------------------------

  function active() {
    return page.stack.length ? page.stack[page.stack.length - 1] : null;
  }

  // Runs once the page has been drawn again, and with it the accessibility
  // tree updated (see the top).
  function afterNextUpdate(action) {
    requestAnimationFrame(() => setTimeout(action, 0));
  }

  // A closed window (or the end of the run) is out of sight at once, and out
  // of the page once the focus has moved on (see the top); so are the ones
  // beneath the active window inert only then.
  function putAway(element) {
    element.classList.add('closing');
    page.closing.push(element);
  }

  function afterFocusMoved() {
    setTimeout(() => {
      for (const element of page.closing.splice(0)) {
        element.classList.remove('closing');
        if (element.id === 'ended') element.hidden = true;
        else element.remove();
      }
      const top = active();
      for (const other of page.stack) other.element.inert = other !== top;
    }, 0);
  }

  // Opens a window, or brings an open one to the front: byPress when a press
  // on the window itself brought it up; first for the page's first window.
  function openWindow(w, byPress, first) {
    const at = page.stack.indexOf(w);
    const screen = document.getElementById('screen');
    if (at >= 0) page.stack.splice(at, 1);
    else if (!first || w.element.parentNode !== screen) screen.appendChild(w.element); // the written one stays, focused
    page.stack.push(w);
    activate(w, at >= 0 ? false : first ? 'first' : true, byPress);
  }

  function activate(w, opening, byPress) {
    const screen = document.getElementById('screen');
    if (w.element.parentNode !== screen || w.element.nextElementSibling) screen.appendChild(w.element); // on top of the others
    w.element.inert = false;
    if (opening === 'first') {
      // Open since the start-up focused its first control: the guard counts
      // from then.
      page.clock = START.appeared;
      try {
        page.drill.appeared(w.form.name, now());
      } finally {
        page.clock = null;
      }
    } else if (opening) {
      page.drill.appeared(w.form.name, now());
    } else {
      page.drill.activated(w.form.name, now(), byPress ? 1 : 0);
    }
    if (opening === 'first') {
      if (!w.element.contains(document.activeElement)) w.focusFirst();
    } else if (opening || !w.lastFocus || !w.element.contains(w.lastFocus) || w.lastFocus === w.element) {
      w.focusFirst();
    } else {
      w.lastFocus.focus();
    }
    if (w.onActivate) w.onActivate();
    drawTaskbar();
    afterFocusMoved();
  }

  function closeWindow(w) {
    const at = page.stack.indexOf(w);
    if (at < 0) return;
    const wasActive = w === active();
    page.stack.splice(at, 1);
    putAway(w.element);
    if (w.onClose) w.onClose();
    if (wasActive && active()) activate(active(), false);
    else if (page.stack.length) afterFocusMoved();
    drawTaskbar();
    // Once the event that closed the window is over: a handler that closes
    // its window and opens another does not end the run.
    setTimeout(() => { if (!page.stack.length) endRun(); }, 0);
  }

  function endRun() {
    for (const w of page.stack.splice(0)) putAway(w.element);
    drawTaskbar();
    const ended = document.getElementById('ended');
    ended.hidden = false;
    document.getElementById('again').focus();
    afterFocusMoved();
  }

  function drawTaskbar() {
    const bar = document.getElementById('taskbar');
    bar.textContent = '';
    for (const w of page.stack) {
      if (!w.form.taskbarButton) continue;
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.textContent = w.form.caption;
      button.setAttribute('aria-pressed', w === active() ? 'true' : 'false');
      button.addEventListener('click', () => { if (w !== active()) openWindow(w); });
      bar.appendChild(button);
    }
  }

  // ---- the three windows ---------------------------------------------------

  function makeAbout() {
    const w = new FormWindow(page.forms.forms.about);
    // Named by its caption, the about window is read with its heading.
    w.element.setAttribute('aria-describedby', w.control('Label6').id);
    w.control('Command1').addEventListener('click', () => {
      closeWindow(w);
      openWindow(makePractice());
    });
    return w;
  }

  function makePractice() {
    const w = new FormWindow(page.forms.forms.SF);
    const boxes = ['Text1', 'Text2', 'Text3'];
    const shown = ['Label1', 'Label7', 'Label8'];
    const answer = w.control('Text3');

    // What a screen reader says on arriving in the answer box: the verdict
    // and the problem as the screen shows it (the module's description).
    const problem = document.createElement('div');
    problem.className = 'unseen';
    problem.id = 'SF-problem';
    problem.setAttribute('aria-hidden', 'true');
    w.client.appendChild(problem);
    answer.setAttribute('aria-describedby', problem.id);

    // The focus goes into the answer box once its new description is in the
    // accessibility tree: a screen reader then says the box with it once, and
    // nothing changes afterwards (a description that changes while the box
    // has the focus is said again).
    // A key pressed before then goes into the box all the same (the focus
    // moves as it comes down); a press of the pointer elsewhere keeps its
    // own focus.
    function focusAnswer() {
      const stop = () => {
        document.removeEventListener('pointerdown', stop, true);
        if (page.focusDue === now) page.focusDue = null;
      };
      const now = () => {
        if (page.focusDue !== now) return;
        stop();
        if (active() === w) answer.focus();
      };
      if (page.focusDue) page.focusDue();
      page.focusDue = now;
      document.addEventListener('pointerdown', stop, true);
      afterNextUpdate(now);
    }
    function tellTexts() {
      for (const name of boxes) page.drill.setText(name, w.control(name).value);
    }
    function show(view) {
      for (const name of shown) w.control(name).textContent = view[name];
      for (const name of boxes) {
        if (w.control(name).value !== view[name]) w.control(name).value = view[name];
      }
      problem.textContent = view.description;
      return view;
    }

    w.control('Command1').addEventListener('click', () => {
      tellTexts();
      page.drill.newProblem();
      const view = show(page.drill.view());
      if (view.focusAnswer) focusAnswer();
    });
    w.control('Command2').addEventListener('click', () => {
      tellTexts();
      page.drill.checkAnswer();
      const view = show(page.drill.view());
      if (view.focusAnswer) {
        // The focus goes back into the answer box: the verdict is heard
        // with the box, as its description (the verdict, then the problem).
        if (document.activeElement === answer) answer.blur(); // heard again
        focusAnswer();
      } else {
        // The focus stays where it was: the verdict is spoken by itself.
        announce('verdict', view.Label7);
      }
    });
    w.control('Command3').addEventListener('click', () => {
      if (page.drill.anyProblemSet()) {
        if (!page.results) page.results = makeResults();
        openWindow(page.results);
      } else {
        endRun();
      }
    });
    return w;
  }

  function makeResults() {
    const w = new FormWindow(page.forms.forms.cj);
    const report = document.createElement('div');
    report.className = 'report';
    report.id = 'cj-report';
    applyFont(report, { face: 'default' });
    report.style.color = rgb(page.forms.windowTextColour);
    // Beneath the controls, as text written on the window itself.
    w.client.insertBefore(report, w.client.firstChild);

    // Each activation writes a further report below the ones before.
    w.onActivate = () => {
      const r = page.drill.report();
      r.lines.forEach((line, k) => {
        const p = document.createElement('p');
        p.textContent = line;
        if (!r.readOut[k]) p.setAttribute('aria-hidden', 'true'); // the row of hyphens, the empty lines
        report.appendChild(p);
      });
      w.control('Label1').textContent = r.rating;
      announce('report', r.spoken);
    };
    w.onClose = () => { page.results = null; };
    w.control('Command1').addEventListener('click', () => closeWindow(w));
    w.control('Command2').addEventListener('click', () => endRun());
    return w;
  }

  // ---- the screen, on any device -------------------------------------------
  //
  // The windows are laid out in the screen's own pixels, as the forms place
  // them; #screen (and the panel where a run has ended) is then drawn at the
  // scale at which a window at the frame position fits the viewport whole,
  // above the taskbar, keeping its proportions. On a desk, where a mouse
  // points and that window fits at its place, nothing is scaled or moved. A
  // smaller viewport (a narrow browser window, 200 % zoom) shows it smaller and
  // centred; a touch screen as large as it fits, with a caption bar and a close
  // box a finger hits. A CSS transform scales it, so the text is drawn afresh
  // at the scale, not magnified.
  //
  // While a touch keyboard covers part of the screen (on a touch screen the
  // visible height has shrunk well below the tallest seen at this width, and
  // the focus is in a window with text boxes), the band of that window's boxes
  // and buttons is fitted to what stays visible instead: the problem, the
  // answer box and 确定 stay in view. The taskbar is behind the keyboard then.

  const DESIGN_CLOSE = 14;     // the close box's height (page.css); the caption bar is 4 more
  const FINGER_PX = 44;        // the least height a fingertip hits surely, in CSS pixels
  const KEYBOARD_SHARE = 0.8;  // a visible height below this share of the tallest means a keyboard
  const BAND_MARGIN = 8;       // around the boxes and buttons fitted above a keyboard
  // Until the forms are read the notices stand where page.css puts them, at
  // the frame position.
  const NOTICE_FRAME = { x: 99, y: 90, width: 428, height: 315 };

  const fit = {
    scale: 1, x: 0, y: 0, // a screen pixel p shows at x + scale * p in the viewport
    close: DESIGN_CLOSE,  // the close box's height in screen pixels
    tallest: new Map(),   // the tallest visible height seen, by viewport width
  };

  function screenPoint(clientX, clientY) {
    return { x: (clientX - fit.x) / fit.scale, y: (clientY - fit.y) / fit.scale };
  }

  // The part of the viewport the desktop shows in, in viewport pixels: the
  // visual viewport (what a touch keyboard leaves of it), above the taskbar
  // unless that is hidden. Where the browser has zoomed out to show a page
  // laid out for a wider screen a moment ago (the screen was turned), the
  // screen's own width counts.
  function visibleArea() {
    const root = document.documentElement;
    const vv = window.visualViewport;
    const bar = document.getElementById('taskbar');
    let view, barTop;
    if (vv && vv.scale > 0.999) {
      view = { x: vv.offsetLeft, y: vv.offsetTop, width: vv.width, height: vv.height };
      barTop = bar.getBoundingClientRect().top;
    } else {
      view = { x: 0, y: 0, width: root.clientWidth, height: vv ? root.clientHeight : innerHeight };
      barTop = view.height - bar.offsetHeight;
    }
    if (root.classList.contains('keyboard')) return view;
    return { x: view.x, y: view.y, width: view.width, height: Math.min(view.y + view.height, barTop) - view.y };
  }

  // Scales are rounded down to a 1024th, so that a box fitted to the width
  // never spills over it by a rounding; lengths to the browser's 64th.
  function floorScale(s) { return Math.floor(s * 1024) / 1024; }
  function ceilLength(px) { return Math.ceil(px * 64) / 64; }
  function onDevicePixel(px) { return Math.floor(px * devicePixelRatio) / devicePixelRatio; }

  function windowElements() {
    return Array.prototype.slice.call(document.querySelectorAll('#screen > .window'));
  }

  // The window that has the focus, if it has text boxes: the band of its
  // boxes and buttons across it, measured once the caption bar has its height.
  function keyboardBand() {
    const win = document.querySelector('#screen > .window:not([inert])');
    if (!win || !win.contains(document.activeElement) || !win.querySelector('.client > input')) return null;
    const client = win.querySelector('.client');
    let top = Infinity, bottom = -Infinity;
    for (const c of client.querySelectorAll(':scope > input, :scope > button')) {
      top = Math.min(top, c.offsetTop);
      bottom = Math.max(bottom, c.offsetTop + c.offsetHeight);
    }
    top = Math.max(0, top - BAND_MARGIN);
    bottom = Math.min(client.offsetHeight, bottom + BAND_MARGIN);
    return {
      width: win.offsetWidth, height: bottom - top,
      place: () => ({ left: parseFloat(win.style.left), top: screenTop(client) + top, width: win.offsetWidth, height: bottom - top }),
    };
  }

  function screenTop(client) {
    const win = client.parentElement;
    return parseFloat(win.style.top) + win.clientTop + client.offsetTop;
  }

  // A window keeps its client area where it is when the caption bar changes
  // height (a new window comes laid out for the designed one).
  function settle(win) {
    const was = Number(win.dataset.close || DESIGN_CLOSE);
    if (was === fit.close) return;
    win.style.top = (parseFloat(win.style.top) + was - fit.close) + 'px';
    win.dataset.close = String(fit.close);
  }

  // A window that was moved stays whole on the screen, above the taskbar, as
  // far as it fits; where it does not, its caption bar stays.
  function keepOnScreen(win) {
    const area = visibleArea();
    const s = fit.scale;
    const size = win.getBoundingClientRect();
    const left = (area.x - fit.x) / s, top = (area.y - fit.y) / s;
    const right = left + (area.width - size.width) / s, bottom = top + (area.height - size.height) / s;
    win.style.left = Math.max(left, Math.min(right, parseFloat(win.style.left))) + 'px';
    win.style.top = Math.max(top, Math.min(bottom, parseFloat(win.style.top))) + 'px';
  }

  function fitScreen() {
    const root = document.documentElement;
    const vv = window.visualViewport;
    if (vv && vv.scale > 1.001) return; // zoomed in with two fingers: left as it is under them
    const touch = matchMedia('(pointer: coarse)').matches;
    root.classList.toggle('touch', touch);
    root.classList.add('keyboard'); // for the whole visible height
    const whole = visibleArea();
    const width = Math.round(whole.width);
    const tallest = Math.max(fit.tallest.get(width) || 0, whole.height, vv && vv.scale > 0.999 ? innerHeight : 0);
    fit.tallest.set(width, tallest);
    const band = touch && whole.height < KEYBOARD_SHARE * tallest ? keyboardBand() : null;
    root.classList.toggle('keyboard', band !== null);
    const area = visibleArea();

    const frame = page.forms ? page.forms.frame.px : NOTICE_FRAME;
    const box = { // the window at the frame position, its close box as designed
      left: frame.x - FRAME_SIDE, top: frame.y - FRAME_TOP,
      width: frame.width + 2 * FRAME_SIDE, height: frame.height + FRAME_TOP + FRAME_SIDE,
    };
    const fingerClose = (s) => (touch ? Math.max(DESIGN_CLOSE, ceilLength(FINGER_PX / s)) : DESIGN_CLOSE);
    let s;
    let place; // the box to fit, once the caption bar has its height
    if (band) {
      s = floorScale(Math.min(area.width / band.width, area.height / band.height));
      place = band.place;
    } else if (!touch && box.left + box.width <= area.x + area.width && box.top >= area.y &&
               box.top + box.height <= area.y + area.height) {
      s = 1; // the desk: as designed
      place = null;
    } else {
      // The close box is at least a finger high on a touch screen: the rest
      // of the window shares what is left of the height.
      s = Math.min(area.width / box.width, area.height / box.height);
      if (touch && s * DESIGN_CLOSE < FINGER_PX) {
        s = Math.min(area.width / box.width, (area.height - FINGER_PX - 1) / (box.height - DESIGN_CLOSE));
      }
      s = floorScale(touch ? s : Math.min(1, s));
      place = () => {
        const close = fit.close - DESIGN_CLOSE;
        return { left: box.left, top: box.top - close, width: box.width, height: box.height + close };
      };
    }
    fit.scale = s;
    fit.close = fingerClose(s);
    root.style.setProperty('--jj-close', fit.close + 'px');
    for (const win of windowElements()) settle(win);
    if (place) {
      const p = place();
      const left = area.x + onDevicePixel((area.width - p.width * s) / 2);
      const top = area.y + onDevicePixel((area.height - p.height * s) / 2);
      fit.x = left - p.left * s;
      fit.y = top - p.top * s;
    } else {
      fit.x = 0;
      fit.y = 0;
    }
    root.classList.toggle('fitted', place !== null);
    root.style.setProperty('--jj-scale', String(s));
    root.style.setProperty('--jj-x', fit.x + 'px');
    root.style.setProperty('--jj-y', fit.y + 'px');
    root.style.setProperty('--jj-width', (box.left + box.width) + 'px');
    if (!band) {
      for (const win of windowElements()) if (win.dataset.moved) keepOnScreen(win);
    }
  }

  // The screen is fitted again whenever what it depends on changes: the
  // viewport, the kind of pointer, the windows open and the focus.
  function fitScreenAlways() {
    fitScreen();
    addEventListener('resize', fitScreen);
    if (window.visualViewport) {
      visualViewport.addEventListener('resize', fitScreen);
      visualViewport.addEventListener('scroll', fitScreen);
    }
    matchMedia('(pointer: coarse)').addEventListener('change', fitScreen);
    new MutationObserver(fitScreen).observe(document.getElementById('screen'), { childList: true });
    document.addEventListener('focusin', fitScreen);
    // Focus that moves from one control to another is fitted once, as it arrives.
    document.addEventListener('focusout', (e) => { if (!e.relatedTarget) fitScreen(); });
  }

  // ---- the page ------------------------------------------------------------

  function startRun(first) {
    const ended = document.getElementById('ended');
    if (!ended.hidden) putAway(ended);
    page.results = null;
    page.drill.newRun();
    openWindow(makeAbout(), false, first);
  }

  function onKey(e) {
    if (page.focusDue) page.focusDue(); // a focus still to move goes first
    const w = active();
    if (e.key === 'Tab' && w && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      w.tab(e.shiftKey);
    }
    // A key held down on a button presses it once: its auto-repeats press
    // nothing, on whichever button has the focus by then (Space presses as
    // it is let go, once).
    const onButton = e.target.closest && e.target.closest('button');
    if ((e.key === 'Enter' || e.key === ' ') && onButton && !page.drill.keyActs(e.repeat)) {
      e.preventDefault();
      e.stopPropagation();
    }
  }

  function within(e, element) {
    const r = element.getBoundingClientRect();
    return e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
  }

  // The page with its first window, before the module is there: the drill
  // calls made meanwhile are held (see the start-up below).
  function showFirst() {
    page.drill = holdingDrill();
    document.addEventListener('keydown', onKey, true);
    // A press on a window beneath (it shows where a window above was moved
    // away) activates it, and is the pupil's own: on a control or the close
    // box it acts as it would on the active window. The windows beneath are
    // inert, so the press reaches the page itself; the window and the part of
    // it are found by where the press fell.
    document.addEventListener('pointerdown', (e) => {
      page.pressedThrough = null;
      if (e.target.closest && e.target.closest('#taskbar, #ended')) return;
      for (let i = page.stack.length - 1; i >= 0; --i) {
        const w = page.stack[i];
        if (!within(e, w.element)) continue;
        if (w !== active()) {
          e.preventDefault();
          openWindow(w, true);
          const part = within(e, w.closeBox) ? w.closeBox : w.focusables.find((c) => within(e, c));
          if (part === w.closeBox) {
            page.pressedThrough = { window: w, part: part };
          } else if (part && page.drill.pressActs(w.form.name, now())) {
            part.focus();
            if (part.tagName === 'BUTTON') page.pressedThrough = { window: w, part: part };
          }
        }
        return;
      }
    });
    // The click of that press comes to the page, not to the part pressed: the
    // press began while the window was inert.
    document.addEventListener('click', (e) => {
      const through = page.pressedThrough;
      page.pressedThrough = null;
      if (!through || through.part.contains(e.target) || !within(e, through.part)) return;
      if (through.part !== through.window.closeBox) through.part.click();
      else if (page.drill.closeActs(through.window.form.name, now(), 'pointer')) closeWindow(through.window);
    });
    document.getElementById('again').addEventListener('click', () => startRun(false));
    startRun(true); // its first control has the focus already
  }

  // The first window's controls in the faces' whole lists, as build() gives
  // them; written with the page's own fonts alone (a browser would look up
  // each substitute on the system to lay the window out).
  function wholeLists() {
    for (const face of Object.keys(GENERIC)) document.documentElement.style.setProperty('--face-' + face, familyOf(face));
    const w = page.taken;
    if (w) for (const row of w.form.controls) applyFont(w.controls[row.name], row.font);
  }

  // Where the page cannot start it says why and what to do instead, in the
  // place of 正在加载……, as soon as it knows: at once without WebAssembly or
  // from a disk, when the module fails to load otherwise.
  const CANNOT_START = {
    fromDisk: '从磁盘直接打开 site 文件夹里的网页时，浏览器不让它读取旁边的文件，练习无法运行。' +
      '请打开单个文件 jiajian.html，或者把 site 文件夹放到网站服务器上。',
    noWebAssembly: '这个浏览器不能运行练习：它关掉了 WebAssembly（有的浏览器在严格的安全设置下会关掉它）。' +
      '请换一个浏览器，或者在浏览器的设置里为这个网页放宽这项安全设置。',
    site: '练习的程序没有加载成功。请刷新网页再试；如果还不行，请换一个新版的浏览器，或者打开单个文件 jiajian.html。',
    single: '练习的程序没有加载成功。请换一个新版的浏览器打开这个文件。',
  };

  function cannotStart(why) {
    START.failed = true; // no ready mark, nothing opened after this
    if (page.written) page.written.remove();
    for (const w of page.stack.splice(0)) w.element.remove();
    drawTaskbar();
    delete document.documentElement.dataset.ready;
    const loading = document.getElementById('loading');
    loading.textContent = CANNOT_START[why];
    loading.className = 'notice';
    loading.setAttribute('role', 'alert');
    loading.hidden = false;
  }

  // The module's factory throws at once where there is no WebAssembly; as a
  // promise, that failure reaches the same handler as a failed download.
  function loadModule() {
    return new Promise((resolve) => resolve(window.createJiajian()));
  }

  // ---- the start-up --------------------------------------------------------
  //
  // The page is ready (<html data-ready="yes">) once the three faces are in
  // and the first window, fitted, has its first control focused (ready.js,
  // which may be done before this script runs); the module is asked for
  // then (<html data-started="yes"> once it has started). Until it is
  // there, each press, click and key the page acts on is held with its time
  // (from ready.js on) and handed on in order, to the page's handlers and so
  // to the guard, which judges it by that time: from the pointer to what is
  // under it by then, a key to where the focus is, a click without a pointer
  // (assistive technology) to what it was made on. Nothing is fetched after
  // the module (the images are in the page).

  const held = {
    calls: [], // the drill's calls made meanwhile, each with its arguments
  };

  // The drill until the module is there: told what happened, asked nothing.
  function holdingDrill() {
    const drill = {};
    for (const name of ['newRun', 'appeared', 'activated']) {
      drill[name] = function () { held.calls.push([name, Array.prototype.slice.call(arguments)]); };
    }
    return drill;
  }

  // The browser's own action after a held event (prevented as it was held):
  // a press moves the focus, Enter presses a button, Space as it comes up.
  function defaultAction(e, target) {
    if (e.type === 'pointerdown' || e.type === 'pointerup') {
      const mouse = new MouseEvent(e.type === 'pointerdown' ? 'mousedown' : 'mouseup', e);
      if (!target.dispatchEvent(mouse) || e.type === 'pointerup') return;
      const focusable = target.closest('button, input, [tabindex]');
      if (focusable) focusable.focus();
      else if (document.activeElement) document.activeElement.blur();
    } else if (e.type === 'keydown' && target.tagName === 'BUTTON') {
      if (e.key === 'Enter') target.click();
      else if (e.key === ' ' && !e.repeat) START.space = target;
    }
  }

  function targetOf(e) {
    if (e.type === 'keydown' || e.type === 'keyup') return document.activeElement || document.body;
    if (e.type !== 'click' || e.detail > 0) return document.elementFromPoint(e.clientX, e.clientY);
    const t = e.target;
    return t.isConnected && !t.closest('.closing, [inert]') ? t : null;
  }

  function handOn() {
    const events = START.events;
    START.events = null;
    for (const { event, time } of events) {
      const target = targetOf(event);
      if (!target) continue;
      page.clock = time;
      try {
        if (target.dispatchEvent(new event.constructor(event.type, event))) defaultAction(event, target);
      } finally {
        page.clock = null;
      }
    }
  }

  function start(module) {
    const drill = bindDrill(module);
    for (const [name, args] of held.calls.splice(0)) drill[name].apply(null, args);
    page.drill = drill;
    handOn();
    document.documentElement.dataset.started = 'yes';
  }

  if (page.written) {
    // At the frame position in its own style, as build() places a window,
    // before the screen is fitted around it.
    page.written.style.left = (page.forms.frame.px.x - FRAME_SIDE) + 'px';
    page.written.style.top = (page.forms.frame.px.y - FRAME_TOP) + 'px';
  }
  if (DATA.shape === 'site' && location.protocol === 'file:') {
    fitScreenAlways();
    cannotStart('fromDisk');
  } else if (typeof WebAssembly !== 'object') {
    fitScreenAlways();
    cannotStart('noWebAssembly');
  } else {
    fitScreenAlways();
    START.fitted();
    const opened = START.focused.then(() => { if (!START.failed) showFirst(); });
    const module = opened.then(loadModule); // nothing of it on the way to ready
    // In the page already; decoded ahead so the windows that show them draw them at once.
    opened.then(() => {
      page.images = [DATA.images.icon, DATA.images.sky]
        .map((url) => { const image = new Image(); image.src = url; image.decode().catch(() => {}); return image; });
    });
    module.then(start, function (error) {
      cannotStart(DATA.shape === 'site' ? 'site' : 'single');
      throw error;
    });
    Promise.all([module, START.faces]).then(wholeLists, () => {});
  }
})();
