// The tour in the browser: the shipped tour scenario run inside the page, drawn by the same
// renderer on WebGL 2 (SwiftShader), writes the same ten pictures as the native tour drawn
// offscreen (Mesa), within small thresholds.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import {comparePictures, readPng} from './support/png.mjs';
import {CHECKOUT, outFile, siteAndBrowser} from './support/site.mjs';

// The native tour's pictures: MORVANTA_NATIVE_TOUR, else made now by the native build's program.
function nativeTour() {
  if (process.env.MORVANTA_NATIVE_TOUR) return process.env.MORVANTA_NATIVE_TOUR;
  const program = path.join(process.env.MORVANTA_NATIVE_BUILD || path.join(CHECKOUT, 'build'),
                            'src', 'main', 'morvanta');
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'morvanta-native-tour-'));
  const env = {...process.env};
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  execFileSync(program, ['--out', out], {env, stdio: ['ignore', 'ignore', 'inherit']});
  return out;
}

const site = siteAndBrowser();

test('the tour in the browser writes the native tour\'s ten pictures', {timeout: 900000}, async () => {
  const native = nativeTour();
  const page = await site.browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(site.server.url + '?tour', {waitUntil: 'load'});
  await page.waitForFunction(() => window.Module?.morvantaResults?.tour, {timeout: 850000,
                                                                           polling: 500});
  const tour = await page.evaluate(() => Module.morvantaResults.tour);
  assert.equal(tour.exit, 0, `the tour passes in the browser:\n${log.join('\n')}`);
  assert.equal(tour.pictures.length, 10);
  for (const picture of tour.pictures) {
    const name = path.basename(picture);
    const bytes = await page.evaluate((f) => btoa(String.fromCharCode(...Module.FS.readFile(f))),
                                      picture)
        .catch(async () => Buffer.from(await page.evaluate((f) => Array.from(Module.FS.readFile(f)),
                                                           picture)).toString('base64'));
    const file = outFile('tour', name);
    fs.writeFileSync(file, Buffer.from(bytes, 'base64'));
    const diff = comparePictures(readPng(file), readPng(path.join(native, name)));
    // Same renderer, same shaders, same frames: only rasterisers' rounding differs (SwiftShader
    // against Mesa's llvmpipe). Measured: a mean of 0.005-0.3 per channel and at most 0.004 % of
    // pixels off by more than 48 (edges of the dinosaurs). A wrong frame, a missing camera picture
    // or a misplaced button moves the mean past 2 and whole percents of pixels.
    assert.ok(diff.mean <= 1.0, `${name}: mean difference ${diff.mean.toFixed(3)} (at most 1.0)`);
    assert.ok(diff.farShare <= 0.002,
              `${name}: ${(diff.farShare * 100).toFixed(3)} % of pixels far off (at most 0.2 %)`);
  }
});
