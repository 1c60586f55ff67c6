"""The game at a pseudo-terminal, driven through pexpect as a player would.

Terminal is the one way the tests start a program on a pseudo-terminal:
the game itself, a starter that watches the game, or a shell. Keys are
typed only once the game waits for them (waiting.py), as a player reads
before typing; nothing waits a fixed time.
"""
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios

import pexpect
from pexpect import fdpexpect

from pobeg_testing import model, texts, waiting

# The pause prompt's end, the same wherever its line begins.
PAUSE = texts.PAUSE_PROMPT[texts.PAUSE_PROMPT.index("нажмите"):]
PROMPT = texts.PROMPT
MENU_END = texts.MENU_LAST + "\r\n"
REFUSED = texts.NO_SUCH_KEY

TIMEOUT = 15  # generous: CI machines can be slow
LINES, COLUMNS = 40, 100
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")


def environment(term):
    """ENV with TERM set to |term|, or without TERM for None."""
    env = dict(ENV, TERM=term or "")
    if term is None:
        del env["TERM"]
    return env


class Screen(fdpexpect.fdspawn):
    """What the terminal shows, for expect(); send() first waits until the
    process that typed keys go to, watched(), waits for input."""

    def __init__(self, terminal, watched, encoding):
        super().__init__(terminal.master, encoding=encoding, codec_errors="replace",
                         timeout=TIMEOUT)
        self.terminal = terminal
        self.watched = watched
        self.delaybeforesend = None   # the wait below takes its place

    def send(self, s):
        if not self.waits():
            raise AssertionError("typed %r, but the game never waited for it" % s)
        return super().send(s)

    def waits(self):
        """True once the watched process waits for input and has all that
        was typed before: the terminal has handed it over."""
        pid = self.watched()
        if pid is None:
            return True
        self.terminal.hand_over()
        return waiting.wait_until(pid)

    def sendcontrol(self, char):
        return self.send(chr(ord(char.upper()) - ord("@")))

    def sendeof(self):
        return self.send("\x04")

    def close(self, force=True):
        self.terminal.close()
        self.closed = True

    def quiet(self):
        """True once the game waits for input with nothing more written."""
        if self.watched() is None or not self.waits() or self.buffer:
            return False
        try:
            self.read_nonblocking(1, timeout=0)
        except pexpect.TIMEOUT:
            return True
        return False


class Terminal:
    """|command| leading a new session, with a pseudo-terminal of LINES by
    COLUMNS as its controlling terminal and its standard streams (or, for
    |stdout| and |stderr| given, just its input). prepare() runs in the new
    process before the command."""

    def __init__(self, command, env, stdout=None, stderr=None, prepare=None,
                 cwd=None):
        # A state folder of its own unless the caller chose one: a game at a
        # terminal would otherwise find the journal another test left in the
        # one they all inherit, and offer that game first.
        self.state = None
        if env is not None and env.get("XDG_STATE_HOME") == os.environ.get("XDG_STATE_HOME"):
            self.state = tempfile.mkdtemp(prefix="pobeg-state-")
            env = dict(env, XDG_STATE_HOME=self.state)
        self.master, slave = pty.openpty()
        self.slave_name = os.ttyname(slave)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))

        def start():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if prepare is not None:
                prepare()

        try:
            self.process = subprocess.Popen(
                command, stdin=slave, stdout=slave if stdout is None else stdout,
                stderr=slave if stderr is None else stderr, env=env, cwd=cwd,
                start_new_session=True, preexec_fn=start)
        finally:
            os.close(slave)   # the terminal ends when the last process leaves it

    def screen(self, watched, encoding="utf-8"):
        return Screen(self, watched, encoding)

    def hand_over(self):
        """Returns once the terminal has handed all that was typed to whoever
        reads it (or acted on it: Ctrl-C), not just taken it in: a poll of
        the terminal's own end waits for that."""
        try:
            fd = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return   # hung up: nothing is handed over any more
        try:
            select.select([fd], [], [], 0)
        finally:
            os.close(fd)

    def close_master(self):
        """Hangs up: the terminal's other end goes, the process stays."""
        os.close(self.master)
        self.master = None

    def close(self):
        """Ends it all: the terminal, and the process if it still runs."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        if self.master is not None:
            os.close(self.master)
            self.master = None
        if self.state is not None:
            shutil.rmtree(self.state, ignore_errors=True)
            self.state = None


def spawn(program, arguments, env, encoding="utf-8", prepare=None):
    """|program| at a terminal; keys go to it when it waits for them.
    prepare() runs in its process before it starts."""
    terminal = Terminal([program, *arguments], env, prepare=prepare)
    return terminal.screen(lambda: terminal.process.pid, encoding)


def quiet(child):
    """True when the game waits for input and has written nothing more."""
    return child.quiet()


# Starts the game as a shell would, notes the terminal settings before and
# after and how the game ended, and ends with the game's status. The starter
# itself ignores the terminal's signals so that it lives on to tell; the
# game gets them as usual. With "nonblocking" it leaves the terminal
# O_NONBLOCK, as some programs do. The game's pid goes into a file before
# the game runs, so it is there once the game has written anything.
STARTER = r"""
import os, signal, subprocess, sys
binary, before, after, pid, blocking, errors = sys.argv[1:7]
for sig in (signal.SIGINT, signal.SIGQUIT):
    signal.signal(sig, signal.SIG_IGN)
def restore():
    for sig in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(sig, signal.SIG_DFL)
    if blocking == "nonblocking":
        os.set_blocking(0, False)
    with open(pid, "w") as f:
        f.write(str(os.getpid()))
open(before, "wb").write(subprocess.check_output(["stty", "-g"]))
status = subprocess.call([binary] + sys.argv[7:], preexec_fn=restore,
                         stderr=open(errors, "wb") if errors else None)
status = 128 - status if status < 0 else status
if blocking == "nonblocking":
    print("left", "blocking" if os.get_blocking(0) else "nonblocking", flush=True)
print("status=%d" % status, flush=True)
open(after, "wb").write(subprocess.check_output(["stty", "-g"]))
sys.exit(status)
"""


class Game:
    """The game with the terminal's settings watched. |errors|: a file for
    its standard error, which otherwise goes to the terminal."""

    def __init__(self, binary, term="xterm", env=None, blocking="blocking",
                 arguments=(), encoding="utf-8", errors=None, cwd=None):
        self.dir = tempfile.mkdtemp(prefix="pobeg-terminal-")
        self.before = os.path.join(self.dir, "before")
        self.after = os.path.join(self.dir, "after")
        self.pid_file = os.path.join(self.dir, "pid")
        # A state folder of its own unless the test chose one: games side by
        # side would otherwise meet in one, where only the first keeps a
        # journal.
        env = dict(env or environment(term))
        if env.get("XDG_STATE_HOME") == os.environ.get("XDG_STATE_HOME"):
            env["XDG_STATE_HOME"] = os.path.join(self.dir, "state")
        self.terminal = Terminal(
            [sys.executable, "-c", STARTER, binary, self.before, self.after,
             self.pid_file, blocking, errors or "", *arguments], env, cwd=cwd)
        self.child = self.terminal.screen(self.pid, encoding)

    def pid(self):
        """The game's own process; known once it has written anything."""
        try:
            with open(self.pid_file) as f:
                return int(f.read())
        except (FileNotFoundError, ValueError):
            raise AssertionError("the game has not started") from None

    def signal(self, sig):
        os.kill(self.pid(), sig)

    def finish(self, status):
        """Checks how the game ended; returns its last output."""
        self.child.expect_exact(f"status={status}")
        last = self.child.before
        self.child.expect(pexpect.EOF)
        self.terminal.close()
        assert self.terminal.process.returncode == status, \
            "the starter ended with %d" % self.terminal.process.returncode
        with open(self.before) as b, open(self.after) as a:
            assert b.read() == a.read(), "terminal settings changed"
        shutil.rmtree(self.dir, ignore_errors=True)
        return last

    def close(self):
        self.terminal.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def win_opening(child, pause_keys, check_wait=False):
    """Four punches win the opening battle; every pause gets the next of
    |pause_keys|, none of which may reach the battle menu."""
    child.expect_exact("Сторвен готовится к бою.")
    child.expect_exact(PAUSE)
    if check_wait:
        assert quiet(child), "the pause must wait"
    child.send(pause_keys.pop(0))
    child.expect_exact(MENU_END)
    seen = ""
    for _ in range(4):
        child.send("а\r")
        while True:
            i = child.expect_exact([PAUSE, MENU_END, PROMPT])
            seen += child.before
            if i != 0:
                break
            child.send(pause_keys.pop(0))
        if i == 2:
            break
    assert i == 2, "the opening battle did not end at the prompt"
    assert REFUSED not in seen, "a pause key reached the game"
    assert "Ты забрал с тела Зомби-сокамерника: заточка" in seen
