// A line editor with history for command lines typed at a terminal.
#ifndef POBEG_CONSOLE_LINE_EDITOR_H_
#define POBEG_CONSOLE_LINE_EDITOR_H_

#include <string>

// Makes the editor ready; false when this build or this system has none.
// Only called when the game runs at a terminal.
bool OpenLineEditor();

// Reads one line after |prompt|, both in the console's bytes, and keeps it
// for recall. False at the end of input. When a signal cuts the wait short,
// |drawAgain| is asked to draw the screen again; when it has, the editor
// draws its prompt and line anew under it.
bool EditCommandLine(const std::string& prompt, std::string& line,
                     bool (*drawAgain)());

#endif  // POBEG_CONSOLE_LINE_EDITOR_H_
