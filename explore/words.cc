#include "explore/words.h"

// The words are the game's own, all of the Basic Multilingual Plane: each
// character is one unit of the line's UTF-16.
bool ContainsAny(std::u16string_view line,
                 std::span<const std::wstring_view> words) {
  for (std::wstring_view word : words) {
    for (size_t at = 0; at + word.size() <= line.size(); ++at) {
      size_t i = 0;
      while (i < word.size() && line[at + i] == word[i]) ++i;
      if (i == word.size()) return true;
    }
  }
  return false;
}
