// What the AR tests and the AR benchmark share: the fake camera's flags and the way into the AR
// screen.
import assert from 'node:assert/strict';
import {inspect, launchBrowser, openApp, PHONE, PHONE_LANDSCAPE, sceneIs, shown, tapObject,
        waitFor} from './site.mjs';
import {stampNumber} from './videos.mjs';

// Chromium's fake camera playing `video` (a .y4m file), the camera allowed without asking.
export const fakeCamera = (video) => ['--use-fake-device-for-media-stream',
                                      `--use-file-for-fake-video-capture=${video}`,
                                      '--use-fake-ui-for-media-stream'];

// Opens the AR scene as a first-time user (policy, tutorial skipped, the AR help closed), then
// turns the phone to landscape, where the camera's 4:3 picture fills the screen: the AR screen
// takes its landscape layout with the turn.
export async function openAR(browser, url, log = [], context = null, query = '') {
  const page = await openApp(browser, url, {viewport: PHONE, log, context, query});
  await waitFor(page, 'app', sceneIs('FamiliesPrivacyPolicy'), {timeout: 30000});
  await tapObject(page, 'PrivacyPolicyContinueButton');
  await waitFor(page, 'app', sceneIs('Tutorial'));
  await tapObject(page, 'TutorialSkipButton');
  await waitFor(page, 'app', sceneIs('ModeAR'));
  await waitFor(page, 'shown:ARTutorialStartButton', (s) => s === true);
  // The sheet fades in: a tap before its button takes taps is lost, so tap until it closes.
  for (let i = 0; i < 10 && await shown(page, 'ARTutorialPanel'); ++i) {
    await tapObject(page, 'ARTutorialStartButton');
    await new Promise((r) => setTimeout(r, 300));
  }
  assert.equal(await shown(page, 'ARTutorialPanel'), false, 'the AR help closes');
  await page.setViewport(PHONE_LANDSCAPE);
  await waitFor(page, 'shown:ARLandscapeGrowlButton', (s) => s === true,
                {message: 'the landscape layout after the turn'});
  return page;
}


// Samples the drawn AR frame `count` times; for each, every shown card's worst corner distance
// (camera-picture pixels) from the truth of the frame the stamp names.
export async function cornerErrors(page, truth, count) {
  const errors = [];
  for (let i = 0; i < count; ++i) {
    const ar = await inspect(page, 'ar');
    const frame = stampNumber(ar.picture?.stamp);
    const known = truth.get(frame);
    if (known) {
      const [sw, sh] = ar.screen;
      const [u0, v0, u1, v1] = ar.picture.crop;
      // Screen pixels to camera-picture pixels through the picture's crop on the screen.
      const toPicture = ([x, y]) => [(u0 + x / sw * (u1 - u0)) * ar.picture.width,
                                     (v0 + y / sh * (v1 - v0)) * ar.picture.height];
      for (const card of ar.cards) {
        if (!card.shown || !known[card.name]) continue;
        const worst = Math.max(...card.drawn.map((p, c) => {
          const [x, y] = toPicture(p);
          return Math.hypot(x - known[card.name][c][0], y - known[card.name][c][1]);
        }));
        errors.push({frame, card: card.name, worst});
      }
    }
    await new Promise((r) => setTimeout(r, 70));
  }
  return errors;
}

export const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];


// A browser whose fake camera plays `video`, on the AR scene (as `openAR` opens it): runs
// `use(page)`, closes the browser whatever happens and gives back what `use` gave.
export async function withARCamera(server, video, use, {log = [], query = ''} = {}) {
  const browser = await launchBrowser(fakeCamera(video));
  try {
    return await use(await openAR(browser, server.url, log, null, query));
  } finally {
    await browser.close();
  }
}
