// The one registry of the engines that the page's tests and the benchmark drive, behind one small
// interface: Debian's chromium and firefox-esr through puppeteer-core, and WebKitGTK, standing in
// for Safari's engine, through its WebDriver. Each entry says how to find the engine's programs,
// how to start it, the Debian package that brings it, and its facts; another engine is one more
// entry, and another WebDriver browser is a set of capabilities. A started engine opens a page,
// runs a script in it, types into the field, clicks, resizes and takes screenshots.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
// WebKitGTK (2.50) draws only the tab in front of its window, and a screenshot of another waits
// for a repaint that never comes: each new tab is asked for as a window of its own.
const NEW_TAB = { type: 'window' };
const WEBDRIVER_ENTER = '\uE007';
// A navigation (open, navigate, openTab, reload) rejects after this, so that a host that never
// answers fails the test instead of hanging it.
export const NAVIGATION_LIMIT_MS = 30000;
// Longer than any other command of a driver takes, so that a driver that hangs fails the test.
const CALL_LIMIT_MS = 60000;
// How long a test waits for a state that the page reaches at once on a quiet machine.
export const POLL_LIMIT_MS = 10000;
const POLL_INTERVAL_MS = 50;

// The part of an element's box that a person sees: the box within the window and within every
// box around it that clips what overflows it, as a scrolling part of the page does; null where
// none of it shows. For the scripts run in the page.
export const SEEN_PART = `(element) => {
  const box = element.getBoundingClientRect();
  let [left, top, right, bottom] = [box.left, box.top, box.right, box.bottom];
  const clip = (l, t, r, b) => {
    [left, top, right, bottom] = [Math.max(left, l), Math.max(top, t), Math.min(right, r),
      Math.min(bottom, b)];
  };
  clip(0, 0, innerWidth, innerHeight);
  for (let around = element.parentElement; around !== null; around = around.parentElement) {
    const { overflowX, overflowY } = getComputedStyle(around);
    if (overflowX !== 'visible' || overflowY !== 'visible') {
      const edge = around.getBoundingClientRect();
      const l = edge.left + around.clientLeft;
      const t = edge.top + around.clientTop;
      clip(l, t, l + around.clientWidth, t + around.clientHeight);
    }
  }
  return left < right && top < bottom ? { left, top, right, bottom } : null;
}`;

// Where a person taps a control: at its centre, once scrolled into view where it is not wholly in
// sight, to the foot of the screen as WebDriver scrolls it; and what lies there instead of the
// control, if anything. Neither driver looks for that: puppeteer taps wherever the control lies.
const TAP_POINT = `(control) => {
  const seenPart = ${SEEN_PART};
  const box = control.getBoundingClientRect();
  const seen = seenPart(control);
  const whole = seen !== null && seen.left <= box.left && seen.top <= box.top &&
    seen.right >= box.right && seen.bottom >= box.bottom;
  if (!whole) {
    control.scrollIntoView({ block: 'end', inline: 'nearest' });
  }
  const { left, top, width, height } = control.getBoundingClientRect();
  const [x, y] = [left + width / 2, top + height / 2];
  const found = document.elementFromPoint(x, y);
  const text = found?.textContent.replace(/\\s+/g, ' ').trim().slice(0, 30);
  const name = found === null ? 'nothing' : found.tagName.toLowerCase() +
    (found.id === '' ? '' : '#' + found.id) + (text === '' ? '' : ' "' + text + '"');
  return { x, y, covered: control.contains(found) ? '' : name };
}`;

// What an engine may be able to do beyond the methods that every engine has, and the methods
// that each brings. An engine has the methods of the capabilities its entry declares, and no
// others.
export const CAPABILITIES = {
  // open(url, prepare) runs prepare in the page before any of its own scripts.
  prepare: [],
  // devTools(method, parameters) calls the DevTools protocol in the open page, and
  // puppeteerPage() lends the page to a tool that drives it (Lighthouse).
  devTools: ['devTools', 'puppeteerPage'],
  // showPrinted(printed) shows the page as printed, or on a screen again.
  print: ['showPrinted'],
  // preferDark(dark) switches the colour scheme of the pages from now on; without it, an engine
  // is started dark ({dark: true}).
  schemeSwitch: ['preferDark'],
  // grantClipboard(origin) lets the origin's pages read and write the clipboard, which a real
  // paste goes through.
  clipboard: ['grantClipboard'],
  // consoleErrors() gives the errors that the open page has logged.
  consoleErrors: ['consoleErrors'],
  // throttleNetwork(conditions) slows the open page's network.
  throttle: ['throttleNetwork'],
  // closeTab() closes the open tab, and leaves a blank one open in its place.
  closeTab: ['closeTab'],
  // openKeptTab(url) opens the URL in a new tab and keeps the open one behind it, which it
  // resolves to; showTab(tab) brings a kept tab to the front, where every method then works, and
  // resolves to the tab that it keeps behind it.
  tabs: ['openKeptTab', 'showTab'],
  // start() takes {touch: true}: the engine's pages then see a touch screen, a coarse pointer
  // that can't hover.
  touch: [],
  // start() takes {profile: FOLDER}, where the engine keeps its site data for a later start on
  // the same folder.
  profile: [],
};
// The methods of every engine. openBeside(url, prepare) opens a tab in a window of its own beside
// the open one, so that both are in view and take taps, runs prepare there as open does, and
// gives the tab as {evaluate, click, close}, whose commands go to it alone; the engine's own stay
// with its tab. Tabs beside take their commands at once where the driver can, and else one after
// another in the order given.
export const METHODS = [
  'open',
  'openBeside',
  'navigate',
  'openTab',
  'reload',
  'setNavigationLimit',
  'evaluate',
  'evaluateAsync',
  'typeLine',
  'paste',
  'click',
  'setViewport',
  'screenshot',
  'close',
];

// Finds a program on PATH, or at a path given for it.
function findProgram(names) {
  for (const name of names) {
    if (name.includes('/')) {
      if (existsSync(name)) {
        return name;
      }
      continue;
    }
    for (const folder of (process.env.PATH ?? '').split(':')) {
      if (folder !== '' && existsSync(`${folder}/${name}`)) {
        return `${folder}/${name}`;
      }
    }
  }
  return undefined;
}

async function puppeteerEngine(launchOptions, { dark = false, touch = false } = {}) {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    headless: true,
    timeout: CALL_LIMIT_MS,
    protocolTimeout: CALL_LIMIT_MS,
    ...launchOptions,
  });
  const version = await browser.version();
  let page = null;
  let viewport = touch ? { width: 800, height: 600, hasTouch: true } : null;
  let scheme = dark ? darkScheme(true) : null;
  let navigationLimit = NAVIGATION_LIMIT_MS;
  let consoleErrors = [];
  // Tabs kept behind the open one (openKeptTab), which open closes with it.
  const kept = new Set();
  // A new tab, with what every page of the engine gets.
  const newTab = async () => {
    page = await browser.newPage();
    page.setDefaultNavigationTimeout(navigationLimit);
    consoleErrors = [];
    page.on('console', (message) => {
      if (message.type() === 'error') {
        consoleErrors.push(message.text());
      }
    });
    page.on('pageerror', (failure) => consoleErrors.push(String(failure)));
    if (viewport !== null) {
      await page.setViewport(viewport);
    }
    if (scheme !== null) {
      await page.emulateMediaFeatures(scheme);
    }
  };
  // prepare, if given, runs in the page before any of its own scripts. Each page opens in a new
  // tab, in place of the last.
  const open = async (url, prepare) => {
    for (const tab of [page, ...kept]) {
      await tab?.close();
    }
    kept.clear();
    await newTab();
    if (prepare !== undefined) {
      await page.evaluateOnNewDocument(`(${prepare})()`);
    }
    await page.goto(url);
  };
  // A tap at the control's centre in a tab, which fails where something else lies there.
  const tapIn = async (tab, selector) => {
    const control = `document.querySelector(${JSON.stringify(selector)})`;
    const { x, y, covered } = await tab.evaluate(`(${TAP_POINT})(${control})`);
    if (covered !== '') {
      throw new Error(`a tap on ${selector} lands on ${covered}`);
    }
    await tab.mouse.click(x, y);
  };
  const tap = (selector) => tapIn(page, selector);
  // A person taps the field before typing, unless it has the focus already.
  const tapUnlessFocused = async (selector) => {
    if (!(await page.evaluate(FOCUSED, selector))) {
      await tap(selector);
    }
  };
  return {
    version,
    open,
    openTab: (url) => open(url),
    // Another page in the same tab, with what open prepared.
    navigate: (url) => page.goto(url),
    reload: () => page.reload(),
    setNavigationLimit(milliseconds) {
      navigationLimit = milliseconds;
      page?.setDefaultNavigationTimeout(milliseconds);
    },
    // A script's result, awaited where it is a promise.
    evaluate: (script) => page.evaluate(`(${script})()`),
    evaluateAsync: (script) => page.evaluate(`(${script})()`),
    async typeLine(text, into = '#typed') {
      await tapUnlessFocused(into);
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
    },
    // A real paste from the clipboard, as a person makes it.
    async paste(text) {
      await page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
      await tapUnlessFocused('#typed');
      await page.keyboard.down('Control');
      await page.keyboard.press('v');
      await page.keyboard.up('Control');
    },
    click: tap,
    async setViewport(width, height) {
      viewport = { width, height, hasTouch: touch };
      await page?.setViewport(viewport);
    },
    // The whole page, or with {viewport: true} what the screen shows, as a WebDriver's always is.
    // The whole page is drawn on a screen as tall as all that its scrolling parts hold, from
    // their tops, and the screen and the parts are then set back as they were.
    async screenshot(path, { viewport: onScreen = false } = {}) {
      if (onScreen) {
        return page.screenshot({ path });
      }
      const shown = page.viewport();
      const kept = await page.evaluate(`(${SCROLLED_PARTS})()`);
      const tall = shown.height + kept.reduce((sum, [, , hidden]) => sum + hidden, 0);
      await page.setViewport({ ...shown, height: tall });
      await page.screenshot({ path, fullPage: true });
      await page.setViewport(shown);
      await page.evaluate(`(${SCROLL_BACK})(${JSON.stringify(kept)})`);
    },
    async openBeside(url, prepare) {
      const beside = await browser.newPage({ type: 'window' });
      beside.setDefaultNavigationTimeout(navigationLimit);
      if (viewport !== null) {
        await beside.setViewport(viewport);
      }
      if (prepare !== undefined) {
        await beside.evaluateOnNewDocument(`(${prepare})()`);
      }
      await beside.goto(url);
      return {
        evaluate: (script) => beside.evaluate(`(${script})()`),
        click: (selector) => tapIn(beside, selector),
        close: () => beside.close(),
      };
    },
    close: () => browser.close(),
    // The methods of the capabilities; startEngine keeps those that the entry declares.
    consoleErrors: () => consoleErrors,
    // Lets pages of the origin read and write the clipboard without asking; writeText asks for
    // the sanitized write, a permission of its own, which clipboard-write doesn't grant. See
    // https://github.com/puppeteer/puppeteer/issues/10211.
    grantClipboard: (origin) =>
      browser
        .defaultBrowserContext()
        .overridePermissions(origin, [
          'clipboard-read',
          'clipboard-write',
          'clipboard-sanitized-write',
        ]),
    async devTools(method, parameters = {}) {
      const session = await page.createCDPSession();
      try {
        return await session.send(method, parameters);
      } finally {
        await session.detach();
      }
    },
    // The open page as puppeteer drives it, for a tool that drives it too (Lighthouse).
    puppeteerPage: () => page,
    // Shows the page as printed, or as on a screen again.
    showPrinted: (printed) => page.emulateMediaType(printed ? 'print' : null),
    // Pages from now on prefer the dark colour scheme, or the light one again.
    async preferDark(dark = true) {
      scheme = darkScheme(dark);
      await page?.emulateMediaFeatures(scheme);
    },
    // The open page's network as slow as the conditions say ({download, upload: bytes a second,
    // latency: ms}), or as fast as it is again with null.
    throttleNetwork: (conditions) => page.emulateNetworkConditions(conditions),
    // Closes the open tab, as a person closes an app, and leaves a blank one open in its place.
    async closeTab() {
      const blank = await browser.newPage();
      await page.close();
      page = blank;
      page.setDefaultNavigationTimeout(navigationLimit);
    },
    async openKeptTab(url) {
      const behind = page;
      kept.add(behind);
      await newTab();
      await page.goto(url);
      return behind;
    },
    async showTab(tab) {
      const behind = page;
      kept.delete(tab);
      kept.add(behind);
      page = tab;
      await page.bringToFront();
      return behind;
    },
  };
}

// Each part of the page that scrolls up and down but the window itself, by its place among the
// page's elements, with how far it is scrolled and how much of it is out of sight; each is
// scrolled to its top.
const SCROLLED_PARTS = `() => [...document.body.querySelectorAll('*')].flatMap((part, at) => {
  const hidden = part.scrollHeight - part.clientHeight;
  if (hidden <= 0 || !['auto', 'scroll'].includes(getComputedStyle(part).overflowY)) {
    return [];
  }
  const { scrollTop } = part;
  part.scrollTop = 0;
  return [[at, scrollTop, hidden]];
})`;
// Once the screen's change of size has come to the page, the parts scroll back as they were.
const SCROLL_BACK = `(kept) => new Promise((done) => requestAnimationFrame(() =>
  requestAnimationFrame(() => {
    const parts = document.body.querySelectorAll('*');
    for (const [at, scrollTop] of kept) {
      parts[at].scrollTop = scrollTop;
    }
    done();
  })))`;

const FOCUSED = (selector) => document.activeElement === document.querySelector(selector);

const darkScheme = (dark) => [{ name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' }];

// Where puppeteer keeps the profile: a folder given to keep it, or else one of its own.
const profileOf = (folder) => (folder === undefined ? {} : { userDataDir: folder });

// Chromium needs --no-sandbox only where it runs as root, as in CI; users' runs keep the
// sandbox. The other flags keep it off the network that a test machine may not have.
function chromium(executablePath, options) {
  const args = [
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-gpu',
  ];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteerEngine({ executablePath, args, ...profileOf(options?.profile) }, options);
}

// Firefox lets a page write the clipboard only on a person's gesture, unless it is told it runs
// tests. Its scheme and its pointer are preferences, set as it starts; a pointer's capabilities
// are bits, of which 1 alone is a coarse pointer that can't hover.
async function firefox(executablePath, { dark = false, touch = false, profile } = {}) {
  const scheme = dark
    ? { 'layout.css.prefers-color-scheme.content-override': 0, 'ui.systemUsesDarkTheme': 1 }
    : {};
  const pointer = touch
    ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 }
    : {};
  const engine = await puppeteerEngine({
    browser: 'firefox',
    executablePath,
    extraPrefsFirefox: { 'dom.events.testing.asyncClipboard': true, ...scheme, ...pointer },
    ...profileOf(profile),
  });
  // That preference lets every page at the clipboard already; BiDi knows no permission for it.
  return { ...engine, grantClipboard: async () => {} };
}

// A port that nothing listens on, for a server or driver of the tests.
// Ports handed out in this run. A browser keeps an origin's storage and worker for the whole run,
// so a port given twice would open a later test on an earlier one's list and release.
const handedPorts = new Set();

function anyFreePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A free port on the loopback address that no other caller in this run has been given.
export async function freePort() {
  for (;;) {
    const port = await anyFreePort();
    if (!handedPorts.has(port)) {
      handedPorts.add(port);
      return port;
    }
  }
}

export const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// The last value that read gives, once it meets the condition or POLL_LIMIT_MS has passed; a
// read that throws ends the wait with its error.
export async function poll(read, condition = Boolean) {
  const started = Date.now();
  for (;;) {
    const value = await read();
    if (condition(value) || Date.now() - started >= POLL_LIMIT_MS) {
      return value;
    }
    await pause(POLL_INTERVAL_MS);
  }
}

// A browser through its WebDriver, over the W3C WebDriver protocol, with the capabilities that
// start it. The driver and what it starts are one process group, ended together however the
// test ends.
async function webDriverEngine(label, driverPath, capabilities, environment = {}) {
  const port = await freePort();
  // The driver listens on the loopback address alone: on localhost, libsoup can pick IPv6 first
  // and bind WebKitWebDriver to ::1 (https://github.com/tauri-apps/tauri/issues/3815).
  const driver = spawn(driverPath, [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'inherit'],
    detached: true,
    env: { ...process.env, ...environment },
  });
  const endDriver = () => {
    try {
      process.kill(-driver.pid, 'SIGKILL');
    } catch {
      // It has ended already.
    }
  };
  process.once('exit', endDriver);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(CALL_LIMIT_MS),
    });
    const answer = await response.json();
    if (!response.ok) {
      const failure = new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
      failure.webDriverError = answer.value?.error;
      throw failure;
    }
    return answer.value;
  };
  let created;
  try {
    const listening = () =>
      call('GET', '/status').then(
        () => true,
        () => false,
      );
    if (!(await poll(listening))) {
      throw new Error(`${driverPath} did not answer within ${POLL_LIMIT_MS} ms`);
    }
    created = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: { ...capabilities, timeouts: { pageLoad: NAVIGATION_LIMIT_MS } },
      },
    });
  } catch (failure) {
    endDriver();
    throw failure;
  }
  const session = `/session/${created.sessionId}`;
  const viewportOf = () =>
    call('POST', `${session}/execute/sync`, {
      script: 'return [innerWidth, innerHeight];',
      args: [],
    });
  // The window is larger than its viewport by its toolbar and frame, measured once.
  const outer = await call('GET', `${session}/window/rect`);
  const [viewportWidth, viewportHeight] = await viewportOf();
  const frame = { width: outer.width - viewportWidth, height: outer.height - viewportHeight };
  const element = async (selector) =>
    (await call('POST', `${session}/element`, { using: 'css selector', value: selector }))[
      ELEMENT_KEY
    ];
  // A load that runs out of time leaves its tab loading, and WebKitWebDriver (2.50) waits for that
  // load at every command after it: the tab gives way to a new one, and the navigation still fails.
  const navigation = async (path, body) => {
    try {
      await call('POST', `${session}${path}`, body);
    } catch (failure) {
      if (failure.webDriverError === 'timeout') {
        const { handle } = await call('POST', `${session}/window/new`, NEW_TAB);
        await call('DELETE', `${session}/window`);
        await call('POST', `${session}/window`, { handle });
      }
      throw failure;
    }
  };
  const navigate = (url) => navigation('/url', { url });
  // The session has one current window: a window beside the open one is switched to for each of
  // its commands, and back after it, one command at a time.
  let besideCommands = Promise.resolve();
  const inWindow = (handle, command) => {
    const done = besideCommands.then(async () => {
      const own = await call('GET', `${session}/window`);
      await call('POST', `${session}/window`, { handle });
      try {
        return await command();
      } finally {
        await call('POST', `${session}/window`, { handle: own });
      }
    });
    besideCommands = done.catch(() => {});
    return done;
  };
  return {
    version: `${label} ${created.capabilities.browserVersion}`,
    // WebDriver runs nothing before the page's own scripts, so prepare is not taken.
    open: navigate,
    navigate,
    async openTab(url) {
      const { handle } = await call('POST', `${session}/window/new`, NEW_TAB);
      await call('POST', `${session}/window`, { handle });
      await navigate(url);
    },
    // WebDriver runs nothing before the page's own scripts, so prepare is not taken.
    async openBeside(url) {
      const { handle } = await call('POST', `${session}/window/new`, { type: 'window' });
      await inWindow(handle, () => navigate(url));
      const script = (body, args = []) =>
        call('POST', `${session}/execute/sync`, { script: body, args });
      return {
        evaluate: (probe) => inWindow(handle, () => script(`return (${probe})();`)),
        click: (selector) =>
          inWindow(handle, async () => {
            // WebDriver's own click fails where something else lies at the control's centre.
            await call('POST', `${session}/element/${await element(selector)}/click`, {});
          }),
        close: () => inWindow(handle, () => call('DELETE', `${session}/window`)),
      };
    },
    reload: () => navigation('/refresh', {}),
    setNavigationLimit: (milliseconds) =>
      call('POST', `${session}/timeouts`, { pageLoad: milliseconds }),
    evaluate: (script) =>
      call('POST', `${session}/execute/sync`, { script: `return (${script})();`, args: [] }),
    evaluateAsync: (script) =>
      call('POST', `${session}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve((${script})()).then(done, (failure) => done({ failure: String(failure) }));`,
        args: [],
      }),
    // A person taps the field before typing, unless it has the focus already; WebDriver's own
    // click fails where something else lies at the field's centre.
    async typeLine(text, into = '#typed') {
      const field = await element(into);
      const focused = await call('POST', `${session}/execute/sync`, {
        script: 'return document.activeElement === arguments[0];',
        args: [{ [ELEMENT_KEY]: field }],
      });
      if (!focused) {
        await call('POST', `${session}/element/${field}/click`, {});
      }
      await call('POST', `${session}/element/${field}/value`, { text: text + WEBDRIVER_ENTER });
    },
    // A person scrolls a control wholly into sight before tapping it, as the other engines'
    // taps do; WebDriver's own scroll leaves one at the scroller's edge now and then.
    async click(selector) {
      const { covered } = await call('POST', `${session}/execute/sync`, {
        script: `return (${TAP_POINT})(document.querySelector(arguments[0]));`,
        args: [selector],
      });
      if (covered !== '') {
        throw new Error(`a tap on ${selector} lands on ${covered}`);
      }
      await call('POST', `${session}/element/${await element(selector)}/click`, {});
    },
    // WebDriver reaches no clipboard, so the paste is the event that a real one sends.
    async paste(text) {
      await call('POST', `${session}/execute/sync`, {
        script: `const data = new DataTransfer();
          data.setData('text/plain', arguments[0]);
          document.getElementById('typed').dispatchEvent(new ClipboardEvent('paste',
            { clipboardData: data, bubbles: true, cancelable: true }));`,
        args: [text],
      });
    },
    setViewport: (width, height) =>
      call('POST', `${session}/window/rect`, {
        width: width + frame.width,
        height: height + frame.height,
      }),
    // Without compositing (MiniBrowser under xvfb), WebKitGTK 2.50's driver takes a screenshot at
    // the next repaint, and a page whose field is hidden has no blinking caret to repaint it: an
    // unseen change of opacity repaints it while the screenshot is taken.
    async screenshot(path) {
      const { writeFile } = await import('node:fs/promises');
      const repaint = `window.quillmoorRepaint = setInterval(() => {
        document.body.style.opacity = document.body.style.opacity === '' ? '0.999' : '';
      }, 50);`;
      const stop = `clearInterval(window.quillmoorRepaint); document.body.style.opacity = '';`;
      await call('POST', `${session}/execute/sync`, { script: repaint, args: [] });
      const picture = await call('GET', `${session}/screenshot`);
      await call('POST', `${session}/execute/sync`, { script: stop, args: [] });
      await writeFile(path, Buffer.from(picture, 'base64'));
    },
    async close() {
      await call('DELETE', session).catch(() => {});
      endDriver();
    },
    // Closes the open tab, as a person closes an app, and leaves a blank one open in its place.
    async closeTab() {
      const { handle } = await call('POST', `${session}/window/new`, NEW_TAB);
      await call('DELETE', `${session}/window`);
      await call('POST', `${session}/window`, { handle });
    },
    async openKeptTab(url) {
      const behind = await call('GET', `${session}/window`);
      const { handle } = await call('POST', `${session}/window/new`, NEW_TAB);
      await call('POST', `${session}/window`, { handle });
      await navigate(url);
      return behind;
    },
    async showTab(tab) {
      const behind = await call('GET', `${session}/window`);
      await call('POST', `${session}/window`, { handle: tab });
      return behind;
    },
  };
}

// A GTK style that lets MiniBrowser's toolbar shrink, so that its window can be as narrow as a
// phone (305 px at the least), in a folder of its own that GTK reads as the user's settings.
function shrinkingToolbarStyle() {
  const folder = mkdtempSync(join(tmpdir(), 'quillmoor-gtk-'));
  process.once('exit', () => rmSync(folder, { recursive: true, force: true }));
  mkdirSync(join(folder, 'gtk-3.0'));
  writeFileSync(
    join(folder, 'gtk-3.0', 'gtk.css'),
    'button, entry { padding: 0; min-width: 0; }\n',
  );
  return folder;
}

const debianArchitecture = { x64: 'x86_64', arm64: 'aarch64' }[process.arch] ?? process.arch;

// The drivers, and the capabilities that each can give an engine.
export const DRIVERS = {
  puppeteer: Object.keys(CAPABILITIES),
  webdriver: ['closeTab', 'tabs'],
};

// The engines by name, which is the started engine's name too. driver is the kind of driver,
// can the capabilities; programs() finds what start() needs, or gives undefined where it is
// missing; start() takes {dark}, which makes the engine prefer the dark scheme from its start,
// and the options of its capabilities; jspi says whether the engine ships WebAssembly.Suspending.
export const ENGINES = {
  chromium: {
    debianPackage: 'chromium',
    driver: 'puppeteer',
    can: Object.keys(CAPABILITIES),
    jspi: true,
    programs: () => {
      const browser = findProgram([process.env.QUILLMOOR_CHROMIUM ?? 'chromium']);
      return browser && [browser];
    },
    start: ([browser], options) => chromium(browser, options),
  },
  // Firefox speaks WebDriver BiDi, not the DevTools protocol, and its puppeteer emulates no
  // media and no network.
  firefox: {
    debianPackage: 'firefox-esr',
    driver: 'puppeteer',
    can: ['prepare', 'clipboard', 'consoleErrors', 'closeTab', 'tabs', 'touch', 'profile'],
    jspi: true,
    programs: () => {
      const browser = findProgram([process.env.QUILLMOOR_FIREFOX ?? 'firefox-esr', 'firefox']);
      return browser && [browser];
    },
    start: ([browser], options) => firefox(browser, options),
  },
  // WebKitGTK's MiniBrowser needs a display: its test runs under xvfb-run, whose display has no
  // touch screen for GTK to find. A WebDriver session runs it in its automation mode, which keeps
  // no site data past its end. Its window is no narrower than its toolbar, 447 px, unless a style
  // lets the toolbar shrink.
  webkit: {
    debianPackage: 'webkit2gtk-driver',
    driver: 'webdriver',
    can: ['closeTab', 'tabs'],
    jspi: false,
    programs: () => {
      const driver = findProgram([process.env.QUILLMOOR_WEBKIT_DRIVER ?? 'WebKitWebDriver']);
      const browser = findProgram([
        process.env.QUILLMOOR_MINIBROWSER ??
          `/usr/lib/${debianArchitecture}-linux-gnu/webkit2gtk-4.1/MiniBrowser`,
      ]);
      return driver && browser && process.env.DISPLAY ? [driver, browser] : undefined;
    },
    // GTK's dark theme is what WebKitGTK takes the dark scheme from.
    start: ([driver, browser], { dark = false } = {}) =>
      webDriverEngine(
        'WebKitGTK',
        driver,
        { 'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] } },
        {
          XDG_CONFIG_HOME: shrinkingToolbarStyle(),
          ...(dark ? { GTK_THEME: 'Adwaita:dark' } : {}),
        },
      ),
  },
};

// What an entry can do, by name: true or false for each capability, and an error for a name
// that is none, so that a misspelt one fails instead of skipping a check.
export function capabilitiesOf(entry) {
  const can = Object.fromEntries(
    Object.keys(CAPABILITIES).map((name) => [name, entry.can.includes(name)]),
  );
  return new Proxy(Object.freeze(can), {
    get(target, name) {
      if (typeof name === 'string' && !(name in target)) {
        throw new Error(`no capability ${name}: ${Object.keys(target).join(', ')}`);
      }
      return target[name];
    },
  });
}

// Starts the named engine, or gives why it can't: {engine} or {missing}. With dark, the engine
// prefers the dark colour scheme from its start; touch and profile are for the engines that can
// take them. The engine has the methods of every engine and
// of its capabilities alone, its name, can (capabilitiesOf) and jspi.
export async function startEngine(name, options = {}) {
  const entry = ENGINES[name];
  if (entry === undefined) {
    throw new Error(`no engine ${name}: ${Object.keys(ENGINES).join(', ')}`);
  }
  const programs = entry.programs();
  if (programs === undefined) {
    return { missing: `${name} is not installed (Debian's ${entry.debianPackage})` };
  }
  const started = await entry.start(programs, options);
  const kept = [...METHODS, ...entry.can.flatMap((capability) => CAPABILITIES[capability])];
  const missing = kept.filter((method) => typeof started[method] !== 'function');
  if (missing.length > 0) {
    await started.close?.().catch(() => {});
    throw new Error(`${name}'s driver has no ${missing.join(', ')}`);
  }
  const engine = Object.fromEntries(kept.map((method) => [method, started[method]]));
  return {
    engine: {
      ...engine,
      name,
      version: started.version,
      can: capabilitiesOf(entry),
      jspi: entry.jspi,
    },
  };
}
