// What a terminal shows since its last clear, kept to draw it again after
// the shell or a resized window has written over it.
#ifndef POBEG_CONSOLE_KEPT_SCREEN_H_
#define POBEG_CONSOLE_KEPT_SCREEN_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class KeptScreen {
 public:
  // No screen holds more: beyond it the oldest lines go, whole.
  static constexpr size_t kKept = 1 << 16;

  // |clear| is the bytes that empty the screen.
  explicit KeptScreen(std::string clear = "\f") : clear_(std::move(clear)) {}
  void SetClear(std::string clear) { clear_ = std::move(clear); }
  const std::string& clear() const { return clear_; }

  // |bytes| reached the screen.
  void Remember(std::string_view bytes);
  // The last |rows| lines, the one the cursor stands on included.
  std::string_view LastLines(int rows) const;
  // Takes the line the cursor stands on off what is kept, and returns it.
  std::string TakeCursorLine();
  const std::string& shown() const { return shown_; }

 private:
  std::string clear_;
  std::string shown_;
};

#endif  // POBEG_CONSOLE_KEPT_SCREEN_H_
