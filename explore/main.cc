#include "console/console.h"
#include "explore/commands.h"
#include "explore/options.h"
#include "world/world.h"

int main(int argc, char** argv) {
  OpenConsole();  // before anything else, so Russian comes out right
  HandleArguments(argc, argv);
  BuildWorld();
  RunCommandLoop();
}
