// The web site's benchmark (not a test): what a first visit transfers, start to the first drawn
// frame in headless Chromium, the 3D scene's frame in the browser against the native offscreen
// frame at the same size, and the tracker as WebAssembly under node against native on the same
// frames, all in this one run. Prints a table with each goal.
//   node tests/web/bench.mjs      (scripts/bench-web.sh builds what it needs first)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {CHECKOUT, freshPage, launchBrowser, serveSite, SITE, waitForFirstFrame} from
    './support/site.mjs';

const NATIVE = process.env.MORVANTA_NATIVE_BUILD || path.join(CHECKOUT, 'build');
const WEB = process.env.MORVANTA_WEB_BUILD || path.join(CHECKOUT, 'build-web');
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';
const rows = [];
const row = (what, value, goal, met) => rows.push({what, value, goal, met});

// [SECTION] a first visit's transfer: every file once, gzip-compressed as a static host sends it
// (the service worker's second fetch of each is answered "not modified").
function siteSize() {
  const parts = {wasm: 0, assets: 0, rest: 0};
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        walk(file);
        continue;
      }
      const bytes = fs.readFileSync(file);
      const compressible = /\.(html|js|css|json|webmanifest|wasm|data)$/.test(entry.name);
      const sent = compressible ? zlib.gzipSync(bytes, {level: 6}).length : bytes.length;
      const part = entry.name.endsWith('.wasm') ? 'wasm'
                   : entry.name.endsWith('.data') ? 'assets' : 'rest';
      parts[part] += sent;
    }
  };
  walk(SITE);
  const total = parts.wasm + parts.assets + parts.rest;
  row('first visit, program (morvanta.wasm)', mb(parts.wasm), '', '');
  row('first visit, app files (morvanta.data)', mb(parts.assets), '', '');
  row('first visit, the rest (page, script, icons, cards.pdf)', mb(parts.rest), '', '');
  row('first visit, all in', mb(total), '<= 8 MB', total <= 8e6);
}

// [SECTION] start to the first drawn frame (navigation start to the app's first frame shown)
async function startUp(browser, url) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const page = await freshPage(browser);
    await page.goto(url, {waitUntil: 'load'});
    await waitForFirstFrame(page);
    times.push(await page.evaluate(() => window.morvantaFirstFrame));
    await page.browserContext().close();
  }
  const m = median(times);
  row('start to first drawn frame (median of 5)', `${(m / 1000).toFixed(2)} s`, '<= 3 s', m <= 3000);
}

// [SECTION] the 3D scene's frame at 1920 x 1080, finished each frame, browser against native.
// Rounds alternate between the two, so that a busier moment of the machine falls on both.
const ROUNDS = 3;

async function mode3dInBrowser(browser, url) {
  const page = await freshPage(browser, {viewport: {width: 960, height: 540}});
  await page.goto(url + '?bench=mode3d&screen=1080x1920', {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module?.morvantaResults?.bench, {timeout: 300000});
  const web = await page.evaluate(() => Module.morvantaResults.bench);
  await page.browserContext().close();
  if (web.error) throw new Error(`the 3D benchmark did not run: ${web.error}`);
  return {median: web.medianMs, p95: web.p95Ms};
}

function mode3dNative() {
  const text = execFileSync(path.join(NATIVE, 'bench', 'morvanta-render-bench'), ['--frames', '120'],
                            {encoding: 'utf8', env: {...process.env, DISPLAY: ''}});
  const m = /^3D\s+frame\s+([\d.]+)\s*\/\s*([\d.]+) ms/m.exec(text);
  if (!m) throw new Error(`no 3D line in the native render benchmark's output:\n${text}`);
  return {median: Number(m[1]), p95: Number(m[2])};
}

async function mode3d(browser, url) {
  const web = [], native = [];
  for (let i = 0; i < ROUNDS; ++i) {
    web.push(await mode3dInBrowser(browser, url));
    native.push(mode3dNative());
  }
  const w = {median: median(web.map((r) => r.median)), p95: median(web.map((r) => r.p95))};
  const n = {median: median(native.map((r) => r.median)), p95: median(native.map((r) => r.p95))};
  const ratio = w.median / n.median;
  row(`3D frame, browser (median / p95, median of ${ROUNDS} rounds)`,
      `${w.median.toFixed(2)} / ${w.p95.toFixed(2)} ms`, '', '');
  row('3D frame, native offscreen (median / p95)', `${n.median.toFixed(2)} / ${n.p95.toFixed(2)} ms`,
      '', '');
  row('3D frame, browser against native (median)', `${ratio.toFixed(2)}x`, '<= 2x', ratio <= 2);
}

// [SECTION] the tracker, WebAssembly under node against native, on the very same frames
function tracker() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvanta-bench-'));
  const frames = path.join(dir, 'frames.bin');
  const run = (program, args) => {
    const text = execFileSync(program, ['--tracker-only', '--rounds', '3', ...args],
                              {encoding: 'utf8'});
    const m = /tracker alone:\s+median\s+([\d.]+) ms\s+p95\s+([\d.]+) ms/.exec(text);
    if (!m) throw new Error(`no tracker line in ${program}'s output:\n${text}`);
    return {median: Number(m[1]), p95: Number(m[2])};
  };
  const nativeProgram = path.join(NATIVE, 'bench', 'morvanta-ar-bench');
  const wasmProgram = path.join(WEB, 'bin', 'morvanta-ar-bench');
  run(nativeProgram, ['--frames', '120', '--save-frames', frames]);
  const native = [], wasm = [];
  for (let i = 0; i < ROUNDS; ++i) {
    native.push(run(nativeProgram, ['--load-frames', frames]));
    wasm.push(run(wasmProgram, ['--load-frames', frames]));
  }
  fs.rmSync(dir, {recursive: true, force: true});
  const n = {median: median(native.map((r) => r.median)), p95: median(native.map((r) => r.p95))};
  const w = {median: median(wasm.map((r) => r.median)), p95: median(wasm.map((r) => r.p95))};
  const ratio = w.median / n.median;
  row(`tracker, native (median / p95, median of ${ROUNDS} rounds)`,
      `${n.median.toFixed(3)} / ${n.p95.toFixed(3)} ms`, '', '');
  row('tracker, WebAssembly under node', `${w.median.toFixed(3)} / ${w.p95.toFixed(3)} ms`, '', '');
  row('tracker, WebAssembly against native (median)', `${ratio.toFixed(2)}x`, '<= 3x', ratio <= 3);
}

const server = await serveSite();
const browser = await launchBrowser();
try {
  siteSize();
  await startUp(browser, server.url);
  await mode3d(browser, server.url);
  tracker();
} finally {
  await browser.close();
  server.close();
}
const width = Math.max(...rows.map((r) => r.what.length));
console.log(`The web site's benchmark (${os.cpus().length} cores, ${os.cpus()[0].model})`);
for (const r of rows) {
  const verdict = r.goal ? `  goal ${r.goal}: ${r.met ? 'met' : 'NOT met'}` : '';
  console.log(`${r.what.padEnd(width)}  ${r.value.padStart(18)}${verdict}`);
}
