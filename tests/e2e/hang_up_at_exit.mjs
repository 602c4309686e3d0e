// Loaded ahead of the launcher under nonblocking.py's hung-up-terminal: once the launcher is done
// and Node is about to exit, has the terminal hang up and waits until it has, so that the
// hang-up lands in the last moment that Node's exit could meet it by chance.
import { isatty } from 'node:tty';

const sleepCell = new Int32Array(new SharedArrayBuffer(4));
const PATIENCE_MS = 5000;

process.on('exit', () => {
  process.kill(process.ppid, 'SIGUSR1');
  for (let waited = 0; isatty(1) && waited < PATIENCE_MS; waited += 10) {
    Atomics.wait(sleepCell, 0, 0, 10);
  }
});
