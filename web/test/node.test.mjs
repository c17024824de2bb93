// SPDX-License-Identifier: MIT
// node.test.mjs: the installed zorez-ora package in Node, against the
// native emfhost on the whole corpus: the same SVG bytes, the same text,
// the same description and records; its errors, and documents that leave
// nothing behind for the next.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { describe, test, before } from 'node:test';
import { Worker } from 'node:worker_threads';

import * as zora from 'zorez-ora';

import { corpusFiles, emfhost, env, nativeSvg, nativeText } from './helpers.mjs';

const files = corpusFiles();

describe('before init', () => {
  test('the functions ask for init first', () => {
    assert.throws(() => zora.toSvg(new Uint8Array(0)), /init\(\) first/);
  });
});

describe('the corpus against native emfhost', () => {
  before(() => zora.init());

  for (const file of files) {
    test(basename(file), () => {
      const bytes = readFileSync(file);
      const name = basename(file);
      assert.ok(zora.toSvg(bytes, { name }) === nativeSvg(file).toString('utf8'), 'SVG differs from emfhost render --format svg');
      assert.equal(zora.text(bytes, { name }).text, nativeText(file));
      assert.equal(zora.info(bytes, { name }).report, emfhost(['info', '--quiet', file]).toString('utf8').split(file).join(name));
      const native = emfhost(['dump', '--json', '--quiet', file]).toString('utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
      assert.deepEqual(zora.records(bytes, { name }), native);
    });
  }
});

describe('results', () => {
  before(() => zora.init());
  const file = files[0];

  test('text runs and lines carry the positions and faces of emfhost text --json', () => {
    const bytes = readFileSync(file);
    const got = zora.text(bytes, { name: 'doc.emf', dpi: 150 });
    const native = emfhost(['text', '--json', '--dpi', '150', '--quiet', file]).toString('utf8')
      .split('\n').filter(Boolean).map((l) => ({ ...JSON.parse(l), file: 'doc.emf' }));
    assert.deepEqual([...got.runs, ...got.lines].sort((a, b) => a.type.localeCompare(b.type) || a.index - b.index),
      native.sort((a, b) => a.type.localeCompare(b.type) || a.index - b.index));
  });

  test('info describes EMF+ and the end of the walk', () => {
    const i = zora.info(readFileSync(file));
    assert.equal(typeof i.header.frame, 'string');
    assert.ok(i.types.some((t) => t.name === 'EMR_HEADER' && t.count === 1));
    assert.equal(i.records, i.types.reduce((n, t) => n + t.count, 0));
    assert.equal(i.damaged, false);
  });

  test('options reach the picture: dpi and background', () => {
    const bytes = readFileSync(file);
    assert.equal(zora.toSvg(bytes, { dpi: 192, background: 'none' }),
      emfhost(['render', '--quiet', '--dpi', '192', '--background', 'none', '--format', 'svg', '-o', '-', file]).toString('utf8'));
  });

  test('notices come through onNote, and emfplus chooses what draws', () => {
    const withPlus = files.find((f) => zora.info(readFileSync(f)).emfPlus > 0);
    assert.ok(withPlus, 'a corpus file with EMF+');
    const bytes = readFileSync(withPlus);
    // EMF+ drawn (the default) needs no notice; left out, it is said.
    const drawn = [];
    const auto = zora.toSvg(bytes, { name: 'plus.emf', onNote: (n) => drawn.push(n) });
    assert.ok(!drawn.some((n) => /EMF\+/.test(n)), drawn.join('\n'));
    const notes = [];
    const off = zora.toSvg(bytes, { name: 'plus.emf', emfplus: 'off', onNote: (n) => notes.push(n) });
    assert.ok(notes.some((n) => /^plus\.emf: .*EMF\+/.test(n)), notes.join('\n'));
    assert.notEqual(auto, off);
    assert.equal(off, emfhost(['render', '--quiet', '--emfplus=off', '--format', 'svg', '-o', '-', withPlus]).toString('utf8'));
    assert.throws(() => zora.toSvg(bytes, { emfplus: 'on' }), /option emfplus/);
  });
});

describe('errors', () => {
  before(() => zora.init());
  const good = readFileSync(files[0]);
  const cases = [
    ['not a metafile', new Uint8Array(200).fill(7), 4, /x\.emf is not an Enhanced Metafile/],
    ['empty', new Uint8Array(0), 4, /x\.emf/],
    ['cut short, strict', good.subarray(0, Math.floor(good.length / 2)), 9, /x\.emf/],
  ];
  for (const [what, bytes, code, message] of cases) {
    test(what, () => {
      assert.throws(() => zora.toSvg(bytes, { name: 'x.emf', strict: true }), (e) =>
        e instanceof zora.ZoraError && e.code === code && message.test(e.message));
    });
  }

  test('options out of range are refused before the core runs', () => {
    for (const o of [{ dpi: 0 }, { dpi: 'x' }, { area: 'page' }, { background: 'red;' }, { width: 1e9 }])
      assert.throws(() => zora.toSvg(good, o), RangeError, JSON.stringify(o));
    assert.throws(() => zora.toSvg('not bytes'), TypeError);
  });

  test('a document after a failure is drawn as before it', () => {
    const first = zora.toSvg(good);
    assert.throws(() => zora.toSvg(new Uint8Array(64)));
    assert.equal(zora.toSvg(good), first);
  });
});

describe('no state between documents', () => {
  before(() => zora.init());

  test('each document alone: interleaved documents give what each gives on its own', () => {
    const a = readFileSync(files[1]), b = readFileSync(files[2]);
    const alone = [zora.toSvg(a), zora.text(b).text];
    for (let i = 0; i < 3; i++) {
      zora.records(b);
      assert.equal(zora.toSvg(a), alone[0]);
      zora.toSvg(b, { dpi: 300 });
      assert.equal(zora.text(b).text, alone[1]);
    }
  });

  test('a shorter document does not see the bytes of a longer one', () => {
    const long = readFileSync(files[3]);
    zora.toSvg(long);
    assert.throws(() => zora.info(long.subarray(0, 10)), zora.ZoraError);
  });
});

describe('a worker thread', () => {
  test('the package runs off the main thread', async () => {
    const file = files[0];
    const worker = new Worker(`
      const { parentPort, workerData } = require('node:worker_threads');
      import('zorez-ora').then(async (z) => {
        await z.init();
        parentPort.postMessage(z.toSvg(require('node:fs').readFileSync(workerData)));
      });`, { eval: true, workerData: file });
    const svg = await new Promise((resolve, reject) => { worker.once('message', resolve); worker.once('error', reject); });
    await worker.terminate();
    assert.ok(svg === nativeSvg(file).toString('utf8'));
  });
});

describe('the hostile metafile', () => {
  before(() => zora.init());
  test('its markup is escaped in the SVG', { skip: !env.hostile && 'no hostile fixture' }, () => {
    const svg = zora.toSvg(readFileSync(env.hostile));
    // Every tag is one the painter writes, none with an event attribute:
    // the strings are all character data or quoted attribute values.
    const tags = svg.match(/<[^>]*>/g);
    for (const tag of tags) {
      assert.match(tag, /^<(\?xml |\/?(svg|rect|text|g|defs|clipPath|path)[\s>\/])/, tag);
      const rest = tag.replace(/^<\S+/, '').replace(/\s*\/?>$|\?>$/, '');
      const names = [...rest.matchAll(/\s*([\w:-]+)="[^"]*"/g)].map((m) => m[1]);
      assert.equal(rest.replace(/\s*[\w:-]+="[^"]*"/g, ''), '', tag);  // attributes alone, all quoted
      assert.ok(names.every((n) => !/^on/i.test(n)), tag);
    }
    assert.equal(tags.filter((t) => t.startsWith('<svg')).length, 1);
    assert.match(svg, />&lt;script&gt;window\.pwned=2&lt;\/script&gt;</);
  });
});

// Natively the image is left out and the rest drawn; here libpng's error
// stops the core (web/native/web_libc.cpp), and the package says so and
// starts a new one on the next init.
describe('a damaged embedded image', () => {
  test('stops the core with a ZoraError; init makes a new one that draws as before', { skip: !env.damagedImage && 'no fixture' }, async () => {
    await zora.init();
    const good = readFileSync(files[0]);
    const first = zora.toSvg(good);
    assert.throws(() => zora.toSvg(readFileSync(env.damagedImage), { name: 'img.emf' }), (e) =>
      e instanceof zora.ZoraError && e.code === 7 && /^img\.emf: the core stopped on damaged data/.test(e.message));
    assert.throws(() => zora.toSvg(good), /init\(\) first/);
    await zora.init();
    assert.equal(zora.toSvg(good), first);
    // The native build draws the rest (exit 0).
    assert.match(execFileSync(env.emfhost, ['render', '--quiet', '--format', 'svg', '-o', '-', env.damagedImage], { encoding: 'utf8' }), /<svg/);
  });
});
