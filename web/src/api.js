// SPDX-License-Identifier: MIT
// api.js: the package's functions over the WebAssembly core, whatever loads
// it (index.js for the ES module, the viewer's bundle for a classic script).
// Each call writes the document into the core's files (in its memory), runs
// one emfhost command on it (web/native/web_entry.cpp), reads what it wrote
// and empties the files again: no state is kept from one document to the
// next.

// A failure of the kit or the module, with its message and emfhost's exit
// code (3 cannot open, 4 not a metafile, 5 no memory, 7 failed, 9 damaged
// under strict).
export class ZoraError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'ZoraError';
    this.code = code;
  }
}

// The core is wasm64 lowered to wasm32 (the module's state has 64-bit
// pointers): its imports receive pointers and sizes as BigInt, which the
// JavaScript of this emscripten mostly expects as numbers. They are handed
// numbers, but for the parameters that are 64-bit by nature (named
// *_bigint: file offsets).
function lowerImports(imports) {
  const lowered = {};
  for (const [space, fns] of Object.entries(imports)) {
    lowered[space] = {};
    for (const [name, f] of Object.entries(fns)) {
      if (typeof f !== 'function') {
        lowered[space][name] = f;
        continue;
      }
      const params = /\(([^)]*)\)/.exec(Function.prototype.toString.call(f));
      const keep = (params ? params[1].split(',') : []).map((p) => /_bigint\s*$/.test(p));
      lowered[space][name] = (...args) => {
        for (let i = 0; i < args.length; i++) if (typeof args[i] === 'bigint' && !keep[i]) args[i] = Number(args[i]);
        return f(...args);
      };
    }
  }
  return lowered;
}

// An instance of the core made from the .wasm's bytes.
export function createInstance(createCore, wasmBinary) {
  return new Promise((resolve, reject) => {
    createCore({
      wasmBinary,
      // The core writes its output to files; nothing reaches the console.
      print: () => {},
      printErr: () => {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasmBinary, lowerImports(imports)).then((r) => receive(r.instance, r.module), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

const INPUT_PATH = '/job/input.emf';
const PICTURE_PATH = '/job/picture.svg';
const encoder = new TextEncoder();
const decoder = new TextDecoder();

function bytesOf(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError('expected the metafile as a Uint8Array, an ArrayBuffer or a typed array');
}

function numberOption(name, value, low, high) {
  if (value === undefined) return [];
  if (typeof value !== 'number' || !Number.isFinite(value) || value < low || value > high)
    throw new RangeError(`option ${name}: a number from ${low} to ${high}`);
  return [`--${name}=${value}`];
}

function choiceOption(name, value, choices) {
  if (value === undefined) return [];
  if (!choices.includes(value)) throw new RangeError(`option ${name}: one of ${choices.join(', ')}`);
  return [`--${name}=${value}`];
}

export function makeApi(loadCore) {
  let core = null;
  let loading = null;

  async function init(options = {}) {
    if (core) return;
    if (!loading) {
      loading = loadCore(options).then((m) => { core = m; }, (e) => { loading = null; throw e; });
    }
    await loading;
  }

  function ready() {
    if (!core) throw new Error('zorez-ora: await init() first');
    return core;
  }

  // The core's files by number (web/native/web_entry.cpp).
  const ARGS = 0, INPUT = 1, OUT = 2, ERR = 3, PICTURE = 4;

  // Copies bytes into file `which` of the core. Pointers and sizes cross
  // as BigInt (wasm64).
  function put(m, which, bytes) {
    const at = Number(m._zora_web_buffer(which, BigInt(bytes.length)));
    if (at === 0 && bytes.length > 0) throw new ZoraError('out of memory', 5);
    m.HEAPU8.set(bytes, at);
  }

  // A copy of file `which`, or null when the run wrote none.
  function take(m, which) {
    const size = Number(m._zora_web_size(which));
    if (size < 0) return null;
    const at = Number(m._zora_web_data(which));
    return m.HEAPU8.slice(at, at + size);
  }

  // One command over the input; { out, err, picture }. The input's path
  // in messages is its given name.
  function run(input, args, name) {
    const m = ready();
    const bytes = bytesOf(input);
    m._zora_web_reset();
    let trapped = false;
    try {
      put(m, ARGS, encoder.encode([...args, INPUT_PATH].join('\0') + '\0'));
      put(m, INPUT, bytes);
      let code;
      try {
        code = m._zora_web_run();
      } catch (e) {
        // The core stopped inside (a damaged embedded image, which the
        // native build leaves out, stops it here): this instance is done
        // with, and init() makes the next one.
        trapped = true;
        core = null;
        loading = null;
        throw new ZoraError(`${name}: the core stopped on damaged data (${e.message}); await init() again`, 7);
      }
      const out = take(m, OUT);
      const err = decoder.decode(take(m, ERR)).split(INPUT_PATH).join(name);
      const picture = take(m, PICTURE);
      if (code !== 0) {
        const lines = err.split('\n').filter((l) => l.length > 0);
        const last = lines.length ? lines[lines.length - 1].replace(/^emfhost( \w+)?: /, '') : `failed (exit ${code})`;
        throw new ZoraError(last, code);
      }
      return { out, err, picture };
    } finally {
      if (!trapped) m._zora_web_reset();  // the document's bytes go
    }
  }

  function notices(err, onNote) {
    if (typeof onNote !== 'function') return;
    for (const l of err.split('\n')) if (l.length > 0) onNote(l.replace(/^emfhost( \w+)?: /, ''));
  }

  function common(options) {
    const args = [];
    if (options.strict) args.push('--strict');
    args.push(...choiceOption('emfplus', options.emfplus, ['auto', 'off']));
    return args;
  }

  function toSvg(input, options = {}) {
    const name = options.name ?? 'input.emf';
    const args = ['render', '--format=svg', `--output=${PICTURE_PATH}`, ...common(options),
      ...numberOption('dpi', options.dpi, 1, 10000),
      ...numberOption('scale', options.scale, 0.0001, 10000),
      ...numberOption('width', options.width, 1, 16384),
      ...numberOption('height', options.height, 1, 16384),
      ...choiceOption('area', options.area, ['frame', 'bounds', 'auto'])];
    if (options.background !== undefined) {
      if (typeof options.background !== 'string' || !/^(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{8}|white|black|none)$/.test(options.background))
        throw new RangeError('option background: #RRGGBB, #AARRGGBB, white, black or none');
      args.push(`--background=${options.background}`);
    }
    if (options.verbose) args.push('--verbose');
    const r = run(input, args, name);
    notices(r.err, options.onNote);
    return decoder.decode(r.picture);
  }

  function jsonLines(bytes) {
    const text = decoder.decode(bytes);
    const items = [];
    for (const l of text.split('\n')) if (l.length > 0) items.push(JSON.parse(l));
    return items;
  }

  function text(input, options = {}) {
    const name = options.name ?? 'input.emf';
    const r = run(input, ['text', '--json', ...common(options), ...numberOption('dpi', options.dpi, 1, 10000)], name);
    notices(r.err, options.onNote);
    const runs = [];
    const lines = [];
    for (const item of jsonLines(r.out)) {
      item.file = name;
      (item.type === 'run' ? runs : lines).push(item);
    }
    return { text: lines.map((l) => `${l.text}\n`).join(''), runs, lines };
  }

  function info(input, options = {}) {
    const name = options.name ?? 'input.emf';
    const r = run(input, ['info'], name);
    const report = decoder.decode(r.out).split(INPUT_PATH).join(name);
    const result = { report, size: 0, header: {}, records: 0, types: [], end: '', emfPlus: 0, damaged: false };
    let section = '';
    for (const l of report.split('\n')) {
      let g;
      if ((g = /^file: .* \((\d+) bytes\)$/.exec(l))) result.size = Number(g[1]);
      else if (l === 'header:') section = 'header';
      else if ((g = /^records: (\d+)/.exec(l))) { section = 'records'; result.records = Number(g[1]); }
      else if (section === 'header' && (g = /^ {2}(\S+(?: \S+)?)\s{2,}(.*)$/.exec(l))) result.header[g[1]] = g[2];
      else if (section === 'records' && (g = /^\s+(\d+) (\S+)\s+(\d+)$/.exec(l)))
        result.types.push({ type: Number(g[1]), name: g[2], count: Number(g[3]) });
      else if ((g = /^EMF\+: (\d+)/.exec(l))) result.emfPlus = Number(g[1]);
      else if (l.length > 0 && !l.startsWith(' ')) { section = ''; result.end = result.end || l; }
    }
    result.damaged = !/^EMR_EOF ends/.test(result.end);
    return result;
  }

  function records(input, options = {}) {
    const name = options.name ?? 'input.emf';
    const r = run(input, ['dump', '--json', ...common(options)], name);
    notices(r.err, options.onNote);
    return jsonLines(r.out);
  }

  // The size of the core's memory in bytes (it grows, never shrinks): for
  // measuring what documents leave behind.
  function memoryBytes() {
    return ready().HEAPU8.length;
  }

  return { init, toSvg, text, info, records, memoryBytes };
}
