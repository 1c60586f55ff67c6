// A build without a line editor: lines come as the terminal delivers them.
#include "console/line_editor.h"

bool OpenLineEditor() { return false; }

bool EditCommandLine(const std::string&, std::string&, bool, bool (*)(bool)) {
  return false;
}

void RecallLine(const std::string&) {}
