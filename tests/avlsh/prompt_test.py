"""avlsh at a terminal, driven through a pseudo-terminal: built with GNU
readline, the Up arrow brings back the last line and the Left arrow moves
in the line; built without it, the prompt reads the keys' bytes as they
come, as a script's lines are read.

  prompt_test.py AVLSH readline|plain
"""
import os
import pty
import select
import sys
import time

UP, LEFT, CTRL_D = "\x1b[A", "\x1b[D", "\x04"


class Terminal:
    def __init__(self, avlsh):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "dumb"
            # A cross build's avlsh runs under its emulator (AVLPATH_EMULATOR, words).
            argv = os.environ.get("AVLPATH_EMULATOR", "").split() + [avlsh]
            os.execvp(argv[0], argv)
        self.out = b""

    def read_until(self, text, count):
        """Reads until TEXT has come COUNT times in all; False at a timeout or at the end."""
        deadline = time.monotonic() + 10
        while self.out.count(text) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return False
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # the other side closed
                return False
            if not chunk:
                return False
            self.out += chunk
        return True

    def type_lines(self, keys):
        """Types each line after the prompt it waits for."""
        for n, line in enumerate(keys, 1):
            if not self.read_until(b"avlsh> ", n):
                fail(f"no prompt before line {n}", self.out)
            os.write(self.fd, line.encode())

    def finish(self):
        self.read_until(b"\0", 1)  # everything to the end
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)

    def lines(self):
        return [line.rstrip("\r") for line in self.out.decode(errors="replace").split("\n")]


def fail(problem, out):
    sys.exit(f"prompt test: {problem}; the terminal showed:\n{out.decode(errors='replace')!r}")


def main():
    avlsh, mode = sys.argv[1], sys.argv[2]
    term = Terminal(avlsh)
    term.type_lines(["echo first\r", UP + "\r", "echo ab" + LEFT + "X\r", CTRL_D])
    status = term.finish()
    lines = term.lines()
    if mode == "readline":
        if lines.count("first") != 2:
            fail("the Up arrow did not run the last line again", term.out)
        if "aXb" not in lines:
            fail("the Left arrow did not move back in the line", term.out)
        if status != 0:
            fail(f"avlsh ended with status {status}, not 0", term.out)
    else:
        if lines.count("first") != 1 or b"unknown command" not in term.out:
            fail("the plain prompt did not take the Up arrow's bytes as a line", term.out)
        if status != 1:
            fail(f"avlsh ended with status {status}, not 1 (a line failed)", term.out)
    print(f"prompt test ({mode}): ok")


main()
