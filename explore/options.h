// The program's command line, by Unix convention.
#ifndef POBEG_EXPLORE_OPTIONS_H_
#define POBEG_EXPLORE_OPTIONS_H_

// --help and --version answer and end the program; any other argument is
// refused with status 2. Without arguments it returns and the game starts.
void HandleArguments(int argc, const char* const* argv);

#endif  // POBEG_EXPLORE_OPTIONS_H_
