// SPDX-License-Identifier: MIT
// fidelity.mjs: every corpus file drawn in chromium's page by the package
// (toSvg) and by rtf.js's EMF renderer, each SVG rasterised the same way (an
// <img> of it drawn on a canvas of the same size, read back as PNG), written
// to OUT/ours/NAME.png and OUT/rtfjs/NAME.png; the files either could not
// draw are listed in OUT/failed.tsv (name, who, why). Not a test: fidelity.sh
// scores the pictures.
//
//   node fidelity.mjs  (from web/bench/fidelity.sh's scratch project)
import { createServer } from 'node:http';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const { ZORA_CORPUS: corpus, ZORA_OUT: out, ZORA_CHROMIUM: chromiumPath } = process.env;
const root = join(process.cwd(), 'node_modules');
const files = readdirSync(corpus).filter((f) => /\.emf$/i.test(f)).sort();
// The longer side at most this many pixels, for both, so that no canvas is
// refused; the scores compare 256 x 256 pictures.
const MAX_SIDE = 2048;

// The package fetches its .wasm beside index.js: serve node_modules.
const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html' };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (path === '/') {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end('<!doctype html><meta charset=utf-8><title>fidelity</title><body>');
    return;
  }
  try {
    const body = readFileSync(join(root, normalize(path).replace(/^(\.\.[/\\])+/, '')));
    res.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
const page = await browser.newPage();
page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
await page.goto(`${base}/`);
let haveRtf = true;
try {
  await page.addScriptTag({ url: `${base}/rtf.js/dist/EMFJS.bundle.min.js` });
  await page.evaluate(() => EMFJS.loggingEnabled(false));  // it logs every record otherwise
} catch {
  haveRtf = false;
  console.log('rtf.js: not installed, left out');
}
await page.evaluate(async ({ base, maxSide }) => {
  const zora = await import(`${base}/zorez-ora/index.js`);
  await zora.init();
  // An SVG's text as a PNG (base64) of w x h, or of its own size (at most
  // maxSide on the longer side) when w is not given.
  async function rasterise(svg, w, h) {
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    try {
      const img = new Image();
      await new Promise((ok, no) => { img.onload = ok; img.onerror = () => no(new Error('the SVG does not load as an image')); img.src = url; });
      if (!w) {
        w = img.naturalWidth || 800;
        h = img.naturalHeight || 600;
        const k = Math.min(1, maxSide / Math.max(w, h));
        w = Math.max(1, Math.round(w * k));
        h = Math.max(1, Math.round(h * k));
      }
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      canvas.getContext('2d').drawImage(img, 0, 0, w, h);
      return { w, h, png: canvas.toDataURL('image/png').replace(/^data:image\/png;base64,/, '') };
    } finally {
      URL.revokeObjectURL(url);
    }
  }
  window.drawOurs = async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    try {
      return await rasterise(zora.toSvg(bytes), 0, 0);
    } catch (e) {
      return { error: String(e && e.message || e) };
    }
  };
  // rtf.js at the size of ours: its SVG element is made that size and
  // drawn on a canvas of that size.
  window.drawRtf = async (b64, w, h) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    try {
      const el = new EMFJS.Renderer(bytes.buffer).render({ width: `${w}px`, height: `${h}px`, xExt: w, yExt: h, mapMode: 8 });
      return await rasterise(new XMLSerializer().serializeToString(el), w, h);
    } catch (e) {
      return { error: String(e && e.message || e) };
    }
  };
}, { base, maxSide: MAX_SIDE });

mkdirSync(join(out, 'ours'), { recursive: true });
mkdirSync(join(out, 'rtfjs'), { recursive: true });
const failed = [];
for (const f of files) {
  const name = f.replace(/\.emf$/i, '');
  const b64 = readFileSync(join(corpus, f)).toString('base64');
  const ours = await page.evaluate((b) => drawOurs(b), b64);
  let w = 800, h = 600;
  if (ours.error) failed.push([name, 'ours', ours.error]);
  else {
    ({ w, h } = ours);
    writeFileSync(join(out, 'ours', `${name}.png`), Buffer.from(ours.png, 'base64'));
  }
  if (!haveRtf) continue;
  const theirs = await page.evaluate(([b, w, h]) => drawRtf(b, w, h), [b64, w, h]);
  if (theirs.error) failed.push([name, 'rtf.js', theirs.error]);
  else writeFileSync(join(out, 'rtfjs', `${name}.png`), Buffer.from(theirs.png, 'base64'));
}
writeFileSync(join(out, 'failed.tsv'), failed.map((r) => r.map((x) => x.replace(/\s+/g, ' ')).join('\t') + '\n').join(''));
console.log(`drawn: ${files.length} files; failed: ${failed.filter((r) => r[1] === 'ours').length} ours, ${failed.filter((r) => r[1] === 'rtf.js').length} rtf.js`);
await browser.close();
server.close();
