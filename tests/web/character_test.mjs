// The character that the program printed, found by the blank lines between its parts alone, so
// that other words in any table or frame line change nothing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { characterOf } from '../../app/web/character.mjs';

// A run of the program's shape: two banner lines, the introduction, the character's lines and
// the closing lines, each part set apart by one blank line, with what the person typed after.
const runOf = ({ banner, introduction, character, closing, typed = '' }) =>
  [banner, introduction, character, closing].map((lines) => lines.join('\n')).join('\n\n') + typed;

const CHARACTER = ['Ann the Bold is a master of magic. ', 'She walks, but never runs.'];

describe('character characterOf', () => {
  const runs = [
    [
      'a whole run, ended by a typed character',
      {
        banner: ['Quillmoor --- Final Build ---', '--- Crafted for game masters ---'],
        introduction: ['This program creates characters.', 'Please wait...'],
        character: CHARACTER,
        closing: ['Character generated.', 'When finished, type a character.'],
        typed: 'x\n',
      },
    ],
    [
      'every word of the frame and the tables changed',
      {
        banner: ['Other banner', 'Other credit'],
        introduction: ['Another introduction.', 'Another wait line.'],
        character: CHARACTER,
        closing: ['Done.', 'Type to leave.'],
      },
    ],
    [
      'blank lines typed before the character that ends it',
      {
        banner: ['B', 'C'],
        introduction: ['I', 'W'],
        character: CHARACTER,
        closing: ['Character generated.', 'Prompt.'],
        typed: '  \n\n\nx\n',
      },
    ],
  ];
  for (const [what, run] of runs) {
    test(what, () => assert.equal(characterOf(runOf(run)), CHARACTER.join('\n')));
  }

  test('nothing before the character is printed', () => {
    assert.equal(characterOf('Quillmoor\nCredit\n\nIntroduction\nWait...\n\n'), '');
    assert.equal(characterOf(''), '');
    // The character is whole only once the blank line after it is printed.
    assert.equal(characterOf('B\nC\n\nI\nW\n\n' + CHARACTER.join('\n')), '');
  });
});
