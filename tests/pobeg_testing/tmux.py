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
        return self.wait_until(lambda screen: text in screen, repr(text), seconds)

    def wait_until(self, shows, what, seconds=TIMEOUT):
        """The screen once shows(screen) holds; AssertionError naming |what|
        after |seconds|."""
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if shows(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("%s never came on the screen:\n%s" % (what, screen))
            time.sleep(0.05)   # tmux tells nobody when a pane changes

    def send_keys(self, *keys):
        """Keys by tmux's names: Enter, C-l, ..."""
        subprocess.check_call(self.tmux + ["send-keys", *keys])

    def type(self, text):
        """|text| typed as it stands."""
        subprocess.check_call(self.tmux + ["send-keys", "-l", text])

    def close(self):
        subprocess.call(self.tmux + ["kill-server"])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
