// Makes the maskable icon's drawing from the icon's: a background that fills the whole square, and
// the icon's own drawing inside the safe zone, the central circle of 80% of the width that every
// mask keeps. The drawing is placed as a nested <svg> over the square inscribed in that circle,
// and an inner <svg> clips to its viewport, so nothing it draws reaches a mask's edge.
// Usage: node make-maskable-icon.mjs --icon ICON.svg --background COLOUR --output MASKABLE.svg
import { readFileSync, writeFileSync } from 'node:fs';
import { readOptions, runAsCommand } from './command.mjs';

// In a square of 100 units, the safe circle's radius is 40, and the square inscribed in it has
// sides of 40√2, rounded down so that its corners stay inside.
const SIZE = 100;
const side = Math.floor(40 * Math.SQRT2 * 1000) / 1000;
const offset = (SIZE - side) / 2;

export function maskableDrawingOf(icon, background) {
  if (!/^#[0-9a-f]{6}$/i.test(background)) {
    throw new Error(`the background is a colour #rrggbb, not ${background}`);
  }
  const drawing = icon.replace(/<\?xml[^>]*\?>|<!--[^]*?-->/g, '');
  const root = /<svg\b[^>]*>/.exec(drawing);
  if (root === null || !/\sviewBox=/.test(root[0])) {
    throw new Error('the icon has no <svg> root with a viewBox, which its placing scales');
  }
  // The root's tag ends at its first ">".
  const attributes = root[0].replace(/\s(?:x|y|width|height)="[^"]*"/g, '').slice(0, -1);
  const placedRoot = `${attributes} x="${offset}" y="${offset}" width="${side}" height="${side}">`;
  const placed = drawing.replace(root[0], placedRoot).trim();
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${SIZE} ${SIZE}">\n` +
    `<rect width="${SIZE}" height="${SIZE}" fill="${background}"/>\n${placed}\n</svg>\n`
  );
}

runAsCommand(import.meta, 'make-maskable-icon', async (args) => {
  const { options } = readOptions(args, { required: ['icon', 'background', 'output'] });
  const drawing = maskableDrawingOf(readFileSync(options.icon, 'utf8'), options.background);
  writeFileSync(options.output, drawing);
});
