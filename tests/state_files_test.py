"""The journal's files kept as a trusted program keeps its own, on the built
game at a terminal: what may stand in the state folder and where the game
refuses it, a fault at each write and rename and a kill at each step of
putting a game aside, two games in one folder, the transcript's file.

Every case starts from a state folder of its own, with a file of the
player's beside it, and checks that no game is lost and nothing outside the
folder changed.

Usage: python3 state_files_test.py [--list | --scenario NAME] POBEG FAULTS
FAULTS is the fault-planting library (tests/fault_injection.cc), or - where
it cannot be loaded.
"""
import errno
import fcntl
import hashlib
import os
import pty
import resource
import shutil
import signal
import stat
import subprocess
import sys
import termios
import threading
import time

import pexpect

from pobeg_testing import scenarios, texts
from pobeg_testing.reasons import NOTHING_WRITTEN
from pobeg_testing.reasons import reason as said_reason
from pobeg_testing.scenarios import Skip
from pobeg_testing.state import state_env, work_folder
from pobeg_testing.terminal import MENU_END, PAUSE, PROMPT, spawn
from pobeg_testing.texts import (KEPT_NO_MORE, LINK, NOT_CONTINUED, NOT_KEPT,
                                 NOT_REGULAR)
from pobeg_testing.walks import FULL_WALK

TIMEOUT = 15
LONG = 100  # a journal of 16 MiB, replayed
OPENING = "а\n" * 4
# Two games, each taken up at a prompt after a room's view (the screen shows
# one prompt, where the player goes on): the current one, and the previous.
CURRENT = FULL_WALK[:FULL_WALK.index("иди на юг\n")]
PREVIOUS = OPENING + "осмотрись\n"
LETTER = b"the player's own letter\n"
# A message too long for a line goes on below, indented under its text.
DETAIL = texts.DETAIL
NOT_READ = texts.NOT_READ
NO_TRANSCRIPT = texts.NO_TRANSCRIPT
FAREWELL = "pobeg --continue"


def no_more(what, where, reason):
    """What the game says of a file that stops being written."""
    return ('pobeg: %s больше не пишется, игра идёт без него%s"%s": %s'
            % (what, DETAIL, where, reason))



FAREWELL_LINE = texts.FAREWELL
NOBODY = 65534


class Place:
    """A work folder: the state folder in it, and the player's letter."""

    def __init__(self, work):
        self.work = work
        self.state = os.path.join(work, "state")
        self.folder = os.path.join(self.state, "pobeg")
        os.makedirs(self.folder, mode=0o700)
        self.letter = os.path.join(work, "letter.txt")
        with open(self.letter, "wb") as f:
            f.write(LETTER)
        os.chmod(self.letter, 0o644)

    def path(self, name):
        return os.path.join(self.folder, name)

    def put(self, name, text, mode=0o600):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(self.path(name), mode)

    def put_bytes(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        os.chmod(self.path(name), 0o600)

    def text(self, name):
        """The file's text, None when there is no such regular file."""
        path = self.path(name)
        if os.path.islink(path) or not os.path.isfile(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read()

    def snapshot(self, inside):
        """What is in the folder (|inside|) or everything else in the work
        folder: each entry's kind, mode and contents or target."""
        found = {}
        for root, folders, names in os.walk(self.work):
            if not inside and root == self.state:
                folders[:] = [d for d in folders if d != "pobeg"]
            for name in folders + names:
                path = os.path.join(root, name)
                if inside != (path.startswith(self.folder + os.sep)) or \
                        path == os.path.join(self.work, "hit"):
                    continue
                info = os.lstat(path)
                entry = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode))
                if stat.S_ISLNK(info.st_mode):
                    entry += (os.readlink(path),)
                elif stat.S_ISREG(info.st_mode):
                    with open(path, "rb") as f:
                        entry += (hashlib.sha256(f.read()).hexdigest(),)
                found[os.path.relpath(path, self.work)] = entry
        if inside:
            found.pop(os.path.relpath(self.path("lock"), self.work), None)
        return found


def files_held(pid, folder):
    """The names in |folder| that the process |pid| has open ("" for the
    folder itself)."""
    held = []
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if target == folder:
            held.append("")
        elif os.path.dirname(target) == folder:
            held.append(os.path.basename(target))
    return sorted(held)


def default_signals():
    """SIGPIPE and SIGXFSZ at their default, as a shell leaves them (Python
    ignores both, and its children would too)."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)


def play(place, args=(), lines=("а",), env=None, command=None, held=None,
         prepare=default_signals, on_wait=None, timeout=TIMEOUT):
    """The game at a terminal, with the error stream there too: each pause
    answered, each of |lines| typed at the next prompt or battle menu, then
    a hang-up; every key once the game waits for it. (all shown, exit
    status or 128 + signal). |held| gets the files of the folder the game
    holds open once it waits for the player. |prepare| runs in the game's
    process before it starts, |on_wait| each time the game waits, before
    the answer; |timeout| is how long anything may take to appear."""
    extra, env = env or {}, state_env(place.state)
    env.update(extra)
    for name in [n for n, v in env.items() if v is None]:
        del env[name]
    program, arguments = (command or [BINARY])[0], (command or [BINARY])[1:]
    child = spawn(program, arguments + list(args), env, prepare=prepare)
    game = child.terminal.process
    shown = ""
    left = list(lines)
    while True:
        i = child.expect_exact([PAUSE, MENU_END, PROMPT, pexpect.EOF],
                               timeout=timeout)
        shown += child.before + (child.after if i < 3 else "")
        if i == 3:
            break
        # A game killed by a planted fault never waits again.
        if not child.waits():
            if game.poll() is None:
                raise AssertionError("the game does not wait after %r"
                                     % shown[-200:])
            continue
        if held is not None and not held:
            held.append(files_held(game.pid, os.path.realpath(place.folder)))
        if on_wait is not None:
            on_wait()
        if i == 0:
            child.send("x")
        elif left:
            child.send(left.pop(0) + "\r")
        else:
            game.send_signal(signal.SIGHUP)
            child.expect(pexpect.EOF, timeout=timeout)
            shown += child.before
            break
    status = game.wait(timeout=timeout)
    child.close()
    return shown, 128 - status if status < 0 else status


def messages(shown):
    """The messages the game said on its error stream, each once (one that a
    screen clear wiped the game says again), with the indented lines that go
    on with them."""
    said = []
    for line in shown.replace("\r", "").split("\n"):
        if line.startswith("pobeg: "):
            said.append(line)
        elif said and said[-1] is not None and line.startswith(DETAIL[2:]):
            said[-1] += "\n" + line
        else:
            said.append(None)
    return list(dict.fromkeys(m for m in said if m is not None))


# What a case must show.

def kept(journal, previous):
    """The game kept its journal: |journal| as the current one after the
    line typed, |previous| put aside (None: there is none)."""
    def check(place, shown, status):
        problems = []
        if messages(shown) != [FAREWELL_LINE]:
            problems.append("said: %r" % messages(shown))
        if place.text("journal.txt") != journal:
            problems.append("journal: %r" % place.text("journal.txt"))
        if place.text("previous-journal.txt") != previous:
            problems.append("previous: %r" % place.text("previous-journal.txt"))
        if not os.path.isdir(place.folder):
            problems.append("no folder")
        elif stat.S_IMODE(os.stat(place.folder).st_mode) != 0o700:
            problems.append("the folder is not the player's alone")
        for name in ("journal.txt", "previous-journal.txt"):
            if place.text(name) is not None and \
                    stat.S_IMODE(os.stat(place.path(name)).st_mode) != 0o600:
                problems.append(name + " is not private")
        return problems
    return check


def refused(where, reason):
    """No journal, one line saying why, and the folder as it was."""
    def check(place, shown, status, before):
        said = messages(shown)
        line = NOT_KEPT + '"%s": %s' % (where(place), reason)
        problems = [] if said == [line] else ["said %r, not %r" % (said, line)]
        if PAUSE not in shown:
            problems.append("the game did not play")
        if place.snapshot(True) != before:
            problems.append("the folder changed: %r" % place.snapshot(True))
        return problems
    check.refuses = True
    return check


def continue_refused(where, reason):
    def check(place, shown, status, before):
        said = messages(shown)
        line = NOT_CONTINUED + '"%s": %s' % (where(place), reason)
        problems = [] if said == [line] else ["said %r, not %r" % (said, line)]
        if status != 2 or PAUSE in shown:
            problems.append("status %d, or the game played" % status)
        if place.snapshot(True) != before:
            problems.append("the folder changed: %r" % place.snapshot(True))
        return problems
    check.refuses = True
    return check


def at(name):
    return lambda place: place.path(name)


def the_folder(place):
    return place.folder


# Each case: what is put in the folder, then what a new game and what
# `pobeg --continue` make of it. Each runs in a folder of its own.

def link_to_letter(name):
    return lambda place: os.symlink(place.letter, place.path(name))


def with_current(more=None):
    def setup(place):
        place.put("journal.txt", CURRENT)
        if more:
            more(place)
    return setup


def fifo(name):
    return lambda place: os.mkfifo(place.path(name))


def folder_at(name):
    return lambda place: os.mkdir(place.path(name))


def device(name):
    def setup(place):
        try:
            os.mknod(place.path(name), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            raise Skip("cannot make a device here")
    return setup


def with_both(more):
    """The current game and the previous one, and |more|."""
    def setup(place):
        place.put("journal.txt", CURRENT)
        place.put("previous-journal.txt", PREVIOUS)
        more(place)
    return setup


def linked(name, other):
    return lambda place: os.link(place.path(name), place.path(other))


def linked_outside(place):
    os.link(place.path("journal.txt"), os.path.join(place.work, "backup.txt"))


def aside_and_previous_one_file(place):
    # Killed after the new journal took its place, with the previous game
    # a second name of the current one's (as a backup tool may leave it).
    place.put("journal.txt", PREVIOUS)
    place.put("journal.txt.old", CURRENT)
    os.link(place.path("journal.txt.old"), place.path("previous-journal.txt"))


def too_large_file(name):
    def setup(place):
        with open(place.path(name), "wb") as f:
            f.truncate((16 << 20) + 1)
    return setup


def foreign_file(name):
    def setup(place):
        if os.geteuid() != 0:
            raise Skip("only root can give a file to another user")
        place.put(name, CURRENT)
        os.chown(place.path(name), NOBODY, NOBODY)
    return setup


def too_large(place):
    with open(place.path("journal.txt"), "wb") as f:
        f.truncate((16 << 20) + 1)


def stale_longer(place):
    place.put("journal.txt.new", CURRENT * 100, 0o644)


def other_folder(place):
    os.rmdir(place.folder)
    elsewhere = os.path.join(place.work, "elsewhere")
    os.mkdir(elsewhere, 0o700)
    os.symlink(elsewhere, place.folder)


def file_as_folder(place):
    os.rmdir(place.folder)
    with open(place.folder, "w"):
        pass


def open_folder(place):
    os.chmod(place.folder, 0o777)


def foreign_folder(place):
    if os.geteuid() != 0:
        raise Skip("only root can give a folder to another user")
    os.chmod(place.folder, 0o777)
    os.chown(place.folder, NOBODY, NOBODY)


def kill_left_aside(place):
    # Killed after the new journal took its place, before the current game
    # had gone to the previous one's.
    place.put("journal.txt", PREVIOUS)
    place.put("journal.txt.old", CURRENT)
    place.put("previous-journal.txt", OPENING)



FS_CASES = [
    ("journal_a_link", link_to_letter("journal.txt"),
     refused(at("journal.txt"), LINK),
     continue_refused(at("journal.txt"), LINK)),
    ("journal_a_link_to_dev_zero",
     lambda place: os.symlink("/dev/zero", place.path("journal.txt")),
     refused(at("journal.txt"), LINK),
     continue_refused(at("journal.txt"), LINK)),
    ("journal_a_fifo", fifo("journal.txt"),
     refused(at("journal.txt"), NOT_REGULAR),
     continue_refused(at("journal.txt"), NOT_REGULAR)),
    ("journal_a_folder", folder_at("journal.txt"),
     refused(at("journal.txt"), NOT_REGULAR),
     continue_refused(at("journal.txt"), NOT_REGULAR)),
    ("journal_a_device", device("journal.txt"),
     refused(at("journal.txt"), NOT_REGULAR),
     continue_refused(at("journal.txt"), NOT_REGULAR)),
    ("journal_too_large", too_large,
     refused(at("journal.txt"), "больше 16 МиБ, не журнал"),
     continue_refused(at("journal.txt"), "больше 16 МиБ, не журнал")),
    ("journal_readable_by_others",
     lambda place: place.put("journal.txt", CURRENT, 0o644),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", None)),
    ("new_journal_and_journal_one_file",
     with_current(linked("journal.txt", "journal.txt.new")),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", None)),
    ("new_journal_stale_and_longer", with_current(stale_longer),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", None)),
    ("previous_a_folder", with_current(folder_at("previous-journal.txt")),
     refused(at("previous-journal.txt"), NOT_REGULAR),
     kept(CURRENT + "а\n", None)),
    ("previous_a_link", with_current(link_to_letter("previous-journal.txt")),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", None)),
    ("lock_a_link", with_current(link_to_letter("lock")),
     refused(at("lock"), LINK), continue_refused(at("lock"), LINK)),
    ("lock_a_fifo", with_current(fifo("lock")),
     refused(at("lock"), NOT_REGULAR), continue_refused(at("lock"), NOT_REGULAR)),
    ("folder_a_link", other_folder,
     refused(the_folder, LINK), continue_refused(the_folder, LINK)),
    ("folder_a_file", file_as_folder,
     refused(the_folder, NOT_REGULAR), continue_refused(the_folder, NOT_REGULAR)),
    ("folder_others_may_write", with_current(open_folder),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", None)),
    ("folder_of_another_user", foreign_folder,
     refused(the_folder, "принадлежит не тебе"),
     continue_refused(the_folder, "принадлежит не тебе")),
    ("put_aside_cut_off_by_a_kill", kill_left_aside,
     kept("а\n", PREVIOUS), kept(PREVIOUS + "а\n", CURRENT)),
    # Each pair of the files a game is kept in as one file, and the current
    # journal as one file with the player's own outside the folder: every
    # game keeps a file of its own, and the folder ends in its normal state.
    ("journal_and_previous_one_file",
     with_current(linked("journal.txt", "previous-journal.txt")),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", CURRENT)),
    ("journal_and_aside_one_file",
     with_both(linked("journal.txt", "journal.txt.old")),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", PREVIOUS)),
    ("aside_and_previous_one_file", aside_and_previous_one_file,
     kept("а\n", PREVIOUS), kept(PREVIOUS + "а\n", CURRENT)),
    ("journal_linked_outside", with_current(linked_outside),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", None)),
    # An empty journal.txt.old holds no game: gone, and no game for it.
    ("aside_empty", with_both(lambda place: place.put("journal.txt.old", "")),
     kept("а\n", CURRENT), kept(CURRENT + "а\n", PREVIOUS)),
]
# A journal.txt.old or journal.txt.new of each kind that is no journal of
# the game's: left where it is, said once, and no game moved for it.
NOT_TEXT = "не UTF-8, не журнал"
for name in ("journal.txt.old", "journal.txt.new"):
    short = "aside" if name.endswith(".old") else "new_journal"
    for kind, setup, reason in (
            ("a_link", link_to_letter(name), LINK),
            ("a_link_to_the_previous",
             lambda place, name=name: os.symlink("previous-journal.txt",
                                                 place.path(name)), LINK),
            ("a_fifo", fifo(name), NOT_REGULAR),
            ("a_folder", folder_at(name), NOT_REGULAR),
            ("a_device", device(name), NOT_REGULAR),
            ("too_large", too_large_file(name),
             "больше 16 МиБ, не журнал"),
            ("not_utf8", lambda place, name=name: place.put_bytes(
                name, b"\xd0\xb0\n\xff\n"), NOT_TEXT),
            ("of_another_user", foreign_file(name),
             "принадлежит не тебе")):
        # The current game continued as it stands is appended to, and
        # journal.txt.new is not touched at all.
        FS_CASES.append(("%s_%s" % (short, kind), with_both(setup),
                         refused(at(name), reason),
                         continue_refused(at(name), reason)
                         if short == "aside"
                         else kept(CURRENT + "а\n", PREVIOUS)))


def run_case(setup, args, expect):
    with work_folder() as work:
        place = Place(work)
        setup(place)
        outside = place.snapshot(False)
        before = place.snapshot(True)
        shown, status = play(place, args)
        if getattr(expect, "refuses", False):
            problems = expect(place, shown, status, before)
        else:
            problems = expect(place, shown, status)
            if status != 129:
                problems.append("ended with %d" % status)
            if os.path.exists(place.path("journal.txt.old")):
                problems.append("a game left aside")
        if place.snapshot(False) != outside:
            problems.append("a file outside the folder changed")
        if problems:
            problems.insert(0, "shown: %r" % shown[-600:])
        return problems


def fs_case(setup, new_game, resumed):
    def run(_):
        problems = ["new game: " + p for p in run_case(setup, ("--new",), new_game)]
        problems += ["--continue: " + p
                     for p in run_case(setup, ("--continue",), resumed)]
        return problems
    return run


def test_folder_made_private_whatever_the_umask(_):
    with work_folder() as work:
        place = Place(work)
        shutil.rmtree(place.state)
        transcript = os.path.join(work, "session.txt")
        shown, status = play(place, ("--transcript", transcript),
                             command=["/bin/sh", "-c",
                                      'umask 000; exec "$0" "$@"', BINARY])
        problems = kept("а\n", None)(place, shown, status)
        for path, mode in ((place.state, 0o700), (place.folder, 0o700),
                           (transcript, 0o600)):
            if stat.S_IMODE(os.stat(path).st_mode) != mode:
                problems.append("%s is %o" % (path, os.stat(path).st_mode))
        return problems


def test_unreadable_journal_is_kept(_):
    """A journal that cannot be read is not replaced by a new game. Root
    reads anything, so root plays as another user."""
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT, 0)
        command = None
        if os.geteuid() == 0:
            setpriv = shutil.which("setpriv")
            if setpriv is None:
                raise Skip("no setpriv to play as another user")
            os.chmod(work, 0o755)
            for path in (place.state, place.folder, place.path("journal.txt")):
                os.chown(path, NOBODY, NOBODY)
            command = [setpriv, "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                       "--clear-groups", BINARY]
            probe = subprocess.run(command[:-1] + ["true"], capture_output=True)
            if probe.returncode != 0:
                raise Skip("setpriv cannot change the user here")
        before = place.snapshot(True)
        shown, status = play(place, command=command)
        reason = said_reason(errno.EACCES)
        problems = refused(at("journal.txt"), reason)(place, shown, status,
                                                      before)
        shown, status = play(place, ("--continue",), command=command)
        problems += continue_refused(at("journal.txt"), reason)(
            place, shown, status, before)
        os.chmod(place.path("journal.txt"), 0o600)
        if place.text("journal.txt") != CURRENT:
            problems.append("the game is gone")
        return problems


def test_read_only_folder(_):
    """A folder the game cannot write (a read-only file system): the game
    plays without a journal, the current game stays, --continue refuses."""
    with work_folder() as work:
        place = Place(work)
        mount = ["mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs",
                 place.folder]
        if subprocess.run(mount, capture_output=True).returncode != 0:
            raise Skip("cannot mount a file system here")
        try:
            place.put("journal.txt", CURRENT)
            subprocess.run(["mount", "-o", "remount,ro", place.folder],
                           check=True)
            before = place.snapshot(True)
            reason = said_reason(errno.EROFS)
            shown, status = play(place)
            problems = refused(at("lock"), reason)(place, shown, status, before)
            shown, status = play(place, ("--continue",))
            problems += continue_refused(at("lock"), reason)(
                place, shown, status, before)
            # Open to others, and it cannot be closed to them.
            subprocess.run(["mount", "-o", "remount,rw", place.folder],
                           check=True)
            os.chmod(place.folder, 0o777)
            subprocess.run(["mount", "-o", "remount,ro", place.folder],
                           check=True)
            shown, status = play(place)
            problems += refused(the_folder, reason)(place, shown, status, before)
            # Nor can a folder be made there.
            inner = os.path.join(place.folder, "state")
            shown, status = play(place, env={"XDG_STATE_HOME": inner})
            line = NOT_KEPT + '"%s": %s' % (inner, reason)
            if messages(shown) != [line]:
                problems.append("said %r" % messages(shown))
        finally:
            subprocess.run(["umount", place.folder])
        return problems


def test_order_of_writes(_):
    """The new journal is written whole and on the disk, folder and all,
    before any rename; the renames are on the disk before play; only then
    the line typed goes to the journal."""
    if FAULTS == "-":
        raise Skip("calls cannot be watched in this build")
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        place.put("previous-journal.txt", PREVIOUS)
        log = os.path.join(work, "calls")
        folder = os.path.realpath(place.folder)
        env = {"LD_PRELOAD": FAULTS, "POBEG_FAULT_DIR": folder,
               "POBEG_FAULT_LOG": log,
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
        shown, status = play(place, ("--continue",
                                     place.path("previous-journal.txt")),
                             env=env)
        problems = kept(PREVIOUS + "а\n", CURRENT)(place, shown, status)
        with open(log) as f:
            calls = [line.split(" ", 1) for line in f.read().splitlines()]
        calls = [(call, os.path.relpath(path, folder)) for call, path in calls]
        changes = [i for i, (call, _) in enumerate(calls)
                   if call in ("link", "rename")]
        if not changes:
            return problems + ["nothing renamed: %r" % calls]

        def last(wanted):
            found = [i for i, c in enumerate(calls) if c == wanted]
            return found[-1] if found else None
        written = last(("write", "journal.txt.new"))
        synced = last(("fsync", "journal.txt.new"))
        if written is None or synced is None or not written < synced:
            problems.append("the new journal is not written, then synced")
        folder_syncs = [i for i, c in enumerate(calls) if c == ("fsync", ".")]
        if not any(synced < i < changes[0] for i in folder_syncs):
            problems.append("the folder is not synced before the renames")
        line = [i for i, c in enumerate(calls) if c == ("write", "journal.txt")]
        if not line or not any(changes[-1] < i < line[0] for i in folder_syncs):
            problems.append("the renames are not synced before play")
        if problems:
            problems.append("calls: %r" % calls)
        # A put-aside a killed game left half done is finished for good too.
        shutil.rmtree(place.folder)
        os.mkdir(place.folder, 0o700)
        kill_left_aside(place)
        os.remove(log)
        play(place, ("--continue",), env=env)
        with open(log) as f:
            calls = [tuple(line.split(" ", 1)) for line in f.read().splitlines()]
        calls = [(call, os.path.relpath(path, folder)) for call, path in calls]
        moved = ("rename", "journal.txt.old")
        if moved not in calls or ("fsync", ".") not in \
                calls[calls.index(moved):]:
            problems.append("the finished put-aside is not synced: %r" % calls)
        return problems


def test_continue_through_a_pipe_refuses_what_is_no_journal(_):
    """Through a pipe the game reads the current journal as at a terminal,
    refuses what is no journal (or no folder of the player's) and changes
    nothing."""
    problems = []
    for what, setup, where, reason in (
            ("a link", link_to_letter("journal.txt"), at("journal.txt"), LINK),
            ("a FIFO", fifo("journal.txt"), at("journal.txt"), NOT_REGULAR),
            ("a folder that is a link", other_folder, the_folder, LINK)):
        with work_folder() as work:
            place = Place(work)
            setup(place)
            before = place.snapshot(True), place.snapshot(False)
            p = subprocess.run([BINARY, "--continue"], input=b"",
                               capture_output=True, env=state_env(place.state),
                               timeout=TIMEOUT)
            said = messages(p.stderr.decode("utf-8"))
            line = NOT_READ + '"%s": %s' % (where(place), reason)
            if said != [line] or p.returncode != 2 or p.stdout:
                problems.append("%s: %r, %d" % (what, said, p.returncode))
            if (place.snapshot(True), place.snapshot(False)) != before:
                problems.append(what + ": a file changed")
    # With no input at all (standard input closed) the journal is taken up
    # as with an empty one.
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        runs = [subprocess.run([BINARY, "--continue"], capture_output=True,
                               env=state_env(place.state), timeout=TIMEOUT,
                               **how)
                for how in ({"input": b""},
                            {"stdin": subprocess.DEVNULL,
                             "preexec_fn": lambda: os.close(0)})]
        empty, closed = [(p.returncode, p.stdout, p.stderr) for p in runs]
        if closed != empty or empty[0] != 0 or not empty[1]:
            problems.append("stdin closed: %r" % (closed[2],))
    return problems


def test_continue_refuses_what_is_no_journal(_):
    """A FIFO, the terminal itself, a folder: refused at once, status 2; and
    a file that is not the input of a game, each with its own reason."""
    problems = []
    with work_folder() as work:
        place = Place(work)
        pipe = os.path.join(work, "fifo")
        os.mkfifo(pipe)
        cases = [(named, NOT_READ + '"%s": %s' % (named, NOT_REGULAR))
                 for named in (pipe, "/dev/stdin", work)]
        for name, data, why in (
                ("bytes.txt", b"\xd0\xb8\xff\n", "это не текст в UTF-8"),
                ("ended.txt", (OPENING + "выход\nиди вперёд\n").encode(),
                 "игра в нём кончается раньше, чем он сам")):
            named = os.path.join(work, name)
            with open(named, "wb") as f:
                f.write(data)
            cases.append((named, 'pobeg: журнал не годится: %s; он не тронут%s"%s"'
                          % (why, DETAIL, named)))
        before = place.snapshot(True)
        for named, line in cases:
            shown, status = play(place, ("--continue", named))
            if messages(shown) != [line] or status != 2:
                problems.append("%s: %r, %d" % (named, messages(shown), status))
        if place.snapshot(True) != before:
            problems.append("the folder changed")
    return problems


def test_folder_found_by_home(_):
    """Without XDG_STATE_HOME, or with a relative one, the journal is kept
    under $HOME/.local/state; without an absolute HOME it is not kept."""
    problems = []
    with work_folder() as work:
        place = Place(work)
        home = os.path.join(work, "home")
        os.mkdir(home)
        for state in (None, "relative/state"):
            shown, status = play(place, env={"XDG_STATE_HOME": state,
                                             "HOME": home})
            journal = os.path.join(home, ".local", "state", "pobeg",
                                   "journal.txt")
            if messages(shown) != [FAREWELL_LINE] or not os.path.isfile(journal):
                problems.append("%s: %r" % (state, messages(shown)))
            shutil.rmtree(os.path.join(home, ".local"))
        # Slashes at the end of XDG_STATE_HOME name the same folder.
        blocked = os.path.join(work, "blocked")
        os.makedirs(blocked)
        with open(os.path.join(blocked, "pobeg"), "w"):
            pass
        shown, status = play(place, env={"XDG_STATE_HOME": blocked + "//"})
        line = NOT_KEPT + '"%s/pobeg": %s' % (blocked, NOT_REGULAR)
        if messages(shown) != [line]:
            problems.append("slashes: %r" % messages(shown))
        for value, why in ((None, "HOME не задан"), ("", "HOME не задан"),
                           ("relative", "HOME — не абсолютный путь")):
            line = NOT_KEPT + why
            shown, status = play(place, env={"XDG_STATE_HOME": None,
                                             "HOME": value})
            if messages(shown) != [line] or PAUSE not in shown:
                problems.append("HOME %r: %r" % (value, messages(shown)))
        if os.listdir(home) or os.path.exists(os.path.join(work, "relative")):
            problems.append("a folder was made")
    return problems


def test_journal_that_cannot_be_made_private(_):
    """A journal others may read that cannot be closed to them is not
    used: the game plays without it and leaves it as it was."""
    if FAULTS == "-":
        raise Skip("faults cannot be planted in this build")
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT, 0o644)
        before = place.snapshot(True)
        env = {"LD_PRELOAD": FAULTS, "POBEG_FAULT": "chmod:1:EIO",
               "POBEG_FAULT_DIR": os.path.realpath(place.folder),
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
        shown, status = play(place, env=env)
        return refused(at("journal.txt"), said_reason(errno.EIO))(
            place, shown, status, before)


def test_continue_of_the_previous_game_swaps_them(_):
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        place.put("previous-journal.txt", PREVIOUS)
        shown, status = play(place, ("--continue",
                                     place.path("previous-journal.txt")))
        return kept(PREVIOUS + "а\n", CURRENT)(place, shown, status)


def test_transcript_never_a_journal(_):
    problems = []
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        place.put("previous-journal.txt", PREVIOUS)
        named = os.path.join(work, "named.txt")
        with open(named, "w", encoding="utf-8") as f:
            f.write(PREVIOUS)
        hard = os.path.join(work, "hard.txt")
        os.link(place.path("journal.txt"), hard)
        cases = [((), place.path("journal.txt")),
                 ((), place.path("previous-journal.txt")),
                 ((), hard),
                 (("--continue", named), named)]
        for args, transcript in cases:
            before = place.snapshot(True)
            outside = place.snapshot(False)
            shown, status = play(place, args + ("--transcript", transcript))
            line = NO_TRANSCRIPT + '"%s": %s' % (transcript, "в нём игра хранит журнал")
            if messages(shown) != [line] or status != 2:
                problems.append("%s: %r" % (transcript, messages(shown)))
            if place.snapshot(True) != before or \
                    place.snapshot(False) != outside:
                problems.append(transcript + ": a file changed")
    return problems


def test_transcript_fifo(_):
    problems = []
    with work_folder() as work:
        place = Place(work)
        pipe = os.path.join(work, "fifo")
        os.mkfifo(pipe)
        shown, status = play(place, ("--transcript", pipe))
        line = NO_TRANSCRIPT + '"%s": %s' % (pipe, "из этого канала никто не читает")
        if messages(shown) != [line] or status != 2:
            problems.append("no reader: %r, %d" % (messages(shown), status))
        # With a reader it is a transcript like any other.
        got = []
        reader_open = threading.Event()

        def read():
            with open(pipe, "rb") as f:
                reader_open.set()
                got.append(f.read())
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        fd = os.open(pipe, os.O_WRONLY)  # waits for the reader to be there
        reader_open.wait(TIMEOUT)
        shown, status = play(place, ("--transcript", pipe))
        os.close(fd)
        reader.join(TIMEOUT)
        text = got[0].decode("utf-8") if got else ""
        if status != 129 or "Сторвен" not in text or "а\n" not in text:
            problems.append("with a reader: %d, %r" % (status, text[-200:]))
    return problems


def test_transcript_that_cannot_be_written(_):
    """A full disk under the transcript: said once, the game plays on and
    its journal is kept."""
    with work_folder() as work:
        place = Place(work)
        shown, status = play(place, ("--transcript", "/dev/full"))
        line = ('pobeg: файл записи больше не пишется, игра идёт без него%s'
                '"/dev/full": %s' % (DETAIL, said_reason(errno.ENOSPC)))
        problems = []
        said = messages(shown)
        if len(said) != 2 or said[0] != line or said[1] != FAREWELL_LINE:
            problems.append("said %r" % said)
        if place.text("journal.txt") != "а\n":
            problems.append("journal: %r" % place.text("journal.txt"))
        if status != 129 or "Сторвен бьёт" not in shown:
            problems.append("the game did not play on")
        return problems


def test_transcript_whose_reader_leaves(_):
    """A transcript FIFO whose reader goes away, and a transcript over a
    limit on the size of files, SIGPIPE and SIGXFSZ at their default: each
    is said once, and the game plays on with its journal."""
    problems = []
    with work_folder() as work:
        place = Place(work)
        pipe = os.path.join(work, "fifo")
        os.mkfifo(pipe)
        gone = threading.Event()

        def read():
            with open(pipe, "rb") as f:
                f.read(1)
            gone.set()
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        fd = os.open(pipe, os.O_WRONLY)  # waits for the reader to be there
        shown, status = play(place, ("--transcript", pipe),
                             lines=("а",) * 4,
                             on_wait=lambda: gone.wait(TIMEOUT))
        os.close(fd)
        line = no_more("файл записи", pipe, said_reason(errno.EPIPE))
        if messages(shown) != [line, FAREWELL_LINE] or status != 129:
            problems.append("FIFO: %r, %d" % (messages(shown), status))
        if place.text("journal.txt") != "а\n" * 4:
            problems.append("FIFO: journal %r" % place.text("journal.txt"))
    with work_folder() as work:
        place = Place(work)
        transcript = os.path.join(work, "session.txt")
        limit = 3000   # the opening's first view, not its battle

        def limited():
            default_signals()
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        shown, status = play(place, ("--transcript", transcript),
                             lines=("а",) * 4, prepare=limited)
        line = no_more("файл записи", transcript, said_reason(errno.EFBIG))
        if messages(shown) != [line, FAREWELL_LINE] or status != 129:
            problems.append("limit: %r, %d" % (messages(shown), status))
        if place.text("journal.txt") != "а\n" * 4:
            problems.append("limit: journal %r" % place.text("journal.txt"))
        if os.path.getsize(transcript) > limit:
            problems.append("limit: the transcript is longer than it")
    return problems


def test_reasons_in_the_players_words(_):
    """A failure of each kind the game's files commonly meet is told in the
    game's Russian words, naming the file at fault; any other in the C
    library's, in the player's language; a write that takes nothing as
    such."""
    if FAULTS == "-":
        raise Skip("faults cannot be planted in this build")
    base = FAULT_BASES["previous_continued"]
    cases = [(name, "C.UTF-8", said_reason(getattr(errno, name)))
             for name in ("ENOENT", "EACCES", "EPERM", "EEXIST", "ENOTDIR",
                          "ENAMETOOLONG", "ENOSPC", "EDQUOT", "EROFS", "EIO",
                          "EFBIG", "EMLINK", "ENOMEM", "EPIPE")]
    cases.append(("ZERO", "C.UTF-8", NOTHING_WRITTEN))
    cases.append(("EBUSY", "C.UTF-8", os.strerror(errno.EBUSY)))
    problems = []
    with work_folder() as work:
        locales = os.path.join(work, "locales")
        os.mkdir(locales)
        made = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                               os.path.join(locales, "ru_RU.UTF-8")],
                              capture_output=True)
        if os.path.isdir(os.path.join(locales, "ru_RU.UTF-8")):
            env = dict(os.environ, LOCPATH=locales, LC_ALL="ru_RU.UTF-8")
            text = subprocess.run(
                [sys.executable, "-c",
                 "import errno, locale, os; locale.setlocale(locale.LC_ALL, "
                 "''); print(os.strerror(errno.EBUSY))"],
                env=env, capture_output=True, encoding="utf-8").stdout.strip()
            cases.append(("EBUSY", "ru_RU.UTF-8", text))
        elif made.returncode == 0:
            problems.append("localedef made no locale")
        for action, locale, reason in cases:
            # The first write puts the continued game into journal.txt.new,
            # the second appends the line typed to journal.txt.
            for n, name in ((1, "journal.txt.new"), (2, "journal.txt")):
                with work_folder() as folder:
                    env = {"LC_ALL": locale, "LANG": locale,
                           "LOCPATH": locales}
                    place, shown, status, hit, found = fault_run(
                        base, "write:%d:%s" % (n, action), folder, env=env)
                    where = place.path(name)
                    if n == 1:
                        said = [NOT_CONTINUED + '"%s": %s' % (where, reason)]
                        wanted = base["files"]
                    else:
                        said = [no_more("журнал игры", where, reason)]
                        wanted = base["line_lost"]
                    if messages(shown) != said:
                        found.append("said %r, not %r" % (messages(shown),
                                                          said))
                    if games(place) != {g: wanted.get(g) for g in GAMES}:
                        found.append("games %r" % games(place))
                    problems += ["%s %s write %d: %s" % (locale, action, n, p)
                                 for p in found]
    return problems


def test_standard_streams_closed(_):
    """Standard output and error closed by whoever started the game: no
    file of the folder takes their place, so nothing the game says lands in
    one. The journal is kept all the same."""
    with work_folder() as work:
        place = Place(work)
        env = state_env(place.state)
        master, slave = pty.openpty()

        def closed():
            default_signals()
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            os.close(1)
            os.close(2)
        game = subprocess.Popen([BINARY], stdin=slave, stdout=slave,
                                stderr=slave, env=env, preexec_fn=closed)
        os.close(slave)
        problems = []
        try:
            # Typed ahead, blind: the pause takes its key, the menu the line.
            os.write(master, "xа\r".encode())
            journal = place.path("journal.txt")
            deadline = time.monotonic() + TIMEOUT
            while place.text("journal.txt") != "а\n":
                if time.monotonic() > deadline or game.poll() is not None:
                    problems.append("journal %r" % place.text("journal.txt"))
                    break
                time.sleep(0.05)
            game.send_signal(signal.SIGHUP)
            if game.wait(TIMEOUT) != -signal.SIGHUP:
                problems.append("ended with %r" % game.returncode)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
            os.close(master)
        for name in os.listdir(place.folder):
            with open(place.path(name), "rb") as f:
                data = f.read()
            if name != "journal.txt" and data or b"pobeg" in data:
                problems.append("%s holds %r" % (name, data[:200]))
        if sorted(os.listdir(place.folder)) != ["journal.txt", "lock"]:
            problems.append("the folder holds %r" % os.listdir(place.folder))
        return problems


def test_out_of_memory(_):
    """Memory that runs out is said in Russian with status 2, and the
    journal taken up is left whole; under the same limit a small journal
    plays, so that the limit is what the long one meets."""
    with open(BINARY, "rb") as f:
        if b"__asan_init" in f.read():
            raise Skip("a sanitizer's runtime reserves memory of its own")
    # Well above what a game takes, well below a journal as long as the
    # longest line and that line.
    limit = 24 << 20

    def limited():
        default_signals()
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    problems = []
    long_line = OPENING + "x" * ((16 << 20) - len(OPENING.encode()) - 1) + "\n"
    for journal, memory in ((CURRENT, False), (long_line, True)):
        with work_folder() as work:
            place = Place(work)
            place.put("journal.txt", journal)
            before = place.snapshot(True)
            shown, status = play(place, ("--continue",), lines=(),
                                 prepare=limited)
            said = messages(shown)
            if memory:
                # Before anything of the game is shown: the line alone.
                if shown != "pobeg: не хватает памяти, игра прервана\r\n" or \
                        status != 2:
                    problems.append("long: %r, %d" % (shown[-300:], status))
                if place.snapshot(True) != before:
                    problems.append("the folder changed")
            elif said != [FAREWELL_LINE] or status != 129:
                problems.append("short: %r, %d" % (said, status))
    return problems


def ordinary_user(work, owned=()):
    """The command that plays the game as an ordinary user, whom the folders
    of |owned| are given to (root can do anything a mode forbids)."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        raise Skip("no setpriv to play as another user")
    os.chmod(work, 0o755)
    for path in owned:
        os.chown(path, NOBODY, NOBODY)
    command = [setpriv, "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
               "--clear-groups"]
    if subprocess.run(command + ["true"], capture_output=True).returncode:
        raise Skip("setpriv cannot change the user here")
    return command


def test_parents_made_whatever_the_umask(_):
    """However strict the umask, the folders the game makes for its state
    are the player's alone and usable (0700), its files 0600, and the next
    game opens them again; a folder made for a state folder that then could
    not be made is taken away, and the message names the folder at fault."""
    problems = []
    for umask in (0o277, 0o577, 0o777):
        with work_folder() as work:
            place = Place(work)
            home = os.path.join(work, "home")
            os.mkdir(home, 0o700)
            user = ordinary_user(work, (home,))
            command = user + ["/bin/sh", "-c", 'umask %o; exec "$0" "$@"'
                              % umask, BINARY]
            place.folder = os.path.join(home, ".local", "state", "pobeg")
            env = {"XDG_STATE_HOME": None, "HOME": home}
            for n, previous in ((1, None), (2, "а\n")):
                shown, status = play(place, ("--new",), env=env,
                                     command=command)
                problems += ["umask %o, game %d: %s" % (umask, n, p) for p in
                             kept("а\n", previous)(place, shown, status)]
            for path in (os.path.join(home, ".local"),
                         os.path.join(home, ".local", "state")):
                if stat.S_IMODE(os.stat(path).st_mode) != 0o700:
                    problems.append("umask %o: %s is %o" % (
                        umask, path, stat.S_IMODE(os.stat(path).st_mode)))
    if FAULTS == "-":
        return problems
    with work_folder() as work:
        place = Place(work)
        home = os.path.join(work, "home")
        os.mkdir(home, 0o700)
        # The first mkdir inside finds home itself, the second makes
        # .local, the third fails.
        env = {"XDG_STATE_HOME": None, "HOME": home, "LD_PRELOAD": FAULTS,
               "POBEG_FAULT": "mkdir:3:ENOSPC", "POBEG_FAULT_DIR": home,
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
        shown, status = play(place, env=env)
        line = NOT_KEPT + '"%s": %s' % (os.path.join(home, ".local", "state"),
                                        said_reason(errno.ENOSPC))
        if messages(shown) != [line] or PAUSE not in shown:
            problems.append("fault: said %r" % messages(shown))
        if os.listdir(home):
            problems.append("fault: left %r" % os.listdir(home))
    return problems


def blow_then_hang_up(game):
    """One more blow in a game that stands at a pause, then its terminal
    hangs up while it waits at the next pause."""
    game.send("x")
    game.expect_exact(MENU_END)
    game.send("а\r")
    game.expect_exact(PAUSE)
    assert game.waits(), "the first game does not wait at its pause"
    game.terminal.process.send_signal(signal.SIGHUP)
    game.expect(pexpect.EOF)
    game.terminal.process.wait(timeout=TIMEOUT)
    game.close()


def test_lock_deleted_while_a_game_plays(_):
    """The lock file deleted while the first game plays: a second game is
    still kept out of the folder, and the first one's journal is whole."""
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        first = spawn(BINARY, ["--new"], state_env(place.state))
        first.expect_exact(PAUSE)
        os.remove(place.path("lock"))
        problems = []
        shown, status = play(place, lines=("а", "а"))
        line = NOT_KEPT + '"%s": там уже идёт другая игра' % place.folder
        if messages(shown) != [line]:
            problems.append("second game said %r" % messages(shown))
        shown, status = play(place, ("--continue",))
        if status != 2:
            problems.append("--continue went on: %r" % messages(shown))
        blow_then_hang_up(first)
        if place.text("journal.txt") != "а\n":
            problems.append("first journal: %r" % place.text("journal.txt"))
        if place.text("previous-journal.txt") != CURRENT:
            problems.append("the game before is gone")
        return problems


def test_transcript_never_a_file_of_the_folder(_):
    """A transcript named as a file of the folder that is not there yet is
    refused before anything is made, and the next game loses nothing; the
    lock is refused as the lock."""
    problems = []
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        place.put("previous-journal.txt", PREVIOUS)
        lock = place.path("lock")
        play(place, ("--new",), lines=())   # the lock is there from now on
        place.put("journal.txt", CURRENT)
        place.put("previous-journal.txt", PREVIOUS)
        cases = [(place.path(name), "в нём игра хранит журнал")
                 for name in ("journal.txt.old", "journal.txt.new")]
        cases.append((lock, "им игра держит папку за собой"))
        # The same names through another name of the folder.
        other = os.path.join(work, "other")
        os.symlink(place.folder, other)
        cases.append((os.path.join(other, "journal.txt.old"),
                      "в нём игра хранит журнал"))
        for transcript, why in cases:
            before = place.snapshot(True)
            for args in (("--new",), ("--continue",)):
                shown, status = play(place, args + ("--transcript",
                                                    transcript))
                line = NO_TRANSCRIPT + '"%s": %s' % (
                    transcript, why)
                if messages(shown) != [line] or status != 2:
                    problems.append("%s %s: %r" % (transcript, args,
                                                   messages(shown)))
                if place.snapshot(True) != before:
                    problems.append(transcript + ": the folder changed")
        shown, status = play(place, ("--continue",))
        problems += kept(CURRENT + "а\n", PREVIOUS)(place, shown, status)
    # The lock, before any game has made it, is refused as the lock.
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        before = place.snapshot(True)
        shown, status = play(place, ("--new", "--transcript",
                                     place.path("lock")))
        line = NO_TRANSCRIPT + '"%s": %s' % (
            place.path("lock"), "им игра держит папку за собой")
        if messages(shown) != [line] or status != 2:
            problems.append("no lock yet: %r" % messages(shown))
        if place.snapshot(True) != before or os.path.exists(place.path("lock")):
            problems.append("no lock yet: the folder changed")
    # On a machine where the game never ran, a refused transcript makes no
    # state folder, even one refused only for its folder; nor is a
    # transcript made for a journal refused.
    with work_folder() as work:
        place = Place(work)
        shutil.rmtree(place.state)
        pipe = os.path.join(work, "fifo")
        os.mkfifo(pipe)
        bad = os.path.join(work, "bad.txt")
        with open(bad, "wb") as f:
            f.write(b"\xff\n")
        new = os.path.join(work, "new.txt")
        for args in (("--transcript", pipe),
                     ("--transcript", os.path.join(work, "no", "such.txt")),
                     ("--continue", bad, "--transcript", new)):
            shown, status = play(place, args)
            if status != 2 or len(messages(shown)) != 1:
                problems.append("%s: %r, %d" % (args, messages(shown), status))
            if os.path.exists(new) or (args[0] != "--continue" and
                                       os.path.exists(place.state)):
                problems.append("%s: %r made" % (args, os.listdir(work)))
    return problems


FULL_FAREWELL = ("pobeg: игра записана до заполнения журнала, продолжить её: "
                 "pobeg --continue")


def test_transcript_refused_leaves_nothing(_):
    """A transcript that is a link to nowhere is not made through it; one
    made and then refused (it cannot be made private) is taken away."""
    problems = []
    with work_folder() as work:
        place = Place(work)
        nowhere = os.path.join(work, "nowhere.txt")
        link = os.path.join(work, "link.txt")
        os.symlink(nowhere, link)
        shown, status = play(place, ("--transcript", link))
        line = NO_TRANSCRIPT + '"%s": %s' % (
            link, said_reason(errno.ENOENT))
        if messages(shown) != [line] or status != 2 or \
                os.path.lexists(nowhere):
            problems.append("link: %r, %d" % (messages(shown), status))
        if FAULTS == "-":
            return problems
        folder = os.path.join(work, "t")
        os.mkdir(folder)
        transcript = os.path.join(folder, "session.txt")
        env = {"LD_PRELOAD": FAULTS, "POBEG_FAULT": "chmod:1:EIO",
               "POBEG_FAULT_DIR": folder,
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
        shown, status = play(place, ("--transcript", transcript), env=env)
        line = NO_TRANSCRIPT + '"%s": %s' % (
            transcript, said_reason(errno.EIO))
        if messages(shown) != [line] or status != 2 or os.listdir(folder):
            problems.append("chmod: %r, %d, %r" % (messages(shown), status,
                                                   os.listdir(folder)))
    return problems


def test_journal_that_fills_up(_):
    """A journal one line short of the largest --continue takes: the line
    that does not fit is not written, the player is told once where, the
    farewell says the game is kept up to there, and --continue takes the
    journal as it is."""
    with work_folder() as work:
        place = Place(work)
        room = 5   # less than the line typed
        long_line = OPENING + "x" * ((16 << 20) - len(OPENING.encode()) - 1 -
                                     room) + "\n"
        place.put("journal.txt", long_line)
        # Replaying 16 MiB takes a while in a sanitizer's build.
        shown, status = play(place, ("--continue",), lines=("помощь",),
                             timeout=LONG)
        full = no_more("журнал игры", place.path("journal.txt"),
                       "он полон (16 МиБ)")
        problems = []
        if messages(shown) != [full, FULL_FAREWELL] or status != 129:
            problems.append("said %r, %d" % (messages(shown), status))
        if place.text("journal.txt") != long_line:
            problems.append("the journal changed: %d bytes"
                            % os.path.getsize(place.path("journal.txt")))
        p = subprocess.run([BINARY, "--continue"], input=b"",
                           capture_output=True, env=state_env(place.state),
                           timeout=LONG)
        if p.returncode != 0 or p.stderr:
            problems.append("--continue through a pipe: %d, %r"
                            % (p.returncode, p.stderr[:300]))
        return problems


def test_input_ended_inside_a_battle_key_line(_):
    """At the battle menu: а, then Ctrl-D twice. The game plays the turn
    and ends; the journal holds the line whole, and --continue takes the
    game up after that turn, with no word of a line cut short."""
    with work_folder() as work:
        place = Place(work)
        child = spawn(BINARY, [], state_env(place.state))
        child.expect_exact(PAUSE)
        child.send("x")
        child.expect_exact(MENU_END)
        child.send("а")
        child.send("\x04")   # Ctrl-D: the line so far goes to the game
        child.send("\x04")   # and again: the end of input
        if child.waits():
            # A line editor edits the battle's line too, and there Ctrl-D
            # inside a line ends nothing.
            child.terminal.process.kill()
            child.terminal.process.wait(timeout=TIMEOUT)
            child.close()
            raise Skip("Ctrl-D ends no line the line editor edits")
        child.expect(pexpect.EOF)
        played = child.before
        status = child.terminal.process.wait(timeout=TIMEOUT)
        child.close()
        problems = []
        if "Сторвен бьёт" not in played or status != 0:
            problems.append("the turn was not played: %r, %r"
                            % (played[-300:], status))
        if place.text("journal.txt") != "а\n":
            problems.append("journal %r" % place.text("journal.txt"))
        p = subprocess.run([BINARY, "--continue"], input=b"",
                           capture_output=True, env=state_env(place.state),
                           timeout=TIMEOUT)
        out = p.stdout.decode("utf-8")
        if p.stderr or "Сторвен бьёт" not in out:
            problems.append("--continue: %r, %r" % (p.stderr, out[:300]))
        return problems


def test_two_games_in_one_folder(_):
    """The second game keeps no journal and says so; the first one's is
    whole; a --continue waits for no one and refuses."""
    problems = []
    with work_folder() as work:
        place = Place(work)
        place.put("journal.txt", CURRENT)
        env = state_env(place.state)
        first = spawn(BINARY, ["--new"], env)
        first.expect_exact(PAUSE)
        first.send("x")
        first.expect_exact(MENU_END)
        first.send("а\r")
        first.expect_exact(PAUSE)
        held = []
        shown, status = play(place, lines=("а", "а"), held=held)
        if held != [[""]]:
            problems.append("the second game holds %r" % held)
        said = messages(shown)
        line = NOT_KEPT + '"%s": там уже идёт другая игра' % place.folder
        if said != [line]:
            problems.append("second game said %r" % said)
        shown, status = play(place, ("--continue",))
        line = NOT_CONTINUED + '"%s": там уже идёт другая игра' % place.folder
        if messages(shown) != [line] or status != 2:
            problems.append("--continue said %r, %d" % (messages(shown), status))
        shown, status = play(place, ("--continue", place.path("journal.txt")))
        if status != 2:
            problems.append("--continue FILE played")
        blow_then_hang_up(first)
        if place.text("journal.txt") != "а\nа\n":
            problems.append("first journal: %r" % place.text("journal.txt"))
        if place.text("previous-journal.txt") != CURRENT:
            problems.append("the game before is gone")
        # Once the first has ended, the folder is free again.
        shown, status = play(place, ("--continue",), lines=())
        if place.text("journal.txt") != "а\nа\n" or messages(shown)[:-1] \
                or status != 129:
            problems.append("after: %r, %r" % (place.text("journal.txt"),
                                               messages(shown)))
    return problems


# A fault at each call the game makes in its folder, one run each: how the
# game starts on the files, what it types, and what may come of each step.
FAULT_BASES = {
    # A new game: the current one goes aside, the previous one is dropped.
    "new_game": {
        "files": {"journal.txt": CURRENT, "previous-journal.txt": PREVIOUS},
        "args": ("--new",), "lines": ("а",),
        "done": {"journal.txt": "а\n", "previous-journal.txt": CURRENT},
        "line_lost": {"journal.txt": "", "previous-journal.txt": CURRENT},
    },
    # The previous game continued: the two change places.
    "previous_continued": {
        "files": {"journal.txt": CURRENT, "previous-journal.txt": PREVIOUS},
        "args": ("--continue", "previous-journal.txt"), "lines": ("а",),
        "done": {"journal.txt": PREVIOUS + "а\n",
                 "previous-journal.txt": CURRENT},
        "line_lost": {"journal.txt": PREVIOUS, "previous-journal.txt": CURRENT},
    },
    # A game that ended by a quit word continued before it.
    "quit_game_continued": {
        "files": {"journal.txt": CURRENT + "выход\n",
                  "previous-journal.txt": PREVIOUS},
        "args": ("--continue",), "lines": ("а",),
        "done": {"journal.txt": CURRENT + "а\n",
                 "previous-journal.txt": PREVIOUS},
        "line_lost": {"journal.txt": CURRENT,
                      "previous-journal.txt": PREVIOUS},
    },
}
GAMES = ("journal.txt", "previous-journal.txt")


def fault_run(base, fault, work, log=None, env=None):
    place = Place(work)
    for name, text in base["files"].items():
        place.put(name, text)
    hit = os.path.join(work, "hit")  # outside the folder, and not the player's
    env = {"LD_PRELOAD": FAULTS, "POBEG_FAULT": fault,
           "POBEG_FAULT_DIR": os.path.realpath(place.folder),
           "POBEG_FAULT_HIT": hit, "POBEG_FAULT_LOG": log,
           # The sanitizers' runtime then need not come first.
           "ASAN_OPTIONS": "verify_asan_link_order=0", **(env or {})}
    args = tuple(place.path(a) if a.endswith(".txt") else a
                 for a in base["args"])
    outside = place.snapshot(False)
    held = []
    shown, status = play(place, args, base["lines"], env, held=held)
    problems = []
    if place.snapshot(False) != outside:
        problems.append("a file outside the folder changed")
    place.held = held[0] if held else []
    return place, shown, status, os.path.exists(hit), problems


def games(place):
    return {name: place.text(name) for name in GAMES}


def check_failure(base, place, shown, status, reason=None, harmless=True):
    """A call failed (or none, without a |reason|): the game said so once,
    with the system's |reason|, and lost nothing; or it played on with its
    journal where the call's failure is |harmless|."""
    said = messages(shown)
    if reason is not None and said and said[0] != FAREWELL_LINE and \
            reason not in said[0]:
        return ["said %r, not why: %s" % (said, reason)]
    if len(said) == 1 and (said[0].startswith(NOT_KEPT) or
                           said[0].startswith(NOT_CONTINUED)):
        # At the start: both games exactly as they were.
        wanted = dict(base["files"])
        if said[0].startswith(NOT_CONTINUED) != ("--continue" in base["args"]):
            return ["said %r" % said]
        if said[0].startswith(NOT_CONTINUED) and status != 2:
            return ["--continue went on"]
        # Playing without a journal, the game holds no file of the folder's
        # but its lock.
        if set(place.held) - {"", "lock"}:
            return ["holds %r" % place.held]
    elif len(said) == 1 and said[0].startswith(NOT_READ) and \
            "--continue" in base["args"]:
        if status != 2:
            return ["--continue went on"]
        wanted = dict(base["files"])
    elif len(said) == 1 and said[0] == (
            'pobeg: журнал игры больше не пишется, игра идёт без него%s"%s": %s'
            % (DETAIL, place.path("journal.txt"), reason)):
        wanted = base["line_lost"]  # a line's write: the rest is the player's
    elif said == [FAREWELL_LINE] and harmless:
        wanted = base["done"]
    else:
        return ["said %r" % said]
    problems = []
    if wanted in (base["done"], base["line_lost"]) and \
            place.held != ["", "journal.txt", "lock"]:
        problems.append("holds %r" % place.held)
    if games(place) != {n: wanted.get(n) for n in GAMES}:
        problems.append("games %r, not %r" % (games(place), wanted))
    for name in ("journal.txt.new", "journal.txt.old"):
        if os.path.exists(place.path(name)):
            problems.append(name + " left behind")
    return problems


def check_kill(base, place):
    """Killed: the next game finds every game (here: continues the current
    one) and nothing is left aside."""
    play(place, ("--continue",), ())
    found = [t for t in games(place).values() if t is not None]
    problems = []
    for name, text in base["files"].items():
        # A game dropped on purpose is the previous one once the current
        # one has taken its place.
        if name == "previous-journal.txt" and \
                base["done"][name] != text and base["done"][name] in found:
            continue
        if not any(t.startswith(text[:len(text) - len("выход\n")]
                                if text.endswith("выход\n") else text)
                   for t in found):
            problems.append("%s (%r) is gone: %r" % (name, text, games(place)))
    if os.path.exists(place.path("journal.txt.old")):
        problems.append("a game left aside")
    return problems


def fault_scenario(base_name, action):
    base = FAULT_BASES[base_name]

    def run(_):
        if FAULTS == "-":
            raise Skip("faults cannot be planted in this build")
        # The calls of a game with no fault: the sync of the folder after
        # the last rename may fail with no harm, as every game is in place.
        with work_folder() as work:
            log = os.path.join(work, "calls")
            fault_run(base, "none:0:EIO", work, log)
            with open(log) as f:
                calls = [line.split(" ")[0] for line in f.read().splitlines()]
        renamed = max(i for i, c in enumerate(calls) if c == "rename")
        harmless = {i + 1 for i, c in enumerate(calls)
                    if i > renamed and c == "fsync"}
        problems = []
        for n in range(1, 60):
            with work_folder() as work:
                fault = "any:%d:%s" % (n, action)
                place, shown, status, hit, found = fault_run(base, fault, work)
                if not hit:
                    found += check_failure(base, place, shown, status)
                    if n == 1:
                        found.append("no fault could be planted")
                elif action == "KILL":
                    found += check_kill(base, place)
                else:
                    found += check_failure(base, place, shown, status,
                                           said_reason(getattr(errno, action)),
                                           n in harmless)
                with open(os.path.join(work, "hit")) if hit else \
                        open(os.devnull) as f:
                    call = f.read().strip()
                problems += ["%s (%s): %s" % (fault, call, p) for p in found]
                if not hit:
                    return problems
        return problems + ["the game never ran out of calls"]
    return run


SCENARIOS = [("fs_" + name, fs_case(setup, new_game, resumed))
             for name, setup, new_game, resumed in FS_CASES]
SCENARIOS += [(name[len("test_"):], test)
              for name, test in list(globals().items())
              if name.startswith("test_")]
SCENARIOS += [("fault_%s_%s" % (base, action.lower()),
               fault_scenario(base, action))
              for base in FAULT_BASES for action in ("EIO", "ENOSPC", "KILL")]

BINARY = FAULTS = None


def arguments(args):
    global BINARY, FAULTS
    BINARY, FAULTS = scenarios.exactly(2, args)
    BINARY = os.path.abspath(BINARY)
    if FAULTS != "-":
        FAULTS = os.path.abspath(FAULTS)
    return None


if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
