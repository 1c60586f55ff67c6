#include "combat/random.h"
#include "console/console.h"
#include "console/journal.h"
#include "explore/commands.h"
#include "explore/options.h"
#include "explore/room_view.h"
#include "world/world.h"

int main(int argc, char** argv) {
  OpenConsole();  // before anything else, so Russian comes out right
  SessionOptions options = HandleArguments(argc, argv);
  OpenSession(
      options,
      [] {
        BuildWorld();
        RunCommandLoop();
      },
      [] {
        ReleaseWorld();
        RestartRandom();
      });
  UsePlainRoomView(options.plain);
  BuildWorld();
  RunCommandLoop();
}
