// How the page looks and what a screen reader hears of it. axe-core's checks of WCAG 2.2 A and AA
// and of its best practices find nothing while the program waits and once it has ended, with the
// list of characters made here holding entries, one starred, at desktop and phone sizes, light
// and dark; every control is 44 by 44 at least, and the field's edge stands out; with a
// screenshot of each. A screen reader hears each new character once, each end of the program,
// and each tap on a control that keeps a character, the same control twice in a row too; a
// reading of the page straight through meets the character once, in the console, once the live
// region has said it; each star is named by its character, and its press is said.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { secondOfReplay } from '../checks.mjs';
import { HEARD_FOR_MS } from '../../../app/web/start_page.mjs';
import { pause, poll } from '../engines.mjs';
import {
  DARK,
  FIELD_EDGE,
  FIELD_NAME,
  FIRST_STAR_FOCUSED,
  HEARD,
  RECORD_LIVE_REGIONS,
  SAID,
  SHARE_AS_A_PHONE,
  SMALL_CONTROLS,
  STUB_PRINT,
  TO_TOP,
  axeRun,
  isHidden,
} from './probes.mjs';
import {
  E_ACUTE_SECOND,
  ENDED_TEXT,
  TODAY,
  accessibilityTree,
  characterOf,
  firstLineOf,
  inScheme,
  listOf,
  newCharacter,
  nodesOf,
  openWithList,
  pageTest,
  picture,
  readingOf,
  spoken,
  timesIn,
  waitFor,
} from './session.mjs';

export function describeLooks(session) {
  const { can, name } = session;
  const axe = axeRun(session.axeSource);

  // Each look's checks, with a screenshot of it running and ended.
  async function checkLooks(t, looked, scheme) {
    for (const [size, viewport] of [
      ['desktop', [1000, 900]],
      ['phone', [360, 640]],
    ]) {
      const look = `${size}${scheme === 'dark' ? '-dark' : ''}`;
      await looked.setViewport(...viewport);
      await openWithList(session, looked, E_ACUTE_SECOND);
      const running = await looked.evaluateAsync(axe);
      const small = await looked.evaluate(SMALL_CONTROLS);
      const edges = await looked.evaluate(FIELD_EDGE);
      const dark = await looked.evaluate(DARK);
      await looked.evaluate(TO_TOP);
      await picture(session, `${look}-running`, {}, looked);
      await looked.typeLine('x');
      await waitFor(looked, (s) => s.ended);
      const ended = await looked.evaluateAsync(axe);
      await picture(session, `${look}-ended`, {}, looked);
      await t.test(`${look}: the page is in the ${scheme} scheme`, () =>
        assert.equal(dark, scheme === 'dark'),
      );
      await t.test(`${look}: axe-core finds no violation, running and ended`, () =>
        assert.deepEqual({ running, ended }, { running: [], ended: [] }),
      );
      await t.test(`${look}: every control is at least 44 by 44`, () =>
        assert.deepEqual(small, []),
      );
      await t.test(`${look}: the field's edge has a contrast of 3:1 at least`, () =>
        assert.ok(
          edges.every((ratio) => ratio >= 3),
          `top, right, bottom, left: ${edges.join(', ')}`,
        ),
      );
    }
  }

  describe('looks and accessibility', () => {
    pageTest(session, 'axe-core and screenshots, light', (t) =>
      inScheme(session, 'light', (looked) => checkLooks(t, looked, 'light')),
    );

    // An engine that can't switch to the dark scheme is started again dark.
    pageTest(session, 'axe-core and screenshots, dark', (t) =>
      inScheme(session, 'dark', (looked) => checkLooks(t, looked, 'dark')),
    );

    // A screen reader reads a live region's text each time it changes to another. The field's
    // name says what to type.
    pageTest(session, 'what a screen reader hears', async (t) => {
      const { engine, runOf } = session;
      const http = session.served.url;
      await engine.open(`${http}?second=${TODAY}`, can.prepare ? SHARE_AS_A_PHONE : undefined);
      await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
      const field = await engine.evaluate(FIELD_NAME);
      await t.test(`the field's name says what to type: "${field}"`, () => {
        assert.match(field, /^type\b/i);
        assert.match(field, /\b(letter|character)\b/i);
      });
      // The record starts once the page has given the first character to be heard, which it
      // does a frame or more after the field has the focus.
      await poll(
        () => engine.evaluate(HEARD),
        (heard) => heard === characterOf(session, TODAY),
      );
      await engine.evaluate(RECORD_LIVE_REGIONS);
      await engine.evaluate(STUB_PRINT);
      const seconds = [];
      for (let run = 0; run < 2; ++run) {
        seconds.push(secondOfReplay((await newCharacter(session)).replay));
        await engine.typeLine('x');
        await waitFor(engine, (s) => s.ended);
      }
      const said = await poll(
        () => engine.evaluate(SAID),
        (heard) => heard['ended-text']?.length === 2,
      );
      await t.test('each new character is heard once, alone, as it is printed', () =>
        assert.deepEqual(
          said.heard,
          seconds.map((second) => characterOf(session, second)),
        ),
      );
      await t.test('each end of the program is heard', () =>
        assert.deepEqual(said['ended-text'], [ENDED_TEXT, ENDED_TEXT]),
      );
      // The live region's copy goes once a screen reader has had it, and a reading of the page
      // then meets the character in the console alone.
      await pause(HEARD_FOR_MS);
      const hushed = await poll(
        () => engine.evaluate(HEARD),
        (text) => text === '',
      );
      await t.test("the live region's copy goes a while after", () => assert.equal(hushed, ''));
      await t.test(
        'a reading of the page straight through meets the character once',
        { skip: !can.devTools && `${name} gives the test no accessibility tree` },
        async () => {
          const reading = readingOf(await accessibilityTree(engine));
          assert.equal(timesIn(reading, spoken(characterOf(session, seconds[1]))), 1);
        },
      );
      await t.test('no banner is heard again', () => {
        const banner = runOf(seconds[0]).split('\n')[0];
        assert.deepEqual(
          Object.values(said)
            .flat()
            .filter((text) => text.includes(banner)),
          [],
        );
      });

      if (can.clipboard) {
        await engine.grantClipboard(new URL(http).origin);
      }
      // Each control, tapped twice, is heard twice in its status.
      const tapTwice = async (control, status) => {
        const hidden = await engine.evaluate(isHidden(control));
        await t.test(
          `${control}, tapped twice: heard twice`,
          { skip: hidden && `not offered in ${name}` },
          async () => {
            for (let tap = 1; tap <= 2; ++tap) {
              const before = (await engine.evaluate(SAID))[status]?.length ?? 0;
              await engine.click(control);
              const heard = await poll(
                async () => (await engine.evaluate(SAID))[status] ?? [],
                (texts) => texts.length > before,
              );
              assert.equal(heard.length, before + 1, `tap ${tap}: ${heard.slice(before)}`);
            }
          },
        );
      };
      for (const control of ['#copy', '#share', '#print']) {
        await tapTwice(control, 'said');
      }
      // A star is a toggle: it keeps the focus, so that a screen reader says it is pressed, and
      // the list's status says what it did.
      const [first] = await listOf(session, (entries) => entries.length >= 3);
      await engine.click('#entries li:nth-child(1) .star');
      await listOf(session, (entries) => entries[0]?.starred);
      const focused = await engine.evaluate(FIRST_STAR_FOCUSED);
      await t.test('a star keeps the focus, pressed', () => assert.ok(focused));
      const starSaid = await poll(
        async () => (await engine.evaluate(SAID))['list-said'] ?? [],
        (texts) => texts.length > 0,
      );
      await t.test('a star, pressed, is said', () => assert.deepEqual(starSaid, ['Starred.']));
      await t.test(
        'the star is named by its character, as a screen reader gets it',
        { skip: !can.devTools && `${name} gives the test no accessibility tree` },
        async () => {
          const star = nodesOf(await accessibilityTree(engine)).find((node) => node.focused);
          const line = firstLineOf(session, first.second).trim();
          assert.deepEqual(
            [star?.role, star?.name, star?.pressed],
            ['button', `Star ${line}`, true],
          );
        },
      );
      for (const control of ['#starred-copy', '#starred-print', '#clear']) {
        await tapTwice(control, 'list-said');
      }
    });
  });
}
