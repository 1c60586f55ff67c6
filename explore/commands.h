// The command loop and the dispatcher, which hands each line to the
// commands whose words it holds.
#ifndef POBEG_EXPLORE_COMMANDS_H_
#define POBEG_EXPLORE_COMMANDS_H_

#include <string>

[[noreturn]] void RunCommandLoop();
void DispatchCommand(std::wstring line);

// What the help command says: the words of the commands and the battle's
// keys.
std::wstring HelpText();

#endif  // POBEG_EXPLORE_COMMANDS_H_
