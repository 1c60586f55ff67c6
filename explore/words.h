// The words a command line is searched for, in one table: the dispatcher,
// movement, the room view's exits line and both help texts read them here.
#ifndef POBEG_EXPLORE_WORDS_H_
#define POBEG_EXPLORE_WORDS_H_

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "world/entities.h"

// True when any of |words| occurs in |line|, exactly as typed: no case
// folding, found inside longer words too.
bool ContainsAny(std::wstring_view line,
                 std::span<const std::wstring_view> words);
inline bool ContainsAny(std::wstring_view line,
                        std::initializer_list<std::wstring_view> words) {
  return ContainsAny(line, std::span(words.begin(), words.size()));
}

enum class Command { kTake, kDrop, kLook, kGo, kHelp, kQuit };

struct CommandWords {
  Command command;
  std::span<const std::wstring_view> words;
};

// In the order the dispatcher runs them, whatever the order of the words
// typed; the quit word comes last.
extern const std::span<const CommandWords> kCommandWords;

struct DirectionWords {
  Direction exit;
  std::span<const std::wstring_view> words;
  std::wstring_view name;  // as the exits line names the way
};

// In the order movement follows them, all of them, whatever the order of
// the words typed.
extern const std::span<const DirectionWords> kDirectionWords;

std::span<const std::wstring_view> WordsOf(Command command);
const DirectionWords& WordsOf(Direction exit);

// The words, as the help texts list them: "возьми, подбери"; the words of
// each way, a way from the next by "; ".
std::wstring Listed(std::span<const std::wstring_view> words);
std::wstring Listed(std::initializer_list<Direction> ways);

#endif  // POBEG_EXPLORE_WORDS_H_
