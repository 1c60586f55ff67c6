// Where the game of a journal stands: what the offer to continue a kept
// game tells the player before it is taken up.
//
//   bool FindKeptGame(std::string journal, const std::function<void()>& game,
//                     const std::function<void()>& forget, KeptGame* kept,
//                     std::string* err);
//   std::wstring KeptGameLine(const KeptGame& kept);
//   std::wstring KeptGameOffer(const KeptGame& kept);
//   KeptGameAnswer OfferKeptGame(const KeptGame& kept, bool plain,
//                                const std::wstring& farewell);
#ifndef POBEG_SESSION_KEPT_GAME_H_
#define POBEG_SESSION_KEPT_GAME_H_

#include <cstdint>
#include <functional>
#include <string>

struct KeptGame {
  // The journal as it is taken up: whole lines only, and without the line
  // that quit or led into a lost battle.
  std::string journal;
  // Its last line was cut short (a kill or a full disk) and is left out.
  bool cut = false;
  // Where Сторвен stands there: the title of his room, his health, and
  // whether a battle goes on or the game waits at a pause.
  std::wstring room;
  int32_t health = 0;
  bool inBattle = false;
  bool atPause = false;
};

// Plays |journal| unseen, as `--continue` takes it up, and tells in |kept|
// where its game stands. |game| plays a whole game on a fresh world and
// |forget| puts the world and the random sequence back to where a process
// starts (both as OpenSession takes them); the world is forgotten before
// this returns. False, with why in |err| (UTF-8, the words of a sentence
// "журнал ... не годится: ..."), when the journal is no input of this game:
// not UTF-8, or its game ends before the journal does.
bool FindKeptGame(std::string journal, const std::function<void()>& game,
                  const std::function<void()>& forget, KeptGame* kept,
                  std::string* err);

// "Помещение: Коридор. Здоровье Сторвена: 47 ЕЗ." and, in a battle,
// " Идёт бой.": where the kept game stands, in one line.
std::wstring KeptGameLine(const KeptGame& kept);

// The offer at a terminal, whole: that a game is kept, where it stands and
// the keys that answer it, a line feed after each line.
std::wstring KeptGameOffer(const KeptGame& kept);

// Said once under the offer when a key answers nothing.
extern const wchar_t kKeptGameKeys[];

enum class KeptGameAnswer { kContinue, kNewGame };

// Shows the offer on a cleared screen (after a blank line with |plain|)
// and reads keys, as a pause does, until one answers it: Enter continues
// the game, н or n (either case) starts a new one. Ctrl-D or the end of
// input ends the program with status 0 and |farewell| on the error stream;
// a signal that ends it says |farewell| too.
KeptGameAnswer OfferKeptGame(const KeptGame& kept, bool plain,
                             const std::wstring& farewell);

#endif  // POBEG_SESSION_KEPT_GAME_H_
