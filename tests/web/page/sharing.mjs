// What keeps a character: Copy puts it alone on the clipboard, with its link on a last line, or
// shows it selected where the clipboard is refused; Share, where the browser can share, sends it
// and its link; printed, the page is a sheet of the character alone, black on white, named by its
// second.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import {
  CAN_SHARE,
  CLIPBOARD,
  PRINTED,
  REFUSE_CLIPBOARD,
  SELECTION,
  SHARE_AS_A_PHONE,
  SHARED,
} from './probes.mjs';
import {
  E_ACUTE_SECOND,
  expectText,
  heldRun,
  keptTextOf,
  pageTest,
  picture,
  waitFor,
} from './session.mjs';

export function describeSharing(session) {
  const { can, name } = session;
  const http = () => session.served.url;
  const unprepared = !can.prepare && `${name} can't prepare the page`;

  describe('sharing', () => {
    pageTest(session, 'Copy', async (t) => {
      const { engine } = session;
      if (can.clipboard) {
        await engine.grantClipboard(new URL(http()).origin);
      }
      await heldRun(session, http(), E_ACUTE_SECOND);
      const expected = keptTextOf(session, E_ACUTE_SECOND);
      await engine.click('#copy');
      const state = await waitFor(engine, (s) => s.said !== '');
      await t.test(
        'the character and its link on the clipboard, the \u00e9 too, with no echo',
        { skip: !can.clipboard && `${name} can't grant the clipboard` },
        async () => {
          assert.equal(state.said, 'Copied.');
          const copied = await engine.evaluateAsync(CLIPBOARD);
          expectText(copied, expected, 'copied');
        },
      );
      if (state.said !== 'Copied.') {
        await t.test('where Copy is refused, the character is selected', async () =>
          expectText(await engine.evaluate(SELECTION), expected, 'selected'),
        );
      }
      await t.test(
        'a refused clipboard: the page says so, and selects it',
        { skip: unprepared },
        async () => {
          await heldRun(session, http(), E_ACUTE_SECOND, { prepare: REFUSE_CLIPBOARD });
          await engine.click('#copy');
          const refused = await waitFor(engine, (s) => s.said !== '');
          assert.match(refused.said, /selected/);
          expectText(await engine.evaluate(SELECTION), expected, 'selected');
        },
      );
    });

    pageTest(session, 'Share', async (t) => {
      const { engine } = session;
      const state = await heldRun(session, http(), E_ACUTE_SECOND);
      const canShare = await engine.evaluate(CAN_SHARE);
      assert.equal(state.canShare, canShare, 'Share is offered only where the browser can share');
      await t.test(
        'where the browser can share, Share sends the character and its link',
        { skip: unprepared },
        async () => {
          const shown = await heldRun(session, http(), E_ACUTE_SECOND, {
            prepare: SHARE_AS_A_PHONE,
          });
          assert.ok(shown.canShare, 'Share is offered');
          await engine.click('#share');
          const shared = await engine.evaluate(SHARED);
          assert.equal(`${shared.text}\n${shared.url}`, keptTextOf(session, E_ACUTE_SECOND));
        },
      );
    });

    pageTest(
      session,
      'the printed page',
      async (t) => {
        const { engine } = session;
        const state = await heldRun(session, http(), E_ACUTE_SECOND);
        assert.match(state.title, new RegExp(E_ACUTE_SECOND), 'the title names the second');
        await engine.showPrinted(true);
        try {
          const printed = await engine.evaluate(PRINTED);
          await t.test('the character alone', () => assert.ok(printed.alone));
          await t.test('the character and its link', () =>
            expectText(printed.text, keptTextOf(session, E_ACUTE_SECOND), 'printed'),
          );
          await t.test('black on white', () =>
            assert.equal(printed.colours, 'rgb(0, 0, 0) on rgb(255, 255, 255)'),
          );
          await picture(session, 'printed');
        } finally {
          await engine.showPrinted(false);
        }
      },
      { skip: !can.print && `${name} can't show the printed page` },
    );
  });
}
