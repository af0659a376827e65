// The tracker's Web Worker on its own, driven as the page drives it: tracker data, options, then
// grey frames. Frames larger than any before make its program's memory grow while it runs; it
// must go on answering, and find the cards in a camera picture after it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {recordVideo} from './support/videos.mjs';
import {launchBrowser, serveSite} from './support/site.mjs';

const NATIVE = process.env.MORVANTA_NATIVE_BUILD || path.join(path.dirname(
    new URL(import.meta.url).pathname), '..', '..', 'build');

let server, browser;
before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// The grey (Y) plane of a .y4m video's first frame.
function firstGreyFrame(video) {
  const bytes = fs.readFileSync(video);
  const header = bytes.subarray(0, bytes.indexOf(0x0a)).toString('latin1');
  const width = Number(/ W(\d+)/.exec(header)[1]), height = Number(/ H(\d+)/.exec(header)[1]);
  const start = bytes.indexOf(0x0a, bytes.indexOf('FRAME', header.length)) + 1;
  return {width, height, grey: Buffer.from(bytes.subarray(start, start + width * height))};
}

test('the worker keeps answering while its memory grows, and still finds both cards',
     {timeout: 300000}, async () => {
  const camera = firstGreyFrame(recordVideo('worker-still', 'virtual?motion=held,speed=0', 1).video);
  const targets = ['trex', 'spinosaurus'].map((name) => ({
    label: `/share/morvanta/raw/${name}.mtd`,
    bytes: fs.readFileSync(path.join(NATIVE, 'share', 'morvanta', 'raw', `${name}.mtd`))
               .toString('base64'),
  }));
  const page = await (await browser.createBrowserContext()).newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // A page of the site's own origin, so that it may start the site's worker.
  await page.goto(`${server.url}manifest.webmanifest`);
  const answers = await page.evaluate(async (targets, camera) => {
    const worker = new Worker('tracker-worker.js');
    const failures = [];
    let answered = null;
    worker.onerror = (e) => {
      failures.push(e.message || 'the worker stopped');
      if (answered) answered(null);
    };
    worker.onmessage = (e) => {
      if (e.data.type === 'error') failures.push(e.data.text);
      if (e.data.type === 'answer' && answered) answered(e.data.answer);
    };
    const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    for (const t of targets) {
      const bytes = fromBase64(t.bytes);
      worker.postMessage({type: 'target', label: t.label, bytes: bytes.buffer}, [bytes.buffer]);
    }
    worker.postMessage({type: 'options',
                        options: {running: true, mode: 2, jitter: false, generation: 1}});
    const track = (grey, width, height, index) => new Promise((resolve) => {
      answered = resolve;
      worker.postMessage({type: 'frame', grey: grey.buffer, width, height, index,
                          seconds: index / 30, zoom: 1}, [grey.buffer]);
    });
    // Textured frames, each larger than the one before: the program's memory must grow.
    const results = [];
    let seed = 1;
    for (const [width, height] of [[640, 480], [1280, 960], [2560, 1920], [3200, 2400]]) {
      const grey = new Uint8Array(width * height);
      for (let i = 0; i < grey.length; ++i) {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
        grey[i] = (seed >>> 24) & 0xff;
      }
      results.push({width, answer: await track(grey, width, height, results.length)});
    }
    const grey = fromBase64(camera.grey);
    results.push({width: camera.width,
                  answer: await track(grey, camera.width, camera.height, results.length)});
    worker.terminate();
    return {results, failures};
  }, targets, {...camera, grey: camera.grey.toString('base64')});
  assert.deepEqual(answers.failures, []);
  assert.deepEqual(errors, []);
  for (const {width, answer} of answers.results) {
    assert.ok(answer, `an answer for the frame ${width} pixels wide`);
    assert.ok(Array.isArray(JSON.parse(answer).found), `a list of cards for ${width}: ${answer}`);
  }
  const last = JSON.parse(answers.results.at(-1).answer);
  assert.deepEqual(last.found.map((f) => f.name).sort(), ['spinosaurus', 'trex'],
                   'both cards found in the camera picture after the memory grew');
});
