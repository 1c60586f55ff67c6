// A line editor with history for command lines typed at a terminal.
#ifndef POBEG_CONSOLE_LINE_EDITOR_H_
#define POBEG_CONSOLE_LINE_EDITOR_H_

#include <string>

// Makes the editor ready; false when this build or this system has none.
// Only called when the game runs at a terminal.
bool OpenLineEditor();

// Reads one line after |prompt|, both in the console's bytes; with
// |remember| the line is kept for recall and earlier ones can be recalled,
// else there is no history at all. False at the end of input. When a signal
// cuts the wait short, |drawAgain| is asked to draw the screen again, and
// when Ctrl-L is pressed it is told that the player asked; when it has
// drawn, the editor draws its prompt and line anew under it.
bool EditCommandLine(const std::string& prompt, std::string& line,
                     bool remember, bool (*drawAgain)(bool asked));

// Keeps |line| for recall as if it had been typed.
void RecallLine(const std::string& line);

#endif  // POBEG_CONSOLE_LINE_EDITOR_H_
