// SPDX-License-Identifier: MIT
// run.mjs: the package's figures, measured side by side in one run (not a
// test): the size of the .wasm and its JavaScript, raw and gzipped; the
// time to SVG of every corpus file with the package in Node and with the
// native `emfhost render --format svg` (one process over all the files);
// the same in chromium's page beside rtf.js's EMF renderer; and the page's
// memory after 500 documents.
//
//   node run.mjs  (from web/bench/run.sh's scratch project)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import * as zora from 'zorez-ora';

const { ZORA_EMFHOST: emfhost, ZORA_CORPUS: corpus, ZORA_VIEWER: viewer, ZORA_CHROMIUM: chromiumPath } = process.env;
const require = createRequire(import.meta.url);
const files = readdirSync(corpus).filter((f) => /\.emf$/i.test(f)).sort().map((f) => join(corpus, f));
const bytes = files.map((f) => readFileSync(f));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

// Sizes.
const pkg = dirname(require.resolve('zorez-ora'));
let raw = 0, gz = 0;
for (const f of ['zora_core.wasm', 'zora_core.mjs', 'index.js', 'api.js']) {
  const b = readFileSync(join(pkg, f));
  raw += b.length;
  gz += gzipSync(b, { level: 9 }).length;
  console.log(`size ${f}: ${kb(b.length)} raw, ${kb(gzipSync(b, { level: 9 }).length)} gzip`);
}
console.log(`size together: ${kb(raw)} raw, ${kb(gz)} gzip`);

// Node against native, interleaved, five rounds each.
await zora.init();
const out = mkdtempSync(join(tmpdir(), 'zora-bench-'));
const wasmTimes = [], nativeTimes = [];
for (let round = 0; round < 5; round++) {
  let t = performance.now();
  for (const b of bytes) zora.toSvg(b);
  wasmTimes.push(performance.now() - t);
  t = performance.now();
  execFileSync(emfhost, ['render', '--quiet', '--format', 'svg', '--outdir', out, ...files]);
  nativeTimes.push(performance.now() - t);
}
rmSync(out, { recursive: true, force: true });
const w = median(wasmTimes), n = median(nativeTimes);
console.log(`time to SVG, ${files.length} files: wasm in Node ${w.toFixed(0)} ms, native ${n.toFixed(0)} ms, ratio ${(w / n).toFixed(2)}`);

// The page: the viewer's script beside rtf.js's renderer, and memory.
if (chromiumPath) {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--enable-precise-memory-info'] });
  const page = await browser.newPage();
  await page.goto('about:blank');
  await page.addScriptTag({ path: join(viewer, 'zora-viewer.js') });
  let rtf = null;
  try {
    rtf = require.resolve('rtf.js/dist/EMFJS.bundle.min.js');
    await page.addScriptTag({ path: rtf });
    await page.evaluate(() => EMFJS.loggingEnabled(false));  // it logs every record otherwise
  } catch {
    console.log('rtf.js: not installed, left out');
    rtf = null;
  }
  const docs = bytes.map((b) => b.toString('base64'));
  const r = await page.evaluate(async ({ docs, rtf }) => {
    const arrays = docs.map((d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0)));
    await Zora.init();
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const ours = [], theirs = [];
    let failed = 0;
    for (let round = 0; round < 3; round++) {
      let t = performance.now();
      for (const a of arrays) Zora.toSvg(a);
      ours.push(performance.now() - t);
      if (!rtf) continue;
      failed = 0;
      t = performance.now();
      for (const a of arrays) {
        try {
          const svg = new EMFJS.Renderer(a.buffer).render({ width: '800px', height: '600px', xExt: 800, yExt: 600, mapMode: 8 });
          new XMLSerializer().serializeToString(svg);
        } catch {
          failed++;
        }
      }
      theirs.push(performance.now() - t);
    }
    // Memory: one pass over every file, then 500 documents in all.
    for (const a of arrays) Zora.toSvg(a);
    const afterPass = Zora.memoryBytes();
    for (let i = 0; i < 500; i++) Zora.toSvg(arrays[i % arrays.length]);
    return { ours: median(ours), theirs: rtf ? median(theirs) : null, failed, afterPass, after500: Zora.memoryBytes() };
  }, { docs, rtf: Boolean(rtf) });
  const client = await page.context().newCDPSession(page);
  await client.send('HeapProfiler.collectGarbage');
  const heap = (await client.send('Runtime.getHeapUsage')).usedSize;
  console.log(`page: wasm ${r.ours.toFixed(0)} ms${r.theirs !== null ? `, rtf.js ${r.theirs.toFixed(0)} ms (${r.failed} of ${files.length} failed)` : ''}`);
  console.log(`page memory: the core's ${kb(r.afterPass)} after one pass over the corpus, ${kb(r.after500)} after 500 documents; JavaScript heap ${kb(heap)} after collection`);
  await browser.close();
}
