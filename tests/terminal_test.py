"""The game in a real (pseudo-)terminal, driven as a player would.

Usage: python3 terminal_test.py [--list | --scenario NAME] PATH_TO_POBEG [EDITOR]
"""
import fcntl
import io
import os
import re
import shlex
import shutil
import signal
import subprocess
import struct
import sys
import tempfile
import termios
import threading
import time

import pexpect

from pobeg_testing import model, scenarios, texts, waiting, walks
from pobeg_testing.terminal import (COLUMNS, ENV, LINES, MENU_END, PAUSE, PROMPT, TIMEOUT, Game,
                                    Terminal, quiet, spawn, win_opening)
from pobeg_testing.tmux import Pane

NOTHING_HERE = texts.NOT_HERE
GUARD = texts.GUARD

LEFT, RIGHT, UP = "\x1b[D", "\x1b[C", "\x1b[A"
HOME, END, DELETE, BACKSPACE = "\x1b[H", "\x1b[F", "\x1b[3~", "\x7f"

STTY = r"[0-9a-f]+(:[0-9a-f]+){20,}"
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)  # Linux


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


@needs_editor
def test_keys_that_edit_the_line(binary):
    """Home and End as tmux, screen and the Linux console send them, and
    Ctrl-D: nothing at the end of a line, the character under the cursor
    deleted inside it. Each line, typed with a letter too many or too few,
    is mended into one that moves the hero nowhere; the journal shows the
    lines as the game got them."""
    lines = [
        "ди назад" + "\x1b[1~" + "и" + "\x1b[4~" + "\r",
        "иди наз" + "\x04" + "Xад" + LEFT * 3 + "\x04" + "\r",
    ]
    game = Game(binary)
    child = game.child
    win_opening(child, list("abcdefghij"))
    for typed in lines:
        child.send(typed)
        i = child.expect_exact([texts.NO_WAY, PROMPT, "status="])
        assert i == 0, "%r was not mended: %r" % (typed, child.before[-200:])
        child.expect_exact(PROMPT)
    with open(os.path.join(game.dir, "state", "pobeg", "journal.txt")) as f:
        kept = f.read()
    child.sendeof()
    game.finish(0)
    assert kept == "а\n" * 4 + "иди назад\n" * len(lines), kept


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
    child.expect_exact(texts.NO_WAY)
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
            ("\u0800", "\uffff", "\U00010000", "\x1bOB", "ж"),
            # ESC [ with parameters up to a final "~": Delete, PgUp, PgDn,
            # Insert, F5.
            (DELETE, "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1b[15~")]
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
    # At the prompt the line editor reads: its own handlers, were they on,
    # would pass the signal on to the whole process group, the starter too.
    for reach in (to_the_pause, to_the_prompt):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            game = Game(binary)
            reach(game.child, "")
            assert quiet(game.child), "the game must be waiting"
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
CLEAR = "\x1b[H\x1b[2J"


def to_the_pause(child, typed):
    child.expect_exact(PAUSE)  # the first one, after the introductions


def type_there(child, typed):
    if typed:
        child.send(typed)
        child.expect_exact(typed)  # the echo


def to_the_menu(child, typed):
    child.expect_exact(PAUSE)
    child.send("x")
    child.expect_exact(MENU_END)
    type_there(child, typed)


def to_the_prompt(child, typed):
    win_opening(child, list("abcdefghij"))
    type_there(child, typed)


def to_the_prompt_after_a_line(child, typed):
    win_opening(child, list("abcdefghij"))
    child.send("посмотри ключ\r")
    child.expect_exact(NOTHING_HERE)
    child.expect_exact(PROMPT)
    type_there(child, typed)


def test_suspend_and_continue(binary, editor):
    """Ctrl-Z and fg: the screen the player left is drawn again, whole, and
    the game goes on from there."""
    # Where, what was typed there, what is drawn again after the clear, and
    # what then ends the wait.
    places = [
        ("pause", to_the_pause, "",
         "Сторвен готовится к бою.\r\n" + "Для продолжения " + PAUSE, "q",
         MENU_END),
        ("battle menu", to_the_menu, "",
         "Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 10 ЕЗ\r\n"
         "a) ударить кулаком\r\nб) Ударить ногой.\r\n" + MENU_END, "в\r",
         "5) -Пусто-\r\n"),
        # A line typed before stands as it was typed; the editor keeps a
        # half-typed line while the game is stopped.
        ("prompt", to_the_prompt_after_a_line, "пос" if editor != "none" else "",
         "Здесь лежит труп: Зомби-сокамерник\r\n" + PROMPT + "посмотри ключ\r\n\r\n"
         + NOTHING_HERE + "\r\n" + PROMPT + ("пос" if editor != "none" else ""),
         "мотри ключ\r" if editor != "none" else "посмотри ключ\r",
         NOTHING_HERE),
    ]
    problems = []
    for program in SHELLS:
        for where, reach, typed, drawn, key, answer in places:
            shell = Shell(program)
            child = shell.child
            child.sendline(binary)
            reach(child, typed)
            assert quiet(child), "%s: the game must be waiting" % where
            shell.suspend()
            shell.resume(binary)
            child.expect_exact(CLEAR)
            i = child.expect_exact([drawn, CLEAR, pexpect.TIMEOUT], timeout=3)
            if i != 0 or not quiet(child):
                problems.append("%s, %s: not drawn again as it stood: %r"
                                % (program, where, child.before[-300:]))
            child.send(key)
            child.expect_exact(answer)
            if "q" in child.before:
                problems.append("%s, %s: the pause key was echoed" % (program, where))
            child.sendeof()
            child.expect_exact("$ ")
            assert shell.stty() == shell.before
            shell.close()
    # Stopped and continued from outside (kill -STOP, kill -CONT), as a
    # background job that read the terminal is when it is brought back.
    for where, reach, typed, drawn, key, answer in places[:2]:
        game = Game(binary)
        child = game.child
        reach(child, typed)
        assert quiet(child), "%s: the game must be waiting" % where
        game.signal(signal.SIGSTOP)
        assert stopped(game.pid()), "%s: the game did not stop" % where
        game.signal(signal.SIGCONT)
        i = child.expect_exact([CLEAR, pexpect.TIMEOUT], timeout=5)
        if i != 0 or child.expect_exact([drawn, CLEAR, pexpect.TIMEOUT], timeout=5) != 0:
            problems.append("kill -CONT, %s: not drawn again: %r" % (where, child.before[-300:]))
        child.send(key)
        child.expect_exact(answer)
        child.sendeof()
        game.finish(0)
    return problems


def stopped(pid, seconds=15):
    """True once |pid| stands stopped; False when it has not in |seconds|."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open("/proc/%d/stat" % pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "T":
                return True
        time.sleep(0.005)
    return False


def stop_and_continue(game):
    """kill -STOP, then kill -CONT once the game stands stopped."""
    game.signal(signal.SIGSTOP)
    assert stopped(game.pid()), "the game did not stop"
    game.signal(signal.SIGCONT)


def first_screen():
    """The first view with the opening battle's introductions, up to and
    with the first pause's prompt, as the model writes it."""
    out = model.play(b"")[0].decode("utf-8")
    return out[1:out.index(texts.PAUSE_PROMPT) + len(texts.PAUSE_PROMPT)]


def test_a_stop_draws_as_much_as_the_terminal_shows(binary, editor):
    """After a stop the screen is drawn again as the terminal of its size
    shows it: its last rows, the cursor's line included, and nothing else
    (a terminal that tells no size counts as 24 rows); a terminal that cannot
    clear gets it on a new line."""
    lines = first_screen().split("\n")
    problems = []
    # The plain view never clears: its screen is all it has written, from
    # the blank line that stands for the first clear.
    for term, rows, plain in (("xterm", 40, False), ("xterm", 10, False),
                              ("xterm", 1, False), ("xterm", 0, False),
                              ("dumb", 40, False), ("xterm", 40, True)):
        game = Game(binary, term, arguments=["--plain"] if plain else [])
        child = game.child
        child.expect_exact(PAUSE)
        seen = child.before + PAUSE
        assert quiet(child), "the pause must wait"
        shown = seen if plain else "\r\n".join(lines[-(rows or 24):])
        drawn = (CLEAR if term != "dumb" else "\r\n") + shown
        # A window of another size is drawn again for the resize first.
        fcntl.ioctl(game.terminal.master, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, 100, 0, 0))
        for why in ("resize", "stop")[rows == LINES:]:
            if why == "stop":
                stop_and_continue(game)
            i = child.expect_exact([drawn, pexpect.TIMEOUT], timeout=5)
            if i != 0 or child.before or not quiet(child):
                problems.append("TERM=%s, %d rows%s, %s: %r" % (
                    term, rows, ", plain" * plain, why, child.before[-200:]))
        child.send("q")
        child.expect_exact(MENU_END)
        # The player starts a key; the stop loses none of what is shown, and
        # a farewell afterwards still stands on a line of its own.
        child.send("а")
        child.expect_exact("а")
        stop_and_continue(game)
        child.expect_exact(CLEAR if term != "dumb" else "\r\n")
        if rows != 1:   # one row shows only the cursor's line, empty
            child.expect_exact(MENU_END)
        if editor != "none":   # the editor draws its line under the screen
            child.expect_exact("а")
        assert quiet(child), "the battle menu must wait"
        child.sendcontrol("c")
        last = game.finish(130)
        # The terminal echoes ^C, a line editor does not.
        if not re.fullmatch((r"\r\n" if editor != "none" else r"\^C\r\n") +
                            FAREWELL, last):
            problems.append("TERM=%s, %d rows: the farewell: %r" % (term, rows, last))
    return problems


@needs_editor
def test_a_stop_draws_a_long_screen_from_a_whole_line(binary):
    """A screen that has grown past what the game keeps of it (a plain view
    never clears; here help, again and again) is drawn from a whole line
    that stood on it, and no more than the game keeps."""
    game = Game(binary)
    child = game.child
    child.logfile_read = shown = io.StringIO()
    win_opening(child, list("abcdefghij"))
    for n in range(60):   # each line of its own, so the screen's end is known
        child.send("help %d\r" % n)
        child.expect_exact(PROMPT)
    assert quiet(child), "the prompt must wait"
    before = shown.getvalue()
    last = before.split("\r\n")[-2]   # the help's last line
    # The resize draws the screen again as the stop after it does; each is
    # read whole before the next, as a terminal would.
    fcntl.ioctl(game.terminal.master, termios.TIOCSWINSZ,
                struct.pack("HHHH", 5000, 100, 0, 0))
    problems = []
    since = before[before.rindex(CLEAR) + len(CLEAR):]
    for why in ("resize", "stop"):
        if why == "stop":
            stop_and_continue(game)
        child.expect_exact(CLEAR)
        child.expect_exact(PROMPT + "help 59\r\n")
        drawn = child.before + child.after
        child.expect_exact(last + "\r\n" + PROMPT)
        drawn += child.before + child.after
        size = len(drawn.replace("\r\n", "\n").encode("utf-8"))
        if not 1 << 15 <= size <= 1 << 16:
            problems.append("%s: %d bytes drawn, not 32 to 64 KiB" % (why, size))
        # What the terminal showed since the view's clear ends with what is
        # drawn, and it is drawn from the start of a line.
        if not since.endswith(drawn) or since[-len(drawn) - 1] != "\n":
            problems.append("%s: drawn from a part of a line: %r" % (why, drawn[:100]))
    while not quiet(child):   # the editor may draw its line again
        child.expect(r"(?s).+")
    child.sendeof()
    game.finish(0)
    return problems


def test_a_stop_draws_what_came_a_byte_at_a_time(binary):
    """A terminal left without line editing (stty -icanon) hands a letter
    over byte by byte: drawn again after a stop as the terminal echoed it."""
    terminal = Terminal(["sh", "-c", 'stty -icanon; exec "$0"', binary],
                        dict(ENV, XDG_STATE_HOME=tempfile.mkdtemp()))
    pid = terminal.process.pid
    child = terminal.screen(lambda: pid)
    try:
        child.expect_exact(PAUSE)
        child.send("x")
        child.expect_exact(MENU_END)
        letter = "ж".encode("utf-8")
        for byte in letter:      # each once the game waits for it
            assert waiting.wait_until(pid)
            os.write(terminal.master, bytes([byte]))
        child.send("\r")
        answer = "ж\r\nТакой команды нет.\r\nДля продолжения " + PAUSE
        child.expect_exact(answer)
        assert quiet(child), "the pause must wait"
        stop_and_continue(Pid(pid))
        child.expect_exact(CLEAR)
        child.expect_exact(MENU_END + answer)
        assert child.before == "Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 10 ЕЗ\r\n" \
            "a) ударить кулаком\r\nб) Ударить ногой.\r\n", child.before
        assert quiet(child), "nothing more is drawn"
    finally:
        terminal.close()


def test_a_stop_draws_a_plain_view_whole(binary):
    """The plain view never clears: after a stop its lines so far are drawn
    again, from the blank line that stands for the first clear."""
    game = Game(binary, arguments=["--plain"])
    child = game.child
    child.logfile_read = shown = io.StringIO()
    child.expect_exact(PAUSE)
    assert quiet(child), "the pause must wait"
    before = shown.getvalue()
    stop_and_continue(game)
    child.expect_exact(CLEAR + before)
    assert child.before == "" and quiet(child), child.before
    child.send("x")
    child.expect_exact(MENU_END)
    child.sendeof()
    game.finish(0)


def test_a_stop_changes_nothing_written_to_a_file(binary):
    """With the output in a file, a stop draws nothing into it."""
    outputs = []
    for stop in (False, True):
        with tempfile.TemporaryFile() as out:
            terminal = Terminal([binary], dict(ENV, XDG_STATE_HOME=tempfile.mkdtemp()),
                                stdout=out)
            child = terminal.screen(lambda: terminal.process.pid)
            child.send("x")          # the first pause
            child.send("а\r")        # a punch, then the zombie's reply
            if stop:                 # stopped at a pause and at a key
                stop_and_continue(Pid(terminal.process.pid))
            child.send("y")          # its pause
            if stop:
                assert waiting.wait_until(terminal.process.pid)
                stop_and_continue(Pid(terminal.process.pid))
            child.sendeof()          # at the battle menu: the end
            assert terminal.process.wait(timeout=15) == 0
            terminal.close()
            out.seek(0)
            outputs.append(out.read())
    assert outputs[0] == outputs[1], "the stop wrote into the file"
    assert outputs[0].count(texts.PAUSE_PROMPT.encode("utf-8")) == 2


class Pid:
    """A process to stop and continue, as Game has it."""

    def __init__(self, pid):
        self._pid = pid

    def pid(self):
        return self._pid

    def signal(self, sig):
        os.kill(self._pid, sig)


# The farewell, as a pattern.
FAREWELL = re.escape(texts.FAREWELL + "\r\n")


def test_the_farewell_stands_on_a_line_of_its_own(binary, editor):
    """A signal's farewell (and, with the journal off, the lack of one) after
    a pause prompt, a half-typed line or a bare prompt."""
    half = "иди" if editor != "none" else ""
    cases = [
        # where, typed there, how the game ends, the journal, its status, and
        # a pattern of what it writes after what the player saw and typed
        # (^C: the terminal's echo)
        ("pause", to_the_pause, "", "ctrl-c", True, 130, r"\r\n" + FAREWELL),
        ("pause", to_the_pause, "", signal.SIGTERM, True, 143, r"\r\n" + FAREWELL),
        # The line editor's own signal handling, were it on, would write ^C;
        # without an editor the terminal echoes it.
        ("prompt", to_the_prompt, half, "ctrl-c", True, 130,
         (r"\r\n" if half else r"(\^C)?\r\n") + FAREWELL),
        ("prompt", to_the_prompt, "", signal.SIGTERM, True, 143, r"\r\n" + FAREWELL),
        ("battle menu", to_the_menu, "а", "ctrl-c", True, 130,
         (r"\r\n" if half else r"\^C\r\n") + FAREWELL),
        # Nothing typed that the game could know of: a blank line at most.
        ("battle menu", to_the_menu, "", signal.SIGTERM, True, 143,
         r"(\r\n)?" + FAREWELL),
        ("pause", to_the_pause, "", "ctrl-c", False, 130, ""),
        ("prompt", to_the_prompt, half, signal.SIGTERM, False, 143, ""),
    ]
    problems = []
    work = tempfile.mkdtemp(prefix="pobeg-farewell-")
    no_folder = os.path.join(work, "a-file")
    open(no_folder, "w").close()
    for where, reach, typed, end, journal, status, after in cases:
        env = None if journal else dict(ENV, XDG_STATE_HOME=no_folder)
        game = Game(binary, env=env)
        reach(game.child, typed)
        assert quiet(game.child), "%s: the game must be waiting" % where
        if end == "ctrl-c":
            game.child.sendcontrol("c")
        else:
            game.signal(end)
        last = game.finish(status)
        if not re.fullmatch(after, last):
            problems.append("%s, %s, journal %s: %r" % (where, end, journal, last))
    shutil.rmtree(work, ignore_errors=True)
    return problems


def test_a_journal_not_kept_is_said_under_the_first_view(binary):
    """Said before the first view, which clears the screen: said again
    under it, before the game waits for the player."""
    work = tempfile.mkdtemp(prefix="pobeg-unwritten-")
    state = os.path.join(work, "a-file")
    open(state, "w").close()
    game = Game(binary, env=dict(ENV, XDG_STATE_HOME=state))
    child = game.child
    child.expect_exact(CLEAR + "\t +---")
    child.expect_exact("Сторвен готовится к бою.\r\n")
    i = child.expect([r"pobeg: журнал игры не пишется, игра идёт без него:\r\n"
                      r"       [^\r\n]*\r\nДля продолжения " + re.escape(PAUSE),
                      re.escape(CLEAR)])
    assert i == 0, "not said under the view: %r" % child.before
    assert CLEAR not in child.before
    child.send("x")
    child.expect_exact(MENU_END)
    assert "журнал" not in child.before, "said once more"
    child.sendeof()
    game.finish(0)
    shutil.rmtree(work, ignore_errors=True)


# Runs the game with no room for any file to grow, so that the first line
# written to its journal fails.
# Runs the game with room for no more than LIMIT bytes in any file it
# writes, so that the journal fails once it holds them.
NO_ROOM = r"""#!%s
import os, resource, signal
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write fails instead
resource.setrlimit(resource.RLIMIT_FSIZE, (%d, %d))
os.execv(%r, [%r])
"""
STOPPED = (r"pobeg: журнал игры больше не пишется, игра идёт без него:\r\n"
           r"       \"[^\r\n]*journal\.txt\": [^\r\n]*\r\n")


def play_lines(child, text):
    """Types each line of |text|, a key at every pause, until the game waits
    at its prompt, battle menu or weapon menu."""
    waits = [re.escape(PAUSE), re.escape(PROMPT), re.escape(MENU_END),
             r"5\) [^\r\n]*\r\n"]
    for line in text.splitlines():
        child.send(line + "\r")
        while True:
            i = child.expect(waits)
            if i == 0:
                child.send("x")
            elif i != 3 or line == "в":   # the list waits for its slot
                break


def test_a_journal_that_stops_is_said_where_it_is_seen(binary, editor):
    """The journal fails at a line the player types: said on a line of its
    own (after a line the player ended with Ctrl-D too), and said again
    under the screen that a clear put in its place, above the prompt."""
    work = tempfile.mkdtemp(prefix="pobeg-no-room-")
    walk = walks.FULL_WALK
    to_torture_room = walk[:walk.index("иди на юг\n", walk.index("в 2\n"))]
    problems = []
    # What the journal holds, what is typed then, what must follow, and the
    # keys that then end the game, each once it waits (Ctrl-D at a pause
    # ends the game too).
    cases = [
        ("", "в\r", re.escape(CLEAR) + r"Чем хочешь вооружиться\?\r\n"
         r"(\d\) [^\r\n]*\r\n){6}" + STOPPED + "$", "\x04"),  # under the list
        ("", "а\r", r"а\r\n" + STOPPED, "\x04"),              # no blank line
    ]
    # A key ended by Ctrl-D, not Enter: a line editor takes Ctrl-D on a line
    # with something on it for a delete.
    if editor == "none":
        cases.append(("", "а" + "\x04" * 2, r"а\r\n" + STOPPED, ""))
    cases += [
        # The view of a room with the key on its floor.
        (to_torture_room, "иди на юг\r",
         # Without a line editor the prompt is out before the game waits:
         # it is taken off its line and drawn again under the message.
         r"Здесь лежит ключ\.\r\n(?:" + re.escape(PROMPT) + r"\r\x1b\[K)?" +
         STOPPED + re.escape(PROMPT) + "$", "\x04"),
    ]
    for number, (before, typed, shown, end) in enumerate(cases):
        wrapper = os.path.join(work, "pobeg%d" % number)
        limit = len(before.encode("utf-8"))
        with open(wrapper, "w") as f:
            f.write(NO_ROOM % (sys.executable, limit, limit, binary, binary))
        os.chmod(wrapper, 0o755)
        game = Game(wrapper)
        child = game.child
        child.expect_exact(PAUSE)
        child.send("x")
        child.expect_exact(MENU_END)
        play_lines(child, before)
        child.send(typed)
        i = child.expect([shown, pexpect.TIMEOUT], timeout=5)
        if i != 0:
            problems.append("%r: %r" % (typed, child.before[-400:]))
        for key in end:
            child.send(key)
        last = game.finish(0)
        if texts.KEPT_NO_MORE in last:
            problems.append("%r: said again" % typed)
        if "игра записана" in last:
            problems.append("%r: a farewell for a journal that stopped" % typed)
    shutil.rmtree(work, ignore_errors=True)
    return problems


NARROW = "pobeg: окно уже 80 колонок; pobeg --plain показывает игру без плана блока"


def resize(terminal, rows, columns):
    """The window as a terminal emulator resizes it: the game is told."""
    fcntl.ioctl(terminal.master, termios.TIOCSWINSZ,
                struct.pack("HHHH", rows, columns, 0, 0))


def last_lines(text, rows):
    """The last |rows| lines of |text| as a terminal shows them, the one the
    cursor stands on included."""
    return "\r\n".join(text.split("\r\n")[-rows:]) if rows else ""


def since_clear(shown):
    return shown.getvalue()[shown.getvalue().rindex(CLEAR) + len(CLEAR):]


def before_cursor_line(text, line):
    """|text| with |line| put above the line the cursor stands on."""
    cut = text.rfind("\r\n") + 2
    return text[:cut] + line + "\r\n" + text[cut:]


def wait_places(editor):
    """Where the game waits, how it gets there, what is typed there (a
    line editor keeps a half-typed line; the terminal's own line is not
    the game's to draw), and the keys that then answer the wait with what
    they bring."""
    half = editor != "none"

    def to_the_weapon_menu(child, typed):
        to_the_menu(child, "")
        child.send("в\r")
        child.expect_exact("5) -Пусто-\r\n")
        type_there(child, typed)

    return [
        ("pause", to_the_pause, "", "q", MENU_END),
        ("battle menu", to_the_menu, "а" * half, "\r" if half else "а\r",
         "Сторвен бьёт"),
        ("weapon menu", to_the_weapon_menu, "1" * half, "\r" if half else "1\r",
         "Этот слот пока пуст."),
        ("prompt", to_the_prompt_after_a_line, "пос" * half,
         "мотри ключ\r" if half else "посмотри ключ\r", NOTHING_HERE),
    ]


def kept_and_edited(since, typed, editor, where):
    """What the game keeps of the screen, and the line a line editor draws
    itself under it."""
    if editor == "none" or where == "pause":
        return since, ""
    cut = since.rfind("\r\n") + 2
    return since[:cut], since[cut:]


def waiting_games(binary, editor):
    """At each kind of wait in turn: where, the game waiting there, what it
    has shown, what it keeps of its screen and the line an editor draws
    under it. The wait is answered, and the game ended, after each."""
    for where, reach, typed, answer, answered in wait_places(editor):
        game = Game(binary)
        child = game.child
        child.logfile_read = shown = io.StringIO()
        reach(child, typed)
        assert quiet(child), "%s: the game must wait" % where
        kept, edited = kept_and_edited(since_clear(shown), typed, editor, where)
        yield where, game, shown, kept, edited
        child.send(answer)
        child.expect_exact(answered)
        child.sendcontrol("c")
        game.finish(130)


def test_a_resize_draws_the_screen_again(binary, editor):
    """A resized window gets the screen drawn again as the terminal of that
    size shows it, at each kind of wait, the half-typed line under it; the
    first size narrower than the game's lines adds the hint above the line
    the player is at, and back at the first size all of it is there."""
    problems = []
    for where, game, shown, kept, edited in waiting_games(binary, editor):
        child = game.child
        for rows, columns in ((30, 90), (12, 40), (LINES, COLUMNS)):
            if columns < 80 and NARROW not in kept:
                kept = before_cursor_line(kept, NARROW)
            resize(game.terminal, rows, columns)
            drawn = CLEAR + last_lines(kept, rows)
            i = child.expect_exact([drawn, pexpect.TIMEOUT], timeout=5)
            if i != 0 or child.before:
                problems.append("%s, %dx%d: %r" % (where, columns, rows,
                                                   child.before[-300:]))
                break
            # The editor breaks its line where the window does, a space
            # there perhaps left out.
            line = "".join((" ?" if c == " " else re.escape(c)) + r"[\r\n]*"
                           for c in edited)
            if edited and child.expect([line, pexpect.TIMEOUT], timeout=5):
                problems.append("%s, %dx%d: the line not drawn: %r" % (
                    where, columns, rows, child.before[-300:]))
                break
            if not quiet(child):
                problems.append("%s, %dx%d: more drawn" % (where, columns, rows))
    return problems


def test_several_resizes_in_a_row_draw_the_last_size(binary, editor):
    """A window dragged to its size: once the resizes stop, the screen
    stands drawn as the last size shows it, and nothing follows."""
    problems = []
    for where, game, shown, kept, edited in waiting_games(binary, editor):
        child = game.child
        sizes = [(20 + n, 80 + n) for n in range(0, 30, 3)]
        for rows, columns in sizes:
            resize(game.terminal, rows, columns)
        rows = sizes[-1][0]
        drawn = CLEAR + last_lines(kept, rows) + edited
        # Drawn once or more while the resizes came; the last draw counts.
        while not quiet(child):
            child.expect(r"(?s).+")
        last = since_clear(shown)
        if CLEAR + last != drawn:
            problems.append("%s: %r" % (where, last[-300:]))
    return problems


@needs_editor
def test_ctrl_l_draws_the_screen_again(binary):
    """Ctrl-L at the prompt clears the screen and draws all the game keeps
    of it, then the prompt with the half-typed line, which goes on."""
    game = Game(binary)
    child = game.child
    child.logfile_read = shown = io.StringIO()
    to_the_prompt_after_a_line(child, "пос")
    assert quiet(child), "the prompt must wait"
    kept, edited = kept_and_edited(since_clear(shown), "пос", "readline", "prompt")
    assert edited == PROMPT + "пос", edited
    child.sendcontrol("l")
    child.expect_exact(CLEAR + kept)
    assert child.before == "", child.before
    child.expect_exact(edited)
    assert quiet(child), "the prompt must wait"
    child.send("мотри ключ\r")
    child.expect_exact(NOTHING_HERE)
    child.sendeof()
    game.finish(0)


def recalled_lines(binary, journal, expected):
    """Problems, should Up at the first prompt of |journal| taken up not
    bring back each of |expected| in turn, or Enter not run the last."""
    work = tempfile.mkdtemp(prefix="pobeg-recall-")
    path = os.path.join(work, "journal.txt")
    with open(path, "w") as f:
        f.write(journal)
    command = " ".join(shlex.quote(a) for a in (
        "env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm",
        "XDG_STATE_HOME=" + os.path.join(work, "state"), binary, "--continue", path))
    problems = []
    try:
        with Pane(command) as pane:
            pane.wait_until(lambda s: s.rstrip().endswith(PROMPT.rstrip()), "the prompt")
            for line in expected:
                pane.send_keys("Up")
                try:
                    pane.wait_until(lambda s: s.rstrip().split("\n")[-1] == PROMPT + line,
                                    repr(line))
                except AssertionError as e:
                    problems.append(str(e))
                    break
            before = pane.screen()
            pane.send_keys("Enter")
            pane.wait_until(lambda s: s != before and s.rstrip().endswith(PROMPT.rstrip()),
                            "the next prompt")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems


@needs_editor
def test_up_after_continue_recalls_the_games_commands(binary):
    """The command lines of a game taken up come back at Up, the last one
    first, as if typed; battle keys and weapon numbers are no command lines."""
    journal = (walks.OPENING_WIN + "посмотри ключ\n" + "иди вперёд\n" + "в\n1\n"
               + walks.PUNCH * 5 + "иди налево\n")
    # Up at the oldest line leaves it there.
    return recalled_lines(binary, journal,
                          ["иди налево", "иди вперёд", "посмотри ключ", "посмотри ключ"])


@needs_editor
def test_up_after_continue_of_a_lost_battle(binary):
    """A game lost in a battle is taken up before the command that led into
    it: Up starts at the command before that one."""
    # Five kicks lose the battle: the journal ends where the game does.
    journal = walks.LOST_BATTLE[:walks.LOST_BATTLE.rindex(walks.KICK * 3 + "выход\n")]
    return recalled_lines(binary, journal,
                          ["иди вперед", "иди направо", "иди вперед", "иди вперед"])


@needs_editor
def test_the_battle_line_is_edited(binary):
    """At the battle menu and the weapon menu the line editor edits the
    line, with no history to recall: the key is the edited line's first
    character, and no key's escape sequence shows raw."""
    game = Game(binary)
    child = game.child
    child.logfile_read = shown = io.StringIO()
    to_the_prompt(child, "")
    child.send("посмотри ключ\r")   # a command line Up could bring
    child.expect_exact(NOTHING_HERE)
    child.expect_exact(PROMPT)
    child.send("иди вперёд\r")
    child.expect_exact(GUARD)
    child.expect_exact(PAUSE)
    child.send("x")
    child.expect_exact(MENU_END)
    # Each line, edited, is в: the weapon menu, which costs no turn.
    # (What follows в on its line would be the menu's answer.)
    lines = [
        "вx" + LEFT + DELETE,
        "x" + HOME + DELETE + "в",
        "yв" + HOME + RIGHT + BACKSPACE,
        "вx" + HOME + END + BACKSPACE,
        "в" + UP + "\x1b[B",
        UP + "в",
    ]
    problems = []
    for keys in lines:
        child.send(keys + "\r")
        if child.expect_exact(["Чем хочешь вооружиться?", PAUSE]) != 0:
            problems.append("%r: not the weapon menu" % keys)
            child.send("x")
            child.expect_exact(MENU_END)
            continue
        child.expect_exact("5) -Пусто-\r\n")
        child.send("7" + BACKSPACE + "1" + LEFT + "\r")
        if child.expect_exact(["Теперь ты вооружён: заточка", PAUSE]) != 0:
            problems.append("%r: the number was not edited" % keys)
        child.expect_exact(PAUSE)
        child.send("x")
        child.expect_exact(MENU_END)
    # The first character is the key, the rest goes.
    child.send("xб" + LEFT + BACKSPACE + "\r")
    child.expect_exact("ногой")
    if "^[" in shown.getvalue():
        problems.append("an escape sequence shown raw")
    child.sendcontrol("c")
    game.finish(130)
    return problems


def test_ctrl_d_at_a_pause_ends_the_game(binary):
    """Ctrl-D at a pause ends the input as at the prompt: the farewell on a
    line of its own, and the journal holds the game to be taken up."""
    problems = []
    for typed in ([], ["а\r"]):
        state = tempfile.mkdtemp(prefix="pobeg-eof-pause-")
        game = Game(binary, env=dict(ENV, XDG_STATE_HOME=state))
        child = game.child
        child.expect_exact(PAUSE)
        for line in typed:
            child.send("x")
            child.expect_exact(MENU_END)
            child.send(line)
            child.expect_exact(PAUSE)
        assert quiet(child), "the pause must wait"
        child.sendeof()
        last = game.finish(0)
        if not re.fullmatch(r"\r\n" + FAREWELL, last):
            problems.append("%r: %r" % (typed, last))
        with open(os.path.join(state, "pobeg", "journal.txt")) as f:
            journal = f.read()
        if journal != "".join(typed).replace("\r", "\n"):
            problems.append("%r: journal %r" % (typed, journal))
        shutil.rmtree(state, ignore_errors=True)
    return problems


def narrow_start(binary, arguments=()):
    """The game started in a window of 40 columns and 12 rows."""
    command = ["sh", "-c", 'stty cols 40 rows 12; exec "$0" "$@"', binary, *arguments]
    terminal = Terminal(command, dict(ENV, XDG_STATE_HOME=tempfile.mkdtemp()))
    pid = terminal.process.pid
    return terminal, terminal.screen(lambda: pid)


def test_a_narrow_window_is_told_once(binary):
    """Started at 40 columns: the hint, on a line of its own, said again
    under the first view that a clear put in its place; not said again when
    the window narrows once more. --plain needs no hint."""
    terminal, child = narrow_start(binary)
    try:
        child.expect_exact(NARROW + "\r\n")
        child.expect_exact(CLEAR)
        child.expect_exact("Сторвен готовится к бою.\r\n" + NARROW + "\r\nДля продолжения")
        child.expect_exact(PAUSE)
        assert quiet(child), "the pause must wait"
        child.send("x")
        child.expect_exact(MENU_END)
        for rows, columns in ((40, 100), (12, 40)):
            assert quiet(child), "the battle menu must wait"
            resize(terminal, rows, columns)
            child.expect_exact(CLEAR)
            while not quiet(child):
                child.expect(r"(?s).+")
            assert NARROW not in child.before, "said twice"
    finally:
        terminal.close()
    terminal, child = narrow_start(binary, ["--plain"])
    try:
        child.expect_exact(PAUSE)
        assert quiet(child) and NARROW not in child.before, child.before
    finally:
        terminal.close()


def test_a_window_resized_narrow_is_told_once(binary):
    """A window narrowed during the game: the hint above the line the player
    is at, once."""
    game = Game(binary)
    child = game.child
    child.expect_exact(PAUSE)
    child.send("x")
    child.expect_exact(MENU_END)
    assert quiet(child), "the battle menu must wait"
    resize(game.terminal, 12, 40)
    child.expect_exact(CLEAR)
    child.expect_exact("б) Ударить ногой.\r\nв) Сменить оружие.\r\n" + NARROW + "\r\n")
    assert quiet(child), "the battle menu must wait"
    child.send("а\r")
    child.expect_exact(PAUSE)
    child.send("x")   # the screen cleared, the hint with it
    child.expect_exact(MENU_END)
    child.logfile_read = shown = io.StringIO()
    for rows, columns in ((LINES, COLUMNS), (12, 40)):
        assert quiet(child), "the battle menu must wait"
        resize(game.terminal, rows, columns)
        child.expect_exact(CLEAR)
        while not quiet(child):
            child.expect(r"(?s).+")
    assert NARROW not in shown.getvalue(), "said twice"
    child.sendcontrol("c")
    game.finish(130)


def test_a_narrow_window_is_told_where_errors_go(binary):
    """With the error stream in a file, the hint goes there, once, and the
    screen drawn again for the resize has none of it."""
    work = tempfile.mkdtemp(prefix="pobeg-narrow-")
    errors = os.path.join(work, "errors")
    game = Game(binary, errors=errors)
    child = game.child
    child.expect_exact(PAUSE)
    child.send("x")
    child.expect_exact(MENU_END)
    child.logfile_read = shown = io.StringIO()
    for rows, columns in ((12, 40), (LINES, COLUMNS), (12, 40)):
        assert quiet(child), "the battle menu must wait"
        resize(game.terminal, rows, columns)
        child.expect_exact(CLEAR + "Сторвен: 60 ЕЗ")
        child.expect_exact(MENU_END)
    assert quiet(child), "the battle menu must wait"
    child.sendcontrol("c")
    game.finish(130)
    with open(errors, encoding="utf-8") as f:
        said = f.read()
    shutil.rmtree(work, ignore_errors=True)
    assert said.count(NARROW) == 1 and NARROW not in shown.getvalue(), (said, shown.getvalue())


@needs_editor
def test_tab_completes_nothing(binary):
    """Tab is a character like any other: no file name is completed, not
    even one that would make the line a move."""
    work = tempfile.mkdtemp(prefix="pobeg-tab-")
    open(os.path.join(work, "вперед"), "w").close()
    game = Game(binary, cwd=work)
    child = game.child
    win_opening(child, list("abcdefghij"))
    child.send("иди вп\t\r")
    i = child.expect_exact(["Не знаю я такого направления", GUARD])
    assert i == 0, "Tab completed a file name"
    child.expect_exact(PROMPT)
    child.sendeof()
    game.finish(0)
    shutil.rmtree(work, ignore_errors=True)


# The player's own settings for this game, as each editor has them: the
# inputrc section for the application pobeg, the editrc lines for the
# program pobeg. Each makes Ctrl-T type a whole command.
EDITOR_SETTINGS = {
    "readline": ("INPUTRC", '$if pobeg\n"\\C-t": "иди назад"\n$endif\n'),
    "libedit": ("EDITRC", 'pobeg:bind -s ^T "иди назад"\n'),
}


@needs_editor
def test_the_players_editor_settings_for_pobeg_apply(binary, editor):
    variable, settings = EDITOR_SETTINGS[editor]
    work = tempfile.mkdtemp(prefix="pobeg-settings-")
    path = os.path.join(work, "settings")
    with open(path, "w") as f:
        f.write(settings)
    game = Game(binary, env=dict(ENV, **{variable: path}))
    child = game.child
    win_opening(child, list("abcdefghij"))
    child.sendcontrol("t")
    child.send("\r")
    i = child.expect_exact([texts.NO_WAY, PROMPT])
    assert i == 0, "%s for pobeg did not apply: %r" % (variable, child.before)
    child.expect_exact(PROMPT)
    child.sendeof()
    game.finish(0)
    shutil.rmtree(work, ignore_errors=True)


@needs_editor
def test_history_keeps_a_thousand_lines(binary):
    """The first of a thousand lines typed is still there to recall."""
    game = Game(binary)
    child = game.child
    win_opening(child, list("abcdefghij"))
    child.send("иди назад\r")
    child.expect_exact(texts.NO_WAY)
    child.expect_exact(PROMPT)
    for _ in range(999):
        child.send("посмотри ключ\r")
        child.expect_exact(NOTHING_HERE)
        child.expect_exact(PROMPT)
    child.send(UP * 1000 + "\r")
    i = child.expect_exact([texts.NO_WAY, NOTHING_HERE])
    assert i == 0, "the first line is gone from the history"
    child.expect_exact(PROMPT)
    child.sendeof()
    game.finish(0)


# A journal that takes the game up at the prompt: the opening battle won,
# then a line that leads to no pause.
AT_THE_PROMPT = "а\n" * 4 + "посмотри ключ\n"


@needs_editor
def test_a_redrawn_line_shows_the_prompt_alone(binary):
    """Ctrl-L draws the screen again as it stood, the line being edited
    under it: the editor was handed the prompt and nothing before it, both
    when the screen was written in one piece (the first prompt of a game
    taken up) and line by line (the prompts after it)."""
    work = tempfile.mkdtemp(prefix="pobeg-redraw-")
    journal = os.path.join(work, "journal.txt")
    with open(journal, "w") as f:
        f.write(AT_THE_PROMPT)
    command = " ".join(shlex.quote(a) for a in (
        "env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm",
        "XDG_STATE_HOME=" + os.path.join(work, "state"),
        binary, "--continue", journal))
    typed = PROMPT + "иди"
    problems = []
    with Pane(command) as pane:
        for turn in ("first prompt", "next prompt"):
            pane.wait_until(lambda s: s.rstrip().endswith(PROMPT.rstrip()), "the prompt")
            pane.type("иди")
            screen = pane.wait_until(lambda s: s.rstrip().endswith(typed), "the typed line")
            last = screen.rstrip().split("\n")[-1].rstrip()
            if last != typed:
                problems.append("%s: the prompt shares its line: %r" % (turn, last))
            before = [line.rstrip() for line in screen.rstrip().split("\n")]
            pane.send_keys("C-l")
            # The editor draws the prompt and the line after the screen,
            # perhaps in more than one piece: the whole line is waited for.
            screen = pane.wait_until(
                lambda s: s.rstrip().endswith(typed), "the line drawn again")
            shown = [line.rstrip() for line in screen.rstrip().split("\n")]
            if shown != before or shown.count("Камера.") != 1:
                problems.append("%s: after Ctrl-L %r, not %r" % (turn, shown, before))
            pane.send_keys("Enter")
            pane.wait_for("Не знаю я такого направления")
    shutil.rmtree(work, ignore_errors=True)
    return problems


def test_output_at_a_terminal_is_shown_line_by_line(binary):
    """At a terminal each line is shown as soon as it is written, even when
    the input comes from a file and the game never waits for it. Here the
    game is held up writing its transcript to a pipe nobody reads yet: the
    lines before must be on the screen meanwhile."""
    work = tempfile.mkdtemp(prefix="pobeg-lines-")
    script = os.path.join(work, "script")
    with open(script, "w") as f:
        f.write("а\n" * 4 + "иди назад\n" * 30)  # far more than the pipe holds
    transcript = os.path.join(work, "transcript")
    os.mkfifo(transcript)
    reader = os.open(transcript, os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(reader, F_SETPIPE_SZ, 4096)  # the least a pipe holds
    child = spawn("/bin/sh", ["-c", 'exec "$0" --transcript "$1" < "$2"',
                              binary, transcript, script], ENV)
    kept = []

    def read_transcript():
        os.set_blocking(reader, True)
        while True:
            piece = os.read(reader, 1 << 16)
            if not piece:
                break
            kept.append(piece)

    try:
        # The first round of the battle, written after the game read its
        # input for the first time.
        i = child.expect_exact(["Сторвен бьёт Зомби-сокамерника кулаком", pexpect.TIMEOUT])
        problem = [] if i == 0 else ["the lines written so far are not shown: %r"
                                     % child.before[-300:]]
    finally:
        drain = threading.Thread(target=read_transcript)
        drain.start()
        child.expect(pexpect.EOF)
        child.terminal.close()
        drain.join()
        os.close(reader)
    assert child.terminal.process.returncode == 0
    text = b"".join(kept).decode("utf-8")
    assert text.endswith(texts.NO_WAY + "\n" + PROMPT + "\n"), text[-200:]
    shutil.rmtree(work, ignore_errors=True)
    return problem


def test_a_message_a_clear_took_is_said_again_as_the_game_ends(binary):
    """Input from a file, nothing waited for: the transcript fails, the next
    screen clears its message away, and the game ends at the end of input.
    The message is said again under the last screen, where it is read."""
    work = tempfile.mkdtemp(prefix="pobeg-said-again-")
    script = os.path.join(work, "script")
    with open(script, "w") as f:
        f.write("а\n")  # one round, then the next round's screen
    transcript = os.path.join(work, "transcript")
    # No byte may go to any file: the transcript's first write fails.
    child = spawn("/bin/sh", ["-c", 'ulimit -f 0; trap "" XFSZ; '
                              'exec "$0" --transcript "$1" < "$2"',
                              binary, transcript, script], ENV)
    try:
        child.expect(pexpect.EOF)
    finally:
        child.terminal.close()
    shown = child.before
    shutil.rmtree(work, ignore_errors=True)
    assert child.terminal.process.returncode == 0
    assert "больше не пишется" in shown[:shown.rfind(CLEAR)], shown[-300:]
    last = shown[shown.rfind(CLEAR):]
    assert "Сторвен: " in last and "больше не пишется" in last, last


def test_a_pause_after_the_input_ended_mid_line_does_not_wait(binary):
    """Ctrl-D after a half-typed line hands that line over, a second Ctrl-D
    ends the input: the line plays, and the pause it leads to waits for no
    key, which could never come. Without a line editor: its output goes to
    a file."""
    work = tempfile.mkdtemp(prefix="pobeg-ended-")
    journal = os.path.join(work, "journal.txt")
    with open(journal, "w") as f:
        f.write(AT_THE_PROMPT)
    out_path = os.path.join(work, "out")
    env = dict(ENV, XDG_STATE_HOME=os.path.join(work, "state"))
    with open(out_path, "wb") as out:
        terminal = Terminal([binary, "--continue", journal], env, stdout=out)
    child = terminal.screen(lambda: terminal.process.pid)
    try:
        child.send("иди вперед\x04\x04")
        status = terminal.process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        status = None
    finally:
        terminal.close()
    with open(out_path, encoding="utf-8") as f:
        shown = f.read()
    shutil.rmtree(work, ignore_errors=True)
    assert status == 0, "the game waited at the pause (status %s)" % status
    assert GUARD in shown and shown.endswith(MENU_END.replace("\r", "") + "\n"), shown[-300:]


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
        i = child.expect_exact([texts.NO_WAY, PROMPT])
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
        # A test fails by an assertion or by the problems it returns.
        if "editor" in test.__code__.co_varnames[:test.__code__.co_argcount]:
            return test(binary, editor)
        return test(binary)
    return run


SCENARIOS = [(name[len("test_"):], scenario(test)) for name, test in list(globals().items())
             if name.startswith("test_")]

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
