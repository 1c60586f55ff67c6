"""A player never loses a game: the journal and --continue, the transcript
and the plain view, on the built game, against the model of the game.

Every game here keeps its state in a temporary folder (XDG_STATE_HOME),
never in the real home folder.

Usage: python3 journal_test.py [--list | --scenario NAME] PATH_TO_POBEG
"""
import errno
import os
import resource
import select
import signal
import stat
import subprocess
import sys
import time

from pobeg_testing import model, scenarios, texts
from pobeg_testing.pipes import SPUN, play_through_pipes
from pobeg_testing.state import state_env, work_folder
from pobeg_testing.reasons import reason
from pobeg_testing.terminal import MENU_END, PAUSE, PROMPT, Game, Terminal, quiet
from pobeg_testing.texts import WON
from pobeg_testing.walks import FULL_WALK

TIMEOUT = 15
PUNCH, KICK = "а\n", "б\n"
OPENING = PUNCH * 4
WALK = FULL_WALK
START = WALK[:WALK.index("иди вперёд\n")]  # the walk's opening battle
FAREWELL = "pobeg --continue"


def through_pipe(binary, args, data, state):
    status, out, err = play_through_pipes([binary] + args, data,
                                          state_env(state))
    assert status != -signal.SIGXCPU, SPUN
    return out, err.decode("utf-8"), status


def files_in(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class Instrumented(model.Transcribed):
    """The model's console, noting where a game played on the first |cut|
    characters of its input as a journal is taken up by the player: at the
    first pause once the game has started on the journal's last line, or at
    the first read past the journal. It keeps the input lines with the
    output where they are read, as a transcript does."""
    cut = None

    def __init__(self, data):
        super().__init__(data)
        self.mark = None
        if self.cut is not None:
            self.last_line = self.text.rfind("\n", 0, self.cut - 1) + 1

    def _peek(self):
        if self.mark is None and self.cut is not None and self.pos >= self.cut:
            self.mark = len("".join(self.out))
        return super()._peek()

    def Pause(self):
        self.out.append(texts.PAUSE_PROMPT)
        if (self.mark is None and self.cut is not None
                and self.pos > self.last_line):
            self.mark = len("".join(self.out))
        self.out.append("\n")


def model_run(text, cut=None):
    """Plays |text| on the model; returns its console and exit status."""
    Instrumented.cut = cut
    saved = model.Console
    model.Console = Instrumented
    try:
        con, _, status = model.run_game(text.encode("utf-8"))
    finally:
        model.Console = saved
    return con, status


def one_message(err):
    """True when |err| is one message of the game's: its line, and the lines
    that go on with it indented."""
    lines = err.split("\n")
    return err.endswith("\n") and lines[0].startswith("pobeg: ") and \
        all(line.startswith("       ") for line in lines[1:-1])


def resumed_screen(resume, typed):
    """What `--continue` on the journal |resume| shows when the player then
    types |typed|: the screen of the uninterrupted game as it stood where the
    player is taken up, each line of the journal shown where it was read, as
    the terminal echoed it, and all that game shows from there."""
    con, status = model_run(resume + typed, cut=len(resume))
    shown = "".join(con.out)
    assert con.mark is not None, "the game never reads past the journal"
    left, done = "", 0
    for before, line, at in con.lines:
        if at >= len(resume):
            break
        left += shown[done:len(before)] + line
        done = len(before)
    left += shown[done:con.mark]
    start = left.rfind("\f")
    assert start >= 0
    return left[start:] + shown[con.mark:], status


def consumed(text):
    """The part of |text| the game reads before it ends."""
    con, _ = model_run(text)
    return text[:con.pos]


# How a game ended, the journal it left, where it must resume, and what the
# player types next (always into a later battle, so that the fixed
# sequence's position is checked too).
def ending_cases():
    guard = WALK[:WALK.index("иди налево\n")]  # the patrolling guard won
    quit_line = "иди к выходу\n"
    lost = consumed(OPENING + "иди вперед\n" + PUNCH * 7 +
                    "иди направо\nиди вперед\nиди налево\n" + KICK * 20)
    before_lost = lost[:lost.index("иди налево\n")]
    mid_battle = START + "иди вперёд\nв\n1\n\n" + PUNCH * 2
    return [
        ("quit word", guard + "иди налево\n" + quit_line,
         guard + "иди налево\n", WALK[len(guard + "иди налево\n"):]),
        ("quit word after a battle on the same line",
         START + "иди вперёд и выйди\n" + PUNCH * 7, START,
         WALK[len(START):]),
        ("defeat in a later battle", lost, before_lost,
         "иди налево\nв\n2\n\n" + PUNCH * 4 + "иди на юг\nвозьми ключ\n"
         "в\n5\n\nиди вперед\nиди восток\nиди направо\n" + PUNCH * 6),
        ("end of input mid-battle", mid_battle, mid_battle,
         WALK[len(mid_battle):]),
        ("end of input in the weapon menu", START + "иди вперёд\nв\n",
         START + "иди вперёд\nв\n", WALK[len(START + "иди вперёд\nв\n"):]),
    ]


def check_resume(binary, state, args, resume, typed, what):
    out, err, status = through_pipe(binary, args, typed.encode(), state)
    expected, expected_status = resumed_screen(resume, typed)
    assert WON in expected, what + ": the case plays no later battle"
    assert out.decode("utf-8") == expected, what + ": resumed differently"
    assert status == expected_status, what
    assert err == "", what + ": " + err


def test_endings_resume_where_they_should(binary, work):
    for what, journal, resume, typed in ending_cases():
        assert model_run(journal)[0].pos == len(journal), what
        path = os.path.join(work, "journal.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(journal)
        state = os.path.join(work, "state-" + str(abs(hash(what))))
        check_resume(binary, state, ["--continue", path], resume, typed, what)
        # Through pipes nothing is touched.
        with open(path, encoding="utf-8") as f:
            assert f.read() == journal, what
        assert not os.path.exists(state), what
    # A lost opening battle starts anew; the real world's zombie never wins
    # (the in-process tests weaken the hero), so the empty journal stands in.
    state = os.path.join(work, "state-none")
    empty = os.path.join(work, "empty.txt")
    open(empty, "w").close()
    out, _, _ = through_pipe(binary, ["--continue", empty], WALK.encode(), state)
    assert out == model.play(WALK.encode())[0]
    out, _, _ = through_pipe(binary, ["--continue"], WALK.encode(), state)
    assert out == model.play(WALK.encode())[0], "no journal: a new game"


def test_journals_that_cannot_be_replayed_are_refused(binary, work):
    state = os.path.join(work, "state")
    cases = [("not UTF-8", b"\xd0\xb8\xd0\xb4\xd0\xb8 \xff\n"),
             ("a journal going on after its game ended",
              (OPENING + "выход\nиди вперед\n").encode()),
             ("no such file", None)]
    for what, data in cases:
        path = os.path.join(work, "bad.txt")
        if os.path.exists(path):
            os.remove(path)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        out, err, status = through_pipe(binary, ["--continue", path],
                                        b"", state)
        assert status == 2, what
        assert out == b"", what
        assert one_message(err) and path in err, what + ": " + err
        if data is not None:
            with open(path, "rb") as f:
                assert f.read() == data, what + ": the journal was changed"


def start_at_terminal(binary, state, args=(), errors=None):
    return Game(binary, env=state_env(state), arguments=args, errors=errors)


def type_lines(child, lines, pause_key="x"):
    """Types each line, answering every pause, until the game waits for the
    next line at its prompt or battle menu."""
    for line in lines:
        child.send(line.rstrip("\n") + "\r")
        while child.expect_exact([PAUSE, PROMPT, MENU_END]) == 0:
            child.send(pause_key)


def wait_for_start(child):
    child.expect_exact(PAUSE)
    child.send("x")
    child.expect_exact(MENU_END)


def lines(text):
    return text.splitlines(keepends=True)


def test_journal_at_a_terminal(binary, work):
    state = os.path.join(work, "state")
    folder = os.path.join(state, "pobeg")
    journal = os.path.join(folder, "journal.txt")
    errors = os.path.join(work, "errors")

    # Quit at a terminal: the journal holds what was typed (no pause keys),
    # private to the player, and one line says how to go on.
    game = start_at_terminal(binary, state, errors=errors)
    child = game.child
    wait_for_start(child)
    # A quit word typed as a battle key is just a key the battle lacks.
    typed = (OPENING + "иди вперёд\n" + PUNCH * 3 + "иди к выходу\n" +
             PUNCH * 4)
    type_lines(child, lines(typed))
    child.send("выход\r")
    game.finish(0)
    assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700
    assert stat.S_IMODE(os.stat(journal).st_mode) == 0o600
    with open(journal, encoding="utf-8") as f:
        assert f.read() == typed + "выход\n"
    with open(errors, encoding="utf-8") as f:
        said = f.read()
    assert said.count("\n") == 1 and FAREWELL in said, said

    # --continue at a terminal: the quit line dropped from the journal, the
    # game taken up at the pause after the battle that its last key won, and
    # play goes on, appended to it.
    game = start_at_terminal(binary, state, ["--continue"])
    child = game.child
    while child.expect_exact([PAUSE, "Здесь лежит труп: Охранник"]) == 0:
        child.send("x")
    child.expect_exact(PROMPT)
    child.send("иди налево\r")
    child.expect_exact("Воздух здесь гуляет по стенам.")
    child.expect_exact(PROMPT)
    # A hang-up loses nothing typed.
    game.signal(signal.SIGHUP)
    game.finish(128 + signal.SIGHUP)
    with open(journal, encoding="utf-8") as f:
        kept = f.read()
    assert kept == typed + "иди налево\n"
    assert sorted(os.listdir(folder)) == ["journal.txt", "lock"]

    # A new game puts the old one aside, one level deep ...
    game = start_at_terminal(binary, state, ["--new"])
    child = game.child
    wait_for_start(child)
    type_lines(child, lines(PUNCH))
    game.signal(signal.SIGHUP)
    game.finish(128 + signal.SIGHUP)
    previous = os.path.join(folder, "previous-journal.txt")
    with open(previous, encoding="utf-8") as f:
        assert f.read() == kept
    with open(journal, encoding="utf-8") as f:
        assert f.read() == PUNCH
    # ... and continuing it swaps the two: neither game is lost.
    game = start_at_terminal(binary, state, ["--continue", previous])
    child = game.child
    child.expect_exact("Воздух здесь гуляет по стенам.")
    child.expect_exact(PROMPT)
    child.sendeof()
    game.finish(0)
    with open(journal, encoding="utf-8") as f:
        assert f.read() == kept
    with open(previous, encoding="utf-8") as f:
        assert f.read() == PUNCH
    assert stat.S_IMODE(os.stat(journal).st_mode) == 0o600

    # A journal that cannot be replayed changes nothing, at a terminal too.
    bad = os.path.join(work, "bad.txt")
    with open(bad, "w", encoding="utf-8") as f:
        f.write(OPENING + "выход\n" + OPENING)
    before = files_in(folder)
    game = start_at_terminal(binary, state, ["--continue", bad])
    child = game.child
    assert "bad.txt" in game.finish(2)
    assert files_in(folder) == before


def test_hang_up_mid_battle_resumes_exactly(binary, work):
    state = os.path.join(work, "state")
    game = start_at_terminal(binary, state)
    child = game.child
    wait_for_start(child)
    typed = OPENING + "иди вперёд\n" + PUNCH * 2
    type_lines(child, lines(typed))
    # The hang-up comes at the pause after the guard's reply to a key: the
    # key's line is in the journal all the same.
    child.send("а\r")
    child.expect_exact(PAUSE)
    typed += PUNCH
    game.signal(signal.SIGHUP)
    game.finish(128 + signal.SIGHUP)
    with open(os.path.join(state, "pobeg", "journal.txt"),
              encoding="utf-8") as f:
        assert f.read() == typed
    rest = PUNCH * 4 + WALK[WALK.index("иди налево\n"):]
    check_resume(binary, state, ["--continue"], typed, rest, "hang-up")


def killed(game):
    """kill -9: no handler runs, the terminal stays as the game left it."""
    game.signal(signal.SIGKILL)
    game.child.expect_exact("status=%d" % (128 + signal.SIGKILL))
    game.close()


def at_a_pause(child):
    """True when the game waits at a pause: one key, no Enter, moves on to
    the next battle menu (a line read would only echo it)."""
    if not quiet(child):
        return False
    child.send("x")
    child.expect_exact(MENU_END)
    return True


def test_kill_at_a_pause_resumes_at_that_pause(binary, work):
    state = os.path.join(work, "state")
    game = start_at_terminal(binary, state)
    child = game.child
    wait_for_start(child)
    type_lines(child, lines(OPENING))
    # The journal ends where a pause comes next: the battle a command line
    # led into.
    child.send("иди вперёд\r")
    child.expect_exact("Сторвен готовится к бою.")
    child.expect_exact(PAUSE)
    killed(game)
    game = start_at_terminal(binary, state, ["--continue"])
    child = game.child
    child.expect_exact("хватается за кобуру.\r\nСторвен готовится к бою.\r\n"
                       "Для продолжения " + PAUSE)
    assert at_a_pause(child), "not at the pause of the battle's start"

    # The last line read was a battle key: the pause after the guard's reply,
    # the key shown after the menu, as the terminal showed it.
    child.send("а\r")
    child.expect_exact(PAUSE)
    killed(game)
    # Taken up as it stands, the journal is appended to, not written anew.
    journal = os.path.join(state, "pobeg", "journal.txt")
    kept_as = os.stat(journal).st_ino
    for passed in (False, True):
        game = start_at_terminal(binary, state, ["--continue"])
        child = game.child
        child.expect_exact(MENU_END + "а\r\n")
        reply = child.expect_exact([PAUSE, MENU_END, PROMPT])
        assert reply == 0, "not taken up at the pause after the key"
        assert at_a_pause(child), "the pause does not wait for its key"
        if not passed:
            # Killed again past that pause, at the menu: the journal holds
            # no pause keys, so the player presses that one once more.
            killed(game)
    type_lines(child, lines(PUNCH * 6))
    game.signal(signal.SIGHUP)
    game.finish(128 + signal.SIGHUP)
    assert os.stat(journal).st_ino == kept_as
    with open(journal, encoding="utf-8") as f:
        kept = f.read()
    assert kept == OPENING + "иди вперёд\n" + PUNCH * 7, kept
    assert model_run(kept)[0].pos == len(kept)


def test_journal_write_fails_at_a_terminal(binary, work):
    """A full disk, played by a limit on the size of files the game writes,
    which ends inside a line: the game goes on without the journal, which
    keeps its whole lines only, and the line reaches the game all the same.
    SIGXFSZ is left at its default: it kills nothing."""
    state = os.path.join(work, "state")
    errors_path = os.path.join(work, "errors")
    opening = OPENING.encode()
    limit = len(opening) + 5   # "иди" is 6 bytes: 5 cut its last letter

    def full_disk():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    # Through a pipe: a file for it would be cut short by the limit too.
    errors, errors_end = os.pipe()
    try:
        terminal = Terminal([binary], state_env(state), stderr=errors_end,
                            prepare=full_disk)
    finally:
        os.close(errors_end)
    child = terminal.screen(lambda: terminal.process.pid)
    try:
        wait_for_start(child)
        type_lines(child, lines(OPENING))
        # The line reaches the game whole all the same, and so does the rest.
        child.send("иди вперёд\r")
        child.expect_exact("Сторвен готовится к бою.")
        child.expect_exact(PAUSE)
        child.send("x")
        child.expect_exact(MENU_END)
        type_lines(child, lines(PUNCH * 7))
        assert "Здесь лежит труп: Охранник" in child.before
        child.sendcontrol("c")   # nothing is kept, and nothing may say so
        assert terminal.process.wait(TIMEOUT) == -signal.SIGINT
    finally:
        terminal.close()
    with os.fdopen(errors, encoding="utf-8") as f:
        said = f.read()
    journal = os.path.join(state, "pobeg", "journal.txt")
    assert said == ('pobeg: журнал игры больше не пишется, игра идёт без него:\n'
                    '       "%s": %s\n'
                    % (journal, reason(errno.EFBIG))), said
    with open(journal, "rb") as f:
        assert f.read() == opening, "a torn line"

    # A line a kill cut short inside a character is left as it is.
    with open(journal, "ab") as f:
        f.write("иди вперёд\n".encode()[:5])
    # Through a pipe the cut line is dropped with one warning, and the game
    # is taken up from the whole lines: the pause after the opening battle.
    out, err, status = through_pipe(binary, ["--continue"], b"", state)
    expected, expected_status = resumed_screen(OPENING, "")
    assert (out.decode("utf-8"), status) == (expected, expected_status)
    assert err == ('pobeg: последняя строка журнала оборвана и отброшена, игра '
                   'продолжается без неё:\n       "%s"\n' % journal), err
    with open(journal, "rb") as f:
        assert f.read() == opening + "иди вперёд\n".encode()[:5], "changed"
    # At a terminal the journal is then written anew without it, and goes on.
    game = start_at_terminal(binary, state, ["--continue"], errors=errors_path)
    child = game.child
    while child.expect_exact([PAUSE, PROMPT]) == 0:
        child.send("x")
    child.send("иди вперёд\r")
    child.expect_exact("Сторвен готовится к бою.")
    game.signal(signal.SIGHUP)
    game.finish(128 + signal.SIGHUP)
    with open(journal, encoding="utf-8") as f:
        assert f.read() == OPENING + "иди вперёд\n"
    with open(errors_path, encoding="utf-8") as f:
        said = f.read()
    assert said.count("\n") == 3 and "оборвана" in said, said


def test_battle_key_without_line_feed_acts_at_once(binary, work):
    """Through a pipe, with neither journal nor transcript, the game answers
    a key before the rest of its line comes."""
    typed = OPENING + "иди вперёд\nа"
    menu = model.play(typed[:-1].encode())[0].decode("utf-8")[:-1]
    answer = model.play((typed + "\n").encode())[0].decode("utf-8")
    assert answer.startswith(menu)
    answer = answer[len(menu):answer.index(PAUSE, len(menu))]
    assert "Сторвен" in answer, answer
    game = subprocess.Popen([binary], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=state_env(os.path.join(work, "state")))
    try:
        game.stdin.write(typed.encode())
        game.stdin.flush()
        seen = b""
        deadline = time.monotonic() + TIMEOUT
        while answer.encode() not in seen:
            left = deadline - time.monotonic()
            assert left > 0, "no answer before the line feed: %r" % seen[-200:]
            if select.select([game.stdout], [], [], left)[0]:
                chunk = os.read(game.stdout.fileno(), 1 << 16)
                assert chunk, "the game ended: %r" % seen[-200:]
                seen += chunk
        game.stdin.close()
        assert game.wait(TIMEOUT) == 0
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def test_journal_that_cannot_be_written(binary, work):
    state = os.path.join(work, "state")
    os.makedirs(state)
    open(os.path.join(state, "pobeg"), "w").close()  # a file, not a folder
    errors = os.path.join(work, "errors")
    game = start_at_terminal(binary, state, errors=errors)
    child = game.child
    wait_for_start(child)
    type_lines(child, lines(OPENING))
    child.send("выход\r")
    game.finish(0)
    with open(errors, encoding="utf-8") as f:
        said = f.read()
    assert one_message(said) and "журнал" in said, said
    assert FAREWELL not in said


def test_transcript_through_a_pipe(binary, work):
    state = os.path.join(work, "state")
    path = os.path.join(work, "session.txt")
    out, err, status = through_pipe(binary, ["--transcript", path],
                                    WALK.encode(), state)
    assert (out, status) == model.play(WALK.encode())
    expected = model.transcript(WALK.encode())
    with open(path, encoding="utf-8") as f:
        assert f.read() == expected
    # Appended to, never overwritten.
    through_pipe(binary, ["--transcript", path], WALK.encode(), state)
    with open(path, encoding="utf-8") as f:
        assert f.read() == expected * 2
    assert not os.path.exists(state), "a pipe touches no state"
    # A file that cannot be opened: refused before the game starts.
    for bad in (work, os.path.join(work, "missing", "t.txt")):
        out, err, status = through_pipe(binary, ["--transcript", bad],
                                        WALK.encode(), state)
        assert (out, status) == (b"", 2)
        assert one_message(err) and bad in err, err


EXIT_WORDS = ["вперёд", "назад", "направо", "налево"]
WORLD = model.Game(model.Console(b""))
WORLD.BuildWorld()


def exits_line(ref):
    """The ways out of a room of the model's world, by its doors."""
    names = []
    for direction, neighbour in enumerate(getattr(WORLD, ref).exits):
        if neighbour is not None:
            names.append(EXIT_WORDS[direction] +
                         ("" if neighbour.isOpen else " (заперто)"))
    return "Выходы: " + ", ".join(names) + "."


def test_plain_walk_through_every_room(binary, work):
    state = os.path.join(work, "state")
    out, _, status = through_pipe(binary, ["--plain"], WALK.encode(), state)
    plain = out.decode("utf-8")
    usual = model.play(WALK.encode())[0].decode("utf-8")
    # The usual game, with each floor plan gone and an exits line below the
    # description, and every other screen clear a blank line.
    expected = usual
    for ref, title, description in model.ROOM_ORDER:
        expected = expected.replace(
            "\f" + model.picture_of(ref) + "\n" + title + "\n" + description + "\n",
            "\n" + title + "\n" + description + "\n" + exits_line(ref) + "\n")
    expected = expected.replace("\f", "\n")
    assert plain == expected
    assert status == 0
    seen = {ref for ref, title, description in model.ROOM_ORDER
            if "\n" + title + "\n" + description + "\n" + exits_line(ref) in plain}
    assert len(seen) == 11 and "LockedCell" not in seen, seen
    assert "(заперто)" in plain
    assert "ТЫ ЗДЕСЬ" not in plain and "\f" not in plain


def scenario(test):
    def run(binary):
        with work_folder() as work:
            return test(binary, work)
    return run


SCENARIOS = [(name[len("test_"):], scenario(test)) for name, test in list(globals().items())
             if name.startswith("test_")]

if __name__ == "__main__":
    sys.exit(scenarios.main(
        SCENARIOS, lambda args: os.path.abspath(scenarios.exactly(1, args)[0]), __doc__))
