// The go command: the hero follows every exit whose direction the line
// names.
#ifndef POBEG_EXPLORE_MOVEMENT_H_
#define POBEG_EXPLORE_MOVEMENT_H_

#include <string>

void GoCommand(std::wstring line);

#endif  // POBEG_EXPLORE_MOVEMENT_H_
