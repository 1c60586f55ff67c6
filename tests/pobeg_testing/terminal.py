"""The game at a pseudo-terminal, driven through pexpect as a player would."""
import os
import shutil
import sys
import tempfile

import pexpect

from pobeg_testing import model

PAUSE = "нажмите любую клавишу . . . "
PROMPT = model.PROMPT
MENU_END = "в) Сменить оружие.\r\n"
REFUSED = "Такой команды нет."

TIMEOUT = 15  # generous: CI machines can be slow
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")


def environment(term):
    """ENV with TERM set to |term|, or without TERM for None."""
    env = dict(ENV, TERM=term or "")
    if term is None:
        del env["TERM"]
    return env


def spawn(program, arguments, env, encoding="utf-8"):
    """|program| on a pseudo-terminal of its own, 40 lines of 100 columns."""
    return pexpect.spawn(program, list(arguments), env=env, encoding=encoding,
                         codec_errors="replace", timeout=TIMEOUT,
                         dimensions=(40, 100))


def quiet(child, seconds=0.4):
    """True when the game writes nothing more for a while: it is waiting."""
    try:
        child.expect(r"(?s).+", timeout=seconds)
    except pexpect.TIMEOUT:
        return True
    return False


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
                 arguments=(), encoding="utf-8", errors=None):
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
        self.child = spawn(
            sys.executable,
            ["-c", STARTER, binary, self.before, self.after, self.pid_file,
             blocking, errors or "", *arguments],
            env, encoding)

    def pid(self):
        """The game's own process; known once it has written anything."""
        with open(self.pid_file) as f:
            return int(f.read())

    def signal(self, sig):
        os.kill(self.pid(), sig)

    def finish(self, status):
        """Checks how the game ended; returns its last output."""
        self.child.expect_exact(f"status={status}")
        last = self.child.before
        self.child.expect(pexpect.EOF)
        self.child.close()
        with open(self.before) as b, open(self.after) as a:
            assert b.read() == a.read(), "terminal settings changed"
        shutil.rmtree(self.dir, ignore_errors=True)
        return last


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
