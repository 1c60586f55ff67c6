"""The game in a real (pseudo-)terminal, driven as a player would."""
import inspect
import io
import os
import signal
import subprocess
import sys
import tempfile
import time

import pexpect

PAUSE = "нажмите любую клавишу . . . "
PROMPT = "Введи команду (help для справки)------> "
MENU_END = "в) Сменить оружие.\r\n"
REFUSED = "Такой команды нет."
NOTHING_HERE = "Здесь этого нет."
GUARD = "Тебя замечает обходящий коридор охранник."

LEFT, RIGHT, UP = "\x1b[D", "\x1b[C", "\x1b[A"
HOME, END, DELETE, BACKSPACE = "\x1b[H", "\x1b[F", "\x1b[3~", "\x7f"

TIMEOUT = 15  # generous: CI machines can be slow
STTY = r"[0-9a-f]+(:[0-9a-f]+){20,}"
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")


def environment(term):
    """ENV with TERM set to |term|, or without TERM for None."""
    env = dict(ENV, TERM=term or "")
    if term is None:
        del env["TERM"]
    return env


def quiet(child, seconds=0.4):
    """True when the game writes nothing more for a while: it is waiting."""
    try:
        child.expect(r"(?s).+", timeout=seconds)
    except pexpect.TIMEOUT:
        return True
    return False


# Starts the game as a shell would, notes the terminal settings before and
# after and how the game ended. The starter itself ignores the terminal's
# signals so that it lives on to tell; the game gets them as usual. With
# "nonblocking" it leaves the terminal O_NONBLOCK, as some programs do.
STARTER = r"""
import os, signal, subprocess, sys
binary, before, after, blocking = sys.argv[1:]
for sig in (signal.SIGINT, signal.SIGQUIT):
    signal.signal(sig, signal.SIG_IGN)
def restore():
    for sig in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(sig, signal.SIG_DFL)
    if blocking == "nonblocking":
        os.set_blocking(0, False)
open(before, "wb").write(subprocess.check_output(["stty", "-g"]))
status = subprocess.call([binary], preexec_fn=restore)
if blocking == "nonblocking":
    print("left", "blocking" if os.get_blocking(0) else "nonblocking", flush=True)
print("status=%d" % (128 - status if status < 0 else status), flush=True)
open(after, "wb").write(subprocess.check_output(["stty", "-g"]))
"""


class Game:
    def __init__(self, binary, term="xterm", env=None, blocking="blocking"):
        self.dir = tempfile.mkdtemp()
        self.before = os.path.join(self.dir, "before")
        self.after = os.path.join(self.dir, "after")
        self.child = pexpect.spawn(
            sys.executable, ["-c", STARTER, binary, self.before, self.after, blocking],
            env=env or environment(term), encoding="utf-8",
            codec_errors="replace", timeout=TIMEOUT,
            dimensions=(40, 100))

    def finish(self, status):
        """Checks how the game ended; returns its last output."""
        self.child.expect_exact(f"status={status}")
        last = self.child.before
        self.child.expect(pexpect.EOF)
        self.child.close()
        with open(self.before) as b, open(self.after) as a:
            assert b.read() == a.read(), "terminal settings changed"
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


def test_pauses_and_prompt(binary):
    game = Game(binary)
    child = game.child
    # A Cyrillic key and escape sequences are taken whole by the pauses.
    win_opening(child, ["ж", UP, "q", " ", "\r", "д", "\x1b[B", "z", "1"],
                check_wait=True)
    assert quiet(child), "the prompt must wait, the cursor after it"
    child.send("иди вперед\r")
    child.expect_exact(GUARD)
    child.expect_exact(PAUSE)
    child.send("k")
    child.expect_exact("Охранник: 15 ЕЗ")
    child.expect_exact(MENU_END)
    child.sendeof()  # end of input at a battle key ends the game
    game.finish(0)


def needs_editor(test):
    test.needs_editor = True
    return test


@needs_editor
def test_line_editing_and_history(binary):
    game = Game(binary)
    child = game.child
    child.logfile_read = shown = io.StringIO()
    win_opening(child, list("abcdefghij"))
    child.send("посмотри ключ\r")
    child.expect_exact(NOTHING_HERE)
    child.expect_exact(PROMPT)
    child.send(UP + "\r")  # the earlier line again
    child.expect_exact("посмотри ключ")
    child.expect_exact(NOTHING_HERE)
    child.expect_exact(PROMPT)
    # Only the edited line is a move: the typed one names no direction.
    child.send("Xди впZерёдQ" + HOME + DELETE + "и" + END + BACKSPACE +
               LEFT * 4 + BACKSPACE + RIGHT + "\r")
    i = child.expect_exact([GUARD, "Не знаю я такого направления", PROMPT])
    assert i == 0, "the edited line was not the one that ran"
    child.expect_exact(PAUSE)
    child.send("x")
    child.expect_exact(MENU_END)
    child.sendcontrol("c")
    game.finish(130)
    # Left on, it would stay on in the shell after a signal ends the game.
    assert "\x1b[?2004h" not in shown.getvalue(), "bracketed paste switched on"


def test_end_of_input_at_an_empty_prompt(binary):
    game = Game(binary)
    win_opening(game.child, list("abcdefghij"))
    game.child.sendeof()
    # At once: the end's one line feed, no answer and no room drawn again.
    last = game.finish(0)
    assert last == "\r\n", "after Ctrl-D at the prompt came %r" % last


def test_a_terminal_left_nonblocking(binary):
    # Every read waits: the pauses, the battle's keys, the line editor.
    game = Game(binary, blocking="nonblocking")
    child = game.child
    win_opening(child, list("abcdefg"), check_wait=True)
    assert quiet(child), "the prompt must wait"
    child.send("иди назад\r")
    child.expect_exact("Дальше некуда идти.")
    child.expect_exact(PROMPT)
    child.sendeof()
    assert "left nonblocking" in game.finish(0), "the terminal's flag was not put back"


def test_screen_clears(binary):
    for term, clear in (("xterm", "\x1b[H\x1b[2J"), ("dumb", "\f"), (None, "\f")):
        game = Game(binary, term)
        game.child.expect_exact(clear + "\t +---")  # the first view
        game.child.expect_exact(PAUSE)
        game.child.send("x")
        game.child.expect_exact("\r\n" + clear + "Сторвен: 60 ЕЗ")
        game.child.sendeof()
        game.finish(0)


def test_every_kind_of_key_is_taken_whole_by_a_pause(binary):
    # ESC O x: F1 to F4, arrows in application mode; Alt with a key, a
    # Cyrillic one too; keys whose first byte stands at each boundary of
    # UTF-8 lead bytes (DEL alone; two, three and four bytes). Each is tried
    # at a pause that the game's next read follows, the menu or the prompt,
    # where anything left over would show; the two pauses in a row after
    # the winning blow get a plain key.
    keys = [("\x1bOP", "\x1bOS", "\x1bOA", "\x1bOQ", "\x1bx"),
            ("\x1bж", "\x1b\x7f", "\x7f", "\u0080", "\u07ff"),
            ("\u0800", "\uffff", "\U00010000", "\x1bOB", "ж")]
    for tried in keys:
        game = Game(binary)
        pause_keys = list(tried[:4]) + ["z", "z", tried[4]]
        win_opening(game.child, pause_keys)
        assert not pause_keys, "%d keys left: the opening has fewer pauses" % len(pause_keys)
        game.child.sendeof()
        game.finish(0)


def test_what_is_typed_after_a_pause_key_reaches_the_game(binary):
    game = Game(binary)
    child = game.child
    child.expect_exact(PAUSE)
    child.send("xа\r")  # the key, and at once the battle's first choice
    child.expect_exact("Сторвен бьёт Зомби-сокамерника кулаком")
    child.expect_exact(PAUSE)
    child.send("y")
    child.expect_exact("Зомби-сокамерник: 7 ЕЗ")
    child.expect_exact(MENU_END)
    child.sendeof()
    game.finish(0)


def test_interrupt_inside_a_pause(binary):
    game = Game(binary)
    game.child.expect_exact(PAUSE)
    assert quiet(game.child)
    game.child.sendcontrol("c")
    game.finish(130)


def test_interrupt_at_the_prompt(binary):
    game = Game(binary)
    win_opening(game.child, list("abcdefghij"))
    game.child.send("иди")  # a half-typed line
    game.child.sendcontrol("c")
    game.finish(130)


def test_terminate_and_hang_up(binary):
    for sig in (signal.SIGTERM, signal.SIGHUP):
        game = Game(binary)
        game.child.expect_exact(PAUSE)
        # The starter's one child: other tests may run the same binary now.
        pid = int(subprocess.check_output(
            ["pgrep", "-P", str(game.child.pid)]).split()[0])
        os.kill(pid, sig)
        game.finish(128 + sig)


class Shell:
    """An interactive shell with job control, to suspend the game and go on.
    bash puts its own terminal settings back when a job stops; dash does not,
    so there the game must have done it."""

    def __init__(self, program):
        arguments = ["--norc", "--noprofile", "-i"] if program == "bash" else ["-i"]
        self.child = pexpect.spawn(
            program, arguments, env=dict(ENV, PS1="$ "),
            encoding="utf-8", timeout=TIMEOUT, dimensions=(40, 100))
        self.child.expect_exact("$ ")
        self.before = self.stty()

    def stty(self):
        self.child.sendline("stty -g")
        self.child.expect(STTY)
        settings = self.child.match.group(0)
        self.child.expect_exact("$ ")
        return settings

    def suspend(self):
        """Ctrl-Z; the terminal must be as before while the game is stopped."""
        self.child.sendcontrol("z")
        self.child.expect("Stopped")
        self.child.expect_exact("$ ")
        assert self.stty() == self.before, "suspended with the terminal changed"

    def resume(self, binary):
        self.child.sendline("fg")
        self.child.expect_exact(binary + "\r\n")  # what bash says it continues

    def close(self):
        self.child.sendline("exit")
        self.child.expect(pexpect.EOF)


SHELLS = ("bash", "dash")


def test_suspend_inside_a_pause(binary):
    for program in SHELLS:
        shell = Shell(program)
        child = shell.child
        child.sendline(binary)
        child.expect_exact(PAUSE)
        shell.suspend()
        shell.resume(binary)
        assert quiet(child, 0.6), "after fg the pause must still wait"
        child.send("q")
        child.expect_exact(MENU_END)
        assert "q" not in child.before, "the key was echoed"
        child.sendeof()
        child.expect_exact("$ ")
        assert shell.stty() == shell.before
        shell.close()


@needs_editor
def test_suspend_at_the_prompt(binary):
    for program in SHELLS:
        shell = Shell(program)
        child = shell.child
        child.sendline(binary)
        win_opening(child, list("abcdefghij"))
        child.send("пос")  # half a line, kept by the editor while stopped
        time.sleep(0.2)
        shell.suspend()
        shell.resume(binary)
        child.send("мотри ключ\r")
        child.expect_exact(NOTHING_HERE)
        child.expect_exact(PROMPT)
        child.sendeof()
        child.expect_exact("$ ")
        assert shell.stty() == shell.before
        shell.close()


# Locales that cannot speak Russian, or are not there at all: the game falls
# back to UTF-8, and so must the line editor. The starter is Python too: it
# must not put a UTF-8 LC_CTYPE into the game's environment on its own.
FALLBACK_LOCALES = [
    {"LC_ALL": "C"},
    {"LANG": "C"},
    {"LANG": "POSIX"},
    {"LC_CTYPE": "C"},
    {"LANG": "ru_RU.KOI8-R"},  # not installed
]


def installed(name):
    names = subprocess.run(["locale", "-a"], capture_output=True,
                           text=True).stdout.split()
    wanted = name.lower().replace("-", "")
    return any(n.lower().replace("-", "") == wanted for n in names)


def test_fallback_locales(binary, editor):
    for variables in FALLBACK_LOCALES:
        if any(installed(v) for v in variables.values() if "." in v):
            print("skip", variables, "(installed here)")
            continue
        env = dict(variables, TERM="xterm", PYTHONCOERCECLOCALE="0",
                   PATH=os.environ.get("PATH", "/usr/bin:/bin"))
        game = Game(binary, env=env)
        child = game.child
        win_opening(child, list("abcdefghij"))
        if editor != "none":
            # Typed with a letter missing, mended at the line's start.
            child.send("ди назад" + LEFT * 8 + "и" + END + "\r")
        else:
            child.send("иди назад\r")
        i = child.expect_exact(["Дальше некуда идти.", PROMPT])
        assert i == 0, f"{variables}: the Cyrillic line was lost: {child.before!r}"
        child.expect_exact(PROMPT)
        if editor != "none":
            child.send(UP + BACKSPACE * 5 + "вперед\r")  # recalled, edited
            i = child.expect_exact([GUARD, PROMPT])
            assert i == 0, f"{variables}: history or editing went wrong"
            child.expect_exact(PAUSE)
            child.send("x")
            child.expect_exact(MENU_END)
            child.sendeof()
        else:
            child.send("выход\r")
        game.finish(0)


def main(binary, editor):
    binary = os.path.abspath(binary)
    for name, test in list(globals().items()):
        if not name.startswith("test_"):
            continue
        if editor == "none" and getattr(test, "needs_editor", False):
            print("skip", name, "(built without a line editor)")
            continue
        if "editor" in inspect.signature(test).parameters:
            test(binary, editor)
        else:
            test(binary)
        print("ok  ", name)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "readline")
