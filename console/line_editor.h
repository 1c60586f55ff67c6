// A line editor with history for command lines typed at a terminal.
#ifndef POBEG_CONSOLE_LINE_EDITOR_H_
#define POBEG_CONSOLE_LINE_EDITOR_H_

#include <string>

// Whether this build has an editor at all.
bool HaveLineEditor();

// Reads one line after |prompt|, both in the console's bytes, and keeps it
// for recall. False at the end of input.
bool EditLine(const std::string& prompt, std::string& line);

#endif  // POBEG_CONSOLE_LINE_EDITOR_H_
