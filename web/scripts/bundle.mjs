// SPDX-License-Identifier: MIT
// bundle.mjs: the package's folder and the viewer's from the core that
// emcc wrote.
//
//   node web/scripts/bundle.mjs CORE_DIR OUT
//
// OUT/package/: what npm pack packs (package.json, the ES module, its
// types, the core's .mjs and .wasm). OUT/viewer/: the viewer's static
// files with zora-viewer.js, a classic script holding the core and its
// .wasm (as base64), so that the page runs from file:// too, where module
// scripts and fetch are refused.
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [coreDir, out] = process.argv.slice(2);
if (!coreDir || !out) {
  console.error('usage: node bundle.mjs CORE_DIR OUT');
  process.exit(2);
}
const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const coreJs = readFileSync(join(coreDir, 'zora_core.mjs'), 'utf8');
const wasm = readFileSync(join(coreDir, 'zora_core.wasm'));

// The package.
const pkg = join(out, 'package');
rmSync(pkg, { recursive: true, force: true });
mkdirSync(pkg, { recursive: true });
copyFileSync(join(web, 'package.json'), join(pkg, 'package.json'));
copyFileSync(join(web, 'README.md'), join(pkg, 'README.md'));
copyFileSync(join(web, '..', 'LICENSE'), join(pkg, 'LICENSE'));
for (const f of ['index.js', 'index.d.ts', 'api.js']) copyFileSync(join(web, 'src', f), join(pkg, f));
writeFileSync(join(pkg, 'zora_core.mjs'), coreJs);
writeFileSync(join(pkg, 'zora_core.wasm'), wasm);

// The viewer: the core and the API as one classic script defining
// self.Zora. The core's ties to its URL (import.meta.url, for the .wasm
// beside it) go: it is handed the .wasm's bytes.
const classicCore = coreJs
  .replace('new URL("zora_core.wasm",import.meta.url).toString()', '"zora_core.wasm"')
  .replace(/import\.meta\.url/g, 'undefined')
  .replace(/export default createZoraCore;?/, '');
if (/\bimport\.meta\b|^\s*export\s/m.test(classicCore)) throw new Error('the core has module syntax left');
const api = readFileSync(join(web, 'src', 'api.js'), 'utf8').replace(/^export /gm, '');
const script = `// SPDX-License-Identifier: MIT
// zora-viewer.js: zorez-ora's WebAssembly core and API as a classic script
// (made by web/scripts/bundle.mjs; the .wasm inline as base64).
(function () {
'use strict';
${classicCore}
${api}
const WASM_BASE64 = '${wasm.toString('base64')}';
function wasmBytes() {
  const s = atob(WASM_BASE64);
  const b = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);
  return b;
}
const api = makeApi(() => createInstance(createZoraCore, wasmBytes()));
api.ZoraError = ZoraError;
self.Zora = Object.freeze(api);
})();
`;
const viewer = join(out, 'viewer');
rmSync(viewer, { recursive: true, force: true });
mkdirSync(viewer, { recursive: true });
for (const f of readdirSync(join(web, 'viewer'))) copyFileSync(join(web, 'viewer', f), join(viewer, f));
writeFileSync(join(viewer, 'zora-viewer.js'), script);
console.log(`${pkg}\n${viewer}`);
