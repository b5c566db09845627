// What an instance of the module offers to JavaScript (joined to
// emscripten's runtime by --post-js; src/web/module.cc is the C++ side).
// The page and the npm package use only these, and FS:
//
//   const m = await createCapacityModule();
//   m.zoneDataVersion()                         "2025b-0+deb12u2"
//   m.runProgram('capacity_analysis', ['-run-id', 'w7'], monthBytes)    (an argument
//       may be a string or its bytes as a Uint8Array)
//       -> {status: 0, stdout: Uint8Array (the report), stderr: ''}
//   m.runProgram('capacity_view', ['-o', '/out', '/in/a.json', '/in/b.json'])
//       -> the pages in FS under /out, as the native program writes them
//   m.assessDocument(monthBytes, 'w7', 0.1, Date.UTC(2024, 2, 1))
//       -> {status: 0, report: Uint8Array} or {status: 2, offset: 17}
//   m.inputKind(bytes)                          'month', 'report' or 'undecided'
//   m.runProgram('capacity_check', ['/in/a.json'], '', {language: 'de'})
//       -> the program's texts in German (English without the option)
//   m.languageOf(navigator.languages)           'de', 'en', or '' when none has texts
//   m.catalogue('de')                           {language, pluralForms, messages}
//       (the page's own texts from the programs' catalogue, src/i18n/catalogue.h)
//
// A program's standard input, output and error are devices under /run for
// the length of the call, removed afterwards: the input is read from the
// bytes given as the program asks for it, the output kept in pieces, so a
// large month and report are never copied around whole. Standard input may
// instead come from a function read(bytes) that fills bytes and returns the
// count (0 at the end); and standard output go to options.stdout, a function
// write(bytes), as it is written (stdout is then empty in the result). What
// they throw reaches the program as its errno (EPIPE, ENOSPC, ...; any other
// as EIO). Files a caller puts elsewhere in FS (such as /in and /out) stay
// until the caller removes them.

// The module refuses to run a program without the embedded Europe/Berlin
// file: the zone reader would fall back to UTC without a word.
var capacityZoneChecked = false;
function capacityEnsureBerlin() {
  if (capacityZoneChecked) return;
  if (!_capacity_web_zone_is_berlin()) {
    throw new Error('the embedded Europe/Berlin zone file cannot be read');
  }
  capacityZoneChecked = true;
}

function capacityBytes(data) {
  if (data === undefined || data === null) return new Uint8Array(0);
  if (typeof data === 'string') return new TextEncoder().encode(data);
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError('expected a string, Uint8Array or ArrayBuffer');
}

// A NUL-terminated copy on the heap of a JavaScript string (as UTF-8) or of
// bytes taken as they are (a command line's arguments need not be UTF-8);
// free it.
function capacityString(text) {
  if (text instanceof Uint8Array) {
    var copy = _malloc(text.length + 1);
    HEAPU8.set(text, copy);
    HEAPU8[copy + text.length] = 0;
    return copy;
  }
  text = String(text);
  var size = lengthBytesUTF8(text) + 1;
  var ptr = _malloc(size);
  stringToUTF8(text, ptr, size);
  return ptr;
}

function capacityRemove(path) {
  try {
    FS.unlink(path);
  } catch (e) {
    // not there: nothing to remove
  }
}

// What a JavaScript reader or writer throws, as the errno the program sees
// (WASI's numbers, which emscripten's C library uses): a full disk or a
// closed pipe reaches the program's own error message.
var capacityErrnos = {EPIPE: 64, ENOSPC: 51, EBADF: 8, EIO: 29, EDQUOT: 19, EFBIG: 22, EINVAL: 28};

function capacityDeviceCall(f) {
  try {
    return f();
  } catch (e) {
    throw new FS.ErrnoError(capacityErrnos[e && e.code] || capacityErrnos.EIO);
  }
}

// A character device at `path` whose reads call read(bytes) (fill and
// return the count, 0 at the end) and whose writes call write(bytes) (take
// them all). A stream through it holds no more than one read or write.
var capacityDeviceCount = 0;
function capacityDevice(path, read, write) {
  var id = FS.makedev(64 + (capacityDeviceCount++ % 128), 0);
  function view(buffer, offset, length) {
    return new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
  }
  FS.registerDevice(id, {
    read: function (stream, buffer, offset, length) {
      if (!read) throw new FS.ErrnoError(capacityErrnos.EBADF);
      return capacityDeviceCall(function () { return read(view(buffer, offset, length)); });
    },
    write: function (stream, buffer, offset, length) {
      if (!write) throw new FS.ErrnoError(capacityErrnos.EBADF);
      capacityDeviceCall(function () { write(view(buffer, offset, length)); });
      return length;
    },
  });
  FS.mkdev(path, 438, id);  // 0666
}

Module['zoneDataVersion'] = function () {
  return UTF8ToString(_capacity_web_zone_data_version());
};

// A reader over bytes, and a writer that keeps what it is given.
function capacityReader(bytes) {
  var at = 0;
  return function (into) {
    var n = Math.min(into.length, bytes.length - at);
    into.set(bytes.subarray(at, at + n));
    at += n;
    return n;
  };
}

function capacityCollector() {
  var chunks = [];
  var total = 0;
  var write = function (bytes) {
    chunks.push(bytes.slice());  // a view of the module's memory: copied
    total += bytes.length;
  };
  write.bytes = function () {
    var all = new Uint8Array(total);
    var at = 0;
    chunks.forEach(function (c) { all.set(c, at); at += c.length; });
    return all;
  };
  return write;
}

Module['runProgram'] = function (name, args, stdin, options) {
  capacityEnsureBerlin();
  args = args || [];
  var read = typeof stdin === 'function' ? stdin : capacityReader(capacityBytes(stdin));
  var writeOut = options && typeof options.stdout === 'function' ? options.stdout : null;
  var out = capacityCollector();
  var err = capacityCollector();
  var paths = ['/run/stdin', '/run/stdout', '/run/stderr'];
  try {
    FS.mkdir('/run');
  } catch (e) {
    // already made by an earlier call
  }
  paths.forEach(capacityRemove);
  capacityDevice(paths[0], read, null);
  capacityDevice(paths[1], null, writeOut || out);
  capacityDevice(paths[2], null, err);
  var argv = [String(name)].concat(args);
  var owned = argv.map(capacityString);
  var pathPtrs = paths.map(capacityString);
  var language = capacityString(options && options.language ? options.language : '');
  var argvPtr = _malloc(4 * (argv.length + 1));
  for (var i = 0; i < owned.length; ++i) HEAPU32[(argvPtr >> 2) + i] = owned[i];
  HEAPU32[(argvPtr >> 2) + owned.length] = 0;
  var status;
  try {
    status = _capacity_web_run_program(owned[0], argv.length, argvPtr, pathPtrs[0], pathPtrs[1],
                                       pathPtrs[2], language);
  } finally {
    owned.concat(pathPtrs, [argvPtr, language]).forEach(function (p) { _free(p); });
    paths.forEach(capacityRemove);
  }
  if (status === -1) throw new Error('no program named ' + name);
  if (status === -2) throw new Error('the standard streams of ' + name + ' cannot be set up');
  return {status: status, stdout: out.bytes(), stderr: new TextDecoder().decode(err.bytes())};
};

// The engine's C entry point (engine/capacity.h) on one document: status 0
// with the report's bytes, 2 with the byte offset of the failure, 3 when the
// reserve fraction is not finite. `nowMs` is the creation time and picks
// the month when the document names none, in milliseconds since 1970 UTC.
var capacityZone = 0;
Module['assessDocument'] = function (document, runId, reservePct, nowMs) {
  capacityEnsureBerlin();
  if (!capacityZone) capacityZone = _capacity_zone_load();
  var bytes = capacityBytes(document);
  var doc = _malloc(bytes.length || 1);
  HEAPU8.set(bytes, doc);
  var id = capacityString(runId);
  var result = _malloc(16);  // struct capacity_result on wasm32: ptr, size, uint64
  var seconds = Math.floor(nowMs / 1000);
  var nanos = Math.round((nowMs - seconds * 1000) * 1e6);
  if (nanos > 999999999) nanos = 999999999;
  try {
    var status = _capacity_web_assess(capacityZone, doc, bytes.length, id, reservePct, seconds,
                                      nanos, result);
    var out = {status: status};
    if (status === 0) {
      var ptr = HEAPU32[result >> 2];
      var length = HEAPU32[(result >> 2) + 1];
      out.report = HEAPU8.slice(ptr, ptr + length);
    } else if (status === 2) {
      out.offset = HEAPU32[(result >> 2) + 2] + HEAPU32[(result >> 2) + 3] * 4294967296;
    }
    _capacity_result_free(result);
    return out;
  } finally {
    _free(doc);
    _free(id);
    _free(result);
  }
};

// What capacity_view takes a document for, by the keys of its top-level
// object: 'report', 'month', or 'undecided' (not an object, or bytes that end
// before a deciding key; a prefix that decides decides for the whole).
Module['inputKind'] = function (document) {
  var bytes = capacityBytes(document);
  var ptr = _malloc(bytes.length || 1);
  HEAPU8.set(bytes, ptr);
  try {
    return ['report', 'month', 'undecided'][_capacity_web_input_kind(ptr, bytes.length)];
  } finally {
    _free(ptr);
  }
};

// The catalogue of the programs' texts in a language ('de'), parsed: its
// messages map each English text to its translation, an array of forms for
// a plural (pick the form with pluralForms, "nplurals=2; plural=(n != 1);"),
// and a text with a context is keyed CONTEXT + '\u0004' + TEXT. English
// ('en', or a language without texts) has no messages: the texts are the keys.
Module['catalogue'] = function (language) {
  var code = capacityString(String(language || ''));
  try {
    return JSON.parse(UTF8ToString(_capacity_web_catalogue(code)));
  } finally {
    _free(code);
  }
};

// The first of a browser's languages (navigator.languages, or one tag) that
// the programs have texts in, as its code: 'de' or 'en'; '' for none.
Module['languageOf'] = function (tags) {
  var list = Array.isArray(tags) ? tags : [tags];
  for (var i = 0; i < list.length; ++i) {
    var tag = capacityString(String(list[i] || ''));
    try {
      var code = UTF8ToString(_capacity_web_language_of(tag));
      if (code) return code;
    } finally {
      _free(tag);
    }
  }
  return '';
};
