// The scripts that the browser tests run in the page, as text for an engine's evaluate or for
// open's prepare: each reads the page as a person sees it, or puts in what a browser would.
import { SEEN_PART } from '../engines.mjs';
import { DATABASE, KEY, STORE } from '../../../app/web/shown_seconds.mjs';

// The page's state as it shows it.
export const SNAPSHOT = `() => {
  const element = (id) => document.getElementById(id);
  const root = document.documentElement;
  return {
    output: element('output').textContent,
    note: element('note').hidden ? '' : element('note').textContent,
    ended: !element('ended').hidden,
    endedText: element('ended-text').textContent,
    replay: element('replay').getAttribute('href'),
    field: element('typed').value,
    waiting: !element('line').hidden && document.activeElement === element('typed'),
    focused: document.activeElement?.id ?? '',
    requests: performance.getEntriesByType('resource').map((entry) => entry.name),
    sideways: [root, element('scrolled')].some((box) => box.scrollWidth > box.clientWidth),
    width: root.clientWidth,
    violations: window.quillmoorViolations ?? [],
    suspending: typeof WebAssembly.Suspending,
    said: element('said').textContent,
    canShare: !element('share').hidden,
    controlled: Boolean(navigator.serviceWorker?.controller),
    release: root.dataset.release ?? '',
    address: location.search,
    title: document.title,
    sheet: element('sheet').textContent,
  };
}`;

// The list's entries once it is drawn, or null while it draws.
export const LISTED = `() => document.getElementById('entries').getAttribute('aria-busy') === 'true' ? null :
  [...document.querySelectorAll('#entries li')].map((item) => ({
  text: item.querySelector('a').textContent,
  second: new URLSearchParams(item.querySelector('a').getAttribute('href')).get('second'),
  starred: item.querySelector('.star').getAttribute('aria-pressed') === 'true',
}))`;
// More of each entry: its star's name, its time's instant and the words under its first line.
export const LISTED_DETAILS = `() => [...document.querySelectorAll('#entries li')].map((item) => ({
  star: item.querySelector('.star').getAttribute('aria-label'),
  made: item.querySelector('time')?.dateTime ?? null,
  about: item.querySelector('small')?.textContent ?? '',
}))`;

// Run before the page's own scripts, where the engine can: notes every breach of the page's
// policy.
export const WATCH_POLICY = `() => {
  window.quillmoorViolations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.quillmoorViolations.push(event.violatedDirective + ' ' + event.blockedURI));
}`;

// Each prepared script runs before the page's own, in turn.
export const together = (...scripts) => `() => { ${scripts.map((s) => `(${s})();`).join(' ')} }`;

// An engine's JSPI, hidden, so that the page runs as in an engine without it.
export const HIDE_JSPI = `() => {
  delete WebAssembly.Suspending;
  delete WebAssembly.promising;
}`;

// An image that the page's policy refuses, put in by the test to show that a breach is seen.
export const CANARY = 'policy-canary.png';
export const ADD_CANARY = `() => {
  const image = document.createElement('img');
  image.alt = '';
  image.src = 'http://127.0.0.1:9/${CANARY}';
  document.body.append(image);
}`;

// The site's own links and workers, of which a page opened from a file has none.
export const SITE_LINKS = `() =>
  document.querySelectorAll('link[rel=manifest], link[rel=apple-touch-icon]').length`;
export const WORKERS = `() =>
  navigator.serviceWorker?.getRegistrations().then((all) => all.length, () => 0) ?? 0`;

// axe-core, whose source the test reads, returns the rules of WCAG 2.2 A and AA and of its best
// practices that the page breaks.
export const axeRun = (source) => `() => {
  if (window.axe === undefined) {
    ${source}
  }
  return window.axe
    .run(document, {
      runOnly: {
        type: 'tag',
        values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'],
      },
    })
    .then((results) =>
      results.violations.map(
        (rule) => rule.id + ': ' + rule.nodes.map((node) => node.target.join(' ')).join(', '),
      ),
    );
}`;

// A clipboard that refuses to be written, and a browser that can share, as a phone's can.
export const REFUSE_CLIPBOARD = `() => {
  navigator.clipboard.writeText = () =>
    Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
}`;
export const SHARE_AS_A_PHONE = `() => {
  Object.defineProperty(Navigator.prototype, 'share', {
    configurable: true,
    value: async (data) => {
      window.quillmoorShared = data;
    },
  });
}`;
export const SHARED = `() => window.quillmoorShared ?? {}`;
export const CAN_SHARE = `() => typeof navigator.share === 'function'`;
export const SELECTION = `() => getSelection().toString()`;
// The clipboard's text, or why it can't be read.
export const CLIPBOARD = `() =>
  navigator.clipboard.readText().catch((failure) => 'unread: ' + failure)`;
// The test's own print, which lets the page go on at once.
export const STUB_PRINT = `() => {
  window.print = () => {};
}`;

// What the printed page shows: the character's sheet alone, black on white.
export const PRINTED = `() => {
  const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== 'none';
  const body = getComputedStyle(document.body);
  return {
    alone: shown('#sheet') && !['header', '#output', '#line', '#ended', '#note', '#tools'].some(shown),
    text: document.getElementById('sheet').textContent,
    colours: body.color + ' on ' + body.backgroundColor,
  };
}`;
// What the printed sheet of several characters (its id) shows: those alone, none of the elements
// of the others selectors, each whole on its page.
export const printedSheetOf = (id, others) => `() => {
  const shown = (element) => getComputedStyle(element).display !== 'none';
  const sheets = [...document.querySelectorAll('#${id} pre')];
  return {
    texts: sheets.map((sheet) => sheet.textContent),
    whole: sheets.every((sheet) => getComputedStyle(sheet).breakInside === 'avoid' &&
      getComputedStyle(sheet).display === 'block'),
    alone: shown(document.getElementById('${id}')) &&
      !${JSON.stringify(others)}.some((selector) => shown(document.querySelector(selector))),
  };
}`;
const UNPRINTED = ['#sheet', '#entries', '#output', '#tools', 'header'];
export const PRINTED_STARRED = printedSheetOf('starred-sheet', UNPRINTED);
export const PRINTED_GROUP = printedSheetOf('group-sheet', [
  ...UNPRINTED,
  '#group-title',
  '#group-carry',
]);
// The starred characters' download link: whether it saves nothing yet, its file's name, its URL's scheme, and
// the text it is made from.
export const DOWNLOAD_STARRED = `() => {
  const link = document.getElementById('starred-text');
  return { hidden: !link.hasAttribute('href'), name: link.download, protocol: link.protocol,
    text: document.getElementById('starred-sheet').textContent };
}`;
export const STARRED_SHEETS = `() => document.querySelectorAll('#starred-sheet pre').length`;
export const STARS_PRESSED = `() => document.querySelectorAll('#entries [aria-pressed="true"]').length`;
export const LIST_NOTE = `() => document.getElementById('list-note').textContent`;
export const LIST_SAID = `() => document.getElementById('list-said').textContent`;
export const HEARD = `() => document.getElementById('heard').textContent`;
// The print's end, which a stand-in print never reaches.
export const PRINT_ENDS = `() => dispatchEvent(new Event('afterprint'))`;
export const FIRST_STAR_FOCUSED = `() =>
  document.activeElement.matches('#entries li:nth-child(1) .star[aria-pressed="true"]')`;

// The list of characters made here, put in the page's storage as the page keeps it.
export const keepList = (list) =>
  `() => localStorage.setItem('quillmoor.kept', ${JSON.stringify(JSON.stringify(list))})`;
// The list drawn, with this many entries.
export const listDrawn = (count) => `() =>
  document.getElementById('entries').getAttribute('aria-busy') === 'false' &&
  document.querySelectorAll('#entries li').length === ${count}`;
// Storage that the browser refuses, as it does where a person blocks a site's data.
export const REFUSE_STORAGE = `() => Object.defineProperty(window, 'localStorage', {
  get() {
    throw new DOMException('The operation is insecure.', 'SecurityError');
  },
})`;
// IndexedDB refused, as a browser refuses it where a person blocks a site's data.
export const REFUSE_INDEXED_DB = `() => Object.defineProperty(window, 'indexedDB', {
  get() {
    throw new DOMException('The operation is insecure.', 'SecurityError');
  },
})`;
// The seconds that the site's pages have shown, as their store holds them: read as another tab
// would, and [] where there is no store yet, which the read leaves uncreated.
export const SHOWN_SECONDS = `() => new Promise((resolve) => {
  const request = indexedDB.open(${JSON.stringify(DATABASE)});
  request.onupgradeneeded = () => request.transaction.abort();
  request.onerror = () => resolve([]);
  request.onsuccess = () => {
    const database = request.result;
    const read = database.transaction(${JSON.stringify(STORE)}).objectStore(${JSON.stringify(STORE)}).get(${JSON.stringify(KEY)});
    read.onsuccess = () => resolve(read.result ?? []);
    database.close();
  };
})`;

// Keeps each live region's text as it stands after each change to it, the way a screen reader
// is told of changes once the script that made them has run.
export const RECORD_LIVE_REGIONS = `() => {
  const regions = document.querySelectorAll('[aria-live], [role=status], [role=alert], [role=log]');
  window.quillmoorLive = [...regions].map((region) => [region.id, region.textContent]);
  for (const region of regions) {
    new MutationObserver(() => window.quillmoorLive.push([region.id, region.textContent])).observe(
      region, { childList: true, characterData: true, subtree: true });
  }
}`;
// What a screen reader has said of each live region since then, by its id: each text that is not
// empty and differs from the region's text before it.
export const SAID = `() => {
  const said = {};
  const last = {};
  for (const [region, text] of window.quillmoorLive) {
    if (region in last && text !== last[region] && text !== '') {
      (said[region] ??= []).push(text);
    }
    last[region] = text;
  }
  return said;
}`;
// The field's name, from its label and its aria-label.
export const FIELD_NAME = `() => {
  const field = document.getElementById('typed');
  const labels = [...field.labels].map((label) => label.textContent);
  return [field.getAttribute('aria-label') ?? '', ...labels].join(' ').trim();
}`;
export const isHidden = (selector) =>
  `() => document.querySelector(${JSON.stringify(selector)}).hidden`;

// Whether the page prefers the dark scheme, and whether it sees a coarse pointer.
export const DARK = `() => matchMedia('(prefers-color-scheme: dark)').matches`;
export const COARSE = `() => matchMedia('(pointer: coarse)').matches`;
// The page once it has done what it waits a frame to do, such as focusing.
export const TWO_FRAMES = `() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(() => done(true))))`;
export const WIDTH = `() => innerWidth`;
export const SIZE = `() => innerWidth + ' by ' + innerHeight`;
export const TO_TOP = `() => document.getElementById('scrolled').scrollTo(0, 0)`;
export const LIST_INTO_VIEW = `() => document.getElementById('list').scrollIntoView()`;

// Every control shown that is smaller than 44 by 44, by its id or text and its size.
export const SMALL_CONTROLS = `() =>
  [...document.querySelectorAll('button, input, a[href]')]
    .filter((control) => control.getClientRects().length > 0)
    .map((control) => [control.id || control.textContent, control.getBoundingClientRect()])
    .filter(([, box]) => box.width < 44 || box.height < 44)
    .map(([name, box]) => name + ' ' + Math.round(box.width) + 'x' + Math.round(box.height))`;

// The WCAG contrast of each side of the field's border against what is behind the field, from
// the colours that the engine computes (0 for a side that shows no border).
export const FIELD_EDGE = `() => {
  const canvas = document.createElement('canvas').getContext('2d');
  // The colour as [red, green, blue, alpha], 0 to 1, however the engine writes it.
  const channels = (colour) => {
    canvas.fillStyle = '#000';
    canvas.fillStyle = colour;
    canvas.clearRect(0, 0, 1, 1);
    canvas.fillRect(0, 0, 1, 1);
    return [...canvas.getImageData(0, 0, 1, 1).data].map((channel) => channel / 255);
  };
  const over = (colour, below) => below.map((channel, at) =>
    colour[at] * colour[3] + channel * (1 - colour[3]));
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const field = document.getElementById('typed');
  const layers = [];
  for (let element = field.parentElement; element !== null; element = element.parentElement) {
    layers.push(channels(getComputedStyle(element).backgroundColor));
  }
  const behind = layers.reduceRight((below, layer) => over(layer, below), [1, 1, 1]);
  const style = getComputedStyle(field);
  return ['top', 'right', 'bottom', 'left'].map((side) => {
    const width = parseFloat(style.getPropertyValue('border-' + side + '-width'));
    const shown = !['none', 'hidden'].includes(style.getPropertyValue('border-' + side + '-style'));
    if (!(width >= 1 && shown)) {
      return 0;
    }
    const edge = over(channels(style.getPropertyValue('border-' + side + '-color')), behind);
    const [light, dark] = [luminance(edge), luminance(behind)].sort((a, b) => b - a);
    return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;
  });
}`;

// Where the first line of a character is shown, and whether it is whole in view: below the
// window's top and above the bar at the foot of the screen.
export const firstLineInView = (line) => `() => {
  const line = ${JSON.stringify(line.trimEnd())};
  const output = document.getElementById('output');
  const start = output.textContent.indexOf(line);
  // The box of one letter, in the text nodes that the program's writes are shown in.
  const letter = (at) => {
    for (const node of output.childNodes) {
      if (at < node.length) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        return range.getBoundingClientRect();
      }
      at -= node.length;
    }
  };
  if (start < 0) {
    return { start };
  }
  const top = letter(start).top;
  const bottom = letter(start + line.length - 1).bottom;
  const bar = document.getElementById('tools').getBoundingClientRect().top;
  return { top, bottom, bar, inView: top >= 0 && bottom <= bar };
}`;

// Where the heading, a line of the output and the prompt line's field with its Send are on the
// screen, whether a tap at the field's and at Send's centre reaches each, and how far down the
// screen is clear: to the bar at its foot.
export const placesOf = (line) => `() => {
  const output = document.getElementById('output');
  const start = output.textContent.indexOf(${JSON.stringify(line)});
  const end = start + ${line.length};
  const range = document.createRange();
  let passed = 0;
  for (const node of output.childNodes) {
    const length = node.textContent.length;
    if (start >= passed && start < passed + length) {
      range.setStart(node, start - passed);
    }
    if (end > passed && end <= passed + length) {
      range.setEnd(node, end - passed);
    }
    passed += length;
  }
  const box = (element) => {
    const { top, bottom } = element.getBoundingClientRect();
    return { top: Math.round(top), bottom: Math.round(bottom) };
  };
  const reached = (control) => {
    const { left, top, width, height } = control.getBoundingClientRect();
    return control.contains(document.elementFromPoint(left + width / 2, top + height / 2));
  };
  const field = document.getElementById('typed');
  return {
    heading: box(document.querySelector('h1')),
    line: start < 0 ? null : box(range),
    typed: box(field.form),
    reached: reached(field) && reached(field.form.querySelector('button')),
    clear: Math.floor(
      Math.min(innerHeight, document.getElementById('tools').getBoundingClientRect().top),
    ),
    scrolled: Math.round(document.getElementById('scrolled').scrollTop),
  };
}`;

// Each entry of the list: how tall it is, and how tall a line of the page's text is.
export const ENTRIES = `() => [...document.querySelectorAll('#entries li')].map((item) => ({
  second: new URLSearchParams(item.querySelector('a').getAttribute('href')).get('second'),
  height: Math.round(item.getBoundingClientRect().height),
  line: parseFloat(getComputedStyle(document.querySelector('main')).lineHeight),
}))`;

// How far the field and its button overlap the line box of the prompt's last letter, up and
// down: above or below it, an overlap is 0 or less.
export const PROMPT_LINE = `() => {
  const text = document.getElementById('output').lastChild;
  const range = document.createRange();
  range.setStart(text, text.length - 1);
  range.setEnd(text, text.length);
  const letter = [...range.getClientRects()].at(-1);
  return ['#typed', '#line button'].map((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return Math.round(Math.min(box.bottom, letter.bottom) - Math.max(box.top, letter.top));
  });
}`;

// What a tap at the centre of a control would reach instead of the control, and what covers a
// line of the program's output, wherever a person scrolls the page: each part that scrolls is
// scrolled from its top to its end, a step at a time, and to show each control at the top, the
// middle and the foot of the screen, as the page and the browser scroll it. Each control and line
// whose centre is in sight must be what a tap there reaches; each fault is said once, as
// "what, under what, at which scroll". The page is scrolled back as it was.
export const MISSED_TAPS = `() => {
  const seenPart = ${SEEN_PART};
  const name = (element) => {
    const text = element?.textContent.replace(/\\s+/g, ' ').trim().slice(0, 30);
    return element === null ? 'nothing' : element.tagName.toLowerCase() +
      (element.id === '' ? '' : '#' + element.id) + (text === '' ? '' : ' "' + text + '"');
  };
  const output = document.getElementById('output');
  const scrollers = [document.scrollingElement, ...document.querySelectorAll('*')].filter(
    (box) => box === document.scrollingElement ||
      ['auto', 'scroll'].includes(getComputedStyle(box).overflowY));
  const kept = scrollers.map((box) => box.scrollTop);
  const faults = new Set();
  const check = (at) => {
    const controls = [...document.querySelectorAll('button, input, a[href]')].filter(
      (control) => control.getClientRects().length > 0);
    const letters = document.createRange();
    letters.selectNodeContents(output);
    const targets = [
      ...controls.map((control) => [control, control.getBoundingClientRect(), name(control)]),
      ...[...letters.getClientRects()].filter((line) => line.width > 0).map((line) =>
        [output, line, 'the output line at ' + Math.round(line.top)]),
    ];
    for (const [element, box, what] of targets) {
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      const seen = seenPart(element);
      // A centre within a pixel of the edge of what is in sight is no place to tap, and engines
      // round it to either side.
      if (seen === null || x < seen.left + 1 || x > seen.right - 1 || y < seen.top + 1 ||
          y > seen.bottom - 1) {
        continue;
      }
      const found = document.elementFromPoint(x, y);
      if (!element.contains(found)) {
        faults.add(what + ', under ' + name(found) + ', ' + at);
      }
    }
  };
  check('where it stood');
  for (const box of scrollers) {
    for (let top = 0; top < box.scrollHeight - box.clientHeight + 31; top += 31) {
      box.scrollTop = top;
      check('scrolled to ' + Math.round(box.scrollTop));
    }
  }
  for (const control of document.querySelectorAll('button, input, a[href]')) {
    for (const block of ['start', 'center', 'end', 'nearest']) {
      control.scrollIntoView({ block });
      check(name(control) + ' scrolled to the ' + block);
    }
  }
  scrollers.forEach((box, at) => { box.scrollTop = kept[at]; });
  return [...faults];
}`;
