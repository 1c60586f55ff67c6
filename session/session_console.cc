#include "session/session_console.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "console/codec.h"
#include "console/console.h"
#include "session/append.h"

namespace {

// What a screen can show at most: more than any terminal window holds, and
// little enough that a journal of any length replays in the same memory.
constexpr size_t kScreenLines = 300;
constexpr size_t kScreenChars = kScreenLines * 256;

// A line longer than 4096 characters is kept in pieces, so that an endless
// one is never all in memory.
constexpr size_t kLongestPiece = 4096;

// The transcript is written a few screens at a time.
constexpr size_t kTeeFlushAt = size_t{1} << 16;

}  // namespace

void SessionConsole::Replay(std::string journal) {
  replay_ = std::move(journal);
  replayed_ = 0;
  std::string_view body(replay_);
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  size_t feed = body.rfind('\n');
  lastLine_ = feed == std::string_view::npos ? 0 : feed + 1;
  hidden_ = !replay_.empty();
}

void SessionConsole::KeepJournal(std::FILE* file, std::wstring what,
                                 std::wstring where, std::wstring farewell,
                                 size_t size, size_t largest,
                                 std::wstring fullFarewell) {
  journal_ = file;
  journalWhat_ = std::move(what);
  journalWhere_ = std::move(where);
  farewell_ = std::move(farewell);
  journalSize_ = size;
  largestJournal_ = largest;
  fullFarewell_ = std::move(fullFarewell);
}

void SessionConsole::KeepTranscript(std::FILE* file, std::wstring what,
                                    std::wstring where) {
  transcript_ = file;
  transcriptWhat_ = std::move(what);
  transcriptWhere_ = std::move(where);
}

void SessionConsole::Write(std::wstring_view text) {
  if (hidden_) {
    Show(text);
    return;
  }
  live_->Write(text);
  Tee(text);
}

void SessionConsole::FlushToScreen() {
  if (!hidden_) live_->FlushToScreen();
}

void SessionConsole::FlushAll() {
  live_->FlushAll();
  FlushTranscript();
}

void SessionConsole::Clear() {
  if (hidden_) {
    screen_.clear();
  } else if (plain_) {
    Write(L"\n");
    FlushToScreen();
    live_->MarkScreen();
  } else {
    live_->Clear();
    Tee(L"\f");
  }
}

void SessionConsole::WaitForKey() {
  if (hidden_) {
    // Pause keys are not in the journal: once the game has started on the
    // journal's last line, any pause may be where the player left it.
    if (replayed_ <= lastLine_) return;
    GoLive();
  }
  // The player may leave here for good: the transcript has all shown.
  FlushTranscript();
  live_->WaitForKey();
}

int SessionConsole::ReadChar() {
  if (replayed_ < replay_.size()) {
    if (hidden_ && (replayed_ == 0 || replay_[replayed_ - 1] == '\n')) {
      EchoLine();
    }
    wchar_t c;
    replayed_ += ::Decode(Charset::kUtf8, replay_.data() + replayed_,
                          replay_.size() - replayed_, true, c);
    return c;
  }
  if (hidden_) GoLive();
  // Characters read a line ahead come first, kept or not.
  if (typedAt_ < typed_.size()) return typed_[typedAt_++];
  if (journal_ == nullptr && transcript_ == nullptr) return live_->ReadChar();
  // Kept a whole line at a time, as soon as the game starts on it: a battle
  // key acts before the rest of its line is read, and neither the journal
  // nor the transcript may miss the line should the game end meanwhile.
  typed_.clear();
  typedAt_ = 0;
  FlushTranscript();
  bool ended = false;
  while (typed_.size() < kLongestPiece) {
    int c = live_->ReadChar();
    if (c < 0) {
      ended = true;
      break;
    }
    typed_.push_back(static_cast<wchar_t>(c));
    if (c == L'\n') break;
  }
  if (typed_.empty()) return -1;
  Keep(typed_, ended);
  return typed_[typedAt_++];
}

bool SessionConsole::ReadEditedLine(std::wstring& line, bool& ended) {
  if (replayed_ < replay_.size()) {
    // The game's command lines come back at Up as the player typed them.
    if (replayed_ == 0 || replay_[replayed_ - 1] == '\n') RecallLine();
    return false;
  }
  if (hidden_) GoLive();
  if (typedAt_ < typed_.size()) return false;
  FlushTranscript();
  if (!live_->ReadEditedLine(line, ended)) return false;
  if (!ended) Keep(line + L"\n");
  return true;
}

void SessionConsole::Close(const ProgramEnd& end) {
  if (hidden_) GoLive();
  if (journal_ != nullptr) {
    std::fclose(journal_);
    journal_ = nullptr;
  }
  FlushTranscript();
  if (transcript_ != nullptr) {
    std::fclose(transcript_);
    transcript_ = nullptr;
  }
  // Said while the game is kept, up to where a full journal stopped too.
  if (end.farewell && !farewell_.empty()) live_->WriteError(farewell_);
  live_->Close(end);
}

// The journal's line the game starts on, with no line feed nor the carriage
// return the game drops before it.
void SessionConsole::RecallLine() {
  size_t end = replay_.find('\n', replayed_);
  if (end == std::string::npos) end = replay_.size();
  std::string_view bytes(replay_.data() + replayed_, end - replayed_);
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  if (!bytes.empty()) live_->Recall(bytes);
}

// The screen as the player last saw it, and the player's turn. What is left
// of the journal's last line is still read from it.
void SessionConsole::GoLive() {
  hidden_ = false;
  CutToScreen();
  std::wstring screen = std::exchange(screen_, std::wstring());
  Clear();
  // Not flushed here: at a prompt the line editor is handed the prompt
  // still unwritten, and every read and wait puts the rest on the screen.
  Write(screen);
}

void SessionConsole::Show(std::wstring_view text) {
  if (text.size() >= kScreenChars) {
    // This alone fills the screen.
    text.remove_prefix(text.size() - kScreenChars);
    screen_.clear();
  }
  screen_.append(text);
  // Cut back to a screen now and then rather than at every write, so that
  // replaying takes time in proportion to the journal.
  if (screen_.size() > 2 * kScreenChars) CutToScreen();
}

void SessionConsole::CutToScreen() {
  size_t at = screen_.size();
  size_t floor = at - std::min(at, kScreenChars);
  size_t lines = 0;
  while (at > floor) {
    if (screen_[at - 1] == L'\n') {
      if (lines == kScreenLines) break;
      ++lines;
    }
    --at;
  }
  screen_.erase(0, at);
}

// The journal's line the game starts on, whole, where the game reads it, as
// the terminal showed it when the player typed it.
void SessionConsole::EchoLine() {
  size_t end = replay_.find('\n', replayed_);
  end = end == std::string::npos ? replay_.size() : end + 1;
  size_t start = replayed_;
  // Of a line longer than a screen only its end is ever seen: a screen's
  // worth of characters of at most four bytes. A character cut at the front
  // shows as bytes of no character, which fall off the screen with it.
  if (end - start > 4 * kScreenChars) start = end - 4 * kScreenChars;
  Show(DecodeAll(Charset::kUtf8,
                 std::string_view(replay_).substr(start, end - start)));
}

// |ended|: the input ended inside this line, which the game acts on all
// the same; the journal keeps it whole, so that the same turn is replayed.
void SessionConsole::Keep(std::wstring_view typed, bool ended) {
  if (journal_ != nullptr) {
    std::string bytes;
    Encode(Charset::kUtf8, typed, bytes);
    if (ended) bytes.push_back('\n');
    std::string reason;
    if (bytes.size() > largestJournal_ - journalSize_) {
      Full();
    } else if (AppendWhole(journal_, bytes, &reason)) {
      journalSize_ += bytes.size();
    } else {
      // Nothing is kept from here on: no farewell may say otherwise.
      farewell_.clear();
      live_->SayOnSignal(L"");
      Failed(journal_, journalWhat_, journalWhere_, reason);
    }
  }
  Tee(typed);
}

// The journal holds as much as a journal to continue may: the game is kept
// up to here, and goes on without it.
void SessionConsole::Full() {
  farewell_ = fullFarewell_;
  live_->SayOnSignal(farewell_);
  Failed(journal_, journalWhat_, journalWhere_,
         "он полон (16 МиБ)");
}

void SessionConsole::Tee(std::wstring_view text) {
  if (transcript_ == nullptr) return;
  Encode(Charset::kUtf8, text, teeBytes_);
  // Out at every wait, and in between whenever a screen or so has come.
  if (teeBytes_.size() >= kTeeFlushAt) FlushTranscript();
}

void SessionConsole::FlushTranscript() {
  if (transcript_ == nullptr || teeBytes_.empty()) return;
  std::string reason;
  bool written = AppendAll(transcript_, teeBytes_, &reason);
  teeBytes_.clear();
  if (!written) Failed(transcript_, transcriptWhat_, transcriptWhere_, reason);
}

// Play goes on without |file|, and the player is told once.
void SessionConsole::Failed(std::FILE*& file, const std::wstring& what,
                            const std::wstring& where,
                            const std::string& reason) {
  std::fclose(file);
  file = nullptr;
  live_->WriteError(
      L"pobeg: " + WithDetail(what + L" больше не пишется, игра идёт без него",
                              where + L": " + DecodeAll(Charset::kUtf8, reason)));
}
