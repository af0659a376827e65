// The fake cameras of the AR tests: videos the native morvanta-target records from the virtual
// camera (a frame number stamped along each frame's top edge, the cards' true corners beside),
// played to the page by Chromium's fake capture device.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {writePng} from './png.mjs';
import {CHECKOUT, outFile} from './site.mjs';

const NATIVE = process.env.MORVANTA_NATIVE_BUILD || path.join(CHECKOUT, 'build');
const TOOL = path.join(NATIVE, 'tools', 'target', 'morvanta-target');

// Records `frames` frames of camera source `camera` (once a run); resolves to the video's path
// and its truth: frame number -> {target: [[x, y] x 4] of the cards in view}.
export function recordVideo(name, camera, frames) {
  const video = outFile('videos', `${name}.y4m`);
  const csv = outFile('videos', `${name}.csv`);
  execFileSync(TOOL, ['record', '--camera', camera, '--frames', String(frames), '-o', video,
                      '--truth', csv], {stdio: ['ignore', 'ignore', 'inherit']});
  const truth = new Map();
  for (const row of fs.readFileSync(csv, 'utf8').trim().split('\n').slice(1)) {
    const v = row.split(',');
    if (v[2] !== '1') continue;
    const frame = Number(v[0]);
    if (!truth.has(frame)) truth.set(frame, {});
    const c = v.slice(3).map(Number);
    truth.get(frame)[v[1]] = [[c[0], c[1]], [c[2], c[3]], [c[4], c[5]], [c[6], c[7]]];
  }
  return {video, truth, frames};
}

// A folder of card pictures with a blank card under the shipped card's name: a camera that sees a
// card-shaped piece of paper with nothing on it (the test of a camera that shows no card).
export function blankCardAssets() {
  const folder = outFile('videos', 'blank-assets', 'cards', 'trex_card.png');
  const width = 1000, height = 700;
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    rgb[i * 3] = 236;
    rgb[i * 3 + 1] = 228;
    rgb[i * 3 + 2] = 212;
  }
  writePng(folder, width, height, rgb);
  return path.dirname(path.dirname(folder));
}

// The frame number a picture's stamp says (16 grey levels, white 1, most significant first).
export function stampNumber(levels) {
  if (!levels || levels.length !== 16) return -1;
  return levels.reduce((n, level) => (n << 1) | (level > 128 ? 1 : 0), 0);
}
