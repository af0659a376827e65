// Photos in the browser: Save is a download of the JPEG under the gallery's file name, at the
// screen's size; Share hands one image/jpeg file to the Web Share API, and where the browser
// cannot share files the app says so and offers Save instead.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {firstVisitToMenu, inspect, openApp, outFile, sceneIs, shown,
        tapObject, waitFor, siteAndBrowser} from './support/site.mjs';

const site = siteAndBrowser();

// The width and height a baseline or progressive JPEG declares in its frame header.
function jpegSize(bytes) {
  assert.equal(bytes.readUInt16BE(0), 0xffd8, 'a JPEG starts with its SOI marker');
  for (let at = 2; at + 9 < bytes.length;) {
    const marker = bytes.readUInt16BE(at);
    const length = bytes.readUInt16BE(at + 2);
    if (marker === 0xffc0 || marker === 0xffc2) {
      return {height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7)};
    }
    at += 2 + length;
  }
  throw new Error('no frame header in the JPEG');
}


async function toPreview(page) {
  await firstVisitToMenu(page);
  await tapObject(page, 'MenuTRexButton');
  await waitFor(page, 'app', sceneIs('Mode3D'));
  await page.evaluate(() => {
    window.downloads = [];
    Module.onMorvantaDownload = (name, blob) => {
      blob.arrayBuffer().then((b) => window.downloads.push({
        name, type: blob.type, base64: btoa(Array.from(new Uint8Array(b), (c) =>
                                                         String.fromCharCode(c)).join(''))}));
    };
  });
  await tapObject(page, 'Mode3DScreenshotButton');
  await waitFor(page, 'shown:ScreenshotPreviewCanvas', (s) => s === true,
                {message: 'the photo preview'});
  const portrait = await shown(page, 'ScreenshotPreviewPortrait');
  return portrait ? 'Portrait' : 'Landscape';
}

test('Save downloads the photo as a JPEG of the screen\'s size under the gallery\'s name', async () => {
  const page = await openApp(site.browser, site.server.url);
  const layout = await toPreview(page);
  await tapObject(page, `Screenshot${layout}SaveButton`);
  await page.waitForFunction(() => window.downloads.length > 0, {timeout: 20000});
  const downloads = await page.evaluate(() => window.downloads);
  assert.equal(downloads.length, 1);
  assert.match(downloads[0].name, /^Morvanta_.*\.jpg$/);
  assert.equal(downloads[0].type, 'image/jpeg');
  const screen = await inspect(page, 'screen');
  const size = jpegSize(Buffer.from(downloads[0].base64, 'base64'));
  assert.deepEqual(size, {width: screen.width, height: screen.height});
  await page.screenshot({path: outFile('photo', 'saved.png')});
  await page.close();
});

test('Share gives the Web Share API one image/jpeg file', async () => {
  const page = await openApp(site.browser, site.server.url, {beforeLoad: (p) => p.evaluateOnNewDocument(() => {
    window.sharedPayloads = [];
    navigator.canShare = (data) => !!data && Array.isArray(data.files);
    navigator.share = async (data) => {
      window.sharedPayloads.push(data.files.map((f) => ({name: f.name, type: f.type, size: f.size})));
    };
  })});
  const layout = await toPreview(page);
  await tapObject(page, `Screenshot${layout}ShareButton`);
  await page.waitForFunction(() => window.sharedPayloads.length > 0, {timeout: 20000});
  const shared = await page.evaluate(() => window.sharedPayloads);
  assert.equal(shared.length, 1, 'one share');
  assert.equal(shared[0].length, 1, 'of one file');
  assert.equal(shared[0][0].type, 'image/jpeg');
  assert.match(shared[0][0].name, /\.jpg$/);
  assert.ok(shared[0][0].size > 10000, `a whole photo (${shared[0][0].size} bytes)`);
  await page.close();
});

test('without file sharing the app says so and saves instead', async () => {
  const page = await openApp(site.browser, site.server.url, {beforeLoad: (p) => p.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'share', {value: undefined});
    Object.defineProperty(navigator, 'canShare', {value: undefined});
  })});
  const layout = await toPreview(page);
  await tapObject(page, `Screenshot${layout}ShareButton`);
  await waitFor(page, 'shown:CannotShareSheetCanvas', (s) => s === true, {timeout: 20000,
                message: 'the sheet saying the browser cannot share'});
  const title = await inspect(page, 'CannotShareSheetTitle');
  const text = title.components.find((c) => c.kind === 'TextLabel').text;
  assert.equal(text, 'Sharing is not possible here');
  await page.screenshot({path: outFile('photo', 'cannot-share.png')});
  await page.evaluate(() => {
    window.downloads = [];
    Module.onMorvantaDownload = (name, blob) => window.downloads.push({name, type: blob.type});
  });
  await tapObject(page, 'CannotShareSheetSaveButton');
  await page.waitForFunction(() => window.downloads.length > 0, {timeout: 20000});
  const downloads = await page.evaluate(() => window.downloads);
  assert.equal(downloads[0].type, 'image/jpeg');
  await waitFor(page, 'shown:CannotShareSheetCanvas', (s) => s === false);
  await page.close();
});

// The help sheet's "Print the cards" downloads the site's printable cards.
test('Print the cards downloads the printable cards', async () => {
  const page = await openApp(site.browser, site.server.url);
  await waitFor(page, 'app', sceneIs('FamiliesPrivacyPolicy'), {timeout: 30000});
  await tapObject(page, 'PrivacyPolicyContinueButton');
  await waitFor(page, 'app', sceneIs('Tutorial'));
  await tapObject(page, 'TutorialSkipButton');
  await waitFor(page, 'app', sceneIs('ModeAR'));
  await waitFor(page, 'shown:ARTutorialPrintCardsButton', (s) => s === true);
  await page.evaluate(() => {
    window.downloads = [];
    Module.onMorvantaDownload = (name, blob, url) => window.downloads.push({name, url});
  });
  await tapObject(page, 'ARTutorialPrintCardsButton');
  await page.waitForFunction(() => window.downloads.length > 0, {timeout: 20000});
  const [download] = await page.evaluate(() => window.downloads);
  assert.equal(download.name, 'cards.pdf');
  const response = await fetch(download.url);
  assert.equal(response.status, 200, 'the site serves the cards it offers');
  assert.equal((await response.arrayBuffer()).byteLength > 100000, true);
  await page.close();
});
