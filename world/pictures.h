// The floor plan of the block, drawn for tab stops every 8 columns, with the
// "ТЫ ЗДЕСЬ" marker in one room's place.
#ifndef POBEG_WORLD_PICTURES_H_
#define POBEG_WORLD_PICTURES_H_

#include <string>

// One line of the plan (numbered from 1) as it reads with the marker in it.
struct MarkedLine {
  int line;
  const wchar_t* text;
};

inline constexpr int kPlanLines = 11;

// The whole plan, every line ending with a line feed, with |marked| in place
// of its line.
std::wstring FloorPlan(const MarkedLine& marked);

extern const MarkedLine kGratingCorridorPlan;
extern const MarkedLine kDraughtyCorridorWestPlan;
extern const MarkedLine kDraughtyCorridorEastPlan;
extern const MarkedLine kStairsUpCorridorPlan;
extern const MarkedLine kHeroCellPlan;
extern const MarkedLine kSecondCellPlan;
extern const MarkedLine kStairsDownCorridorPlan;
extern const MarkedLine kBloodCorridorPlan;
extern const MarkedLine kLampCorridorPlan;
extern const MarkedLine kTortureRoomPlan;
extern const MarkedLine kExitRoomPlan;

#endif  // POBEG_WORLD_PICTURES_H_
