#include "session/options.h"

#include <gtest/gtest.h>

#include "tests/game_fixture.h"

namespace {

class OptionsTest : public GameTest {
 protected:
  // The status the program would end with, or -1 when the game would start.
  int Handle(std::initializer_list<const char*> arguments) {
    std::vector<const char*> argv = {"pobeg"};
    argv.insert(argv.end(), arguments);
    bool ended = Run("", [&] {
      options_ = HandleArguments(static_cast<int>(argv.size()), argv.data());
    });
    return ended ? console_.status() : -1;
  }
  SessionOptions options_;
};

TEST_F(OptionsTest, NoArgumentsStartTheGame) {
  EXPECT_EQ(Handle({}), -1);
  EXPECT_EQ(Output(), L"");
}

// --help tells how to play and how a game is kept, in Russian.
TEST_F(OptionsTest, HelpTellsHowToPlayAndTheSessionOptions) {
  EXPECT_EQ(Handle({"--help"}), 0);
  std::wstring out = Output();
  for (const wchar_t* words : {
           // the battle keys and how the game ends (the command words:
           // words_test.cc)
           L"pobeg", L"маленькими буквами", L"а -", L"б -", L"в -",
           L"от 0 до 5", L"код выхода 0",
           // the session options and where the journal is kept
           L"--continue [ФАЙЛ]", L"--new", L"--transcript ФАЙЛ", L"--plain",
           L"XDG_STATE_HOME", L"~/.local/state/pobeg"}) {
    EXPECT_NE(out.find(words), std::wstring::npos) << words;
  }
  EXPECT_EQ(console_.errors(), L"");
}

TEST_F(OptionsTest, HelpNamesTheJournalsWhereTheyAre) {
  EXPECT_EQ(Handle({"--help"}), 0);
  std::wstring out = Output();
  for (const wchar_t* path :
       {L"($XDG_STATE_HOME/pobeg/journal.txt, обычно ~/.local/state/pobeg/)",
        L" previous-journal.txt."}) {
    EXPECT_NE(out.find(path), std::wstring::npos) << path;
  }
}

// The options' descriptions, and the lines that go on with them, start in
// one column; no line is wider than a terminal.
TEST_F(OptionsTest, HelpColumnsLineUp) {
  EXPECT_EQ(Handle({"--help"}), 0);
  std::wstring out = Output();
  size_t column = std::wstring::npos;
  std::wstring described;
  bool inOptions = false;
  for (size_t start = 0, end; start < out.size(); start = end + 1) {
    end = out.find(L'\n', start);
    std::wstring line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    bool option = line.rfind(L"  --", 0) == 0;
    if (option) described += line.substr(2, line.find(L' ', 2) - 2) + L" ";
    inOptions = inOptions || option;
    if (!inOptions) continue;
    size_t text = line.find_first_not_of(L' ', option ? line.find(L"  ", 2) : 0);
    if (column == std::wstring::npos) column = text;
    EXPECT_EQ(text, column) << line;
  }
  // Every option of the first usage line has its description.
  const std::wstring usage = out.substr(0, out.find(L'\n'));
  for (size_t at = usage.find(L"--"); at != std::wstring::npos;
       at = usage.find(L"--", at + 2)) {
    std::wstring name = usage.substr(at, usage.find_first_of(L" ]", at) - at);
    EXPECT_NE(described.find(name + L" "), std::wstring::npos) << name;
  }
}

TEST_F(OptionsTest, VersionNamesTheGame) {
  EXPECT_EQ(Handle({"--version"}), 0);
  std::wstring out = Output();
  EXPECT_EQ(out.substr(0, 6), L"pobeg ");
  EXPECT_EQ(out.back(), L'\n');
  EXPECT_EQ(std::count(out.begin(), out.end(), L'\n'), 1);
}

// The program's arguments: how it ends (-1: the game starts), the first
// line it writes, and the one line on the error stream.
TEST_F(OptionsTest, ArgumentListsAndHowTheyEnd) {
  const std::wstring usage =
      L"Использование: pobeg [--continue [ФАЙЛ] | --new] [--transcript ФАЙЛ] "
      L"[--plain]";
  const std::wstring version = L"pobeg ";  // and the version
  auto refused = [](const std::wstring& what) {
    return L"pobeg: " + what + L" (справка: pobeg --help)";
  };
  auto unknown = [&](const std::wstring& argument) {
    return refused(L"неизвестный аргумент \"" + argument + L"\"");
  };
  struct Case {
    std::initializer_list<const char*> arguments;
    int status;
    std::wstring out;    // its first line, or what that begins with
    std::wstring error;  // the whole line
  };
  const Case cases[] = {
      // A question is answered wherever it stands: the first one asked.
      {{"--help"}, 0, usage, L""},
      {{"-h"}, 0, usage, L""},
      {{"--help", "x"}, 0, usage, L""},
      {{"x", "-h"}, 0, usage, L""},
      {{"--plain", "--help"}, 0, usage, L""},
      {{"--transcript", "--help"}, 0, usage, L""},
      {{"--continue", "-h"}, 0, usage, L""},
      {{"--help", "--version"}, 0, usage, L""},
      {{"--version"}, 0, version, L""},
      {{"--version", "--continue"}, 0, version, L""},
      {{"--transcript", "a", "--transcript", "b", "--version"}, 0, version,
       L""},
      {{"--version", "-h"}, 0, version, L""},
      // Anything else unknown is refused, the first one named.
      {{"-H"}, 2, L"", unknown(L"-H")},
      {{"--versions"}, 2, L"", unknown(L"--versions")},
      {{"--help="}, 2, L"", unknown(L"--help=")},
      {{"игра"}, 2, L"", unknown(L"игра")},
      {{""}, 2, L"", unknown(L"")},
      {{"--plain", "x", "y"}, 2, L"", unknown(L"x")},
      {{"--continue", "a", "b"}, 2, L"", unknown(L"b")},
      {{"--transcript", "t", "--Plain"}, 2, L"", unknown(L"--Plain")},
      // An option's value given twice.
      {{"--transcript", "a", "--transcript", "b"}, 2, L"",
       refused(L"--transcript указан дважды")},
      {{"--transcript", "a", "--plain", "--transcript", "a"}, 2, L"",
       refused(L"--transcript указан дважды")},
      {{"--continue", "a", "--continue", "b"}, 2, L"",
       refused(L"--continue указан дважды")},
      {{"--continue", "a", "--continue"}, 2, L"",
       refused(L"--continue указан дважды")},
      {{"--continue", "--continue", "a"}, 2, L"",
       refused(L"--continue указан дважды")},
      {{"--transcript"}, 2, L"", refused(L"после --transcript нужно имя файла")},
      // A new game and the kept one, in either order.
      {{"--new", "--continue"}, 2, L"",
       refused(L"--new и --continue исключают друг друга")},
      {{"--continue", "j", "--plain", "--new"}, 2, L"",
       refused(L"--new и --continue исключают друг друга")},
      {{"--new", "-h", "--continue"}, 0, usage, L""},
      {{"--new", "--continue", "x", "y"}, 2, L"", unknown(L"y")},
      {{"--plain", "--transcript"}, 2, L"",
       refused(L"после --transcript нужно имя файла")},
      // A flag twice is the flag.
      {{"--plain", "--plain"}, -1, L"", L""},
      {{"--continue", "--continue"}, -1, L"", L""},
      {{"--new", "--new"}, -1, L"", L""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(argument) + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(Handle(c.arguments), c.status);
    std::wstring out = Output();
    std::wstring first = out.substr(0, out.find(L'\n'));
    if (c.out == version) {
      EXPECT_EQ(first.substr(0, version.size()), version);
    } else {
      EXPECT_EQ(first, c.out);
    }
    EXPECT_EQ(console_.errors(), c.error.empty() ? L"" : c.error + L"\n");
  }
}

// The program's own name is no argument, whatever it is called.
TEST_F(OptionsTest, TheProgramsNameIsNoQuestion) {
  const char* argv[] = {"--help", nullptr};
  EXPECT_FALSE(Run("", [&] { options_ = HandleArguments(1, argv); }));
  EXPECT_EQ(Output(), L"");
  EXPECT_EQ(console_.errors(), L"");
}

TEST_F(OptionsTest, SessionOptionsInAnyOrder) {
  struct Case {
    std::initializer_list<const char*> arguments;
    bool resume;
    const char* journal;  // nullptr: none named
    const char* transcript;
    bool plain;
    bool fresh = false;
  };
  const Case cases[] = {
      {{}, false, nullptr, nullptr, false},
      {{"--continue"}, true, nullptr, nullptr, false},
      {{"--continue", "old.txt"}, true, "old.txt", nullptr, false},
      {{"--continue", "--plain"}, true, nullptr, nullptr, true},
      {{"--plain", "--continue", "-"}, true, "-", nullptr, true},
      {{"--transcript", "t.txt"}, false, nullptr, "t.txt", false},
      {{"--transcript", "--continue"}, false, nullptr, "--continue", false},
      {{"--continue", "j", "--transcript", "t", "--plain"}, true, "j", "t",
       true},
      {{"--plain", "--plain"}, false, nullptr, nullptr, true},
      {{"--continue", "--plain", "--continue"}, true, nullptr, nullptr, true},
      {{"--new"}, false, nullptr, nullptr, false, true},
      {{"--plain", "--new", "--transcript", "t"}, false, nullptr, "t", true,
       true},
      {{"--transcript", "--new"}, false, nullptr, "--new", false, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Handle(c.arguments), -1);
    EXPECT_EQ(options_.resume, c.resume);
    EXPECT_EQ(options_.journalNamed, c.journal != nullptr);
    if (c.journal != nullptr) {
      EXPECT_EQ(options_.journal, c.journal);
    }
    EXPECT_EQ(options_.transcriptNamed, c.transcript != nullptr);
    if (c.transcript != nullptr) {
      EXPECT_EQ(options_.transcript, c.transcript);
    }
    EXPECT_EQ(options_.plain, c.plain);
    EXPECT_EQ(options_.fresh, c.fresh);
    EXPECT_EQ(Output(), L"");
    EXPECT_EQ(console_.errors(), L"");
  }
}

}  // namespace
