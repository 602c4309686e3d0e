// The page's console: the program's output as text, and the line that a person types, which the
// program reads as a terminal hands it over. A terminal echoes each line and keeps lines typed
// before the program reads them; so does this console. It takes the browser's window, whose
// screen and frames it uses, so that Node's tests run it on stand-ins.

// The program writes its one accented letter as the single byte 0xE9 of Windows-1252, where each
// byte is a character of its own, so each write is decoded alone.
const decoder = new TextDecoder('windows-1252');

export function createConsole(window, output, form, field) {
  const encoder = new TextEncoder();
  let typed = new Uint8Array(0);
  let inputArrived = null;
  let inputEnded = false;
  // A person on a touch screen taps the field to type: focusing it would raise the keyboard over
  // the character.
  const touch = window.matchMedia('(pointer: coarse)').matches;

  // The control that the keyboard pressed last, whose click has no count of a pointer's clicks.
  let pressedByKey = null;
  window.document.addEventListener(
    'click',
    (event) => {
      pressedByKey = event.detail === 0 ? event.target : null;
    },
    // Stryker disable next-line ObjectLiteral,BooleanLiteral: no listener of the page stops a click
    { capture: true },
  );

  // Always text, never markup: the bytes are the program's.
  const show = (text) => {
    if (text !== '') {
      output.append(text);
    }
  };

  const takeLines = (lines) => {
    for (const line of lines) {
      show(line + '\n');
      const bytes = encoder.encode(line + '\n');
      const joined = new Uint8Array(typed.length + bytes.length);
      joined.set(typed);
      joined.set(bytes, typed.length);
      typed = joined;
    }
    // Each echoed line moves the prompt line down, as a terminal's does, and like a terminal the
    // page keeps it in sight for the person typing there: at the foot of a screen that a keyboard
    // has shortened, it would go out of sight.
    if (window.document.activeElement === field) {
      form.scrollIntoView({ block: 'nearest' });
    }
    if (inputArrived !== null) {
      const arrived = inputArrived;
      inputArrived = null;
      arrived();
    }
  };

  // Enter, or the Go key of a phone's keyboard, sends the field's line, blank or not.
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const line = field.value;
    field.value = '';
    takeLines([line]);
  });

  // A single-line field would join the lines of a pasted block, so each whole line of it is sent
  // as if typed, and only what follows the last line break stays in the field.
  field.addEventListener('paste', (event) => {
    const pasted = event.clipboardData?.getData('text');
    // Stryker disable next-line StringLiteral: any text without a line break is the field's own
    if (!/[\r\n]/.test(pasted ?? '')) {
      return;
    }
    event.preventDefault();
    const before = field.value.slice(0, field.selectionStart ?? field.value.length);
    const after = field.value.slice(field.selectionEnd ?? field.value.length);
    const lines = (before + pasted).split(/\r\n|\r|\n/);
    field.value = lines.pop() + after;
    takeLines(lines);
  });

  return {
    write(bytes) {
      show(decoder.decode(bytes));
    },
    hasInput: () => inputEnded || typed.length > 0,
    read(most) {
      const taken = typed.slice(0, most);
      typed = typed.slice(taken.length);
      return taken;
    },
    // Resolves once a line has been typed; the field has the focus meanwhile. Focusing lays the
    // page out at once, so it waits for the frame that would lay it out anyway, rather than hold
    // the profile back from the page. The page stays where it is: scrolled to the field, a
    // phone's screen would lose the heading and the character's first lines.
    waitForInput() {
      if (!touch) {
        window.requestAnimationFrame(() => {
          // A control pressed from the keyboard (New character) keeps the focus: moved to the
          // field, a screen reader would say the field and all around it before the character.
          if (window.document.activeElement !== pressedByKey) {
            field.focus({ preventScroll: true });
          }
        });
      }
      return new Promise((resolve) => {
        inputArrived = resolve;
      });
    },
    // Ends the input, as a terminal's Ctrl-D does: once what was typed is read, the program
    // reads the end of its input.
    endInput() {
      inputEnded = true;
      inputArrived?.();
      inputArrived = null;
    },
    // Starts afresh for a new run: a line left over from the last one would end it at once.
    clear() {
      output.textContent = '';
      typed = new Uint8Array(0);
      inputEnded = false;
    },
  };
}
