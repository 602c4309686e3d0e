// Stand-ins for what the page's modules take from a browser, for their tests under Node: elements
// that keep their text, attributes, children and listeners and note what was done to them; the
// page's own elements, as its template marks them up; a window around a document; and storage.
import { readFileSync } from 'node:fs';

const TEMPLATE = new URL('../../app/web/page.html.in', import.meta.url);

// An element of the document: its text is its children's, a link's href is resolved against the
// document's address as a browser resolves it, and click() runs its onclick and its listeners.
// did lists the calls that show nothing in a stand-in, such as focus and scrollIntoView.
export function standInElement(document, tagName) {
  const element = new EventTarget();
  const attributes = new Map();
  let childNodes = [];
  const classes = new Set();
  const adopt = (nodes) => {
    for (const node of nodes) {
      if (typeof node !== 'string') {
        node.parentNode = element;
      }
    }
    return nodes;
  };
  Object.defineProperties(element, {
    textContent: {
      get: () =>
        childNodes.map((node) => (typeof node === 'string' ? node : node.textContent)).join(''),
      set(text) {
        element.written.push(String(text));
        childNodes = String(text) === '' ? [] : [String(text)];
      },
    },
    childNodes: { get: () => [...childNodes] },
    firstChild: { get: () => childNodes[0] ?? null },
    children: { get: () => childNodes.filter((node) => typeof node !== 'string') },
    href: {
      get: () => (attributes.has('href') ? new URL(attributes.get('href'), document.URL).href : ''),
      set: (url) => attributes.set('href', String(url)),
    },
  });
  return Object.assign(element, {
    tagName: tagName.toUpperCase(),
    parentNode: null,
    hidden: false,
    disabled: false,
    dataset: {},
    written: [],
    did: [],
    classList: {
      add: (name) => classes.add(name),
      remove: (name) => classes.delete(name),
      contains: (name) => classes.has(name),
    },
    setAttribute: (name, value) => attributes.set(name, String(value)),
    getAttribute: (name) => attributes.get(name) ?? null,
    hasAttribute: (name) => attributes.has(name),
    removeAttribute: (name) => attributes.delete(name),
    append: (...nodes) => childNodes.push(...adopt(nodes)),
    // Joins the texts, as a browser joins adjacent text nodes.
    normalize() {
      const texts = childNodes.every((node) => typeof node === 'string');
      if (texts && childNodes.length > 1) {
        childNodes = [childNodes.join('')];
      }
    },
    replaceChildren: (...nodes) => {
      childNodes = adopt(nodes);
    },
    before(...nodes) {
      const siblings = element.parentNode.childNodes;
      siblings.splice(siblings.indexOf(element), 0, ...nodes);
      element.parentNode.replaceChildren(...siblings);
    },
    // Selectors of one element name and one attribute, as link[rel="icon"].
    querySelector(selector) {
      const [, name, attribute, value] = /^(\w+)\[(\w+)="([^"]*)"\]$/.exec(selector);
      return (
        element.children.find(
          (child) =>
            child.tagName === name.toUpperCase() &&
            (child.getAttribute(attribute) ?? child[attribute]) === value,
        ) ?? null
      );
    },
    focus(options) {
      element.did.push(['focus', options]);
      document.activeElement = element;
    },
    scrollIntoView: (options) => element.did.push(['scrollIntoView', options]),
    click() {
      const event = new Event('click', { cancelable: true });
      element.onclick?.(event);
      element.dispatchEvent(event);
    },
  });
}

// A document at an address, with a head, a body and the root element.
export function standInDocument(url) {
  const document = { URL: url, title: '', activeElement: null };
  const create = (tagName) => standInElement(document, tagName);
  return Object.assign(document, {
    documentElement: create('html'),
    head: create('head'),
    body: create('body'),
    createElement: create,
    // A range of a text, which a stand-in lays out nowhere: it is where its rect says, and
    // ranges lists each one made, for a test to place and read.
    ranges: [],
    createRange() {
      const range = {
        rect: { top: 0, bottom: 0 },
        setStart(node, offset) {
          this.start = [node, offset];
        },
        setEnd(node, offset) {
          this.end = [node, offset];
        },
        getBoundingClientRect() {
          return { ...this.rect };
        },
      };
      document.ranges.push(range);
      return range;
    },
    getElementById: () => null,
  });
}

// The page's document at an address: each element of the template that has an id, hidden and
// disabled as its markup makes it, the links of its head, and the title the template gives.
export function pageDocument(url) {
  const template = readFileSync(TEMPLATE, 'utf8');
  const document = standInDocument(url);
  document.title = /<title>([^<]*)<\/title>/.exec(template)[1];
  const elements = new Map();
  for (const [, tagName, attributes] of template.matchAll(/<([a-z0-9]+)\s([^>]*)>/g)) {
    const id = /\bid="([^"]+)"/.exec(attributes)?.[1];
    if (id !== undefined) {
      const element = document.createElement(tagName);
      element.hidden = /(^|\s)hidden(\s|$)/.test(attributes);
      element.disabled = /(^|\s)disabled(\s|$)/.test(attributes);
      elements.set(id, element);
    }
  }
  for (const [, attributes] of template.matchAll(/<link\s([^>]*)>/g)) {
    const [rel, href] = ['rel', 'href'].map(
      (name) => new RegExp(`${name}="([^"]*)"`).exec(attributes)[1],
    );
    document.head.append(Object.assign(document.createElement('link'), { rel, href }));
  }
  document.getElementById = (id) => elements.get(id) ?? null;
  return document;
}

// The browser's localStorage, as a browser keeps it for the page.
export function standInStorage() {
  const items = new Map();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => items.set(key, String(value)),
    removeItem: (key) => items.delete(key),
  };
}

// A window around the document at its address: its history's entry replaces the address, as in
// a browser; the next frame comes after a turn of the event loop; printed counts print() calls;
// and more adds to it, or replaces, any of its members (a localStorage getter that throws, say).
export function standInWindow(document, more = {}) {
  const window = new EventTarget();
  const location = new URL(document.URL);
  const addressed = (url) => {
    location.href = new URL(url, location.href).href;
    document.URL = location.href;
  };
  return Object.defineProperties(
    Object.assign(window, {
      document,
      location: Object.assign(location, { reloaded: 0, reload: () => ++location.reloaded }),
      history: {
        state: null,
        replaceState: (state, unused, url) => addressed(url),
      },
      localStorage: standInStorage(),
      navigator: {},
      printed: 0,
      print: () => ++window.printed,
      scrolledTo: [],
      scrollTo: (x, y) => window.scrolledTo.push([x, y]),
      requestAnimationFrame: (callback) => setTimeout(callback, 0),
    }),
    Object.getOwnPropertyDescriptors(more),
  );
}

// The visual viewport of a phone's screen, the part of the page in sight, which its keyboard
// shortens; resize() moves it and tells its listeners, as the browser does.
export function standInViewport({ height, offsetTop = 0 }) {
  const viewport = Object.assign(new EventTarget(), { height, offsetTop });
  viewport.resize = (moved) => {
    Object.assign(viewport, moved);
    viewport.dispatchEvent(new Event('resize'));
  };
  return viewport;
}

// The browser's workers for the page, whose register() gives the registration, or fails.
export function standInContainer(registration) {
  return Object.assign(new EventTarget(), {
    registered: [],
    started: false,
    startMessages() {
      this.started = true;
    },
    async register(...given) {
      this.registered.push(given);
      if (registration instanceof Error) {
        throw registration;
      }
      return registration;
    },
  });
}

// A registration with its active and waiting workers, whose update checks are counted.
export function standInRegistration({
  active = null,
  waiting = null,
  update = async () => {},
} = {}) {
  const registration = Object.assign(new EventTarget(), {
    active,
    waiting,
    installing: null,
    updates: 0,
    update() {
      ++registration.updates;
      return update();
    },
  });
  return registration;
}

// A worker of a registration, in a state, that keeps what the page posts to it.
export function standInWorker(state) {
  const found = Object.assign(new EventTarget(), { state, posted: [] });
  found.postMessage = (message) => found.posted.push(message);
  return found;
}

// What the page's console and keep controls read of the browser's globals, where Node has none: a
// screen with a mouse, its frames, and a navigator that can't share.
export function standInGlobals() {
  globalThis.requestAnimationFrame ??= (callback) => setTimeout(callback, 0);
  globalThis.matchMedia ??= () => ({ matches: false });
  if (globalThis.navigator === undefined) {
    Object.defineProperty(globalThis, 'navigator', { value: {}, configurable: true });
  }
}

// Waits, a turn of the event loop at a time, for a condition, failing with what was waited for.
export async function until(condition, what) {
  for (let turns = 0; turns < 2000; ++turns) {
    if (condition()) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
  throw new Error(`still waiting for ${what}`);
}
