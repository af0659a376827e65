// AR in the browser with a fake camera: Chromium plays a video of the virtual camera as the
// phone's camera; the page tracks it on its Web Worker. Checked from the page's own state and the
// videos' true corners: both cards found and both dinosaurs drawn on them, each card's drawn
// corners on the truth of the very frame shown (still and moving); no dinosaur ever without a card;
// the buttons and gestures work by touch; a refused camera says so and the rest of the app works.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';
import {blankCardAssets, recordVideo, stampNumber} from './support/videos.mjs';
import {inspect, launchBrowser, line, openApp, outFile, PHONE, PHONE_LANDSCAPE,
        sceneIs, serveSite, shown, tapObject, touchGesture, waitFor} from './support/site.mjs';

const fakeCamera = (video) => ['--use-fake-device-for-media-stream',
                               `--use-file-for-fake-video-capture=${video}`,
                               '--use-fake-ui-for-media-stream'];

let server;
before(async () => {
  server = await serveSite();
});
after(() => server?.close());

// Opens the AR scene as a first-time user (policy, tutorial skipped, the AR help closed), then
// turns the phone to landscape, where the camera's 4:3 picture fills the screen: the AR screen
// takes its landscape layout with the turn.
async function openAR(browser, log = [], context = null) {
  const page = await openApp(browser, server.url, {viewport: PHONE, log, context});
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
async function cornerErrors(page, truth, count) {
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

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

describe('with a camera that sees both cards', {timeout: 600000}, () => {
  for (const [name, camera] of [['still', 'virtual?motion=held,speed=0'],
                                ['moving', 'virtual?motion=held,speed=2']]) {
    test(`${name}: both dinosaurs stand on their cards in the frame shown`, async () => {
      const recorded = recordVideo(name, camera, 150);
      const browser = await launchBrowser(fakeCamera(recorded.video));
      try {
        const log = [];
        const page = await openAR(browser, log);
        await waitFor(page, 'ar', (ar) => ar.cards.length === 2 && ar.cards.every((c) => c.shown),
                      {timeout: 30000, message: 'both dinosaurs shown'});
        await page.screenshot({path: outFile('ar', `${name}.png`)});
        const errors = await cornerErrors(page, recorded.truth, 40);
        assert.ok(errors.length >= 40, `cards checked against their frame: ${errors.length}`);
        const worst = Math.max(...errors.map((e) => e.worst));
        const typical = median(errors.map((e) => e.worst));
        console.log(`${name}: corner error median ${typical.toFixed(2)} px, worst ` +
                    `${worst.toFixed(2)} px over ${errors.length} cards`);
        assert.ok(worst <= 3, `every drawn corner within 3 px of its frame's truth: ${worst}`);
        assert.deepEqual(log.filter((l) => l.startsWith('pageerror')), []);
      } finally {
        await browser.close();
      }
    });
  }
});

test('with a camera that sees no card, no dinosaur ever shows and the hint does', {timeout: 300000}, async () => {
  const recorded = recordVideo('no-card', `virtual?motion=held,assets=${blankCardAssets()},cards=trex`, 90);
  const browser = await launchBrowser(fakeCamera(recorded.video));
  try {
    const page = await openAR(browser);
    await waitFor(page, 'ar', (ar) => ar.picture && ar.picture.frame >= 0,
                  {message: 'the camera\'s picture drawn'});
    for (let i = 0; i < 30; ++i) {
      const ar = await inspect(page, 'ar');
      assert.ok(ar.cards.every((c) => !c.shown), `no dinosaur: ${JSON.stringify(ar.cards)}`);
      assert.equal(await shown(page, 'ARNoCardHint'), true, 'the hint to point at a card shows');
      await new Promise((r) => setTimeout(r, 100));
    }
    await page.screenshot({path: outFile('ar', 'no-card.png')});
  } finally {
    await browser.close();
  }
});

// The camera refused (the user said no, or the browser's settings do): the AR screen says so in
// the app's words, and the menu and the 3D scene go on working.
test('a refused camera is said on the AR screen and the rest of the app works', {timeout: 300000}, async () => {
  const browser = await launchBrowser(['--use-fake-device-for-media-stream']);
  try {
    const context = await browser.createBrowserContext();
    await context.overridePermissions(server.url, []);  // the camera is not allowed
    const log = [];
    const page = await openAR(browser, log, context);
    const hint = await waitFor(page, 'ARNoCardHint', (o) => {
      const c = o.components.find((k) => k.kind === 'NoCardHint');
      return c && c.problem !== '';
    }, {message: 'the camera\'s problem on the AR screen'});
    const said = hint.components.find((k) => k.kind === 'NoCardHint').problem;
    assert.match(said, /^The camera is not allowed\./);
    assert.equal(await shown(page, 'ARNoCardHint'), true);
    await page.screenshot({path: outFile('ar', 'camera-refused.png')});

    await page.goBack();
    await waitFor(page, 'app', sceneIs('Menu'), {message: 'the menu after the browser\'s back'});
    await tapObject(page, 'MenuTRexButton');
    await waitFor(page, 'app', sceneIs('Mode3D'), {message: 'the 3D scene'});
    await waitFor(page, 'shown:Mode3DGrowlButton', (s) => s === true);
    assert.deepEqual(log.filter((l) => l.startsWith('pageerror')), []);
  } finally {
    await browser.close();
  }
});

// Growl, Run and Walk by touch, one finger turning the dinosaurs and two spreading to resize them,
// all through the page's own touch events on the camera's picture.
test('the buttons and gestures work by touch on the cards', {timeout: 300000}, async () => {
  const recorded = recordVideo('still', 'virtual?motion=held,speed=0', 150);
  const browser = await launchBrowser(fakeCamera(recorded.video));
  try {
    const page = await openAR(browser);
    await waitFor(page, 'ar', (ar) => ar.cards.length === 2 && ar.cards.every((c) => c.shown),
                  {timeout: 30000, message: 'both dinosaurs shown'});
    const state = async (name) =>
      (await inspect(page, name)).components.find((c) => c.kind === 'AnimationController').state;
    for (const [button, wanted] of [['ARLandscapeGrowlButton', 'Growl'],
                                    ['ARLandscapeRunButton', 'Run'],
                                    ['ARLandscapeWalkButton', 'Walk']]) {
      await tapObject(page, button);
      await waitFor(page, 'TRex', (o) => o.components.find((c) => c.kind === 'AnimationController')
                        .state === wanted, {timeout: 5000, message: `${button}: ${wanted}`});
      assert.equal(await state('Spinosaurus'), wanted, 'both dinosaurs on their cards obey');
    }
    const turn = async () => (await inspect(page, 'trexSavedRotate')).transform.localEulerAngles.y;
    const size = async () => (await inspect(page, 'trexSavedRotate')).transform.localScale.x;
    const before = await turn();
    const viewport = page.viewport();
    const y = viewport.height * 0.45;
    await touchGesture(page, [line({x: viewport.width * 0.3, y}, {x: viewport.width * 0.6, y}, 15)]);
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(Math.abs((await turn()) - before) > 5, 'a finger dragged sideways turns it');
    const scale = await size();
    const c = {x: viewport.width * 0.5, y};
    await touchGesture(page, [line({x: c.x - 40, y}, {x: c.x - 110, y}, 20),
                              line({x: c.x + 40, y}, {x: c.x + 110, y}, 20)]);
    await new Promise((r) => setTimeout(r, 300));
    assert.ok((await size()) > scale * 1.02, `two fingers spreading make it bigger: ${scale} -> ${await size()}`);
    await page.screenshot({path: outFile('ar', 'after-gestures.png')});
  } finally {
    await browser.close();
  }
});
