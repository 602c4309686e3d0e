// The keeper of the character's first line under Node, on the page's own output, field and bar of
// tools in happy-dom's window, with a stand-in for a phone's screen, its visual viewport, which
// the keyboard shortens; the line and the bar where each case lays them out, and the scrolls
// that it asks for.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { holdFirstLineInView } from '../../app/web/first_line_in_view.mjs';
import { pageWindow, standInViewport } from './stand_ins.mjs';

// A screen 800 pixels tall, the bar's top at 760, and the field with the focus; a browser without
// a visual viewport where screen is null. Where the line and the bar are laid out is in rects,
// for a case to move, and the window's scrolls are kept.
function phone(t, { screen = standInViewport({ height: 800 }) } = {}) {
  const window = pageWindow(t, 'https://quillmoor.test/');
  if (screen !== null) {
    window.visualViewport = screen;
  }
  const { document } = window;
  const [output, field, bar] = ['output', 'typed', 'tools'].map((id) =>
    document.getElementById(id),
  );
  const rects = { line: { top: 0, bottom: 0 }, bar: { top: 760, bottom: 808 } };
  t.mock.method(bar, 'getBoundingClientRect', () => ({ ...rects.bar }));
  const scrollBy = t.mock.method(window, 'scrollBy', () => {});
  const createRange = t.mock.method(document, 'createRange');
  const showFirstLine = holdFirstLineInView(window, output, field, bar);
  const line = createRange.mock.calls[0].result;
  t.mock.method(line, 'getBoundingClientRect', () => ({ ...rects.line }));
  field.focus();
  const scrolled = () => scrollBy.mock.calls.map((call) => call.arguments);
  return { output, field, screen, line, rects, scrollBy, scrolled, showFirstLine };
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
    test(what, (t) => {
      const page = phone(t);
      page.rects.line = { top, bottom };
      page.rects.bar = { top: barTop, bottom: barTop + 48 };
      page.screen.resize(screen);
      assert.deepEqual(page.scrolled(), scrolls);
    });
  }

  test('the line out of sight stays where it is while the field has no focus', (t) => {
    const page = phone(t);
    page.field.blur();
    page.rects.line = { top: 500, bottom: 520 };
    page.screen.resize({ height: 400 });
    assert.deepEqual(page.scrolled(), []);
  });

  test('each resize is shorter or taller than the last, not the first', (t) => {
    const page = phone(t);
    for (const [height, top, scrolls] of [
      [400, 500, [[0, 500]]],
      [600, 700, []],
      [500, 600, [[0, 600]]],
    ]) {
      page.scrollBy.mock.resetCalls();
      page.rects.line = { top, bottom: top + 20 };
      page.screen.resize({ height });
      assert.deepEqual(page.scrolled(), scrolls, `to ${height}`);
    }
  });

  test("the line is the output's one text, joined, between the offsets given", (t) => {
    // A browser without a visual viewport places it too, and lets the page scroll alone.
    for (const screen of [standInViewport({ height: 800 }), null]) {
      const { output, line, showFirstLine } = phone(t, { screen });
      output.append('Banner\n\n', 'Intro\n\n', 'Ann the Bold\nShe walks.\n');
      showFirstLine(15, 27);
      assert.deepEqual(
        [...output.childNodes].map((text) => text.data),
        ['Banner\n\nIntro\n\nAnn the Bold\nShe walks.\n'],
      );
      const text = output.firstChild;
      assert.deepEqual(
        [line.startContainer === text, line.endContainer === text, line.toString()],
        [true, true, 'Ann the Bold'],
      );
    }
  });
});
