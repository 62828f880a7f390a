// The page around the program: the file input, the drop, the folder
// button, the screen and its keys, the two buttons, the link to NAMES.H,
// the notices and the live region. The program itself is korvidal.js
// (createKorvidal); the stores and the key queue are korvidal-host.js.
(function () {
  'use strict';

  const K = window.KorvidalHost;
  const screen = document.getElementById('screen');
  const input = document.getElementById('defs');
  const folderButton = document.getElementById('folder');
  const convertButton = document.getElementById('convert');
  const quitButton = document.getElementById('quit');
  const notices = document.getElementById('notice');
  const log = document.getElementById('log');
  const status = document.getElementById('status');
  const keyRow = document.querySelector('.keys');

  const ROWS = 25;
  const COLUMNS = 80;
  // The live region keeps this many lines; older ones have been read out.
  const LOG_LINES = 50;

  let ready = null;  // the program, once started
  let running = false;
  let namesUrl = null;

  function say(text) {
    const line = document.createElement('p');
    line.textContent = text;
    notices.appendChild(line);
  }

  function setStatus(text) {
    status.textContent = text;
  }

  // ---- the screen ----

  function blankScreen() {
    const row = ' '.repeat(COLUMNS);
    return Array(ROWS).fill(row).join('\n');
  }

  // The rows as text, the cell under the cursor in an element of its own
  // that the style marks; the text stays the same either way.
  function draw(rows, cursorRow, cursorColumn, cursorVisible, newLines) {
    if (!cursorVisible) {
      screen.textContent = rows;
    } else {
      const at = (cursorRow - 1) * (COLUMNS + 1) + (cursorColumn - 1);
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = rows.charAt(at);
      screen.replaceChildren(rows.slice(0, at), cursor, rows.slice(at + 1));
    }
    if (newLines) {
      for (const text of newLines.split('\n')) {
        const line = document.createElement('div');
        line.textContent = text;
        log.appendChild(line);
      }
      while (log.childElementCount > LOG_LINES) log.firstElementChild.remove();
    }
  }

  function setWaiting(waiting) {
    screen.dataset.state = waiting ? 'key-wait' : 'running';
    setStatus(waiting ? 'KORVIDAL waits for a key.' : 'KORVIDAL is running.');
  }

  const host = new K.PageHost({ draw: draw, notice: say, setWaiting: setWaiting });

  // ---- keys ----

  function modifiersOf(event) {
    let bits = 0;
    if (event.shiftKey) bits |= 1;
    if (event.ctrlKey) bits |= 2;
    if (event.altKey) bits |= 4;
    if (event.getModifierState && event.getModifierState('AltGraph')) bits |= 8;
    return bits;
  }

  // Keys the browser keeps for itself: Tab moves the focus on (the screen
  // never traps it), and the reload, full-screen and developer keys, and
  // every key with the system key, stay the browser's.
  function browsersKey(event) {
    if (event.metaKey) return true;
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) return true;
    return event.key === 'F5' || event.key === 'F11' || event.key === 'F12';
  }

  function onKey(event) {
    if (browsersKey(event) || event.isComposing) return;
    event.preventDefault();
    if (!running) return;
    host.pushKey({
      down: event.type === 'keydown',
      keyCode: event.keyCode,
      modifiers: modifiersOf(event),
      code: event.code,
      key: event.key,
    });
  }

  screen.addEventListener('keydown', onKey);
  screen.addEventListener('keyup', onKey);

  // A button is a key pressed and let go: Enter for Convert, X for Quit.
  // The focus goes back to the screen, where the next key goes.
  function pressKey(code, key, keyCode) {
    if (!running) return;
    host.pushKey({ down: true, keyCode: keyCode, modifiers: 0, code: code, key: key });
    host.pushKey({ down: false, keyCode: keyCode, modifiers: 0, code: code, key: key });
    screen.focus();
  }

  convertButton.addEventListener('click', () => pressKey('Enter', 'Enter', 13));
  quitButton.addEventListener('click', () => pressKey('KeyX', 'x', 88));

  // ---- runs ----

  function removeLink() {
    const old = document.getElementById('names');
    if (old) old.remove();
    if (namesUrl) URL.revokeObjectURL(namesUrl);
    namesUrl = null;
  }

  function offerNames(bytes) {
    namesUrl = URL.createObjectURL(bytes.toBlob('text/plain'));
    const link = document.createElement('a');
    link.id = 'names';
    link.download = 'NAMES.H';
    link.href = namesUrl;
    link.textContent = 'Save NAMES.H (' + bytes.length + ' bytes)';
    keyRow.appendChild(link);
  }

  async function run(store) {
    if (running) {
      say('KORVIDAL is still running: end that run first (X quits).');
      return;
    }
    running = true;
    removeLink();
    notices.replaceChildren();
    delete screen.dataset.exitCode;
    screen.dataset.state = 'running';
    setStatus('KORVIDAL is running.');
    host.discardKeys();
    host.store = store;
    screen.focus();
    let code;
    try {
      const program = await ready;
      code = await program.ccall('korvidal_web_run', 'number', [], [], { async: true });
    } catch (error) {
      say('KORVIDAL stopped with a fault of its own: ' + error + '. Reload the page to start again.');
      code = -1;
    }
    host.store = null;
    running = false;
    const written = store.writtenBytes();
    if (written) offerNames(written);
    screen.dataset.exitCode = String(code);
    screen.dataset.state = 'ended';
    setStatus('KORVIDAL has ended (exit code ' + code + '). Choose a file to run it again.');
  }

  function runFile(file) {
    if (!ready) return;
    if (file.size > K.LARGEST_FILE) {
      say('This file is ' + file.size + ' bytes long, larger than the page can hold (' + K.LARGEST_FILE +
          ' bytes); convert it with the KORVIDAL program instead.');
      return;
    }
    run(new K.OneFileStore(file));
  }

  input.addEventListener('change', () => {
    const file = input.files && input.files[0];
    // The same file may be chosen again for the next run.
    input.value = '';
    if (file) runFile(file);
  });

  // ---- dropping a file ----

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });

  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const transfer = event.dataTransfer;
    if (!transfer) return;
    const items = Array.from(transfer.items || []).filter((item) => item.kind === 'file');
    const folder = items.some((item) => {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      return entry && entry.isDirectory;
    });
    if (transfer.files.length !== 1 || folder) {
      say('The page takes one file: drop DEFS.CON alone (or open a folder with the folder button).');
      return;
    }
    runFile(transfer.files[0]);
  });

  // ---- a folder ----

  if (typeof window.showDirectoryPicker === 'function') {
    folderButton.hidden = false;
    folderButton.addEventListener('click', async () => {
      let directory;
      try {
        directory = await window.showDirectoryPicker({ mode: 'readwrite' });
      } catch (error) {
        if (error && error.name === 'AbortError') return;
        say('The folder could not be opened: ' + error + '.');
        return;
      }
      run(new K.FolderStore(directory));
    });
  }

  // ---- start ----

  screen.textContent = blankScreen();
  if (typeof WebAssembly !== 'object' || typeof window.createKorvidal !== 'function') {
    say('This browser cannot run WebAssembly, which the page needs: use a newer browser, or the KORVIDAL program.');
    setStatus('KORVIDAL cannot run in this browser.');
    return;
  }
  ready = window.createKorvidal({ page: host });
  ready.catch((error) => say('This browser could not start KORVIDAL: ' + error + '.'));
})();
