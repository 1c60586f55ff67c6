"""The game through pipes: its input given whole, its output taken whole."""
import os
import subprocess

from pobeg_testing import texts

TIMEOUT = 10
# Both read and write UTF-8: the one names it, the other cannot speak Russian.
LOCALES = ("C.UTF-8", "C")
# What the game says to an argument it does not know.
REFUSED_ARGUMENT = texts.REFUSED_ARGUMENT + "\n"


def run_binary(binary, data, locale, arguments=()):
    """Plays |data|; (exit status, stdout, None or what went wrong, stderr)."""
    env = dict(os.environ)
    env["LC_ALL"] = locale
    try:
        p = subprocess.run([binary, *arguments], input=data, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
    except subprocess.TimeoutExpired as e:
        return None, e.stdout or b"", "timed out after %d s" % TIMEOUT, b""
    return p.returncode, p.stdout, None, p.stderr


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
