/*
 * Entries are searched one by one, and a running clock stamps an entry when it is added or found;
 * once the vector is full, the lowest stamp gives way.
 */
#include "console/text_cache.h"

#include <algorithm>
#include <utility>

const std::string* TextCache::Find(std::wstring_view text) {
  for (Entry& entry : entries_) {
    if (entry.text == text) {
      entry.lastUse = ++clock_;
      return &entry.bytes;
    }
  }
  return nullptr;
}

// The reference holds only until the next Add, which may move or replace entries.
const std::string& TextCache::Add(std::wstring_view text, std::string bytes) {
  Entry entry{std::wstring(text), std::move(bytes), ++clock_};
  if (entries_.size() < kEntries) {
    entries_.push_back(std::move(entry));
    return entries_.back().bytes;
  }
  auto oldest = std::min_element(
      entries_.begin(), entries_.end(),
      [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
  *oldest = std::move(entry);
  return oldest->bytes;
}
