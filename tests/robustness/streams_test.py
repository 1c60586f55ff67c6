#!/usr/bin/env python3
"""Broken standard streams: the game never spins and ends cleanly.

Usage: python3 streams_test.py [--list | --scenario NAME] PATH_TO_POBEG

  * Standard output a pipe whose reader has gone, with endless input (as in
    yes 'иди назад' | pobeg | head -c 100): the game ends within a few
    seconds, quietly; killed by SIGPIPE when whoever started it left that at
    its default, exit 0 on the write error when SIGPIPE is ignored. At a
    terminal the game ends on it at its next wait, and says the farewell of
    its journal.
  * Standard output that cannot be written (/dev/full, a closed descriptor):
    the write errors are ignored, the game plays its input to the end and
    leaves with status 0.
  * Standard input that cannot be read (a directory, a closed descriptor, a
    descriptor open for writing only): that is the end of input; the game
    writes what the model writes for empty input and leaves with status 0.
  * Characters split between two reads, at the end of the game's read
    buffer or between two writes to a pipe: they decode as if whole, and the
    game writes what the model writes for the same bytes.
  * Streams as other programs leave them (the table SETUPS): input or output
    left non-blocking, signals ignored by whoever started the game, input at
    a terminal that hangs up or cannot be read during a pause, a driver that
    sends each line only once it has the whole answer to the last one. Each
    is checked for the whole transcript, its exit status and that it waited
    without spinning.

Standard error may hold at most one line. The timeouts are generous for
slow machines; a game still running after them spins.
"""

import collections
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from pobeg_testing import model, scenarios, texts, waiting, walks
from pobeg_testing.pipes import diff_report, executable
from pobeg_testing.terminal import Terminal

HERE = os.path.dirname(os.path.abspath(__file__))

TIMEOUT = 5
ENV = dict(os.environ, LC_ALL="C.UTF-8")
START, _ = model.play(b"")          # the opening up to its first key


def stderr_problems(err):
    lines = err.split(b"\n")
    if len(lines) > 2 or (len(lines) == 2 and lines[1]):
        return ["standard error holds more than one line: %r" % err[:400]]
    return []


def finish_with_errors(game, problems):
    """Waits for the game; a game still running after TIMEOUT spins.
    Returns its status (None then) and its standard error."""
    try:
        game.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        problems.append("still running after %d s: it spins" % TIMEOUT)
        return None, b""
    err = game.stderr.read()
    game.stderr.close()
    problems.extend(stderr_problems(err))
    return game.returncode, err


def finish(game, problems):
    return finish_with_errors(game, problems)[0]


def closed_reader(read_first, ignore_sigpipe, nonblocking=False):
    """Endless input; the reader of the output goes after read_first bytes.
    With |nonblocking| the game's end of the output pipe is O_NONBLOCK."""
    problems = []
    yes = subprocess.Popen(["yes", "иди назад"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    # Python itself ignores SIGPIPE; without restore_signals the child
    # inherits that, with it the child gets the default back.
    out_read, out_write = os.pipe()
    os.set_blocking(out_write, not nonblocking)
    game = subprocess.Popen([BINARY], stdin=yes.stdout, stdout=out_write,
                            stderr=subprocess.PIPE, env=ENV,
                            restore_signals=not ignore_sigpipe)
    yes.stdout.close()
    os.close(out_write)
    reader = os.fdopen(out_read, "rb")
    try:
        got = b""
        while len(got) < read_first:
            chunk = reader.read(read_first - len(got))
            if not chunk:
                break
            got += chunk
        if got != START[:read_first]:
            problems.append("the output began %r, not as the game does" % got[:100])
    finally:
        reader.close()
        status = finish(game, problems)
        yes.kill()
        yes.wait()
    # As any program's: killed by the signal where that is its default.
    wanted = 0 if ignore_sigpipe else -signal.SIGPIPE
    if status is not None and status != wanted:
        problems.append("exit status %d, wanted %d" % (status, wanted))
    return problems


def ignore_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


def reader_gone_at_terminal():
    """At a terminal, output to a pipe nobody reads (SIGPIPE ignored) ends
    the game at its first wait, with the farewell of its journal said and
    the transcript holding all it wrote: the opening up to its pause."""
    problems = []
    work = tempfile.mkdtemp(prefix="pobeg-gone-")
    path = os.path.join(work, "session.txt")
    try:
        env = dict(ENV, XDG_STATE_HOME=os.path.join(work, "state"))
        out_read, out = os.pipe()
        os.close(out_read)   # nobody reads
        terminal = Terminal([BINARY, "--transcript", path], env, stdout=out,
                            stderr=subprocess.PIPE, prepare=ignore_sigpipe)
        os.close(out)
        try:
            status, err = finish_with_errors(terminal.process, problems)
        finally:
            terminal.close()
        if status is not None and status != 0:
            problems.append("exit status %d" % status)
        if err != (texts.FAREWELL + "\n").encode("utf-8"):
            problems.append("standard error holds %r, not the farewell" % err)
        with open(path, encoding="utf-8") as f:
            kept = f.read()
        with open(os.path.join(work, "state", "pobeg", "journal.txt"), "rb") as f:
            if f.read() != b"":
                problems.append("the journal holds what nobody typed")
    finally:
        shutil.rmtree(work)
    start = START.decode("utf-8")
    opening = start[:start.index(texts.PAUSE_PROMPT) + len(texts.PAUSE_PROMPT)]
    if kept != opening:
        problems.append("the transcript is %r, not the opening to its pause" % kept[-100:])
    return problems


def input_file():
    """A game that stays alive to its end: more than one read of the game."""
    data = walks.u(walks.OPENING_WIN + "посмотри ключ\nиди назад\n" * 5000)
    f = tempfile.TemporaryFile()
    f.write(data)
    f.seek(0)
    return f, len(data)


def output_over_a_size_limit(ignore_sigxfsz):
    """Standard output a file that meets a limit on the size of files: as
    any program, killed by SIGXFSZ where that is the default; with SIGXFSZ
    ignored, the write errors are ignored and the game plays to the end."""
    import resource
    problems = []
    stdin, size = input_file()
    limit = 4096

    def limited():
        signal.signal(signal.SIGXFSZ,
                      signal.SIG_IGN if ignore_sigxfsz else signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    with stdin, tempfile.TemporaryFile() as out:
        game = subprocess.Popen([BINARY], stdin=stdin, stdout=out,
                                stderr=subprocess.PIPE, env=ENV,
                                preexec_fn=limited)
        status = finish(game, problems)
        written = os.fstat(out.fileno()).st_size
    wanted = 0 if ignore_sigxfsz else -signal.SIGXFSZ
    if status is not None and status != wanted:
        problems.append("exit status %d, wanted %d" % (status, wanted))
    if written > limit:
        problems.append("wrote %d bytes past the limit" % written)
    return problems


def unwritable_output(how):
    problems = []
    stdin, size = input_file()
    with stdin:
        if how == "/dev/full":
            with open("/dev/full", "wb") as full:
                game = subprocess.Popen([BINARY], stdin=stdin, stdout=full,
                                        stderr=subprocess.PIPE, env=ENV)
        else:
            game = subprocess.Popen([BINARY], stdin=stdin, stderr=subprocess.PIPE,
                                    env=ENV, preexec_fn=lambda: os.close(1))
        status = finish(game, problems)
        # The game shares the file's offset: it read the input to its end.
        offset = os.lseek(stdin.fileno(), 0, os.SEEK_CUR)
    if status is not None and status != 0:
        problems.append("exit status %d" % status)
    if offset != size:
        problems.append("read %d of %d input bytes: it did not play to the end of input"
                        % (offset, size))
    return problems


def expect_model(data, game):
    """Problems of a game that must write what the model writes for data."""
    try:
        out, err = game.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        game.kill()
        game.communicate()
        return ["still running after %d s: it spins" % TIMEOUT]
    expected, _ = model.play(data)
    problems = [] if game.returncode == 0 else ["exit status %d" % game.returncode]
    if out != expected:
        problems.append("output differs from the model's for %d input bytes\n%s"
                        % (len(data), diff_report(expected, out)))
    return problems + stderr_problems(err)


def unreadable_input(how):
    """What cannot be read is the end of input: the game of empty input."""
    if how == "directory":
        fd = os.open(HERE, os.O_RDONLY)
    elif how == "write-only":
        fd = os.open(os.devnull, os.O_WRONLY)
    else:
        fd = None
    kwargs = {"stdin": fd} if fd is not None else {"preexec_fn": lambda: os.close(0)}
    game = subprocess.Popen([BINARY], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=ENV, **kwargs)
    if fd is not None:
        os.close(fd)
    return expect_model(b"", game)


READ_BUFFER = 1 << 16     # a read from a file fills the game's buffer


def split_at_buffer_end(tail, at_prompt):
    """A file whose byte READ_BUFFER - 1 starts tail: its first character is
    cut by the end of the game's first read. At the prompt the tail is the
    direction of a walk; in the opening battle it is a key (the two bytes of
    ж keep the count of characters before it even)."""
    head = walks.u(walks.OPENING_WIN + "иди " if at_prompt else "ж\n")
    data = head + b"x" * (READ_BUFFER - 1 - len(head)) + tail
    f = tempfile.TemporaryFile()
    f.write(data)
    f.seek(0)
    with f:
        game = subprocess.Popen([BINARY], stdin=f, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=ENV)
        return expect_model(data, game)


def split_between_writes():
    """A pipe that gets its input one byte at a time."""
    data = (walks.u("в\n1\n\n" + walks.OPENING_WIN + "посмотри ключ\nидти назад\n")
            + b"\xe2\x82\n\xf0\x9f\x98\x80\n\xed\xa0\x80\n" + walks.u("иди вперёд\n"))
    game = subprocess.Popen([BINARY], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=ENV)

    problems = []

    def feed():
        # Each byte once the game has read the one before and waits again.
        try:
            for i in range(len(data)):
                game.stdin.write(data[i:i + 1])
                game.stdin.flush()
                if i + 1 < len(data) and not waiting.wait_until(game.pid):
                    problems.append("never waited for byte %d" % (i + 1))
                    break
            game.stdin.close()
        except BrokenPipeError:
            pass

    writer = threading.Thread(target=feed)
    writer.start()
    out = b""
    deadline = time.monotonic() + TIMEOUT * 4
    while time.monotonic() < deadline:
        chunk = game.stdout.read1(65536)
        if not chunk:
            break
        out += chunk
    writer.join(TIMEOUT)
    try:
        game.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        problems.append("still running after its input ended: it spins")
    problems += stderr_problems(game.stderr.read())
    game.stdout.close()
    game.stderr.close()
    expected, _ = model.play(data)
    if out != expected:
        problems.append("output differs from the model's\n" + diff_report(expected, out))
    if game.returncode != 0:
        problems.append("exit status %s" % game.returncode)
    return problems


# ---------------------------------------------------------------------------
# Streams as other programs leave them.
#
# A set-up names the game's input: "pipe", "terminal" (a pseudo-terminal
# that is the game's controlling terminal, the game in its foreground) or
# "background terminal" (the game in a background group of the terminal's
# session, SIGTTIN and SIGTTOU ignored, so that every read of it fails with
# EIO). Standard output is always a pipe, so the transcript is exactly the
# model's: on a terminal every pause waits for a key, which the driver types
# and which must not reach the game.
#
# feed "lines": each line is sent only once the game has written all of its
# answer to the lines before, as a program driving the game would; with
# |idle|, the first only once the game waits for it. At |signal_at| lines it
# sends |signals| ("ctrl-c" is typed at the terminal), and the game must go
# on waiting. After the last line the input ends: "close" ends it (Ctrl-D at
# a terminal), "hangup at a pause" closes the terminal while the next pause
# waits. feed "at once": a writer sends everything while the driver, as a
# slow reader, reads in small pieces, each once the game waits to write
# more (with |idle|, the first too).
Setup = collections.namedtuple(
    "Setup", "name data stdin nonblocking ignored feed idle signals signal_at end",
    defaults=("pipe", (), (), "lines", False, (), 0, "close"))
PAUSE_BYTES = texts.PAUSE_PROMPT.encode("utf-8")
LONG_GAME = walks.OPENING_WIN + "посмотри ключ\nиди назад\n" * 5000
GUARD_MET = walks.OPENING_WIN + "иди вперед\n"   # ends in the guard's pause
SPIN_CPU = 1.0   # seconds of CPU that only a game that spins would use

SETUPS = [
    Setup("pipes_driven_line_by_line", walks.FULL_WALK),
    Setup("nonblocking_input_pipe_late_data", GUARD_MET + walks.PUNCH * 3,
          nonblocking=("in",), idle=True),
    Setup("nonblocking_input_terminal_late_data", GUARD_MET + walks.PUNCH * 3,
          stdin="terminal", nonblocking=("in",), idle=True),
    Setup("nonblocking_output_slow_reader", LONG_GAME, nonblocking=("out",),
          feed="at once", idle=True),
    Setup("nonblocking_both_terminal", GUARD_MET, stdin="terminal",
          nonblocking=("in", "out"), idle=True),
    Setup("ignored_sigint_sighup_pipes", GUARD_MET + walks.PUNCH * 3,
          ignored=(signal.SIGINT, signal.SIGHUP),
          signals=(signal.SIGINT, signal.SIGHUP), signal_at=4),
    Setup("ignored_sigint_sighup_terminal", GUARD_MET + walks.PUNCH * 3,
          stdin="terminal", ignored=(signal.SIGINT, signal.SIGHUP),
          signals=("ctrl-c", signal.SIGINT, signal.SIGHUP), signal_at=4),
    Setup("terminal_hangup_during_a_pause_sighup_ignored", GUARD_MET,
          stdin="terminal", ignored=(signal.SIGHUP,), end="hangup at a pause"),
    Setup("terminal_read_error_during_a_pause", "",
          stdin="background terminal", end="none"),
]

# Runs the game in a background process group of this process's terminal.
BACKGROUND = r"""
import os, signal, subprocess, sys
def background():
    os.setpgid(0, 0)
    for sig in (signal.SIGTTIN, signal.SIGTTOU):
        signal.signal(sig, signal.SIG_IGN)
status = subprocess.call(sys.argv[1:], preexec_fn=background)
sys.exit(128 - status if status < 0 else status)
"""


def signal_mask(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1], 16)
    raise RuntimeError("no %s in /proc/%d/status" % (field, pid))


class Driven:
    """The game of one set-up, with its streams on this side."""

    def __init__(self, setup):
        self.setup = setup
        self.out = b""
        self.keys = 0          # pause keys typed
        self.master = None
        self.input = None      # the writing end of an input pipe
        self.finished = None   # exit status and CPU seconds
        self.terminal = None
        self.spun = False      # a slow reader found the game neither waiting nor ended
        terminal = setup.stdin != "pipe"
        self.stdout, stdout = os.pipe()
        if "out" in setup.nonblocking:
            os.set_blocking(stdout, False)
        command = [BINARY]
        if setup.stdin == "background terminal":
            command = [sys.executable, "-c", BACKGROUND, BINARY]

        def prepare():
            # Set on the game's side only: each end is a file description of its own.
            if "in" in setup.nonblocking:
                os.set_blocking(0, False)
            for sig in (signal.SIGINT, signal.SIGHUP):
                signal.signal(sig, signal.SIG_IGN if sig in setup.ignored
                              else signal.SIG_DFL)

        if terminal:
            self.terminal = Terminal(command, ENV, stdout=stdout,
                                     stderr=subprocess.PIPE, prepare=prepare)
            self.game, self.master = self.terminal.process, self.terminal.master
        else:
            stdin, self.input = os.pipe()
            self.game = subprocess.Popen(command, stdin=stdin, stdout=stdout,
                                         stderr=subprocess.PIPE, env=ENV,
                                         preexec_fn=prepare)
            os.close(stdin)
        os.close(stdout)

    def pump(self, done, keys=True, seconds=TIMEOUT, piece=65536, slow=False):
        """Reads until done(out), typing a key at every pause on a terminal;
        False when the output ended or the time ran out first. A |slow|
        reader takes each piece only once the game waits to write more."""
        deadline = time.monotonic() + seconds
        while not done(self.out):
            if (keys and self.master is not None and self.out.endswith(PAUSE_BYTES)
                    and self.out.count(PAUSE_BYTES) > self.keys):
                os.write(self.master, b"x")
                self.keys += 1
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            fds = [self.stdout] + ([self.master] if self.master is not None else [])
            ready, _, _ = select.select(fds, [], [], min(left, 0.2))
            if self.master in ready:
                try:
                    os.read(self.master, 4096)   # the terminal's echo
                except OSError:
                    pass
            if self.stdout in ready:
                if (slow and not waiting.wait_until(self.game.pid, ("output", "input"),
                                                    seconds=max(left, 0))
                        and self.alive()):
                    self.spun = True   # neither waits nor ends
                    return False
                chunk = os.read(self.stdout, piece)
                if not chunk:
                    return done(self.out)
                self.out += chunk
        return True

    def send(self, data):
        fd = self.master if self.master is not None else self.input
        try:
            while data:
                data = data[os.write(fd, data):]
        except BrokenPipeError:
            pass   # the game has ended by itself: a quit word

    def end_input(self):
        if self.master is not None:
            os.write(self.master, b"\x04")   # Ctrl-D at an empty line
        elif self.input is not None:
            os.close(self.input)
            self.input = None

    def alive(self):
        """Reaps the game once it has ended, noting its CPU time."""
        if self.finished is None:
            pid, status, usage = os.wait4(self.game.pid, os.WNOHANG)
            if pid:
                self.game.returncode = os.waitstatus_to_exitcode(status)
                self.finished = (self.game.returncode,
                                 usage.ru_utime + usage.ru_stime)
        return self.finished is None

    def finish(self):
        """Reads to the end; returns (status, seconds of CPU) or None."""
        self.pump(lambda out: False)
        if self.alive():
            try:
                ended = os.pidfd_open(self.game.pid)
            except ProcessLookupError:
                pass   # reaped meanwhile
            else:
                select.select([ended], [], [], TIMEOUT)
                os.close(ended)
        self.alive()
        return self.finished

    def close(self):
        if self.game.returncode is None:
            self.game.kill()
            self.game.wait()
        if self.terminal is not None:
            self.terminal.close()   # the terminal's end, unless hung up already
        for fd in (self.input, self.stdout):
            if fd is not None:
                os.close(fd)
        self.master = self.input = self.stdout = None
        self.err = self.game.stderr.read()
        self.game.stderr.close()


def answer_to(lines):
    """What the game has written when it waits for the line after |lines|:
    all the model writes for them but the line feed of the end of input."""
    data = walks.u("".join(lines))
    out, _ = model.play(data)
    if out == model.play(data + b"\x01\n")[0]:
        return out   # the game has ended by itself
    return out[:-1]


def stream_setup(setup):
    problems = []
    game = Driven(setup)
    expected, status_wanted = model.play(walks.u(setup.data))
    try:
        problems += drive(game, setup)
        finished = game.finish()
    finally:
        game.close()
    problems += stderr_problems(game.err)
    if finished is None:
        return problems + ["still running after its input ended: it spins or waits"]
    status, cpu = finished
    if status != status_wanted:
        problems.append("exit status %d, wanted %d" % (status, status_wanted))
    if cpu > SPIN_CPU:
        problems.append("used %.2f s of CPU: it spins while it waits" % cpu)
    if game.out != expected:
        problems.append("output differs from the model's\n"
                        + diff_report(expected, game.out))
    return problems


def drive(game, setup):
    """Feeds the set-up's input; the problems seen on the way."""
    lines = setup.data.splitlines(keepends=True)
    if setup.feed == "at once":
        writer = threading.Thread(target=lambda: (game.send(walks.u(setup.data)),
                                                  game.end_input()))
        writer.start()
        problems = []
        if setup.idle and not waiting.wait_until(game.game.pid, "output"):
            problems.append("never waited to write to a reader that reads nothing yet")
        game.pump(lambda out: False, seconds=TIMEOUT * 4, piece=4096, slow=True)
        if game.spun:
            problems.append("did not wait to write more for a slow reader")
        writer.join(TIMEOUT)
        return problems
    for k, line in enumerate(lines + [None]):
        if line is None and setup.end != "close":
            break   # the input ends in the next pause, or by itself
        wanted = answer_to(lines[:k])
        if not game.pump(lambda out: len(out) >= len(wanted)):
            return ["waits for line %d with %d of the %d bytes of its answer out"
                    % (k + 1, len(game.out), len(wanted))
                    + ("\n" + diff_report(wanted, game.out) if game.out != wanted[:len(game.out)] else "")]
        if game.out != wanted:
            return []   # the whole transcript tells what differs
        if k == 0 and setup.stdin == "terminal" and os.tcgetpgrp(game.master) != game.game.pid:
            # Asked while the game waits for its first line, so it cannot
            # have ended: it leads its session, and a Ctrl-C reaches it.
            return ["the game is not in the terminal's foreground: the test is broken"]
        if k == 0 and setup.idle and not waiting.wait_until(game.game.pid):
            return ["ended or spun instead of waiting for late input"]
        if k == setup.signal_at and setup.signals:
            problems = ["signal %d, ignored when the game started, is caught" % sig
                        for sig in setup.ignored
                        if signal_mask(game.game.pid, "SigCgt") >> (sig - 1) & 1]
            for sig in setup.signals:
                if sig == "ctrl-c":
                    os.write(game.master, b"\x03")
                    game.terminal.hand_over()   # the terminal has sent SIGINT
                else:
                    os.kill(game.game.pid, sig)
            # Every signal is dealt with once none is pending and the game
            # waits again; one that ends it ends it before that.
            pid = game.game.pid
            if not waiting.wait_until(pid, also=lambda: not waiting.pending_signals(pid)):
                return problems + ["ended by an ignored signal" if not game.alive()
                                   else "does not wait for input after the signals"]
            if problems:
                return problems
        if line is not None:
            game.send(walks.u(line))
    if setup.end == "close":
        game.end_input()
    elif setup.end == "hangup at a pause":
        pauses = game.keys
        if not game.pump(lambda out: out.count(PAUSE_BYTES) > pauses and
                         out.endswith(PAUSE_BYTES), keys=False):
            return ["no pause after the last line"]
        game.terminal.close_master()
        game.master = None
    return []


CASES = [
    ("reader_gone_after_100_bytes_sigpipe_default", lambda: closed_reader(100, False)),
    ("reader_gone_after_100_bytes_sigpipe_ignored", lambda: closed_reader(100, True)),
    ("reader_gone_at_once_sigpipe_default", lambda: closed_reader(0, False)),
    ("reader_gone_at_once_sigpipe_ignored", lambda: closed_reader(0, True)),
    ("reader_gone_nonblocking_output_sigpipe_default",
     lambda: closed_reader(100, False, nonblocking=True)),
    ("reader_gone_nonblocking_output_sigpipe_ignored",
     lambda: closed_reader(100, True, nonblocking=True)),
    ("reader_gone_at_a_terminal", reader_gone_at_terminal),
    ("output_dev_full", lambda: unwritable_output("/dev/full")),
    ("output_closed", lambda: unwritable_output("closed")),
    ("output_over_a_size_limit_sigxfsz_default",
     lambda: output_over_a_size_limit(False)),
    ("output_over_a_size_limit_sigxfsz_ignored",
     lambda: output_over_a_size_limit(True)),
    ("input_a_directory", lambda: unreadable_input("directory")),
    ("input_closed", lambda: unreadable_input("closed")),
    ("input_open_for_writing_only", lambda: unreadable_input("write-only")),
    ("direction_word_split_at_the_buffer_end",
     lambda: split_at_buffer_end(walks.u("назад\n"), True)),
    # The first byte read was the lead byte of а: a split character must
    # keep its own lead byte, not take what the buffer began with.
    ("direction_word_led_by_another_byte_split_at_the_buffer_end",
     lambda: split_at_buffer_end(walks.u("юг\n"), True)),
    ("battle_key_split_at_the_buffer_end",
     lambda: split_at_buffer_end(walks.u("б\n"), False)),
    ("four_byte_character_split_at_the_buffer_end",
     lambda: split_at_buffer_end(b"\xf0\x9f\x98\x80\n", False)),
    ("cut_sequence_at_the_buffer_end",
     lambda: split_at_buffer_end(b"\xe2\x82" + walks.u("б\n"), False)),
    ("bad_sequence_across_the_buffer_end",
     lambda: split_at_buffer_end(b"\xed\xa0\x80\n", False)),
    ("characters_split_between_writes", split_between_writes),
] + [(setup.name, lambda setup=setup: stream_setup(setup)) for setup in SETUPS]


def scenario(test):
    def run(binary):
        global BINARY
        BINARY = binary
        return test()
    return run


SCENARIOS = [(name, scenario(test)) for name, test in CASES]

if __name__ == "__main__":
    sys.exit(scenarios.main(
        SCENARIOS, lambda args: executable(scenarios.exactly(1, args)[0]), __doc__))
