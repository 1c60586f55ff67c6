"""The manual pages as man sets them, at every width from a phone's
terminal to a wide one: no doubled full stop, no path or option name broken
by a hyphen at a line's end, and the entries of the files and the
environment set without the wide gaps of lines stretched to the margin.

Usage: python3 manual_text_test.py [--list | --scenario NAME] GROFF PAGE...
"""
import re
import subprocess
import sys

from pobeg_testing import scenarios

WIDTHS = range(40, 121, 4)
# Sections set ragged: a path there cannot break, so a justified line
# before it would be stretched.
RAGGED = re.compile(r"^(FILES|ENVIRONMENT|ФАЙЛЫ|ОКРУЖЕНИЕ)$")


def rendered(groff, page, width):
    """The page as man shows it at |width| columns, plain text."""
    return subprocess.run(
        [groff, "-k", "-man", "-Tutf8", "-rLL=%dn" % width, "-P-cbou", page],
        capture_output=True, text=True, check=True, timeout=30).stdout


def each_rendering(context, check):
    groff, pages = context
    problems = []
    for page in pages:
        for width in WIDTHS:
            lines = rendered(groff, page, width).split("\n")
            for line_number, line, found in check(lines):
                problems.append("%s at %d columns, line %d: %s: %r"
                                % (page, width, line_number, found, line.strip()))
    return problems[:20]


def doubled_full_stops(lines):
    for i, line in enumerate(lines, 1):
        if re.search(r"(?<!\.)\.\.(?!\.)", line):   # "..." is an ellipsis
            yield i, line, "a doubled full stop"


def broken_names(lines):
    # A hyphen at the end of a line that a path or an option name stands in.
    for i, line in enumerate(lines, 1):
        m = re.search(r"(\S+)[\u2010-]$", line)
        if m and re.search(r"[/~$_.]|^-", m.group(1)):
            yield i, line, "a name hyphenated"


def stretched_lines(lines):
    ragged = False
    for i, line in enumerate(lines, 1):
        if line and not line.startswith(" "):   # a section heading
            ragged = bool(RAGGED.match(line))
        elif ragged and re.search(r"\S {3,}\S", line):
            yield i, line, "a wide gap"


def arguments(args):
    if len(args) < 2:
        raise ValueError("groff and the manual pages, as built")
    return args[0], args[1:]


SCENARIOS = [
    ("no_doubled_full_stop", lambda c: each_rendering(c, doubled_full_stops)),
    ("no_name_hyphenated", lambda c: each_rendering(c, broken_names)),
    ("files_set_without_wide_gaps", lambda c: each_rendering(c, stretched_lines)),
]

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
