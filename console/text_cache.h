// The console bytes of long texts that are written again and again, such as
// the floor plans, so that each is converted only once.
#ifndef POBEG_CONSOLE_TEXT_CACHE_H_
#define POBEG_CONSOLE_TEXT_CACHE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextCache {
 public:
  // Shorter texts are cheaper to convert than to look up.
  static constexpr size_t kShortest = 256;

  // The bytes of |text| if it was added before, compared whole; else null.
  const std::string* Find(std::wstring_view text);
  // Keeps |bytes| for |text| and returns them as kept.
  const std::string& Add(std::wstring_view text, std::string bytes);

 private:
  struct Entry {
    std::wstring text;
    std::string bytes;
    uint64_t lastUse;
  };
  static constexpr size_t kEntries = 16;
  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
};

#endif  // POBEG_CONSOLE_TEXT_CACHE_H_
