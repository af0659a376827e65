// The app in the browser as a child plays it: real touches on the page (the browser's own touch
// events), checked from the app's state and from the picture the page shows.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {centreOf, inspect, line, openApp, outFile, PHONE, sceneIs, tap,
        tapObject, touchGesture, waitFor, siteAndBrowser} from './support/site.mjs';

const site = siteAndBrowser();

const component = (object, kind) => object.components.find((c) => c.kind === kind);
const yaw = async (page, name) => (await inspect(page, name)).transform.localEulerAngles.y;
const fieldOfView = async (page) =>
  component(await inspect(page, 'Mode3DCamera'), 'Camera').fieldOfView;

test('a first visit by touch: policy, tutorial skipped, AR, back to the menu, the 3D Tyrannosaurus turned and zoomed', async () => {
  const log = [];
  const page = await openApp(site.browser, site.server.url, {log});
  await page.screenshot({path: outFile('app', '01-splash.png')});
  await waitFor(page, 'app', sceneIs('FamiliesPrivacyPolicy'), {timeout: 30000});
  await page.screenshot({path: outFile('app', '02-privacy-policy.png')});
  await tapObject(page, 'PrivacyPolicyContinueButton');
  await waitFor(page, 'app', sceneIs('Tutorial'), {message: 'the tutorial after Continue'});
  await page.screenshot({path: outFile('app', '03-tutorial.png')});
  await tapObject(page, 'TutorialSkipButton');
  await waitFor(page, 'app', sceneIs('ModeAR'), {message: 'the AR scene after Skip'});
  await new Promise((r) => setTimeout(r, 1500));
  await page.screenshot({path: outFile('app', '04-ar.png')});

  // The browser's back is the phone's back key: from the AR scene to the menu.
  await page.goBack();
  await waitFor(page, 'app', sceneIs('Menu'), {message: 'the menu after the browser\'s back'});
  await page.screenshot({path: outFile('app', '05-menu.png')});
  await tapObject(page, 'MenuTRexButton');
  await waitFor(page, 'app', sceneIs('Mode3D'), {message: 'the 3D scene'});
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({path: outFile('app', '06-3d.png')});

  // One finger dragged to the right turns the dinosaur the other way.
  const before = await yaw(page, 'TRex');
  const centre = await centreOf(page, 'Mode3DCanvas').catch(() => ({x: PHONE.width / 2,
                                                                      y: PHONE.height / 2}));
  const from = {x: centre.x - 80, y: centre.y};
  await touchGesture(page, [line(from, {x: from.x + 160, y: from.y}, 12)]);
  await new Promise((r) => setTimeout(r, 300));
  const turned = await yaw(page, 'TRex');
  assert.ok(Math.abs(turned - before) > 5,
            `a drag turns the dinosaur: yaw ${before} -> ${turned}`);
  assert.equal(await fieldOfView(page), 40, 'one finger leaves the field of view alone');

  // Two fingers spread apart narrow the field of view (zoom in); the dinosaur keeps its turn.
  const c = {x: PHONE.width / 2, y: PHONE.height / 2};
  await touchGesture(page, [line({x: c.x - 40, y: c.y}, {x: c.x - 100, y: c.y}, 10),
                            line({x: c.x + 40, y: c.y}, {x: c.x + 100, y: c.y}, 10)]);
  await new Promise((r) => setTimeout(r, 300));
  const zoomed = await fieldOfView(page);
  assert.ok(zoomed < 30, `a spreading pinch zooms in: field of view 40 -> ${zoomed}`);
  assert.ok(Math.abs((await yaw(page, 'TRex')) - turned) < 0.5, 'two fingers never turn it');
  await page.screenshot({path: outFile('app', '07-3d-turned-zoomed.png')});
  assert.deepEqual(log.filter((l) => l.startsWith('pageerror')), []);
});
