// What the browser tests share: the site served by the project's own server on 127.0.0.1, and
// Debian's Chromium, headless, drawing WebGL 2 with its software rasteriser, driven by
// puppeteer-core (which never downloads a browser).
//   MORVANTA_SITE      the site's folder (default: build-web/site of this checkout)
//   CHROMIUM           the browser to run (default: chromium, or chromium-browser, on PATH)
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before} from 'node:test';
import puppeteer from 'puppeteer-core';

export const CHECKOUT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const SITE = process.env.MORVANTA_SITE || path.join(CHECKOUT, 'build-web', 'site');
// Where the tests leave what they saw (pictures, request lists), for people to look at.
export const OUT = process.env.MORVANTA_WEB_OUT || path.join(CHECKOUT, 'build-web', 'web-test-out');

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium package or set CHROMIUM');
}

// Starts the site's server on a free port; resolves to {url, close}.
export function serveSite(root = SITE) {
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    throw new Error(`no site in ${root}: build it with scripts/build-web.sh`);
  }
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath,
                         [path.join(CHECKOUT, 'scripts', 'web-server.mjs'), '--root', root,
                          '--port', '0', '--quiet'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolve({url: m[1], close: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error(`the site's server ended (${code})`)));
  });
}

// Chromium as the tests run it: headless, WebGL 2 through SwiftShader, none of its own network
// traffic, a fresh profile each time. `extraArgs` adds flags (a fake camera, say).
export async function launchBrowser(extraArgs = [], profile = null) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--no-first-run', '--no-default-browser-check',
                '--disable-features=Translate,MediaRouter,OptimizationHints',
                '--autoplay-policy=user-gesture-required', ...extraArgs];
  // Chromium refuses to start as root with its sandbox on; the project's users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    userDataDir: profile || undefined,
    protocolTimeout: 600000,
  });
}

// The site's server and one browser for the tests of a file: started before them, ended after.
// Their `server` and `browser` are set once the tests run.
export function siteAndBrowser() {
  const shared = {server: null, browser: null};
  before(async () => {
    shared.server = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// A phone's screen in the browser: touch events, the pixel ratio, portrait or landscape.
export const PHONE = {width: 412, height: 732, deviceScaleFactor: 2.625, isMobile: true,
                      hasTouch: true, isLandscape: false};
export const PHONE_LANDSCAPE = {...PHONE, width: 732, height: 412, isLandscape: true};

// A page of its own: a fresh browser context each time (its own storage, no service worker or
// preferences of another test), unless `context` is given.
export async function freshPage(browser, {viewport = PHONE, log = [], context = null} = {}) {
  const page = await (context || await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  return page;
}

// Waits until the app's first frame is drawn (the loading screen gone), or it failed to start.
export async function waitForFirstFrame(page, log = []) {
  await page.waitForFunction(() => window.morvantaFirstFrame !== undefined ||
                                   !document.getElementById('failed').hidden,
                             {timeout: 120000, polling: 100});
  const failed = await page.evaluate(() => !document.getElementById('failed').hidden &&
                                           document.getElementById('reason').textContent);
  if (failed) throw new Error(`the app did not start: ${failed}\n${log.join('\n')}`);
}

// Opens the app in a fresh page and waits until its first frame is drawn.
export async function openApp(browser, url, {viewport = PHONE, query = '', log = [],
                                             context = null, beforeLoad = null} = {}) {
  const page = await freshPage(browser, {viewport, log, context});
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url + query, {waitUntil: 'load'});
  await waitForFirstFrame(page, log);
  return page;
}

// The app's state: inspect('app'), inspect('screen'), or an object's dump by name or path.
export function inspect(page, what) {
  return page.evaluate((w) => Module.morvantaInspect(w), what);
}

// Waits until `test(state)` holds for inspect(what); resolves to the state.
export async function waitFor(page, what, test, {timeout = 60000, message = ''} = {}) {
  const start = Date.now();
  let state = null;
  while (Date.now() - start < timeout) {
    state = await inspect(page, what);
    if (state !== null && state !== undefined && test(state)) return state;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`waited ${timeout} ms for ${message || what}; last: ${JSON.stringify(state)}`);
}

export const sceneIs = (name) => (app) => app.scene === name;

// The centre of an object's rectangle, in page (CSS) pixels, from its screen rectangle.
export async function centreOf(page, name) {
  const object = await inspect(page, name);
  if (!object) throw new Error(`no object ${name}`);
  const rect = object.components.find((c) => c.kind === 'RectTransform');
  if (!rect) throw new Error(`${name} has no rectangle`);
  const [x, y, w, h] = rect.screenRect;
  const at = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, ratio: window.devicePixelRatio};
  });
  return {x: at.left + (x + w / 2) / at.ratio, y: at.top + (y + h / 2) / at.ratio};
}

// Real touches, synthesized as the browser's own touch events (not the scenario runner).
export async function tap(page, point) {
  await page.touchscreen.tap(point.x, point.y);
}

export async function tapObject(page, name) {
  await tap(page, await centreOf(page, name));
}

// A gesture of several fingers: `paths` is one list of points per finger, all the same length;
// each step moves every finger to its next point.
export async function touchGesture(page, paths, stepMs = 16) {
  const client = await page.createCDPSession();
  const points = (i) => paths.map((p, id) => ({x: p[i].x, y: p[i].y, id, radiusX: 4, radiusY: 4,
                                               force: 1}));
  await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points(0)});
  for (let i = 1; i < paths[0].length; ++i) {
    await new Promise((r) => setTimeout(r, stepMs));
    await client.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: points(i)});
  }
  await new Promise((r) => setTimeout(r, stepMs));
  await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await client.detach();
}

export function line(from, to, steps) {
  const out = [];
  for (let i = 0; i <= steps; ++i) {
    out.push({x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps});
  }
  return out;
}

// From the splash to the menu as a user goes: Continue, Skip on a first visit, then back from
// the AR scene. Resolves to the scene Continue led to (Tutorial on a first visit, else ModeAR).
export async function firstVisitToMenu(page) {
  await waitFor(page, 'app', sceneIs('FamiliesPrivacyPolicy'), {timeout: 30000});
  await tapObject(page, 'PrivacyPolicyContinueButton');
  const next = (await waitFor(page, 'app', (a) => a.scene === 'Tutorial' || a.scene === 'ModeAR',
                              {message: 'the tutorial or the AR scene after Continue'})).scene;
  if (next === 'Tutorial') {
    await tapObject(page, 'TutorialSkipButton');
    await waitFor(page, 'app', sceneIs('ModeAR'), {message: 'the AR scene after Skip'});
  }
  await page.goBack();
  await waitFor(page, 'app', sceneIs('Menu'), {message: 'the menu after the browser\'s back'});
  return next;
}

// Whether an object is shown now (active in the tree, and every UI group above it visible).
export function shown(page, name) {
  return inspect(page, `shown:${name}`);
}

export function outFile(...parts) {
  const file = path.join(OUT, ...parts);
  fs.mkdirSync(path.dirname(file), {recursive: true});
  return file;
}
