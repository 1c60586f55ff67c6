#include "session/journals.h"

#include "session/replay.h"

std::vector<std::string> Journals::KeptFiles() const {
  std::vector<std::string> kept;
  if (folder_.path.empty()) return kept;
  for (const char* name : {kCurrentJournal, kPreviousJournal, kNextJournal,
                           kAsideJournal, kLockFile}) {
    kept.push_back(Path(name));
  }
  return kept;
}

FileProblem Journals::FinishPuttingAside() {
  if (!Has(kAsideJournal)) return {};
  if (SameStateFile(folder_, kCurrentJournal, kAsideJournal)) {
    RemoveStateFile(folder_, kAsideJournal);
    return {};
  }
  bool empty = false;
  if (FileProblem problem = Judge(kAsideJournal, &empty)) return problem;
  if (empty) {
    RemoveStateFile(folder_, kAsideJournal);
    return {};
  }
  FileProblem problem = PutAside();
  if (!problem) SyncStateFolder(folder_);  // as at the end of Start
  return problem;
}

FileProblem Journals::Start(const std::string& bytes, bool putAside,
                            std::FILE** file) {
  // A stale one is written over only when it is one of the game's own.
  if (Has(kNextJournal)) {
    if (FileProblem problem = Judge(kNextJournal, nullptr)) return problem;
  }
  std::string err;
  FileStatus status =
      WriteAndSyncStateFile(folder_, kNextJournal, bytes, file, &err);
  if (status != FileStatus::kDone) return {Path(kNextJournal), status, err};
  FileProblem problem;
  if (putAside) {
    bool inTheWay = Has(kAsideJournal);
    status = LinkStateFile(folder_, kCurrentJournal, kAsideJournal, &err);
    if (status != FileStatus::kDone) {
      problem = {Path(inTheWay ? kAsideJournal : kCurrentJournal), status, err};
    }
  }
  if (!problem) problem = Move(kNextJournal, kCurrentJournal);
  if (!problem && putAside) problem = PutAside();
  if (problem) {
    std::fclose(*file);
    *file = nullptr;
    Undo();
    return problem;
  }
  // Every game is in its place now. Should a power cut undo any of the
  // renames, the next game still finds every game (FinishPuttingAside), so
  // a folder that cannot be synced here loses none.
  SyncStateFolder(folder_);
  return {};
}

bool Journals::Has(const char* name) const {
  return SameStateFile(folder_, name, name);
}

// Whether |name| is a journal as the game writes them: a state file as
// ReadStateFile takes one, holding lines of UTF-8 (the last one perhaps cut
// short by a kill). |empty|, when asked, says whether it holds nothing.
FileProblem Journals::Judge(const char* name, bool* empty) const {
  std::string bytes;
  std::string err;
  FileStatus status = ReadStateFile(folder_, name, &bytes, &err);
  if (status != FileStatus::kDone) return {Path(name), status, err};
  if (empty != nullptr) *empty = bytes.empty();
  bool cut = false;
  if (!KeepWholeLines(bytes, cut)) return {Path(name), FileStatus::kNotText, ""};
  return {};
}

// O in P's place. When they were one file under both names, rename() left
// both; O goes.
FileProblem Journals::PutAside() {
  FileProblem problem = Move(kAsideJournal, kPreviousJournal);
  if (!problem && Has(kAsideJournal)) RemoveStateFile(folder_, kAsideJournal);
  return problem;
}

FileProblem Journals::Move(const char* from, const char* to) {
  std::string err;
  FileStatus status = MoveStateFile(folder_, from, to, &err);
  if (status == FileStatus::kDone) return {};
  return {Path(to), status, err};
}

void Journals::Undo() {
  if (Has(kNextJournal)) {
    RemoveStateFile(folder_, kNextJournal);
    if (SameStateFile(folder_, kCurrentJournal, kAsideJournal)) {
      RemoveStateFile(folder_, kAsideJournal);
    }
  } else if (Has(kAsideJournal)) {
    // Should this fail, the next game finishes putting it aside.
    std::string err;
    MoveStateFile(folder_, kAsideJournal, kCurrentJournal, &err);
  }
}
