// The page's side of KORVIDAL's web host, without the page itself: the
// file stores the program's files live in (the one chosen file, or a folder
// the user opened), the queue of key events, and the object the program
// calls (`page`), which hands screen drawings, notices and the waiting
// state on to the page. It runs in a browser and, for a check without one,
// in node.
(function (global) {
  'use strict';

  // Bytes are read from a file in slices of this size; each request of the
  // program is answered from the slice at once where it can be. Each slice
  // is a round trip to the browser's file reader: fewer, larger slices
  // read a large file faster (a 64 MiB file: 0.8 s in 1 MiB slices, 0.3 s
  // in 8 MiB ones), for a little more memory.
  const READ_SLICE = 8 << 20;
  // A file being written grows by pieces of this size, so that growing
  // never copies what is written.
  const PIECE = 1 << 20;
  // The largest DEFS.CON the page takes.
  const LARGEST_FILE = 1024 * 1024 * 1024;

  function failure(name, message) {
    const error = new Error(message || name);
    error.name = name;
    return error;
  }

  // The bytes of a file being written, in pieces: written at a position,
  // cut to a length, given back as a Blob. A file is written from its
  // start on, so the pieces behind the position are handed to Blobs as the
  // writing goes on (the browser keeps a Blob's bytes outside the page's
  // memory), and only the pieces still being written are the page's.
  class PieceBytes {
    constructor() {
      this.done = [];  // Blobs of the bytes before doneLength
      this.doneLength = 0;
      this.pieces = [];  // the bytes from doneLength on
      this.length = 0;
    }

    // Calls `step(piece, offset, done, count)` for each run of `length`
    // bytes from `position` on that lies in one piece.
    eachRun(position, length, step) {
      if (position < this.doneLength) throw failure('NotReadableError', 'bytes already handed over');
      let done = 0;
      while (done < length) {
        const at = position - this.doneLength + done;
        const offset = at % PIECE;
        const count = Math.min(PIECE - offset, length - done);
        step(this.pieces[Math.floor(at / PIECE)], offset, done, count);
        done += count;
      }
    }

    write(position, bytes) {
      const end = position + bytes.length;
      while (this.doneLength + this.pieces.length * PIECE < end) this.pieces.push(new Uint8Array(PIECE));
      this.eachRun(position, bytes.length, (piece, offset, done, count) =>
        piece.set(bytes.subarray(done, done + count), offset));
      this.length = Math.max(this.length, end);
      while (this.pieces.length > 1 && end >= this.doneLength + 2 * PIECE) {
        this.done.push(new Blob([this.pieces.shift()]));
        this.doneLength += PIECE;
      }
    }

    cut(length) {
      if (length >= this.length) return;
      this.length = length;
      if (length < this.doneLength) {
        this.done = [new Blob(this.done).slice(0, length)];
        this.doneLength = length;
        this.pieces = [];
        return;
      }
      const kept = length - this.doneLength;
      this.pieces.length = Math.ceil(kept / PIECE);
      const last = this.pieces[this.pieces.length - 1];
      if (last) last.fill(0, kept % PIECE || PIECE);
    }

    read(position, into) {
      const count = Math.max(0, Math.min(into.length, this.length - position));
      this.eachRun(position, count, (piece, offset, done, run) => into.set(piece.subarray(offset, offset + run), done));
      return count;
    }

    // The bytes as a Blob; the pieces are given up, since the Blob holds
    // the bytes from then on.
    toBlob(type) {
      const kept = this.length - this.doneLength;
      const parts = this.done.concat(this.pieces.map((piece, i) =>
        i === this.pieces.length - 1 ? piece.subarray(0, kept - i * PIECE) : piece));
      const blob = new Blob(parts, { type: type });
      this.done = [blob];
      this.doneLength = this.length;
      this.pieces = [];
      return blob;
    }
  }

  // Reads a Blob (a chosen File, or a folder's file) slice by slice from a
  // position that moves on with each read.
  class BlobReader {
    constructor(blob) {
      this.blob = blob;
      this.position = 0;
      this.slice = null;
      this.sliceStart = 0;
    }

    // Copies what the slice holds at the position into `into`; -1 when it
    // holds nothing there.
    fromSlice(into) {
      if (this.position >= this.blob.size) return 0;
      const offset = this.position - this.sliceStart;
      if (!this.slice || offset < 0 || offset >= this.slice.length) return -1;
      const count = Math.min(into.length, this.slice.length - offset);
      into.set(this.slice.subarray(offset, offset + count));
      this.position += count;
      return count;
    }

    read(into) {
      const count = this.fromSlice(into);
      if (count >= 0) return count;
      const start = this.position;
      const end = Math.min(this.blob.size, start + Math.max(READ_SLICE, into.length));
      return this.blob.slice(start, end).arrayBuffer().then((buffer) => {
        this.slice = new Uint8Array(buffer);
        this.sliceStart = start;
        return this.fromSlice(into);
      });
    }
  }

  // Reads a file the program wrote, from a position that moves on.
  class BytesReader {
    constructor(bytes) {
      this.bytes = bytes;
      this.position = 0;
    }

    read(into) {
      const count = this.bytes.read(this.position, into);
      this.position += count;
      return count;
    }
  }

  function writeName(name, view) {
    const bytes = new TextEncoder().encode(name);
    const count = Math.min(bytes.length, view.length);
    view.set(bytes.subarray(0, count));
    return count;
  }

  // What both stores share: the handles of open files, and the bytes
  // written to the last file opened for writing, for the page's link.
  class Store {
    constructor() {
      this.handles = new Map();
      this.nextHandle = 3;
      this.written = null;
    }

    handle(number) {
      const open = this.handles.get(number);
      if (!open) throw failure('InvalidStateError', 'no such handle');
      return open;
    }

    add(open) {
      const number = this.nextHandle++;
      this.handles.set(number, open);
      return number;
    }

    read(number, view) {
      const open = this.handle(number);
      if (!open.reader) throw failure('NotAllowedError', 'not open for reading');
      return open.reader.read(view);
    }

    // The bytes written by the run, or null when it opened no file for
    // writing.
    writtenBytes() {
      return this.written;
    }
  }

  // A folder that holds the one chosen file as DEFS.CON, and the files the
  // program makes beside it, kept in the page's memory.
  class OneFileStore extends Store {
    constructor(file) {
      super();
      this.files = new Map([['DEFS.CON', { blob: file, bytes: null }]]);
      this.listing = null;
    }

    entry(name) {
      const entry = this.files.get(name);
      if (!entry) throw failure('NotFoundError', name);
      return entry;
    }

    directory(view) {
      return writeName('', view);
    }

    listStart() {
      this.listing = Array.from(this.files.keys());
      return 0;
    }

    listNext(view) {
      if (!this.listing || this.listing.length === 0) return -1;
      return writeName(this.listing.shift(), view);
    }

    identify(name) {
      return this.files.has(name) ? 0 : -1;
    }

    openRead(name) {
      const entry = this.entry(name);
      return this.add({ reader: entry.bytes ? new BytesReader(entry.bytes) : new BlobReader(entry.blob) });
    }

    openWrite(name) {
      const entry = this.entry(name);
      if (!entry.bytes) {
        // The chosen file is only read; a file the program writes is its
        // own copy in memory.
        throw failure('NotAllowedError', 'the chosen file is not written');
      }
      this.written = entry.bytes;
      return this.add({ entry: entry, writer: entry.bytes, position: 0 });
    }

    create(name) {
      if (!this.files.has(name)) this.files.set(name, { blob: null, bytes: new PieceBytes() });
      return 0;
    }

    write(number, view) {
      const open = this.handle(number);
      if (!open.writer) throw failure('NotAllowedError', 'not open for writing');
      open.writer.write(open.position, view);
      open.position += view.length;
      return view.length;
    }

    cut(number, length) {
      const open = this.handle(number);
      if (!open.writer) throw failure('NotAllowedError', 'not open for writing');
      open.writer.cut(length);
      open.position = length;
      return 0;
    }

    close(number) {
      this.handle(number);
      this.handles.delete(number);
      return 0;
    }
  }

  // A folder the user opened (a FileSystemDirectoryHandle): the program's
  // files are its files; what the browser refuses comes back as its error.
  class FolderStore extends Store {
    constructor(directory) {
      super();
      this.folder = directory;
      this.listing = null;
    }

    directory(view) {
      return writeName(this.folder.name, view);
    }

    listStart() {
      this.listing = this.folder.keys();
      return 0;
    }

    listNext(view) {
      return this.listing.next().then((step) => (step.done ? -1 : writeName(step.value, view)));
    }

    async identify(name) {
      try {
        await this.folder.getFileHandle(name);
        return 0;
      } catch (error) {
        if (error.name !== 'TypeMismatchError') return -1;
      }
      return 1;
    }

    async openRead(name) {
      const handle = await this.folder.getFileHandle(name);
      const file = await handle.getFile();
      return this.add({ reader: new BlobReader(file) });
    }

    async openWrite(name) {
      const handle = await this.folder.getFileHandle(name);
      const writable = await handle.createWritable({ keepExistingData: true });
      // The link gives the bytes this run writes; the program cuts the file
      // before its first write.
      this.written = new PieceBytes();
      return this.add({ writable: writable, bytes: this.written, position: 0 });
    }

    async create(name) {
      await this.folder.getFileHandle(name, { create: true });
      return 0;
    }

    writer(number) {
      const open = this.handle(number);
      if (!open.writable) throw failure('NotAllowedError', 'not open for writing');
      return open;
    }

    // Each write goes to the file as it comes (the program sends them in
    // batches), so that a full disk or quota fails the write that met it;
    // the browser keeps the bytes in a file of its own until the close puts
    // them in place.
    async write(number, view) {
      const open = this.writer(number);
      const data = view.slice();
      const position = open.position;
      await open.writable.write({ type: 'write', position: position, data: data });
      open.bytes.write(position, data);
      open.position = position + data.length;
      return data.length;
    }

    async cut(number, length) {
      const open = this.writer(number);
      await open.writable.truncate(length);
      open.bytes.cut(length);
      open.position = length;
      return 0;
    }

    async close(number) {
      const open = this.handle(number);
      this.handles.delete(number);
      if (open.writable) await open.writable.close();
      return 0;
    }
  }

  const FILE_OPS = ['identify', 'openRead', 'openWrite', 'create', 'read', 'write', 'cut', 'close',
    'listStart', 'listNext', 'directory'];

  // The object the program calls. `hooks` are the page's: draw(rows,
  // cursorRow, cursorColumn, cursorVisible, newLines), notice(line),
  // setWaiting(waiting).
  class PageHost {
    constructor(hooks) {
      this.hooks = hooks;
      this.store = null;
      this.keys = [];
      this.arrivals = [];
      this.failureName = '';
    }

    // ---- keys ----
    pushKey(event) {
      this.keys.push(event);
      const arrivals = this.arrivals;
      this.arrivals = [];
      for (const arrived of arrivals) arrived();
    }

    keysQueued() {
      return this.keys.length;
    }

    takeKey() {
      return this.keys.shift() || null;
    }

    keyArrival() {
      if (this.keys.length > 0) return Promise.resolve();
      return new Promise((resolve) => this.arrivals.push(resolve));
    }

    discardKeys() {
      this.keys = [];
    }

    // ---- screen and notices ----
    draw(rows, cursorRow, cursorColumn, cursorVisible, newLines) {
      this.hooks.draw(rows, cursorRow, cursorColumn, cursorVisible, newLines);
    }

    notice(line) {
      this.hooks.notice(line);
    }

    setWaiting(waiting) {
      this.hooks.setWaiting(waiting);
    }

    // ---- files ----
    fileRequest(op, name, handle, view, length) {
      const store = this.store;
      const operation = FILE_OPS[op];
      const nameOf = (error) => ({ failure: (error && error.name) || 'Error' });
      let answer;
      try {
        switch (operation) {
          case 'read':
          case 'write': answer = store[operation](handle, view); break;
          case 'cut': answer = store.cut(handle, length); break;
          case 'close': answer = store.close(handle); break;
          case 'listNext':
          case 'directory': answer = store[operation](view); break;
          case 'listStart': answer = store.listStart(); break;
          default: answer = store[operation](name); break;
        }
      } catch (error) {
        return nameOf(error);
      }
      if (answer instanceof Promise) return answer.then((value) => value, nameOf);
      return answer;
    }

    // A number for the program: the answer itself, or -2 for a failure,
    // whose name lastFileFailure() gives.
    settleFileAnswer(answer) {
      if (typeof answer === 'number') return answer;
      this.failureName = (answer && answer.failure) || 'Error';
      return -2;
    }

    lastFileFailure() {
      return this.failureName;
    }
  }

  const api = { PageHost, OneFileStore, FolderStore, PieceBytes, LARGEST_FILE };
  global.KorvidalHost = api;
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
})(typeof window !== 'undefined' ? window : globalThis);
