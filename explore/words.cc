#include "explore/words.h"

bool ContainsAny(std::wstring_view line,
                 std::span<const std::wstring_view> words) {
  for (std::wstring_view word : words) {
    if (line.find(word) != std::wstring_view::npos) return true;
  }
  return false;
}
