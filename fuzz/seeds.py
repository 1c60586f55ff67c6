#!/usr/bin/env python3
"""Writes the inputs of the end-to-end cases, one file each, into DIR.

Usage: python3 seeds.py DIR

They are the fuzzer's seeds: whole games that reach every battle, the
weapon menu, the item commands and each way a game ends, so mutation starts
deep inside the game instead of at its first battle key.
"""

import os
import sys

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "e2e"))

import run  # noqa: E402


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
