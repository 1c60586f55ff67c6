#include "world/pictures.h"

namespace {

// The plan without a marker; never shown as it is. The tabs are part of the
// drawing and must stay tabs.
const wchar_t* const kBasePlan[kPlanLines] = {
    L"\t +-------------------------------------------+",
    L"\t |      \t                             |",
    L"\t +---  ---+--------+        \t\t     |",
    L"\t | \t  |\t   |========+-------+\t     |",
    L"\t |\t  |\t   |========|\t    |        |",
    L"+--------------------------+        |\t    |        |",
    L"|   \t\t                    |       |        |",
    L"+------------__-------  ---+---  ---+\t    +---  ---+",
    L"         |        |        |        |                 ",
    L"\t |\t  |\t   |\t    |                 ",
    L"\t +--------+--------+--------+                 ",
};

}  // namespace

// Marked lines hold other runs of tabs and spaces than their base lines, so
// each is given whole.
const MarkedLine kGratingCorridorPlan = {
    7, L"|ТЫ ЗДЕСЬ\t                    |       |        |"};
const MarkedLine kDraughtyCorridorWestPlan = {
    7, L"|         ТЫ ЗДЕСЬ                  |       |        |"};
const MarkedLine kDraughtyCorridorEastPlan = {
    7, L"|   \t\t   ТЫ ЗДЕСЬ         |       |        |"};
const MarkedLine kStairsUpCorridorPlan = {
    7, L"|   \t\t   \t    ТЫ ЗДЕСЬ|       |        |"};
const MarkedLine kHeroCellPlan = {
    9, L"         |        |ТЫ ЗДЕСЬ|        |                 "};
const MarkedLine kSecondCellPlan = {
    9, L"         |        |        |ТЫ ЗДЕСЬ|                 "};
const MarkedLine kStairsDownCorridorPlan = {
    2, L"\t |      \t    ТЫ ЗДЕСЬ                 |"};
const MarkedLine kBloodCorridorPlan = {
    2, L"\t |ТЫ ЗДЕСЬ\t                             |"};
const MarkedLine kLampCorridorPlan = {
    2, L"\t |      \t                     ТЫ ЗДЕСЬ|"};
const MarkedLine kTortureRoomPlan = {
    4, L"\t |ТЫ ЗДЕСЬ|\t   |========+-------+\t     |"};
const MarkedLine kExitRoomPlan = {
    5, L"\t |\t  |\t   |========|\t    |ТЫ ЗДЕСЬ|"};

std::wstring FloorPlan(const MarkedLine& marked) {
  std::wstring picture;
  for (int i = 0; i < kPlanLines; ++i) {
    picture += i + 1 == marked.line ? marked.text : kBasePlan[i];
    picture += L'\n';
  }
  return picture;
}
