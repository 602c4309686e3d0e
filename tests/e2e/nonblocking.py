"""Starts a command on descriptors that another program has left non-blocking.

  nonblocking.py exec FD[,FD...] -- COMMAND...
      Sets O_NONBLOCK on the open files behind the descriptors, which the command shares with
      whoever else holds them, and runs the command in place of this one.
  nonblocking.py exec-crowded FREE -- COMMAND...
      As exec on standard output, a pipe, after shrinking the pipe to one page and filling it
      with FILLER_SIZE = 4096 - FREE bytes of "#", so that the command's writes find at most FREE
      bytes of room until the reader catches up.
  nonblocking.py paused-terminal MILLISECONDS -- COMMAND...
      Runs the command with its standard output on a raw, non-blocking terminal whose output is
      stopped (as Ctrl+S does) for the given time and then resumed. Copies what the terminal
      shows to standard output and exits with the command's status. Exits 3 when the terminal
      showed anything while it was stopped.
  nonblocking.py hung-up-terminal MILLISECONDS -- COMMAND...
      Runs the command with its standard output on a terminal that hangs up (its controlling
      side closes) after the given time, or at once on SIGUSR1, so that every later write
      fails. Exits with the command's status.
"""

import fcntl
import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time
import tty


def set_nonblocking(descriptors):
    for descriptor in descriptors:
        os.set_blocking(descriptor, False)


PAGE = 4096
# F_SETPIPE_SZ, which the fcntl module names only from Python 3.10.
SET_PIPE_SIZE = getattr(fcntl, "F_SETPIPE_SZ", 1031)


def crowd_pipe(descriptor, free):
    fcntl.fcntl(descriptor, SET_PIPE_SIZE, PAGE)
    os.write(descriptor, b"#" * (PAGE - free))


def paused_terminal(milliseconds, command):
    controller, terminal = pty.openpty()
    tty.setraw(terminal)
    set_nonblocking([terminal])
    termios.tcflow(terminal, termios.TCOOFF)
    child = subprocess.Popen(command, stdout=terminal)
    deadline = time.monotonic() + milliseconds / 1000
    shown_while_stopped = False
    while (left := deadline - time.monotonic()) > 0:
        if select.select([controller], [], [], left)[0]:
            shown_while_stopped = True
            break
    termios.tcflow(terminal, termios.TCOON)
    os.close(terminal)
    shown = bytearray()
    while True:
        try:
            block = os.read(controller, 4096)
        except OSError:
            break
        if not block:
            break
        shown += block
    status = child.wait()
    sys.stdout.buffer.write(shown)
    sys.stdout.flush()
    if shown_while_stopped:
        sys.exit(3)
    sys.exit(status)


def hung_up_terminal(milliseconds, command):
    controller, terminal = pty.openpty()
    # SIGUSR1 only wakes the wait, through a pipe, so that one that comes once the wait is over (a
    # command may close the terminal and then signal) does nothing: no handler raises or races.
    woken, waker = os.pipe()
    os.set_blocking(waker, False)
    signal.set_wakeup_fd(waker)
    signal.signal(signal.SIGUSR1, lambda _signal, _frame: None)
    child = subprocess.Popen(command, stdout=terminal)
    os.close(terminal)
    deadline = time.monotonic() + milliseconds / 1000
    while (left := deadline - time.monotonic()) > 0:
        ready = select.select([controller, woken], [], [], left)[0]
        if woken in ready:
            break
        if ready:
            try:
                os.read(controller, 4096)
            except OSError:
                break
    os.close(controller)
    sys.exit(child.wait())


def main():
    mode, argument, separator, *command = sys.argv[1:]
    if separator != "--" or not command:
        sys.exit(__doc__)
    if mode == "exec":
        set_nonblocking(int(descriptor) for descriptor in argument.split(","))
        os.execvp(command[0], command)
    elif mode == "exec-crowded":
        crowd_pipe(1, int(argument))
        set_nonblocking([1])
        os.execvp(command[0], command)
    elif mode == "paused-terminal":
        paused_terminal(int(argument), command)
    elif mode == "hung-up-terminal":
        hung_up_terminal(int(argument), command)
    else:
        sys.exit(__doc__)


main()
