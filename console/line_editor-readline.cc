// GNU readline: Cyrillic-aware editing, history in memory only.
#include <cstdio>
#include <cstdlib>

// readline.h needs stdio first.
#include <readline/history.h>
#include <readline/readline.h>

#include "console/line_editor.h"

namespace {

bool (*drawScreenAgain)() = nullptr;

// A signal cut readline's wait short. After a stop the screen is drawn
// again, and then readline's own line under it.
int AfterSignal() {
  if (drawScreenAgain != nullptr && drawScreenAgain()) {
    rl_on_new_line();
    rl_redisplay();
  }
  return 0;
}

}  // namespace

bool OpenLineEditor() {
  rl_readline_name = "pobeg";
  rl_inhibit_completion = 1;  // no file names here: Tab is just a tab
  // The game's own handlers end it at once with the terminal restored;
  // readline's would wait for the next key to act on a signal.
  rl_catch_signals = 0;
  // Pasted text is typed text here; and nothing is left switched on in the
  // terminal if the game is ended by a signal.
  rl_variable_bind("enable-bracketed-paste", "off");
  rl_signal_event_hook = AfterSignal;
  using_history();
  return true;
}

bool EditCommandLine(const std::string& prompt, std::string& line,
                     bool (*drawAgain)()) {
  drawScreenAgain = drawAgain;
  char* text = readline(prompt.c_str());
  if (rl_outstream != nullptr) std::fflush(rl_outstream);
  if (text == nullptr) return false;
  line = text;
  if (!line.empty()) add_history(text);
  std::free(text);
  return true;
}
