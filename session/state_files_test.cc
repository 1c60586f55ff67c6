/*
 * Checks the state folder's operations against a real file system, by status, bytes and mode bits.
 * A case opens the folder through the fixture, plants something under a name by plain system
 * calls, calls the operation and looks at what is left. The fixture points XDG_STATE_HOME into a
 * fresh temporary folder, so the player's own state is not touched, and keeps the opened folder
 * whose handle TearDown closes. A table of kinds of file drives one parameterised case through
 * reading, writing, appending and locking. Cases that need another user's files or a folder in /
 * are skipped, wholly or from that point on, unless run as root.
 */
#include "session/state_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A missing file and an empty one both give an empty string, so a check that a file is there needs
// more than this.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream is closed at the end of its statement, so the bytes are in the file before
// its mode is set. The chmod gives the exact mode whatever the umask, also to a file that was
// there already.
void Put(const std::string& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

// With lstat a link is judged itself, not what it points to. A missing file gives 0, which equals
// none of the modes the cases expect.
mode_t Mode(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// A state folder of its own in a fresh temporary folder, and beside it a
// file of the player's that no case may change.
class StateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this must be an array of the test's own,
    // not a pointer to a literal.
    char name[] = "/tmp/pobeg-state-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    state_ = root_ + "/state";
    folder_ = state_ + "/pobeg";
    outside_ = root_ + "/letter.txt";
    Put(outside_, kLetter, 0644);
    // Stays without a value when the variable is unset, so that TearDown can tell unset from set
    // but empty.
    if (const char* saved = std::getenv("XDG_STATE_HOME")) saved_ = saved;
    setenv("XDG_STATE_HOME", state_.c_str(), 1);
    // The usual mask 022 would turn a careless 0666 into 0644 and 0777 into 0755; with 0 the mode
    // asked for is the mode seen.
    oldMask_ = umask(0);  // what the game makes is private all the same
  }

  void TearDown() override {
    umask(oldMask_);
    if (saved_.has_value()) {
      setenv("XDG_STATE_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    // The letter lies in the temporary folder, so it is checked before that folder is removed.
    EXPECT_EQ(Contents(outside_), kLetter) << "a file outside was changed";
    EXPECT_EQ(Mode(outside_), 0644u) << "a file outside was changed";
    if (folder.handle >= 0) close(folder.handle);
    fs::remove_all(root_);
  }

  // Opens with |make|, so the folder counts as opened to be written and reading a state file may
  // narrow its mode.
  void Open() {
    std::string err;
    ASSERT_EQ(OpenStateFolder(true, &folder, &err), FileStatus::kDone) << err;
  }

  // The full path, for looking at a file past the functions under test, which take the bare name.
  std::string In(const std::string& name) const {
    return folder_ + "/" + name;
  }

  static bool Root() { return geteuid() == 0; }

  static constexpr const char* kLetter = "the player's own letter\n";
  // |state_| is what XDG_STATE_HOME holds and |folder_| the path the game should derive from it;
  // neither exists until a case or the game makes it.
  std::string root_, state_, folder_, outside_;
  StateFolder folder;
  std::string err;

 private:
  std::optional<std::string> saved_;
  mode_t oldMask_ = 0;
};

TEST_F(StateFilesTest, FolderIsMadeForThePlayerAlone) {
  Open();
  EXPECT_EQ(folder.path, folder_);
  EXPECT_EQ(Mode(folder_), 0700u);
  // The parent did not exist either, and must be as private as the folder itself.
  EXPECT_EQ(Mode(state_), 0700u);
}

TEST_F(StateFilesTest, EvenTheTopFolderIsMadeWhenMissing) {
  // A state home just under the root, none of it there yet (only root can
  // make a folder in /); what happened before the call does not matter.
  if (!Root()) GTEST_SKIP() << "only root can make a folder in /";
  // Borrows the unique last part of the temporary folder's name: /tmp/pobeg-state-abc123 gives
  // /pobeg-state-abc123.
  const std::string top = "/" + fs::path(root_).filename().string();
  // The removal at the end deletes this whole tree, so it must be one that this case made.
  ASSERT_FALSE(fs::exists(top));
  setenv("XDG_STATE_HOME", (top + "/state").c_str(), 1);
  // A stale error: code that looked at errno without a call having just failed would take the
  // folder for missing.
  errno = ENOENT;
  std::string err;
  EXPECT_EQ(OpenStateFolder(true, &folder, &err), FileStatus::kDone) << err;
  EXPECT_EQ(Mode(top), 0700u);
  EXPECT_EQ(Mode(top + "/state/pobeg"), 0700u);
  // This tree is outside |root_|, where TearDown does not reach.
  fs::remove_all(top);
}

TEST_F(StateFilesTest, FolderOthersCanWriteIsClosedToThem) {
  fs::create_directories(folder_);
  chmod(folder_.c_str(), 0777);
  Open();
  EXPECT_EQ(Mode(folder_), 0700u);
}

TEST_F(StateFilesTest, WithoutMakeNothingIsChanged) {
  EXPECT_EQ(OpenStateFolder(false, &folder, &err), FileStatus::kMissing);
  EXPECT_FALSE(fs::exists(state_));
  fs::create_directories(folder_);
  chmod(folder_.c_str(), 0777);
  Put(In("journal.txt"), "а\n", 0644);
  EXPECT_EQ(OpenStateFolder(false, &folder, &err), FileStatus::kDone);
  // Both modes stay as they were, since the folder was opened without |make|; opened with it, the
  // folder would become 0700 and the journal 0600.
  EXPECT_EQ(Mode(folder_), 0777u);
  std::string bytes;
  EXPECT_EQ(ReadStateFile(folder, "journal.txt", &bytes, &err),
            FileStatus::kDone);
  EXPECT_EQ(bytes, "а\n");
  EXPECT_EQ(Mode(In("journal.txt")), 0644u);
}

TEST_F(StateFilesTest, FolderThatIsNotThePlayersIsRefused) {
  fs::create_directories(state_);
  std::string elsewhere = root_ + "/elsewhere";
  fs::create_directories(elsewhere);
  chmod(elsewhere.c_str(), 0755);
  fs::create_symlink(elsewhere, folder_);
  EXPECT_EQ(OpenStateFolder(true, &folder, &err), FileStatus::kLink);
  // A chmod that went through the link would show here as 0700.
  EXPECT_EQ(Mode(elsewhere), 0755u);
  fs::remove(folder_);
  Put(folder_, "", 0600);
  EXPECT_EQ(OpenStateFolder(true, &folder, &err), FileStatus::kNotRegular);
  fs::remove(folder_);
  if (!Root()) GTEST_SKIP() << "only root can give a folder to another user";
  fs::create_directories(folder_);
  chmod(folder_.c_str(), 0777);
  // Any user but the one running the test would do; the folder is open to all, so only its owner
  // can be the reason for refusal.
  ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(OpenStateFolder(true, &folder, &err), FileStatus::kForeign);
  EXPECT_EQ(Mode(folder_), 0777u) << "another user's folder was changed";
}

// What can stand where a state file belongs, and what each operation makes
// of it.
struct Kind {
  // Names the kind in messages, and its letters and digits make the test's name, so two kinds must
  // differ in those.
  const char* what;
  std::function<bool(const std::string& path, const std::string& outside)>
      make;  // false: this machine cannot make it
  FileStatus read;     // ReadStateFile
  FileStatus journal;  // ReadJournalFile, links followed
  FileStatus write;    // WriteAndSyncStateFile, a stale file replaced
  FileStatus append;   // AppendToStateFile; kFailed: anything but kDone
  FileStatus lock;     // LockStateFolder; kFailed: anything but kDone
};

// The statuses stand in the order of the fields: read, journal, write, append, lock. Writing
// replaces whatever has the name, so even a link or a FIFO gives kDone there, and only a folder
// cannot be replaced.
const Kind kKinds[] = {
    {"a regular file",
     [](const std::string& path, const std::string&) {
       // Readable by others on purpose, so that reading has a mode to narrow to 0600.
       Put(path, "иди вперёд\n", 0644);
       return true;
     },
     FileStatus::kDone, FileStatus::kDone, FileStatus::kDone,
     FileStatus::kDone, FileStatus::kDone},
    {"a link to a file outside",
     [](const std::string& path, const std::string& outside) {
       // An operation that wrote through this link would change the letter, which TearDown would
       // notice.
       return symlink(outside.c_str(), path.c_str()) == 0;
     },
     FileStatus::kLink, FileStatus::kDone, FileStatus::kDone,
     FileStatus::kLink, FileStatus::kLink},
    {"a link to /dev/zero",
     [](const std::string& path, const std::string&) {
       // This one has no end: reading it until the end of the file would never finish.
       return symlink("/dev/zero", path.c_str()) == 0;
     },
     FileStatus::kLink, FileStatus::kNotRegular, FileStatus::kDone,
     FileStatus::kLink, FileStatus::kLink},
    {"a FIFO",
     [](const std::string& path, const std::string&) {
       // Nobody holds the other end, so an ordinary blocking open would hang the test instead of
       // failing it.
       return mkfifo(path.c_str(), 0600) == 0;
     },
     FileStatus::kNotRegular, FileStatus::kNotRegular, FileStatus::kDone,
     FileStatus::kFailed, FileStatus::kNotRegular},
    {"a folder",
     [](const std::string& path, const std::string&) {
       return mkdir(path.c_str(), 0700) == 0;
     },
     FileStatus::kNotRegular, FileStatus::kNotRegular,
     FileStatus::kNotRegular, FileStatus::kFailed, FileStatus::kFailed},
    {"a device",
     [](const std::string& path, const std::string&) {
       // Making a device needs privileges, so for an ordinary user this kind is skipped.
       return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     },
     FileStatus::kNotRegular, FileStatus::kNotRegular, FileStatus::kDone,
     FileStatus::kNotRegular, FileStatus::kNotRegular},
    {"nothing",
     [](const std::string&, const std::string&) { return true; },
     FileStatus::kMissing, FileStatus::kMissing, FileStatus::kDone,
     FileStatus::kMissing, FileStatus::kDone},
};

// Found by GoogleTest through the parameter's namespace; without it a failed case would show the
// bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.what; }

class StateFileKindTest : public StateFilesTest,
                          public ::testing::WithParamInterface<Kind> {
 protected:
  // The kind at |name| in a fresh folder; false when it cannot be made.
  bool Place(const std::string& name) {
    // The handle is closed and reset before the folder is opened anew, so that if opening fails
    // TearDown does not close the same number twice.
    if (folder.handle >= 0) close(folder.handle);
    folder = StateFolder();
    // Removes a link itself and not its target, so the letter outlives the kind that points to it.
    fs::remove_all(folder_);
    Open();
    return GetParam().make(In(name), outside_);
  }

  // In the table kFailed is a loose expectation: a FIFO opened for appending may give kBusy or
  // kNotRegular alike, as long as it is not kDone.
  static void Expect(FileStatus expected, FileStatus got, const char* what) {
    if (expected == FileStatus::kFailed) {
      EXPECT_NE(got, FileStatus::kDone) << what;
    } else {
      EXPECT_EQ(got, expected) << what;
    }
  }
};

TEST_P(StateFileKindTest, EachOperationTakesOnlyWhatIsSafe) {
  const Kind& kind = GetParam();
  if (!Place("journal.txt")) GTEST_SKIP() << "cannot make " << kind.what;
  // Filled beforehand, to show that a read replaces the string instead of adding to it.
  std::string bytes = "old";
  Expect(kind.read, ReadStateFile(folder, "journal.txt", &bytes, &err),
         "read");
  if (kind.read == FileStatus::kDone) {
    EXPECT_EQ(bytes, "иди вперёд\n");
    EXPECT_EQ(Mode(In("journal.txt")), 0600u) << "the journal kept its mode";
  }
  if (kind.read == FileStatus::kMissing) {
    EXPECT_FALSE(err.empty());
  }

  Expect(kind.journal, ReadJournalFile(In("journal.txt"), &bytes, &err),
         "read as named");
  // The same link that was refused as a state file is followed when the player names it, down to
  // the letter's text.
  if (kind.journal == FileStatus::kDone && kind.read == FileStatus::kLink) {
    EXPECT_EQ(bytes, kLetter);
  }

  // A fresh folder each time, so that an operation meets the kind itself and not what the one
  // before left of it. The kind was made once already, so failing now is an error and no reason to
  // skip.
  ASSERT_TRUE(Place("journal.txt.new"));
  std::FILE* file = nullptr;
  Expect(kind.write,
         WriteAndSyncStateFile(folder, "journal.txt.new", "а\n", &file, &err),
         "write");
  if (kind.write == FileStatus::kDone) {
    ASSERT_NE(file, nullptr);
    // Lands after the bytes already written, which shows that the file was handed over open at its
    // end.
    std::fputs("б\n", file);
    std::fclose(file);
    EXPECT_EQ(Contents(In("journal.txt.new")), "а\nб\n");
    EXPECT_EQ(Mode(In("journal.txt.new")), 0600u);
  } else {
    EXPECT_EQ(file, nullptr);
  }

  ASSERT_TRUE(Place("journal.txt"));
  file = nullptr;
  Expect(kind.append, AppendToStateFile(folder, "journal.txt", &file, &err),
         "append");
  // By the table only the regular file can be opened here, so the text is the one its maker put
  // there with the new line after it.
  if (file != nullptr) {
    std::fputs("б\n", file);
    std::fclose(file);
    EXPECT_EQ(Contents(In("journal.txt")), "иди вперёд\nб\n");
  }

  ASSERT_TRUE(Place("lock"));
  // The hold lasts until the process ends, but each case has a lock file of its own, so the cases
  // do not block one another.
  Expect(kind.lock, LockStateFolder(folder, "lock", &err), "lock");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StateFileKindTest, ::testing::ValuesIn(kKinds),
    [](const ::testing::TestParamInfo<Kind>& info) {
      std::string name;
      // GoogleTest takes no spaces or slashes in a test's name: "a link to /dev/zero" becomes
      // alinktodevzero. The cast is there because isalnum is undefined for negative values of
      // char.
      for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST_F(StateFilesTest, StaleLongerFileLeavesNoTail) {
  Open();
  // The new text is 3 bytes, two for the Cyrillic letter and one for the line's end; written over
  // the old file without cutting it, it would leave 9997 of the x's.
  Put(In("journal.txt.new"), std::string(10000, 'x'), 0644);
  std::FILE* file = nullptr;
  ASSERT_EQ(
      WriteAndSyncStateFile(folder, "journal.txt.new", "а\n", &file, &err),
      FileStatus::kDone);
  std::fclose(file);
  EXPECT_EQ(Contents(In("journal.txt.new")), "а\n");
}

TEST_F(StateFilesTest, JournalLargerThanAnyGameIsRefused) {
  Open();
  for (const char* name : {"journal.txt", "named.txt"}) {
    int fd = open(In(name).c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Gives the file its size without writing any data. The limit itself, 16777216 bytes, is still
    // accepted; one byte more is not.
    ASSERT_EQ(ftruncate(fd, kLargestJournal), 0);
    close(fd);
  }
  std::string bytes;
  EXPECT_EQ(ReadStateFile(folder, "journal.txt", &bytes, &err),
            FileStatus::kDone);
  EXPECT_EQ(bytes.size(), kLargestJournal);
  EXPECT_EQ(ReadJournalFile(In("named.txt"), &bytes, &err), FileStatus::kDone);
  for (const char* name : {"journal.txt", "named.txt"}) {
    ASSERT_EQ(truncate(In(name).c_str(), kLargestJournal + 1), 0);
  }
  EXPECT_EQ(ReadStateFile(folder, "journal.txt", &bytes, &err),
            FileStatus::kTooLarge);
  EXPECT_EQ(ReadJournalFile(In("named.txt"), &bytes, &err),
            FileStatus::kTooLarge);
  // Refused by its size alone, however large: nothing is read or kept.
  for (const char* name : {"journal.txt", "named.txt"}) {
    // The cast matters: an int cannot be shifted that far.
    ASSERT_EQ(truncate(In(name).c_str(), off_t{1} << 40), 0);
  }
  EXPECT_EQ(ReadStateFile(folder, "journal.txt", &bytes, &err),
            FileStatus::kTooLarge);
  EXPECT_EQ(ReadJournalFile(In("named.txt"), &bytes, &err),
            FileStatus::kTooLarge);
}

TEST_F(StateFilesTest, AnotherUsersJournalIsTakenOnlyWhenNamed) {
  if (!Root()) GTEST_SKIP() << "only root can give a file to another user";
  Open();
  Put(In("journal.txt"), "а\n", 0644);
  ASSERT_EQ(chown(In("journal.txt").c_str(), 65534, 65534), 0);
  std::string bytes;
  EXPECT_EQ(ReadStateFile(folder, "journal.txt", &bytes, &err),
            FileStatus::kForeign);
  // Still open to others: the owner is judged before the mode is touched.
  EXPECT_EQ(Mode(In("journal.txt")), 0644u);
  // Named by the player, it is read like any file the player can read.
  EXPECT_EQ(ReadJournalFile(In("journal.txt"), &bytes, &err),
            FileStatus::kDone);
  EXPECT_EQ(bytes, "а\n");
}

TEST_F(StateFilesTest, OneGameHoldsTheFolder) {
  Open();
  ASSERT_EQ(LockStateFolder(folder, "lock", &err), FileStatus::kDone) << err;
  EXPECT_EQ(Mode(In("lock")), 0600u);
  // Another game opens the folder and its lock file for itself.
  StateFolder other;
  // Both games are this one process here, so the hold must belong to the open file; one that
  // belonged to the process would let the second lock through.
  ASSERT_EQ(OpenStateFolder(true, &other, &err), FileStatus::kDone);
  EXPECT_EQ(LockStateFolder(other, "lock", &err), FileStatus::kBusy);
  // The fixture closes only its own folder's handle.
  close(other.handle);
}

TEST_F(StateFilesTest, MovedFilesKeepTheirNames) {
  Open();
  std::FILE* file = nullptr;
  ASSERT_EQ(WriteAndSyncStateFile(folder, "a", "а\n", &file, &err),
            FileStatus::kDone);
  EXPECT_TRUE(SameStateFile(folder, "a", "a"));
  EXPECT_FALSE(SameStateFile(folder, "b", "b"));
  EXPECT_FALSE(SameStateFile(folder, "a", "b"));
  ASSERT_EQ(LinkStateFile(folder, "a", "b", &err), FileStatus::kDone);
  EXPECT_TRUE(SameStateFile(folder, "a", "b"));
  // The name is taken now, and a link must not replace what is there.
  EXPECT_NE(LinkStateFile(folder, "a", "b", &err), FileStatus::kDone);
  ASSERT_EQ(MoveStateFile(folder, "a", "c", &err), FileStatus::kDone);
  EXPECT_FALSE(SameStateFile(folder, "a", "a"));
  // The file began as a, got b as a second name, and then a became c: two names are left for one
  // file.
  EXPECT_TRUE(SameStateFile(folder, "b", "c"));
  // Still open on the file under its new names.
  std::fputs("б\n", file);
  // Closing flushes the stream, so the line is in the file before it is read back.
  std::fclose(file);
  EXPECT_EQ(Contents(In("c")), "а\nб\n");
  EXPECT_EQ(MoveStateFile(folder, "a", "c", &err), FileStatus::kMissing);
  EXPECT_FALSE(err.empty());
  RemoveStateFile(folder, "b");
  EXPECT_FALSE(SameStateFile(folder, "b", "b"));
  // Removing b took away one name only; the text stays for as long as c names it.
  EXPECT_EQ(Contents(In("c")), "а\nб\n");
}

TEST_F(StateFilesTest, TranscriptIsPrivateAndNeverAJournal) {
  Open();
  std::string path = root_ + "/session.txt";
  std::FILE* file = nullptr;
  ASSERT_EQ(OpenTranscriptFile(path, {}, &file, &err), FileStatus::kDone);
  std::fputs("а\n", file);
  std::fclose(file);
  EXPECT_EQ(Mode(path), 0600u);
  // An existing one is appended to, its mode the player's choice.
  chmod(path.c_str(), 0644);
  ASSERT_EQ(OpenTranscriptFile(path, {}, &file, &err), FileStatus::kDone);
  std::fputs("б\n", file);
  std::fclose(file);
  EXPECT_EQ(Contents(path), "а\nб\n");
  EXPECT_EQ(Mode(path), 0644u);

  // The files a game is kept in, under any name.
  Put(In("journal.txt"), "а\n", 0600);
  // The lock file was never made in this case: a kept file may be missing without upsetting the
  // comparison.
  std::vector<std::string> kept = {In("journal.txt"), In("lock")};
  std::string linked = root_ + "/linked.txt";
  std::string hard = root_ + "/hard.txt";
  fs::create_symlink(In("journal.txt"), linked);
  // A hard link's path has nothing in common with the journal's, so only comparing the files
  // themselves can find it out.
  fs::create_hard_link(In("journal.txt"), hard);
  for (const std::string& same : {In("journal.txt"), linked, hard}) {
    file = nullptr;
    EXPECT_EQ(OpenTranscriptFile(same, kept, &file, &err),
              FileStatus::kSameFile)
        << same;
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(Contents(In("journal.txt")), "а\n");
  EXPECT_EQ(OpenTranscriptFile(root_, kept, &file, &err),
            FileStatus::kNotRegular);
  // The folder above is missing too, so the file cannot be made.
  EXPECT_EQ(OpenTranscriptFile(root_ + "/no/such.txt", kept, &file, &err),
            FileStatus::kMissing);
  EXPECT_FALSE(err.empty());
}

TEST_F(StateFilesTest, TranscriptFifoNeedsAReader) {
  std::string path = root_ + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::FILE* file = nullptr;
  // A blocking open would wait here for ever, as no reader exists yet.
  EXPECT_EQ(OpenTranscriptFile(path, {}, &file, &err), FileStatus::kBusy);
  // O_NONBLOCK lets the reader open without a writer at the other end.
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(OpenTranscriptFile(path, {}, &file, &err), FileStatus::kDone);
  std::fputs("а\n", file);
  // Without this the line would still be in the stream's buffer and the read would find nothing.
  std::fflush(file);
  char got[16] = {};
  // Two bytes for the letter and one for the line's end; the zeroed array ends the string after
  // them.
  EXPECT_EQ(read(reader, got, sizeof got), 3);
  EXPECT_STREQ(got, "а\n");
  // Writes wait for the reader as usual, once open.
  EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
  std::fclose(file);
  close(reader);
}

}  // namespace
