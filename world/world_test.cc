#include "world/world.h"

#include <gtest/gtest.h>

#include "combat/attacks.h"
#include "tests/game_fixture.h"
#include "world/pictures.h"

namespace {

using WorldTest = GameTest;

TEST_F(WorldTest, WeaponsAsBuilt) {
  struct Case {
    Weapon* weapon;
    const wchar_t* name;
    const wchar_t* description;
    const wchar_t* actionLabel;
    int32_t damage, ammo, slot;
    AttackRoutine attack;
  };
  const Case cases[] = {
      {Fists, L"кулаки", L"Хороший способ лишить кого-нибудь зубов",
       L"ударить кулаком", 4, 0, 0, PunchAttack},
      {Shiv, L"заточка",
       L"Эту заточку из ложки тайком от охранников сделал твой сокамерник.",
       L"Ударить заточкой", 6, 0, 1, ShivAttack},
      {PatrolPistol, L"парабеллум", L"Простой и надёжный пистолет.",
       L"Выстрелить из парабеллума", 10, 10, 2, GunAttack},
      {SleeperPistol, L"парабеллум", L"", L"", 10, 10, 2, GunAttack},
      {DoorPistol, L"парабеллум", L"", L"", 10, 10, 2, GunAttack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.slot));
    ASSERT_NE(c.weapon, nullptr);
    EXPECT_EQ(c.weapon->name, c.name);
    EXPECT_EQ(c.weapon->description, c.description);
    EXPECT_EQ(c.weapon->actionLabel, c.actionLabel);
    EXPECT_EQ(c.weapon->damage, c.damage);
    EXPECT_EQ(c.weapon->ammo, c.ammo);
    EXPECT_FALSE(c.weapon->burst);
    EXPECT_EQ(c.weapon->slot, c.slot);
    EXPECT_EQ(c.weapon->attack, c.attack);
  }
}

TEST_F(WorldTest, FightersAsBuilt) {
  struct Case {
    Fighter* fighter;
    const wchar_t* name;
    int32_t health, skill, accuracy;
    Weapon* weapon;
    Room* room;
  };
  const Case cases[] = {
      {ZombieCellmate, L"Зомби-сокамерник", 10, 2, 3, Shiv, HeroCell},
      {PatrolGuard, L"Охранник", 15, 4, 6, PatrolPistol, DraughtyCorridorEast},
      {SleepingGuard, L"Охранник", 15, 4, 6, SleeperPistol, BloodCorridor},
      {DoorGuard, L"Охранник", 15, 4, 6, DoorPistol, LampCorridor},
      {Hero, L"Сторвен", 60, 10, 10, Fists, HeroCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.health));
    EXPECT_EQ(c.fighter->name, c.name);
    EXPECT_EQ(c.fighter->health, c.health);
    EXPECT_EQ(c.fighter->skill, c.skill);
    EXPECT_EQ(c.fighter->accuracy, c.accuracy);
    EXPECT_EQ(c.fighter->currentWeapon, c.weapon);
    EXPECT_EQ(c.fighter->weapons[0], Fists);
    EXPECT_EQ(c.fighter->weapons[c.weapon->slot], c.weapon);
    int filled = 0;
    for (Weapon* w : c.fighter->weapons) filled += w != nullptr;
    EXPECT_EQ(filled, c.weapon == Fists ? 1 : 2);
    EXPECT_EQ(c.fighter->room, c.room);
    for (Item* item : c.fighter->inventory) EXPECT_EQ(item, nullptr);
  }
}

TEST_F(WorldTest, FightersTexts) {
  struct Case {
    Fighter* fighter;
    const wchar_t* battleIntro;
    const wchar_t* deathText;
  };
  const Case cases[] = {
      {ZombieCellmate,
       L"Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.",
       L"Мощный удар отбрасывает зомби к стене и он, кашляя кровью, сползает "
       L"на пол. Он\nбольше не шевелится."},
      {PatrolGuard,
       L"Тебя замечает обходящий коридор охранник. Он кричит: \"Halt,\n"
       L"Haeftling!\" и хватается за кобуру.",
       L"Охранник падает ничком, дёргается несколько раз в предсмертных "
       L"судорогах\nи замирает навсегда."},
      {SleepingGuard,
       L"Прикорнувший на стуле охранник вскидывается, услышав твои шаги. Он\n"
       L"сразу же выхватывает пистолет.",
       L"Охранник падает на спину, раскинув руки. Из его рта вытекает "
       L"струйка крови."},
      {DoorGuard,
       L"Охранник, стоящий у двери, на мгновение теряется, увидев тебя, но\n"
       L"затем с криком бросается в атаку.",
       L"Охранник хрипит и падает на тебя. Ты отталкиваешь его от себя, "
       L"ожидая подвоха.\nНо никакого подвоха нет - враг уже мёртв."},
      {Hero, L"Сторвен готовится к бою.",
       L"Не выдержав ранений, Сторвен, захлёбываясь кровью, падает на пол."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.fighter->battleIntro, c.battleIntro);
    EXPECT_EQ(c.fighter->deathText, c.deathText);
  }
}

TEST_F(WorldTest, RoomsAsBuilt) {
  struct Case {
    Room* room;
    const wchar_t* title;
    const wchar_t* description;
    const MarkedLine* plan;
    Fighter* occupant;
    const wchar_t* corpseName;
  };
  const Case cases[] = {
      {GratingCorridor, L"Коридор.", L"Дальнейший путь блокирует решётка.",
       &kGratingCorridorPlan, nullptr, L""},
      {DraughtyCorridorWest, L"Коридор.", L"Воздух здесь гуляет по стенам.",
       &kDraughtyCorridorWestPlan, nullptr, L""},
      {DraughtyCorridorEast, L"Коридор.", L"Воздух здесь гуляет по стенам",
       &kDraughtyCorridorEastPlan, PatrolGuard, L"Охранник"},
      {StairsUpCorridor, L"Коридор.", L"Здесь лестница, ведущая наверх",
       &kStairsUpCorridorPlan, nullptr, L""},
      {LockedCell, L"", L"", nullptr, nullptr, L""},
      {HeroCell, L"Камера.", L"Здесь ты гнил последние три недели.",
       &kHeroCellPlan, ZombieCellmate, L"Зомби-сокамерник"},
      {SecondCell, L"Камера.", L"Здесь темно и сыро, как и в твоей камере.",
       &kSecondCellPlan, nullptr, L""},
      {StairsDownCorridor, L"Коридор.", L"Здесь лестница, ведущая вниз.",
       &kStairsDownCorridorPlan, nullptr, L""},
      {BloodCorridor, L"Коридор.", L"Здесь чувствуется слабый запах крови...",
       &kBloodCorridorPlan, SleepingGuard, L"Охранник"},
      {LampCorridor, L"Коридор.", L"Лампа на стене постоянно искрит и мигает.",
       &kLampCorridorPlan, DoorGuard, L"Охранник"},
      {TortureRoom, L"Пыточная.",
       L"На полу видны плохо затёртые кровавые пятна. Вонь чувствуется даже в "
       L"коридоре.",
       &kTortureRoomPlan, nullptr, L""},
      {ExitRoom, L"Выход в другой корпус.",
       L"В глаза сразу бросается металлическая дверь.", &kExitRoomPlan,
       nullptr, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.title));
    EXPECT_EQ(c.room->title, c.title);
    EXPECT_EQ(c.room->description, c.description);
    EXPECT_EQ(c.room->picture, c.plan ? FloorPlan(*c.plan) : L"");
    EXPECT_EQ(c.room->isOpen, c.room != LockedCell);
    EXPECT_EQ(c.room->occupant, c.occupant);
    EXPECT_EQ(c.room->corpseName, c.corpseName);
    for (int i = 0; i < kItemSlots; ++i) {
      EXPECT_EQ(c.room->items[i], c.room == TortureRoom && i == 0 ? Key : nullptr);
    }
  }
}

TEST_F(WorldTest, ExitsAsBuilt) {
  Room* const none = nullptr;
  struct Case {
    Room* room;
    Room* exits[4];  // North, South, East, West
  };
  const Case cases[] = {
      {GratingCorridor, {none, none, DraughtyCorridorWest, none}},
      {DraughtyCorridorWest,
       {none, LockedCell, DraughtyCorridorEast, GratingCorridor}},
      {DraughtyCorridorEast,
       {none, HeroCell, StairsUpCorridor, DraughtyCorridorWest}},
      {StairsUpCorridor,
       {StairsDownCorridor, SecondCell, none, DraughtyCorridorEast}},
      {LockedCell, {DraughtyCorridorWest, none, none, none}},
      {HeroCell, {DraughtyCorridorEast, none, none, none}},
      {SecondCell, {StairsUpCorridor, none, none, none}},
      {StairsDownCorridor,
       {none, StairsUpCorridor, LampCorridor, BloodCorridor}},
      {BloodCorridor, {none, TortureRoom, StairsDownCorridor, none}},
      {LampCorridor, {none, ExitRoom, none, StairsDownCorridor}},
      {TortureRoom, {BloodCorridor, none, none, none}},
      {ExitRoom, {LampCorridor, none, none, none}},
  };
  for (const Case& c : cases) {
    for (int d = 0; d < 4; ++d) {
      EXPECT_EQ(c.room->exits[d], c.exits[d]) << c.room->description << " " << d;
    }
  }
}

TEST_F(WorldTest, TheKey) {
  EXPECT_EQ(Key->name, L"ключ");
  EXPECT_EQ(Key->description, L"На брелке надпись: \"Камера №1\".");
  EXPECT_EQ(Key->floorText, L"Здесь лежит ключ.\n");
  EXPECT_EQ(Key->state, 0);
}

TEST_F(WorldTest, DestroyedRecordsAreForgotten) {
  DestroyFighter(PatrolGuard);
  DestroyWeapon(DoorPistol);
  EXPECT_EQ(PatrolGuard, nullptr);
  EXPECT_EQ(DoorPistol, nullptr);
  EXPECT_NE(SleeperPistol, nullptr);
}

}  // namespace
