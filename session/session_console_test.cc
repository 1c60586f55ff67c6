#include "session/session_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/codec.h"
#include "console/console.h"
#include "explore/commands.h"
#include "session/reason.h"
#include "tests/game_fixture.h"

namespace {

// A terminal in memory, which a resumed game is held to: each line that
// was typed shows on the screen where the game starts reading it, as the
// terminal echoed it. Only the first |echoed| bytes of the input were typed
// at such a terminal. Each wait for the player is noted.
class Terminal final : public ConsoleDevice {
 public:
  struct Wait {
    bool pause;    // else a read
    size_t read;   // bytes of input read before it
    size_t shown;  // characters on the screen before it
  };

  Terminal(std::string input, size_t echoed)
      : input_(std::move(input)), echoed_(echoed) {}

  void Write(std::wstring_view text) override { screen.append(text); }
  void FlushToScreen() override {}
  void FlushAll() override {}
  void Clear() override { screen.append(kCls); }
  void WaitForKey() override { waits.push_back({true, at_, screen.size()}); }
  int ReadChar() override {
    waits.push_back({false, at_, screen.size()});
    if (at_ >= input_.size()) return -1;
    if (at_ == 0 || input_[at_ - 1] == '\n') lineReads.push_back(expected_);
    if (at_ < echoed_ && (at_ == 0 || input_[at_ - 1] == '\n')) {
      size_t end = input_.find('\n', at_);
      end = end == std::string::npos ? input_.size() : end + 1;
      screen += DecodeAll(Charset::kUtf8,
                          std::string_view(input_).substr(at_, end - at_));
    }
    wchar_t c;
    at_ += ::Decode(Charset::kUtf8, input_.data() + at_, input_.size() - at_,
                    true, c);
    return c;
  }
  void WriteError(std::wstring_view) override {}
  std::wstring Decode(std::string_view bytes) override {
    return DecodeAll(Charset::kUtf8, bytes);
  }
  void Close(const ProgramEnd&) override {}
  void Expect(Reading what) override { expected_ = what; }
  void MarkScreen() override { screen.append(kMark); }
  std::wstring_view HowGamesEnd() const override { return howGamesEnd; }

  // Where a plain screen marked a new screen.
  static constexpr wchar_t kMark[] = L"§";
  std::wstring screen;
  std::vector<Wait> waits;
  // What the game said it would read, as each line of input was begun.
  std::vector<Reading> lineReads;
  std::wstring howGamesEnd;

 private:
  Reading expected_ = Reading::kCommandLine;
  std::string input_;
  size_t echoed_;
  size_t at_ = 0;
};

// Plays a game from its first room view on |device|, on the world as it
// stands, until it ends.
void PlayOn(ConsoleDevice* device) {
  ConsoleDevice* previous = CurrentConsoleDevice();
  UseConsoleDevice(device);
  try {
    RunCommandLoop();
  } catch (const ProgramEnd& end) {
    CloseConsole(end);
  }
  UseConsoleDevice(previous);
}

// Where the game played on a journal is taken up, by the rule the player is
// promised: at the first pause once the game has started on the journal's
// last line (the player may have left there; pause keys are not kept), or
// at the first read past the journal.
struct TakenUp {
  std::wstring restored;  // the screen then
  std::wstring fromThere;  // the screen's last clear, then all shown after
  int pauses = 0;          // pauses from there on
};

TakenUp TakeUp(const std::string& journal, const std::string& typed) {
  Terminal terminal(journal + typed, journal.size());
  StartFreshWorld();
  PlayOn(&terminal);
  std::string_view body(journal);
  if (!body.empty()) body.remove_suffix(1);
  size_t feed = body.rfind('\n');
  size_t lastLine = feed == std::string_view::npos ? 0 : feed + 1;
  TakenUp taken;
  for (size_t i = 0; i < terminal.waits.size(); ++i) {
    const Terminal::Wait& wait = terminal.waits[i];
    bool here = wait.pause ? wait.read > lastLine : wait.read >= journal.size();
    if (!here) continue;
    size_t clear = terminal.screen.rfind(kCls, wait.shown - 1);
    taken.restored = terminal.screen.substr(clear, wait.shown - clear);
    taken.fromThere = terminal.screen.substr(clear);
    taken.pauses = static_cast<int>(
        std::count_if(terminal.waits.begin() + static_cast<long>(i),
                      terminal.waits.end(),
                      [](const Terminal::Wait& w) { return w.pause; }));
    break;
  }
  return taken;
}

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

size_t LinesIn(std::wstring_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
}

// The player's side of a session: the memory console, noting what it had
// shown each time the game waited for the player.
class Watched final : public ConsoleDevice {
 public:
  explicit Watched(MemoryConsole& console) : console_(console) {}

  void Write(std::wstring_view text) override {
    shown_.append(text);
    console_.Write(text);
  }
  void FlushToScreen() override { ++flushes; }
  void FlushAll() override {}
  void Clear() override {
    shown_.append(kCls);
    console_.Clear();
  }
  void WaitForKey() override {
    Waits();
    console_.WaitForKey();
  }
  int ReadChar() override {
    Waits();
    return console_.ReadChar();
  }
  bool ReadEditedLine(std::wstring&, bool&) override {
    Waits();
    return false;
  }
  void WriteError(std::wstring_view line) override {
    console_.WriteError(line);
  }
  std::wstring Decode(std::string_view bytes) override {
    return console_.Decode(bytes);
  }
  void Close(const ProgramEnd& end) override {
    if (onClose) onClose();
    console_.Close(end);
  }
  void SayOnSignal(std::wstring_view line) override {
    console_.SayOnSignal(line);
  }

  const std::wstring& shown() const { return shown_; }

  // What was shown when the game first waited.
  std::wstring firstWait;
  bool waited = false;
  // Times the game asked for what it wrote to be on the screen now.
  int flushes = 0;
  std::function<void(const std::wstring& shown)> onWait;
  std::function<void()> onClose;

 private:
  void Waits() {
    if (!waited) firstWait = shown_;
    waited = true;
    if (onWait) onWait(shown_);
  }

  MemoryConsole& console_;
  std::wstring shown_;
};

// A console that replays a journal and then hands over to the player.
class SessionTest : public GameTest {
 protected:
  // Plays |journal| and then |typed| through a session around the memory
  // console, on a fresh world, and returns what the player saw.
  std::wstring Resume(const std::string& journal, const std::string& typed) {
    StartFreshWorld();
    Watched player(console_);
    SessionConsole session(&player);
    session.Replay(journal);
    console_.Reset(typed);
    PlayOn(&session);
    firstWait_ = player.firstWait;
    return Output();
  }

  // What the player had seen when the game first waited, in Resume.
  std::wstring firstWait_;
};

TEST_F(SessionTest, ResumesWhereThePlayerLeft) {
  const std::string guard = kWinOpening + "иди вперёд\n";
  const std::string fight = Repeat("а\n", 7) + "иди налево\n";
  const std::wstring pausePrompt = kPause.substr(0, kPause.size() - 1);
  struct Stop {
    const char* what;
    std::string journal;
    std::string typed;
    std::wstring shownLast;  // how the restored screen ends
    std::wstring shown;      // what it shows of the player's typing
  };
  const Stop stops[] = {
      {"a key the enemy answers", guard + "а\n", fight, pausePrompt,
       L"в) Сменить оружие.\nа\nСторвен "},
      {"a key with more on its line", guard + "бвв\n", fight, pausePrompt,
       L"в) Сменить оружие.\nбвв\n"},
      {"the key that wins a battle", kWinOpening, "иди вперёд\n" + fight,
       pausePrompt, L"в) Сменить оружие.\nа\n"},
      {"the first key of all", "а\n", fight, pausePrompt,
       L"в) Сменить оружие.\nа\n"},
      {"a command line into a battle", guard, fight, pausePrompt,
       L"Сторвен готовится к бою.\n" + pausePrompt},
      {"a command line", kWinOpening + "help\nhelp\n", "иди вперёд\n" + fight,
       kPrompt, kPrompt + L"help\n\n"},
      {"the weapon menu", guard + "в\n", "1\n" + fight, L"5) -Пусто-\n",
       L"\fЧем хочешь вооружиться?\n"},
      {"a weapon chosen", guard + "в\n1\n", fight, pausePrompt,
       L"5) -Пусто-\n1\nТеперь ты вооружён: "},
      {"a key of no option", guard + "x\n", fight, pausePrompt,
       L"в) Сменить оружие.\nx\nТакой команды нет.\n"},
      {"Enter alone at the battle menu", guard + "\n", fight, pausePrompt,
       L"в) Сменить оружие.\n\nТакой команды нет.\n"},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    std::wstring resumed = Resume(stop.journal, stop.typed);
    int waited = console_.pauses();
    TakenUp expected = TakeUp(stop.journal, stop.typed);
    ASSERT_FALSE(expected.restored.empty());
    EXPECT_TRUE(expected.restored.ends_with(stop.shownLast));
    EXPECT_NE(expected.restored.find(stop.shown), std::wstring::npos);
    EXPECT_EQ(resumed, expected.fromThere);
    // The screen is there before the player is asked for anything.
    EXPECT_EQ(firstWait_, expected.restored);
    // Every pause from there on waits for the player, none before.
    EXPECT_EQ(waited, expected.pauses);
    EXPECT_TRUE(expected.fromThere.find(L"Ты выиграл бой.") !=
                std::wstring::npos);
  }
}

// However much a journal shows after a clear, only what a screen can show
// of it is kept: the same end of it, in a few hundred lines at most.
TEST_F(SessionTest, TheRestoredScreenIsTheEndOfWhatWasShown) {
  const std::string guard = kWinOpening + "иди вперёд\n";
  struct Case {
    const char* what;
    std::string journal;
  };
  const Case cases[] = {
      {"many lines", kWinOpening + Repeat("help\n", 2000)},
      {"one long line", guard + "б" + std::string(1 << 20, 'x') + "\n"},
      {"one long line of four-byte characters",
       guard + "б" + Repeat("\U0001F600", 1 << 18) + "\n"},
  };
  std::vector<size_t> keptOfLongLines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring resumed = Resume(c.journal, "");
    TakenUp expected = TakeUp(c.journal, "");
    std::wstring after = expected.fromThere.substr(expected.restored.size());
    ASSERT_TRUE(resumed.starts_with(kCls));
    ASSERT_TRUE(resumed.ends_with(after));
    std::wstring kept = resumed.substr(
        kCls.size(), resumed.size() - kCls.size() - after.size());
    ASSERT_LT(kept.size(), expected.restored.size());
    EXPECT_TRUE(expected.restored.ends_with(kept));
    EXPECT_LE(LinesIn(kept), 500u);
    // Still a screen full, and one that begins at a line of its own where
    // it has lines.
    EXPECT_GE(kept.size(), 10000u);
    if (LinesIn(expected.restored) > 1000) {
      EXPECT_GE(LinesIn(kept), 100u);
      EXPECT_EQ(expected.restored[expected.restored.size() - kept.size() - 1],
                L'\n');
    } else {
      keptOfLongLines.push_back(kept.size());
    }
  }
  // As much of a long line however many bytes its characters take.
  ASSERT_EQ(keptOfLongLines.size(), 2u);
  EXPECT_EQ(keptOfLongLines[0], keptOfLongLines[1]);
}

// A screen of 300 lines, more than any terminal shows, and the line the
// cursor stands on after them. A view shown since the last clear that holds
// more is restored as exactly its last 300 lines; one that holds no more,
// whole.
TEST_F(SessionTest, TheRestoredScreenIsItsLastThreeHundredLines) {
  bool longer = false;
  bool shorter = false;
  for (int helps = 1; helps <= 40; ++helps) {
    SCOPED_TRACE(helps);
    const std::string journal = kWinOpening + Repeat("help\n", helps);
    std::wstring resumed = Resume(journal, "");
    TakenUp expected = TakeUp(journal, "");
    std::wstring after = expected.fromThere.substr(expected.restored.size());
    ASSERT_TRUE(resumed.starts_with(kCls));
    ASSERT_TRUE(resumed.ends_with(after));
    std::wstring kept = resumed.substr(
        kCls.size(), resumed.size() - kCls.size() - after.size());
    std::wstring whole = expected.restored.substr(kCls.size());
    if (LinesIn(whole) <= 300) {
      shorter = true;
      EXPECT_EQ(kept, whole);
      continue;
    }
    longer = true;
    EXPECT_EQ(LinesIn(kept), 300u);
    ASSERT_LT(kept.size(), whole.size());
    EXPECT_TRUE(whole.ends_with(kept));
    EXPECT_EQ(whole[whole.size() - kept.size() - 1], L'\n');
  }
  EXPECT_TRUE(longer && shorter);
}

// Should the game be killed while it waits for the player, the transcript
// already holds all that was shown.
TEST_F(SessionTest, TheTranscriptIsWrittenOutWheneverTheGameWaits) {
  const std::string path = testing::TempDir() + "pobeg-transcript.txt";
  std::remove(path.c_str());
  Watched player(console_);
  std::vector<std::pair<size_t, std::string>> waits;  // shown, then on disk
  player.onWait = [&](const std::wstring& shown) {
    std::string bytes;
    Encode(Charset::kUtf8, shown, bytes);
    waits.emplace_back(bytes.size(), Contents(path));
  };
  SessionConsole session(&player);
  session.KeepTranscript(std::fopen(path.c_str(), "w"), L"запись", L"\"з\"");
  console_.Reset(kWinOpening + "help\nhelp\nиди вперёд\n");
  PlayOn(&session);
  const std::string whole = Contents(path);
  // And at the end, all of it: the last screen, up to the line feed that
  // the end of input brings.
  const std::wstring& all = player.shown();
  std::string end;
  Encode(Charset::kUtf8, all.substr(all.rfind(kCls)), end);
  EXPECT_TRUE(all.ends_with(L"\n\n"));
  EXPECT_TRUE(whole.ends_with(end));
  ASSERT_GT(waits.size(), 10u);
  for (const auto& [shown, onDisk] : waits) {
    EXPECT_GE(onDisk.size(), shown);
    EXPECT_TRUE(whole.starts_with(onDisk));
  }
  std::remove(path.c_str());
}

// Without a journal the session is the player's console itself: the same
// game, each line put on the screen as the game asks (at a terminal, line
// by line).
TEST_F(SessionTest, NoJournalIsANewGame) {
  StartFreshWorld();
  Watched player(console_);
  SessionConsole session(&player);
  session.Replay("");
  console_.Reset(kWinOpening);
  PlayOn(&session);
  std::wstring resumed = Output();
  StartFreshWorld();
  Watched alone(console_);
  console_.Reset(kWinOpening);
  PlayOn(&alone);
  EXPECT_EQ(resumed, Output());
  EXPECT_GT(alone.flushes, 10);
  EXPECT_EQ(player.flushes, alone.flushes);
}

// A plain screen clears nothing: where the game clears, a blank line, and
// the device hears that a new screen starts after it, at every clear.
TEST_F(SessionTest, APlainScreenMarksWhereEveryScreenStarts) {
  const std::string typed = kWinOpening + "иди вперёд\nв\n1\nа\nhelp\n";
  std::wstring screens[2];
  for (bool plain : {false, true}) {
    Terminal terminal(typed, 0);
    StartFreshWorld();
    SessionConsole session(&terminal);
    if (plain) session.UsePlainScreen();
    PlayOn(&session);
    screens[plain] = terminal.screen;
  }
  EXPECT_EQ(screens[0].find(Terminal::kMark), std::wstring::npos);
  std::wstring cleared = screens[1];
  for (size_t at = 0; (at = cleared.find(std::wstring(L"\n") + Terminal::kMark,
                                         at)) != std::wstring::npos;) {
    cleared.replace(at, 2, kCls);
  }
  EXPECT_EQ(cleared.find(Terminal::kMark), std::wstring::npos);
  // The plain view shows no plan; screen by screen, the rest is the same.
  auto screensOf = [](const std::wstring& all) {
    return std::count(all.begin(), all.end(), kCls[0]);
  };
  EXPECT_GT(screensOf(screens[0]), 8);
  EXPECT_EQ(screensOf(cleared), screensOf(screens[0]));
}

// The device hears, before each line it is asked for, what the game reads:
// the battle menu's key, a weapon's slot or a command line.
TEST_F(SessionTest, TheDeviceHearsWhatEachLineAnswers) {
  const std::string typed = "а\nв\n1\nв\n0\nа\nа\nа\nhelp\nиди вперёд\n";
  Terminal terminal(typed, 0);
  StartFreshWorld();
  SessionConsole session(&terminal);
  PlayOn(&session);
  using R = Reading;
  const std::vector<Reading> expected = {
      R::kMenuKey, R::kMenuKey, R::kNumber,      R::kMenuKey,
      R::kNumber,  R::kMenuKey, R::kMenuKey,     R::kMenuKey,
      R::kCommandLine, R::kCommandLine};
  EXPECT_EQ(terminal.lineReads, expected);
}

// The help says what ends a game where it is played, when the console
// knows: words of its own in place of the terminal's keys.
TEST_F(SessionTest, TheHelpSaysWhatEndsAGameAsTheConsoleHasIt) {
  const std::string typed = kWinOpening + "help\n";
  for (const wchar_t* words : {L"", L"Страницу можно закрыть:\nигра ждёт."}) {
    Terminal terminal(typed, 0);
    terminal.howGamesEnd = words;
    StartFreshWorld();
    SessionConsole session(&terminal);
    PlayOn(&session);
    const std::wstring& shown = terminal.screen;
    size_t help = shown.rfind(L"  выход, выйди");
    ASSERT_NE(help, std::wstring::npos);
    bool own = words[0] != L'\0';
    EXPECT_EQ(shown.find(L"Ctrl-D", help) == std::wstring::npos, own);
    if (own) {
      EXPECT_NE(shown.find(std::wstring(L"Enter).\n") + words + L"\n", help),
                std::wstring::npos);
    }
  }
}

// The game's files on a disk that is full: the line being read reaches the
// game whole, play goes on as if nothing had happened, and the player is
// told once; nothing claims the game is kept once the journal is not.
TEST_F(SessionTest, AFailedWriteLosesNothingTyped) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const std::string typed =
      kWinOpening + "иди вперёд\n" + Repeat("а\n", 7) + "иди налево\n";
  Play(typed);
  const std::wstring uninterrupted = Output();
  const std::wstring farewell = L"игра записана";
  const std::wstring reason = DecodeAll(Charset::kUtf8, SystemReason(ENOSPC));
  const std::string kept = testing::TempDir() + "pobeg-journal.txt";
  struct Case {
    bool journalFails;
    bool transcriptFails;
  };
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.journalFails) + " " +
                 std::to_string(c.transcriptFails));
    std::remove(kept.c_str());
    StartFreshWorld();
    SessionConsole session(&console_);
    std::FILE* journal =
        std::fopen(c.journalFails ? "/dev/full" : kept.c_str(), "w");
    std::vector<int> files = {fileno(journal)};
    session.KeepJournal(journal, L"журнал", L"\"ж\"", farewell);
    console_.Reset(typed);
    session.SayOnSignal(farewell);
    if (c.transcriptFails) {
      std::FILE* transcript = std::fopen("/dev/full", "w");
      files.push_back(fileno(transcript));
      session.KeepTranscript(transcript, L"запись", L"\"з\"");
    }
    PlayOn(&session);
    EXPECT_EQ(Output(), uninterrupted);
    // A file that failed is closed, as the journal is at the end.
    for (int fd : files) EXPECT_EQ(fcntl(fd, F_GETFD), -1) << fd;
    std::wstring errors = console_.errors();
    size_t said = 0;
    for (const wchar_t* what : {L"журнал", L"запись"}) {
      bool fails = what[0] == L'ж' ? c.journalFails : c.transcriptFails;
      // The file named under the news, where the news's text begins.
      std::wstring line = std::wstring(L"pobeg: ") + what +
                          L" больше не пишется, игра идёт без него:\n       \"" +
                          what[0] + L"\": " + reason + L"\n";
      size_t at = errors.find(line);
      EXPECT_EQ(at != std::wstring::npos, fails) << what;
      if (at != std::wstring::npos) {
        EXPECT_EQ(errors.find(line, at + 1), std::wstring::npos) << what;
        said += 2;  // the news, and the file under it
      }
    }
    if (c.journalFails) {
      EXPECT_EQ(console_.signalLine(), L"");
      EXPECT_EQ(errors.find(farewell), std::wstring::npos);
    } else {
      EXPECT_EQ(console_.signalLine(), farewell);
      EXPECT_TRUE(errors.ends_with(farewell + L"\n"));
      EXPECT_EQ(Contents(kept), typed);
      ++said;
    }
    EXPECT_EQ(LinesIn(errors), said);
  }
  std::remove(kept.c_str());
}

// The journal never grows past what --continue takes: the line that would
// take it past its largest size is not written, the player is told once,
// and the farewell says the game is kept up to there.
TEST_F(SessionTest, AFullJournalStopsWhereItCanStillBeContinued) {
  const std::string kept = testing::TempDir() + "pobeg-full-journal.txt";
  const std::string typed = kWinOpening + "help\nиди вперёд\nа\n";
  for (size_t largest : {size_t{10}, size_t{12}, size_t{13}, size_t{100}}) {
    SCOPED_TRACE(largest);
    std::remove(kept.c_str());
    StartFreshWorld();
    SessionConsole session(&console_);
    // Two bytes are in it already.
    std::FILE* journal = std::fopen(kept.c_str(), "w");
    std::fputs("\n\n", journal);
    std::fflush(journal);
    session.KeepJournal(journal, L"журнал", L"\"ж\"", L"записана", 2, largest,
                        L"записана до места");
    console_.Reset(typed);
    session.SayOnSignal(L"записана");
    PlayOn(&session);
    // The whole lines that fit, none cut.
    std::string written = Contents(kept);
    std::string fits = "\n\n";
    size_t at = 0;
    while (at < typed.size()) {
      size_t end = typed.find('\n', at) + 1;
      if (fits.size() + end - at > largest) break;
      fits += typed.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(written, fits);
    std::wstring errors = console_.errors();
    const std::wstring full =
        L"pobeg: журнал больше не пишется, игра идёт без него:\n"
        L"       \"ж\": он полон (16 МиБ)\n";
    if (at < typed.size()) {
      EXPECT_EQ(errors, full + L"записана до места\n");
      EXPECT_EQ(console_.signalLine(), L"записана до места");
    } else {
      EXPECT_EQ(errors, L"записана\n");
      EXPECT_EQ(console_.signalLine(), L"записана");
    }
  }
  std::remove(kept.c_str());
}

// Input that ends inside a line the game acts on (Ctrl-D twice at a
// terminal): the journal holds that line whole, and a game taken up from it
// is where the player left, the turn played.
TEST_F(SessionTest, ALineTheInputEndedInsideIsKeptWhole) {
  const std::string guard = kWinOpening + "иди вперёд\n";
  const std::string kept = testing::TempDir() + "pobeg-ended-journal.txt";
  struct Case {
    const char* where;
    std::string typed;  // ends inside its last line
  };
  const Case cases[] = {
      {"the battle menu", guard + "а"},
      {"the battle menu, a key and more", guard + "бв"},
      {"the weapon menu", guard + "в\n1"},
      {"the prompt", kWinOpening + "иди вперёд"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::remove(kept.c_str());
    StartFreshWorld();
    SessionConsole session(&console_);
    session.KeepJournal(std::fopen(kept.c_str(), "w"), L"журнал", L"\"ж\"",
                        L"");
    console_.Reset(c.typed);
    PlayOn(&session);
    const std::wstring played = Output();
    const std::string journal = Contents(kept);
    EXPECT_EQ(journal, c.typed + "\n");
    // The game acted on the line as on one with its line feed, and then
    // ended (with a line feed of its own) where that one reads on.
    StartFreshWorld();
    Play(c.typed + "\n");
    ASSERT_TRUE(played.ends_with(L"\n"));
    EXPECT_TRUE(Output().starts_with(played.substr(0, played.size() - 1)));
    // Taken up from the journal, the game is where the player left it, the
    // turn played: not before it, as from the line's journal cut short.
    std::wstring resumed = Resume(journal, "");
    TakenUp there = TakeUp(journal, "");
    EXPECT_EQ(resumed, there.fromThere);
    TakenUp before = TakeUp(c.typed.substr(0, c.typed.rfind('\n') + 1), "");
    EXPECT_NE(there.restored, before.restored);
  }
  std::remove(kept.c_str());
}

// As the program ends, the journal and the transcript are whole and closed
// before the live console is, whatever becomes of it then; the farewell is
// said for a game that was played with its journal kept, and only then.
TEST_F(SessionTest, TheFilesAreClosedBeforeTheLiveConsole) {
  const std::string journalPath = testing::TempDir() + "pobeg-close-j.txt";
  const std::string transcriptPath = testing::TempDir() + "pobeg-close-t.txt";
  const std::wstring farewell = L"игра записана";
  std::string lastShown;
  Encode(Charset::kUtf8, kPrompt + L"\n", lastShown);
  for (bool played : {true, false}) {
    SCOPED_TRACE(played ? "a game played" : "a game refused");
    StartFreshWorld();
    Watched player(console_);
    SessionConsole session(&player);
    std::FILE* journal = std::fopen(journalPath.c_str(), "w");
    std::FILE* transcript = std::fopen(transcriptPath.c_str(), "w");
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(transcript, nullptr);
    const int files[] = {fileno(journal), fileno(transcript)};
    session.KeepJournal(journal, L"журнал", L"\"ж\"", farewell);
    session.KeepTranscript(transcript, L"запись", L"\"з\"");
    console_.Reset(played ? kWinOpening : "");
    bool closed = false;
    player.onClose = [&] {
      closed = true;
      for (int fd : files) EXPECT_EQ(fcntl(fd, F_GETFD), -1) << fd;
      EXPECT_EQ(Contents(journalPath), played ? kWinOpening : "");
      // The last the game wrote: the line feed at the end of input.
      EXPECT_EQ(Contents(transcriptPath).ends_with(lastShown), played);
      EXPECT_EQ(console_.errors().ends_with(farewell + L"\n"), played);
    };
    UseConsoleDevice(&session);
    try {
      if (played) {
        RunCommandLoop();
      } else {
        Refuse(L"нет");
      }
    } catch (const ProgramEnd& end) {
      CloseConsole(end);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(console_.status(), played ? 0 : 2);
    EXPECT_EQ(console_.errors().find(farewell) != std::wstring::npos, played);
  }
  std::remove(journalPath.c_str());
  std::remove(transcriptPath.c_str());
}

// A kill or a full disk between two writes of one line would leave it cut
// inside a character: each line, and each piece of an endless one, goes in
// one write (a packet socket keeps each write a packet of its own).
TEST_F(SessionTest, EachLineGoesToTheJournalInOneWrite) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
  // Longer than a stdio buffer, and odd, so that a cut at a power of two
  // falls inside a character.
  std::string longLine = "x";
  longLine += Repeat("ж", 3000) + "\n";
  // Kept as 4096 characters and the rest.
  const std::string endless = Repeat("ж", 5000) + "\n";
  // A line with a NUL in it is a line like any other.
  const std::string nul("x\0y\n", 4);
  const std::string typed =
      kWinOpening + "\n" + nul + longLine + endless + "help\n";
  SessionConsole session(&console_);
  session.KeepJournal(fdopen(ends[0], "w"), L"журнал", L"\"ж\"", L"");
  console_.Reset(typed);
  PlayOn(&session);
  std::vector<std::string> writes;
  std::vector<char> packet(1 << 16);
  ssize_t n;
  while ((n = recv(ends[1], packet.data(), packet.size(), 0)) > 0) {
    writes.emplace_back(packet.data(), static_cast<size_t>(n));
  }
  close(ends[1]);
  std::vector<std::string> expected = {
      "а\n", "а\n", "а\n", "а\n", "\n", nul, longLine,
      Repeat("ж", 4096), Repeat("ж", 904) + "\n", "help\n"};
  EXPECT_EQ(writes, expected);
}

}  // namespace
