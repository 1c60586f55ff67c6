#include "session/session_console.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/codec.h"

void SessionConsole::Replay(std::string journal) {
  replay_ = std::move(journal);
  replayed_ = 0;
  replaying_ = !replay_.empty();
}

void SessionConsole::KeepJournal(std::FILE* file, std::wstring failure,
                                 std::wstring farewell) {
  journal_ = file;
  journalFailure_ = std::move(failure);
  farewell_ = std::move(farewell);
}

void SessionConsole::Write(std::wstring_view text) {
  if (replaying_) {
    screen_.append(text);
    return;
  }
  live_->Write(text);
  Tee(text);
}

void SessionConsole::FlushToScreen() {
  if (!replaying_) live_->FlushToScreen();
}

void SessionConsole::FlushAll() {
  if (replaying_) return;
  live_->FlushAll();
  if (transcript_ != nullptr) std::fflush(transcript_);
}

void SessionConsole::Clear() {
  if (replaying_) {
    screen_.clear();
  } else if (plain_) {
    Write(L"\n");
    FlushToScreen();
  } else {
    live_->Clear();
    Tee(L"\f");
  }
}

void SessionConsole::WaitForKey() {
  if (replaying_) return;
  // The player may leave here for good: the transcript has all shown.
  if (transcript_ != nullptr) std::fflush(transcript_);
  live_->WaitForKey();
}

int SessionConsole::ReadChar() {
  if (replaying_) {
    if (replayed_ < replay_.size()) {
      wchar_t c;
      replayed_ += ::Decode(Charset::kUtf8, replay_.data() + replayed_,
                            replay_.size() - replayed_, true, c);
      return c;
    }
    GoLive();
  }
  if (journal_ == nullptr && transcript_ == nullptr) return live_->ReadChar();
  // Kept a whole line at a time, as soon as the game starts on it: a battle
  // key acts before the rest of its line is read, and neither the journal
  // nor the transcript may miss the line should the game end meanwhile.
  if (typedAt_ == typed_.size()) {
    typed_.clear();
    typedAt_ = 0;
    if (transcript_ != nullptr) std::fflush(transcript_);
    // An endless line comes in pieces rather than all in memory.
    while (typed_.size() < 4096) {
      int c = live_->ReadChar();
      if (c < 0) break;
      typed_.push_back(static_cast<wchar_t>(c));
      if (c == L'\n') break;
    }
    if (typed_.empty()) return -1;
    Keep(typed_);
  }
  return typed_[typedAt_++];
}

bool SessionConsole::ReadEditedLine(std::wstring& line, bool& ended) {
  if (replaying_) {
    if (replayed_ < replay_.size()) return false;
    GoLive();
  }
  // Characters read a line ahead come first.
  if (typedAt_ < typed_.size()) return false;
  if (transcript_ != nullptr) std::fflush(transcript_);
  if (!live_->ReadEditedLine(line, ended)) return false;
  if (!ended) Keep(line + L"\n");
  return true;
}

void SessionConsole::Exit(int status) {
  if (replaying_) GoLive();
  if (journal_ != nullptr) {
    std::fclose(journal_);
    journal_ = nullptr;
    if (!farewell_.empty()) live_->WriteError(farewell_);
  }
  FlushAll();
  live_->Exit(status);
  std::abort();  // Exit never comes back
}

// The screen as the player last saw it, and the player's turn.
void SessionConsole::GoLive() {
  replaying_ = false;
  Clear();
  Write(screen_);
  screen_ = std::wstring();
  replay_ = std::string();
}

void SessionConsole::Keep(std::wstring_view typed) {
  Tee(typed);
  if (journal_ == nullptr) return;
  std::string bytes;
  Encode(Charset::kUtf8, typed, bytes);
  if (std::fwrite(bytes.data(), 1, bytes.size(), journal_) != bytes.size() ||
      std::fflush(journal_) != 0) {
    // Play goes on without it.
    std::fclose(journal_);
    journal_ = nullptr;
    live_->WriteError(journalFailure_);
  }
}

void SessionConsole::Tee(std::wstring_view text) {
  if (transcript_ == nullptr) return;
  teeBytes_.clear();
  Encode(Charset::kUtf8, text, teeBytes_);
  std::fwrite(teeBytes_.data(), 1, teeBytes_.size(), transcript_);
}
