#!/usr/bin/env bash
# One full game of BINARY under valgrind's memcheck: the full walk of the
# end-to-end tests, four battles won. Fails on any memory error, on a block
# definitely lost, and when the records that the spoils step destroys (the
# four enemies and the two pistols whose cartridges were taken) are still
# held at exit instead of released: at exit the full walk must hold at least
# four fighter-sized and two weapon-sized blocks fewer than a game that ends
# before its first battle is decided. The same walk continued from a journal
# of its first half (replayed, the world built anew) must be as clean.
#
# Usage: valgrind_game.sh BINARY
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 BINARY" >&2
  exit 2
fi
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$root/tests" python3 - "$work" <<'EOF'
import sys
from pobeg_testing.walks import FULL_WALK
half = FULL_WALK.index("иди на юг\n")  # after a room of no battle
for name, text in (("full-walk", FULL_WALK), ("first-half", FULL_WALK[:half]),
                   ("second-half", FULL_WALK[half:])):
    with open(sys.argv[1] + "/" + name, "wb") as f:
        f.write(text.encode("utf-8"))
EOF

# The sizes of the records, to find them among the blocks left at exit.
c++ -std=c++20 -I"$root" -x c++ - -o "$work/sizes" <<'EOF'
#include <cstdio>
#include "world/entities.h"
int main() { std::printf("%zu %zu\n", sizeof(Fighter), sizeof(Weapon)); }
EOF
read -r fighter_size weapon_size < <("$work/sizes")

play() {  # NAME INPUT [ARGUMENT...]
  local status=0 name=$1 input=$2
  shift 2
  valgrind --suppressions="$here/valgrind.supp" --leak-check=full \
    --show-leak-kinds=all --errors-for-leak-kinds=definite --error-exitcode=1 \
    --log-file="$work/$name.log" "$binary" "$@" <"$input" >"$work/$name.out" || status=$?
  echo "$status" >"$work/$name.status"
}
play full-walk "$work/full-walk"
play no-battle /dev/null
play continued "$work/second-half" --continue "$work/first-half"

python3 - "$work" "$fighter_size" "$weapon_size" <<'EOF'
import collections
import re
import sys

work, fighter_size, weapon_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
RECORD = re.compile(r"== ([\d,]+) bytes in ([\d,]+) blocks are still reachable in loss record")
problems = []


def number(text):
    return int(text.replace(",", ""))


def held_at_exit(name):
    """Blocks still reachable at exit, counted by block size."""
    with open("%s/%s.log" % (work, name)) as f:
        log = f.read()
    status = int(open("%s/%s.status" % (work, name)).read())
    found = []
    if status != 0:
        found.append("%s: exit status %d (valgrind errors give 1)" % (name, status))
    errors = re.search(r"ERROR SUMMARY: (\d+) errors", log)
    if errors is None or int(errors.group(1)) != 0:
        found.append("%s: valgrind errors, see its log above" % name)
    lost = re.search(r"definitely lost: ([\d,]+) bytes", log)
    if lost is not None and number(lost.group(1)) != 0:
        found.append("%s: %s bytes definitely lost" % (name, lost.group(1)))
    if found:
        # The log without the blocks merely still reachable, which are many.
        for paragraph in re.split(r"\n==\d+== *\n", log):
            if "still reachable in loss record" not in paragraph:
                print(paragraph)
    problems.extend(found)
    sizes = collections.Counter()
    for total, blocks in RECORD.findall(log):
        total, blocks = number(total), number(blocks)
        if total % blocks == 0:
            sizes[total // blocks] += blocks
    return sizes


full, baseline = held_at_exit("full-walk"), held_at_exit("no-battle")
held_at_exit("continued")
continued = open(work + "/continued.out", encoding="utf-8").read().count("Ты выиграл бой.")
if continued != 2:
    problems.append("the continued walk won %d battles, not the 2 of its second half" % continued)
won = open(work + "/full-walk.out", encoding="utf-8").read().count("Ты выиграл бой.")
if won != 4:
    problems.append("the full walk won %d battles, not 4" % won)
for what, size, destroyed in (("fighter", fighter_size, 4), ("weapon", weapon_size, 2)):
    released = baseline[size] - full[size]
    print("blocks of a %s's size (%d bytes) held at exit: %d after no battle, %d after the full walk"
          % (what, size, baseline[size], full[size]))
    if released < destroyed:
        problems.append("only %d %s-sized blocks released, the spoils destroy %d"
                        % (released, what, destroyed))
for p in problems:
    print("FAIL " + p)
if problems:
    sys.exit(1)
print("valgrind: no memory error, nothing definitely lost, destroyed records released")
EOF
