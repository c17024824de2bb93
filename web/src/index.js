// SPDX-License-Identifier: MIT
// zorez-ora: Windows metafiles (EMF) to SVG, their text, their header and
// their records, in Node and in browsers (and workers), by the filter's own
// code compiled to WebAssembly. `await init()` once, then the functions
// take the metafile's bytes.
import createZoraCore from './zora_core.mjs';
import { createInstance, makeApi, ZoraError } from './api.js';

// The .wasm beside this file: read from disk in Node, fetched elsewhere.
async function wasmBytes(options) {
  const given = options.wasm;
  if (given instanceof ArrayBuffer || ArrayBuffer.isView(given)) return given;
  const url = given !== undefined ? new URL(String(given), import.meta.url) : new URL('./zora_core.wasm', import.meta.url);
  if (url.protocol === 'file:' && typeof process === 'object' && process.versions && process.versions.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`zorez-ora: cannot load ${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function loadCore(options) {
  return createInstance(createZoraCore, await wasmBytes(options));
}

const api = makeApi(loadCore);
export const { init, toSvg, text, info, records, memoryBytes } = api;
export { ZoraError };
