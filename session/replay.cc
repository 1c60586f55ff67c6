#include "session/replay.h"

#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"

namespace {

// Plays a journal in memory: no output, no waiting, and a stop the moment
// the journal is used up or the game ends.
class ReplayDevice final : public ConsoleDevice {
 public:
  struct RanOut {};

  ReplayDevice(std::string_view journal,
               const std::function<void()>& atCommandLine)
      : journal_(journal), atCommandLine_(atCommandLine) {}

  void Write(std::wstring_view) override {}
  void FlushToScreen() override {}
  void FlushAll() override {}
  void Clear() override {}
  // A pause counts once the game has started on a line: the player left
  // the game at the first such pause after the last line typed.
  void WaitForKey() override {
    if (at_ > 0) paused_ = true;
  }
  int ReadChar() override {
    if (at_ >= journal_.size()) throw RanOut{};
    if (at_ == 0 || journal_[at_ - 1] == '\n') paused_ = false;
    wchar_t c;
    at_ += ::Decode(Charset::kUtf8, journal_.data() + at_,
                    journal_.size() - at_, true, c);
    return c;
  }
  // The console asks for an edited line at the start of every command line
  // (nothing of the input is held back there); this device has no editor.
  bool ReadEditedLine(std::wstring&, bool&) override {
    lastCommandLine_ = at_;
    pausedAtCommandLine_ = paused_;
    if (atCommandLine_) atCommandLine_();
    return false;
  }
  void WriteError(std::wstring_view) override {}
  std::wstring Decode(std::string_view bytes) override {
    return DecodeAll(Charset::kUtf8, bytes);
  }
  void Close(const ProgramEnd&) override {}

  size_t read() const { return at_; }
  size_t lastCommandLine() const { return lastCommandLine_; }
  bool paused() const { return paused_; }
  bool pausedAtCommandLine() const { return pausedAtCommandLine_; }

 private:
  std::string_view journal_;
  const std::function<void()>& atCommandLine_;
  size_t at_ = 0;
  size_t lastCommandLine_ = 0;
  // Whether a pause came since the game started on the line being read,
  // and so it was at the start of the last command line.
  bool paused_ = false;
  bool pausedAtCommandLine_ = false;
};

}  // namespace

ReplayCheck CheckReplay(std::string_view journal,
                        const std::function<void()>& game,
                        const std::function<void()>& atCommandLine) {
  ConsoleDevice* previous = CurrentConsoleDevice();
  ReplayDevice device(journal, atCommandLine);
  UseConsoleDevice(&device);
  ReplayCheck check;
  try {
    game();
  } catch (const ReplayDevice::RanOut&) {
  } catch (const ProgramEnd&) {
    check.ended = device.read() == journal.size();
    check.endsEarly = !check.ended;
  }
  check.lastCommandLine = device.lastCommandLine();
  check.atPause =
      check.ended ? device.pausedAtCommandLine() : device.paused();
  UseConsoleDevice(previous);
  return check;
}

bool KeepWholeLines(std::string& journal, bool& cut) {
  size_t feed = journal.rfind('\n');
  size_t whole = feed == std::string::npos ? 0 : feed + 1;
  // The last line may end in a character cut short, one that more bytes
  // would complete; every other byte must be UTF-8.
  std::string_view last = std::string_view(journal).substr(whole);
  size_t at = 0;
  while (at < last.size()) {
    wchar_t c;
    size_t used = Decode(Charset::kUtf8, last.data() + at, last.size() - at,
                         false, c);
    if (used == 0) break;
    at += used;
  }
  if (!IsUtf8(std::string_view(journal).substr(0, whole + at))) return false;
  cut = whole < journal.size();
  journal.resize(whole);
  return true;
}
