// The site offline and private: after one visit the service worker has kept every file, so with
// the network off (and the server gone) a reload reaches the menu; every request the page makes
// lies inside the site; the preferences live in the browser's storage, kept across visits, and a
// corrupt copy is set aside, not lost.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {firstVisitToMenu, launchBrowser, openApp, outFile, serveSite, waitForFirstFrame} from
    './support/site.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

test('after one visit the app starts and reaches the menu with the network off', async () => {
  const server = await serveSite();
  const requests = [];
  const context = await browser.createBrowserContext();
  const page = await openApp(browser, server.url, {
    context, beforeLoad: (p) => p.on('request', (r) => requests.push(r.url()))});
  // The service worker has every file once it controls the page and its cache is whole.
  await page.waitForFunction(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 10;
  }, {timeout: 60000, polling: 250});
  await firstVisitToMenu(page);
  const outside = requests.filter((u) => !u.startsWith(server.url) && !u.startsWith('blob:') &&
                                         !u.startsWith('data:'));
  assert.deepEqual(outside, [], 'the page asks nothing of anywhere else');

  server.close();
  await page.setOfflineMode(true);
  const log = [];
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  await page.reload({waitUntil: 'load'});
  await waitForFirstFrame(page, log);
  const next = await firstVisitToMenu(page);
  assert.equal(next, 'ModeAR', 'the stored preferences say the AR tutorial was shown');
  await page.screenshot({path: outFile('offline', 'menu-offline.png')});
  await context.close();
});

test('a corrupt copy of the preferences is set aside and the app starts afresh', async () => {
  const server = await serveSite();
  const context = await browser.createBrowserContext();
  const page = await openApp(browser, server.url, {context});
  await firstVisitToMenu(page);  // stores the tutorial flag
  await page.evaluate(() => new Promise((resolve, reject) => {
    Module.FS.writeFile('/persist/config/preferences.json', '{"format": "morvanta-prefs", "valu');
    Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }));
  const log = [];
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  await page.reload({waitUntil: 'load'});
  await waitForFirstFrame(page, log);
  const files = await page.evaluate(() => Module.FS.readdir('/persist/config'));
  assert.ok(files.includes('preferences.json.corrupt'), `set aside: ${files.join(', ')}`);
  const kept = await page.evaluate(
      () => Module.FS.readFile('/persist/config/preferences.json.corrupt', {encoding: 'utf8'}));
  assert.equal(kept, '{"format": "morvanta-prefs", "valu', 'the corrupt copy is kept whole');
  assert.equal(await firstVisitToMenu(page), 'Tutorial', 'a fresh start shows the tutorial');
  await context.close();
  server.close();
});
