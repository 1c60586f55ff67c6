// Where the game keeps the player's state between runs (the journals of the
// current and the previous game) and how it writes files: as a program the
// player trusts must, never following a link, never writing where someone
// else could read, never leaving a half-written file in the place of a whole
// one. Each platform has its own place for the state, or none.
#ifndef POBEG_SESSION_STATE_FILES_H_
#define POBEG_SESSION_STATE_FILES_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// What became of an operation on a file. For kMissing and kFailed, |err|
// says why (UTF-8); the others are the game's refusals.
enum class FileStatus {
  kDone,
  kMissing,     // no such file
  kLink,        // a symbolic link where the game's own file belongs
  kNotRegular,  // a folder, a device or a FIFO where a file belongs
  kTooLarge,    // larger than any journal of this game
  kForeign,     // another user's
  kBusy,        // another game holds the folder; a FIFO nobody reads
  kSameFile,    // one of the files the game keeps a game in
  kNotText,     // a journal's file that holds no lines of UTF-8
  kFailed,
};

// A real journal is a few kilobytes: anything larger is not one.
inline constexpr size_t kLargestJournal = size_t{16} << 20;

// The folder of the game's state.
struct StateFolder {
  std::string path;  // empty: this platform keeps no state
  int handle = -1;   // the platform's own, while the folder is open
  bool made = false;  // opened to be written (with |make|)
  // The folder above it that could not be made, when that is what failed.
  std::string fault;
};

// Where the folder is, in |folder|'s path, without looking at it: kDone
// (an empty path where the platform keeps no state), or kFailed when no
// place for it is known.
FileStatus FindStateFolder(StateFolder* folder, std::string* err);

// Finds the folder (and opens it, when it is there). With |make| it is made
// if need be, parents too, so that only the player may enter it, and one of
// the player's that others may write is closed to them; without |make|
// nothing is changed. kDone with an empty path where the platform keeps no
// state; kMissing when the folder is not there (without |make|); kForeign,
// kLink or kNotRegular when it is not the player's own folder.
FileStatus OpenStateFolder(bool make, StateFolder* folder, std::string* err);

// Holds the folder for this game until the process ends (also when it is
// killed), through its file |name|; kBusy while another game holds it.
FileStatus LockStateFolder(const StateFolder& folder, const std::string& name,
                           std::string* err);

// The whole file |name| of the folder: a regular file of the player's, no
// larger than kLargestJournal; made private to the player when the folder
// was opened to be written.
FileStatus ReadStateFile(const StateFolder& folder, const std::string& name,
                         std::string* bytes, std::string* err);

// The whole journal at |path|, as the player named it (links followed): a
// regular file no larger than kLargestJournal. Never waits for a writer.
FileStatus ReadJournalFile(const std::string& path, std::string* bytes,
                           std::string* err);

// Makes |name| afresh (in place of a stale one) with |bytes|, private to the
// player, and has it on the disk, its name in the folder too. |file| is then
// open on it for appending, and stays open on it under a new name. On a
// failure nothing of it is left.
FileStatus WriteAndSyncStateFile(const StateFolder& folder,
                                 const std::string& name,
                                 std::string_view bytes, std::FILE** file,
                                 std::string* err);

// Opens the existing |name| for appending.
FileStatus AppendToStateFile(const StateFolder& folder,
                             const std::string& name, std::FILE** file,
                             std::string* err);

// Gives the file |from| the name |to| as well; |to| must not exist.
FileStatus LinkStateFile(const StateFolder& folder, const std::string& from,
                         const std::string& to, std::string* err);

// Puts the file |from| in the place of |to|.
FileStatus MoveStateFile(const StateFolder& folder, const std::string& from,
                         const std::string& to, std::string* err);

// Has the folder's names, as they now stand, on the disk, as far as the
// system can: it is asked for once every game is in its place, when a
// failure loses none.
void SyncStateFolder(const StateFolder& folder);

void RemoveStateFile(const StateFolder& folder, const std::string& name);

// True when the file |name| has other names too (hard links), in the
// folder or elsewhere: what is written into it would show there too.
bool SharedStateFile(const StateFolder& folder, const std::string& name);

// True when |a| and |b| are both there and one file (so, with |a| as |b|,
// whether |a| is there).
bool SameStateFile(const StateFolder& folder, const std::string& a,
                   const std::string& b);

// Opens |path| for appending a transcript: created private to the player,
// refused when it is one of |kept| (the files a game is kept in; kSameFile,
// with the one it is in |err|), or a FIFO nobody reads; never waits. A
// refused one that was not there is not made.
FileStatus OpenTranscriptFile(const std::string& path,
                              const std::vector<std::string>& kept,
                              std::FILE** file, std::string* err);

// The same for one that is there; for one that is not, kMissing when it
// may be made (its name is none of |kept|'s), and nothing is made.
FileStatus JudgeTranscriptFile(const std::string& path,
                               const std::vector<std::string>& kept,
                               std::FILE** file, std::string* err);

#endif  // POBEG_SESSION_STATE_FILES_H_
