"""What the Python tests of pobeg share, imported the ordinary way: CMake
puts tests/ on PYTHONPATH for every test (by hand:
`PYTHONPATH=tests python3 tests/terminal_test.py build/pobeg`).

  model      the executable model of the game, the tests' oracle
  walks      inputs that play the game: the opening battle, the full walk
  pipes      the game through pipes, and how two transcripts differ
  terminal   the one way to start a program at a pseudo-terminal, and the
             game there, driven through pexpect
  waiting    whether a process waits for input or output, which tests wait
             for instead of a fixed time
  tmux       the game in a tmux pane, for what the screen shows
  state      temporary folders for the game's state files
  scenarios  one script, many scenarios: each a ctest test of its own
"""
