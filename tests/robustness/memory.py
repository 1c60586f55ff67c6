#!/usr/bin/env python3
"""Peak memory of long sessions: it must stay flat.

Usage: python3 memory.py PATH_TO_POBEG

Plays two scripted sessions, of 1,000 and of 100,000 command lines after the
opening battle is won, and prints the peak resident memory (ru_maxrss) of
each, next to that of an empty C++ program for scale. The hero stays in his
cell, where nothing can hurt him: examining the key he has not got, trying
the way south that is not there, dropping the key he has not got. Every line
is checked to have had its answer, so the long session really is long.

Exits 1 when the long session peaks more than 1 MiB above the short one: the
game keeps nothing per line, so that can only be a leak.

It also prints the peak of one command line of 16 MiB, for information: a
line is held whole while it is read and handled, so that figure grows with
the line.

The figures come from wait4 in the benchmarks' launcher (bench/measure.c),
compiled here, not from os.wait4 in this script: Linux keeps a process's
high-water mark across exec, so a child forked from Python starts with
Python's own size (some twenty megabytes, more as the script grows) and
would report that.
"""

import os
import subprocess
import sys
import tempfile

from pobeg_testing.texts import NO_WAY, NOT_CARRIED, NOT_HERE
from pobeg_testing.walks import OPENING_WIN, u

LINES = [("посмотри ключ\n", NOT_HERE + "\n"),
         ("иди назад\n", NO_WAY + "\n"),
         ("брось ключ\n", NOT_CARRIED + "\n")]
SLACK_KIB = 1024
LONG_LINE = 16 << 20


# The benchmarks' launcher, which forks the program from a tiny process.
MEASURE_C = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                         "bench", "measure.c")


def compile_program(workdir, name, source, compiler="c++"):
    path = os.path.join(workdir, name)
    subprocess.run([compiler, "-O2", source, "-o", path], check=True)
    return path


def peak_kib(workdir, program, stdin, stdout):
    """Runs |program| with input from the file |stdin| and output to the
    file |stdout|; its exit status and peak resident memory."""
    got = subprocess.run([os.path.join(workdir, "measure"), "1", stdin, stdout, program],
                         env=dict(os.environ, LC_ALL="C.UTF-8"), check=True,
                         capture_output=True, text=True).stdout
    _, _, _, kib, status = got.split()
    return os.waitstatus_to_exitcode(int(status)), int(kib)   # ru_maxrss is in KiB


def session(binary, count, workdir):
    script = OPENING_WIN + "".join(LINES[i % len(LINES)][0] for i in range(count))
    path = os.path.join(workdir, "in-%d" % count)
    with open(path, "wb") as f:
        f.write(script.encode("utf-8"))
    out_path = os.path.join(workdir, "out-%d" % count)
    status, kib = peak_kib(workdir, binary, path, out_path)
    with open(out_path, encoding="utf-8") as f:
        out = f.read()
    problems = [] if status == 0 else ["exit status %d" % status]
    for i, (line, answer) in enumerate(LINES):
        wanted = len(range(i, count, len(LINES)))
        if out.count(answer) != wanted:
            problems.append("%r answered %d times, not %d"
                            % (line.strip(), out.count(answer), wanted))
    os.remove(out_path)
    return kib, problems


def long_line(binary, workdir):
    path = os.path.join(workdir, "in-line")
    with open(path, "wb") as f:
        f.write(u(OPENING_WIN) + b"x" * LONG_LINE + u("иди назад\n"))
    status, kib = peak_kib(workdir, binary, path, os.devnull)
    return kib, [] if status == 0 else ["exit status %d" % status]


def empty_program(workdir):
    source = os.path.join(workdir, "empty.cc")
    with open(source, "w") as f:
        f.write("int main() {}\n")
    exe = compile_program(workdir, "empty", source)
    return peak_kib(workdir, exe, os.devnull, os.devnull)[1]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        compile_program(workdir, "measure", MEASURE_C, "cc")
        empty = empty_program(workdir)
        short, short_problems = session(binary, 1000, workdir)
        long_, long_problems = session(binary, 100000, workdir)
        line, line_problems = long_line(binary, workdir)
    print("peak resident memory, KiB:")
    print("  empty C++ program        %8d" % empty)
    print("  1,000 command lines      %8d" % short)
    print("  100,000 command lines    %8d" % long_)
    print("  one line of 16 MiB       %8d" % line)
    problems = (["1,000 lines: " + p for p in short_problems]
                + ["100,000 lines: " + p for p in long_problems]
                + ["16 MiB line: " + p for p in line_problems])
    if long_ > short + SLACK_KIB:
        problems.append("100,000 lines peak %d KiB above 1,000 lines: a leak"
                        % (long_ - short))
    for p in problems:
        print("FAIL " + p)
    if problems:
        return 1
    print("memory stays flat")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
