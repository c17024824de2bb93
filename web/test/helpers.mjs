// SPDX-License-Identifier: MIT
// helpers.mjs: what the Node and browser tests share: where things are
// (from the environment web/scripts/test.sh sets) and the native emfhost's
// outputs to compare with.
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

export const env = {
  emfhost: process.env.ZORA_EMFHOST,
  corpus: process.env.ZORA_CORPUS,
  viewer: process.env.ZORA_VIEWER,
  chromium: process.env.ZORA_CHROMIUM,
  hostile: process.env.ZORA_HOSTILE,
  damagedImage: process.env.ZORA_DAMAGED_IMAGE,
  sample: Number(process.env.ZORA_BROWSER_SAMPLE || 10),
};

export function corpusFiles() {
  return readdirSync(env.corpus).filter((f) => /\.emf$/i.test(f)).sort().map((f) => join(env.corpus, f));
}

// Every n-th file, n chosen so that about `count` are taken.
export function sample(files, count) {
  const step = Math.max(1, Math.floor(files.length / count));
  return files.filter((_, i) => i % step === 0).slice(0, count);
}

// emfhost's standard output for the arguments (a failing run's too).
export function emfhost(args) {
  try {
    return execFileSync(env.emfhost, args, { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    if (e.stdout) return e.stdout;
    throw e;
  }
}

export function nativeSvg(file) { return emfhost(['render', '--quiet', '--format', 'svg', '-o', '-', file]); }
export function nativeText(file) { return emfhost(['text', '--quiet', file]).toString('utf8'); }

// The reference pictures' rule: two pictures match when at most 0.5% of
// their pixels differ by more than a quarter of the range in some channel.
export function picturesDiffer(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `size ${a.width}x${a.height}, expected ${b.width}x${b.height}`;
  let bad = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 4; c++) worst = Math.max(worst, Math.abs(a.data[i + c] - b.data[i + c]));
    if (worst > 64) bad++;
  }
  return bad * 200 > a.width * a.height ? `${bad} of ${a.width * a.height} pixels differ` : '';
}
