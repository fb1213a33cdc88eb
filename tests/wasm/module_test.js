// The browser module as the page meets it: the built jiajian.js (with its
// jiajian.wasm) or the single-file jiajian-single.js, loaded as a page loads
// it (a factory made with -sENVIRONMENT=web) and driven through ccall with
// UTF-8 texts.
//
//   node module_test.js <case> <module.js> [<module.wasm>]
//
// Cases: exports, forms, drill, draws, report, guard. The credit lines the build was
// configured with come in JIAJIAN_AUTHOR, JIAJIAN_MAKER, JIAJIAN_PHONE and
// JIAJIAN_EMAIL.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');

const [caseName, modulePath, wasmPath] = process.argv.slice(2);

async function load() {
    const source = fs.readFileSync(modulePath, 'utf8');
    // The file declares createJiajian as a page's <script> would.
    const createJiajian = new Function(`${source}\nreturn createJiajian;`)();
    // A page fetches jiajian.wasm beside the script; here it is handed over.
    const options = wasmPath ? { wasmBinary: fs.readFileSync(wasmPath) } : {};
    const module = await createJiajian(options);
    return {
        module,
        forms: () => JSON.parse(module.ccall('jj_forms', 'string', [], [])),
        newRun: () => module.ccall('jj_new_run', null, [], []),
        setText: (name, text) => module.ccall('jj_set_text', null, ['string', 'string'], [name, text]),
        newProblem: () => module.ccall('jj_new_problem', null, [], []),
        checkAnswer: () => module.ccall('jj_check_answer', null, [], []),
        view: () => JSON.parse(module.ccall('jj_view', 'string', [], [])),
        anyProblemSet: () => module.ccall('jj_any_problem_set', 'number', [], []),
        report: () => JSON.parse(module.ccall('jj_report', 'string', [], [])),
        appeared: (window, now) => module.ccall('jj_guard_appeared', null, ['string', 'number'], [window, now]),
        activated: (window, now, byPress) =>
            module.ccall('jj_guard_activated', null, ['string', 'number', 'number'], [window, now, byPress]),
        press: (window, now) => module.ccall('jj_guard_press', 'number', ['string', 'number'], [window, now]),
        close: (window, now, source) =>
            module.ccall('jj_guard_close', 'number', ['string', 'number', 'string'], [window, now, source]),
        key: (repeat) => module.ccall('jj_guard_key', 'number', ['number'], [repeat]),
    };
}

const fullWidth = (text) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0xff10 + Number(d)));
const rightAnswer = (v) => (v.Label1 === '+' ? Number(v.Text1) + Number(v.Text2) : Number(v.Text1) - Number(v.Text2));

// The problem as a screen reader hears it in the answer box.
const spokenProblem = (v) => `${v.Label8} ${v.Text1} ${v.Label1} ${v.Text2} =`;

const PRAISE = '您真棒!请继续出题';
const ENCOURAGEMENT = '没关系,请再试试!';

// What a control must read as: kind, start text, twips, face id and points,
// underline, colour, tip, pointer, auto-size; the practice window's rows as
// the program's design gives them, in tab order.
const practiceRows = [
    ['textbox', 'Text1', '', [360, 1560, 735, 615], 'song', 26.25, false, [0, 0, 192], '', 'none', false, '第一个数'],
    ['button', 'Command1', '出题', [360, 4080, 1335, 495], 'li', 15.75, true, null, '单击此处出题', 'brush', false, ''],
    ['textbox', 'Text2', '', [2400, 1560, 735, 615], 'song', 26.25, false, [0, 0, 192], '', 'none', false, '第二个数'],
    ['textbox', 'Text3', '', [4440, 1560, 735, 615], 'song', 26.25, false, [255, 0, 0], '', 'pen', false, '答案'],
    ['label', 'Label1', '+', [1560, 1560, 495, 495], 'hei', 21.75, false, [0, 0, 0], '', 'none', false, ''],
    ['label', 'Label2', '=', [3720, 1560, 495, 495], 'hei', 21.75, false, [0, 0, 0], '', 'none', false, ''],
    ['button', 'Command2', '确定', [2280, 4080, 1335, 495], 'li', 15.75, true, null, '单击此处判断对错', 'rulers', false, ''],
    ['button', 'Command3', '退出', [4320, 4080, 1335, 495], 'li', 15.75, true, null, '再见', 'exit', false, ''],
    ['label', 'Label3', '第一个数', [360, 1080, 855, 375], 'default', 9, false, null, '', 'none', false, ''],
    ['label', 'Label4', '第二个数', [2400, 1080, 855, 375], 'default', 9, false, null, '', 'none', false, ''],
    ['label', 'Label5', '答案', [4560, 1080, 855, 375], 'default', 9, false, null, '', 'none', false, ''],
    ['label', 'Label6', '二十以内加减法练习', [720, 240, 4860, 525], 'li', 26.25, false, [192, 0, 192], '', 'none', true, ''],
    ['label', 'Label7', '', [240, 2880, 270, 525], 'li', 26.25, false, [255, 0, 0], '', 'none', true, ''],
    ['label', 'Label8', '', [360, 2280, 2175, 615], 'song', 14.25, false, [64, 0, 0], '', 'none', false, ''],
];

const faceNames = { default: '宋体', song: '宋体', li: '隶书', hei: '黑体' };

function checkControl(control, row) {
    const [kind, name, text, [left, top, width, height], face, points, underline, colour, tip, pointer, autoSize, namedBy] = row;
    const where = `control ${name}`;
    assert.equal(control.kind, kind, where);
    assert.equal(control.name, name, where);
    assert.equal(control.text, text, where);
    assert.deepEqual(control.twips, { left, top, width, height }, where);
    // 15 twips to a pixel at 96 dpi.
    assert.deepEqual(control.px, {
        x: Math.round(left / 15), y: Math.round(top / 15),
        width: Math.round(width / 15), height: Math.round(height / 15),
    }, where);
    assert.equal(control.font.face, face, where);
    assert.equal(control.font.faceName, faceNames[face], where);
    assert.equal(control.font.points, points, where);
    assert.equal(control.font.px, Math.round((points * 4) / 3), where);
    assert.equal(control.font.underline, underline, where);
    assert.deepEqual(control.colour, colour, where);
    assert.equal(control.tip, tip, where);
    assert.equal(control.pointer, pointer, where);
    assert.equal(control.autoSize, autoSize, where);
    assert.equal(control.namedBy, namedBy, where);
}

const cases = {
    async exports() {
        const { module } = await load();
        for (const name of ['ccall', 'cwrap', 'UTF8ToString']) assert.equal(typeof module[name], 'function', name);
        // cwrap gives the same functions as ccall.
        const view = module.cwrap('jj_view', 'number', []);
        const text = module.UTF8ToString(view());
        assert.equal(JSON.parse(text).Label1, '+');
    },

    async forms() {
        const { forms } = await load();
        const f = forms();
        assert.deepEqual(f.frame, {
            twips: { left: 1485, top: 1350, width: 6420, height: 4725 },
            px: { x: 99, y: 90, width: 428, height: 315 },
        });
        assert.equal(f.textBoxCharacters, 1048576);
        assert.deepEqual(f.windowDefaultFont, { face: 'song', points: 9, px: 12 });
        assert.deepEqual(f.windowTextColour, [0, 0, 0]);
        // The faces that stand in for each face, Windows' before Debian's.
        assert.deepEqual(f.substitutes, {
            li: { windows: ['隶书', '华文隶书', '楷体', '华文楷体', '宋体'], linux: ['LXGW WenKai', 'AR PL UKai CN'] },
            song: { windows: ['宋体', '新宋体', '微软雅黑'], linux: ['AR PL UMing CN', 'Noto Serif CJK SC'] },
            hei: { windows: ['黑体', '微软雅黑', '宋体'], linux: ['WenQuanYi Zen Hei', 'Noto Sans CJK SC'] },
        });
        assert.deepEqual(Object.keys(f.forms).sort(), ['SF', 'about', 'cj']);

        const sf = f.forms.SF;
        assert.deepEqual([sf.name, sf.caption, sf.icon, sf.picture, sf.taskbarButton, sf.movable],
            ['SF', '一百以内加减法练习', 'practice', 'none', true, true]);
        assert.deepEqual(sf.background, [128, 255, 255]);
        assert.equal(sf.controls.length, practiceRows.length);
        sf.controls.forEach((control, k) => checkControl(control, practiceRows[k]));

        const cj = f.forms.cj;
        assert.deepEqual([cj.name, cj.caption, cj.icon, cj.picture, cj.taskbarButton, cj.movable],
            ['cj', '成绩', 'none', 'sky', true, true]);
        assert.deepEqual(cj.background, [192, 192, 192]);
        assert.deepEqual(cj.controls.map((c) => [c.kind, c.name, c.text, c.pointer]), [
            ['button', 'Command1', '继续做题', 'brush'],
            ['button', 'Command2', '退出', 'exit'],
            ['label', 'Label1', '', 'none'],
        ]);
        assert.deepEqual(cj.controls[1].twips, { left: 4080, top: 3840, width: 1020, height: 525 });
        assert.deepEqual(cj.controls[2].font, { face: 'li', faceName: '隶书', points: 26.25, px: 35, underline: false });
        assert.deepEqual(cj.controls[2].colour, [255, 0, 0]);

        const about = f.forms.about;
        assert.deepEqual([about.name, about.caption, about.icon, about.picture, about.taskbarButton, about.movable],
            ['about', '关于', 'none', 'none', false, false]);
        assert.deepEqual(about.background, [128, 255, 255]);
        const env = process.env;
        assert.deepEqual(about.controls.map((c) => [c.kind, c.name, c.text]), [
            ['button', 'Command1', '继续'],
            ['label', 'Label1', '作者：'],
            ['label', 'Label2', env.JIAJIAN_AUTHOR],
            ['label', 'Label3', env.JIAJIAN_MAKER],
            ['label', 'Label4', `电话：${env.JIAJIAN_PHONE}`],
            ['label', 'Label5', `E-mail:${env.JIAJIAN_EMAIL}`],
            ['label', 'Label6', '二十以内加减法练习'],
        ]);
        for (const label of about.controls.slice(1, 6)) {
            assert.deepEqual(label.font, { face: 'hei', faceName: '黑体', points: 15.75, px: 21, underline: false }, label.name);
        }
        assert.deepEqual(about.controls[6].twips, { left: 480, top: 240, width: 4860, height: 525 });
        assert.equal(about.controls[6].autoSize, true);
        // Read twice, the texts are the same: nothing is used up.
        assert.deepEqual(forms(), f);
    },

    async drill() {
        const m = await load();
        m.newRun();
        const start = {
            Label1: '+', Label7: '', Label8: '', Text1: '', Text2: '', Text3: '', focusAnswer: false, description: '',
        };
        assert.deepEqual(m.view(), start);
        assert.equal(m.anyProblemSet(), 0);

        // 确定 before any problem judges nothing.
        m.setText('Text3', '0');
        m.checkAnswer();
        assert.deepEqual(m.view(), { ...start, Text3: '0' });

        m.newProblem();
        const first = m.view();
        assert.equal(first.Label8, '第 1题');
        assert.equal(first.Label7, '');
        assert.equal(first.Text3, '', 'the answer box is emptied');
        assert.equal(first.focusAnswer, true);
        assert.match(first.description, /^第 1题 (1?[0-9]|20) [+-] (1?[0-9]|20) =$/);
        assert.equal(first.description, spokenProblem(first), 'the answer box is described by the problem');
        assert.equal(m.view().focusAnswer, false, 'reading the view clears the focus request');
        assert.equal(m.anyProblemSet(), 1);

        // A wrong answer: encouragement, the box emptied, the focus back in it.
        m.setText('Text3', String(rightAnswer(first) + 1));
        m.checkAnswer();
        assert.deepEqual(m.view(), {
            ...first, Label7: ENCOURAGEMENT, Text3: '', focusAnswer: true,
            description: `${ENCOURAGEMENT} ${spokenProblem(first)}`,
        });

        // The right answer as a Chinese input method types it, full-width
        // digits and an ideographic space, with the first number overtyped:
        // the problem's numbers are the drill's, not the box's.
        m.setText('Text1', '99');
        const typed = `\u3000${fullWidth(String(rightAnswer(first)))}`;
        m.setText('Text3', typed);
        m.checkAnswer();
        const overtyped = { ...first, Text1: '99' };
        assert.deepEqual(m.view(), {
            ...overtyped, Label7: PRAISE, Text3: typed, focusAnswer: false,
            description: `${PRAISE} ${spokenProblem(overtyped)}`,
        });

        // 确定 again praises again and counts nothing more.
        m.checkAnswer();
        assert.equal(m.view().Label7, PRAISE);
        assert.equal(m.report().right, ' 1');

        m.newProblem();
        const second = m.view();
        assert.equal(second.Label8, '第 2题');
        assert.equal(second.Label7, '', 'a new problem clears the verdict');
        assert.equal(second.description, spokenProblem(second), 'and the description with it');

        // A megabyte answer: zeros in front of the right one.
        const long = '0'.repeat(1 << 20) + String(rightAnswer(second));
        m.setText('Text3', long);
        m.checkAnswer();
        const judged = m.view();
        assert.equal(judged.Label7, PRAISE);
        assert.equal(judged.Text3.length, long.length);
        assert.deepEqual(m.report().right, ' 2');

        // A names no text box: nothing changes.
        m.setText('Label1', '-');
        m.setText('Label7', 'x');
        assert.deepEqual(m.view(), { ...judged, focusAnswer: false });

        // A fresh run starts from the beginning.
        m.newRun();
        assert.deepEqual(m.view(), start);
        assert.equal(m.anyProblemSet(), 0);
        assert.equal(m.report().total, ' 0');
        m.newProblem();
        assert.equal(m.view().Label8, '第 1题');
    },

    async draws() {
        const m = await load();
        m.newRun();
        const problems = new Set();
        const signs = new Set();
        for (let k = 1; k <= 400; ++k) {
            m.newProblem();
            const v = m.view();
            assert.equal(v.Label8, `第 ${k}题`);
            const a = Number(v.Text1);
            const b = Number(v.Text2);
            assert.match(v.Text1, /^(1?[0-9]|20)$/);
            assert.match(v.Text2, /^(1?[0-9]|20)$/);
            assert.ok(a >= b && a + b <= 20, `${a} ${v.Label1} ${b}`);
            assert.ok(v.Label1 === '+' || v.Label1 === '-', v.Label1);
            problems.add(`${a}${v.Label1}${b}`);
            signs.add(v.Label1);
        }
        // 121 problems of each sign are possible; a clock-seeded source
        // shows many of them in 400 draws.
        assert.equal(signs.size, 2);
        assert.ok(problems.size > 60, `only ${problems.size} different problems`);
    },

    async report() {
        const m = await load();
        m.newRun();
        assert.deepEqual(m.report(), {
            total: ' 0', right: ' 0', wrong: ' 0', score: ' 0',
            lines: ['         您的成绩为:', '     ----------------', '  总计:  0', '  正确:  0', '  错误:  0', '  得分:  0', '', ''],
            readOut: [true, false, true, true, true, true, false, false],
            rating: '  请继续努力!',
            spoken: '您的成绩为: 总计:  0 正确:  0 错误:  0 得分:  0 请继续努力!',
        });
        // Three problems, one answered right: 33 (the whole part of 33.3).
        const answer = (right) => {
            m.newProblem();
            m.setText('Text3', String(rightAnswer(m.view()) + (right ? 0 : 3)));
            m.checkAnswer();
        };
        for (const right of [true, false, false]) answer(right);
        assert.deepEqual(m.report(), {
            total: ' 3', right: ' 1', wrong: ' 2', score: ' 33',
            lines: ['         您的成绩为:', '     ----------------', '  总计:  3', '  正确:  1', '  错误:  2', '  得分:  33', '', ''],
            readOut: [true, false, true, true, true, true, false, false],
            rating: '  请继续努力!',
            spoken: '您的成绩为: 总计:  3 正确:  1 错误:  2 得分:  33 请继续努力!',
        });
        // Two more right: 3 of 5 is 60, the least score of the next rating.
        answer(true);
        answer(true);
        let r = m.report();
        assert.deepEqual([r.total, r.right, r.wrong, r.score, r.rating], [' 5', ' 3', ' 2', ' 60', '  请更进一步!']);
        assert.equal(r.lines[5], '  得分:  60');
        // Five of five in a fresh run.
        m.newRun();
        for (let k = 0; k < 5; ++k) answer(true);
        r = m.report();
        assert.deepEqual([r.total, r.right, r.wrong, r.score, r.rating], [' 5', ' 5', ' 0', ' 100', '祝贺您得了满分!']);
        assert.equal(r.spoken, '您的成绩为: 总计:  5 正确:  5 错误:  0 得分:  100 祝贺您得了满分!');
        // Reading the report changes nothing.
        assert.deepEqual(m.report(), r);
    },

    // The double-click guard through the C interface: the rows a pupil meets,
    // each a list of [time, event, window, expected answer].
    async guard() {
        const m = await load();
        const ACT = 1;
        const IGNORED = 0;
        const UNKNOWN = -1;
        const rows = {
            'a double click on the button of the window before': [
                [0, 'appeared', 'SF'],
                [60, 'press', 'SF', IGNORED], [400, 'press', 'SF', IGNORED],
                [550, 'press', 'SF', IGNORED, 'inside the added quarter'],
                [624.9, 'press', 'SF', IGNORED], [625, 'press', 'SF', ACT], [700, 'press', 'SF', ACT],
            ],
            'a press stamped before the window appeared': [[100, 'appeared', 'cj'], [90, 'press', 'cj', IGNORED]],
            'a double click on the close box of the window above': [
                [0, 'appeared', 'SF'], [5000, 'other', 'SF'],
                [5060, 'close pointer', 'SF', IGNORED], [5400, 'close pointer', 'SF', IGNORED],
                [5550, 'close unknown', 'SF', IGNORED], [5700, 'close pointer', 'SF', ACT],
            ],
            'keys, the keyboard and closes from outside act at once': [
                [0, 'appeared', 'cj'], [10, 'close keyboard', 'cj', ACT], [20, 'close outside', 'cj', ACT],
                [30, 'key', null, ACT], [40, 'held key', null, IGNORED], [50, 'press', 'cj', IGNORED],
            ],
            'one click on an inactive window and on its close box': [
                [0, 'appeared', 'SF'], [5000, 'by press', 'SF'], [5000, 'press', 'SF', ACT],
                [5120, 'close pointer', 'SF', ACT],
            ],
            'a press that activates a window that has just appeared': [
                [0, 'appeared', 'SF'], [300, 'by press', 'SF'], [300, 'press', 'SF', IGNORED],
            ],
            'each window its own guard': [
                [0, 'appeared', 'about'], [1000, 'appeared', 'cj'],
                [1060, 'press', 'cj', IGNORED], [1060, 'press', 'about', ACT], [1060, 'close pointer', 'about', ACT],
            ],
            'a new run starts every guard afresh': [[0, 'appeared', 'SF'], [10, 'new run'], [20, 'press', 'SF', ACT]],
            'a window or source the page has not': [
                [0, 'press', 'SF2', UNKNOWN], [0, 'close pointer', 'results', UNKNOWN],
                [0, 'close mouse', 'SF', UNKNOWN], [0, 'press', null, UNKNOWN],
            ],
        };
        for (const [name, steps] of Object.entries(rows)) {
            m.newRun();
            for (const [at, event, window, expected, why] of steps) {
                const where = `${name}: ${event} ${window} at ${at} ms${why ? ` (${why})` : ''}`;
                let got;
                if (event === 'appeared') m.appeared(window, at);
                else if (event === 'other') m.activated(window, at, 0);
                else if (event === 'by press') m.activated(window, at, 1);
                else if (event === 'new run') m.newRun();
                else if (event === 'press') got = m.press(window, at);
                else if (event.startsWith('close ')) got = m.close(window, at, event.slice('close '.length));
                else if (event === 'key') got = m.key(0);
                else if (event === 'held key') got = m.key(1);
                else throw new Error(`no event ${event}`);
                if (expected !== undefined) assert.equal(got, expected, where);
            }
        }
    },
};

const run = cases[caseName];
if (!run) {
    console.error(`unknown case "${caseName}"; the cases are ${Object.keys(cases).join(', ')}`);
    process.exit(2);
}
run().then(
    () => console.log(`${caseName}: passed`),
    (error) => {
        console.error(error);
        process.exit(1);
    },
);
