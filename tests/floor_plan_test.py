"""The first room view on a real terminal (tmux, tab stops every 8 columns):
the floor plan must line up, with the marker where the cell is."""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))
sys.dont_write_bytecode = True

from model import DRAWN_PLAN as PLAN  # noqa: E402  the plan on the screen

MARKER_LINE, MARKER_COLUMN = 9, 20  # the hero's cell, columns from 1


def main(binary):
    socket = f"pobeg-plan-{os.getpid()}"
    tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
    command = f"env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm {binary}"
    subprocess.check_call(tmux + ["new-session", "-d", "-x", "100", "-y", "40",
                                  command])
    try:
        for _ in range(100):
            screen = subprocess.check_output(
                tmux + ["capture-pane", "-p", "-N"], text=True)
            if "нажмите любую клавишу" in screen:
                break
            time.sleep(0.05)
        else:
            raise AssertionError("the first pause never came:\n" + screen)
    finally:
        subprocess.call(tmux + ["kill-server"])
    lines = screen.split("\n")
    expected = list(PLAN)
    row = expected[MARKER_LINE - 1]
    start = MARKER_COLUMN - 1
    assert row[start:start + 8] == " " * 8
    expected[MARKER_LINE - 1] = row[:start] + "ТЫ ЗДЕСЬ" + row[start + 8:]
    for number, (shown, wanted) in enumerate(zip(lines, expected), 1):
        # The pane is wider than the plan; what lies beyond it is blank.
        assert shown.rstrip() == wanted.rstrip(), (number, shown, wanted)
    assert lines[11].strip() == "", "an empty line follows the plan"
    assert lines[12].strip() == "Камера."
    print("floor plan lines up")


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
