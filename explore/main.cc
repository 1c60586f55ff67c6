#include "console/console.h"
#include "explore/commands.h"
#include "world/world.h"

int main() {
  OpenConsole();  // before anything else, so Russian comes out right
  BuildWorld();
  RunCommandLoop();
}
