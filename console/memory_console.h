// A console in memory: scripted input bytes in, captured text out. Screen
// clears show up as a form feed and pauses as their prompt line, just as on
// a pipe, so transcripts read the same.
#ifndef POBEG_CONSOLE_MEMORY_CONSOLE_H_
#define POBEG_CONSOLE_MEMORY_CONSOLE_H_

#include <cstddef>
#include <string>

#include "console/device.h"

class MemoryConsole final : public ConsoleDevice {
 public:
  // Starts over with |input| (UTF-8, decoded like a real console's input).
  void Reset(std::string input);

  void Write(std::wstring_view text) override;
  void FlushToScreen() override {}
  void FlushAll() override {}
  void Clear() override;
  void WaitForKey() override { ++pauses_; }
  int ReadChar() override;
  void WriteError(std::wstring_view line) override;
  std::wstring Decode(std::string_view bytes) override;
  void Close(const ProgramEnd& end) override;
  void SayOnSignal(std::wstring_view line) override { signalLine_ = line; }

  // Takes what was written since the last call.
  std::wstring TakeOutput();
  int pauses() const { return pauses_; }
  int clears() const { return clears_; }
  // Whether the program was closed, and its status then.
  bool ended() const { return ended_; }
  int status() const { return status_; }
  const std::wstring& errors() const { return errors_; }
  // What a signal that ended the game would say now.
  const std::wstring& signalLine() const { return signalLine_; }
  // Bytes of input not read yet.
  size_t unread() const { return input_.size() - position_; }

 private:
  std::string input_;
  size_t position_ = 0;
  std::wstring output_;
  std::wstring errors_;
  std::wstring signalLine_;
  int status_ = 0;
  int pauses_ = 0;
  int clears_ = 0;
  bool ended_ = false;
};

#endif  // POBEG_CONSOLE_MEMORY_CONSOLE_H_
