// The keeper of the field and the character's first line under Node, on the page's own output,
// field and scrolling part in happy-dom's window, with a stand-in for a phone's screen, its visual
// viewport, which the keyboard shortens; the line, the prompt line's field and Send, and the
// scrolling part where each case lays them out, and the scrolls of the part that it asks for.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { holdFirstLineInView } from '../../app/web/first_line_in_view.mjs';
import { pageWindow, standInViewport } from './stand_ins.mjs';

// A screen 800 pixels tall, over a scrolling part from its top to 740, where the bar begins, and
// the field with the focus; a browser without a visual viewport where screen is null. Where the
// line, the field with its Send and the part are laid out is in rects, for a case to move, and
// the part's scrolls are kept.
function phone(t, { screen = standInViewport({ height: 800 }) } = {}) {
  const window = pageWindow(t, 'https://quillmoor.test/');
  if (screen !== null) {
    window.visualViewport = screen;
  }
  const { document } = window;
  const [output, field, scrolled] = ['output', 'typed', 'scrolled'].map((id) =>
    document.getElementById(id),
  );
  const rects = {
    line: { top: 0, bottom: 0 },
    typed: { top: 0, bottom: 0 },
    scrolled: { top: 0, bottom: 740 },
  };
  t.mock.method(scrolled, 'getBoundingClientRect', () => ({ ...rects.scrolled }));
  t.mock.method(field.form, 'getBoundingClientRect', () => ({ ...rects.typed }));
  const scrollBy = t.mock.method(scrolled, 'scrollBy', () => {});
  const createRange = t.mock.method(document, 'createRange');
  const showFirstLine = holdFirstLineInView(window, output, field, scrolled);
  const line = createRange.mock.calls[0].result;
  t.mock.method(line, 'getBoundingClientRect', () => ({ ...rects.line }));
  field.focus();
  const scrolls = () => scrollBy.mock.calls.map((call) => call.arguments);
  return { output, field, screen, line, rects, scrollBy, scrolls, showFirstLine };
}

describe('first_line_in_view.mjs', () => {
  // Each resize from 800 pixels: the screen after it, its height and how far down the page it
  // is; the line, the field and the part, each from its top to its bottom; and the scroll that
  // the part is asked for, if any. What is in sight is the part below the screen's top and above
  // the screen's foot or the bar, whichever is higher. Where the line and the field fit in sight
  // together, the line goes to the top; where they can't, the field goes to the foot, with as
  // much of the character above it as fits.
  const resizes = [
    // The screen's layout shortened as the keyboard comes up, the bar with its foot.
    ['just fit, the line above', [400], [-96, -76], [200, 244], [0, 340], [[0, -96]]],
    ['both fit, the field below', [400], [100, 120], [380, 424], [0, 340], [[0, 100]]],
    ['both fit, in sight', [400], [0, 20], [296, 340], [0, 340], []],
    ['the field out of sight', [400], [-300, -280], [380, 424], [0, 340], [[0, 84]]],
    ['the field above', [400], [-900, -880], [-200, -156], [0, 340], [[0, -496]]],
    ['the field in sight', [400], [-300, -280], [100, 144], [0, 340], []],
    // The layout kept, under a keyboard that covers its foot, the bar with it; the screen moved
    // down the page, which the part's top is above.
    ['under the keyboard', [400], [-300, -280], [500, 544], [0, 740], [[0, 144]]],
    ['both fit, moved', [400, 100], [50, 70], [300, 344], [0, 740], [[0, -50]]],
    ['the field, moved', [400, 200], [294, 314], [700, 744], [0, 740], [[0, 144]]],
    // The part's top below the screen's: a note above it.
    ['the part lower', [400], [10, 30], [200, 244], [50, 400], [[0, -40]]],
    // A screen as tall or taller, as it turns or as the keyboard goes.
    ['a taller screen', [900], [-80, -60], [900, 944], [0, 840], []],
    ['a screen as tall', [800], [-80, -60], [900, 944], [0, 740], []],
  ];
  for (const [what, [height, offsetTop = 0], line, typed, scrolled, scrolls] of resizes) {
    test(what, (t) => {
      const page = phone(t);
      for (const [name, [top, bottom]] of Object.entries({ line, typed, scrolled })) {
        page.rects[name] = { top, bottom };
      }
      page.screen.resize({ height, offsetTop });
      assert.deepEqual(page.scrolls(), scrolls);
    });
  }

  test('nothing moves while the field has no focus', (t) => {
    const page = phone(t);
    page.field.blur();
    page.rects.line = { top: 500, bottom: 520 };
    page.rects.typed = { top: 900, bottom: 944 };
    page.screen.resize({ height: 400 });
    assert.deepEqual(page.scrolls(), []);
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
      page.rects.typed = { top: top + 40, bottom: top + 84 };
      page.screen.resize({ height });
      assert.deepEqual(page.scrolls(), scrolls, `to ${height}`);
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
