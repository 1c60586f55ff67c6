/*
 * Holds the bytes written since the last clear, bounded by dropping old lines, and gives back the
 * newest ones.
 */
#include "console/kept_screen.h"

void KeptScreen::Remember(std::string_view bytes) {
  size_t cleared = bytes.rfind(clear_);
  if (cleared != std::string_view::npos) {
    shown_.assign(bytes.substr(cleared + clear_.size()));
  } else {
    shown_.append(bytes);
  }
  if (shown_.size() > kKept) {
    // Cutting to under half the limit spares an erase at every later write.
    size_t cut = shown_.find('\n', shown_.size() - kKept / 2);
    shown_.erase(0, cut == std::string::npos ? shown_.size() : cut + 1);
  }
}

std::string_view KeptScreen::LastLines(int rows) const {
  std::string_view text(shown_);
  size_t at = text.size();
  while (at > 0 && rows > 0) {
    // With "a\nb\n" and one row, this finds the final byte, leaving an empty line.
    at = text.rfind('\n', at - 1);
    if (at == std::string_view::npos) return text;
    if (--rows == 0) return text.substr(at + 1);
  }
  return text.substr(at);
}

std::string KeptScreen::TakeCursorLine() {
  size_t line = shown_.rfind('\n');
  line = line == std::string::npos ? 0 : line + 1;
  std::string taken = shown_.substr(line);
  shown_.resize(line);
  return taken;
}
