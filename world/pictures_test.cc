/*
 * Compares each floor plan with the screen it should produce. FloorPlan's text is cut into lines,
 * the tabs are expanded, and the result is held against a base plan written out in spaces, with
 * the marker put in at the position given by a table. Since whole lines are compared, a marked
 * line whose tabs push a wall aside fails just as a misplaced marker does.
 */
#include "world/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game_fixture.h"

namespace {

// Returns the lines without their line feeds. Text after the last line feed is left out of the
// result but fails the check below; an empty text gives no lines and passes.
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text must end with a line feed";
  return lines;
}

// The expanded base plan, as it is drawn on the screen.
const wchar_t* const kShownPlan[kPlanLines] = {
    L"         +-------------------------------------------+",
    L"         |                                           |",
    L"         +---  ---+--------+                         |",
    L"         |        |        |========+-------+        |",
    L"         |        |        |========|       |        |",
    L"+--------------------------+        |       |        |",
    L"|                                   |       |        |",
    L"+------------__-------  ---+---  ---+       +---  ---+",
    L"         |        |        |        |                 ",
    L"         |        |        |        |                 ",
    L"         +--------+--------+--------+                 ",
};

// Where each room's marker stands on the plan.
struct Picture {
  const char* room;
  const MarkedLine& marked;
  int line;
  int column;  // from 1
};

const Picture kPictures[] = {
    {"GratingCorridor", kGratingCorridorPlan, 7, 2},
    {"DraughtyCorridorWest", kDraughtyCorridorWestPlan, 7, 11},
    {"DraughtyCorridorEast", kDraughtyCorridorEastPlan, 7, 20},
    {"StairsUpCorridor", kStairsUpCorridorPlan, 7, 29},
    {"HeroCell", kHeroCellPlan, 9, 20},
    {"SecondCell", kSecondCellPlan, 9, 29},
    {"StairsDownCorridor", kStairsDownCorridorPlan, 2, 29},
    {"BloodCorridor", kBloodCorridorPlan, 2, 11},
    {"LampCorridor", kLampCorridorPlan, 2, 46},
    {"TortureRoom", kTortureRoomPlan, 4, 11},
    {"ExitRoom", kExitRoomPlan, 5, 46},
};

TEST(PicturesTest, EachIsThePlanWithTheMarkerInItsRoomsPlace) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.room);
    std::vector<std::wstring> lines = Lines(FloorPlan(p.marked));
    // Stops the test on a wrong count, because the loop below indexes |lines| up to kPlanLines.
    ASSERT_EQ(lines.size(), 11u);
    for (int i = 0; i < kPlanLines; ++i) {
      std::wstring expected = kShownPlan[i];
      if (i + 1 == p.line) {
        // Columns count from 1 and string positions from 0: for HeroCell, column 20 gives
        // positions 19 to 26, exactly the gap between the walls at 18 and 27.
        std::wstring blank = expected.substr(p.column - 1, 8);
        EXPECT_EQ(blank, std::wstring(8, L' ')) << "marker covers the drawing";
        expected.replace(p.column - 1, 8, L"ТЫ ЗДЕСЬ");
      }
      EXPECT_EQ(ExpandTabs(lines[i]), expected) << "line " << i + 1;
    }
  }
}

// The test above expands tabs before comparing, so it would also pass if spaces had replaced them;
// this one looks at the raw text of two unmarked lines.
TEST(PicturesTest, TabsStayTabs) {
  std::wstring picture = FloorPlan(kHeroCellPlan);
  EXPECT_EQ(Lines(picture)[0], L"\t +-------------------------------------------+");
  EXPECT_EQ(Lines(picture)[9], L"\t |\t  |\t   |\t    |                 ");
}

}  // namespace
