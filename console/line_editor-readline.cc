// GNU readline: Cyrillic-aware editing, history in memory only.
#include <errno.h>
#include <signal.h>
#include <sys/select.h>

#include <cstdio>
#include <cstdlib>

// readline.h needs stdio first.
#include <readline/history.h>
#include <readline/readline.h>

#include "console/line_editor.h"

namespace {

bool (*drawScreenAgain)(bool) = nullptr;

// The prompt and the line, under a screen drawn again.
void DrawLineAgain() {
  rl_on_new_line();
  rl_redisplay();
}

// A signal cut readline's wait short. After a stop or a resize the screen is
// drawn again, and then readline's own line under it, as wide as the window
// now is.
int AfterSignal() {
  rl_reset_screen_size();
  if (drawScreenAgain != nullptr && drawScreenAgain(false)) DrawLineAgain();
  return 0;
}

// Each key is waited for with a stop and a resize let in only during the
// wait, so that one coming while readline draws or makes itself ready is
// drawn too, not left until the next key.
int GetKey(FILE* stream) {
  sigset_t redraws, old;
  sigemptyset(&redraws);
  sigaddset(&redraws, SIGCONT);
  sigaddset(&redraws, SIGWINCH);
  for (;;) {
    sigprocmask(SIG_BLOCK, &redraws, &old);
    bool drawn = drawScreenAgain != nullptr && drawScreenAgain(false);
    int ready = 1;
    if (!drawn) {
      int fd = fileno(stream);
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      ready = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &old);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (drawn) {
      rl_reset_screen_size();
      DrawLineAgain();
    } else if (ready > 0 || errno != EINTR) {
      return rl_getc(stream);  // what there is, or the error, as it reads it
    }
  }
}

// Ctrl-L: the screen the game keeps, not just the prompt on an empty one.
int DrawScreenAgain(int, int) {
  if (drawScreenAgain != nullptr && drawScreenAgain(true)) DrawLineAgain();
  return 0;
}

}  // namespace

bool OpenLineEditor() {
  rl_readline_name = "pobeg";
  rl_inhibit_completion = 1;  // no file names here: Tab is just a tab
  // The game's own handlers end it at once with the terminal restored;
  // readline's would wait for the next key to act on a signal. A resize is
  // the game's too: it draws the whole screen again, readline's line last.
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  // Pasted text is typed text here; and nothing is left switched on in the
  // terminal if the game is ended by a signal.
  rl_variable_bind("enable-bracketed-paste", "off");
  rl_signal_event_hook = AfterSignal;
  rl_getc_function = GetKey;
  rl_add_defun("pobeg-draw-screen-again", DrawScreenAgain, CTRL('L'));
  using_history();
  // As many lines as libedit keeps: a game taken up brings all its command
  // lines, and its journal may hold millions.
  stifle_history(1000);
  return true;
}

bool EditCommandLine(const std::string& prompt, std::string& line,
                     bool remember, bool (*drawAgain)(bool)) {
  drawScreenAgain = drawAgain;
  // A line with no history has none to recall either.
  HISTORY_STATE* kept = nullptr;
  if (!remember) {
    kept = history_get_history_state();
    HISTORY_STATE none{};
    history_set_history_state(&none);
  }
  char* text = readline(prompt.c_str());
  if (kept != nullptr) {
    history_set_history_state(kept);
    std::free(kept);
  }
  if (rl_outstream != nullptr) std::fflush(rl_outstream);
  if (text == nullptr) return false;
  line = text;
  if (remember && !line.empty()) add_history(text);
  std::free(text);
  return true;
}

void RecallLine(const std::string& line) { add_history(line.c_str()); }
