// The program's command line, by Unix convention.
#ifndef POBEG_SESSION_OPTIONS_H_
#define POBEG_SESSION_OPTIONS_H_

#include <string>

struct SessionOptions {
  // Take up the game of a journal: the current one, or |journal| if named.
  bool resume = false;
  bool journalNamed = false;
  std::string journal;
  // A new game at once, with no offer of the kept one.
  bool fresh = false;
  // Keep a transcript of the session in this file.
  bool transcriptNamed = false;
  std::string transcript;
  // No screen clears, for screen readers.
  bool plain = false;
};

// --help (-h) and --version, wherever they stand, answer and end the
// program; --continue [FILE], --new, --transcript FILE and --plain are
// returned for the session. Any other argument, an option with a value
// given twice, and --new with --continue are refused with status 2.
SessionOptions HandleArguments(int argc, const char* const* argv);

#endif  // POBEG_SESSION_OPTIONS_H_
