"""The game under 8-bit Russian locales: it writes and reads KOI8-R and
CP1251 just as it does UTF-8. The locales are made here with localedef, so
the test needs nothing installed."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))
sys.dont_write_bytecode = True

import model  # noqa: E402
import run  # noqa: E402

# locale charmap, Python codec, how "Камера №1" must come out
LOCALES = [
    ("KOI8-R", "koi8_r", "Камера ?1"),  # KOI8-R has no numero sign
    ("CP1251", "cp1251", "Камера №1"),
    ("IBM866", "cp866", "Камера №1"),
]


def make_locale(directory, charmap):
    name = f"ru_RU.{charmap}"
    if not os.path.isdir(os.path.join(directory, name)):
        subprocess.run(["localedef", "-i", "ru_RU", "-f", charmap,
                        os.path.join(directory, name)],
                       check=False, capture_output=True)
    # localedef warns about some charmaps yet writes the locale.
    assert os.path.isdir(os.path.join(directory, name)), f"no locale {name}"
    return name


def main(binary, directory):
    os.makedirs(directory, exist_ok=True)
    walk = run.FULL_WALK
    expected_text = model.play(walk.encode("utf-8"))[0].decode("utf-8")
    failed = False
    for charmap, codec, key_line in LOCALES:
        name = make_locale(directory, charmap)
        expected = expected_text.encode(codec, errors="replace")
        assert key_line.encode(codec, errors="replace") in expected
        env = dict(os.environ, LOCPATH=directory, LC_ALL=name)
        got = subprocess.run([binary], input=walk.encode(codec), env=env,
                             capture_output=True, timeout=20)
        if got.returncode != 0 or got.stdout != expected:
            failed = True
            at = next((i for i, (a, b) in enumerate(zip(got.stdout, expected))
                       if a != b), min(len(got.stdout), len(expected)))
            print(f"FAIL {name}: status {got.returncode}, first difference at "
                  f"byte {at}:\n  got  {got.stdout[at - 40:at + 40]!r}\n"
                  f"  want {expected[at - 40:at + 40]!r}")
        else:
            print(f"ok   {name} ({len(expected)} bytes)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
