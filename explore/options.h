// The program's command line, by Unix convention.
#ifndef POBEG_EXPLORE_OPTIONS_H_
#define POBEG_EXPLORE_OPTIONS_H_

#include "console/journal.h"

// --help and --version answer and end the program; --continue [FILE],
// --transcript FILE and --plain are returned for the session, and any other
// argument is refused with status 2.
SessionOptions HandleArguments(int argc, const char* const* argv);

#endif  // POBEG_EXPLORE_OPTIONS_H_
