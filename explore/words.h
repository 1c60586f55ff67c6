// The words a command line is searched for, in one table: the dispatcher,
// movement, the room view's exits line and both help texts read them here.
#ifndef POBEG_EXPLORE_WORDS_H_
#define POBEG_EXPLORE_WORDS_H_

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "world/entities.h"

// True when any of |words| occurs in |line| (a command line, in UTF-16),
// exactly as typed: no case folding, found inside longer words too.
bool ContainsAny(std::u16string_view line,
                 std::span<const std::wstring_view> words);
inline bool ContainsAny(std::u16string_view line,
                        std::initializer_list<std::wstring_view> words) {
  return ContainsAny(line, std::span(words.begin(), words.size()));
}

enum class Command { kTake, kDrop, kLook, kGo, kHelp, kQuit };

struct CommandWords {
  Command command;
  std::span<const std::wstring_view> words;
  wchar_t mark;  // that stands for the words in a help text (FillWords)
};

struct DirectionWords {
  Direction exit;
  std::span<const std::wstring_view> words;
  std::wstring_view name;  // as the exits line names the way
  wchar_t mark;
};

namespace words {
inline constexpr std::wstring_view kTake[] = {L"возьми", L"подбери"};
inline constexpr std::wstring_view kDrop[] = {L"брось", L"выброси"};
inline constexpr std::wstring_view kLook[] = {L"посмотри", L"погляди"};
inline constexpr std::wstring_view kGo[] = {L"иди"};
inline constexpr std::wstring_view kHelp[] = {L"help", L"помощь", L"справка"};
inline constexpr std::wstring_view kQuit[] = {L"выход", L"выйди"};
inline constexpr std::wstring_view kNorth[] = {L"вперед", L"вперёд", L"верх",
                                               L"север"};
inline constexpr std::wstring_view kSouth[] = {L"назад", L"вниз", L"юг"};
inline constexpr std::wstring_view kEast[] = {L"право", L"восток"};
inline constexpr std::wstring_view kWest[] = {L"лево", L"запад"};
}  // namespace words

// In the order the dispatcher runs them, whatever the order of the words
// typed; the quit word comes last.
inline constexpr CommandWords kCommandWords[] = {
    {Command::kTake, words::kTake, L't'}, {Command::kDrop, words::kDrop, L'd'},
    {Command::kLook, words::kLook, L'l'}, {Command::kGo, words::kGo, L'g'},
    {Command::kHelp, words::kHelp, L'h'}, {Command::kQuit, words::kQuit, L'q'},
};

// In the order movement follows them, all of them, whatever the order of
// the words typed.
inline constexpr DirectionWords kDirectionWords[] = {
    {North, words::kNorth, L"вперёд", L'N'},
    {South, words::kSouth, L"назад", L'S'},
    {East, words::kEast, L"направо", L'E'},
    {West, words::kWest, L"налево", L'W'},
};

// The words a help text's mark stands for: t, d, l, g, h and q those of
// take, drop, look, go, help and quit; N, S, E and W those of a direction.
constexpr std::span<const std::wstring_view> Marked(wchar_t mark) {
  for (const CommandWords& entry : kCommandWords) {
    if (entry.mark == mark) return entry.words;
  }
  for (const DirectionWords& entry : kDirectionWords) {
    if (entry.mark == mark) return entry.words;
  }
  return {};
}

// Writes |pattern| with its marks filled in to |out| (unless it is null)
// and returns the length: %t and the other marks of Marked the words,
// listed; %^ and a mark the first of them; %| spaces up to column 25.
constexpr size_t FillInto(std::wstring_view pattern, wchar_t* out) {
  size_t size = 0;
  size_t column = 0;
  auto put = [&](wchar_t c) {
    if (out != nullptr) out[size] = c;
    ++size;
    column = c == L'\n' ? 0 : column + 1;
  };
  for (size_t at = 0; at < pattern.size(); ++at) {
    wchar_t mark = at + 1 < pattern.size() ? pattern[at + 1] : L'\0';
    if (pattern[at] != L'%' || mark == L'\0') {
      put(pattern[at]);
      continue;
    }
    ++at;
    if (mark == L'|') {
      while (column < 25) put(L' ');
      continue;
    }
    bool first = mark == L'^' && at + 1 < pattern.size();
    if (first) mark = pattern[++at];
    std::span<const std::wstring_view> words = Marked(mark);
    for (size_t i = 0; i < words.size() && (i == 0 || !first); ++i) {
      if (i > 0) {
        put(L',');
        put(L' ');
      }
      for (wchar_t c : words[i]) put(c);
    }
  }
  return size;
}

// A help text, made from its pattern as the program is compiled.
template <size_t N>
struct FilledText {
  wchar_t chars[N] = {};
  constexpr std::wstring_view view() const { return {chars, N}; }
};

template <size_t N>
constexpr FilledText<N> FillWords(std::wstring_view pattern) {
  FilledText<N> text;
  FillInto(pattern, text.chars);
  return text;
}

#endif  // POBEG_EXPLORE_WORDS_H_
