// The page: runs the program in the console on the live clock, or on the second that a replay
// link holds, and once it ends offers a new run and the link that replays this one. It takes the
// browser's window, whose document, address and history it uses, and the program's module as
// text, one character a byte (page.mjs), so that Node's tests run it on stand-ins.
import { NANOSECONDS_PER_SECOND } from '../shared/preview1.mjs';
import { heldNanoseconds, LAST_SECOND } from '../shared/replay_clock.mjs';
import { createConsole } from './console.mjs';
import { holdFirstLineInView } from './first_line_in_view.mjs';
import { characterOf } from './character.mjs';
import { entriesOfLink } from './carried.mjs';
import { offerSharing, say, sheetTitle } from './sharing.mjs';
import { showList } from './show_list.mjs';
import { joinSite } from './join_site.mjs';
import { openShownSeconds } from './shown_seconds.mjs';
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
const moduleBytes = (text) => Uint8Array.from(text, (character) => character.charCodeAt(0));

// The live clock's second.
const liveSecond = () => liveNanoseconds() / NANOSECONDS_PER_SECOND;

// How long the live region keeps its copy of a character: long enough for a screen reader to
// have taken it after the focus's speech, which takes Orca some 10 s as the page loads, after
// which a reading of the page hears the character once, in the console.
export const HEARD_FOR_MS = 15000;

export function startPage(window, moduleText) {
  const { document, location, history } = window;
  const element = (id) => document.getElementById(id);
  const note = element('note');
  const form = element('line');
  const ended = element('ended');
  const again = element('again');
  const replay = element('replay');
  const output = element('output');
  const heard = element('heard');
  const endedText = element('ended-text');
  const field = element('typed');
  const terminal = createConsole(window, output, form, field);
  const showFirstLine = holdFirstLineInView(window, output, field, element('scrolled'));
  const sharing = offerSharing(window);
  let hushing;
  // The newest character to be heard: one that a new run overtakes before it is given is not.
  let hearing = 0;
  // Given once the page has loaded, in the frame after the next, the one in which the console
  // moves the focus to the field. In that same frame, Chromium would tell of the change before the
  // focus, among the load's flood of events, and Orca, flooded, drops the changes of all but the
  // focused element as a focus arrives; a frame later, Chromium tells of it apart.
  const hear = (character) => {
    // Stryker disable next-line UpdateOperator: counting down names the newest as well
    const given = ++hearing;
    const give = () => {
      if (given !== hearing) {
        return;
      }
      heard.textContent = character;
      window.clearTimeout(hushing);
      hushing = window.setTimeout(() => {
        heard.textContent = '';
      }, HEARD_FOR_MS);
    };
    const afterFocus = () => window.requestAnimationFrame(() => window.requestAnimationFrame(give));
    if (document.readyState === 'complete') {
      afterFocus();
    } else {
      // Stryker disable next-line ObjectLiteral,BooleanLiteral: a page loads once
      window.addEventListener('load', afterFocus, { once: true });
    }
  };
  const showNote = (text) => {
    note.textContent = text;
    note.hidden = text === '';
  };

  // The seconds whose characters the pages here have shown, in any tab: a new character is never
  // one of them, so a run in a second already shown holds the clock at the next unused one. It
  // starts from the live clock, whose seconds end far short of the last 64-bit second, and the
  // pages keep a few seconds ahead of it, so it never passes that second.
  let databases = null;
  try {
    databases = window.indexedDB;
  } catch {
    // Site data blocked: the page keeps its own seconds.
  }
  // Opened first, so that the browser opens the store while the module compiles.
  const seconds = openShownSeconds(databases, window);
  // The note says what the link held, until the next character, and what the seconds can't
  // promise.
  let linkNote = '';
  const showNotes = () => showNote([linkNote, seconds.note].join(' ').trim());

  // Compiled and instantiated at once, which spares the page the tasks that waiting for them
  // takes; a browser that refused a module this size on its main thread would refuse its
  // instance too, so it has no fallback.
  let module;
  try {
    module = new WebAssembly.Module(moduleBytes(moduleText));
  } catch (failure) {
    showNote(`This browser can't run Quillmoor's WebAssembly module: ${failure}`);
    form.hidden = true;
    again.hidden = true;
    return;
  }

  // Stryker disable next-line BooleanLiteral: the first run sets it before any tap can come
  let running = false;
  let newAfterRun = false;

  // One run of the program, with the clock held at a second: the link's, or a new character's.
  // The address names the character shown, without a new history entry, so that a reload, a
  // bookmark or a tab that the browser brings back shows it again.
  const run = async (held) => {
    running = true;
    let second = held;
    if (held === undefined) {
      second = await seconds.claimNew(liveSecond());
      showNotes();
      // A tap while the second was claimed asks for another character before this one shows.
      if (newAfterRun) {
        running = false;
        newAfterRun = false;
        startNew();
        return;
      }
    } else {
      seconds.claimLinked(held, liveSecond()).then(showNotes);
    }
    const link = `?second=${second}`;
    try {
      // Stryker disable next-line StringLiteral: browsers ignore the title
      history.replaceState(history.state, '', link);
    } catch {
      // A page opened from a file may keep its address as it is.
    }
    document.title = sheetTitle([second]);
    replay.href = link;
    ended.hidden = true;
    endedText.textContent = '';
    heard.textContent = '';
    sharing.withdraw();
    form.hidden = false;
    let shown = false;
    const host = {
      ...terminal,
      clockNanoseconds: () => heldNanoseconds(second),
      // The character is all printed once the program first waits: it is heard once, and offered to copy, share and print.
      waitForInput() {
        if (!shown) {
          shown = true;
          const character = characterOf(output.textContent);
          const start = output.textContent.indexOf(character);
          showFirstLine(start, start + character.split('\n')[0].length);
          hear(character);
          sharing.offer(character, replay.href);
          // A second that the page was given, not one that it chose, came from a link.
          listing.add(second, held !== undefined);
        }
        return terminal.waitForInput();
      },
    };
    let end;
    try {
      const status = await runProgram(module, host);
      end =
        status === 0
          ? 'You can make a new character, or keep this one.'
          : `Quillmoor ended with status ${status}.`;
    } catch (failure) {
      end = `Quillmoor stopped: ${failure}.`;
    }
    running = false;
    form.hidden = true;
    if (newAfterRun) {
      newAfterRun = false;
      startNew();
      return;
    }
    endedText.textContent = end;
    ended.hidden = false;
    ended.scrollIntoView({ block: 'nearest' });
    again.focus({ preventScroll: true });
  };

  // A new character, also while the program waits, whose wait it ends as the end of input does.
  const startNew = () => {
    if (running) {
      newAfterRun = true;
      terminal.endInput();
      return;
    }
    terminal.clear();
    linkNote = '';
    showNotes();
    // The new character from its start, wherever the person had scrolled to.
    element('scrolled').scrollTo(0, 0);
    run(undefined);
  };
  again.addEventListener('click', startNew);

  const linked = secondOfLink(location.search);
  // A link that carries characters from another device shows the first of them in the console.
  const carried = entriesOfLink(location.hash);
  if (linked.second === undefined && carried?.entries.length > 0) {
    linked.second = BigInt(carried.entries[0].second);
  }
  if (linked.fault !== undefined) {
    linkNote = `${linked.fault}, so here is a new character.`;
  } else if (linked.second !== undefined) {
    linkNote = `The character of second ${linked.second}, from its link.`;
  }
  showNotes();
  // The list replays its characters after the program's first part has run, which runs at once
  // up to its wait for a line, where the link holds the second; a new character's first part
  // waits for its second's claim.
  const listing = showList(window, module, () => seconds.claimNew(liveSecond()));
  if (carried !== null) {
    listing.carry(carried, 'The link');
  }
  run(linked.second);
  // A second typed in, checked as a link's is; a good one opens as its link does.
  const typed = element('second-typed');
  element('open-second').addEventListener('submit', (event) => {
    event.preventDefault();
    const opened = secondOfLink(new URLSearchParams({ second: typed.value.trim() }).toString());
    if (opened.fault === undefined) {
      location.assign(`?second=${opened.second}`);
    } else {
      say(window, element('carried-said'), `${opened.fault}.`);
    }
  });
  // After the program's first part has run, which runs at once up to its wait for a line.
  joinSite(window, { update: element('update'), start: element('update-start') });
}
