// The page on a phone and on a touch screen. Phones' widths, down to the 320 pixels of a desktop
// window at 400% zoom, where WCAG asks that nothing scroll sideways: the run with the most draws
// and the list, a long entry too, wrap instead, each entry of the list takes at most two lines of
// text beside its controls, and from 390 pixels the field and its button stay on the prompt line.
// On a phone's screen the heading and the character's first line are in view as the page opens,
// and the first line stays in view as the keyboard comes up, light and dark. A mouse's page
// focuses the field to type at once; on a touch screen the person taps the field, and nothing
// focuses it, which would raise the keyboard over the character.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { secondOfReplay } from '../checks.mjs';
import { poll, startEngine } from '../engines.mjs';
import {
  COARSE,
  ENTRIES,
  LIST_INTO_VIEW,
  PROMPT_LINE,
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

export function describePhone(session) {
  const { can, name } = session;

  // The field's focus, and on a touch screen where the first line of the character is, as the
  // page opens, after New character, once the run has ended and after New character again.
  async function followTheFocus(t, on, touch) {
    await on.setViewport(...(touch ? [360, 740] : [1000, 900]));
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

  // On a phone's screen, the heading and the character's first line as the page opens, and the
  // first line as a phone's keyboard, up over the focused field, leaves 440, 336 or 280 pixels.
  async function keyboardUp(t, looked, scheme) {
    const look = `phone${scheme === 'dark' ? '-dark' : ''}`;
    const line = firstLineOf(session, E_ACUTE_SECOND);
    await looked.setViewport(360, 640);
    await openWithList(session, looked, E_ACUTE_SECOND);
    const opening = await looked.evaluate(placesOf(line));
    await t.test(`${look}: the heading and the first line in view as it opens`, () =>
      assert.ok(
        inView(opening.heading, opening) && inView(opening.line, opening),
        JSON.stringify(opening),
      ),
    );
    for (const height of [440, 336, 280]) {
      await looked.setViewport(360, height);
      const places = await poll(
        () => looked.evaluate(placesOf(line)),
        (seen) => inView(seen.line, seen),
      );
      await t.test(`${look}, 360 by ${height}: the first line in view`, () =>
        assert.ok(inView(places.line, places), JSON.stringify(places)),
      );
    }
    await picture(session, `${look}-keyboard`, { viewport: true }, looked);
  }

  describe('phone and touch', () => {
    pageTest(session, 'phone size', async (t) => {
      const { engine } = session;
      const sizes = [
        [320, 640],
        [360, 640],
        [390, 844],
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
          await inScheme(session, scheme, (looked) => keyboardUp(t, looked, scheme));
        }
      },
    );

    pageTest(session, "the field's focus with a mouse", (t) =>
      followTheFocus(t, session.engine, false),
    );

    // The character's first line stays in view, a new one's too once the person has scrolled
    // down to the field and ended a run.
    pageTest(
      session,
      'the field on a touch screen',
      async (t) => {
        const { engine: touched } = await startEngine(name, { touch: true });
        try {
          await followTheFocus(t, touched, true);
        } finally {
          await touched.close().catch(() => {});
        }
      },
      { skip: !can.touch && `${name} can't be started on a touch screen` },
    );
  });
}
