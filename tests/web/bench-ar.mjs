// The web AR benchmark (not a test): the page with the phone's camera played by Chromium's fake
// camera and the tracker on its Web Worker, all in this one run. Prints medians and 95th
// percentiles against each goal:
//   - the page's frame while the tracker searches (a camera that sees no card) against the same
//     scene with the tracker idle (?tracker=off: frames go to the worker and back untracked);
//   - a camera frame to its pose on the page (taken from the video, answered by the worker);
//   - static jitter: drawn corners frame to frame with the camera held still;
//   - the smoothing's lag: corner error on the moving video with smoothing on and off;
//   - tracking a frame in the worker against native on the same video, at the same pace.
//   node tests/web/bench-ar.mjs     (scripts/bench-web.sh builds what it needs first)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {cornerErrors, median, withARCamera} from './support/ar.mjs';
import {CHECKOUT, inspect, serveSite} from './support/site.mjs';
import {blankCardAssets, recordVideo} from './support/videos.mjs';

const NATIVE = process.env.MORVANTA_NATIVE_BUILD || path.join(CHECKOUT, 'build');
const p95 = (v) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * 0.95))];
const rows = [];
const row = (what, value, goal = '', met = null) => rows.push({what, value, goal, met});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Opens the AR scene on `video`, lets it settle, runs `measure(page)` and closes the browser.
const withCamera = (server, video, query, measure) =>
  withARCamera(server, video, async (page) => {
    await sleep(2000);
    return measure(page);
  }, {query});

// The app's work per animation frame and the intervals between frames, over `ms`.
async function frameTimes(page, ms) {
  await page.evaluate(() => {
    Module.morvantaFrameWork = [];
    window.benchIntervals = [];
    let last = performance.now();
    const tick = (t) => {
      window.benchIntervals.push(t - last);
      last = t;
      if (window.benchIntervals.length < 100000) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await sleep(ms);
  return page.evaluate(() => ({work: Module.morvantaFrameWork.slice(),
                               intervals: window.benchIntervals.slice(1)}));
}

const server = await serveSite();
try {
  const moving = recordVideo('moving', 'virtual?motion=held,speed=2', 150);
  const still = recordVideo('still', 'virtual?motion=held,speed=0', 150);
  const none = recordVideo('no-card', `virtual?motion=held,assets=${blankCardAssets()},cards=trex`, 90);

  // [SECTION] the page's frame while searching against the tracker idle
  const searching = await withCamera(server, none.video, '', (page) => frameTimes(page, 6000));
  const idle = await withCamera(server, none.video, '?tracker=off', (page) => frameTimes(page, 6000));
  const ratio = p95(searching.work) / p95(idle.work);
  row('page frame work, tracker searching (median / p95)',
      `${median(searching.work).toFixed(2)} / ${p95(searching.work).toFixed(2)} ms`);
  row('page frame work, tracker idle (median / p95)',
      `${median(idle.work).toFixed(2)} / ${p95(idle.work).toFixed(2)} ms`);
  row('page frame work, searching against idle (p95)', `${ratio.toFixed(2)}x`, '<= 1.3x',
      ratio <= 1.3);
  row('frame interval, searching against idle (p95)',
      `${p95(searching.intervals).toFixed(1)} / ${p95(idle.intervals).toFixed(1)} ms`);

  // [SECTION] a camera frame to its pose, and tracking in the worker (after the first seconds, in
  // which the browser compiles the tracker's hot code a second time, optimised)
  const pipeline = await withCamera(server, moving.video, '', async (page) => {
    await sleep(3000);
    await page.evaluate(() => {
      Module.morvantaCamera.stats.latencies.length = 0;
      Module.morvantaCamera.stats.trackMs.length = 0;
    });
    await sleep(4000);
    return page.evaluate(() => ({latencies: Module.morvantaCamera.stats.latencies.slice(),
                                 trackMs: Module.morvantaCamera.stats.trackMs.slice()}));
  });
  const latencyFrames = p95(pipeline.latencies) / (1000 / 30);
  row('camera frame to its pose on the page (median / p95)',
      `${median(pipeline.latencies).toFixed(1)} / ${p95(pipeline.latencies).toFixed(1)} ms`);
  row('... in frames at 30 a second (p95)', `${latencyFrames.toFixed(2)}`, '<= 2', latencyFrames <= 2);

  // Native on the same video, frame by frame (its CSV has each frame's milliseconds): once at
  // the camera's 30 frames a second, as the worker and the desktop app take them (a frame, then
  // a wait: caches cool and the core slows between frames), and once as fast as it reads, for
  // the tracker's best case.
  const nativeRun = (extra) => {
    const csv = path.join(path.dirname(moving.video), 'moving-native.csv');
    execFileSync(path.join(NATIVE, 'tools', 'target', 'morvanta-target'),
                 ['track', '--target', path.join(NATIVE, 'share/morvanta/raw/trex.mtd'),
                  path.join(NATIVE, 'share/morvanta/raw/spinosaurus.mtd'), '--camera', moving.video,
                  '--csv', csv, ...extra], {stdio: 'ignore'});
    return fs.readFileSync(csv, 'utf8').trim().split('\n').slice(1)
        .filter((line) => line.split(',')[1] === 'trex').map((line) => Number(line.split(',').pop()));
  };
  const nativeMs = nativeRun(['--pace', '30']);
  const nativeFastMs = nativeRun([]);
  const ratioTracking = median(pipeline.trackMs) / median(nativeMs);
  row('tracking a frame, worker (median / p95)',
      `${median(pipeline.trackMs).toFixed(2)} / ${p95(pipeline.trackMs).toFixed(2)} ms`);
  row('tracking a frame, native at 30 a second (median / p95)',
      `${median(nativeMs).toFixed(2)} / ${p95(nativeMs).toFixed(2)} ms`);
  row('tracking a frame, native back to back (median / p95)',
      `${median(nativeFastMs).toFixed(2)} / ${p95(nativeFastMs).toFixed(2)} ms`);
  row('tracking a frame, worker against native, both at 30 a second (median)',
      `${ratioTracking.toFixed(2)}x`, '<= 3x', ratioTracking <= 3);
  row('tracking a frame, worker against native back to back (median)',
      `${(median(pipeline.trackMs) / median(nativeFastMs)).toFixed(2)}x`);

  // [SECTION] static jitter and the smoothing's lag
  const jitter = await withCamera(server, still.video, '', async (page) => {
    const moves = [];
    let last = null;
    for (let i = 0; i < 120; ++i) {
      const ar = await inspect(page, 'ar');
      const frame = ar.picture?.frame;
      if (last && frame !== last.frame) {
        for (const card of ar.cards) {
          const before = last.cards.find((c) => c.name === card.name);
          if (!card.shown || !before?.shown) continue;
          const [sw] = ar.screen;
          const [u0, , u1] = ar.picture.crop;
          const toPicture = (sw / ((u1 - u0) * ar.picture.width));  // screen px per picture px
          card.drawn.forEach((p, c) => moves.push(Math.hypot(p[0] - before.drawn[c][0],
                                                             p[1] - before.drawn[c][1]) / toPicture));
        }
      }
      last = {frame, cards: ar.cards};
      await sleep(33);
    }
    return moves;
  });
  row('static jitter: drawn corners frame to frame (median / p95)',
      `${median(jitter).toFixed(3)} / ${p95(jitter).toFixed(3)} px`, '<= 0.1 px', median(jitter) <= 0.1);
  const withSmoothing = await withCamera(server, moving.video, '',
                                         (page) => cornerErrors(page, moving.truth, 60));
  const without = await withCamera(server, moving.video, '?smoothing=off',
                                   (page) => cornerErrors(page, moving.truth, 60));
  const lag = median(withSmoothing.map((e) => e.worst)) - median(without.map((e) => e.worst));
  row('moving video, worst corner error with / without smoothing (median)',
      `${median(withSmoothing.map((e) => e.worst)).toFixed(3)} / ` +
      `${median(without.map((e) => e.worst)).toFixed(3)} px`);
  row('the smoothing\'s lag on the moving video', `${lag.toFixed(3)} px`, '<= 0.3 px', lag <= 0.3);
} finally {
  server.close();
}
const width = Math.max(...rows.map((r) => r.what.length));
console.log(`The web AR benchmark (${os.cpus().length} cores, headless Chromium, SwiftShader)`);
for (const r of rows) {
  const verdict = r.goal ? `  goal ${r.goal}: ${r.met ? 'met' : 'NOT met'}` : '';
  console.log(`${r.what.padEnd(width)}  ${r.value.padStart(20)}${verdict}`);
}
