// Times the browser module under node, as the page calls it: the first
// jj_forms of a freshly loaded module (every control's twips, points and
// colours written as numbers), and the drill's 出题 and 确定 in WebAssembly.
// Prints figures; asserts nothing.
//
//   node --no-experimental-fetch bench/web_numbers.js build/web/windows/web/jiajian.js build/web/windows/web/jiajian.wasm
//        [--starts N] [--problems N]
//
// --starts: fresh node processes, each loading the module once and timing
// its first and second jj_forms (default 9). --problems: 出题 then 确定 with a
// typed answer, that many times in one module (default 1000000), timed as
// 出题 alone, 确定 alone (right and wrong answers alike) and both.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

const [modulePath, wasmPath] = process.argv.slice(2).filter((a, k, all) => !a.startsWith('--') && !(all[k - 1] || '').startsWith('--'));
const now = () => Number(process.hrtime.bigint()) / 1e6;  // ms

async function load() {
    const source = fs.readFileSync(modulePath, 'utf8');
    const createJiajian = new Function(`${source}\nreturn createJiajian;`)();
    return createJiajian({ wasmBinary: fs.readFileSync(wasmPath) });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `median ${median(xs).toFixed(2)}, ${Math.min(...xs).toFixed(2)}-${Math.max(...xs).toFixed(2)}`;

async function child() {
    const t0 = now();
    const module = await load();
    const t1 = now();
    const first = module.ccall('jj_forms', 'string', [], []);
    const t2 = now();
    module.ccall('jj_forms', 'string', [], []);
    const t3 = now();
    const count = (v) => (typeof v === 'number' ? 1 : v && typeof v === 'object' ? Object.values(v).reduce((n, x) => n + count(x), 0) : 0);
    const numbers = count(JSON.parse(first));
    process.stdout.write(JSON.stringify({ load: t1 - t0, first: t2 - t1, second: t3 - t2, numbers }));
}

async function drill(problems) {
    const module = await load();
    module.ccall('jj_new_run', null, [], []);
    const setText = module.cwrap('jj_set_text', null, ['string', 'string']);
    const view = () => JSON.parse(module.ccall('jj_view', 'string', [], []));
    // Answers typed beforehand: the right one every other time, read from the
    // problem after 出题 outside the timed spans.
    let newProblem = 0, checkAnswer = 0;
    for (let k = 0; k < problems; ++k) {
        let t = now();
        module._jj_new_problem();
        newProblem += now() - t;
        let answer = '0';
        if (k % 2 === 0) {
            const v = view();
            answer = String(v.Label1 === '+' ? Number(v.Text1) + Number(v.Text2) : Number(v.Text1) - Number(v.Text2));
        }
        setText('Text3', answer);
        t = now();
        module._jj_check_answer();
        checkAnswer += now() - t;
    }
    const report = JSON.parse(module.ccall('jj_report', 'string', [], []));
    return { newProblem, checkAnswer, report };
}

async function main() {
    if (process.argv.includes('--child')) return child();
    const starts = option('--starts', 9);
    const problems = option('--problems', 1000000);
    const runs = [];
    for (let k = 0; k < starts; ++k) {
        const out = execFileSync(process.execPath, ['--no-experimental-fetch', __filename, modulePath, wasmPath, '--child']);
        runs.push(JSON.parse(out));
    }
    console.log(`module ${modulePath} + ${wasmPath} (${fs.statSync(wasmPath).size} bytes of wasm)`);
    console.log(`load and instantiate, ms: ${spread(runs.map((r) => r.load))}`);
    console.log(`first jj_forms (${runs[0].numbers} numbers), ms: ${spread(runs.map((r) => r.first))}`);
    console.log(`second jj_forms, ms: ${spread(runs.map((r) => r.second))}`);
    if (problems > 0) {
        const d = await drill(problems);
        const us = (ms) => ((ms * 1000) / problems).toFixed(2);
        console.log(`${problems} problems: 出题 ${(d.newProblem / 1000).toFixed(2)} s (${us(d.newProblem)} us each), ` +
                    `确定 ${(d.checkAnswer / 1000).toFixed(2)} s (${us(d.checkAnswer)} us each), ` +
                    `both ${((d.newProblem + d.checkAnswer) / 1000).toFixed(2)} s; report ${d.report.total.trim()} set, ` +
                    `${d.report.right.trim()} right`);
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
