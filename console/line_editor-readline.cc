// GNU readline: Cyrillic-aware editing, history in memory only.
#include <cstdio>
#include <cstdlib>

// readline.h needs stdio first.
#include <readline/history.h>
#include <readline/readline.h>

#include "console/line_editor.h"

bool HaveLineEditor() { return true; }

bool EditLine(const std::string& prompt, std::string& line) {
  static bool ready = false;
  if (!ready) {
    rl_readline_name = "pobeg";
    rl_inhibit_completion = 1;  // no file names here: Tab is just a tab
    using_history();
    ready = true;
  }
  char* text = readline(prompt.c_str());
  std::fflush(rl_outstream);
  if (text == nullptr) return false;
  line = text;
  if (!line.empty()) add_history(text);
  std::free(text);
  return true;
}
