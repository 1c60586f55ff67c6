#!/usr/bin/env python3
"""Writes the inputs of the end-to-end cases, one file each, into DIR.

Usage: PYTHONPATH=tests python3 fuzz/seeds.py DIR

They are the fuzzer's seeds: whole games that reach every battle, the
weapon menu, the item commands and each way a game ends, so mutation starts
deep inside the game instead of at its first battle key.
"""

import os
import sys

from e2e import run


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__.strip())
    os.makedirs(argv[1], exist_ok=True)
    for case in run.CASES:
        with open(os.path.join(argv[1], "e2e-" + case["name"]), "wb") as f:
            f.write(case["input"])
    print("%d seeds from the end-to-end cases" % len(run.CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
