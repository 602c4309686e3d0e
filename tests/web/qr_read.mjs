// What a camera would read from a QR code: the text of the one code in an image, such as a PNG
// screenshot of the page, read by ZBar's zbarimg (Debian's zbar-tools), a decoder that shares
// no code with the page's encoder.
import { execFileSync } from 'node:child_process';

// The decoded text; throws where the image holds no code that ZBar reads, or zbarimg is missing.
export function readQrCode(imagePath) {
  let printed;
  try {
    // QR codes alone, so that nothing else in a screenshot reads as a barcode; the bytes as
    // encoded, without ZBar's guess at their character set; no message on the system's bus.
    printed = execFileSync(
      'zbarimg',
      ['--raw', '-q', '--nodbus', '-Sdisable', '-Sqrcode.enable', imagePath],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] },
    );
  } catch (failure) {
    if (failure.code === 'ENOENT') {
      throw new Error('no zbarimg to read the QR code: apt-get install zbar-tools');
    }
    // Status 4 is an image without a code; any other, an image that zbarimg could not open.
    throw new Error(
      `zbarimg read no QR code in ${imagePath} (status ${failure.status}) ${failure.stderr}`.trim(),
    );
  }
  // zbarimg ends each code's text with a newline.
  return printed.replace(/\n$/, '');
}
