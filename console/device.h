// What a console front end provides: a real terminal or pipe, or memory.
#ifndef POBEG_CONSOLE_DEVICE_H_
#define POBEG_CONSOLE_DEVICE_H_

#include <string>
#include <string_view>

struct ProgramEnd;

// The kinds of read, as the game's readers make them.
enum class Reading { kCommandLine, kMenuKey, kNumber };

struct ConsoleDevice {
  virtual ~ConsoleDevice() = default;
  virtual void Write(std::wstring_view text) = 0;
  // What is written should be on the screen now, e.g. a finished line or a
  // prompt before a read. Output to a file or pipe may wait until the device
  // really has to wait for input, or the game ends.
  virtual void FlushToScreen() = 0;
  // Everything written must be out now.
  virtual void FlushAll() = 0;
  // Empties the screen after all that was written before.
  virtual void Clear() = 0;
  // Waits for one key press that the game never sees, after putting all
  // that was written on the screen.
  virtual void WaitForKey() = 0;
  // True when the wait shows its own prompt line, as the Windows command
  // processor's PAUSE does; otherwise the game writes one around it.
  virtual bool WritesPausePrompt() const { return false; }
  // One decoded character, or -1 once the input has ended.
  virtual int ReadChar() = 0;
  // One key press for the game to see, read as a pause reads one (at a
  // terminal at once, without Enter and unechoed): its character, Escape
  // for a whole escape sequence, or -1 once the input has ended. Where keys
  // cannot be read one by one, the next character.
  virtual int ReadKey() { return ReadChar(); }
  // True when the player ended the input at the last wait for a key.
  virtual bool EndedAtPause() const { return false; }
  // A whole command line through a line editor, when the device has one
  // that can run now: fills |line|, or sets |ended| at the end of input,
  // and returns true. False means: read it character by character.
  virtual bool ReadEditedLine(std::wstring& line, bool& ended) {
    (void)line;
    (void)ended;
    return false;
  }
  // A command line of the game taken up (UTF-8), for recall as if it were
  // typed.
  virtual void Recall(std::string_view line) { (void)line; }
  // One line on the error stream, apart from the game's own output.
  virtual void WriteError(std::wstring_view line) = 0;
  // Text from outside the game (the command line), in the console's set.
  virtual std::wstring Decode(std::string_view bytes) = 0;
  // Puts out all that is still to go, as the program ends with |end|.
  virtual void Close(const ProgramEnd& end) = 0;
  // True when the player types the input at a terminal.
  virtual bool InputIsTerminal() const { return false; }
  // One line on the error stream should a signal end the game.
  virtual void SayOnSignal(std::wstring_view line) { (void)line; }
  // The game shows its floor plan: a window narrower than its lines is told,
  // once, on the error stream, now or when it becomes so.
  virtual void WarnWhenNarrow() {}
  // What the game reads next, told before the read, for a device that shows
  // the player the answers that fit (a page's buttons). The read may still
  // be answered by what is left of the line before.
  virtual void Expect(Reading what) { (void)what; }
  // A new screen starts here, on a screen that is never cleared (the plain
  // one): a device that can show where, such as a page, does.
  virtual void MarkScreen() {}
  // What ends a game where the player plays, besides the quit word and a
  // defeat, as the help says it (lines of at most 80 columns); empty where
  // the help's own words hold.
  virtual std::wstring_view HowGamesEnd() const { return {}; }
};

// Routes every console operation to |device| and forgets pending input.
void UseConsoleDevice(ConsoleDevice* device);
ConsoleDevice* CurrentConsoleDevice();

#endif  // POBEG_CONSOLE_DEVICE_H_
