#include "session/journals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder as the test sees it: each name and what it holds; a folder
// where a file belongs holds kFolder.
using Files = std::map<std::string, std::string>;
const char kFolder[] = "<folder>";

const std::string C = kCurrentJournal;
const std::string P = kPreviousJournal;
const std::string N = kNextJournal;
const std::string O = kAsideJournal;

// A state folder of its own in a fresh temporary folder.
class JournalsTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pobeg-journals-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    if (const char* saved = std::getenv("XDG_STATE_HOME")) saved_ = saved;
    setenv("XDG_STATE_HOME", root_.c_str(), 1);
    std::string err;
    ASSERT_EQ(OpenStateFolder(true, &folder_, &err), FileStatus::kDone) << err;
  }

  void TearDown() override {
    if (saved_) {
      setenv("XDG_STATE_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    if (folder_.handle >= 0) close(folder_.handle);
    fs::remove_all(root_);
  }

  std::string In(const std::string& name) const {
    return folder_.path + "/" + name;
  }

  // Makes the folder hold |files|; each pair of |links| names one file.
  void Place(const Files& files,
             const std::vector<std::pair<std::string, std::string>>& links) {
    for (const auto& [name, bytes] : files) {
      if (bytes == kFolder) {
        // Not empty, so that nothing can be renamed over it.
        fs::create_directories(In(name) + "/inside");
      } else {
        std::ofstream(In(name), std::ios::binary) << bytes;
      }
    }
    for (const auto& [from, to] : links) {
      ASSERT_EQ(link(In(from).c_str(), In(to).c_str()), 0) << to;
    }
  }

  Files Held() const {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder_.path)) {
      std::string name = entry.path().filename().string();
      if (entry.is_symlink()) {
        files[name] = "<link to " + fs::read_symlink(entry.path()).string() +
                      ">";
      } else if (entry.is_directory()) {
        files[name] = kFolder;
      } else if (!entry.is_regular_file()) {
        files[name] = "<not a file>";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
      }
    }
    return files;
  }

  std::string root_;
  StateFolder folder_;
  std::optional<std::string> saved_;
};

// Each state a game killed on the way leaves the folder in, and the folder
// after the next start has made it whole: every game still has its name.
TEST_F(JournalsTest, NextStartFinishesWhatAKilledGameLeft) {
  struct Case {
    const char* state;
    Files before;
    std::vector<std::pair<std::string, std::string>> links;
    Files after;
  };
  const Case cases[] = {
      {"no N, no O: settled", {{C, "game\n"}, {P, "older\n"}}, {},
       {{C, "game\n"}, {P, "older\n"}}},
      {"N, no O: killed before the rename", {{C, "game\n"}, {N, "ha"}}, {},
       {{C, "game\n"}, {N, "ha"}}},
      {"N and O, O is C: killed after the link",
       {{C, "game\n"}, {N, "new\n"}, {P, "older\n"}}, {{C, O}},
       {{C, "game\n"}, {N, "new\n"}, {P, "older\n"}}},
      {"O is not C: killed after the rename",
       {{C, "new\n"}, {O, "game\n"}, {P, "older\n"}}, {},
       {{C, "new\n"}, {P, "game\n"}}},
      {"O alone", {{O, "game\n"}}, {}, {{P, "game\n"}}},
      {"O and P one file", {{C, "new\n"}, {O, "game\n"}}, {{O, P}},
       {{C, "new\n"}, {P, "game\n"}}},
      {"O cut short by a kill", {{C, "new\n"}, {O, "game\nga"}}, {},
       {{C, "new\n"}, {P, "game\nga"}}},
      // A put-aside never leaves an empty O: this one is no game.
      {"O empty", {{C, "new\n"}, {O, ""}, {P, "older\n"}}, {},
       {{C, "new\n"}, {P, "older\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    fs::remove_all(folder_.path);
    fs::create_directory(folder_.path);
    close(folder_.handle);
    std::string err;
    ASSERT_EQ(OpenStateFolder(true, &folder_, &err), FileStatus::kDone);
    Place(c.before, c.links);
    FileProblem problem = Journals(folder_).FinishPuttingAside();
    EXPECT_FALSE(problem) << problem.where << ": " << problem.err;
    EXPECT_EQ(Held(), c.after);
  }
}

// The put-aside cannot be finished: the game keeps its name, and the start
// is told where the fault is.
TEST_F(JournalsTest, UnfinishedPutAsideKeepsTheGame) {
  Place({{C, "new\n"}, {O, "game\n"}, {P, kFolder}}, {});
  FileProblem problem = Journals(folder_).FinishPuttingAside();
  EXPECT_TRUE(problem);
  EXPECT_EQ(problem.where, In(P));
  EXPECT_EQ(Held(), (Files{{C, "new\n"}, {O, "game\n"}, {P, kFolder}}));
}

// An O or a stale N that is no journal of the game's is left as it is, and
// the start is told where and why: no game is moved or removed for it.
TEST_F(JournalsTest, WhatIsNoJournalIsLeftWhereItIs) {
  struct Case {
    const char* what;
    FileStatus status;
  };
  const Case cases[] = {
      {"a link", FileStatus::kLink},
      {"a FIFO", FileStatus::kNotRegular},
      {"a folder", FileStatus::kNotRegular},
      {"too large", FileStatus::kTooLarge},
      {"not UTF-8", FileStatus::kNotText},
  };
  for (const std::string& name : {O, N}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name + ": " + c.what);
      for (const std::string& file : {C, P, N, O}) fs::remove_all(In(file));
      Place({{C, "game\n"}, {P, "older\n"}}, {});
      std::string what = c.what;
      if (what == "a link") {
        ASSERT_EQ(symlink(In(P).c_str(), In(name).c_str()), 0);
      } else if (what == "a FIFO") {
        ASSERT_EQ(mkfifo(In(name).c_str(), 0600), 0);
      } else if (what == "a folder") {
        Place({{name, kFolder}}, {});
      } else if (what == "too large") {
        Place({{name, ""}}, {});
        fs::resize_file(In(name), kLargestJournal + 1);
      } else {
        Place({{name, "иди\n\xff\n"}}, {});
      }
      Files before = Held();
      FileProblem problem = name == O
                                ? Journals(folder_).FinishPuttingAside()
                                : [&] {
                                    std::FILE* file = nullptr;
                                    return Journals(folder_).Start("а\n", true,
                                                                   &file);
                                  }();
      EXPECT_EQ(problem.status, c.status);
      EXPECT_EQ(problem.where, In(name));
      EXPECT_EQ(Held(), before);
    }
  }
}

TEST_F(JournalsTest, StartPutsTheCurrentGameAside) {
  struct Case {
    const char* name;
    Files before;
    bool putAside;
    Files after;
  };
  const Case cases[] = {
      {"the first game", {}, false, {{C, "а\n"}}},
      {"a game continued", {{C, "old\n"}, {P, "older\n"}}, false,
       {{C, "а\n"}, {P, "older\n"}}},
      {"a new game", {{C, "old\n"}, {P, "older\n"}}, true,
       {{C, "а\n"}, {P, "old\n"}}},
      {"a stale N", {{C, "old\n"}, {N, "stale, and longer\n"}}, true,
       {{C, "а\n"}, {P, "old\n"}}},
      {"a stale N cut short", {{C, "old\n"}, {N, "stale\nst"}}, true,
       {{C, "а\n"}, {P, "old\n"}}},
      {"C and P one file", {{C, "old\n"}}, true, {{C, "а\n"}, {P, "old\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : {C, P, N, O}) fs::remove(In(name));
    Place(c.before, {});
    if (std::string(c.name) == "C and P one file") {
      ASSERT_EQ(link(In(C).c_str(), In(P).c_str()), 0);
    }
    std::FILE* file = nullptr;
    FileProblem problem = Journals(folder_).Start("а\n", c.putAside, &file);
    ASSERT_FALSE(problem) << problem.where << ": " << problem.err;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Held(), c.after);
    // The game goes on in the current journal.
    std::fputs("б\n", file);
    std::fclose(file);
    EXPECT_EQ(Held()[C], "а\nб\n");
  }
}

// A step of Start that fails leaves both games as they were, and no file
// of its own behind.
TEST_F(JournalsTest, FailedStartLeavesBothGamesAsTheyWere) {
  struct Case {
    const char* step;
    Files before;
    std::string where;  // the file the player is told of
  };
  const Case cases[] = {
      {"the new journal cannot be written", {{C, "old\n"}, {N, kFolder}}, N},
      {"the current one cannot be linked", {{C, "old\n"}, {O, kFolder}}, O},
      {"the current one cannot be put aside",
       {{C, "old\n"}, {P, kFolder}}, P},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    for (const std::string& name : {C, P, N, O}) fs::remove_all(In(name));
    Place(c.before, {});
    std::FILE* file = nullptr;
    FileProblem problem = Journals(folder_).Start("а\n", true, &file);
    EXPECT_TRUE(problem);
    EXPECT_EQ(problem.where, In(c.where));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Held(), c.before);
  }
}

TEST_F(JournalsTest, KeptFilesAreEveryFileOfAGame) {
  Place({{C, "game\n"}}, {});
  std::vector<std::string> kept = Journals(folder_).KeptFiles();
  for (const std::string& name : {C, P, N, O, std::string(kLockFile)}) {
    EXPECT_NE(std::find(kept.begin(), kept.end(), In(name)), kept.end())
        << name;
  }
  StateFolder none;  // a platform that keeps no state
  EXPECT_TRUE(Journals(none).KeptFiles().empty());
}

}  // namespace
