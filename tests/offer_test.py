"""The offer of a kept game at a terminal: however a game stopped, a plain
start first tells where it stands and waits for an answer, and each answer
does what it says to both journals. `--new` and pipes offer nothing.

Every game here keeps its state in a temporary folder (XDG_STATE_HOME).
Where a game stands is the model's: the game played on the journal as it is
taken up.

Usage: python3 offer_test.py [--list | --scenario NAME] PATH_TO_POBEG
"""
import os
import shutil
import signal
import subprocess
import sys
import time

import pexpect

from pobeg_testing import model, scenarios, texts, waiting
from pobeg_testing.state import state_env, work_folder
from pobeg_testing.terminal import MENU_END, PAUSE, PROMPT, TIMEOUT, Game, Terminal
from pobeg_testing.tmux import Pane
from pobeg_testing.walks import FULL_WALK, KICK, OPENING_WIN, PUNCH

CLEAR = "\x1b[H\x1b[2J"
KEPT = texts.OFFER_KEPT
KEYS = texts.OFFER_KEYS
HINT = texts.OFFER_HINT
FAREWELL = texts.FAREWELL
PREVIOUS = PUNCH * 2   # a game played before, kept as the previous one

GUARD_WON = OPENING_WIN + "иди вперёд\n" + PUNCH * 7
AT_PROMPT = GUARD_WON + "иди налево\n"
IN_BATTLE = OPENING_WIN + "иди вперёд\n" + PUNCH * 2
BATTLE_BEGUN = OPENING_WIN + "иди вперёд\n"   # its first pause


def consumed(text):
    """The part of |text| the model's game reads before it ends."""
    con, _, _ = model.run_game(text.encode("utf-8"))
    return text[:con.pos]


LOST = consumed(GUARD_WON + "иди направо\nиди вперед\nиди налево\n" + KICK * 30)
BEFORE_LOST = LOST[:LOST.rindex("иди налево\n")]


def where(taken_up):
    """The offer's line of where the game of |taken_up| stands: the room and
    health of the model's hero, and a battle going on."""
    _, game, _ = model.run_game(taken_up.encode("utf-8"))
    hero = game.Hero
    line = "Помещение: %s Здоровье Сторвена: %d ЕЗ." % (hero.room.title, hero.health)
    return line + (" Идёт бой." if hero.room.occupant is not None else "")


def offer(taken_up):
    return CLEAR + KEPT + "\r\n" + where(taken_up) + "\r\n\r\n" + KEYS + "\r\n"


class Folder:
    """A state folder and the journals in it."""

    def __init__(self, work, name="state"):
        self.state = os.path.join(work, name)
        self.path = os.path.join(self.state, "pobeg")

    def file(self, name):
        return os.path.join(self.path, name)

    def put(self, name, text):
        os.makedirs(self.path, mode=0o700, exist_ok=True)
        with open(self.file(name), "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(self.file(name), 0o600)

    def games(self):
        """Both journals (None for one that is not there), and whether
        anything but them and the lock stands in the folder."""
        found = {}
        for name in ("journal.txt", "previous-journal.txt"):
            try:
                with open(self.file(name), encoding="utf-8") as f:
                    found[name] = f.read()
            except FileNotFoundError:
                found[name] = None
        others = set(os.listdir(self.path)) - {"journal.txt", "previous-journal.txt", "lock"}
        return found["journal.txt"], found["previous-journal.txt"], sorted(others)

    def start(self, args=(), errors=None):
        return Game(BINARY, env=state_env(self.state), arguments=list(args), errors=errors)


def play(child, lines):
    """Types each line, a key at every pause, until the game waits for the
    next line at its prompt or battle menu."""
    for line in lines.splitlines():
        child.send(line + "\r")
        while child.expect_exact([PAUSE, PROMPT, MENU_END]) == 0:
            child.send("x")


def shown_until_it_waits(child):
    """All the game writes from now until it waits for the player with
    nothing more to write."""
    out = child.buffer
    child.buffer = ""
    deadline = time.monotonic() + TIMEOUT
    while True:
        waits = child.waits()
        try:
            out += child.read_nonblocking(1 << 16, timeout=0 if waits else 0.05)
            continue
        except pexpect.TIMEOUT:
            if waits:
                return out
        assert time.monotonic() < deadline, "the game never waited: %r" % out[-300:]


def first_start(folder):
    """A game in a folder with no journal: nothing is offered."""
    game = folder.start()
    game.child.expect_exact(PAUSE)
    assert KEPT not in game.child.before
    game.child.send("x")
    game.child.expect_exact(MENU_END)
    return game


def kill9(game):
    game.signal(signal.SIGKILL)
    game.child.expect_exact("status=%d" % (128 + signal.SIGKILL))
    game.close()


# Each way a game stops: how it is played there and stopped, the journal it
# leaves, and the journal as it is taken up.
def stop_killed_at_the_prompt(game):
    play(game.child, AT_PROMPT)
    kill9(game)
    return AT_PROMPT, AT_PROMPT


def stop_killed_in_a_battle(game):
    play(game.child, IN_BATTLE)
    kill9(game)
    return IN_BATTLE, IN_BATTLE


def stop_killed_at_a_pause(game):
    play(game.child, OPENING_WIN)
    game.child.send("иди вперёд\r")
    game.child.expect_exact("Сторвен готовится к бою.")
    game.child.expect_exact(PAUSE)
    kill9(game)
    return BATTLE_BEGUN, BATTLE_BEGUN


def stop_hung_up(game):
    play(game.child, GUARD_WON)
    game.signal(signal.SIGHUP)
    game.finish(128 + signal.SIGHUP)
    return GUARD_WON, GUARD_WON


def stop_by_the_quit_word(game):
    play(game.child, AT_PROMPT)
    game.child.send("выход\r")
    game.finish(0)
    return AT_PROMPT + "выход\n", AT_PROMPT


def stop_by_a_defeat(game):
    play(game.child, LOST[:-len(KICK)])
    game.child.send(KICK.rstrip("\n") + "\r")
    shown = ""
    while game.child.expect_exact([PAUSE, "status=0"]) == 0:
        shown += game.child.before
        game.child.send("x")
    assert "Ты проиграл. Конец игры." in shown, shown
    game.child.expect(pexpect.EOF)
    game.close()
    return LOST, BEFORE_LOST


def stop_by_ctrl_d(game):
    play(game.child, IN_BATTLE)
    game.child.sendeof()
    game.finish(0)
    return IN_BATTLE, IN_BATTLE


STOPS = [stop_killed_at_the_prompt, stop_killed_in_a_battle, stop_killed_at_a_pause,
         stop_hung_up, stop_by_the_quit_word, stop_by_a_defeat, stop_by_ctrl_d]


def stop_scenario(stop):
    """A game stopped so, then a plain start: the offer, where the journal
    has the game. Enter takes it up exactly as --continue does, and the
    journals end as after --continue: the previous one untouched."""
    def run(_):
        with work_folder() as work:
            folder = Folder(work)
            folder.put("previous-journal.txt", PREVIOUS)
            journal, taken_up = stop(first_start(folder))
            assert folder.games() == (journal, PREVIOUS, []), folder.games()
            # The same folder, for --continue to take the game up there.
            twin = Folder(work, "twin")
            shutil.copytree(folder.state, twin.state)

            game = folder.start()
            child = game.child
            child.expect_exact(offer(taken_up))
            assert shown_until_it_waits(child) == "", "more after the offer"
            assert folder.games() == (journal, PREVIOUS, []), "changed by the offer"
            child.send("\r")
            resumed = shown_until_it_waits(child)

            expected = twin.start(["--continue"])
            expected.child.expect_exact(CLEAR)   # the game has started
            continued = CLEAR + shown_until_it_waits(expected.child)
            expected.signal(signal.SIGHUP)
            expected.finish(128 + signal.SIGHUP)
            problems = []
            if resumed != continued:
                problems.append("taken up as %r,\n  not as --continue does: %r"
                                % (resumed[-500:], continued[-500:]))
            game.signal(signal.SIGHUP)
            game.finish(128 + signal.SIGHUP)
            if folder.games() != (taken_up, PREVIOUS, []):
                problems.append("journals %r" % (folder.games(),))
            if folder.games() != twin.games():
                problems.append("not as --continue left them: %r" % (twin.games(),))
            return problems
    return run


def offered(folder, args=(), errors=None):
    """A plain start in |folder|, its game kept there killed in a battle:
    the game, once its offer waits."""
    folder.put("journal.txt", IN_BATTLE)
    folder.put("previous-journal.txt", PREVIOUS)
    game = folder.start(args, errors)
    game.child.expect_exact(offer(IN_BATTLE))
    return game


def test_new_game_keys(_):
    """н, n and N: a new game at once, the offered one the previous game."""
    problems = []
    for key in ("н", "Н", "n", "N"):
        with work_folder() as work:
            folder = Folder(work)
            game = offered(folder)
            child = game.child
            child.send(key)
            child.expect_exact(CLEAR)   # the opening's first view
            child.expect_exact("Зомби издаёт рёв")
            child.expect_exact(PAUSE)
            if KEPT in child.before:
                problems.append("%s: %r" % (key, child.before))
            child.send("x")
            child.expect_exact(MENU_END)
            play(child, PUNCH)
            game.signal(signal.SIGHUP)
            game.finish(128 + signal.SIGHUP)
            if folder.games() != (PUNCH, IN_BATTLE, []):
                problems.append("%s: journals %r" % (key, folder.games()))
    return problems


def test_other_keys_leave_the_offer(_):
    """Any other key changes nothing: the offer stays on the screen, and the
    keys that answer it are told once, under it. Enter then answers."""
    with work_folder() as work:
        folder = Folder(work)
        game = offered(folder)
        child = game.child
        before = folder.games()
        told = []
        for key in ("x", "\x1b[A", " ", "ж", "\x1b", "0", "\x0c"):
            child.send(key)
            told.append(shown_until_it_waits(child))
        assert told == [HINT + "\r\n"] + [""] * 6, told
        assert folder.games() == before
        child.send("\r")
        child.expect_exact(CLEAR)
        child.expect_exact(PAUSE)   # after the key the journal ends with
        child.send("x")
        child.expect_exact(MENU_END)
        child.sendeof()
        game.finish(0)
        assert folder.games() == (IN_BATTLE, PREVIOUS, []), folder.games()


def test_leaving_at_the_offer(_):
    """Ctrl-C, Ctrl-D, a hang-up or SIGTERM at the offer: the program ends,
    saying how to take the game up, and both games are as they were."""
    problems = []
    for end, status in (("ctrl-c", 128 + signal.SIGINT), ("ctrl-d", 0),
                        (signal.SIGHUP, 128 + signal.SIGHUP),
                        (signal.SIGTERM, 128 + signal.SIGTERM)):
        with work_folder() as work:
            folder = Folder(work)
            errors = os.path.join(work, "errors")
            game = offered(folder, errors=errors)
            if end == "ctrl-c":
                game.child.sendcontrol("c")
            elif end == "ctrl-d":
                game.child.sendeof()
            else:
                game.signal(end)
            last = game.finish(status)
            with open(errors, encoding="utf-8") as f:
                said = f.read()
            if said != FAREWELL + "\n":
                problems.append("%s: said %r" % (end, said))
            if last.replace("\r\n", "") not in ("", "^C"):
                problems.append("%s: shown %r" % (end, last))
            if folder.games() != (IN_BATTLE, PREVIOUS, []):
                problems.append("%s: journals %r" % (end, folder.games()))
    return problems


def test_the_terminal_gone_at_the_offer(_):
    """Started with hang-ups ignored (nohup), the game meets the end of
    input at the offer when its terminal goes: it ends as at Ctrl-D, with
    nothing more written under the offer, both games as they were."""
    with work_folder() as work:
        folder = Folder(work)
        folder.put("journal.txt", IN_BATTLE)
        folder.put("previous-journal.txt", PREVIOUS)
        shown, said = os.path.join(work, "shown"), os.path.join(work, "said")
        with open(shown, "wb") as out, open(said, "wb") as errors:
            terminal = Terminal(
                [BINARY], state_env(folder.state), stdout=out, stderr=errors,
                prepare=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        try:
            assert waiting.wait_until(terminal.process.pid), "the offer never waited"
            terminal.close_master()
            assert terminal.process.wait(TIMEOUT) == 0
        finally:
            terminal.close()
        with open(shown, encoding="utf-8") as f:
            text = f.read()
        assert text.endswith(KEPT + "\n" + where(IN_BATTLE) + "\n\n" + KEYS + "\n"), text
        with open(said, encoding="utf-8") as f:
            assert f.read() == FAREWELL + "\n"
        assert folder.games() == (IN_BATTLE, PREVIOUS, []), folder.games()


def test_new_offers_nothing(_):
    """--new: a new game at once, the kept one the previous game."""
    with work_folder() as work:
        folder = Folder(work)
        folder.put("journal.txt", IN_BATTLE)
        folder.put("previous-journal.txt", PREVIOUS)
        game = folder.start(["--new"])
        child = game.child
        child.expect_exact(PAUSE)
        assert child.before.startswith(CLEAR) and KEPT not in child.before, child.before
        assert "Зомби издаёт рёв" in child.before
        child.send("x")
        child.expect_exact(MENU_END)
        play(child, PUNCH)
        game.signal(signal.SIGHUP)
        game.finish(128 + signal.SIGHUP)
        assert folder.games() == (PUNCH, IN_BATTLE, []), folder.games()


def test_pipes_offer_nothing(_):
    """Through pipes, with a game kept: the output byte for byte as ever,
    with or without --new, and no file touched."""
    with work_folder() as work:
        folder = Folder(work)
        folder.put("journal.txt", IN_BATTLE)
        folder.put("previous-journal.txt", PREVIOUS)
        for args in ([], ["--new"]):
            p = subprocess.run([BINARY] + args, input=FULL_WALK.encode(),
                               capture_output=True, env=state_env(folder.state),
                               timeout=TIMEOUT)
            assert (p.stdout, p.returncode) == model.play(FULL_WALK.encode()), args
            assert p.stderr == b"", (args, p.stderr)
            assert folder.games() == (IN_BATTLE, PREVIOUS, []), (args, folder.games())


def test_a_journal_of_no_game_is_not_offered(_):
    """A journal that cannot be taken up (not UTF-8, or its game ends before
    it does) is no game to offer: a new game, the journal put aside as
    ever."""
    for journal in ("а\n\udcff\n", OPENING_WIN + "выход\nиди вперед\n"):
        with work_folder() as work:
            folder = Folder(work)
            os.makedirs(folder.path, mode=0o700)
            with open(folder.file("journal.txt"), "wb") as f:
                f.write(journal.encode("utf-8", "surrogateescape"))
            os.chmod(folder.file("journal.txt"), 0o600)
            game = folder.start()
            game.child.expect_exact(PAUSE)
            assert KEPT not in game.child.before, repr(journal)
            game.child.send("x")
            game.child.expect_exact(MENU_END)
            play(game.child, PUNCH)
            game.signal(signal.SIGHUP)
            game.finish(128 + signal.SIGHUP)
            with open(folder.file("previous-journal.txt"), "rb") as f:
                assert f.read() == journal.encode("utf-8", "surrogateescape")


def test_the_offer_in_the_plain_view(_):
    """--plain: a blank line instead of the clear, the offer as ever."""
    with work_folder() as work:
        folder = Folder(work)
        folder.put("journal.txt", AT_PROMPT)
        game = folder.start(["--plain"])
        child = game.child
        child.expect_exact(KEYS + "\r\n")
        assert child.before == "\r\n" + KEPT + "\r\n" + where(AT_PROMPT) + "\r\n\r\n", \
            child.before
        child.send("\r")
        child.expect_exact("Выходы: ")
        child.expect_exact(PROMPT)
        assert CLEAR not in child.before
        child.sendeof()
        game.finish(0)


def test_the_offer_on_an_80_column_screen(_):
    """As a terminal of 80 columns shows it: each line of its own, none
    broken, the keys told under it."""
    if shutil.which("tmux") is None:
        raise scenarios.Skip("no tmux")
    with work_folder() as work:
        folder = Folder(work)
        folder.put("journal.txt", BATTLE_BEGUN)
        command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm XDG_STATE_HOME=%s %s" % (
            folder.state, BINARY)
        with Pane(command, width=80, height=24) as pane:
            pane.wait_for(KEYS)
            pane.type("q")
            screen = pane.wait_for(HINT)
            lines = [line.rstrip() for line in screen.rstrip().split("\n")]
            assert lines == [KEPT, where(BATTLE_BEGUN), "", KEYS, HINT], lines
            pane.send_keys("Enter")
            pane.wait_for("Сторвен готовится к бою.")


SCENARIOS = [(stop.__name__, stop_scenario(stop)) for stop in STOPS]
SCENARIOS += [(name[len("test_"):], test) for name, test in list(globals().items())
              if name.startswith("test_")]
BINARY = None


def arguments(args):
    global BINARY
    BINARY = os.path.abspath(scenarios.exactly(1, args)[0])
    return BINARY


if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
