/*
 * Scripted input is one string of bytes with a position that ReadChar moves on a whole character
 * at a time, while screen text and error lines gather in separate buffers. Reset puts all of it
 * back, counters and end status too, so one console can serve game after game.
 */
#include "console/memory_console.h"

#include <utility>

#include "console/codec.h"
#include "console/console.h"

void MemoryConsole::Reset(std::string input) {
  input_ = std::move(input);
  position_ = 0;
  output_.clear();
  errors_.clear();
  signalLine_.clear();
  status_ = 0;
  pauses_ = 0;
  clears_ = 0;
  ended_ = false;
}

void MemoryConsole::Write(std::wstring_view text) { output_.append(text); }

void MemoryConsole::Clear() {
  ++clears_;
  output_.push_back(L'\f');
}

int MemoryConsole::ReadChar() {
  // At the end the position stays put, so further reads give -1 as well.
  if (position_ >= input_.size()) return -1;
  wchar_t c;
  position_ += ::Decode(Charset::kUtf8, input_.data() + position_,
                        input_.size() - position_, true, c);
  return c;
}

void MemoryConsole::WriteError(std::wstring_view line) {
  errors_.append(line);
  errors_.push_back(L'\n');
}

std::wstring MemoryConsole::Decode(std::string_view bytes) {
  return DecodeAll(Charset::kUtf8, bytes);
}

void MemoryConsole::Close(const ProgramEnd& end) {
  ended_ = true;
  status_ = end.status;
}

std::wstring MemoryConsole::TakeOutput() { return std::exchange(output_, {}); }
