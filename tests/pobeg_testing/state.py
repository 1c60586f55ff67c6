"""Temporary folders for the files the game keeps, never the player's own."""
import contextlib
import os
import shutil
import tempfile


def state_env(state, **more):
    """The environment of a game whose state files go into |state|."""
    return dict(os.environ, XDG_STATE_HOME=state, LANG="C.UTF-8",
                LC_ALL="C.UTF-8", TERM="xterm", **more)


@contextlib.contextmanager
def work_folder():
    """A fresh folder, gone afterwards with all that was put in it."""
    folder = tempfile.mkdtemp(prefix="pobeg-test-")
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)
