// Every input in fuzz/regressions/, hand-made or kept from a fuzzer finding,
// played as a whole game: each must end the game and keep the rules of
// fuzz/play_game.h. Under -DPOBEG_SANITIZE=address,undefined this replays
// them with the sanitizers that found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/memory_console.h"
#include "fuzz/play_game.h"

namespace {

namespace fs = std::filesystem;

// The build names the folder: __FILE__ may be made relative by the
// compiler's file prefix map.
fs::path RegressionsFolder() { return POBEG_FUZZ_REGRESSIONS; }

// File names, so that a failing test names its input.
std::vector<std::string> RegressionInputs() {
  std::vector<std::string> inputs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(RegressionsFolder(), error)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name[0] != '.') inputs.push_back(name);
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(FuzzRegressionsTest, TheFolderHoldsInputs) {
  // Guards against a wrong path quietly replaying nothing.
  EXPECT_GE(RegressionInputs().size(), 1u) << RegressionsFolder();
}

class FuzzRegressionTest : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRegressionTest, GameEndsAndKeepsTheRules) {
  std::ifstream in(RegressionsFolder() / GetParam(), std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string input(std::istreambuf_iterator<char>(in), {});
  MemoryConsole console;
  EXPECT_EQ(fuzz::PlayWholeGame(console, std::move(input)), "");
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegressionTest,
                         testing::ValuesIn(RegressionInputs()), TestName);

}  // namespace
