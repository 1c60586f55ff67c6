"""The game in a real (pseudo-)terminal, driven as a player would.

Usage: python3 terminal_test.py [--list | --scenario NAME] PATH_TO_POBEG [EDITOR]
"""
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

import pexpect

from pobeg_testing import scenarios
from pobeg_testing.terminal import (ENV, MENU_END, PAUSE, PROMPT, Game, Terminal,
                                    quiet, win_opening)

NOTHING_HERE = "Здесь этого нет."
GUARD = "Тебя замечает обходящий коридор охранник."

LEFT, RIGHT, UP = "\x1b[D", "\x1b[C", "\x1b[A"
HOME, END, DELETE, BACKSPACE = "\x1b[H", "\x1b[F", "\x1b[3~", "\x7f"

STTY = r"[0-9a-f]+(:[0-9a-f]+){20,}"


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
    # At once: the end's one line feed, no answer and no room drawn again;
    # then the journal's one line on how to go on with the game.
    last = game.finish(0)
    assert re.fullmatch(r"\r\npobeg: [^\r\n]*pobeg --continue\r\n", last), \
        "after Ctrl-D at the prompt came %r" % last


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
        game.signal(sig)  # its own game: other tests may run the same binary now
        game.finish(128 + sig)


class Shell:
    """An interactive shell with job control, to suspend the game and go on.
    bash puts its own terminal settings back when a job stops; dash does not,
    so there the game must have done it."""

    def __init__(self, program):
        arguments = ["--norc", "--noprofile", "-i"] if program == "bash" else ["-i"]
        # Its games keep their state apart from other tests' games.
        self.state = tempfile.mkdtemp(prefix="pobeg-shell-")
        self.terminal = Terminal([program, *arguments],
                                 dict(ENV, PS1="$ ", XDG_STATE_HOME=self.state))
        # Keys go to the job in the terminal's foreground: the game or the shell.
        self.child = self.terminal.screen(lambda: os.tcgetpgrp(self.terminal.master))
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
        self.terminal.close()
        shutil.rmtree(self.state, ignore_errors=True)


SHELLS = ("bash", "dash")


def test_suspend_inside_a_pause(binary):
    for program in SHELLS:
        shell = Shell(program)
        child = shell.child
        child.sendline(binary)
        child.expect_exact(PAUSE)
        shell.suspend()
        shell.resume(binary)
        assert quiet(child), "after fg the pause must still wait"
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
        child.expect_exact("пос")  # the editor has it: the stop flushes no input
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


def arguments(args):
    if len(args) not in (1, 2):
        raise ValueError("the game and, optionally, its line editor")
    return os.path.abspath(args[0]), args[1] if len(args) > 1 else "readline"


def scenario(test):
    def run(context):
        binary, editor = context
        if editor == "none" and getattr(test, "needs_editor", False):
            raise scenarios.Skip("built without a line editor")
        if "editor" in test.__code__.co_varnames[:test.__code__.co_argcount]:
            test(binary, editor)
        else:
            test(binary)
    return run


SCENARIOS = [(name[len("test_"):], scenario(test)) for name, test in list(globals().items())
             if name.startswith("test_")]

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
