// The console of one playing session, around the platform's own: the
// journal of the input the game reads (replaying it restores the game
// exactly, since battles follow a fixed sequence), the replay of an earlier
// journal, a transcript, and a plain screen for screen readers.
#ifndef POBEG_SESSION_SESSION_CONSOLE_H_
#define POBEG_SESSION_SESSION_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/device.h"

class SessionConsole final : public ConsoleDevice {
 public:
  explicit SessionConsole(ConsoleDevice* live) : live_(live) {}

  // Input the game reads first, with nothing shown and no pause waiting.
  // Once the game is past it, or at the first pause after it has started
  // on the journal's last line, the screen as it then stands is shown and
  // the player takes over.
  void Replay(std::string journal);
  // Each line read from the player is appended to |file| (UTF-8) in one
  // write. When that fails, the error stream says that |what| (named
  // |where|) is no longer written, once, and play goes on without it.
  // |farewell| is said there when the game ends. |file| holds |size| bytes
  // already; a line that would take it past |largest| is not written, the
  // player is told that it is full, and the farewell said is |fullFarewell|
  // (empty: none).
  void KeepJournal(std::FILE* file, std::wstring what, std::wstring where,
                   std::wstring farewell, size_t size = 0,
                   size_t largest = SIZE_MAX, std::wstring fullFarewell = L"");
  // Everything shown and typed is appended to |file| (UTF-8), screen
  // clears as form feeds; a failure is told as the journal's.
  void KeepTranscript(std::FILE* file, std::wstring what, std::wstring where);
  // Screen clears become a blank line.
  void UsePlainScreen() { plain_ = true; }

  void Write(std::wstring_view text) override;
  void FlushToScreen() override;
  void FlushAll() override;
  void Clear() override;
  void WaitForKey() override;
  bool WritesPausePrompt() const override { return live_->WritesPausePrompt(); }
  int ReadChar() override;
  bool EndedAtPause() const override { return live_->EndedAtPause(); }
  bool ReadEditedLine(std::wstring& line, bool& ended) override;
  void WriteError(std::wstring_view line) override { live_->WriteError(line); }
  std::wstring Decode(std::string_view bytes) override {
    return live_->Decode(bytes);
  }
  // The journal and the transcript are closed first, whatever becomes of
  // the live console; the farewell is said when the journal was kept.
  void Close(const ProgramEnd& end) override;
  bool InputIsTerminal() const override { return live_->InputIsTerminal(); }
  void SayOnSignal(std::wstring_view line) override { live_->SayOnSignal(line); }
  void WarnWhenNarrow() override { live_->WarnWhenNarrow(); }
  void Expect(Reading what) override { live_->Expect(what); }
  std::wstring_view HowGamesEnd() const override {
    return live_->HowGamesEnd();
  }

 private:
  void GoLive();
  void RecallLine();
  void Show(std::wstring_view text);
  void CutToScreen();
  void EchoLine();
  void Keep(std::wstring_view typed, bool ended = false);
  void Full();
  void Tee(std::wstring_view text);
  void FlushTranscript();
  void Failed(std::FILE*& file, const std::wstring& what,
              const std::wstring& where, const std::string& reason);

  ConsoleDevice* live_;
  std::string replay_;
  size_t replayed_ = 0;
  size_t lastLine_ = 0;  // where the journal's last line begins
  bool hidden_ = false;  // replaying: nothing shown, no pause waits
  // What the screen would show of all written since the last clear, while
  // replaying: its last lines only, however much a journal shows.
  std::wstring screen_;
  std::FILE* journal_ = nullptr;
  std::wstring journalWhat_;
  std::wstring journalWhere_;
  std::wstring farewell_;
  size_t journalSize_ = 0;
  size_t largestJournal_ = SIZE_MAX;
  std::wstring fullFarewell_;
  std::FILE* transcript_ = nullptr;
  std::wstring transcriptWhat_;
  std::wstring transcriptWhere_;
  std::string teeBytes_;
  // The player's line being read, kept whole in the journal and the
  // transcript before what it brings, as on a terminal's screen.
  std::wstring typed_;
  size_t typedAt_ = 0;
  bool plain_ = false;
};

#endif  // POBEG_SESSION_SESSION_CONSOLE_H_
