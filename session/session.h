// A player never loses a game: at a terminal the game's input goes to a
// journal, and a later run can take the game up again from it.
#ifndef POBEG_SESSION_SESSION_H_
#define POBEG_SESSION_SESSION_H_

#include <functional>

#include "session/options.h"

// Sets the console up for this session: transcript, journal, and the replay
// of the journal to take up. |game| plays a whole game on a fresh world and
// |forget| puts the world and the random sequence back to where a process
// starts; they check a journal before it is replayed. A transcript that
// cannot be opened or a journal that cannot be taken up ends the program
// with status 2, before anything is changed.
void OpenSession(const SessionOptions& options,
                 const std::function<void()>& game,
                 const std::function<void()>& forget);

#endif  // POBEG_SESSION_SESSION_H_
