// SPDX-License-Identifier: MIT
// browser.test.mjs: the viewer in the system's chromium, opened from
// file:// as a person would: corpus files loaded through the file input,
// each picture shown, its text as emfhost text prints it, its records, its
// PNG download matching chromium's own rasterisation of the native SVG
// within the reference pictures' tolerance, no console error; and the
// hostile metafile, none of whose markup or script may run.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { basename, dirname, extname, join, normalize } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { corpusFiles, emfhost, env, nativeSvg, nativeText, picturesDiffer, sample } from './helpers.mjs';

const PNG_WIDTH = 480;

// Waits until fn(arg) is true in the page. (Not page.waitForFunction: it
// evaluates a string, which the page's Content-Security-Policy refuses.)
async function until(fn, arg, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
let browser, context, page;
const problems = [];

async function openViewer() {
  page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('dialog', (d) => { problems.push(`dialog: ${d.message()}`); d.dismiss(); });
  await page.goto(pathToFileURL(join(env.viewer, 'index.html')).href);
  await until(() => document.getElementById('status').textContent === 'Ready');
}

// The pixels of PNG or SVG bytes drawn at `width` in the page.
async function pixels(bytes, type, width) {
  return page.evaluate(async ({ b64, type, width }) => {
    const bin = atob(b64);
    const u8 = Uint8Array.from(bin, (c) => c.charCodeAt(0));
    const url = URL.createObjectURL(new Blob([u8], { type }));
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = width;
    c.height = Math.max(1, Math.round((width * img.naturalHeight) / img.naturalWidth));
    c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
    URL.revokeObjectURL(url);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: d.width, height: d.height, data: Array.from(d.data) };
  }, { b64: Buffer.from(bytes).toString('base64'), type, width });
}

describe('the viewer in chromium', { skip: !env.chromium && 'no chromium (ZORA_CHROMIUM unset)' }, () => {
  before(async () => {
    browser = await chromium.launch({
      executablePath: env.chromium,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--allow-file-access-from-files'],
    });
    context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
    await openViewer();
  });
  after(async () => { await browser?.close(); });

  const files = sample(corpusFiles(), env.sample);

  test('the files open through the input, one card each', async () => {
    await page.setInputFiles('#files', files);
    await until((n) => document.querySelectorAll('#grid li').length === n, files.length);
    await until(() => document.getElementById('status').textContent.match(/^\d+ files?$/));
    const shown = await page.$$eval('#grid li img', (imgs) => imgs.map((i) => i.complete && i.naturalWidth > 0));
    assert.deepEqual(shown, files.map(() => true));
  });

  for (const [index, file] of files.entries()) {
    test(basename(file), async (t) => {
      // Back to the grid afterwards, whatever fails here.
      t.after(() => page.evaluate(() => { if (!document.getElementById('detail').hidden) document.getElementById('back').click(); }));
      await page.click(`#grid li[data-index="${index}"]`);
      await until(() => document.getElementById('picture').complete && document.getElementById('records').children.length > 0);
      const panel = await page.textContent('#text');
      const native = nativeText(file);
      assert.equal(panel, native === '' ? '(no text)' : native);
      for (const word of native.split(/\s+/).filter(Boolean)) assert.ok(panel.includes(word), word);
      const records = emfhost(['dump', '--json', '--quiet', file]).toString('utf8').split('\n').filter(Boolean).length;
      assert.equal(await page.$$eval('#records > li', (l) => l.length), records);
      const notices = await page.textContent('#notices');
      assert.equal(/EMF\+ drawing/.test(notices), /^EMF\+:/m.test(emfhost(['info', file]).toString()));

      const [svgDownload] = await Promise.all([page.waitForEvent('download'), page.click('#save-svg')]);
      assert.equal(svgDownload.suggestedFilename(), basename(file).replace(/\.emf$/i, '.svg'));
      assert.ok(readFileSync(await svgDownload.path()).equals(nativeSvg(file)), 'the SVG download differs from emfhost render');

      await page.fill('#png-width', String(PNG_WIDTH));
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
      assert.equal(download.suggestedFilename(), basename(file).replace(/\.emf$/i, '.png'));
      const png = readFileSync(await download.path());
      const got = await pixels(png, 'image/png', PNG_WIDTH);
      const want = await pixels(nativeSvg(file), 'image/svg+xml', PNG_WIDTH);
      assert.equal(picturesDiffer(got, want), '');
    });
  }

  test('nothing was logged as an error', () => {
    assert.deepEqual(problems, []);
  });

  test('a truncated file is flagged, and its picture says so', async (t) => {
    t.after(() => page.evaluate(() => { if (!document.getElementById('detail').hidden) document.getElementById('back').click(); }));
    const whole = readFileSync(corpusFiles()[0]);
    const cut = join(mkdtempSync(join(tmpdir(), 'zora-cut-')), 'cut.emf');
    writeFileSync(cut, whole.subarray(0, Math.floor(whole.length / 2)));
    const count = await page.$$eval('#grid li', (l) => l.length);
    await page.setInputFiles('#files', cut);
    await until((n) => document.querySelectorAll('#grid li').length === n + 1, count);
    assert.match(await page.textContent(`#grid li[data-index="${count}"] .flag`), /damaged/);
    await page.click(`#grid li[data-index="${count}"]`);
    assert.match(await page.textContent('#notices'), /damaged or truncated/);
  });

  test('the hostile metafile shows its strings as text and runs nothing', { skip: !env.hostile && 'no hostile fixture' }, async () => {
    const before = await page.$$eval('#grid li', (l) => l.length);
    await page.setInputFiles('#files', env.hostile);
    await until((n) => document.querySelectorAll('#grid li').length === n + 1, before);
    await page.click(`#grid li[data-index="${before}"]`);
    await until(() => document.getElementById('records').children.length > 0);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.match(await page.textContent('#text'), /<script>window\.pwned=2<\/script>/);
    assert.equal(await page.$$eval('script', (s) => s.length), 2);
    assert.equal(await page.$$eval('#detail *', (all) => all.filter((e) => [...e.attributes].some((a) => /^on/i.test(a.name))).length), 0);
    assert.equal(await page.$$eval('#grid img, #picture', (imgs) => imgs.every((i) => i.src.startsWith('blob:'))), true);
    assert.deepEqual(problems, []);
  });

  // Last: it makes the page log the violation it refuses.
  test('the Content-Security-Policy refuses an inline script', async () => {
    problems.length = 0;
    const ran = await page.evaluate(async () => {
      const s = document.createElement('script');
      s.textContent = 'window.inline = 1';
      document.body.append(s);
      await new Promise((r) => setTimeout(r, 100));
      return window.inline;
    });
    assert.equal(ran, undefined);
    assert.ok(problems.some((p) => /Content Security Policy/.test(p)), problems.join('\n'));
  });
});

// The package itself in a module worker of a page served over http (a
// worker cannot start from file://): init fetches the .wasm beside
// index.js, and the SVG is the native one.
describe('the package in a Web Worker', { skip: !env.chromium && 'no chromium (ZORA_CHROMIUM unset)' }, () => {
  const pkg = dirname(createRequire(import.meta.url).resolve('zorez-ora'));
  const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html' };
  const worker = `import { init, toSvg } from './zorez-ora/index.js';
    self.onmessage = async (e) => { await init(); self.postMessage(toSvg(e.data)); };`;
  let server, workerBrowser;
  before(async () => {
    server = createServer((req, res) => {
      const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
      let body = null;
      if (path === '/') body = '<!DOCTYPE html><title>worker</title>';
      else if (path === '/worker.js') body = worker;
      else if (path.startsWith('/zorez-ora/')) {
        try { body = readFileSync(join(pkg, path.slice('/zorez-ora/'.length))); } catch { body = null; }
      }
      if (body === null) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'content-type': types[extname(path)] || 'text/html' }).end(body);
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    workerBrowser = await chromium.launch({ executablePath: env.chromium, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  });
  after(async () => { await workerBrowser?.close(); server?.close(); });

  test('toSvg in a worker gives the native SVG', async () => {
    const file = corpusFiles()[0];
    const p = await workerBrowser.newPage();
    const errors = [];
    p.on('pageerror', (e) => errors.push(e.message));
    await p.goto(`http://127.0.0.1:${server.address().port}/`);
    const svg = await p.evaluate(async (b64) => {
      const w = new Worker('/worker.js', { type: 'module' });
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      return new Promise((resolve, reject) => {
        w.onmessage = (e) => resolve(e.data);
        w.onerror = (e) => reject(new Error(e.message));
        w.postMessage(bytes);
      });
    }, readFileSync(file).toString('base64'));
    assert.ok(svg === nativeSvg(file).toString('utf8'), 'the worker\'s SVG differs from emfhost render');
    assert.deepEqual(errors, []);
  });
});
