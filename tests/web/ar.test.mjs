// AR in the browser with a fake camera: Chromium plays a video of the virtual camera as the
// phone's camera; the page tracks it on its Web Worker. Checked from the page's own state and the
// videos' true corners: both cards found and both dinosaurs drawn on them, each card's drawn
// corners on the truth of the very frame shown (still and moving); no dinosaur ever without a card;
// the buttons and gestures work by touch; a refused camera says so and the rest of the app works.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';
import {cornerErrors, fakeCamera, median, openAR, withARCamera} from './support/ar.mjs';
import {blankCardAssets, recordVideo} from './support/videos.mjs';
import {inspect, launchBrowser, line, outFile, sceneIs, serveSite, shown, tapObject, touchGesture,
        waitFor} from './support/site.mjs';


let server;
before(async () => {
  server = await serveSite();
});
after(() => server?.close());

describe('with a camera that sees both cards', {timeout: 600000}, () => {
  for (const [name, camera] of [['still', 'virtual?motion=held,speed=0'],
                                ['moving', 'virtual?motion=held,speed=2']]) {
    test(`${name}: both dinosaurs stand on their cards in the frame shown`, async () => {
      const recorded = recordVideo(name, camera, 150);
      const browser = await launchBrowser(fakeCamera(recorded.video));
      try {
        const log = [];
        const page = await openAR(browser, server.url, log);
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
  await withARCamera(server, recorded.video, async (page) => {
    await waitFor(page, 'ar', (ar) => ar.picture && ar.picture.frame >= 0,
                  {message: 'the camera\'s picture drawn'});
    for (let i = 0; i < 30; ++i) {
      const ar = await inspect(page, 'ar');
      assert.ok(ar.cards.every((c) => !c.shown), `no dinosaur: ${JSON.stringify(ar.cards)}`);
      assert.equal(await shown(page, 'ARNoCardHint'), true, 'the hint to point at a card shows');
      await new Promise((r) => setTimeout(r, 100));
    }
    await page.screenshot({path: outFile('ar', 'no-card.png')});
  });
});

// The camera refused (the user said no, or the browser's settings do): the AR screen says so in
// the app's words, and the menu and the 3D scene go on working.
test('a refused camera is said on the AR screen and the rest of the app works', {timeout: 300000}, async () => {
  const browser = await launchBrowser(['--use-fake-device-for-media-stream']);
  try {
    const context = await browser.createBrowserContext();
    await context.overridePermissions(server.url, []);  // the camera is not allowed
    const log = [];
    const page = await openAR(browser, server.url, log, context);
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
  await withARCamera(server, recorded.video, async (page) => {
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
  });
});

// The page hidden (another tab, the home screen) stops the camera and shown again starts it; a
// camera that ends mid-session is said on the screen and started again when the page comes back.
test('the camera stops with the page, starts again with it, and a camera that ended is said', {timeout: 300000}, async () => {
  const recorded = recordVideo('still', 'virtual?motion=held,speed=0', 150);
  await withARCamera(server, recorded.video, async (page) => {
    await waitFor(page, 'ar', (ar) => ar.cards.every((c) => c.shown), {timeout: 30000});
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {value: h, configurable: true});
      Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible',
                                                         configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const cameraOn = () => page.evaluate(() => Module.morvantaCamera.running);
    await setHidden(true);
    await waitFor(page, 'app', (a) => a.paused === true, {message: 'paused with the page hidden'});
    assert.equal(await cameraOn(), false, 'the camera is stopped while the page is hidden');
    await setHidden(false);
    await waitFor(page, 'app', (a) => a.paused === false);
    await page.waitForFunction(() => Module.morvantaCamera.running, {timeout: 20000});
    await waitFor(page, 'ar', (ar) => ar.cards.every((c) => c.shown), {timeout: 30000,
                  message: 'the dinosaurs back after the page came back'});

    // The camera ends by itself (unplugged, taken by the system): said, then started again.
    await page.evaluate(() => Module.morvantaCamera.track.dispatchEvent(new Event('ended')));
    const problem = () => inspect(page, 'ARNoCardHint').then(
        (o) => o.components.find((c) => c.kind === 'NoCardHint').problem);
    await waitFor(page, 'ARNoCardHint', (o) => o.components.find(
        (c) => c.kind === 'NoCardHint').problem.startsWith('The camera stopped'),
                  {timeout: 10000, message: 'the ended camera said on the AR screen'});
    assert.equal(await shown(page, 'ARNoCardHint'), true);
    await page.screenshot({path: outFile('ar', 'camera-ended.png')});
    await setHidden(true);
    await waitFor(page, 'app', (a) => a.paused === true);
    await setHidden(false);
    await waitFor(page, 'ARNoCardHint', (o) => o.components.find(
        (c) => c.kind === 'NoCardHint').problem === '', {timeout: 10000,
                  message: 'the problem gone once the camera started again'});
    await page.evaluate(() => { window.framesSeen = Module.morvantaCamera.stats.answered; });
    await page.waitForFunction(() => Module.morvantaCamera.stats.answered > window.framesSeen + 10,
                               {timeout: 20000});
    await waitFor(page, 'ar', (ar) => ar.cards.every((c) => c.shown), {timeout: 30000,
                  message: 'the dinosaurs on the new pictures'});
    assert.equal(await problem(), '');
  });
});

test('a device without a camera says so on the AR screen', {timeout: 300000}, async () => {
  const browser = await launchBrowser(['--use-fake-ui-for-media-stream']);  // no camera at all
  try {
    const page = await openAR(browser, server.url);
    const hint = await waitFor(page, 'ARNoCardHint', (o) => o.components.find(
        (c) => c.kind === 'NoCardHint').problem !== '', {timeout: 20000});
    assert.equal(hint.components.find((c) => c.kind === 'NoCardHint').problem,
                 'This device has no camera the app can use.');
  } finally {
    await browser.close();
  }
});
