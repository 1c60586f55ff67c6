// The go command: the hero follows every exit whose direction the line
// names.
#ifndef POBEG_EXPLORE_MOVEMENT_H_
#define POBEG_EXPLORE_MOVEMENT_H_

#include <string_view>

void GoCommand(std::u16string_view line);

#endif  // POBEG_EXPLORE_MOVEMENT_H_
