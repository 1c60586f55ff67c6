"""The first room view on a real terminal (tmux, tab stops every 8 columns):
the floor plan must line up, with the marker where the cell is."""
import os
import shutil
import sys
import tempfile

from pobeg_testing.model import DRAWN_PLAN as PLAN  # the plan on the screen
from pobeg_testing.tmux import Pane

MARKER_LINE, MARKER_COLUMN = 9, 20  # the hero's cell, columns from 1


def main(binary):
    # A state folder of its own: one with a game in it would offer that game.
    state = tempfile.mkdtemp(prefix="pobeg-floor-plan-")
    try:
        with Pane(f"env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm XDG_STATE_HOME={state} "
                  f"{binary}") as pane:
            screen = pane.wait_for("нажмите любую клавишу")  # the first pause
    finally:
        shutil.rmtree(state, ignore_errors=True)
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
