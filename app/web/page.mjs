// The page: runs the program in the console on the live clock, or on the second that a replay
// link holds, and once it ends offers a new run and the link that replays this one. The build
// bundles this module and its imports into the page's one script, with the program's module as
// the text of quillmoor:module, one character a byte, so that the page is one file that works
// from a static host and from a double-click alike.
import moduleText from 'quillmoor:module';
import { NANOSECONDS_PER_SECOND } from '../shared/preview1.mjs';
import { heldNanoseconds, LAST_SECOND } from '../shared/replay-clock.mjs';
import { createConsole } from './console.mjs';
import { offerKeeping } from './keep.mjs';
import { joinSite } from './site.mjs';
import { liveNanoseconds, runProgram } from './wasi.mjs';

// The second that the link's query holds the clock at ({second}), or why it holds none ({fault}).
function secondOfLink(query) {
  const given = new URLSearchParams(query).getAll('second');
  if (given.length === 0) {
    return {};
  }
  if (given.length > 1) {
    return { fault: 'The link gives a second more than once' };
  }
  const text = given[0];
  if (text === '') {
    return { fault: 'The link gives an empty second' };
  }
  if (!/^-?[0-9]+$/.test(text)) {
    return { fault: "The link's second is not a whole number" };
  }
  const second = BigInt(text);
  if (second < 0n) {
    return { fault: "The link's second is negative" };
  }
  if (second > LAST_SECOND) {
    return { fault: "The link's second is beyond 64-bit seconds" };
  }
  return { second };
}

// The module's bytes, each the code of a character of its text.
const moduleBytes = () => Uint8Array.from(moduleText, (character) => character.charCodeAt(0));

function startPage() {
  const element = (id) => document.getElementById(id);
  const note = element('note');
  const form = element('line');
  const ended = element('ended');
  const again = element('again');
  const replay = element('replay');
  const output = element('output');
  const kept = element('kept');
  const terminal = createConsole(output, form, element('typed'));
  const showNote = (text) => {
    note.textContent = text;
    note.hidden = text === '';
  };

  // Compiled and instantiated at once, which spares the page the tasks that waiting for them
  // takes; a browser that refused a module this size on its main thread would refuse its
  // instance too, so it has no fallback.
  let module;
  try {
    module = new WebAssembly.Module(moduleBytes());
  } catch (failure) {
    showNote(`This browser can't run the program's WebAssembly module: ${failure}`);
    form.hidden = true;
    return;
  }

  // One run of the program. held is the second the clock is held at, or undefined for the live
  // clock.
  const run = async (held) => {
    let second;
    const clockNanoseconds = () => {
      const nanoseconds = held === undefined ? liveNanoseconds() : heldNanoseconds(held);
      second = held ?? nanoseconds / NANOSECONDS_PER_SECOND;
      return nanoseconds;
    };
    ended.hidden = true;
    kept.textContent = '';
    form.hidden = false;
    let end;
    try {
      const status = await runProgram(module, { ...terminal, clockNanoseconds });
      end = status === 0 ? 'The program has ended.' : `The program ended with status ${status}.`;
    } catch (failure) {
      end = `The program stopped: ${failure}.`;
    }
    form.hidden = true;
    element('ended-text').textContent = end;
    replay.hidden = second === undefined;
    replay.href = `?second=${second}`;
    ended.hidden = false;
    again.focus();
  };

  offerKeeping({ copy: element('copy'), share: element('share'), output, replay, status: kept });
  again.addEventListener('click', () => {
    terminal.clear();
    showNote('');
    run(undefined);
  });

  const link = secondOfLink(location.search);
  if (link.fault !== undefined) {
    showNote(`${link.fault}, so this run uses the live clock.`);
  } else if (link.second !== undefined) {
    showNote(`This run holds the clock at second ${link.second}, as its replay link asks.`);
  }
  run(link.second);
  // After the program's first part has run, which runs at once up to its wait for a line.
  joinSite({ update: element('update'), start: element('update-start') });
}

startPage();
