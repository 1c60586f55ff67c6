"""The game in a tmux pane: the screen a real terminal shows (tab stops
every 8 columns), read back as text."""
import os
import subprocess
import time

TIMEOUT = 15


class Pane:
    """|command| in a detached pane of |width| by |height|, on a tmux
    server of its own."""

    def __init__(self, command, width=100, height=40):
        socket = "pobeg-%d-%d" % (os.getpid(), id(self))
        self.tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
        subprocess.check_call(self.tmux + ["new-session", "-d", "-x", str(width),
                                           "-y", str(height), command])

    def screen(self):
        return subprocess.check_output(self.tmux + ["capture-pane", "-p", "-N"], text=True)

    def wait_for(self, text, seconds=TIMEOUT):
        """The screen once it shows |text|; AssertionError after |seconds|."""
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if text in screen:
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("%r never came on the screen:\n%s" % (text, screen))
            time.sleep(0.05)   # tmux tells nobody when a pane changes

    def close(self):
        subprocess.call(self.tmux + ["kill-server"])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
