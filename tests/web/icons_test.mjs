// The page's and the site's icons, read from the built files: the page's icon is the drawing, as
// a URL that draws as the drawing itself does; each PNG icon of the manifest has the size it
// claims; and the maskable icon is the theme colour everywhere outside the safe zone, the circle
// of 80% of its width that any mask keeps, with the quill inside it. A screenshot shows the
// maskable icon with that circle drawn over it. The maskable icon's maker places the drawing in the
// largest square inside that circle, from a drawing of any size, and refuses a drawing or a colour
// that it can't place.
// Usage: node icons_test.mjs PAGE.html SITE SCREENSHOTS RSVG_CONVERT DRAWING.svg
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { MANIFEST, SITE_FILES } from '../../app/web/site_files.mjs';
import { maskableDrawingOf } from '../../tools/make-maskable-icon.mjs';
import { ICONS } from '../../tools/site_icons.mjs';

const [pagePath, sitePath, screenshots, rsvgConvert, drawingPath] = process.argv.slice(2);
const manifest = JSON.parse(readFileSync(join(sitePath, MANIFEST.file), 'utf8'));

// rsvg-convert's PNG of a drawing, given as its text, at a size.
function drawn(svg, size) {
  const run = spawnSync(rsvgConvert, [`--width=${size}`, `--height=${size}`], { input: svg });
  assert.equal(run.status, 0, run.stderr?.toString());
  return run.stdout;
}

// The pixels of an 8-bit, non-interlaced PNG of RGB, RGBA or a palette, as RGBA.
function decodePng(bytes) {
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({
      type: bytes.toString('latin1', at + 4, at + 8),
      data: bytes.subarray(at + 8, at + 8 + length),
    });
    at += 12 + length;
  }
  const chunk = (type) => chunks.find((each) => each.type === type)?.data;
  const header = chunk('IHDR');
  const [width, height] = [header.readUInt32BE(0), header.readUInt32BE(4)];
  const [depth, colourType, interlace] = [header[8], header[9], header[12]];
  const channels = { 2: 3, 3: 1, 6: 4 }[colourType];
  assert.ok(depth === 8 && channels !== undefined && interlace === 0, 'a PNG this test reads');
  const data = inflateSync(
    Buffer.concat(chunks.filter((each) => each.type === 'IDAT').map((each) => each.data)),
  );
  const stride = width * channels;
  const raw = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = data[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? raw[y * stride + x - channels] : 0;
      const up = y > 0 ? raw[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? raw[(y - 1) * stride + x - channels] : 0;
      const guess = left + up - upLeft;
      const [toLeft, toUp, toUpLeft] = [left, up, upLeft].map((near) => Math.abs(guess - near));
      const paeth = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      const predicted = [0, left, up, (left + up) >> 1, paeth][filter];
      raw[y * stride + x] = (data[y * (stride + 1) + 1 + x] + predicted) & 0xff;
    }
  }
  const palette = chunk('PLTE');
  const opacity = chunk('tRNS');
  const pixelAt = (i) => {
    if (colourType === 3) {
      const index = raw[i];
      return [...palette.subarray(index * 3, index * 3 + 3), opacity?.[index] ?? 255];
    }
    return [...raw.subarray(i * channels, i * channels + 3), channels === 4 ? raw[i * 4 + 3] : 255];
  };
  return { width, height, pixelAt };
}

const siteFile = (url) => {
  const entry = SITE_FILES.find((each) => each.url === url);
  assert.ok(entry !== undefined, `${url} is a file of the site`);
  return readFileSync(join(sitePath, entry.file));
};

describe("the page's icon", () => {
  test('is a URL that draws the drawing, not an empty icon', () => {
    const page = readFileSync(pagePath, 'utf8');
    const links = page.match(/<link rel="icon"[^>]*>/g);
    assert.equal(links?.length, 1, 'one icon link');
    const [, href] =
      /type="image\/svg\+xml" href="data:image\/svg\+xml,([^"]*)"/.exec(links[0]) ?? [];
    assert.ok(href !== undefined, links[0]);
    // A blank would make no URL, and a "#" would cut the drawing short at a fragment.
    assert.doesNotMatch(href, /[\s#<>]/);
    const drawnFromUrl = drawn(decodeURIComponent(href), 64);
    assert.ok(drawnFromUrl.equals(drawn(readFileSync(drawingPath), 64)), 'it draws as the drawing');
  });
});

describe("the site's icons", () => {
  test('each PNG is drawn at its size in the table, and has the size that the manifest claims', () => {
    const pngs = SITE_FILES.filter((entry) => entry.type === 'image/png');
    assert.ok(pngs.length >= 3, 'the touch, tab and maskable icons');
    const sizeOf = (url) => {
      const { width, height } = decodePng(siteFile(url));
      return `${width}x${height}`;
    };
    for (const entry of pngs) {
      const { pixels } = ICONS.find((icon) => icon.entry === entry);
      assert.equal(sizeOf(entry.url), `${pixels}x${pixels}`, entry.url);
    }
    const listed = manifest.icons.filter((icon) => icon.type === 'image/png');
    assert.ok(listed.length >= 2, JSON.stringify(manifest.icons));
    for (const icon of listed) {
      assert.equal(sizeOf(icon.src), icon.sizes, icon.src);
    }
  });

  test('the maskable icon is the theme colour outside the safe zone, the quill inside it', () => {
    const maskable = manifest.icons.find((icon) => icon.purpose.split(' ').includes('maskable'));
    assert.equal(maskable?.sizes, '512x512', JSON.stringify(manifest.icons));
    const bytes = siteFile(maskable.src);
    const { width, height } = assertMaskable(bytes);
    const safeRadius = 0.4 * width;
    const overlay =
      `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">` +
      `<image width="${width}" height="${height}" href="data:image/png;base64,${bytes.toString('base64')}"/>` +
      `<circle cx="${width / 2}" cy="${height / 2}" r="${safeRadius}" fill="none" stroke="#ff3b30" stroke-width="3"/>` +
      '</svg>';
    mkdirSync(screenshots, { recursive: true });
    writeFileSync(join(screenshots, 'maskable-icon-safe-zone.png'), drawn(overlay, width));
  });
});

describe('make-maskable-icon.mjs', () => {
  const drawing = readFileSync(drawingPath, 'utf8');

  test('places the drawing in the largest square inside the safe zone, on the theme colour', () => {
    const made = maskableDrawingOf(drawing, manifest.theme_color);
    assertMaskable(drawn(made, 512));
    const placed = made.match(/<svg\b[^>]*>/g)[1];
    const attributes = Object.fromEntries(
      [...placed.matchAll(/\s(x|y|width|height)="([^"]*)"/g)].map(([, name, value]) => [
        name,
        Number(value),
      ]),
    );
    const { x, y, width, height } = attributes;
    assert.equal(width, height);
    assert.ok(x === y && x * 2 + width === 100, `centred: ${placed}`);
    assert.ok(Math.hypot(width / 2, height / 2) <= 40, `inside the safe circle: ${placed}`);
    assert.ok(width > 40 * Math.SQRT2 - 0.01, `as large as the circle allows: ${placed}`);
  });

  test("keeps the drawing without its declaration and comments, in place of its root's size", () => {
    const icon =
      '<?xml version="1.0"?>\n<!-- a\ncomment -->\n' +
      '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 8 8">\n' +
      '  <path d="M1 1h6"/>\n</svg>\n';
    assert.equal(
      maskableDrawingOf(icon, '#123456'),
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">\n' +
        '<rect width="100" height="100" fill="#123456"/>\n' +
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8" ' +
        'x="21.716" y="21.716" width="56.568" height="56.568">\n' +
        '  <path d="M1 1h6"/>\n</svg>\n</svg>\n',
    );
  });

  test('refuses a colour other than #rrggbb, and a drawing with no root viewBox', () => {
    const square = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"></svg>';
    assert.match(maskableDrawingOf(square, '#A1b2C3'), /fill="#A1b2C3"/);
    for (const background of ['red', '#12345', '#1234567', ' #123456', '#12345g']) {
      assert.throws(() => maskableDrawingOf(square, background), {
        message: `the background is a colour #rrggbb, not ${background}`,
      });
    }
    const commented =
      '<?xml version="1.0"?>\n<!-- <svg width="8"> --><svg viewBox="0 0 8 8"></svg>';
    assert.match(maskableDrawingOf(commented, '#123456'), /<svg viewBox="0 0 8 8" x=/);
    for (const icon of [
      '<svg width="8"/>',
      '<svgs viewBox="0 0 8 8"/>',
      '<svg><g viewBox="0 0 8 8"/></svg>',
    ]) {
      assert.throws(() => maskableDrawingOf(icon, '#123456'), {
        message: 'the icon has no <svg> root with a viewBox, which its placing scales',
      });
    }
  });

  test('the command writes the drawing, and fails with its name and the reason', () => {
    const maker = fileURLToPath(new URL('../../tools/make-maskable-icon.mjs', import.meta.url));
    const folder = mkdtempSync(join(tmpdir(), 'maskable-'));
    after(() => rmSync(folder, { recursive: true, force: true }));
    const output = join(folder, 'maskable.svg');
    const args = [`--icon=${drawingPath}`, '--background=#123456', `--output=${output}`];
    const run = spawnSync(process.execPath, [maker, ...args], { encoding: 'utf8' });
    assert.deepEqual([run.status, run.stderr], [0, '']);
    assert.equal(readFileSync(output, 'utf8'), maskableDrawingOf(drawing, '#123456'));
    for (const [index, name] of ['icon', 'background', 'output'].entries()) {
      const missing = args.filter((_, at) => at !== index);
      const failed = spawnSync(process.execPath, [maker, ...missing], { encoding: 'utf8' });
      assert.deepEqual(
        [failed.status, failed.stderr],
        [1, `make-maskable-icon: --${name} is not given\n`],
      );
    }
  });
});

// Checks that a maskable icon is the theme colour everywhere outside the safe zone, with enough of
// the quill inside it; gives its size.
function assertMaskable(png) {
  const { width, height, pixelAt } = decodePng(png);
  const background = [1, 3, 5].map((at) => parseInt(manifest.theme_color.slice(at, at + 2), 16));
  const safeRadius = 0.4 * width;
  let outside = 0;
  let drawnInside = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [red, green, blue, alpha] = pixelAt(y * width + x);
      const isBackground =
        alpha === 255 && red === background[0] && green === background[1] && blue === background[2];
      if (Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) > safeRadius) {
        outside += isBackground ? 0 : 1;
      } else {
        drawnInside += isBackground ? 0 : 1;
      }
    }
  }
  assert.equal(outside, 0, 'pixels outside the safe zone that are not the theme colour');
  assert.ok(drawnInside > width * height * 0.05, `only ${drawnInside} pixels of the quill`);
  return { width, height };
}
