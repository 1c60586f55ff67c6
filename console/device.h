// What a console front end provides: a real terminal or pipe, or memory.
#ifndef POBEG_CONSOLE_DEVICE_H_
#define POBEG_CONSOLE_DEVICE_H_

#include <string_view>

struct ConsoleDevice {
  virtual ~ConsoleDevice() = default;
  virtual void Write(std::wstring_view text) = 0;
  // A line is complete; a terminal wants to see it now.
  virtual void FlushLine() = 0;
  // Everything written must be out, e.g. before a read.
  virtual void FlushAll() = 0;
  virtual void Clear() = 0;
  // Waits for one key press that the game never sees.
  virtual void WaitForKey() = 0;
  // One decoded character, or -1 once the input has ended.
  virtual int ReadChar() = 0;
  [[noreturn]] virtual void Exit() = 0;
};

// Routes every console operation to |device| and forgets pending input.
void UseConsoleDevice(ConsoleDevice* device);

#endif  // POBEG_CONSOLE_DEVICE_H_
