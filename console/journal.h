// A player never loses a game: at a terminal the game's input goes to a
// journal, and a later run can take the game up again from it.
#ifndef POBEG_CONSOLE_JOURNAL_H_
#define POBEG_CONSOLE_JOURNAL_H_

#include <functional>
#include <string>

struct SessionOptions {
  // Take up the game of a journal: the current one, or |journal| if named.
  bool resume = false;
  bool journalNamed = false;
  std::string journal;
  // Keep a transcript of the session in this file.
  bool transcriptNamed = false;
  std::string transcript;
  // No screen clears, for screen readers.
  bool plain = false;
};

// Sets the console up for this session: transcript, journal, and the replay
// of the journal to take up. |game| plays a whole game on a fresh world and
// |forget| puts the world and the random sequence back to where a process
// starts; they check a journal before it is replayed. A transcript that
// cannot be opened or a journal that cannot be taken up ends the program
// with status 2, before anything is changed.
void OpenSession(const SessionOptions& options,
                 const std::function<void()>& game,
                 const std::function<void()>& forget);

#endif  // POBEG_CONSOLE_JOURNAL_H_
