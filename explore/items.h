// The commands of the items: taking, dropping and looking at what the line
// names.
#ifndef POBEG_EXPLORE_ITEMS_H_
#define POBEG_EXPLORE_ITEMS_H_

#include <string_view>

void TakeCommand(std::u16string_view line);
void DropCommand(std::u16string_view line);
void LookCommand(std::u16string_view line);

#endif  // POBEG_EXPLORE_ITEMS_H_
