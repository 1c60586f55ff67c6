#!/usr/bin/env python3
"""Taking a long game up again: the memory and time of `pobeg --continue`.

For journals of several kinds and sizes, plays each through a pipe (`pobeg <
JOURNAL`, the floor: the same game with nothing to replay) and takes it up
with `pobeg --continue JOURNAL`, and reports the peak resident memory and
the wall time of both. The targets: taking up a journal needs at most twice
the memory of playing it through a pipe plus the journal's own size, and
time in proportion to its length. Times never fail the run. Memory does,
when it is over that budget: a peak of memory does not depend on how busy
the machine is, and one that grows with the journal is a fault. So does a
game that does not end well, or a restored screen that grows with the
journal. Last, the longest journal `--continue` takes, 16 MiB, as one
command line, whose peak memory is to stay under four times its size.

    python3 bench/resume.py [build/pobeg] [--mb 10] [--runs 3]
"""

import argparse
import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True
from session import (MEASURE_C, ROUND, WINNING, Compile,  # noqa: E402
                     Measure)

OPENING = "а\n" * 4
LARGEST = 16 << 20  # the largest journal the game takes up


def Repeated(head, body, size):
    """|head|, then |body| over and over, |size| bytes of UTF-8 in all."""
    head = head.encode()
    body = body.encode()
    count = max(1, (size - len(head)) // len(body))
    return head + body * count


# Kinds of journal a game at a terminal can leave, none of which ends the
# game (a journal going on after its game is refused).
def Journals(size):
    walk = "".join(line + "\n" for line in WINNING)
    return {
        # What once took a gigabyte for a megabyte: a view that is never
        # cleared, shown again and again.
        "help, over and over": Repeated(OPENING, "help\n", size),
        # The opening battle never ends: a key of no option and its pause.
        "keys of no option": Repeated("", "x\n", size),
        # A real game: all four battles won, then walking round the block.
        "a walk round and round": Repeated(
            walk, "".join(line + "\n" for line in ROUND), size),
        # One command line as long as the journal, which the game keeps.
        "one long line": OPENING.encode() + b"x" * (size - 9) + b"\n",
        # One battle key's line as long, which the game reads and drops.
        "one long key line": (OPENING + "иди вперёд\nб").encode()
        + b"x" * (size - 35) + b"\n",
    }


def Median(runs, field):
    return statistics.median(getattr(r, field) for r in runs)


def main():
    repo = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game", nargs="?", default=str(repo / "build/pobeg"),
                        help="the built game (default: build/pobeg)")
    parser.add_argument("--mb", type=float, default=10,
                        help="size of the largest journals, in MB (default "
                             "10); each kind is also played at a quarter and "
                             "at half of it")
    parser.add_argument("--runs", type=int, default=3,
                        help="runs of each; medians are reported")
    args = parser.parse_args()
    if args.mb <= 0 or args.runs < 1:
        parser.error("--mb must be above 0 and --runs at least 1")
    game = Path(args.game).resolve()
    if not os.access(game, os.X_OK):
        sys.exit(f"no game at {game}")
    os.environ["LC_ALL"] = "C.UTF-8"

    largest = int(args.mb * 1_000_000)
    sizes = [largest // 4, largest // 2, largest]
    rows = []
    with tempfile.TemporaryDirectory(prefix="pobeg-resume-") as work:
        work = Path(work)
        # No journal of the player's is read or touched.
        os.environ["XDG_STATE_HOME"] = str(work / "state")
        measure = work / "measure"
        Compile("cc", "measure.c", MEASURE_C, measure)
        nothing = work / "empty.txt"
        nothing.write_bytes(b"")
        out = work / "out"
        for size in sizes:
            for kind, data in Journals(size).items():
                journal = work / "journal.txt"
                journal.write_bytes(data)
                piped, taken = [], []
                for _ in range(args.runs):
                    piped += Measure(measure, 1, f"pipe:{journal}", os.devnull,
                                     [game])
                    taken += Measure(measure, 1, nothing, out,
                                     [game, "--continue", journal])
                    # The screen as it stood and the end of the game: a
                    # screen's worth, whatever the journal's length.
                    if out.stat().st_size > 1 << 20:
                        sys.exit(f"{kind}: the restored screen is "
                                 f"{out.stat().st_size} bytes")
                rows.append((kind, len(data), piped, taken))
        # The longest line a journal can hold, as a command line the game
        # keeps whole (the journal itself is in memory too).
        journal = work / "journal.txt"
        journal.write_bytes(OPENING.encode()
                            + b"x" * (LARGEST - len(OPENING.encode()) - 1)
                            + b"\n")
        longest = []
        for _ in range(args.runs):
            longest += Measure(measure, 1, nothing, out,
                               [game, "--continue", journal])

    print(f"Taking a journal up: peak RSS and wall time, medians of "
          f"{args.runs} run(s)")
    print(f"  {'journal':<24}{'MB':>6}{'pipe KB':>10}{'continue KB':>13}"
          f"{'budget KB':>11}{'pipe s':>9}{'continue s':>12}{'s/MB':>7}")
    met = True
    per_mb = {}
    for kind, size, piped, taken in rows:
        pipe_kb = Median(piped, "rss_kb")
        taken_kb = Median(taken, "rss_kb")
        budget_kb = 2 * pipe_kb + size / 1024
        met = met and taken_kb <= budget_kb
        seconds = Median(taken, "wall_ms") / 1000
        per_mb.setdefault(kind, []).append(seconds / (size / 1e6))
        print(f"  {kind:<24}{size / 1e6:>6.2f}{pipe_kb:>10.0f}{taken_kb:>13.0f}"
              f"{budget_kb:>11.0f}{Median(piped, 'wall_ms') / 1000:>9.2f}"
              f"{seconds:>12.2f}{seconds / (size / 1e6):>7.2f}")
    print()
    print("Targets (a time never fails the run; memory over its budget does)")
    print(f"  memory within twice that of a pipe plus the journal's size, "
          f"every journal: {'met' if met else 'NOT MET'}")
    longest_kb = Median(longest, "rss_kb")
    ratio = longest_kb * 1024 / LARGEST
    print(f"  one command line of {LARGEST >> 20} MiB: {longest_kb:.0f} KB "
          f"at its peak, {ratio:.2f} times the journal, under 4: "
          f"{'met' if ratio < 4 else 'NOT MET'}")
    failed = not met or ratio >= 4
    # Linear: the time per MB stays the same as the journal grows. Short
    # runs are dominated by start-up, so only the two largest sizes count.
    for kind, rates in per_mb.items():
        growth = rates[-1] / rates[-2]
        print(f"  {kind}: time per MB at {sizes[-1] / 1e6:g} MB is "
              f"{growth:.2f}x that at {sizes[-2] / 1e6:g} MB: "
              f"{'linear' if growth <= 1.25 else 'NOT LINEAR'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
