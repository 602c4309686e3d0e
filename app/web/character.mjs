// The character that the program printed: the lines between its introduction and its closing
// lines, which it sets apart with blank lines. Nothing here reads its words.
import { heldNanoseconds } from '../shared/replay_clock.mjs';
import { runProgram } from './wasi.mjs';

// The character alone, from the text that the program printed, or '' before it is printed.
export function characterOf(printed) {
  const parts = printed.split('\n\n');
  return parts.length > 3 ? parts[2] : '';
}

// What the program prints with its clock held at a second, run to the end of its input at once.
export async function printedAt(module, second) {
  const decoder = new TextDecoder('windows-1252');
  let printed = '';
  await runProgram(module, {
    clockNanoseconds: () => heldNanoseconds(second),
    write: (bytes) => {
      // Stryker disable next-line ObjectLiteral,BooleanLiteral: each byte is a character of its own
      printed += decoder.decode(bytes, { stream: true });
    },
    // Stryker disable next-line ArrowFunction,BooleanLiteral: a wait ended at once reads the same
    hasInput: () => true,
    read: () => new Uint8Array(0),
    waitForInput: async () => {},
  });
  return printed;
}

// The character of a second, as the program prints it there.
export async function characterAt(module, second) {
  return characterOf(await printedAt(module, second));
}
