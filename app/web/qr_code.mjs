// A QR code of a text, such as a link that carries the list to another device, for a phone's
// camera to read. It is one SVG path, drawn by elements and attributes alone since the page's
// policy lets in no inline style, and its viewBox lets the caller's CSS scale it to its box.
import { correction, generate } from 'lean-qr/nano';

const SVG = 'http://www.w3.org/2000/svg';
// The light margin, in modules, that a reader needs around the code to find it.
const QUIET_ZONE = 4;
// M withstands the glare and moiré of a photographed screen; L holds about a quarter more, for a
// text too long for M, in a code of the same size.
const LEVELS = [correction.M, correction.L];

// The code's modules at the first level that holds the text, or null where none does, which the
// library says by throwing.
function codeOf(text) {
  for (const minCorrectionLevel of LEVELS) {
    try {
      return generate(text, { minCorrectionLevel });
    } catch {
      // The next level holds more.
    }
  }
  return null;
}

// Each row's runs of dark modules as rectangles, inside the quiet zone.
function outlineOf(code) {
  const indices = [...Array(code.size).keys()];
  let outline = '';
  for (const y of indices) {
    const row = indices.map((x) => (code.get(x, y) ? '#' : ' ')).join('');
    // Stryker disable next-line Regex: runs of one module draw the same code, in a longer path
    for (const { 0: run, index } of row.matchAll(/#+/g)) {
      outline += `M${index + QUIET_ZONE} ${y + QUIET_ZONE}h${run.length}v1h-${run.length}z`;
    }
  }
  return outline;
}

// An element of SVG's namespace, with its attributes.
function svgElement(document, name, attributes) {
  const element = document.createElementNS(SVG, name);
  for (const [attribute, value] of Object.entries(attributes)) {
    element.setAttribute(attribute, value);
  }
  return element;
}

// The code of the text as an <svg> whose dark modules take the text's colour, named label for
// assistive technology; or null where the text is too long for any QR code, for the caller to
// say so rather than show a code that no camera reads. It throws nothing.
export function drawQrCode(document, text, label = 'QR code of the link') {
  const code = codeOf(text);
  if (code === null) {
    return null;
  }
  const side = code.size + 2 * QUIET_ZONE;
  const svg = svgElement(document, 'svg', {
    viewBox: `0 0 ${side} ${side}`,
    role: 'img',
    'aria-label': label,
    // Edges on whole pixels leave no faint seam between the rows as the box scales the code.
    'shape-rendering': 'crispEdges',
  });
  svg.append(svgElement(document, 'path', { d: outlineOf(code), fill: 'currentColor' }));
  return svg;
}
