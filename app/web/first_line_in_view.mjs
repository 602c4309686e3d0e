// Keeps the field in view while the program waits and the screen grows shorter, as a phone's
// keyboard makes it when it comes up for the field, and the character's first line with it where
// both fit: below the heading and the program's introduction, the first line would fall out of
// the little screen that is left. Where both can't fit, the field is kept, with as much of the
// character above it as fits, so that a person sees what they type. The page says where the first
// line is in the output's text; nothing here reads its words.

// Returns what the page tells where the first line is: from one offset of the text to another.
// It takes the browser's window, whose screen and document it uses, and the part of the page
// that scrolls, which holds the output and the field.
export function holdFirstLineInView(window, output, field, scrolled) {
  const { document } = window;
  const screen = window.visualViewport;
  const line = document.createRange();
  let height = screen?.height;
  screen?.addEventListener('resize', () => {
    const shorter = screen.height < height;
    height = screen.height;
    if (!shorter || document.activeElement !== field) {
      return;
    }
    // What of the scrolling part is in sight: a keyboard that leaves the page as tall as it was
    // covers its foot.
    const part = scrolled.getBoundingClientRect();
    const top = Math.max(part.top, screen.offsetTop);
    const bottom = Math.min(part.bottom, screen.offsetTop + screen.height);
    const first = line.getBoundingClientRect();
    // The field and its Send button.
    const typed = field.form.getBoundingClientRect();
    const inSight = (box) => box.top >= top && box.bottom <= bottom;
    if (typed.bottom - first.top <= bottom - top) {
      if (!inSight(first) || !inSight(typed)) {
        scrolled.scrollBy(0, first.top - top);
      }
    } else if (!inSight(typed)) {
      scrolled.scrollBy(0, typed.bottom - bottom);
    }
  });
  return (start, end) => {
    // One text node, in place of one for each of the program's writes.
    output.normalize();
    line.setStart(output.firstChild, start);
    line.setEnd(output.firstChild, end);
  };
}
