// A party and what carries it: New party makes 2 to 12 characters at once, each at a second of
// its own and each as its second replays; notes typed on two of them go with their text, shown
// as text; the party's link, read back from its QR code by a real decoder, and its text file,
// dropped onto the page, give the same characters, notes and stars in a browser of another
// profile. Screenshots: a party of six on a phone, its QR code, and its printed sheet.
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { poll, startEngine } from '../engines.mjs';
import { readQrCode } from '../qr_read.mjs';
import { LISTED, SNAPSHOT } from './probes.mjs';
import { keptTextOf, listOf, pageTest, picture, TODAY, waitFor } from './session.mjs';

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
          await engine.evaluate(chooseSize(size));
          const before = (await engine.evaluate(GROUP)).texts.join();
          await engine.click('#party button');
          party = await poll(
            () => engine.evaluate(GROUP),
            (shown) => shown.texts.length === size && shown.texts.join() !== before,
          );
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
        await engine.click('#group-carry summary');
        const path = `${session.screenshots}/${engine.name}-party-code.png`;
        await engine.screenshot(path, { viewport: false });
        assert.equal(readQrCode(path), party.link, 'the QR code reads back as the link');

        // Another profile: the link, and then the file, give the same characters, notes and stars.
        const { engine: other } = await startEngine(session.name);
        try {
          await other.open(party.link);
          const expected = seconds.map((second) => [second, true, noted[second] ?? '']).reverse();
          const listed = async (what) => {
            const shown = await poll(
              () => other.evaluate(LISTED),
              (entries) => entries?.length === seconds.length,
            );
            const notes = await other.evaluate(NOTES);
            assert.deepEqual(
              shown.map((entry) => [entry.second, entry.starred, notes[entry.second]]).sort(),
              expected.sort(),
              what,
            );
          };
          await listed('opened from the link');
          await other.evaluate(`() => localStorage.clear()`);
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
  });
}
