// A party and what carries it: New party makes 2 to 12 characters at once, each at a second of
// its own and each as its second replays; notes typed on two of them go with their text, shown
// as text; the party's link, read back from its QR code by a real decoder, and its text file,
// dropped onto the page, give the same characters, notes and stars in a browser of another
// profile. Screenshots: a party of six on a phone, its QR code, and its printed sheet.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { poll, startEngine } from '../engines.mjs';
import { readQrCode } from '../qr_read.mjs';
import { HtmlValidate } from 'html-validate';
import {
  axeRun,
  LISTED,
  LIST_NOTE,
  PRINTED_GROUP,
  REFUSE_STORAGE,
  SNAPSHOT,
  STUB_PRINT,
} from './probes.mjs';
import {
  accessibilityTree,
  characterOf,
  inScheme,
  keptTextOf,
  listOf,
  pageTest,
  picture,
  readingOf,
  spoken,
  timesIn,
  TODAY,
  waitFor,
} from './session.mjs';

// The party's sheet as it shows: its title, each character's text, and its link's address.
const GROUP = `() => ({
  hidden: document.getElementById('group').hidden,
  title: document.getElementById('group-title').textContent,
  texts: [...document.querySelectorAll('#group-sheet pre')].map((pre) => pre.textContent),
  link: document.getElementById('group-link').href,
  file: document.getElementById('group-text').href,
})`;
const chooseSize = (size) => `() => {
  const chosen = document.getElementById('party-size');
  chosen.value = '${size}';
  chosen.dispatchEvent(new Event('change'));
}`;
// The notes of the list's entries, by second.
const NOTES = `() => Object.fromEntries([...document.querySelectorAll('#entries .note')].map(
  (field) => [field.dataset.second, field.value]))`;
// A file of the text, dropped onto the page as a person drags it there.
const dropFile = (text) => `() => {
  const data = new DataTransfer();
  data.items.add(new File([${JSON.stringify(text)}], 'quillmoor-party.txt', { type: 'text/plain' }));
  document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
}`;
const NOTE = '<b>the innkeeper</b> & "Ma\u00eftre"';
const MARKUP = `() => '<!DOCTYPE html>' + document.documentElement.outerHTML`;
// The faults of the markup that the page has built, by html-validate's recommended rules, as the
// built page is checked, but for what serialising a live document writes of its own (open="",
// the text's own spaces) and the style attributes that the tests' drivers set; the page's policy
// refuses any that the page would write.
async function markupFaults(looked) {
  const validator = new HtmlValidate({
    extends: ['html-validate:recommended'],
    rules: {
      'attribute-boolean-style': 'off',
      'attribute-empty-style': 'off',
      'no-trailing-whitespace': 'off',
      'no-inline-style': 'off',
    },
  });
  const report = await validator.validateString(await looked.evaluate(MARKUP));
  return report.results.flatMap((result) =>
    result.messages.map((fault) => `${fault.ruleId}: ${fault.message}`),
  );
}

// A party of the size, made as a person makes it, once its sheet shows.
async function makeParty(looked, size) {
  const before = (await looked.evaluate(GROUP)).texts.join();
  await looked.evaluate(chooseSize(size));
  await looked.click('#party button');
  return poll(
    () => looked.evaluate(GROUP),
    (shown) => shown.texts.length === size && shown.texts.join() !== before,
  );
}

const secondOf = (text) =>
  new URL(text.split('\n').find((line) => line.includes('?second='))).searchParams.get('second');

export function describeParty(session) {
  describe('a party, its notes, and the list carried to another browser', () => {
    pageTest(
      session,
      'a party of 2 and of 12, noted, carried by its QR code and its file',
      async () => {
        const { engine } = session;
        await engine.open(`${session.served.url}?second=${TODAY}`);
        await waitFor(engine, (s) => s.output.endsWith(session.prompt));
        let party;
        for (const size of [2, 12]) {
          party = await makeParty(engine, size);
          assert.equal(party.title, `A party of ${size}`);
          const seconds = party.texts.map(secondOf);
          assert.equal(new Set([...seconds, TODAY]).size, size + 1, `distinct: ${seconds}`);
          for (const [at, second] of seconds.entries()) {
            assert.equal(
              party.texts[at],
              keptTextOf(session, second),
              `member ${at + 1} of ${size}`,
            );
          }
        }
        const state = await engine.evaluate(SNAPSHOT);
        assert.equal(
          state.output.startsWith(session.runOf(TODAY).slice(0, 40)),
          true,
          'the console stays',
        );

        // Notes on two of them, typed into their fields in the list.
        const seconds = party.texts.map(secondOf);
        await listOf(session, (entries) => entries.length >= 13);
        const noted = { [seconds.at(-1)]: NOTE, [seconds.at(-2)]: 'owes the party 5 gold' };
        for (const [at, note] of [NOTE, noted[seconds.at(-2)]].entries()) {
          await engine.typeLine(note, `#entries li:nth-child(${at + 1}) .note`);
          // As a person would, the next note waits for the list to show this one kept.
          await poll(
            () => engine.evaluate(NOTES),
            (notes) => notes[seconds.at(-1 - at)] === note,
          );
        }
        party = await poll(
          () => engine.evaluate(GROUP),
          (shown) =>
            shown.texts.at(-1).endsWith(`Note: ${NOTE}`) &&
            shown.texts.at(-2).endsWith(`Note: ${noted[seconds.at(-2)]}`),
        );
        assert.deepEqual(
          party.texts.map((text, at) => text.slice(keptTextOf(session, seconds[at]).length)),
          seconds.map((second) => (noted[second] ? `\nNote: ${noted[second]}` : '')),
        );
        // The file that All as text saves holds what the sheet shows; Node reads its bytes.
        assert.match(party.file, /^blob:/);
        const file = party.texts.join('\n\n');
        await picture(session, 'party');
        // Each QR code, opened alone, reads back as its link.
        const codeOf = async (box, name) => {
          await engine.click(`#${box} summary`);
          // As a person holds the phone's screen up to the other camera, the code in sight.
          await engine.evaluate(
            `() => document.querySelector('#${box} .code').scrollIntoView({ block: 'center' })`,
          );
          const path = `${session.screenshots}/${engine.name}-${name}.png`;
          await engine.screenshot(path, { viewport: false });
          const read = readQrCode(path);
          await engine.click(`#${box} summary`);
          return read;
        };
        assert.equal(await codeOf('group-carry', 'party-code'), party.link, "the party's code");
        // Eight of them starred, as a person stars them, the two noted among them.
        for (let at = 1; at <= 8; ++at) {
          await engine.click(`#entries li:nth-child(${at}) .star`);
          await listOf(
            session,
            (entries) => entries.filter((entry) => entry.starred).length === at,
          );
        }
        const starredLink = await engine.evaluate(
          `() => document.getElementById('starred-link').href`,
        );
        assert.equal(
          await codeOf('starred-carry', 'starred-code'),
          starredLink,
          "the starred's code",
        );

        // Another profile: each link, and then the file, give the same characters, notes and stars.
        const { engine: other } = await startEngine(session.name);
        try {
          // The list that a link gives there, each entry's second, star and note, in order.
          const listedFrom = async (link, carried) => {
            await other.open(link);
            const shown = await poll(
              () => other.evaluate(LISTED),
              (entries) => entries?.length === carried.length,
            );
            const notes = await other.evaluate(NOTES);
            await other.evaluate(`() => localStorage.clear()`);
            return shown.map((entry) => [entry.second, entry.starred, notes[entry.second]]);
          };
          const entriesOf = (carried) =>
            carried.map((second) => [second, true, noted[second] ?? '']);
          assert.deepEqual(
            await listedFrom(party.link, seconds),
            entriesOf(seconds),
            "the party's link, its characters starred in their order",
          );
          const eight = seconds.slice(-8).reverse();
          assert.deepEqual(
            await listedFrom(starredLink, eight),
            entriesOf(eight),
            "the starred's link",
          );
          await other.open(`${session.served.url}?second=${TODAY}`);
          await other.evaluate(dropFile(file));
          const fromFile = await poll(
            () => other.evaluate(GROUP),
            (shown) => shown.texts.length === seconds.length,
          );
          assert.deepEqual(fromFile.texts, party.texts, 'the file gives the same sheet');
        } finally {
          await other.close();
        }
      },
    );

    for (const scheme of ['light', 'dark']) {
      pageTest(
        session,
        `a party of six on a phone, ${scheme}: axe-core and html-validate clean, and printed`,
        (t) =>
          inScheme(session, scheme, async (looked) => {
            await looked.setViewport(390, 844);
            await looked.open(`${session.served.url}?second=${TODAY}`);
            await waitFor(looked, (s) => s.output.endsWith(session.prompt));
            await looked.evaluate(STUB_PRINT);
            const party = await makeParty(looked, 6);
            await looked.typeLine(NOTE, '#entries li:nth-child(1) .note');
            await poll(
              () => looked.evaluate(GROUP),
              (shown) => shown.texts.at(-1).endsWith(`Note: ${NOTE}`),
            );
            await looked.click('#group-carry summary');
            const look = scheme === 'dark' ? '-dark' : '';
            await picture(session, `phone-party${look}`, {}, looked);
            await t.test('axe-core finds no violation', async () =>
              assert.deepEqual(await looked.evaluateAsync(axeRun(session.axeSource)), []),
            );
            await t.test('html-validate finds no fault', async () =>
              assert.deepEqual(await markupFaults(looked), []),
            );
            await t.test(
              'read straight through, the page says each character of the party once',
              {
                skip:
                  !looked.can.devTools && `${session.name} gives the test no accessibility tree`,
              },
              async () => {
                const reading = readingOf(await accessibilityTree(looked));
                for (const text of party.texts) {
                  const character = spoken(characterOf(session, secondOf(text)));
                  assert.equal(timesIn(reading, character), 1, character.slice(0, 40));
                }
                assert.equal(timesIn(reading, 'A party of 6 is below.'), 1);
              },
            );
            if (!looked.can.print) {
              return;
            }
            await looked.click('#group-print');
            await looked.showPrinted(true);
            try {
              const printed = await looked.evaluate(PRINTED_GROUP);
              await picture(session, `printed-party${look}`, {}, looked);
              await t.test('printed, the party alone, each character whole', () => {
                assert.ok(printed.alone && printed.whole);
                assert.deepEqual(printed.texts.map(secondOf), party.texts.map(secondOf));
              });
            } finally {
              await looked.showPrinted(false);
              await looked.evaluate(`() => dispatchEvent(new Event('afterprint'))`);
            }
          }),
      );
    }

    pageTest(
      session,
      "a party's link opened where storage is refused: shown, and the list says what it can't keep",
      async () => {
        const { engine } = session;
        const link = `${session.served.url}#c=${TODAY}_the+smith&c=1797854404`;
        await engine.open(link, REFUSE_STORAGE);
        const shown = await poll(
          () => engine.evaluate(GROUP),
          (group) => group.texts.length === 2,
        );
        assert.deepEqual(shown.texts, [
          `${keptTextOf(session, TODAY)}\nNote: the smith`,
          keptTextOf(session, '1797854404'),
        ]);
        assert.match(await engine.evaluate(LIST_NOTE), /keeps nothing here/);
      },
      { skip: !session.can.prepare && `${session.name} can't prepare the page's storage` },
    );
  });
}
