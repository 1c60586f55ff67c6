"""The game under the locales players have: 8-bit and multibyte Russian
sets, named by LC_ALL, LC_CTYPE or LANG, and sets or names that cannot
serve, where the game falls back to UTF-8. It writes and reads each set as
it does UTF-8: the same game, byte for byte in the set's own characters,
bad bytes and characters split between reads included; at a terminal a
pause takes a key of the set whole. The locales are made here with localedef, so the test needs nothing
installed but the C library's locale sources (Debian's locales package).

Usage: python3 locale_test.py [--list | --scenario NAME] PATH_TO_POBEG LOCALE_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pexpect

from pobeg_testing import model, scenarios, walks
from pobeg_testing.pipes import REFUSED_ARGUMENT
from pobeg_testing.terminal import Game, win_opening

# The locales made here: name, source, charmap.
MADE = [
    ("ru_RU.KOI8-R", "ru_RU", "KOI8-R"),
    ("ru_RU.CP1251", "ru_RU", "CP1251"),
    ("ru_RU.IBM866", "ru_RU", "IBM866"),
    ("ru_RU.GB18030", "ru_RU", "GB18030"),
    ("ru_RU.EUC-JP", "ru_RU", "EUC-JP"),
    ("ru_RU", "ru_RU", "ISO-8859-5"),      # no codeset in the name
    ("sr_RS@latin", "sr_RS@latin", "UTF-8"),  # UTF-8, as Debian has it
    ("en_US.ISO-8859-1", "en_US", "ISO-8859-1"),
]

# The environment (nothing else of the locale is set), the set the game must
# write and read as a Python codec, and whether to play it at a terminal too.
ENVIRONMENTS = [
    ({"LC_ALL": "ru_RU.KOI8-R"}, "koi8_r", False),
    ({"LC_ALL": "ru_RU.CP1251"}, "cp1251", False),
    ({"LC_ALL": "ru_RU.IBM866"}, "cp866", False),
    ({"LC_ALL": "ru_RU.GB18030"}, "gb18030", True),
    ({"LC_ALL": "ru_RU.EUC-JP"}, "euc_jp", True),
    # LC_ALL before LC_CTYPE before LANG, as the C library reads them; an
    # empty variable counts as unset.
    ({"LANG": "ru_RU.KOI8-R"}, "koi8_r", False),
    ({"LC_CTYPE": "ru_RU.CP1251", "LANG": "C.UTF-8"}, "cp1251", False),
    ({"LC_ALL": "ru_RU.IBM866", "LC_CTYPE": "C.UTF-8", "LANG": "C.UTF-8"},
     "cp866", False),
    ({"LC_ALL": "", "LC_CTYPE": "", "LANG": "ru_RU.KOI8-R"}, "koi8_r", False),
    ({"LC_ALL": "C", "LANG": "ru_RU.KOI8-R"}, "utf-8", False),
    ({"LC_ALL": "ru_RU"}, "iso8859_5", False),
    ({"LC_ALL": "sr_RS@latin"}, "utf-8", True),
    # A set without Cyrillic, and a locale that does not exist: UTF-8.
    ({"LC_ALL": "en_US.ISO-8859-1"}, "utf-8", False),
    ({"LC_ALL": "ru_RU.KOI8-U"}, "utf-8", False),
]

# Bytes of a multibyte set that are no character anywhere; and the lead
# bytes of a character, which the input then cuts short with a blank, a line
# feed or its end. Any number of U+FFFD they give plays the same.
BAD_BYTES = {
    "gb18030": ([b"\x80", b"\xff"], [b"\x81", b"\x81\x30", b"\x81\x30\x81"]),
    "euc_jp": ([b"\x80", b"\xff"], [b"\xa1", b"\x8e", b"\x8f\xa2"]),
    "utf-8": ([b"\x80", b"\xff"], [b"\xd0", b"\xe2\x82", b"\xf0\x9f\x98"]),
}

READ_BUFFER = 1 << 16     # a read from a file fills the game's buffer
BAD = "\ufffd"


def make_locale(directory, name, source, charmap):
    """Made beside and renamed into place: scenarios run side by side."""
    path = os.path.join(directory, name)
    if not os.path.isdir(path):
        made = tempfile.mkdtemp(prefix=name + ".", dir=directory)
        subprocess.run(["localedef", "-i", source, "-f", charmap,
                        os.path.join(made, name)], check=False, capture_output=True)
        try:
            os.rename(os.path.join(made, name), path)
        except OSError:
            pass   # made by another scenario meanwhile, or not made at all
        shutil.rmtree(made, ignore_errors=True)
    # localedef warns about some charmaps yet writes the locale.
    assert os.path.isdir(path), f"no locale {name}"


def environment(directory, variables):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    return dict(env, LOCPATH=directory, **variables)


def play(binary, env, data, arguments=()):
    with tempfile.TemporaryFile() as f:     # a file: reads fill the buffer
        f.write(data)
        f.seek(0)
        return subprocess.run([binary, *arguments], stdin=f, env=env,
                              capture_output=True, timeout=20)


def differs(got, expected):
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
              min(len(got), len(expected)))
    return (f"first difference at byte {at}:\n  got  {got[at - 40:at + 40]!r}\n"
            f"  want {expected[at - 40:at + 40]!r}")


def inputs(codec):
    """(name, bytes for the game, the text it must read)."""
    walk = walks.FULL_WALK
    cases = [("full walk", walk.encode(codec), walk)]
    if codec not in BAD_BYTES:
        return cases
    invalid, leads = BAD_BYTES[codec]
    parts = []          # (bytes, text)
    for b in invalid + leads:
        parts += [(b + b"\n", BAD + "\n")]                   # a battle key
    parts += [(walks.OPENING_WIN.encode(codec), walks.OPENING_WIN)]
    for b in invalid:
        parts += [("иди".encode(codec) + b + "назад\n".encode(codec),
                   "иди" + BAD + "назад\n"),                  # between words
                  ("ид".encode(codec) + b + "и назад\n".encode(codec),
                   "ид" + BAD + "и назад\n")]                 # inside a word
    for b in leads:
        parts += [("иди".encode(codec) + b + " назад\n".encode(codec),
                   "иди" + BAD + " назад\n")]
    parts += [("иди назад".encode(codec) + leads[-1], "иди назад" + BAD)]
    cases.append(("bad bytes", b"".join(p[0] for p in parts),
                  "".join(p[1] for p in parts)))
    # A character cut by the end of the game's first read, after each of its
    # bytes: a letter of the direction, and the set's longest character
    # right before it.
    for split in ("ю", max("№😀", key=lambda c: len(c.encode(codec, "ignore")))):
        whole = split.encode(codec)
        head = walks.OPENING_WIN + "иди "
        for cut in range(1, len(whole)):
            pad = READ_BUFFER - cut - len(head.encode(codec))
            text = head + "x" * pad + split + ("юг\n" if split != "ю" else "г\n")
            cases.append((f"{split!r} cut after byte {cut} by the first read",
                          text.encode(codec), text))
    return cases


def check_pipe(binary, env, codec):
    problems = []
    for name, data, text in inputs(codec):
        expected = model.play(text.encode("utf-8"))[0].decode("utf-8").encode(
            codec, errors="replace")
        got = play(binary, env, data)
        if got.returncode != 0 or got.stdout != expected or got.stderr:
            problems.append(f"{name}: status {got.returncode}, "
                            f"standard error {got.stderr[:200]!r}, "
                            + differs(got.stdout, expected))
    # An argument is named in the set; a byte that is no character of it as
    # U+FFFD, or "?" where the set lacks that.
    argument = "игра".encode(codec) + b"\xff"
    refused = (REFUSED_ARGUMENT % argument.decode(codec, errors="replace"))
    got = play(binary, env, b"", [argument])
    expected = refused.encode(codec, errors="replace")
    if got.returncode != 2 or got.stdout or got.stderr != expected:
        problems.append(f"argument: status {got.returncode}, standard error "
                        f"{got.stderr!r}, wanted {expected!r}")
    return problems


def check_terminal(binary, env, codec):
    """The pauses take a key of the set whole: no byte of it reaches the
    battle, whose keys the player then types in the set."""
    keys = [k for k in "жё№😀Ъ" if k.encode(codec, errors="ignore")] * 3
    game = Game(binary, env=dict(env, TERM="xterm"), encoding=codec)
    try:
        win_opening(game.child, keys)
        game.child.sendeof()
        game.finish(0)
    except (AssertionError, pexpect.ExceptionPexpect) as e:
        return [f"at a terminal: {type(e).__name__}: {str(e)[:300]}"]
    finally:
        game.close()
    return []


def label(variables):
    """The scenario's name: the locale's variables as they are set."""
    return ",".join(f"{k}={v}" for k, v in variables.items())


def scenario(variables, codec, terminal):
    def run(context):
        binary, directory = context
        os.makedirs(directory, exist_ok=True)
        for made in MADE:
            if made[0] in variables.values():
                make_locale(directory, *made)
        env = environment(directory, variables)
        problems = check_pipe(binary, env, codec)
        if terminal:
            problems += check_terminal(binary, env, codec)
        return problems
    return run


def arguments(args):
    return tuple(os.path.abspath(a) for a in scenarios.exactly(2, args))


SCENARIOS = [(label(variables), scenario(variables, codec, terminal))
             for variables, codec, terminal in ENVIRONMENTS]

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
