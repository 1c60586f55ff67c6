#!/usr/bin/env python3
"""The whole game as a process, against the floors any console program has.

Plays a long scripted session through the built game with its output going
to a file, and next to it runs the cheapest programs that could write the
same bytes: one that does one write() per line (what a game that flushes
every line could at best do) and cat fed through a pipe (what buffered
output could at best do; from a file, cat has the kernel copy the bytes
without touching them). Start-up is measured with empty input against an empty C++ program.
Reports medians of wall time, CPU time and peak resident memory, and
whether the targets are met. Times never fail the run: only a session that
did not play as scripted does, or a floor that did not write the same bytes.

    python3 bench/session.py [build/pobeg] [--lines 10000] [--runs 5]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
from pobeg_testing import texts  # noqa: E402

# The session starts with the inputs that win all four battles. A pause reads
# nothing when the input is not a terminal, so only menu keys and command
# lines appear here.
WINNING = (
    ["а"] * 4             # the zombie cellmate, with fists
    + ["иди север"]       # into the patrolling guard's corridor
    + ["а"] * 7           # fists again; his pistol goes into slot 2
    + ["иди восток", "иди север", "иди запад"]  # up the stairs, to the sleeper
    # Take the pistol: the weapon menu reads its slot on a line of its own,
    # and the next line is the next key.
    + ["в", "2", "а", "а", "а"]
    + ["иди восток", "иди восток"]  # back east, then the guard at the door
    + ["а"] * 3
)
# Lines of WINNING that are read as commands, each after its own prompt.
WINNING_COMMANDS = sum(1 for line in WINNING if line.startswith("иди"))

# Then round and round from the door guard's corridor: out to the exit room
# and back, west to the torture room, the key looked at, taken, looked at
# and dropped, and back. The world is the same after every round.
ROUND = [
    "иди юг", "иди на север", "иди запад", "иди налево", "иди вниз",
    "посмотри ключ", "возьми ключ", "посмотри ключ", "брось ключ",
    "иди наверх", "иди направо", "иди восток",
]
QUIT = "выход"

PROMPT = texts.PROMPT
WON = texts.WON
# Whatever the game says when a scripted step went differently than planned:
# every answer of the battle and of the commands but the planned ones.
WRONG = [texts.LOST, texts.NO_SUCH_KEY, texts.NO_WEAPON, texts.EMPTY_SLOT,
         texts.NOT_UNDERSTOOD, texts.NO_WAY, texts.LOCKED, texts.NO_DIRECTION,
         texts.NOT_HERE, texts.NOT_CARRIED, texts.CARRIED]

# bench/measure.c runs a program with its input and output redirected and
# prints what wait4 tells of each run (the memory test uses it too).
MEASURE_C = (Path(__file__).resolve().parent / "measure.c").read_text()

# Copies a file to standard output with one write() per line.
LINES_C = r"""
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];

static int WriteAll(const char *bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(1, bytes, size);
    if (n <= 0) return 0;
    bytes += n;
    size -= (size_t)n;
  }
  return 1;
}

int main(int argc, char **argv) {
  int fd = argc > 1 ? open(argv[1], O_RDONLY) : -1;
  if (fd < 0) return 1;
  size_t length = 0;
  for (;;) {
    ssize_t n = read(fd, buffer + length, sizeof buffer - length);
    if (n < 0) return 1;
    length += (size_t)n;
    size_t start = 0;
    for (;;) {
      char *end = memchr(buffer + start, '\n', length - start);
      if (end == NULL) break;
      size_t stop = (size_t)(end - buffer) + 1;
      if (!WriteAll(buffer + start, stop - start)) return 1;
      start = stop;
    }
    if (n == 0 || (start == 0 && length == sizeof buffer)) {
      // The end, or a line longer than the buffer: out with what there is.
      if (!WriteAll(buffer + start, length - start)) return 1;
      if (n == 0) return 0;
      start = length;
    }
    memmove(buffer, buffer + start, length - start);
    length -= start;
  }
}
"""

EMPTY_CC = "int main() {}\n"


def Compile(compiler, source, text, output, flags=()):
    path = output.parent / source
    path.write_text(text)
    subprocess.run([compiler, "-O2", *flags, "-o", str(output), str(path)],
                   check=True)


def MakeSession(lines):
    """The command lines of a session |lines| long, the last one the quit."""
    session = list(WINNING)
    while len(session) < lines - 1:
        session.append(ROUND[(len(session) - len(WINNING)) % len(ROUND)])
    session.append(QUIT)
    return session


class Run:
    def __init__(self, fields):
        wall, user, system, rss, status = map(int, fields)
        self.wall_ms = wall / 1e6
        self.cpu_ms = (user + system) / 1e3
        self.rss_kb = rss
        self.status = status


def Measure(measure, count, stdin, stdout, command):
    result = subprocess.run([str(measure), str(count), str(stdin),
                             str(stdout)] + [str(c) for c in command],
                            check=True, capture_output=True, text=True)
    runs = [Run(line.split()) for line in result.stdout.splitlines()]
    for run in runs:
        if run.status != 0:
            sys.exit(f"{command[0]} ended with wait status {run.status}")
    return runs


class Figures:
    def __init__(self, runs):
        self.wall_ms = statistics.median(r.wall_ms for r in runs)
        self.cpu_ms = statistics.median(r.cpu_ms for r in runs)
        self.rss_kb = statistics.median(r.rss_kb for r in runs)

    def Over(self, floor):
        return (self.wall_ms / floor.wall_ms, self.cpu_ms / floor.cpu_ms
                if floor.cpu_ms > 0 else float("inf"),
                self.rss_kb / floor.rss_kb)


def Row(name, figures):
    print(f"  {name:<26}{figures.wall_ms:>10.2f}{figures.cpu_ms:>10.2f}"
          f"{figures.rss_kb:>14.0f}")


def RatioRow(name, ratios):
    print(f"  {name:<26}" + "".join(f"{r:>9.2f}x" for r in ratios[:2])
          + f"{ratios[2]:>13.2f}x")


def Header(title):
    print(title)
    print(f"  {'':<26}{'wall ms':>10}{'CPU ms':>10}{'peak RSS KB':>14}")


def CheckTranscript(transcript, session):
    """Exits unless the game played |session| as it was scripted."""
    text = transcript.decode("utf-8", errors="replace")
    problems = []
    wins = text.count(WON)
    if wins != 4:
        problems.append(f"{wins} battles won instead of 4")
    commands = WINNING_COMMANDS + len(session) - len(WINNING)
    prompts = text.count(PROMPT)
    if prompts != commands:
        problems.append(f"{prompts} prompts for {commands} command lines")
    for message in WRONG:
        if message in text:
            problems.append(f"the game said: {message}")
    if problems:
        sys.exit("the session did not play as scripted: " + "; ".join(problems))


def main():
    repo = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game", nargs="?", default=str(repo / "build/pobeg"),
                        help="the built game (default: build/pobeg)")
    parser.add_argument("--lines", type=int, default=10000,
                        help="command lines in the session (default 10000)")
    parser.add_argument("--runs", type=int, default=5,
                        help="runs of each program; medians are reported")
    args = parser.parse_args()
    if args.lines < len(WINNING) + 1:
        parser.error(f"--lines must be at least {len(WINNING) + 1}")
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    game = Path(args.game).resolve()
    if not os.access(game, os.X_OK):
        sys.exit(f"no game at {game}")
    cat = shutil.which("cat")
    if cat is None:
        sys.exit("no cat")
    # Input and output in UTF-8 whatever the caller's locale: the session is.
    os.environ["LC_ALL"] = "C.UTF-8"

    with tempfile.TemporaryDirectory(prefix="pobeg-bench-") as work:
        work = Path(work)
        measure = work / "measure"
        lines_floor = work / "write-per-line"
        empty = work / "empty"
        Compile("cc", "measure.c", MEASURE_C, measure)
        Compile("cc", "write-per-line.c", LINES_C, lines_floor)
        Compile("c++", "empty.cc", EMPTY_CC, empty)
        # Where the linker drops unused libraries, the empty program never
        # loads the C++ runtime, which the game cannot do without; this one
        # loads it anyway, to show how much of the start-up that is.
        runtime = work / "empty-runtime"
        Compile("c++", "empty.cc", EMPTY_CC, runtime, ["-Wl,--no-as-needed"])

        session = MakeSession(args.lines)
        script = work / "session.txt"
        script.write_bytes("".join(l + "\n" for l in session).encode())
        nothing = work / "empty.txt"
        nothing.write_bytes(b"")
        reference = work / "reference.out"
        out = work / "run.out"

        Measure(measure, 1, script, reference, [game])
        transcript = reference.read_bytes()
        CheckTranscript(transcript, session)

        # Taken in turns, so that a slow moment of the machine hits all three.
        runs = {"game": [], "lines": [], "cat": []}
        for _ in range(args.runs):
            for name, command in (("game", [game]),
                                  ("lines", [lines_floor, reference]),
                                  ("cat", [cat])):
                source = f"pipe:{reference}" if name == "cat" else script
                runs[name] += Measure(measure, 1, source, out, command)
                if out.read_bytes() != transcript:
                    sys.exit(f"{command[0]} did not write the session's bytes")

        # Start-up is short and noisy: many more runs than the session.
        starts = max(20, 10 * args.runs)
        start_runs = {"game": [], "empty": [], "runtime": []}
        for _ in range(starts // 10):
            for name, program in (("game", game), ("empty", empty),
                                  ("runtime", runtime)):
                start_runs[name] += Measure(measure, 10, nothing, out,
                                            [program])

    played = Figures(runs["game"])
    per_line = Figures(runs["lines"])
    catted = Figures(runs["cat"])
    started = Figures(start_runs["game"])
    empty_run = Figures(start_runs["empty"])
    runtime_run = Figures(start_runs["runtime"])

    line_count = transcript.count(b"\n")
    Header(f"Session: {len(session)} command lines in, {len(transcript)} "
           f"bytes in {line_count} lines out to a file; medians of "
           f"{args.runs} run(s)")
    Row("pobeg", played)
    Row("one write() per line", per_line)
    Row("cat", catted)
    over_lines = played.Over(per_line)
    over_cat = played.Over(catted)
    RatioRow("pobeg / write() per line", over_lines)
    RatioRow("pobeg / cat", over_cat)
    print()
    Header(f"Start-up to end on empty input; medians of "
           f"{len(start_runs['game'])} runs")
    Row("pobeg", started)
    Row("empty C++ program", empty_run)
    Row("the same, C++ runtime in", runtime_run)
    over_empty = started.Over(empty_run)
    RatioRow("pobeg / empty C++", over_empty)
    RatioRow("pobeg / C++ runtime in", started.Over(runtime_run))
    print()

    def Verdict(met):
        return "met" if met else "NOT MET"

    print("Targets (reported, never failed on)")
    print(f"  session wall time within 1.5x of one write() per line "
          f"({over_lines[0]:.2f}x) or 3x of cat ({over_cat[0]:.2f}x): "
          f"{Verdict(over_lines[0] <= 1.5 or over_cat[0] <= 3.0)}")
    # The game loads its C++ runtime and line editor as distributions link
    # them, so its floor is the empty program that loads the runtime too.
    over_runtime = started.Over(runtime_run)
    print(f"  start-up wall time within 1.3x of the empty C++ program with "
          f"its runtime loaded ({over_runtime[0]:.2f}x): "
          f"{Verdict(over_runtime[0] <= 1.3)}")
    print(f"  start-up peak RSS within 1.5x of the same "
          f"({over_runtime[2]:.2f}x): {Verdict(over_runtime[2] <= 1.5)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
