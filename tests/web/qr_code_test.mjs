// The QR code of a link under Node, in happy-dom's window of the page: its SVG path rasterised
// here as a browser fills it, and read back by ZBar (qr_read.mjs), as a camera would read it.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { correction, generate } from 'lean-qr/nano';
import { drawQrCode } from '../../app/web/qr_code.mjs';
import { readQrCode } from './qr_read.mjs';
import { pageWindow } from './stand_ins.mjs';

const PAGE = 'https://games.example/quillmoor/';
const SVG = 'http://www.w3.org/2000/svg';
const SCALE = 4;
const QUIET_ZONE = 4;
const NOTES = ['the innkeeper', 'Ann & Bo', 'met at Harjelé', '50% of a hero?'];

// A link to a list of at least length characters: seconds, every other one with a note, which the
// link escapes.
function listLink(length) {
  let link = `${PAGE}#c=1797854404`;
  for (let entry = 1; link.length < length; ++entry) {
    const second = 1797854404 + entry * 86413;
    const note = entry % 2 ? `~${encodeURIComponent(NOTES[entry % NOTES.length])}` : '';
    link += `&c=${second}${note}`;
  }
  return link;
}

// The straight edges of a path's d, from the commands M, L, H, V and Z, absolute or relative,
// which are all that a drawing of squares needs; anything else throws.
function edgesOf(d) {
  const token = /[MLHVZ]|[-+]?(?:\d+\.?\d*|\.\d+)/gi;
  if (
    d
      .replace(token, '')
      .trim()
      .replace(/[\s,]+/g, '') !== ''
  ) {
    throw new Error(`a path that this test can't draw: ${d.slice(0, 80)}`);
  }
  const tokens = d.match(token);
  const edges = [];
  let [x, y, startX, startY, command, next] = [0, 0, 0, 0, undefined, 0];
  const number = () => {
    const value = Number(tokens[next++]);
    if (Number.isNaN(value) || command === undefined) {
      throw new Error(`no number for ${command} at token ${next - 1} of ${d.slice(0, 80)}`);
    }
    return value;
  };
  const lineTo = (toX, toY) => {
    edges.push([x, y, toX, toY]);
    [x, y] = [toX, toY];
  };
  while (next < tokens.length) {
    if (/[a-z]/i.test(tokens[next])) {
      command = tokens[next++];
    }
    const [dx, dy] = command === command?.toLowerCase() ? [x, y] : [0, 0];
    switch (command?.toUpperCase()) {
      case 'M':
        [x, y] = [number() + dx, number() + dy];
        [startX, startY] = [x, y];
        // Pairs after a move's first are lines.
        command = command === 'm' ? 'l' : 'L';
        break;
      case 'L':
        lineTo(number() + dx, number() + dy);
        break;
      case 'H':
        lineTo(number() + dx, y);
        break;
      case 'V':
        lineTo(x, number() + dy);
        break;
      case 'Z':
        lineTo(startX, startY);
        command = undefined;
        break;
      default:
        number();
    }
  }
  return edges;
}

// The pixels of the <svg>'s one path over its viewBox at SCALE pixels a unit, dark (true) inside
// the path by the nonzero rule, as a browser fills it: each pixel row's crossings, from the left.
function rasterised(svg) {
  const [left, top, width, height] = svg.getAttribute('viewBox').split(' ').map(Number);
  const edges = edgesOf(svg.querySelector('path').getAttribute('d'));
  const [columns, rows] = [width * SCALE, height * SCALE];
  const pixels = Array.from({ length: rows }, (_, row) => {
    const y = top + (row + 0.5) / SCALE;
    const crossings = edges
      .filter(([, y1, , y2]) => Math.min(y1, y2) <= y && y < Math.max(y1, y2))
      .map(([x1, y1, x2, y2]) => [x1 + ((y - y1) * (x2 - x1)) / (y2 - y1), y2 > y1 ? 1 : -1])
      .sort(([a], [b]) => a - b);
    let [winding, crossed] = [0, 0];
    return Array.from({ length: columns }, (_, column) => {
      const x = left + (column + 0.5) / SCALE;
      for (; crossed < crossings.length && crossings[crossed][0] <= x; ++crossed) {
        winding += crossings[crossed][1];
      }
      return winding !== 0;
    });
  });
  return { width, height, pixels };
}

// Rows of modules as lines of text, dark ones #, for a failure to show the rows that differ.
const picture = (rows) =>
  rows.map((row) => row.map((dark) => (dark ? '#' : '.')).join('')).join('\n');

// The modules, each read at its middle.
const modulesOf = ({ width, height, pixels }) =>
  picture(
    Array.from({ length: height }, (_, y) =>
      Array.from({ length: width }, (_, x) => pixels[y * SCALE + SCALE / 2][x * SCALE + SCALE / 2]),
    ),
  );

// The library's modules of the text at the level, with the quiet zone around them.
function modulesAt(text, level) {
  const code = generate(text, { minCorrectionLevel: correction[level] });
  const side = code.size + 2 * QUIET_ZONE;
  return picture(
    Array.from({ length: side }, (_, y) =>
      Array.from({ length: side }, (_, x) => code.get(x - QUIET_ZONE, y - QUIET_ZONE)),
    ),
  );
}

// The pixels as a greyscale PNM file, which zbarimg reads as it reads a PNG.
function imageFile(folder, { width, height, pixels }) {
  const file = join(folder, 'code.pgm');
  const bytes = Uint8Array.from(pixels.flat(), (dark) => (dark ? 0 : 255));
  writeFileSync(
    file,
    Buffer.concat([Buffer.from(`P5 ${width * SCALE} ${height * SCALE} 255\n`), bytes]),
  );
  return file;
}

const drawn = (t, text, label) => drawQrCode(pageWindow(t, PAGE).document, text, label);

describe('a link reads back from its QR code', () => {
  const folder = mkdtempSync(join(tmpdir(), 'quillmoor-qr-'));
  after(() => rmSync(folder, { recursive: true, force: true }));
  for (const [name, text, level] of [
    ['a link to one character', `${PAGE}#c=1797854404`, 'M'],
    ['a list of 400 characters with escapes', listLink(400), 'M'],
    ['a list of 2,000 characters', listLink(2000), 'M'],
    ['a list of 2,600 characters, too long for M', listLink(2600), 'L'],
    ['a note left unescaped, with an é as two bytes', `${PAGE}#c=1797854404~Harjelé`, 'M'],
  ]) {
    test(name, (t) => {
      const image = rasterised(drawn(t, text));
      assert.equal(readQrCode(imageFile(folder, image)), text);
      // A decoder corrects a module drawn wrong, so each is held to the library's too, and the
      // quiet zone with them.
      assert.equal(modulesOf(image), modulesAt(text, level));
    });
  }
});

test('a text too long for any QR code draws none', (t) => {
  assert.equal(drawn(t, listLink(3000)), null);
});

test('the code is an SVG image in the text colour, sized by the page and named', (t) => {
  for (const [label, name] of [
    [undefined, 'QR code of the link'],
    ['QR code of the list', 'QR code of the list'],
  ]) {
    const svg = drawn(t, `${PAGE}#c=1797854404`, label);
    const path = svg.querySelector('path');
    assert.deepEqual(
      [svg.namespaceURI, svg.localName, path.namespaceURI, svg.children.length],
      [SVG, 'svg', SVG, 1],
    );
    assert.deepEqual(
      [svg.getAttribute('role'), svg.getAttribute('aria-label'), path.getAttribute('fill')],
      ['img', name, 'currentColor'],
    );
    assert.equal(svg.getAttribute('shape-rendering'), 'crispEdges');
    // The page's CSS gives its size, and its policy refuses inline style.
    for (const element of [svg, path]) {
      for (const attribute of ['width', 'height', 'style']) {
        assert.equal(element.hasAttribute(attribute), false, `${element.localName} ${attribute}`);
      }
    }
  }
});
