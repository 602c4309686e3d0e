// The program's runs in the page, from file:// and over HTTP: a held second's whole run, decoded
// as Windows-1252, that keeps waiting on blank lines and ends on a character, as the console
// does; New character and Run again give the live clock's character, which the replay link gives
// back; a bad second in the link gives a note and a live run; a pasted block and a long line end
// a run as a typed line does; hiding JSPI changes nothing; the page asks for nothing beyond itself
// and breaks none of its own Content-Security-Policy, nor does the site's copy of it from a file;
// a host that never answers fails a navigation at its limit; and no new character is one that
// the device has shown, in two tabs tapped in turn or at once, after the browser starts again
// within a burst, or on loads of a bad link, and where the browser refuses its site data, the
// page says what it can't promise.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { describe } from 'node:test';
import { pathToFileURL } from 'node:url';
import { secondOfReplay } from '../checks.mjs';
import { SHOWN_NOTE } from '../../../app/web/shown_seconds.mjs';
import { NAVIGATION_LIMIT_MS, pause, poll } from '../engines.mjs';
import {
  ADD_CANARY,
  CANARY,
  HIDE_JSPI,
  REFUSE_INDEXED_DB,
  REFUSE_STORAGE,
  SITE_LINKS,
  SNAPSHOT,
  WATCH_POLICY,
  WORKERS,
  axeRun,
  together,
} from './probes.mjs';
import {
  E_ACUTE_SECOND,
  ENDED_TEXT,
  LAST_SECOND,
  TODAY,
  expectText,
  heldRun,
  liveRun,
  newCharacter,
  now,
  pageTest,
  picture,
  restart,
  waitFor,
} from './session.mjs';

export function describeRuns(session) {
  const { can, name, runOf } = session;
  const http = () => session.served.url;

  describe('runs', () => {
    // The site's copy of the page opened from a file runs as the page does, and joins no site.
    pageTest(
      session,
      "the site's page from file://",
      async (t) => {
        const { engine } = session;
        const url = `${pathToFileURL(session.sitePage).href}?second=${E_ACUTE_SECOND}`;
        await engine.open(url, session.prepare);
        const state = await waitFor(engine, (s) => s.waiting);
        await t.test('it runs the program', () =>
          expectText(state.output, runOf(E_ACUTE_SECOND), 'the run'),
        );
        await t.test('no manifest, touch icon or worker', async () => {
          assert.equal(await engine.evaluate(SITE_LINKS), 0, 'links');
          assert.equal(await engine.evaluateAsync(WORKERS), 0, 'workers');
        });
        await t.test(
          'no error in the console',
          { skip: !can.consoleErrors && `${name} can't capture the console` },
          () => assert.deepEqual(engine.consoleErrors(), []),
        );
        await t.test(
          'no breach of the policy',
          { skip: !can.prepare && `${name} runs nothing before the page's own scripts` },
          () => assert.deepEqual(state.violations, []),
        );
      },
      { skip: !existsSync(session.sitePage) && 'the build makes no site' },
    );

    for (const [origin, base] of [
      ['file://', () => pathToFileURL(session.pagePath).href],
      ['HTTP', http],
    ]) {
      pageTest(
        session,
        `${origin}: blank lines keep it waiting, a character ends it`,
        async (t) => {
          assert.ok(runOf(E_ACUTE_SECOND).includes('Harjel\u00e9'), 'the second shows an \u00e9');
          const ended = await heldRun(session, base(), E_ACUTE_SECOND, { lines: ['  ', '', 'x'] });
          await t.test('the page asks for nothing beyond itself', () =>
            assert.deepEqual(ended.requests, []),
          );
          // A file has no report-only policy, so its breaches are seen only from within.
          await t.test(
            "no breach of the page's policy, and the check sees one",
            { skip: !can.prepare && `${name} runs nothing before the page's own scripts` },
            async () => {
              assert.deepEqual(ended.violations, []);
              await session.engine.evaluate(ADD_CANARY);
              const seen = await poll(async () =>
                (await session.engine.evaluate(SNAPSHOT)).violations.some((v) =>
                  v.includes(CANARY),
                ),
              );
              assert.ok(seen, 'a refused image is seen');
            },
          );
        },
      );

      pageTest(session, `${origin}: Run again, and its replay link`, async () => {
        await heldRun(session, base(), TODAY);
        const before = now();
        await session.engine.click('#again');
        const again = await liveRun(session, `${origin}, Run again`, before);
        assert.equal(again.note, '', 'Run again: no note of the held second');
        await heldRun(session, base(), secondOfReplay(again.replay));
      });
    }

    pageTest(session, 'the last second of 64-bit time', () =>
      heldRun(session, http(), LAST_SECOND),
    );

    // Node's tests give each bad query its note; here one shows in the page.
    pageTest(session, 'a bad query gives a note and the live clock', async () => {
      const before = now();
      await session.engine.open(`${http()}?second=soon`, session.prepare);
      const state = await liveRun(session, '?second=soon', before);
      assert.match(state.note, /not a whole number.*new character/);
    });

    pageTest(session, 'a pasted block', async () => {
      const { engine } = session;
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      await waitFor(engine, (s) => s.waiting);
      await engine.paste('\n  \nab\ncd');
      const pasted = await waitFor(engine, (s) => s.ended);
      expectText(
        pasted.output,
        `${runOf(TODAY)}\n  \nab\n`,
        'a pasted block ends the run at its first non-blank character',
      );
      assert.equal(pasted.field, 'cd', 'what follows its last line break stays in the field');
    });

    // A line longer than the program's input buffer ends the run on its first letter and leaves
    // the rest unread, which the next run must not take.
    pageTest(session, 'a long line, then Run again', async () => {
      const { engine } = session;
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      await waitFor(engine, (s) => s.waiting);
      await engine.typeLine(`o${'a'.repeat(99)}`);
      await waitFor(engine, (s) => s.ended);
      const before = now();
      await engine.click('#again');
      await pause(500);
      const waiting = await engine.evaluate(SNAPSHOT);
      assert.ok(
        !waiting.ended && waiting.waiting && waiting.output.endsWith(session.prompt),
        `after a long line, Run again waits for a new line; ended: ${waiting.endedText}`,
      );
      await liveRun(session, 'Run again after a long line', before);
    });

    // JSPI, where the engine ships it, is hidden for one run: the page must not need it.
    pageTest(session, 'JSPI hidden', async (t) => {
      const { engine } = session;
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      const hasJspi = (await engine.evaluate(SNAPSHOT)).suspending === 'function';
      assert.equal(hasJspi, engine.jspi, `${name} ships JSPI as the engines' registry says`);
      if (!hasJspi) {
        t.diagnostic(`${name} has no JSPI: every run ran without it`);
        return;
      }
      assert.ok(can.prepare, `${name} has JSPI and can hide it before the page runs`);
      const state = await heldRun(session, http(), TODAY, {
        lines: ['', 'x'],
        prepare: together(WATCH_POLICY, HIDE_JSPI),
      });
      assert.equal(state.suspending, 'undefined', 'WebAssembly.Suspending hidden');
    });

    // New character, while the program waits, ends the wait as the end of input does and starts
    // a new run in another second, which the address names and a reload gives back. Node's tests
    // tap it ten times in one second.
    pageTest(session, 'New character', async () => {
      const { engine } = session;
      await engine.open(`${http()}?second=${TODAY}`, session.prepare);
      // The held second's own run, not the last page's, which WebKit may show a moment longer.
      await waitFor(engine, (s) => s.waiting && s.output === runOf(TODAY));
      let state = await newCharacter(session);
      const second = secondOfReplay(state.replay);
      assert.notEqual(second, TODAY, 'another second');
      expectText(state.output, runOf(second), `the character of ${second}`);
      assert.equal(secondOfReplay(state.address), second, 'the address names it');
      await engine.typeLine('x');
      state = await waitFor(engine, (s) => s.ended);
      assert.equal(state.endedText, ENDED_TEXT, 'a typed character still ends the run');
      await engine.reload();
      const again = await waitFor(engine, (s) => s.waiting && s.output === runOf(second));
      expectText(again.output, runOf(second), 'a reload gives the character shown back');
    });

    // The report-only policy that the server sends reports a breach back to it.
    pageTest(session, 'a refused image is reported to the server', async () => {
      await session.engine.open(`${http()}?second=${TODAY}`, session.prepare);
      await waitFor(session.engine, (s) => s.waiting);
      await session.engine.evaluate(ADD_CANARY);
      const reported = await poll(() =>
        session.served.reports.some((report) => report.includes(CANARY)),
      );
      assert.ok(reported);
    });

    // A host that never answers: the navigation fails at its limit instead of hanging the test.
    pageTest(session, 'a host that never answers', async () => {
      const { engine } = session;
      const silent = createServer(() => {});
      await new Promise((listening) => silent.listen(0, '127.0.0.1', listening));
      const limit = 1000;
      await engine.setNavigationLimit(limit);
      const started = Date.now();
      try {
        const failure = await engine
          .open(`http://127.0.0.1:${silent.address().port}/`)
          .then(() => undefined, String);
        const waited = Date.now() - started;
        assert.ok(failure !== undefined, 'the navigation fails');
        assert.ok(waited < limit + 5000, `within its limit (${waited} ms)`);
      } finally {
        await engine.setNavigationLimit(NAVIGATION_LIMIT_MS);
        silent.close();
      }
      await heldRun(session, http(), TODAY);
    });

    // Two tabs of the page, tapped in turn 150 ms apart and then at once, where the driver can
    // tap two tabs at once (WebDriver taps one after the other): every character is another
    // second's, none before the clock's.
    pageTest(
      session,
      'two tabs: New character in turn and at once, no character twice',
      async () => {
        const before = now();
        const tabs = [];
        try {
          for (let opened = 0; opened < 2; ++opened) {
            tabs.push(
              await session.engine.openBeside(`${http()}?second=${TODAY}`, session.prepare),
            );
            await waitFor(tabs[opened], (s) => s.output === runOf(TODAY));
          }
          const seconds = [];
          const tap = async (tab) => {
            const state = await newCharacter(session, tab);
            const second = secondOfReplay(state.replay);
            expectText(state.output, runOf(second), `the character of ${second}`);
            seconds.push(second);
          };
          for (let round = 0; round < 5; ++round) {
            for (const tab of tabs) {
              await tap(tab);
              await pause(150);
            }
          }
          for (let round = 0; round < 11; ++round) {
            await Promise.all(tabs.map(tap));
          }
          assert.equal(
            new Set(seconds).size,
            seconds.length,
            `seconds shown: ${seconds.join(' ')}`,
          );
          assert.ok(
            seconds.every((second) => Number(second) >= before),
            `none before the clock: ${seconds.join(' ')}`,
          );
        } finally {
          for (const tab of tabs) {
            await tab.close();
          }
        }
      },
    );

    // The browser closed within a second of a burst of New character and started again on its
    // profile: the page opens on no second of the burst, and where the burst ran ahead of the
    // clock and still is, on the next second after it; its next tap goes on from there.
    pageTest(
      session,
      'the browser started again just after a burst',
      async (t) => {
        await session.engine.open(`${http()}?second=${TODAY}`);
        await waitFor(session.engine, (s) => s.output === runOf(TODAY));
        const burst = [];
        for (let tap = 0; tap < 10; ++tap) {
          burst.push(secondOfReplay((await newCharacter(session)).replay));
        }
        assert.equal(new Set(burst).size, burst.length, `the burst: ${burst.join(' ')}`);
        const last = Number(burst.at(-1));
        await restart(session);
        await session.engine.open(http());
        let state = await waitFor(session.engine, (s) => s.output.endsWith(session.prompt));
        const opened = secondOfReplay(state.replay);
        state = await newCharacter(session);
        const next = secondOfReplay(state.replay);
        expectText(state.output, runOf(next), `the character of ${next}`);
        assert.ok(
          ![opened, next].some((second) => burst.includes(second)) && opened !== next,
          `the burst ${burst.join(' ')}, then ${opened} and ${next}`,
        );
        const ranAhead = burst.every(
          (second, at) => Number(second) === last - burst.length + 1 + at,
        );
        if (ranAhead && now() <= last) {
          assert.deepEqual([opened, next].map(Number), [last + 1, last + 2], 'after the burst');
        } else {
          t.diagnostic(`the clock passed the burst while ${name} tapped or started again`);
        }
      },
      { skip: !can.profile && `${name} can't start again on a kept profile` },
    );

    // Node's tests hold the clock in one second; here the loads follow each other at once.
    pageTest(
      session,
      'loads of a bad link, one after another: each another character',
      async () => {
        const seconds = [];
        for (let load = 0; load < 3; ++load) {
          await session.engine.open(`${http()}?second=soon`, session.prepare);
          const state = await waitFor(session.engine, (s) => s.output.endsWith(session.prompt));
          assert.match(state.note, /not a whole number.*new character/);
          seconds.push(secondOfReplay(state.replay));
          expectText(state.output, runOf(seconds.at(-1)), `the character of ${seconds.at(-1)}`);
        }
        assert.equal(new Set(seconds).size, seconds.length, `seconds shown: ${seconds.join(' ')}`);
      },
    );

    // Site data refused, as a person may block it: the page makes new characters for its own
    // tab, and its note says what it can't promise, on a phone's screen as on a desktop's.
    pageTest(
      session,
      'site data refused: new characters for this tab alone, and a note',
      async (t) => {
        const { engine } = session;
        const refused = together(WATCH_POLICY, REFUSE_STORAGE, REFUSE_INDEXED_DB);
        for (const [width, height] of [
          [360, 640],
          [1000, 900],
        ]) {
          await engine.setViewport(width, height);
          await engine.open(http(), refused);
          const seconds = [];
          for (let made = 0; made < 3; ++made) {
            const state =
              made === 0
                ? await waitFor(engine, (s) => s.output.endsWith(session.prompt))
                : await newCharacter(session);
            assert.equal(state.note, SHOWN_NOTE, `${width} by ${height}: the note`);
            seconds.push(secondOfReplay(state.replay));
          }
          assert.equal(new Set(seconds).size, 3, `${width} by ${height}: ${seconds.join(' ')}`);
          assert.deepEqual(await engine.evaluateAsync(axeRun(session.axeSource)), []);
          await picture(session, `seconds-refused-${width}`, { viewport: true });
          const { violations } = await engine.evaluate(SNAPSHOT);
          assert.deepEqual(violations, [], 'no breach of the policy');
        }
        t.diagnostic('look at the screenshots seconds-refused-360 and -1000');
      },
      { skip: !can.prepare && `${name} can't refuse the page's site data` },
    );
  });
}
