// Loaded ahead of the launcher under nonblocking.py's hung-up-terminal: once the launcher is done
// and Node is about to exit, has the terminal hang up and waits until it has, so that the
// hang-up lands in the last moment that Node's exit could meet it. The terminal is held open on a
// descriptor of the hook's own, which Node's exit leaves alone: were the launcher's own closing of
// it the last, the terminal's side would end there, at no set moment, before it was told to.
import { constants, openSync, writeSync } from 'node:fs';
import { isatty } from 'node:tty';

const sleepCell = new Int32Array(new SharedArrayBuffer(4));
const PATIENCE_MS = 5000;
const terminal = openSync('/dev/stdout', constants.O_WRONLY | constants.O_NOCTTY);

process.on('exit', () => {
  process.kill(process.ppid, 'SIGUSR1');
  for (let waited = 0; isatty(terminal); waited += 10) {
    if (waited >= PATIENCE_MS) {
      writeSync(2, `the terminal had not hung up after ${PATIENCE_MS} ms\n`);
      process.exitCode = 1;
      return;
    }
    Atomics.wait(sleepCell, 0, 0, 10);
  }
});
