// The page on a phone and on a touch screen. Phones' widths, down to the 320 pixels of a desktop
// window at 400% zoom, where WCAG asks that nothing scroll sideways: the run with the most draws
// and the list, a long entry too, wrap instead, each entry of the list takes at most two lines of
// text beside its controls, and from 390 pixels the field and its button stay on the prompt line.
// On a phone's screen the heading and the character's first line are in view as the page opens;
// as the keyboard comes up, the field and its Send are, and the first line with them where both
// fit, light and dark, also as blank lines are typed. Wherever the page is scrolled, at phones',
// a tablet's and a desktop's sizes, a tap at the centre of each control in sight reaches it, and
// nothing covers a line of the character. A mouse's page focuses the field to type at once; on a
// touch screen the person taps the field, and nothing focuses it, which would raise the keyboard
// over the character.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { secondOfReplay } from '../checks.mjs';
import { poll, startEngine } from '../engines.mjs';
import {
  COARSE,
  ENTRIES,
  LIST_INTO_VIEW,
  MISSED_TAPS,
  PROMPT_LINE,
  SIZE,
  SNAPSHOT,
  TWO_FRAMES,
  WIDTH,
  firstLineInView,
  placesOf,
} from './probes.mjs';
import {
  E_ACUTE_SECOND,
  MOST_DRAWS,
  firstLineOf,
  inScheme,
  newCharacter,
  openWithList,
  pageTest,
  picture,
  waitFor,
} from './session.mjs';

const inView = (box, places) => box !== null && box.top >= 0 && box.bottom <= places.clear;

// Phones' sizes and a tablet's, each with the heights that its keyboard may leave, and whether
// the first line fits in sight with the field there; where it can't, the field is kept.
const KEYBOARDS = [
  [320, 640, [336], false],
  [360, 640, [440, 336, 280], false],
  [390, 844, [480], false],
  [412, 915, [540], false],
  [768, 1024, [700, 400], true],
];
// Where a tap is tried on every control: those sizes, with and without a keyboard, and a
// desktop's.
const TAPPED_SIZES = [
  ...KEYBOARDS.flatMap(([width, height, keyboards]) => [
    [width, height],
    ...keyboards.map((keyboard) => [width, keyboard]),
  ]),
  [1000, 900],
];

export function describePhone(session) {
  const { can, name } = session;

  // The field's focus, and on a touch screen where the first line of the character is, as the
  // page opens, after New character, once the run has ended and after New character again.
  async function followTheFocus(t, on, touch) {
    await on.setViewport(...(touch ? [412, 915] : [1000, 900]));
    const settled = async () => {
      await on.evaluateAsync(TWO_FRAMES);
      return on.evaluate(SNAPSHOT);
    };
    const expectAt = (moment, state) =>
      t.test(`${moment}: the field ${touch ? "hasn't" : 'has'} the focus`, async () => {
        assert.equal(state.focused === 'typed', !touch, `focused: ${state.focused}`);
        if (touch) {
          const second = secondOfReplay(state.replay);
          const line = await on.evaluate(firstLineInView(firstLineOf(session, second)));
          assert.ok(line.inView, `the first line in view: ${JSON.stringify(line)}`);
        }
      });
    await on.open(`${session.served.url}?second=${MOST_DRAWS}`);
    await waitFor(on, (s) => s.output === session.runOf(MOST_DRAWS));
    assert.equal(await on.evaluate(COARSE), touch, `a ${touch ? 'coarse' : 'fine'} pointer`);
    await expectAt('the page open', await settled());
    await newCharacter(session, on);
    await expectAt('New character', await settled());
    await on.typeLine('x');
    await waitFor(on, (s) => s.ended);
    const ended = await settled();
    await t.test('the end: New character has the focus', () =>
      assert.equal(ended.focused, 'again'),
    );
    await newCharacter(session, on);
    await expectAt('New character after the end', await settled());
  }

  // On each phone's screen, and a tablet's, the heading and the character's first line as the
  // page opens; then, as a keyboard, up over the focused field, leaves less of it, the field and
  // its Send in sight, where a tap reaches them, and the first line with them where both fit;
  // and the field still in sight once two blank lines are typed and echoed above it. On a touch
  // screen the person taps the field first; the pictures are of the engines with a mouse.
  async function keyboardUp(t, looked, look, touch = false) {
    const line = firstLineOf(session, E_ACUTE_SECOND);
    const pictured = (name) => !touch && picture(session, name, { viewport: true }, looked);
    for (const [width, height, keyboards, fits] of KEYBOARDS) {
      await looked.setViewport(width, height);
      await openWithList(session, looked, E_ACUTE_SECOND);
      const opening = await looked.evaluate(placesOf(line));
      await pictured(`${look}-${width}x${height}`);
      await t.test(
        `${look}, ${width} by ${height}: the heading and the first line as it opens`,
        () =>
          assert.ok(
            inView(opening.heading, opening) && inView(opening.line, opening),
            JSON.stringify(opening),
          ),
      );
      if (touch) {
        await looked.click('#typed');
      }
      for (const keyboard of keyboards) {
        await looked.setViewport(width, keyboard);
        const places = await poll(
          () => looked.evaluate(placesOf(line)),
          (seen) => inView(seen.typed, seen) && (!fits || inView(seen.line, seen)),
        );
        await pictured(`${look}-${width}x${keyboard}-keyboard`);
        const size = `${look}, ${width} by ${keyboard}`;
        await t.test(`${size}: the field${fits ? ' and the first line' : ''} in sight`, () => {
          assert.ok(inView(places.typed, places) && places.reached, JSON.stringify(places));
          const both = places.typed.bottom - places.line.top <= places.clear;
          assert.equal(both, fits, `the first line fits with the field: ${JSON.stringify(places)}`);
          if (fits) {
            assert.ok(inView(places.line, places), JSON.stringify(places));
          }
        });
      }
      const before = (await looked.evaluate(SNAPSHOT)).output;
      await looked.typeLine('');
      await looked.typeLine('');
      const echoed = await waitFor(looked, (s) => s.output === `${before}\n\n`);
      const typed = await looked.evaluate(placesOf(line));
      await t.test(
        `${look}, ${width} by ${keyboards.at(-1)}: the field in sight after two blank lines`,
        () => {
          assert.equal(echoed.output.slice(before.length), '\n\n', 'the blank lines echoed');
          assert.ok(inView(typed.typed, typed) && typed.reached, JSON.stringify(typed));
        },
      );
    }
  }

  // Every control of the page and every line of the output, running and ended, at each size.
  async function tapEverywhere(t, looked, scheme) {
    for (const ended of [false, true]) {
      await looked.setViewport(360, 640);
      await openWithList(session, looked, E_ACUTE_SECOND);
      if (ended) {
        await looked.typeLine('x');
        await waitFor(looked, (s) => s.ended);
      }
      for (const [width, height] of TAPPED_SIZES) {
        await looked.setViewport(width, height);
        await poll(
          () => looked.evaluate(SIZE),
          (size) => size === `${width} by ${height}`,
        );
        const missed = await looked.evaluate(MISSED_TAPS);
        const state = ended ? 'ended' : 'running';
        await t.test(`${scheme}, ${state}, ${width} by ${height}: every tap reaches`, () =>
          assert.deepEqual(missed, []),
        );
      }
    }
  }

  describe('phone and touch', () => {
    pageTest(session, 'phone size', async (t) => {
      const { engine } = session;
      const sizes = [
        [320, 640],
        [360, 640],
        [390, 844],
        [412, 915],
        [768, 1024],
      ];
      // The window is resized under one run: a phone turned, or a window made narrower.
      const resize = async (width, height) => {
        await engine.setViewport(width, height);
        await poll(
          () => engine.evaluate(WIDTH),
          (shown) => shown === width,
        );
        const state = await engine.evaluate(SNAPSHOT);
        return [state, `${width} by ${height} (${state.width} pixels)`];
      };
      await engine.setViewport(...sizes[0]);
      await openWithList(session, engine, MOST_DRAWS);
      for (const [width, height] of sizes) {
        const [state, size] = await resize(width, height);
        const entries = await engine.evaluate(ENTRIES);
        if (width === 360) {
          await engine.evaluate(LIST_INTO_VIEW);
          await picture(session, 'phone-list', { viewport: true });
        }
        const overlaps = width >= 390 ? await engine.evaluate(PROMPT_LINE) : undefined;
        await t.test(`${size}, running, with the list`, async (at) => {
          await at.test('no sideways scrolling', () => assert.ok(!state.sideways));
          await at.test('each entry of the list is at most two lines and a control tall', () => {
            assert.equal(entries.length, 4, JSON.stringify(entries));
            assert.ok(
              entries.every((entry) => entry.height <= 2 * entry.line + 44 + 1),
              JSON.stringify(entries),
            );
          });
          if (overlaps !== undefined) {
            await at.test('the field and its button are on the prompt line', () =>
              assert.ok(
                overlaps.every((overlap) => overlap > 0),
                `overlaps up and down with the prompt's last line: ${overlaps}`,
              ),
            );
          }
        });
      }
      await engine.typeLine('x');
      await waitFor(engine, (s) => s.ended);
      for (const [width, height] of sizes) {
        const [state, size] = await resize(width, height);
        await t.test(`${size}: no sideways scrolling once ended`, () =>
          assert.ok(state.ended && !state.sideways),
        );
      }
    });

    pageTest(
      session,
      'on a phone, the character as it opens and as the keyboard comes up',
      async (t) => {
        for (const scheme of ['light', 'dark']) {
          const look = `phone${scheme === 'dark' ? '-dark' : ''}`;
          await inScheme(session, scheme, (looked) => keyboardUp(t, looked, look));
        }
      },
    );

    pageTest(
      session,
      'a tap reaches every control, and nothing covers the character, wherever it is scrolled',
      async (t) => {
        for (const scheme of ['light', 'dark']) {
          await inScheme(session, scheme, (looked) => tapEverywhere(t, looked, scheme));
        }
      },
    );

    pageTest(session, "the field's focus with a mouse", (t) =>
      followTheFocus(t, session.engine, false),
    );

    // The character's first line stays in view, a new one's too once the person has scrolled
    // down to the field and ended a run; and the field that the person taps stays in sight as
    // the keyboard comes up.
    pageTest(
      session,
      'the field on a touch screen',
      async (t) => {
        const { engine: touched } = await startEngine(name, { touch: true });
        try {
          await followTheFocus(t, touched, true);
          await keyboardUp(t, touched, 'touch', true);
        } finally {
          await touched.close().catch(() => {});
        }
      },
      { skip: !can.touch && `${name} can't be started on a touch screen` },
    );
  });
}
