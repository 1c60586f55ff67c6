"""The game through pipes: its input given whole, its output taken whole."""
import os
import resource
import signal
import subprocess
import threading

from pobeg_testing import texts

TIMEOUT = 10
# Both read and write UTF-8: the one names it, the other cannot speak Russian.
LOCALES = ("C.UTF-8", "C")
# What the game says to an argument it does not know.
REFUSED_ARGUMENT = texts.REFUSED_ARGUMENT + "\n"


def run_binary(binary, data, locale, arguments=()):
    """Plays |data|; (exit status, stdout, None or what went wrong, stderr)."""
    status, out, err = play_through_pipes([binary, *arguments], data,
                                          dict(os.environ, LC_ALL=locale))
    if status == -signal.SIGXCPU:
        return None, out, SPUN, b""
    return status, out, None, err


# A game through pipes ends once its input does: a few megabytes of it take
# a fraction of a second of the processor. So a game is given this much of
# its own processor time, which no load on the machine stretches; one that
# spins is stopped by SIGXCPU and its test fails. (One that waited instead
# would be ended by ctest's deadline for the whole test.)
PROCESSOR_SECONDS = 10
SPUN = "spun for %d s of processor time" % PROCESSOR_SECONDS


def play_through_pipes(command, data, env):
    """Runs |command| on the whole of |data| through a pipe, its output
    taken whole; (exit status or -signal, stdout, stderr).

    The input goes into the pipe from a thread of its own, in writes as
    large as the pipe takes: communicate() would hand it over 4 KB at a
    time, a turn of the game and one of this process each, and on a loaded
    machine each of the thousand turns of a few megabytes waits for a
    processor."""
    read_end, write_end = os.pipe()
    try:
        game = subprocess.Popen(command, stdin=read_end, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env,
                                preexec_fn=limit_processor_time)
    except BaseException:
        os.close(write_end)
        raise
    finally:
        os.close(read_end)
    feeder = threading.Thread(target=feed, args=(write_end, data))
    feeder.start()
    try:
        out, err = game.communicate()
    finally:
        feeder.join()
    return game.returncode, out, err


def limit_processor_time():
    resource.setrlimit(resource.RLIMIT_CPU, (PROCESSOR_SECONDS, PROCESSOR_SECONDS + 1))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))   # no core file for it


def feed(fd, data):
    """Writes all of |data| to |fd| and closes it; a reader that ends first
    takes what it read."""
    view = memoryview(data)
    try:
        while view:
            view = view[os.write(fd, view):]
    except BrokenPipeError:
        pass
    finally:
        os.close(fd)


def show(data):
    return data.decode("utf-8", errors="replace").replace("\f", "\\f").replace(
        "\t", "\\t").replace("\r", "\\r").replace("\n", "\\n\n    ")


def diff_report(expected, actual):
    """Where two transcripts first part, with some text around it."""
    n = min(len(expected), len(actual))
    at = next((i for i in range(n) if expected[i] != actual[i]), n)
    lo = max(0, at - 160)
    while 0 < lo < len(expected) and 0x80 <= expected[lo] < 0xC0:
        lo += 1                      # start the context on a whole character
    lines = ["  first difference at byte %d (expected %d bytes, got %d)"
             % (at, len(expected), len(actual)),
             "  expected: ..." + show(expected[lo:at + 160]),
             "  actual:   ..." + show(actual[lo:at + 160])]
    return "\n".join(lines)


def executable(path):
    """|path| made absolute; ValueError when it runs nothing."""
    binary = os.path.abspath(path)
    if not os.access(binary, os.X_OK):
        raise ValueError("not an executable: %s" % binary)
    return binary
