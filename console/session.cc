#include "console/session.h"

#include <cstdlib>
#include <utility>

#include "console/codec.h"

namespace {

// Plays a journal in memory: no output, no waiting, and a stop the moment
// the journal is used up or the game ends.
class ReplayDevice final : public ConsoleDevice {
 public:
  struct RanOut {};
  struct Ended {};

  explicit ReplayDevice(std::string_view journal) : journal_(journal) {}

  void Write(std::wstring_view) override {}
  void FlushToScreen() override {}
  void FlushAll() override {}
  void Clear() override {}
  void WaitForKey() override {}
  int ReadChar() override {
    if (at_ >= journal_.size()) throw RanOut{};
    wchar_t c;
    size_t used = ::Decode(Charset::kUtf8, journal_.data() + at_,
                           journal_.size() - at_, true, c);
    recent_[2] = recent_[1];
    recent_[1] = recent_[0];
    recent_[0] = at_;
    at_ += used;
    return c;
  }
  void CommandLineStarts(int pending) override {
    lastCommandLine_ = pending <= 0 ? at_ : recent_[pending - 1];
  }
  void WriteError(std::wstring_view) override {}
  std::wstring Decode(std::string_view bytes) override {
    return DecodeAll(Charset::kUtf8, bytes);
  }
  [[noreturn]] void Exit(int) override { throw Ended{}; }

  size_t read() const { return at_; }
  size_t lastCommandLine() const { return lastCommandLine_; }

 private:
  std::string_view journal_;
  size_t at_ = 0;
  // Where the last characters read began: the console may hold two of
  // them back for the next read.
  size_t recent_[3] = {};
  size_t lastCommandLine_ = 0;
};

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, n);
  }
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool IsUtf8(std::string_view bytes) {
  // The decoder gives the replacement character for a bad sequence; a
  // replacement character written out in UTF-8 is fine.
  static const std::string_view kReplacementBytes = "\xEF\xBF\xBD";
  size_t at = 0;
  while (at < bytes.size()) {
    wchar_t c;
    size_t used = ::Decode(Charset::kUtf8, bytes.data() + at,
                           bytes.size() - at, true, c);
    if (c == kReplacement && bytes.substr(at, used) != kReplacementBytes) {
      return false;
    }
    at += used;
  }
  return true;
}

ReplayCheck CheckReplay(std::string_view journal,
                        const std::function<void()>& game) {
  ConsoleDevice* previous = CurrentConsoleDevice();
  ReplayDevice device(journal);
  UseConsoleDevice(&device);
  ReplayCheck check;
  try {
    game();
  } catch (const ReplayDevice::RanOut&) {
  } catch (const ReplayDevice::Ended&) {
    check.ended = device.read() == journal.size();
    check.endsEarly = !check.ended;
  }
  check.lastCommandLine = device.lastCommandLine();
  UseConsoleDevice(previous);
  return check;
}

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
