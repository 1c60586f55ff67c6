// The view of the hero's room; it also starts the battle against whoever
// waits there.
#ifndef POBEG_EXPLORE_ROOM_VIEW_H_
#define POBEG_EXPLORE_ROOM_VIEW_H_

struct Fighter;

void ShowRoom(Fighter& hero);

#endif  // POBEG_EXPLORE_ROOM_VIEW_H_
