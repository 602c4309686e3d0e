// The three engines that the page's tests drive, behind one small interface: Debian's chromium
// and firefox-esr through puppeteer-core, and WebKitGTK, standing in for Safari's engine, through
// its WebDriver. Each engine opens a page, runs a script in it, types into the field, clicks,
// resizes and takes screenshots.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const WEBDRIVER_ENTER = '\uE007';

// Finds a program on PATH, or at a path given for it.
export function findProgram(names) {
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
  return {
    name,
    version,
    canPrepare: true,
    // prepare, if given, runs in the page before any of its own scripts.
    async open(url, prepare) {
      await page?.close();
      page = await browser.newPage();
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
    // Another page in the same tab, with what open prepared.
    navigate: (url) => page.goto(url),
    evaluate: (script) => page.evaluate(`(${script})()`),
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
    // Pages opened from now on prefer the dark colour scheme; false where the engine can't say so.
    async preferDark() {
      scheme = [{ name: 'prefers-color-scheme', value: 'dark' }];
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
export function chromium(executablePath) {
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
export function firefox(executablePath) {
  return puppeteerEngine('firefox', {
    browser: 'firefox',
    executablePath,
    extraPrefsFirefox: { 'dom.events.testing.asyncClipboard': true },
  });
}

function freePort() {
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

// WebKitGTK through WebKitWebDriver and its MiniBrowser, over the W3C WebDriver protocol. The
// browser needs a display: the test runs under xvfb-run.
export async function webkit(driverPath, browserPath) {
  const port = await freePort();
  const driver = spawn(driverPath, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
    }
    return answer.value;
  };
  for (let tries = 0; ; ++tries) {
    try {
      await call('GET', '/status');
      break;
    } catch (failure) {
      if (tries === 100) {
        driver.kill();
        throw failure;
      }
      await pause(100);
    }
  }
  const created = await call('POST', '/session', {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary: browserPath, args: ['--automation'] },
      },
    },
  });
  const session = `/session/${created.sessionId}`;
  const element = async (selector) =>
    (await call('POST', `${session}/element`, { using: 'css selector', value: selector }))[
      ELEMENT_KEY
    ];
  return {
    name: 'webkit',
    version: `WebKitGTK ${created.capabilities.browserVersion}`,
    // WebDriver runs nothing before the page's own scripts.
    canPrepare: false,
    async open(url) {
      await call('POST', `${session}/url`, { url });
    },
    evaluate: (script) =>
      call('POST', `${session}/execute/sync`, { script: `return (${script})();`, args: [] }),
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
      driver.kill();
    },
  };
}
