// The one registry of the engines that the page's tests and the benchmark drive, behind one small
// interface: Debian's chromium and firefox-esr through puppeteer-core, and WebKitGTK, standing in
// for Safari's engine, through its WebDriver. Each entry says how to find the engine's programs,
// how to start it, the Debian package that brings it, and its facts; another engine is one more
// entry, and another WebDriver browser is a set of capabilities. A started engine opens a page,
// runs a script in it, types into the field, clicks, resizes and takes screenshots.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const WEBDRIVER_ENTER = '\uE007';
// Longer than any one command takes, so that a driver that hangs fails the test instead.
const WEBDRIVER_CALL_LIMIT_MS = 30000;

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

async function puppeteerEngine(name, launchOptions) {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({ headless: true, ...launchOptions });
  const version = await browser.version();
  let page = null;
  let viewport = null;
  let scheme = null;
  let consoleErrors = [];
  return {
    name,
    version,
    canPrepare: true,
    // prepare, if given, runs in the page before any of its own scripts. Each page opens in a new
    // tab, in place of the last.
    async open(url, prepare) {
      await page?.close();
      page = await browser.newPage();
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
      if (prepare !== undefined) {
        await page.evaluateOnNewDocument(`(${prepare})()`);
      }
      await page.goto(url);
    },
    openTab(url) {
      return this.open(url);
    },
    // Another page in the same tab, with what open prepared.
    navigate: (url) => page.goto(url),
    reload: () => page.reload(),
    // A script's result, awaited where it is a promise.
    evaluate: (script) => page.evaluate(`(${script})()`),
    evaluateAsync: (script) => page.evaluate(`(${script})()`),
    // The open page as puppeteer drives it, for a tool that drives it too (Lighthouse).
    puppeteerPage: () => page,
    // The errors that the open page has logged to its console.
    consoleErrors: () => consoleErrors,
    // Lets pages of the origin read and write the clipboard without asking.
    async grantClipboard(origin) {
      await browser
        .defaultBrowserContext()
        .overridePermissions(origin, ['clipboard-read', 'clipboard-write'])
        .catch(() => {});
    },
    // A call of the DevTools protocol in the open page; only Chromium speaks it.
    async devTools(method, parameters = {}) {
      const session = await page.createCDPSession();
      try {
        return await session.send(method, parameters);
      } finally {
        await session.detach();
      }
    },
    // Shows the page as printed, or as on a screen again; false where the engine can't.
    async showPrinted(printed) {
      try {
        await page.emulateMediaType(printed ? 'print' : null);
        return true;
      } catch {
        return false;
      }
    },
    async typeLine(text) {
      await page.focus('#typed');
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
    },
    // A real paste from the clipboard, as a person makes it.
    async paste(text) {
      await page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
      await page.focus('#typed');
      await page.keyboard.down('Control');
      await page.keyboard.press('v');
      await page.keyboard.up('Control');
    },
    click: (selector) => page.click(selector),
    // Pages opened from now on prefer the dark colour scheme, or the light one again; false where
    // the engine can't say so.
    async preferDark(dark = true) {
      scheme = [{ name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' }];
      try {
        await page?.emulateMediaFeatures(scheme);
        return true;
      } catch {
        scheme = null;
        return false;
      }
    },
    async setViewport(width, height) {
      viewport = { width, height };
      await page?.setViewport(viewport);
    },
    screenshot: (path) => page.screenshot({ path, fullPage: true }),
    close: () => browser.close(),
  };
}

// Chromium needs --no-sandbox only where it runs as root, as in CI; users' runs keep the
// sandbox. The other flags keep it off the network that a test machine may not have.
function chromium(executablePath) {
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
  return puppeteerEngine('chromium', { executablePath, args });
}

// Firefox lets a page write the clipboard only on a person's gesture, unless it is told it runs
// tests.
async function firefox(executablePath, { dark = false } = {}) {
  const scheme = dark
    ? { 'layout.css.prefers-color-scheme.content-override': 0, 'ui.systemUsesDarkTheme': 1 }
    : {};
  const engine = await puppeteerEngine('firefox', {
    browser: 'firefox',
    executablePath,
    extraPrefsFirefox: { 'dom.events.testing.asyncClipboard': true, ...scheme },
  });
  // Firefox speaks WebDriver BiDi, not the DevTools protocol.
  delete engine.devTools;
  return engine;
}

// A port that nothing listens on, for a server or driver of the tests.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// A browser through its WebDriver, over the W3C WebDriver protocol, with the capabilities that
// start it. The driver and what it starts are one process group, ended together however the
// test ends.
async function webDriverEngine(name, label, driverPath, capabilities, environment = {}) {
  const port = await freePort();
  // The driver listens on the loopback address alone: on localhost, libsoup can pick IPv6 first.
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
      signal: AbortSignal.timeout(WEBDRIVER_CALL_LIMIT_MS),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
    }
    return answer.value;
  };
  let created;
  try {
    for (let tries = 0; ; ++tries) {
      try {
        await call('GET', '/status');
        break;
      } catch (failure) {
        if (tries === 100) {
          throw failure;
        }
        await pause(100);
      }
    }
    created = await call('POST', '/session', { capabilities: { alwaysMatch: capabilities } });
  } catch (failure) {
    endDriver();
    throw failure;
  }
  const session = `/session/${created.sessionId}`;
  const element = async (selector) =>
    (await call('POST', `${session}/element`, { using: 'css selector', value: selector }))[
      ELEMENT_KEY
    ];
  return {
    name,
    version: `${label} ${created.capabilities.browserVersion}`,
    // WebDriver runs nothing before the page's own scripts.
    canPrepare: false,
    async open(url) {
      await call('POST', `${session}/url`, { url });
    },
    navigate: (url) => call('POST', `${session}/url`, { url }),
    async openTab(url) {
      const { handle } = await call('POST', `${session}/window/new`, { type: 'tab' });
      await call('POST', `${session}/window`, { handle });
      await call('POST', `${session}/url`, { url });
    },
    reload: () => call('POST', `${session}/refresh`, {}),
    evaluate: (script) =>
      call('POST', `${session}/execute/sync`, { script: `return (${script})();`, args: [] }),
    evaluateAsync: (script) =>
      call('POST', `${session}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve((${script})()).then(done, (failure) => done({ failure: String(failure) }));`,
        args: [],
      }),
    showPrinted: async () => false,
    // WebDriver can't change the scheme of a running browser; a dark one starts dark.
    preferDark: async () => false,
    async typeLine(text) {
      await call('POST', `${session}/element/${await element('#typed')}/value`, {
        text: text + WEBDRIVER_ENTER,
      });
    },
    async click(selector) {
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
    setViewport: (width, height) => call('POST', `${session}/window/rect`, { width, height }),
    // Without compositing, WebKit takes a screenshot at the next repaint, and a page whose field
    // is hidden has no blinking caret to repaint it: an unseen change of opacity repaints it
    // while the screenshot is taken.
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
  };
}

const debianArchitecture = { x64: 'x86_64', arm64: 'aarch64' }[process.arch] ?? process.arch;

// The engines by name. programs() finds what start() needs, or gives undefined where it is
// missing; start() takes {dark}, for an engine whose scheme can only be set as it starts; jspi
// says whether the engine ships WebAssembly.Suspending.
export const ENGINES = {
  chromium: {
    debianPackage: 'chromium',
    jspi: true,
    programs: () => {
      const browser = findProgram([process.env.QUILLMOOR_CHROMIUM ?? 'chromium']);
      return browser && [browser];
    },
    start: ([browser]) => chromium(browser),
  },
  firefox: {
    debianPackage: 'firefox-esr',
    jspi: true,
    programs: () => {
      const browser = findProgram([process.env.QUILLMOOR_FIREFOX ?? 'firefox-esr', 'firefox']);
      return browser && [browser];
    },
    start: ([browser], options) => firefox(browser, options),
  },
  // WebKitGTK's MiniBrowser needs a display: its test runs under xvfb-run.
  webkit: {
    debianPackage: 'webkit2gtk-driver',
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
        'webkit',
        'WebKitGTK',
        driver,
        { 'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] } },
        dark ? { GTK_THEME: 'Adwaita:dark' } : {},
      ),
  },
};

// Starts the named engine, or gives why it can't: {engine} or {missing}. With dark, the engine
// prefers the dark colour scheme from its start.
export async function startEngine(name, options = {}) {
  const entry = ENGINES[name];
  if (entry === undefined) {
    throw new Error(`no engine ${name}: ${Object.keys(ENGINES).join(', ')}`);
  }
  const programs = entry.programs();
  if (programs === undefined) {
    return { missing: `${name} is not installed (Debian's ${entry.debianPackage})` };
  }
  return { engine: { ...(await entry.start(programs, options)), jspi: entry.jspi } };
}
