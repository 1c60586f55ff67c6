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
           // the commands, the battle keys, how the game ends
           L"pobeg", L"иди", L"возьми", L"брось", L"посмотри", L"выход",
           L"help", L"а -", L"б -", L"в -", L"от 0 до 5", L"код выхода 0",
           // the session options and where the journal is kept
           L"--continue [ФАЙЛ]", L"--transcript ФАЙЛ", L"--plain",
           L"XDG_STATE_HOME", L"~/.local/state/pobeg"}) {
    EXPECT_NE(out.find(words), std::wstring::npos) << words;
  }
  EXPECT_EQ(console_.errors(), L"");
}

TEST_F(OptionsTest, VersionNamesTheGame) {
  EXPECT_EQ(Handle({"--version"}), 0);
  std::wstring out = Output();
  EXPECT_EQ(out.substr(0, 6), L"pobeg ");
  EXPECT_EQ(out.back(), L'\n');
  EXPECT_EQ(std::count(out.begin(), out.end(), L'\n'), 1);
}

TEST_F(OptionsTest, AnythingElseIsRefusedWithOneLineOnTheErrorStream) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const wchar_t* named;
  };
  const Case cases[] = {{{"-h"}, L"\"-h\""},
                        {{"--help", "x"}, L"\"x\""},
                        {{"игра"}, L"\"игра\""},
                        {{""}, L"\"\""},
                        {{"--versions", "--help"}, L"\"--versions\""},
                        {{"--plain", "--help"}, L"\"--help\""},
                        {{"--continue", "a", "b"}, L"\"b\""},
                        {{"--transcript", "t", "--Plain"}, L"\"--Plain\""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Handle(c.arguments), 2);
    EXPECT_EQ(Output(), L"");
    const std::wstring& errors = console_.errors();
    EXPECT_NE(errors.find(c.named), std::wstring::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1);
  }
}

TEST_F(OptionsTest, SessionOptionsInAnyOrder) {
  struct Case {
    std::initializer_list<const char*> arguments;
    bool resume;
    const char* journal;  // nullptr: none named
    const char* transcript;
    bool plain;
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
    EXPECT_EQ(Output(), L"");
    EXPECT_EQ(console_.errors(), L"");
  }
}

TEST_F(OptionsTest, TranscriptNeedsItsFile) {
  EXPECT_EQ(Handle({"--plain", "--transcript"}), 2);
  const std::wstring& errors = console_.errors();
  EXPECT_NE(errors.find(L"--transcript"), std::wstring::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1);
}

}  // namespace
