// libedit, the BSD line editor: Cyrillic-aware editing in a UTF-8 locale,
// history in memory only.
#include <histedit.h>

#include <cerrno>
#include <cstdio>

#include "console/line_editor.h"

namespace {

EditLine* editor = nullptr;
History* recalled = nullptr;
History* none = nullptr;  // for a line that has no history
std::string shownPrompt;
bool (*drawScreenAgain)(bool) = nullptr;

char* Prompt(EditLine*) { return shownPrompt.data(); }

// Ctrl-D as readline has it: the end of input on an empty line, else the
// character under the cursor deleted. libedit's own also writes "^D".
unsigned char EndOrDelete(EditLine* e, int) {
  const LineInfo* line = el_line(e);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_ERROR;
  el_cursor(e, 1);
  el_deletestr(e, 1);
  return CC_REFRESH;
}

// Ctrl-L: the screen the game keeps, not just the prompt on an empty one.
unsigned char DrawScreenAgain(EditLine*, int) {
  if (drawScreenAgain != nullptr && drawScreenAgain(true)) return CC_REDISPLAY;
  return CC_NORM;
}

}  // namespace

bool OpenLineEditor() {
  editor = el_init("pobeg", stdin, stdout, stderr);
  if (editor == nullptr) return false;
  recalled = history_init();
  none = history_init();
  if (recalled == nullptr || none == nullptr) return false;
  HistEvent event;
  ::history(recalled, &event, H_SETSIZE, 1000);
  el_set(editor, EL_HIST, ::history, recalled);
  el_set(editor, EL_PROMPT, Prompt);
  el_set(editor, EL_EDITOR, "emacs");
  // libedit's own handlers pass a signal on to the whole process group;
  // the game's end it at once with the terminal restored.
  el_set(editor, EL_SIGNAL, 0);
  // No completion here: Tab is just a tab, as with readline.
  el_set(editor, EL_BIND, "^I", "ed-insert", nullptr);
  // libedit knows Home and End only as the terminal database names them;
  // tmux, screen and the Linux console send these, which readline takes
  // from the system's inputrc.
  el_set(editor, EL_BIND, "\\e[1~", "ed-move-to-beg", nullptr);
  el_set(editor, EL_BIND, "\\e[4~", "ed-move-to-end", nullptr);
  el_set(editor, EL_BIND, "\\e[H", "ed-move-to-beg", nullptr);
  el_set(editor, EL_BIND, "\\e[F", "ed-move-to-end", nullptr);
  el_set(editor, EL_BIND, "\\e[3~", "ed-delete-next-char", nullptr);
  el_set(editor, EL_ADDFN, "pobeg-end-or-delete", "End of input or delete",
         EndOrDelete);
  el_set(editor, EL_BIND, "^D", "pobeg-end-or-delete", nullptr);
  el_set(editor, EL_ADDFN, "pobeg-draw-screen-again", "Draw the screen again",
         DrawScreenAgain);
  el_set(editor, EL_BIND, "^L", "pobeg-draw-screen-again", nullptr);
  el_source(editor, nullptr);  // the player's ~/.editrc
  return true;
}

bool EditCommandLine(const std::string& prompt, std::string& line,
                     bool remember, bool (*drawAgain)(bool)) {
  shownPrompt = prompt;
  drawScreenAgain = drawAgain;
  el_set(editor, EL_HIST, ::history, remember ? recalled : none);
  int count = 0;
  const char* text = el_gets(editor, &count);
  // A read cut short by a signal the game lived through (a stop and
  // continue, a resize) is no end of input. libedit starts the next read
  // with an empty line, so what was typed so far is typed again.
  while (text == nullptr && count < 0 && errno == EINTR) {
    el_resize(editor);
    drawAgain(false);  // the prompt comes with the next read
    const LineInfo* typed = el_line(editor);
    std::string half(typed->buffer, typed->lastchar);
    if (!half.empty()) el_push(editor, half.c_str());
    text = el_gets(editor, &count);
  }
  std::fflush(stdout);
  if (text == nullptr || count <= 0) return false;
  line.assign(text, static_cast<size_t>(count));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (remember && !line.empty()) RecallLine(line);
  return true;
}

void RecallLine(const std::string& line) {
  HistEvent event;
  ::history(recalled, &event, H_ENTER, line.c_str());
}
