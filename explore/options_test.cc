/*
 * Runs the argument handling as the program would and checks the exit status and which stream the
 * text goes to. Handle builds the argument list and turns the outcome into one number, while
 * Output and the console's errors give the two streams.
 */
#include "explore/options.h"

#include <gtest/gtest.h>

#include "tests/game_fixture.h"

namespace {

class OptionsTest : public GameTest {
 protected:
  // The status the program would end with, or -1 when the game would start.
  int Handle(std::initializer_list<const char*> arguments) {
    // The program's name takes argv[0], so the arguments under test start at 1.
    std::vector<const char*> argv = {"pobeg"};
    argv.insert(argv.end(), arguments);
    bool ended = Run("", [&] {
      HandleArguments(static_cast<int>(argv.size()), argv.data());
    });
    return ended ? console_.status() : -1;
  }
};

TEST_F(OptionsTest, NoArgumentsStartTheGame) {
  EXPECT_EQ(Handle({}), -1);
  EXPECT_EQ(Output(), L"");
}

TEST_F(OptionsTest, HelpTellsHowToPlayInRussian) {
  EXPECT_EQ(Handle({"--help"}), 0);
  std::wstring out = Output();
  // Only key fragments are looked for, so the help can be reworded around them.
  for (const wchar_t* word : {L"pobeg", L"иди", L"возьми", L"брось", L"посмотри",
                              L"выход", L"help", L"а -", L"б -", L"в -",
                              L"от 0 до 5", L"код выхода 0"}) {
    EXPECT_NE(out.find(word), std::wstring::npos) << word;
  }
  EXPECT_EQ(console_.errors(), L"");
}

TEST_F(OptionsTest, VersionNamesTheGame) {
  EXPECT_EQ(Handle({"--version"}), 0);
  std::wstring out = Output();
  // The version itself is left open, since the build may define it; the name and a single line are
  // fixed.
  EXPECT_EQ(out.substr(0, 6), L"pobeg ");
  EXPECT_EQ(out.back(), L'\n');
  EXPECT_EQ(std::count(out.begin(), out.end(), L'\n'), 1);
}

TEST_F(OptionsTest, AnythingElseIsRefusedWithOneLineOnTheErrorStream) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const wchar_t* named;
  };
  // An empty argument is refused too, unlike having none. With --help x the second argument is
  // named; with --versions --help the first is, as options must match exactly.
  const Case cases[] = {{{"-h"}, L"\"-h\""},
                        {{"--help", "x"}, L"\"x\""},
                        {{"игра"}, L"\"игра\""},
                        {{""}, L"\"\""},
                        {{"--versions", "--help"}, L"\"--versions\""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Handle(c.arguments), 2);
    EXPECT_EQ(Output(), L"");
    const std::wstring& errors = console_.errors();
    EXPECT_NE(errors.find(c.named), std::wstring::npos) << errors;
    // Counting newlines proves that the refusal is a single line.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1);
  }
}

}  // namespace
