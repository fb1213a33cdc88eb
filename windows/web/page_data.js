// Run by the build under node: asks the drill module (built for node from
// the same objects as the page's) for what the page is built from, so the
// page carries it from the start and the fonts hold what each face shows.
//
//   FORMS  the forms, exactly as jj_forms gives them;
//   TEXTS  every text the drill writes into a window, by window and control
//          ("report" for the lines written on 成绩 itself), found by driving
//          the drill as a pupil would: problems set, answers tried until
//          one is praised or left wrong, reports after runs of every
//          outcome up to ten problems.
//
// usage: node page_data.js MODULE.js FORMS.json TEXTS.json
'use strict';

const fs = require('fs');

const RUNS_UP_TO = 10; // problems in a run; every right/wrong split of each

async function main(argv) {
  if (argv.length !== 3) throw new Error('usage: node page_data.js MODULE.js FORMS.json TEXTS.json');
  const [modulePath, formsPath, textsPath] = argv;
  const module = await require(require('path').resolve(modulePath))();
  const call = (name, ...args) => module.ccall(name, 'string', args.map(() => 'string'), args);
  const json = (name) => JSON.parse(call(name));
  const forms = call('jj_forms');
  JSON.parse(forms); // it must be whole JSON

  const shown = { SF: {}, cj: { Label1: new Set(), report: new Set() } };
  const note = (window, control, text) => {
    if (typeof text !== 'string') return;
    (shown[window][control] = shown[window][control] || new Set()).add(text);
  };
  const view = () => {
    const texts = json('jj_view');
    for (const [control, text] of Object.entries(texts)) note('SF', control, text);
    return texts;
  };
  const answer = (text) => {
    module.ccall('jj_set_text', null, ['string', 'string'], ['Text3', text]);
    module.ccall('jj_check_answer', null, [], []);
    return view();
  };
  const praised = new Set(); // the verdict for a right answer: the one that stays on another try
  const solve = () => {
    // Every answer within twenty, until the drill keeps one.
    for (let n = 0; n <= 20; ++n) {
      const after = answer(String(n));
      if (after.Text3 === String(n)) { praised.add(after.Label7); return; }
    }
    throw new Error('no answer from 0 to 20 was taken for ' + JSON.stringify(view()));
  };

  for (let total = 1; total <= RUNS_UP_TO; ++total) {
    for (let right = 0; right <= total; ++right) {
      module.ccall('jj_new_run', null, [], []);
      view();
      for (let n = 0; n < total; ++n) {
        module.ccall('jj_new_problem', null, [], []);
        view();
        if (n < right) solve();
        else answer('x');
      }
      const report = json('jj_report');
      for (const line of report.lines) note('cj', 'report', line);
      note('cj', 'Label1', report.rating);
    }
  }
  if (praised.size !== 1) throw new Error('right answers were met by ' + JSON.stringify([...praised]));

  const texts = {};
  for (const [window, controls] of Object.entries(shown)) {
    texts[window] = {};
    for (const [control, set] of Object.entries(controls)) texts[window][control] = [...set].sort();
  }
  fs.writeFileSync(formsPath, forms + '\n');
  fs.writeFileSync(textsPath, JSON.stringify(texts, null, 1) + '\n');
}

main(process.argv.slice(2)).catch((error) => {
  console.error('page_data.js: ' + (error && error.stack || error));
  process.exit(1);
});
