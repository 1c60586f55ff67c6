// GNU readline: Cyrillic-aware editing, history in memory only. It is loaded
// only when the game runs at a terminal, so that a game played through pipes
// starts without it; a system without it plays on, without editing.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// readline.h needs stdio first.
#include <readline/history.h>
#include <readline/readline.h>

#include "console/line_editor.h"

namespace {

struct Readline {
  decltype(&::readline) readLine;
  decltype(&::add_history) addHistory;
  decltype(&::using_history) usingHistory;
  decltype(&::rl_readline_name) name;
  decltype(&::rl_inhibit_completion) inhibitCompletion;
  decltype(&::rl_outstream) outStream;
  decltype(&::rl_catch_signals) catchSignals;
  decltype(&::rl_variable_bind) variableBind;
} rl;

template <typename T>
bool Find(void* library, const char* symbol, T& to) {
  to = reinterpret_cast<T>(dlsym(library, symbol));
  return to != nullptr;
}

}  // namespace

bool OpenLineEditor() {
  void* library = dlopen(POBEG_READLINE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) library = dlopen("libreadline.so", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  if (!Find(library, "readline", rl.readLine) ||
      !Find(library, "add_history", rl.addHistory) ||
      !Find(library, "using_history", rl.usingHistory) ||
      !Find(library, "rl_readline_name", rl.name) ||
      !Find(library, "rl_inhibit_completion", rl.inhibitCompletion) ||
      !Find(library, "rl_outstream", rl.outStream) ||
      !Find(library, "rl_catch_signals", rl.catchSignals) ||
      !Find(library, "rl_variable_bind", rl.variableBind)) {
    return false;
  }
  *rl.name = "pobeg";
  *rl.inhibitCompletion = 1;  // no file names here: Tab is just a tab
  // The game's own handlers end it at once with the terminal restored;
  // readline's would wait for the next key to act on a signal.
  *rl.catchSignals = 0;
  // Pasted text is typed text here; and nothing is left switched on in the
  // terminal if the game is ended by a signal.
  rl.variableBind("enable-bracketed-paste", "off");
  rl.usingHistory();
  return true;
}

bool EditLine(const std::string& prompt, std::string& line) {
  char* text = rl.readLine(prompt.c_str());
  if (*rl.outStream != nullptr) std::fflush(*rl.outStream);
  if (text == nullptr) return false;
  line = text;
  if (!line.empty()) rl.addHistory(text);
  std::free(text);
  return true;
}
