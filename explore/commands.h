// The command loop and the dispatcher, which hands each line to the
// commands whose words it holds.
#ifndef POBEG_EXPLORE_COMMANDS_H_
#define POBEG_EXPLORE_COMMANDS_H_

#include <string>
#include <string_view>

[[noreturn]] void RunCommandLoop();
// Each takes the line as read, never a copy: it may be a long one.
void DispatchCommand(std::u16string_view line);

#endif  // POBEG_EXPLORE_COMMANDS_H_
