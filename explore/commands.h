// The command loop, the dispatcher and the handlers it calls.
#ifndef POBEG_EXPLORE_COMMANDS_H_
#define POBEG_EXPLORE_COMMANDS_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// True when any of |words| occurs in |line|, exactly as typed: no case
// folding, found inside longer words too.
bool ContainsAny(std::wstring_view line,
                 std::span<const std::wstring_view> words);
inline bool ContainsAny(std::wstring_view line,
                        std::initializer_list<std::wstring_view> words) {
  return ContainsAny(line, std::span(words.begin(), words.size()));
}

[[noreturn]] void RunCommandLoop();
void DispatchCommand(std::wstring line);

void GoCommand(std::wstring line);
void TakeCommand(std::wstring line);
void DropCommand(std::wstring line);
void LookCommand(std::wstring line);

#endif  // POBEG_EXPLORE_COMMANDS_H_
