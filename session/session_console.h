// The console of one playing session, around the platform's own: the
// journal of the input the game reads (replaying it restores the game
// exactly, since battles follow a fixed sequence), the replay of an earlier
// journal, a transcript, and a plain screen for screen readers.
#ifndef POBEG_SESSION_SESSION_CONSOLE_H_
#define POBEG_SESSION_SESSION_CONSOLE_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/device.h"

class SessionConsole final : public ConsoleDevice {
 public:
  explicit SessionConsole(ConsoleDevice* live) : live_(live) {}

  // Input the game reads first, with nothing shown and no pause waiting.
  // Once it is used up, the screen as it then stands is shown and the
  // player takes over.
  void Replay(std::string journal);
  // Each line read from the player is appended to |file| (UTF-8) and
  // flushed. When that fails, |failure| goes to the error stream, once.
  // |farewell| is said there when the game ends.
  void KeepJournal(std::FILE* file, std::wstring failure,
                   std::wstring farewell);
  // Everything shown and typed is appended to |file| (UTF-8), screen
  // clears as form feeds.
  void KeepTranscript(std::FILE* file) { transcript_ = file; }
  // Screen clears become a blank line.
  void UsePlainScreen() { plain_ = true; }

  void Write(std::wstring_view text) override;
  void FlushToScreen() override;
  void FlushAll() override;
  void Clear() override;
  void WaitForKey() override;
  bool WritesPausePrompt() const override { return live_->WritesPausePrompt(); }
  int ReadChar() override;
  bool ReadEditedLine(std::wstring& line, bool& ended) override;
  void WriteError(std::wstring_view line) override { live_->WriteError(line); }
  std::wstring Decode(std::string_view bytes) override {
    return live_->Decode(bytes);
  }
  [[noreturn]] void Exit(int status) override;
  bool InputIsTerminal() const override { return live_->InputIsTerminal(); }
  void SayOnSignal(std::wstring_view line) override { live_->SayOnSignal(line); }

 private:
  void GoLive();
  void Keep(std::wstring_view typed);
  void Tee(std::wstring_view text);

  ConsoleDevice* live_;
  std::string replay_;
  size_t replayed_ = 0;
  bool replaying_ = false;
  std::wstring screen_;  // written since the last clear, while replaying
  std::FILE* journal_ = nullptr;
  std::wstring journalFailure_;
  std::wstring farewell_;
  std::FILE* transcript_ = nullptr;
  std::string teeBytes_;
  // The player's line being read, kept whole in the journal and the
  // transcript before what it brings, as on a terminal's screen.
  std::wstring typed_;
  size_t typedAt_ = 0;
  bool plain_ = false;
};

#endif  // POBEG_SESSION_SESSION_CONSOLE_H_
