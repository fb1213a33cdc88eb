// The browser face: the program's three windows drawn from the forms the
// drill module gives (jj_forms), and every problem, judgement and report
// asked of that module. The page keeps only what a window system keeps:
// which windows are open, which one is active, where the focus is, and the
// lines written on the results window. Nothing is stored and nothing is
// fetched besides the page's own files.
//
// Window rules, as on the desktop: a window opens at the frame position on
// top of the others and becomes active; the ones beneath are inert. Closing
// a window activates the one beneath; when none is left once the event that
// closed it is over, the run has ended. For a while after a window appears or
// becomes active its controls take no mouse press (the second press of a
// double click on the window before), while keys and assistive technology act
// at once.
//
// For a screen reader each window is a dialog named by its caption. The
// accessibility tree reaches it in updates some time apart, and a screen
// reader reads what changed between them: a window that closes, or that
// goes beneath another, leaves that tree in the update after the one in which
// the focus moved on, so the reader still knows where the focus came from and
// names the window it went into. The first window takes the focus itself
// first, as a window that opens becomes active, and its first control in the
// next update.
'use strict';

(function () {
  // The desktop's default double-click interval; a page cannot ask the
  // system for its own. The window appears a little after the first click,
  // so the guard lasts a quarter longer.
  const DOUBLE_CLICK_MS = 500;
  const GUARD_MS = DOUBLE_CLICK_MS + DOUBLE_CLICK_MS / 4;

  const FAMILIES = {
    li: '"jiajian li", "隶书", "LiSu", "LXGW WenKai", "AR PL UKai CN", "KaiTi", "楷体", serif',
    song: '"jiajian song", "宋体", "SimSun", "AR PL UMing CN", "Noto Serif CJK SC", serif',
    hei: '"jiajian hei", "黑体", "SimHei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", sans-serif',
  };

  // Drawn around every client area: border and padding on each side, the
  // caption bar and its gap above (page.css).
  const FRAME_SIDE = 4;
  const FRAME_TOP = 4 + 18 + 2;

  const page = {
    drill: null,
    forms: null,
    stack: [], // open windows, the active one last
    closing: [], // elements out of sight that leave once the focus has moved on
    ignoredPress: false,
  };

  function rgb(c) {
    return 'rgb(' + c[0] + ', ' + c[1] + ', ' + c[2] + ')';
  }

  function fontOf(font) {
    const face = font.face === 'default' ? page.forms.windowDefaultFont.face : font.face;
    const px = font.face === 'default' ? page.forms.windowDefaultFont.px : font.px;
    return { family: FAMILIES[face], px: px };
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
      forms: function () { return json('jj_forms'); },
      newRun: module.cwrap('jj_new_run', null, []),
      setText: module.cwrap('jj_set_text', null, ['string', 'string']),
      newProblem: module.cwrap('jj_new_problem', null, []),
      checkAnswer: module.cwrap('jj_check_answer', null, []),
      view: function () { return json('jj_view'); },
      anyProblemSet: function () { return module.ccall('jj_any_problem_set', 'number', [], []) !== 0; },
      report: function () { return json('jj_report'); },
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
    this.activatedAt = -Infinity;
    this.element = this.build();
  }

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
      icon.src = window.jiajianImages.icon;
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
    close.addEventListener('click', () => closeWindow(this));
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
      client.style.backgroundImage = 'url("' + window.jiajianImages.sky + '")';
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

  // Mouse presses that come too soon after the window appeared or became
  // active are dropped whole: no focus moves and no button is pressed. The
  // pointer's own press decides, and the mouse events and the click that
  // follow it go with it; a click that keys or assistive technology make
  // comes without a pointer press and passes at once.
  FormWindow.prototype.guardPresses = function (client) {
    const drop = (e) => {
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    client.addEventListener('pointerdown', (e) => {
      page.ignoredPress = performance.now() - this.activatedAt < GUARD_MS;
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
  // controls keep their places in it.
  FormWindow.prototype.dragBy = function (caption) {
    let from = null;
    caption.classList.add('movable');
    caption.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || e.target.closest('.close')) return;
      e.preventDefault();
      from = { x: e.clientX - this.element.offsetLeft, y: e.clientY - this.element.offsetTop };
      caption.setPointerCapture(e.pointerId);
    });
    caption.addEventListener('pointermove', (e) => {
      if (!from) return;
      this.element.style.left = (e.clientX - from.x) + 'px';
      this.element.style.top = Math.max(0, e.clientY - from.y) + 'px';
    });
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

  function openWindow(w, first) {
    const at = page.stack.indexOf(w);
    if (at >= 0) page.stack.splice(at, 1);
    else document.getElementById('screen').appendChild(w.element);
    page.stack.push(w);
    activate(w, at >= 0 ? false : first ? 'first' : true);
  }

  function activate(w, opening) {
    const screen = document.getElementById('screen');
    if (w.element.parentNode !== screen || w.element.nextElementSibling) screen.appendChild(w.element); // on top of the others
    w.element.inert = false;
    w.activatedAt = performance.now();
    if (opening === 'first') {
      w.element.focus();
      afterNextUpdate(() => {
        if (document.activeElement === w.element) w.focusFirst();
        document.documentElement.dataset.ready = 'yes';
      });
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

    // What a screen reader says on arriving in the answer box: the problem as
    // the screen shows it.
    const problem = document.createElement('div');
    problem.className = 'unseen';
    problem.id = 'SF-problem';
    problem.setAttribute('aria-hidden', 'true');
    w.client.appendChild(problem);
    answer.setAttribute('aria-describedby', problem.id);

    function tellTexts() {
      for (const name of boxes) page.drill.setText(name, w.control(name).value);
    }
    function show(view) {
      for (const name of shown) w.control(name).textContent = view[name];
      for (const name of boxes) {
        if (w.control(name).value !== view[name]) w.control(name).value = view[name];
      }
      return view;
    }

    w.control('Command1').addEventListener('click', () => {
      tellTexts();
      page.drill.newProblem();
      const view = show(page.drill.view());
      // Written in the update after the focus arrived: a screen reader then
      // says the box and the new problem once, not the box with its new
      // description and that description again as it changes.
      const said = [view.Label8, view.Text1, view.Label1, view.Text2, w.control('Label2').textContent].join(' ');
      problem.textContent = '';
      if (view.focusAnswer) answer.focus();
      afterNextUpdate(() => { problem.textContent = said; });
    });
    w.control('Command2').addEventListener('click', () => {
      tellTexts();
      page.drill.checkAnswer();
      const view = show(page.drill.view());
      announce('verdict', view.Label7);
      if (view.focusAnswer) {
        if (document.activeElement === answer) answer.blur(); // heard again, now empty
        answer.focus();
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
      for (const line of r.lines) {
        const p = document.createElement('p');
        p.textContent = line;
        if (/^\s*-+\s*$/.test(line)) p.setAttribute('aria-hidden', 'true');
        report.appendChild(p);
      }
      w.control('Label1').textContent = r.rating;
      const spoken = r.lines.filter((line) => line.trim() !== '' && !/^\s*-+\s*$/.test(line));
      announce('report', spoken.concat([r.rating]).map((t) => t.trim().replace(/\s+/g, ' ')).join(' '));
    };
    w.onClose = () => { page.results = null; };
    w.control('Command1').addEventListener('click', () => closeWindow(w));
    w.control('Command2').addEventListener('click', () => endRun());
    return w;
  }

  // ---- the page ------------------------------------------------------------

  function startRun(first) {
    const ended = document.getElementById('ended');
    if (!ended.hidden) putAway(ended);
    page.results = null;
    page.drill.newRun();
    openWindow(makeAbout(), first);
  }

  function onKey(e) {
    const w = active();
    if (e.key === 'Tab' && w && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      w.tab(e.shiftKey);
    }
  }

  function start(module) {
    page.drill = bindDrill(module);
    page.forms = page.drill.forms();
    document.getElementById('loading').remove();
    document.addEventListener('keydown', onKey, true);
    // A press on a window beneath (it shows where a window above was moved
    // away) activates it. The windows beneath are inert, so the press reaches
    // the page itself; the window is found by where the press fell.
    document.addEventListener('pointerdown', (e) => {
      if (e.target.closest && e.target.closest('#taskbar, #ended')) return;
      for (let i = page.stack.length - 1; i >= 0; --i) {
        const w = page.stack[i];
        const r = w.element.getBoundingClientRect();
        if (e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom) continue;
        if (w !== active()) {
          e.preventDefault();
          openWindow(w);
        }
        return;
      }
    });
    document.getElementById('again').addEventListener('click', () => startRun(false));
    startRun(true); // ready once the first window's first control has the focus
  }

  // The page is ready once the module, the three faces and every image are
  // loaded: the first window is drawn in its own fonts, and nothing more is
  // fetched afterwards, so the page goes on working without a network.
  const faces = ['li', 'song', 'hei'].map((face) => document.fonts.load('12px "jiajian ' + face + '"', '加'));
  page.images = [window.jiajianImages.icon, window.jiajianImages.sky].concat(window.jiajianImages.pointers)
    .map((url) => { const image = new Image(); image.src = url; return image; });
  const images = page.images.map((image) => image.decode());
  Promise.all([window.createJiajian()].concat(faces, images)).then((loaded) => start(loaded[0]), function (error) {
    document.getElementById('loading').textContent = '无法加载练习。';
    throw error;
  });
})();
