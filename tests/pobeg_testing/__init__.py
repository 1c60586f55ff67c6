"""What the Python tests of pobeg share, imported the ordinary way: CMake
puts tests/ on PYTHONPATH for every test (by hand:
`PYTHONPATH=tests python3 tests/terminal_test.py build/pobeg`).

  model      the executable model of the game, the tests' oracle
  walks      inputs that play the game: the opening battle, the full walk
  pipes      the game through pipes, and how two transcripts differ
  terminal   the game at a pseudo-terminal, through pexpect
  tmux       the game in a tmux pane, for what the screen shows
  state      temporary folders for the game's state files
  scenarios  one script, many scenarios: each a ctest test of its own
"""
