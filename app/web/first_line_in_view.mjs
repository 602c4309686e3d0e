// Keeps the character's first line in view while the program waits and the screen grows
// shorter, as a phone's keyboard makes it when it comes up for the field: the first line, below
// the heading and the program's introduction, would fall out of the little screen that is left.
// The page says where the first line is in the output's text; nothing here reads its words.

// Returns what the page tells where the first line is: from one offset of the text to another.
// It takes the browser's window, whose screen and document it uses.
export function holdFirstLineInView(window, output, field, bar) {
  const { document } = window;
  const screen = window.visualViewport;
  const line = document.createRange();
  let height = screen?.height;
  screen?.addEventListener('resize', () => {
    const shorter = screen.height < height;
    height = screen.height;
    const { top, bottom } = line.getBoundingClientRect();
    // The bar at the foot of the screen covers what is behind it; a keyboard may cover the bar.
    const clear = Math.min(screen.offsetTop + screen.height, bar.getBoundingClientRect().top);
    if (shorter && document.activeElement === field && (top < screen.offsetTop || bottom > clear)) {
      window.scrollBy(0, top - screen.offsetTop);
    }
  });
  return (start, end) => {
    // One text node, in place of one for each of the program's writes.
    output.normalize();
    line.setStart(output.firstChild, start);
    line.setEnd(output.firstChild, end);
  };
}
