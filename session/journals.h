// The games a state folder keeps, the current one and the previous one, and
// how a new journal takes the current one's place without a game ever being
// lost: not by a failure, not by a kill, not by a power cut.
#ifndef POBEG_SESSION_JOURNALS_H_
#define POBEG_SESSION_JOURNALS_H_

#include <cstdio>
#include <string>
#include <vector>

#include "session/state_files.h"

// The files of the state folder.
inline constexpr char kCurrentJournal[] = "journal.txt";
inline constexpr char kPreviousJournal[] = "previous-journal.txt";
// The current journal written afresh, before it takes the current's place.
inline constexpr char kNextJournal[] = "journal.txt.new";
// The current game while it is being put aside as the previous one.
inline constexpr char kAsideJournal[] = "journal.txt.old";
inline constexpr char kLockFile[] = "lock";

// Why no journal can be kept: the file and what is wrong with it.
struct FileProblem {
  std::string where;  // a path, or empty for the folder's own failure
  FileStatus status = FileStatus::kDone;
  std::string err;

  explicit operator bool() const { return status != FileStatus::kDone; }
};

// A journal takes the current one's place in these steps (N, C, O, P: the
// next, current, aside and previous journals):
//
//   1. write N and have it on the disk, its name too
//   2. link O to C (only when C is put aside as the previous game)
//   3. rename N to C
//   4. rename O to P (only when C is put aside)
//   5. sync the folder
//
// A game killed at any step leaves the folder in one of these states, and
// FinishPuttingAside, at the next start, makes it whole:
//
//   names there           which are one file   the next start
//   -------------------   ------------------   ---------------------------
//   no N, no O            -                    nothing to do
//   N, no O               -                    nothing: C is the current
//                                               game; N is written afresh
//   N and O               O is C               removes O: C is the current
//                                               game, still not put aside
//   O (N or not)          O is not C           renames O to P and syncs:
//                                               the put-aside is finished
//
// Start undoes its own failed steps the same way: after step 2 or 3 it
// removes N (and O, while O is C); after step 4 it renames O back to C.
//
// An O or N found at the start is touched only once it passes the checks
// every journal passes (ReadStateFile's, and lines of UTF-8); one that
// fails is left as it is, and no journal is kept. An empty O holds no game:
// it is removed, never put in P's place. A name that is another name of
// the file it is to be renamed to (a hard link, say from a backup tool
// that merges copies) is removed instead, as rename() would leave both.
class Journals {
 public:
  explicit Journals(const StateFolder& folder) : folder_(folder) {}

  std::string Path(const char* name) const {
    return folder_.path + "/" + name;
  }

  // The paths of every file a game is kept in, none when the platform keeps
  // no state: no transcript may be written over one.
  std::vector<std::string> KeptFiles() const;

  // Makes a folder that a game killed while putting the current game aside
  // left behind whole again (the table above).
  FileProblem FinishPuttingAside();

  // Writes |bytes| as the current journal and leaves |file| open on it; with
  // |putAside| the current one becomes the previous one. After a failure
  // both games are as they were and |file| is null.
  FileProblem Start(const std::string& bytes, bool putAside,
                    std::FILE** file);

 private:
  bool Has(const char* name) const;
  FileProblem Judge(const char* name, bool* empty) const;
  FileProblem PutAside();
  FileProblem Move(const char* from, const char* to);
  void Undo();

  const StateFolder& folder_;
};

#endif  // POBEG_SESSION_JOURNALS_H_
