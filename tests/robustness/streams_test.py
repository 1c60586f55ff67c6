#!/usr/bin/env python3
"""Broken standard streams: the game never spins and ends cleanly.

Usage: python3 streams_test.py PATH_TO_POBEG

  * Standard output a pipe whose reader has gone, with endless input (as in
    yes 'иди назад' | pobeg | head -c 100): the game ends within a few
    seconds, quietly; killed by SIGPIPE when that is the default, exit 0 on
    the write error when SIGPIPE is ignored.
  * Standard output that cannot be written (/dev/full, a closed descriptor):
    the write errors are ignored, the game plays its input to the end and
    leaves with status 0.
  * Standard input that cannot be read (a directory, a closed descriptor, a
    descriptor open for writing only): that is the end of input; the game
    writes what the model writes for empty input and leaves with status 0.
  * Characters split between two reads, at the end of the game's read
    buffer or between two writes to a pipe: they decode as if whole, and the
    game writes what the model writes for the same bytes.

Standard error may hold at most one line. The timeouts are generous for
slow machines; a game still running after them spins.
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.dont_write_bytecode = True   # keep the source tree clean

import model  # noqa: E402
import run  # noqa: E402

TIMEOUT = 5
ENV = dict(os.environ, LC_ALL="C.UTF-8")
START, _ = model.play(b"")          # the opening up to its first key


def sigpipe_ignored(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("SigIgn:"):
                return bool(int(line.split()[1], 16) >> (signal.SIGPIPE - 1) & 1)
    raise RuntimeError("no SigIgn in /proc/%d/status" % pid)


def stderr_problems(err):
    lines = err.split(b"\n")
    if len(lines) > 2 or (len(lines) == 2 and lines[1]):
        return ["standard error holds more than one line: %r" % err[:400]]
    return []


def finish(game, problems):
    """Waits for the game; a game still running after TIMEOUT spins."""
    try:
        game.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        problems.append("still running after %d s: it spins" % TIMEOUT)
        return None
    err = game.stderr.read()
    game.stderr.close()
    problems.extend(stderr_problems(err))
    return game.returncode


def closed_reader(read_first, ignore_sigpipe):
    """Endless input; the reader of the output goes after read_first bytes."""
    problems = []
    yes = subprocess.Popen(["yes", "иди назад"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    # Python itself ignores SIGPIPE; without restore_signals the child
    # inherits that, with it the child gets the default back.
    game = subprocess.Popen([BINARY], stdin=yes.stdout, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=ENV,
                            restore_signals=not ignore_sigpipe)
    yes.stdout.close()
    try:
        got = b""
        while len(got) < read_first:
            chunk = game.stdout.read(read_first - len(got))
            if not chunk:
                break
            got += chunk
        if got != START[:read_first]:
            problems.append("the output began %r, not as the game does" % got[:100])
        if game.poll() is None and sigpipe_ignored(game.pid) != ignore_sigpipe:
            problems.append("SIGPIPE is not %s in the game: the test is broken"
                            % ("ignored" if ignore_sigpipe else "default"))
    finally:
        game.stdout.close()
        status = finish(game, problems)
        yes.kill()
        yes.wait()
    allowed = (0,) if ignore_sigpipe else (0, -signal.SIGPIPE)
    if status is not None and status not in allowed:
        problems.append("exit status %d, wanted one of %s" % (status, allowed))
    return problems


def input_file():
    """A game that stays alive to its end: more than one read of the game."""
    data = run.u(run.OPENING_WIN + "посмотри ключ\nиди назад\n" * 5000)
    f = tempfile.TemporaryFile()
    f.write(data)
    f.seek(0)
    return f, len(data)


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
                        % (len(data), run.diff_report(expected, out)))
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
    head = run.u(run.OPENING_WIN + "иди " if at_prompt else "ж\n")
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
    data = (run.u("в\n1\n\n" + run.OPENING_WIN + "посмотри ключ\nидти назад\n")
            + b"\xe2\x82\n\xf0\x9f\x98\x80\n\xed\xa0\x80\n" + run.u("иди вперёд\n"))
    game = subprocess.Popen([BINARY], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=ENV)

    def feed():
        try:
            for i in range(len(data)):
                game.stdin.write(data[i:i + 1])
                game.stdin.flush()
                time.sleep(0.001)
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
    problems = []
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
        problems.append("output differs from the model's\n" + run.diff_report(expected, out))
    if game.returncode != 0:
        problems.append("exit status %s" % game.returncode)
    return problems


CASES = [
    ("reader_gone_after_100_bytes_sigpipe_default", lambda: closed_reader(100, False)),
    ("reader_gone_after_100_bytes_sigpipe_ignored", lambda: closed_reader(100, True)),
    ("reader_gone_at_once_sigpipe_default", lambda: closed_reader(0, False)),
    ("reader_gone_at_once_sigpipe_ignored", lambda: closed_reader(0, True)),
    ("output_dev_full", lambda: unwritable_output("/dev/full")),
    ("output_closed", lambda: unwritable_output("closed")),
    ("input_a_directory", lambda: unreadable_input("directory")),
    ("input_closed", lambda: unreadable_input("closed")),
    ("input_open_for_writing_only", lambda: unreadable_input("write-only")),
    ("direction_word_split_at_the_buffer_end",
     lambda: split_at_buffer_end(run.u("назад\n"), True)),
    # The first byte read was the lead byte of а: a split character must
    # keep its own lead byte, not take what the buffer began with.
    ("direction_word_led_by_another_byte_split_at_the_buffer_end",
     lambda: split_at_buffer_end(run.u("юг\n"), True)),
    ("battle_key_split_at_the_buffer_end",
     lambda: split_at_buffer_end(run.u("б\n"), False)),
    ("four_byte_character_split_at_the_buffer_end",
     lambda: split_at_buffer_end(b"\xf0\x9f\x98\x80\n", False)),
    ("cut_sequence_at_the_buffer_end",
     lambda: split_at_buffer_end(b"\xe2\x82" + run.u("б\n"), False)),
    ("bad_sequence_across_the_buffer_end",
     lambda: split_at_buffer_end(b"\xed\xa0\x80\n", False)),
    ("characters_split_between_writes", split_between_writes),
]


def main(argv):
    global BINARY
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    BINARY = os.path.abspath(argv[1])
    if not os.access(BINARY, os.X_OK):
        print("not an executable: %s" % BINARY, file=sys.stderr)
        return 2
    failures = 0
    for name, test in CASES:
        problems = test()
        if problems:
            failures += 1
            print("FAIL %s" % name)
            for p in problems:
                print("  " + p)
        else:
            print("ok   %s" % name)
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
