// Runs the built page's program under node, without a browser: each case
// puts a DEFS.CON (or none) in a one-file store, answers every key wait
// with a key, and checks the exit code, NAMES.H and the warning under the
// screen. Usage: node tests/web/node_run.js build/web/page
'use strict';
const assert = require('assert');
const path = require('path');

const folder = path.resolve(process.argv[2] || 'build/web/page');
const createKorvidal = require(path.join(folder, 'korvidal.js'));
const K = require(path.join(folder, 'korvidal-host.js'));

const HEADER = '// This names.h file created using KORVIDAL\r\n' +
  '// Be careful when changing this file - it is parsed by Editart and Build.\r\n';
const C = { code: 'KeyC', key: 'c', keyCode: 67 };
const X = { code: 'KeyX', key: 'x', keyCode: 88 };

// name, DEFS.CON (null: none), the key for each wait, exit code, NAMES.H
// (null: not opened), whether the line-end warning is shown.
const CASES = [
  ['converts', 'define A 1\r\ndefine B 2\r\n', [C], 0, HEADER + '#define A 1\r\n#define B 2\r\n', false],
  ['x quits', 'define A 1\r\n', [X], 0, null, false],
  ['no DEFS.CON', null, [C, C], 53, null, false],
  ['empty DEFS.CON', '', [C, C], 62, HEADER, false],
  ['LF line ends', 'define A 1\ndefine B 2\n', [C], 0, HEADER + '#define A 1define B 2\r\n', true],
];

(async () => {
  let keys = [];
  let notices = [];
  const host = new K.PageHost({
    draw: () => {},
    notice: (line) => notices.push(line),
    setWaiting: (waiting) => {
      if (!waiting) return;
      const key = keys.shift();
      assert.ok(key, 'a key wait the case has no key for');
      setTimeout(() => host.pushKey(Object.assign({ down: true, modifiers: 0 }, key)), 0);
    },
  });
  const program = await createKorvidal({ page: host });
  let failed = 0;
  for (const [name, defs, caseKeys, exitCode, names, warns] of CASES) {
    keys = caseKeys.slice();
    notices = [];
    host.discardKeys();
    host.store = new K.OneFileStore(new Blob([defs === null ? '' : defs]));
    if (defs === null) host.store.files.clear();
    try {
      const code = await program.ccall('korvidal_web_run', 'number', [], [], { async: true });
      const written = host.store.writtenBytes();
      assert.strictEqual(code, exitCode, 'exit code');
      assert.strictEqual(written && Buffer.from(written.slice(0, written.length)).toString('latin1'), names, 'NAMES.H');
      assert.strictEqual(notices.some((line) => line.includes('LF line ends')), warns, 'the line-end warning');
      assert.ok(!notices.some((line) => line.includes('unix2dos')), 'no unix2dos on the page');
      assert.strictEqual(keys.length, 0, 'every key used');
      console.log('ok - ' + name);
    } catch (error) {
      failed += 1;
      console.log('not ok - ' + name + ': ' + error.message);
    }
  }
  process.exit(failed === 0 ? 0 : 1);
})();
