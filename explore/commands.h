// The command loop, the dispatcher and the handlers it calls.
#ifndef POBEG_EXPLORE_COMMANDS_H_
#define POBEG_EXPLORE_COMMANDS_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// True when any of |words| occurs in |line| (a command line, in UTF-16),
// exactly as typed: no case folding, found inside longer words too.
bool ContainsAny(std::u16string_view line,
                 std::span<const std::wstring_view> words);
inline bool ContainsAny(std::u16string_view line,
                        std::initializer_list<std::wstring_view> words) {
  return ContainsAny(line, std::span(words.begin(), words.size()));
}

[[noreturn]] void RunCommandLoop();
// Each takes the line as read, never a copy: it may be a long one.
void DispatchCommand(std::u16string_view line);

void GoCommand(std::u16string_view line);
void TakeCommand(std::u16string_view line);
void DropCommand(std::u16string_view line);
void LookCommand(std::u16string_view line);

#endif  // POBEG_EXPLORE_COMMANDS_H_
