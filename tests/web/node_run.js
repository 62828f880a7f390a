// Runs the built page's program under node, without a browser: each case
// gives the program a store (the one chosen file, or a folder made in
// memory that behaves as a browser's folder does, faults included),
// answers every key wait with a key, and checks the exit code, NAMES.H and
// the warning under the screen. Usage: node tests/web/node_run.js build/web/page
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

function refused(name) {
  return new DOMException('refused', name);
}

// A folder as the browser's folder handles give it: names matched exactly,
// a file written through a writable that puts its bytes in place at the
// close. `faults` makes one kind of request fail: {writable: NAME} when a
// file is opened for writing, {write: NAME} at every write.
class MemoryFolder {
  constructor(files, faults = {}) {
    this.name = 'mod';
    this.files = new Map(Object.entries(files).map(([name, text]) => [name, Buffer.from(text, 'latin1')]));
    this.faults = faults;
  }

  async *keys() {
    for (const name of Array.from(this.files.keys())) yield name;
  }

  async getFileHandle(name, options = {}) {
    if (!this.files.has(name)) {
      if (!options.create) throw refused('NotFoundError');
      this.files.set(name, Buffer.alloc(0));
    }
    const folder = this;
    return {
      name: name,
      async getFile() {
        return new Blob([folder.files.get(name)]);
      },
      async createWritable(writeOptions) {
        if (folder.faults.writable) throw refused(folder.faults.writable);
        let content = writeOptions && writeOptions.keepExistingData ? Buffer.from(folder.files.get(name)) : Buffer.alloc(0);
        return {
          async write(chunk) {
            if (folder.faults.write) throw refused(folder.faults.write);
            const end = chunk.position + chunk.data.length;
            if (end > content.length) content = Buffer.concat([content, Buffer.alloc(end - content.length)]);
            content.set(chunk.data, chunk.position);
          },
          async truncate(length) {
            content = content.subarray(0, length);
          },
          async close() {
            folder.files.set(name, content);
          },
          async abort() {},
        };
      },
    };
  }

  text(name) {
    return this.files.has(name) ? this.files.get(name).toString('latin1') : null;
  }
}

function oneFile(defs) {
  return () => {
    const store = new K.OneFileStore(new Blob([defs === null ? '' : defs]));
    if (defs === null) store.files.clear();
    return store;
  };
}

function inFolder(files, faults) {
  return () => new K.FolderStore(new MemoryFolder(files, faults));
}

const DEFS = 'define A 1\r\ndefine B 2\r\n';
const NAMES = HEADER + '#define A 1\r\n#define B 2\r\n';

// name, the store, the key for each wait, exit code, NAMES.H from the link
// (null: no link), whether the line-end warning is shown, and for a folder
// the files it holds at the end.
const CASES = [
  ['converts', oneFile(DEFS), [C], 0, NAMES, false],
  ['x quits', oneFile('define A 1\r\n'), [X], 0, null, false],
  ['no DEFS.CON', oneFile(null), [C, C], 53, null, false],
  ['empty DEFS.CON', oneFile(''), [C, C], 62, HEADER, false],
  ['LF line ends', oneFile('define A 1\ndefine B 2\n'), [C], 0, HEADER + '#define A 1define B 2\r\n', true],
  ['a folder: defs.con and names.h in lower case, the old names.h cut',
    inFolder({ 'defs.con': DEFS, 'names.h': 'old '.repeat(300) }), [C], 0, NAMES, false,
    { 'defs.con': DEFS, 'names.h': NAMES }],
  ['a folder without DEFS.CON', inFolder({ 'other.txt': DEFS }), [C, C], 53, null, false, { 'other.txt': DEFS }],
  ['a folder that refuses writing', inFolder({ 'DEFS.CON': DEFS }, { writable: 'NotAllowedError' }), [C, C], 75, null,
    false, { 'DEFS.CON': DEFS, 'NAMES.H': '' }],
  ['a folder whose quota is full', inFolder({ 'DEFS.CON': DEFS }, { write: 'QuotaExceededError' }), [C, C], 61, '',
    false, { 'DEFS.CON': DEFS, 'NAMES.H': '' }],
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
  for (const [name, makeStore, caseKeys, exitCode, names, warns, folderFiles] of CASES) {
    keys = caseKeys.slice();
    notices = [];
    host.discardKeys();
    host.store = makeStore();
    try {
      const code = await program.ccall('korvidal_web_run', 'number', [], [], { async: true });
      const written = host.store.writtenBytes();
      assert.strictEqual(code, exitCode, 'exit code');
      const bytes = written && Buffer.from(await written.toBlob('text/plain').arrayBuffer()).toString('latin1');
      assert.strictEqual(bytes, names, 'NAMES.H');
      assert.strictEqual(notices.some((line) => line.includes('LF line ends')), warns, 'the line-end warning');
      assert.ok(!notices.some((line) => line.includes('unix2dos')), 'no unix2dos on the page');
      assert.strictEqual(keys.length, 0, 'every key used');
      if (folderFiles) {
        const held = Object.fromEntries(Array.from(host.store.folder.files.keys()).map((n) => [n, host.store.folder.text(n)]));
        assert.deepStrictEqual(held, folderFiles, 'the folder');
      }
      console.log('ok - ' + name);
    } catch (error) {
      failed += 1;
      console.log('not ok - ' + name + ': ' + error.message);
    }
  }
  process.exit(failed === 0 ? 0 : 1);
})();
