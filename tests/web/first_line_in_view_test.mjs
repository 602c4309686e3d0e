// The keeper of the character's first line under Node, on stand-ins for a phone's screen: its
// visual viewport, which the keyboard shortens, the output and its field, the bar at the foot of
// the page, and the first line where each case lays it out, with the scrolls that it asks for.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { holdFirstLineInView } from '../../app/web/first_line_in_view.mjs';
import { standInDocument, standInViewport } from './stand_ins.mjs';

// A screen 800 pixels tall, the bar's top at 760, and the field with the focus; a browser without
// a visual viewport where screen is null.
function phone({ screen = standInViewport({ height: 800 }) } = {}) {
  const document = standInDocument('https://quillmoor.test/');
  const output = document.createElement('pre');
  const field = document.createElement('input');
  const bar = document.createElement('nav');
  bar.rect = { top: 760, bottom: 808 };
  bar.getBoundingClientRect = () => ({ ...bar.rect });
  const scrolled = [];
  const window = { document, scrollBy: (x, y) => scrolled.push([x, y]) };
  if (screen !== null) {
    window.visualViewport = screen;
  }
  const showFirstLine = holdFirstLineInView(window, output, field, bar);
  document.activeElement = field;
  const [line] = document.ranges;
  return { document, output, bar, screen, line, scrolled, showFirstLine };
}

describe('first_line_in_view.mjs', () => {
  // Each resize from 800 pixels: the screen after it, where the line and the bar's top are, and
  // the scroll that brings the line back to the screen's top, if any. The bar's top is the clear
  // edge where the bar is above the screen's foot; below it, the keyboard covers the bar.
  const resizes = [
    ['the line above the screen', { height: 400, offsetTop: 200 }, [150, 170], 760, [[0, -50]]],
    ['the line below the screen', { height: 400 }, [500, 520], 760, [[0, 500]]],
    ['the line under the bar', { height: 400 }, [360, 380], 350, [[0, 360]]],
    ['the line from the top to the bar', { height: 400, offsetTop: 100 }, [100, 450], 450, []],
    ['the line from the top to the foot', { height: 400, offsetTop: 100 }, [100, 500], 760, []],
    ['a taller screen, as the keyboard goes', { height: 900 }, [-80, -60], 760, []],
    ['a screen as tall, as it turns', { height: 800 }, [-80, -60], 760, []],
  ];
  for (const [what, screen, [top, bottom], barTop, scrolls] of resizes) {
    test(what, () => {
      const page = phone();
      page.line.rect = { top, bottom };
      page.bar.rect = { top: barTop, bottom: barTop + 48 };
      page.screen.resize(screen);
      assert.deepEqual(page.scrolled, scrolls);
    });
  }

  test('the line out of sight stays where it is while the field has no focus', () => {
    const page = phone();
    page.document.activeElement = page.document.body;
    page.line.rect = { top: 500, bottom: 520 };
    page.screen.resize({ height: 400 });
    assert.deepEqual(page.scrolled, []);
  });

  test('each resize is shorter or taller than the last, not the first', () => {
    const page = phone();
    for (const [height, top, scrolls] of [
      [400, 500, [[0, 500]]],
      [600, 700, []],
      [500, 600, [[0, 600]]],
    ]) {
      page.scrolled.length = 0;
      page.line.rect = { top, bottom: top + 20 };
      page.screen.resize({ height });
      assert.deepEqual(page.scrolled, scrolls, `to ${height}`);
    }
  });

  test("the line is the output's one text, joined, between the offsets given", () => {
    // A browser without a visual viewport places it too, and lets the page scroll alone.
    for (const screen of [undefined, null]) {
      const { output, line, showFirstLine } = phone({ screen });
      output.append('Banner\n\n', 'Intro\n\n', 'Ann the Bold\nShe walks.\n');
      showFirstLine(15, 27);
      const text = 'Banner\n\nIntro\n\nAnn the Bold\nShe walks.\n';
      assert.deepEqual(output.childNodes, [text]);
      assert.deepEqual(
        [line.start, line.end],
        [
          [text, 15],
          [text, 27],
        ],
      );
    }
  });
});
