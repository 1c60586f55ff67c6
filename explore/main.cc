#include "combat/random.h"
#include "console/console.h"
#include "explore/commands.h"
#include "explore/room_view.h"
#include "session/options.h"
#include "session/session.h"
#include "world/world.h"

namespace {

// A whole game on a fresh world: played silently on a journal first when
// the player continues one, then for real.
void PlayGame() {
  BuildWorld();
  RunCommandLoop();
}

void ForgetGame() {
  ReleaseWorld();
  RestartRandom();
}

}  // namespace

int main(int argc, char** argv) {
  OpenConsole();  // before anything else, so Russian comes out right
  try {
    SessionOptions options = HandleArguments(argc, argv);
    OpenSession(options, PlayGame, ForgetGame);
    UsePlainRoomView(options.plain);
    // The plain view leaves the plan out, and has no more to offer.
    if (!options.plain) WarnWhenNarrow();
    PlayGame();
  } catch (const ProgramEnd& end) {
    return CloseConsole(end);
  }
}
