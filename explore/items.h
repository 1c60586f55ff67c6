// The commands of the items: taking, dropping and looking at what the line
// names.
#ifndef POBEG_EXPLORE_ITEMS_H_
#define POBEG_EXPLORE_ITEMS_H_

#include <string>

void TakeCommand(std::wstring line);
void DropCommand(std::wstring line);
void LookCommand(std::wstring line);

#endif  // POBEG_EXPLORE_ITEMS_H_
