// A journal played in memory, with nothing shown, to see whether it is the
// input of a game and where that game is to be taken up.
#ifndef POBEG_SESSION_REPLAY_H_
#define POBEG_SESSION_REPLAY_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// How a game played on a journal went.
struct ReplayCheck {
  // The game ended (a quit word, a lost battle) with part of the journal
  // still unread.
  bool endsEarly = false;
  // The game ended just where the journal does.
  bool ended = false;
  // Where in the journal the last command line read began.
  size_t lastCommandLine = 0;
  // The game, taken up where it stands, waits at a pause: one came once it
  // had started on the last line it is taken up after (the journal's last
  // one, or the one before lastCommandLine when it ended).
  bool atPause = false;
};

// Plays |game| (a whole game on a fresh world) on |journal| and tells how it
// went. |atCommandLine|, if given, is called at the start of every command
// line, the world as it stands there.
ReplayCheck CheckReplay(std::string_view journal,
                        const std::function<void()>& game,
                        const std::function<void()>& atCommandLine = nullptr);

// Keeps the whole lines of |journal|. A last line without its line feed (a
// kill or a full disk cut it short, perhaps inside a character) is dropped,
// and |cut| says so. False when the bytes are not UTF-8 anywhere else.
bool KeepWholeLines(std::string& journal, bool& cut);

#endif  // POBEG_SESSION_REPLAY_H_
