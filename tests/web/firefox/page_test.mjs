// The page in headless Firefox ESR, driven as a pupil drives it, through
// puppeteer-core over WebDriver BiDi.
//
// usage: node page_test.mjs (--site=DIR | --single=FILE) --scratch=DIR
//            --modules=DIR --case=whole_run|double_click
//
// The folder is served by a local HTTP server on 127.0.0.1 that the test
// starts and ends; the single file is opened through file://. Firefox runs
// with a fresh profile in the scratch folder. Controls are found by their ids
// (window-name, as tests/web/page_test.py finds them in Chromium); the
// expected texts are written here as the program shows them.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { test, before, after } from 'node:test';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: ARGS } = parseArgs({
  options: {
    site: { type: 'string' },
    single: { type: 'string' },
    scratch: { type: 'string' },
    modules: { type: 'string' },
    case: { type: 'string' },
    firefox: { type: 'string', default: '/usr/bin/firefox-esr' },
  },
});
if (!ARGS.site === !ARGS.single || !ARGS.scratch || !ARGS.modules || !ARGS.case) {
  console.error('usage: page_test.mjs (--site=DIR | --single=FILE) --scratch=DIR --modules=DIR --case=NAME');
  process.exit(2);
}

const WINDOW = { width: 1024, height: 768 };
const PRAISE = '您真棒!请继续出题';
const ENCOURAGEMENT = '没关系,请再试试!';

function report(total, right, wrong, score) {
  return ['         您的成绩为:', '     ----------------', `  总计:  ${total}`, `  正确:  ${right}`,
    `  错误:  ${wrong}`, `  得分:  ${score}`, '', ''];
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// puppeteer-core from the folder tools/setup.sh installed it into (an ES
// module only, so imported by its file).
async function importPuppeteer() {
  const folder = path.join(ARGS.modules, 'puppeteer-core');
  if (!fs.existsSync(path.join(folder, 'package.json'))) {
    throw new Error(`puppeteer-core is not installed in ${ARGS.modules}: run bash tools/setup.sh`);
  }
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  return (await import(pathToFileURL(path.join(folder, manifest.exports['.'].import)).href)).default;
}

// ---- the folder over HTTP ---------------------------------------------

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.woff2': 'font/woff2', '.png': 'image/png', '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};

// A server for folder on a free port of 127.0.0.1, recording each request.
async function serve(folder) {
  const root = path.resolve(folder);
  const requests = [];
  const server = http.createServer((request, response) => {
    let file = path.join(root, decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    const inside = file === root || file.startsWith(root + path.sep);
    const found = inside && fs.existsSync(file) && fs.statSync(file).isFile();
    requests.push([request.method, request.url, found ? 200 : 404]);
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// ---- Firefox and the page -----------------------------------------------

let browser, page, server, url, profile;

before(async () => {
  const puppeteer = await importPuppeteer();
  // Firefox writes into its home too (its caches, a Downloads folder): one
  // in the scratch folder, kept; the profile (35 MB) goes after the run.
  const scratch = path.resolve(ARGS.scratch);
  const home = path.join(scratch, 'home');
  fs.mkdirSync(home, { recursive: true });
  profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: ARGS.firefox,
    headless: true,
    userDataDir: profile,
    defaultViewport: WINDOW,
    env: { ...process.env, HOME: home, TMPDIR: scratch, MOZ_CRASHREPORTER_DISABLE: '1' },
  });
  // A tab of its own: the one Firefox starts with never has the focus under
  // --headless, and there keys press no button.
  page = await browser.newPage();
  assert.ok(await page.evaluate(() => document.hasFocus()), 'the tab has the focus');
  if (ARGS.site) {
    server = await serve(ARGS.site);
    url = server.url;
  } else {
    url = pathToFileURL(path.resolve(ARGS.single)).href;
  }
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

async function open() {
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'yes', { timeout: 10000 });
}

const js = (fn, ...args) => page.evaluate(fn, ...args);

function text(window, name) {
  return js((id) => {
    const e = document.getElementById(id);
    return e.tagName === 'INPUT' ? e.value : e.textContent;
  }, `${window}-${name}`);
}

const focused = () => js(() => document.activeElement && document.activeElement.id);

// The window that takes input: the one dialog that is not inert.
const activeWindow = () => js(() => {
  const w = [...document.querySelectorAll('section[role=dialog]')].filter((e) => !e.inert);
  return w.length === 1 ? w[0].id : w.map((e) => e.id).join(',');
});

const openWindows = () => js(() => [...document.querySelectorAll('section[role=dialog]')].map((e) => e.id));
const reportLines = () => js(() => [...document.querySelectorAll('#cj-report p')].map((p) => p.textContent));
const ended = () => js(() => !document.getElementById('ended').hidden);

// Polls until probe() gives want (5 s at most), then compares what it last gave.
async function expect(probe, want, message) {
  let got;
  for (let i = 0; i < 250; i++) {
    got = await probe();
    try {
      assert.deepEqual(got, want);
      return;
    } catch {
      await sleep(20);
    }
  }
  assert.deepEqual(got, want, message);
}

// Polls until predicate() holds (5 s at most).
async function until(predicate, message) {
  for (let i = 0; i < 250; i++) {
    if (await predicate()) return;
    await sleep(20);
  }
  assert.fail(message);
}

// After input the page may still act on a later task: let it run, then look.
async function settled() {
  await sleep(100);
  await js(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}

async function keys(...names) {
  for (const name of names) {
    if (name === 'Shift+Tab') {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    } else {
      await page.keyboard.press(name);
    }
  }
}

const back = async (count) => { for (let i = 0; i < count; i++) await keys('Shift+Tab'); };

// The problem on screen, checked for its bounds, and its right answer.
async function problem() {
  const first = Number(await text('SF', 'Text1'));
  const sign = await text('SF', 'Label1');
  const second = Number(await text('SF', 'Text2'));
  assert.ok(sign === '+' || sign === '-', `sign ${sign}`);
  assert.ok(Number.isInteger(first) && Number.isInteger(second) && first >= second && first + second <= 20,
    `problem ${first} ${sign} ${second}`);
  return sign === '+' ? first + second : first - second;
}

// The practice window after 出题 has set problem number.
async function newProblem(number) {
  await expect(() => text('SF', 'Label8'), `第 ${number}题`);
  await expect(() => focused(), 'SF-Text3'); // once the answer box's description is written
  assert.equal(await text('SF', 'Text3'), '');
  return problem();
}

// The centre of a control, in CSS pixels of the viewport.
async function centre(id) {
  return js((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }, id);
}

const elementAt = (point) => js((p) => { const e = document.elementFromPoint(p.x, p.y); return e && e.id; }, point);

// Two clicks at one point, pauseMs apart, sent as one sequence of pointer
// actions so that nothing of the protocol's own delay comes between them
// (Mouse.click pauses only between press and release; the frame's
// browsingContext is puppeteer's own BiDi object, fixed by the lock file).
async function doubleClick(point, pauseMs) {
  const down = { type: 'pointerDown', button: 0 };
  const up = { type: 'pointerUp', button: 0 };
  await page.mainFrame().browsingContext.performActions([{
    type: 'pointer', id: '__puppeteer_mouse', parameters: { pointerType: 'mouse' },
    actions: [{ type: 'pointerMove', x: Math.round(point.x), y: Math.round(point.y) },
      down, up, { type: 'pause', duration: pauseMs }, down, up],
  }]);
}

// ---- the cases --------------------------------------------------------------

const cases = {
  async whole_run() {
    await open();
    assert.equal(await activeWindow(), 'about');
    assert.equal(await focused(), 'about-Command1');
    await keys(' ');
    await expect(activeWindow, 'SF', '继续 did not open the practice window');
    await settled();
    assert.deepEqual(await openWindows(), ['SF']);
    assert.equal(await ended(), false, '继续 does not end the run');
    assert.equal(await focused(), 'SF-Text1');
    assert.equal(await text('SF', 'Label1'), '+');

    // 出题 (Tab to it), the right answer typed with keys, 确定.
    await keys('Tab', ' ');
    let answer = await newProblem(1);
    await page.keyboard.type(String(answer));
    await keys('Tab', ' ');
    await expect(() => text('SF', 'Label7'), PRAISE);

    // A wrong answer empties the box and gives it the focus; then the right
    // one in full-width digits after an ideographic space, as a Chinese input
    // method commits them.
    await back(3);
    assert.equal(await focused(), 'SF-Command1');
    await keys(' ');
    answer = await newProblem(2);
    await page.keyboard.type(String(answer + 1));
    await keys('Tab', ' ');
    await expect(() => text('SF', 'Label7'), ENCOURAGEMENT);
    assert.equal(await text('SF', 'Text3'), '');
    await expect(() => focused(), 'SF-Text3');
    for (const c of '\u3000' + [...String(answer)].map((d) => String.fromCodePoint(0xff10 + Number(d))).join('')) {
      await page.keyboard.sendCharacter(c);
    }
    await keys('Tab', ' ');
    await expect(() => text('SF', 'Label7'), PRAISE);

    // 退出: the report of two right of two.
    await keys('Tab', ' ');
    await expect(activeWindow, 'cj', '退出 did not open 成绩');
    assert.deepEqual(await openWindows(), ['SF', 'cj']);
    assert.equal(await focused(), 'cj-Command1');
    assert.deepEqual(await reportLines(), report(2, 2, 0, 100));
    assert.equal(await text('cj', 'Label1'), '祝贺您得了满分!');

    // 继续做题: back with the same counts; a skipped problem counts as wrong.
    await keys(' ');
    await expect(activeWindow, 'SF', '继续做题 did not go back');
    assert.deepEqual(await openWindows(), ['SF']);
    assert.equal(await text('SF', 'Label8'), '第 2题');
    assert.equal(await text('SF', 'Label7'), PRAISE);
    assert.equal(await focused(), 'SF-Command3', 'the focus is back where it was');
    await back(4);
    assert.equal(await focused(), 'SF-Command1');
    await keys(' ');
    await newProblem(3);
    await back(2);
    await keys(' ');
    await newProblem(4);
    await keys('Tab', 'Tab', ' ');
    await expect(activeWindow, 'cj', '退出 did not open 成绩 again');
    assert.deepEqual(await reportLines(), report(4, 2, 2, 50), 'a fresh window writes from the top');
    assert.equal(await text('cj', 'Label1'), '  请继续努力!');

    // 退出 there ends the run with the end text; the page offers to start again.
    await keys('Tab', ' ');
    await expect(openWindows, [], '退出 on 成绩 did not end the run');
    assert.equal(await ended(), true);
    assert.equal(await js(() => document.getElementById('ended-text').textContent), '本次练习已结束。');
    assert.equal(await focused(), 'again');
    await keys(' ');
    await expect(activeWindow, 'about', 'the run did not start again');
    await keys('Enter');
    await expect(activeWindow, 'SF');
    await keys('Tab', 'Enter');
    await newProblem(1);

    if (server) {
      assert.deepEqual(server.requests.filter(([, , code]) => code !== 200), [], 'every file of the page was there');
    }
  },

  async double_click(t) {
    for (const pauseMs of [60, 400]) {
      await t.test(`${pauseMs} ms between the clicks`, async () => {
        await open();
        await sleep(700); // the page opened a while ago
        // 继续 lies over 退出 of the practice window: were the second press
        // taken, it would end the run.
        const onContinue = await centre('about-Command1');
        await doubleClick(onContinue, pauseMs);
        await until(async () => !(await openWindows()).includes('about'), '继续 did not close 关于');
        await settled();
        assert.deepEqual(await openWindows(), ['SF'], 'the second click pressed 退出 beneath');
        assert.equal(await elementAt(onContinue), 'SF-Command3', 'the second click fell on 退出');
        assert.equal(await ended(), false);
        assert.equal(await focused(), 'SF-Text1', 'an ignored press moves no focus');
        // Keys act at once.
        await keys('Tab', ' ');
        await newProblem(1);

        // 退出 of the practice window lies over 退出 of 成绩, beside 继续做题:
        // neither may take the second press.
        await sleep(700);
        const exit = await centre('SF-Command3');
        const onExit = { x: exit.x - 30, y: exit.y - 8 };
        await doubleClick(onExit, pauseMs);
        await until(async () => (await activeWindow()) !== 'SF', '退出 did nothing');
        await settled();
        assert.deepEqual(await openWindows(), ['SF', 'cj'], 'the second click pressed a button of 成绩');
        assert.equal(await elementAt(onExit), 'cj-Command2', 'the second click fell on 成绩\'s 退出');
        assert.equal(await focused(), 'cj-Command1');
        assert.deepEqual(await reportLines(), report(1, 0, 1, 0), 'one report, nothing pressed after it');

        // Once the double-click interval is over, a click there is taken.
        await sleep(700);
        await page.mouse.click(onExit.x, onExit.y);
        await expect(openWindows, [], 'a click on 退出 of 成绩 later ends the run');
        assert.equal(await ended(), true);
      });
    }
  },
};

if (!(ARGS.case in cases)) {
  console.error(`page_test.mjs: no case ${ARGS.case}; cases: ${Object.keys(cases).join(', ')}`);
  process.exit(2);
}
test(`${ARGS.site ? 'site' : 'single'} ${ARGS.case}`, { timeout: 120000 }, (t) => cases[ARGS.case](t));
