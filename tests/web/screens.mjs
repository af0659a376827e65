// Every screen of the web site as a phone shows it, upright and turned, for people to look at
// (not a test): pictures in build-web/web-test-out/screens. The AR screens use the built-in
// virtual camera (?camera=virtual).
//   node tests/web/screens.mjs
import {firstVisitToMenu, launchBrowser, openApp, outFile, PHONE, PHONE_LANDSCAPE, sceneIs,
        serveSite, shown, tapObject, waitFor} from './support/site.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const server = await serveSite();
const browser = await launchBrowser();
try {
  for (const [shape, viewport] of [['portrait', PHONE], ['landscape', PHONE_LANDSCAPE]]) {
    const page = await openApp(browser, server.url, {viewport, query: '?camera=virtual'});
    const shot = async (name) => {
      await sleep(700);
      await page.screenshot({path: outFile('screens', `${shape}-${name}.png`)});
    };
    await shot('01-splash');
    await waitFor(page, 'app', sceneIs('FamiliesPrivacyPolicy'), {timeout: 30000});
    await shot('02-privacy-policy');
    await tapObject(page, 'PrivacyPolicyContinueButton');
    await waitFor(page, 'app', sceneIs('Tutorial'));
    await shot('03-tutorial');
    await tapObject(page, 'TutorialSkipButton');
    await waitFor(page, 'app', sceneIs('ModeAR'));
    await waitFor(page, 'shown:ARTutorialStartButton', (s) => s === true);
    await shot('04-ar-help');
    for (let i = 0; i < 10 && await shown(page, 'ARTutorialPanel'); ++i) {
      await tapObject(page, 'ARTutorialStartButton');
      await sleep(300);
    }
    await sleep(2500);
    await shot('05-ar');
    await page.goBack();
    await waitFor(page, 'app', sceneIs('Menu'));
    await shot('06-menu');
    await tapObject(page, 'MenuTRexButton');
    await waitFor(page, 'app', sceneIs('Mode3D'));
    await shot('07-3d');
    await tapObject(page, 'Mode3DScreenshotButton');
    await waitFor(page, 'shown:ScreenshotPreviewCanvas', (s) => s === true);
    await shot('08-photo');
    await page.browserContext().close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`the screens are in ${outFile('screens')}`);
