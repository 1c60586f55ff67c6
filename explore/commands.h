// The command loop and the dispatcher, which hands each line to the
// commands whose words it holds.
#ifndef POBEG_EXPLORE_COMMANDS_H_
#define POBEG_EXPLORE_COMMANDS_H_

#include <string>

[[noreturn]] void RunCommandLoop();
void DispatchCommand(std::wstring line);

#endif  // POBEG_EXPLORE_COMMANDS_H_
