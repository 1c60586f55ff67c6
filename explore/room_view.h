// The view of the hero's room; it also starts the battle against whoever
// waits there.
#ifndef POBEG_EXPLORE_ROOM_VIEW_H_
#define POBEG_EXPLORE_ROOM_VIEW_H_

#include <string>

struct Fighter;
struct Room;

void ShowRoom(Fighter& hero);

// With |plain|, views leave out the floor plan and name the ways out below
// the description instead, for screen readers and braille displays.
void UsePlainRoomView(bool plain);

// "Выходы: вперёд, налево (заперто)." in the game's own direction words.
std::wstring ExitsLine(const Room& room);

#endif  // POBEG_EXPLORE_ROOM_VIEW_H_
