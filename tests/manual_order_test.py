"""The manual says the commands of one line run in the order of its list.
Holds it to that: each command word alone, after the opening battle, gives
some answer; a line with all of them, in the reverse order, must give those
answers one after another in the order the manual lists the commands.

Usage: python3 manual_order_test.py PATH_TO_POBEG MANUAL_PAGE...
"""
import os
import re
import subprocess
import sys

from pobeg_testing import texts, walks

PROMPT_END = (texts.PROMPT + "\n").encode("utf-8")


def listed_commands(page):
    """The first word of every entry of the commands section, in order."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    # The section is КОМАНДЫ in Russian, COMMANDS in English.
    section = re.search(r"^\.SH (?:КОМАНДЫ|COMMANDS)\n(.*?)^\.SH ", text,
                        re.S | re.M)
    assert section, page + ": no commands section"
    words = re.findall(r"^\.TP\n\.BR? (\S+)", section.group(1), re.M)
    assert len(words) >= 2, page + ": too few commands listed"
    return words


def answer(binary, line):
    """What the game writes for |line| typed after the opening battle, up to
    its next prompt or its end."""
    data = walks.u(walks.OPENING_WIN + line + "\n")
    p = subprocess.run([binary], input=data, stdout=subprocess.PIPE,
                       env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=30)
    assert p.returncode == 0, (line, p.returncode)
    out = p.stdout
    start = out.index(PROMPT_END) + len(PROMPT_END)
    end = out.find(texts.PROMPT.encode("utf-8"), start)
    return out[start:] if end < 0 else out[start:end]


def main(binary, pages):
    for page in pages:
        words = listed_commands(page)
        alone = [answer(binary, w) for w in words]
        # Every command answers differently, or the order could not show.
        assert len(set(alone)) == len(alone), (page, words)
        together = answer(binary, " ".join(reversed(words)))
        assert together == b"".join(alone), (
            page + ": the commands of one line do not run in the order "
            "listed: " + ", ".join(words))
        print("%s: %s" % (os.path.basename(page), ", ".join(words)))


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), sys.argv[2:])
