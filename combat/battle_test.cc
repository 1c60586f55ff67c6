#include "combat/battle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

const std::wstring kIntro =
    L"Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.\n"
    L"Сторвен готовится к бою.\n";
const std::wstring kMenu =
    L"a) ударить кулаком\nб) Ударить ногой.\nв) Сменить оружие.\n";

std::wstring Status(int hero, int zombie) {
  return kCls + L"Сторвен: " + std::to_wstring(hero) +
         L" ЕЗ\t\tЗомби-сокамерник: " + std::to_wstring(zombie) + L" ЕЗ\n" +
         kMenu;
}

class BattleTest : public GameTest {
 protected:
  // The opening battle on its own, from the point where the cell is drawn.
  bool Fight(const std::string& input) {
    return Run(input, [] { RunBattle(*Hero, *ZombieCellmate); });
  }
};

TEST_F(BattleTest, OpeningRound) {
  EXPECT_TRUE(Fight("а\n"));
  EXPECT_EQ(Output(),
            kIntro + kPause + Status(60, 10) +
                L"Сторвен бьёт Зомби-сокамерника кулаком и наносит ему 3 единиц "
                L"урона.\n"
                L"Зомби-сокамерник пытается ударить Сторвена заточкой, но тот "
                L"блокирует удар.\n" +
                kPause + Status(60, 7) + L"\n");
}

TEST_F(BattleTest, AKickInsteadOfThePunchGivesTheSameOutcome) {
  EXPECT_TRUE(Fight("б\n"));
  std::wstring out = Output();
  EXPECT_NE(out.find(L"Сторвен бьёт Зомби-сокамерника ногой и наносит ему 3 "
                     L"единиц урона.\n"),
            std::wstring::npos);
  EXPECT_NE(out.find(Status(60, 7)), std::wstring::npos);
}

TEST_F(BattleTest, UnknownKeysCostNothing) {
  // Latin a, capital А, a space, Enter alone: no attack, no reply, no draw;
  // each answer waits for a key before the next pass clears it.
  EXPECT_TRUE(Fight("a\nА\n \n\nа\n"));
  const std::wstring refused =
      Status(60, 10) + L"Такой команды нет.\n" + kPause;
  std::wstring out = Output();
  EXPECT_EQ(out.substr(0, kIntro.size() + kPause.size() + 4 * refused.size()),
            kIntro + kPause + refused + refused + refused + refused);
  EXPECT_NE(out.find(L"наносит ему 3 единиц урона."), std::wstring::npos);
  EXPECT_EQ(console_.pauses(), 6);
}

// Each key is read with the rest of its line, so nothing typed on a line can
// shift the keys of the lines after it; every answer that is no blow stays
// on the screen until a key. One fresh game a row.
struct WholeLineCase {
  const char* name;
  const char* input;
  std::wstring after;  // what follows the introduction and its pause
};

void PrintTo(const WholeLineCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.input));
}

const std::wstring kPunch =
    L"Сторвен бьёт Зомби-сокамерника кулаком и наносит ему 3 единиц урона.\n"
    L"Зомби-сокамерник пытается ударить Сторвена заточкой, но тот блокирует "
    L"удар.\n" +
    kPause;
const std::wstring kRefused = L"Такой команды нет.\n";
const std::wstring kWeapons =
    kCls +
    L"Чем хочешь вооружиться?\n0) кулаки\n1) -Пусто-\n2) -Пусто-\n"
    L"3) -Пусто-\n4) -Пусто-\n5) -Пусто-\n";
const std::wstring kFists = L"Теперь ты вооружён: кулаки\n";
const std::wstring kFirst = Status(60, 10);
const std::wstring kSecond = Status(60, 7);

const std::wstring kNoWeapon = L"Такого вооружения у тебя нет.\n";
const std::wstring kEmptySlot = L"Этот слот пока пуст.\n";
// The opening punch and what follows it once the input has ended.
const std::wstring kPunched = kFirst + kPunch + kSecond + L"\n";

const WholeLineCase kWholeLineCases[] = {
    {"Punch", "а\n", kPunched},
    {"KeyTwice", "аа\n", kPunched},
    {"SecondKeyDropped", "аб\nа\n",
     kFirst + kPunch + kSecond +
         L"Сторвен бьёт Зомби-сокамерника кулаком и наносит ему "
         L"2 единиц урона.\n" +
         L"Зомби-сокамерник пытается ударить Сторвена заточкой, "
         L"но тот блокирует удар.\n" +
         kPause + Status(60, 5) + L"\n"},
    // Keys of no option, each answer held until a key: the Latin a the menu
    // shows, x, capital А, a space, Enter alone (the whole line already).
    {"LatinA", "a\nа\n", kFirst + kRefused + kPause + kPunched},
    {"LetterX", "x\nа\n", kFirst + kRefused + kPause + kPunched},
    {"CapitalA", "А\nа\n", kFirst + kRefused + kPause + kPunched},
    {"UnknownFirst", "xа\nа\n", kFirst + kRefused + kPause + kPunched},
    {"SpaceFirst", " а\n", kFirst + kRefused + kPause + kFirst + L"\n"},
    {"EnterAlone", "\nа\n", kFirst + kRefused + kPause + kPunched},
    // Each answer of the weapon menu waits for a key, and the next line is
    // the next key.
    {"Slot", "в\n0\nа\n", kFirst + kWeapons + kFists + kPause + kPunched},
    {"EmptySlot", "в\n1\nа\n",
     kFirst + kWeapons + kEmptySlot + kPause + kPunched},
    {"NoSuchSlot", "в\n7 а\nа\n",
     kFirst + kWeapons + kNoWeapon + kPause + kPunched},
    {"NegativeSlot", "в\n-1\nа\n",
     kFirst + kWeapons + kNoWeapon + kPause + kPunched},
    {"NoNumber", "в\nx\nа\n", kFirst + kWeapons + kNoWeapon + kPause + kPunched},
    {"SlotAndLetter", "в\n0x\nа\n",
     kFirst + kWeapons + kFists + kPause + kPunched},
    {"SlotAndSpaces", "в\n0  \nа\n",
     kFirst + kWeapons + kFists + kPause + kPunched},
    // The key and the slot on one line.
    {"SlotOnTheKeysLine", "в0\nа\n",
     kFirst + kWeapons + kFists + kPause + kPunched},
    {"SlotAfterASpace", "в 0\nа\n",
     kFirst + kWeapons + kFists + kPause + kPunched},
    {"EmptySlotOnTheKeysLine", "в 1\nа\n",
     kFirst + kWeapons + kEmptySlot + kPause + kPunched},
    // The quit word is no battle key: its в opens the menu, the rest is no
    // slot.
    {"QuitWord", "выход\nа\n", kFirst + kWeapons + kNoWeapon + kPause + kPunched},
    // Enter after the menu's answer, as the game once asked for: a key of
    // no option.
    {"EnterAfterTheMenu", "в\n0\n\nа\n",
     kFirst + kWeapons + kFists + kPause + kFirst + kRefused + kPause +
         kPunched},
    // The input ends inside each of the discards, and after each pause.
    {"EndAfterKeyTwice", "аа", kFirst + kPunch + L"\n"},
    {"EndAfterSpace", " ", kFirst + kRefused + L"\n"},
    {"EndAfterRefusal", "x\n", kFirst + kRefused + kPause + kFirst + L"\n"},
    {"EndAfterEnter", "\n", kFirst + kRefused + kPause + kFirst + L"\n"},
    {"EndAtTheSlot", "в", kFirst + kWeapons + L"\n"},
    {"EndAfterSlot", "в\n0", kFirst + kWeapons + kFists + L"\n"},
    {"EndAfterSlotAndSpace", "в\n0 ", kFirst + kWeapons + kFists + L"\n"},
    {"EndAfterTheMenu", "в\n0\n",
     kFirst + kWeapons + kFists + kPause + kFirst + L"\n"},
    {"EndAfterNoNumber", "в\nx", kFirst + kWeapons + kNoWeapon + L"\n"},
};

class EachKeyTakesItsWholeLine
    : public BattleTest,
      public testing::WithParamInterface<WholeLineCase> {};

TEST_P(EachKeyTakesItsWholeLine, InAFreshGame) {
  EXPECT_TRUE(Fight(GetParam().input));
  EXPECT_EQ(Output(), kIntro + kPause + GetParam().after);
  EXPECT_EQ(console_.status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BattleTest, EachKeyTakesItsWholeLine, testing::ValuesIn(kWholeLineCases),
    [](const testing::TestParamInfo<WholeLineCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(BattleTest, VictoryThenSpoils) {
  EXPECT_FALSE(Fight(kWinOpening));
  std::wstring out = Output();
  const std::wstring victory =
      L"Сторвен бьёт Зомби-сокамерника кулаком и наносит ему 3 единиц урона.\n" +
      kPause + kCls +
      L"Мощный удар отбрасывает зомби к стене и он, кашляя кровью, сползает на "
      L"пол. Он\nбольше не шевелится.\nТы выиграл бой.\n" +
      kPause + kCls + L"Ты забрал с тела Зомби-сокамерника: заточка\n" + kPause +
      Scenery(HeroCell) + L"Здесь лежит труп: Зомби-сокамерник\n";
  ASSERT_GE(out.size(), victory.size());
  EXPECT_EQ(out.substr(out.size() - victory.size()), victory);
  EXPECT_NE(out.find(Status(60, 3)), std::wstring::npos);
  EXPECT_EQ(out.find(Status(60, 0)), std::wstring::npos);
  EXPECT_EQ(console_.unread(), 0u);
}

TEST_F(BattleTest, AHeroAlreadyDownLosesAtOnce) {
  Hero->health = 0;
  EXPECT_TRUE(Fight("а\n"));
  EXPECT_EQ(Output(), kIntro + kPause + kPause + kCls +
                          L"Не выдержав ранений, Сторвен, захлёбываясь кровью, "
                          L"падает на пол.\nТы проиграл. Конец игры.\n" +
                          kPause);
  EXPECT_EQ(console_.unread(), 3u);  // no key was read
}

TEST_F(BattleTest, OneHealthPointIsAliveToTheEnd) {
  // The zombie misses every time in the opening: the hero keeps his one
  // point through the whole battle and wins it.
  Hero->health = 1;
  EXPECT_FALSE(Fight(kWinOpening));
  std::wstring out = Output();
  EXPECT_NE(out.find(L"\nТы выиграл бой.\n"), std::wstring::npos);
  EXPECT_EQ(out.find(L"Ты проиграл"), std::wstring::npos);
  EXPECT_NE(out.find(Status(1, 3)), std::wstring::npos);
  EXPECT_EQ(Hero->health, 1);
}

TEST_F(BattleTest, AnEnemyAlreadyDownLosesAtOnce) {
  ZombieCellmate->health = -3;
  EXPECT_FALSE(Fight(""));
  std::wstring out = Output();
  EXPECT_EQ(out.substr(0, kIntro.size() + 2 * kPause.size() + 1),
            kIntro + kPause + kPause + kCls);
  EXPECT_NE(out.find(L"\nТы выиграл бой.\n"), std::wstring::npos);
  EXPECT_EQ(out.find(L"ЕЗ"), std::wstring::npos);
}

TEST_F(BattleTest, DefeatByTheEnemysBlow) {
  // Kick: 41 lands, 18467 deals 3. Shot: 6334 % 6 hits, 26500 % 10 deals 5.
  SendEnemiesAway();
  Hero->health = 1;
  Hero->room = DraughtyCorridorEast;
  EXPECT_TRUE(Run("б\n", [] { RunBattle(*Hero, *PatrolGuard); }));
  std::wstring out = Output();
  const std::wstring end =
      L"Сторвен: 1 ЕЗ\t\tОхранник: 15 ЕЗ\n" + kMenu +
      L"Сторвен бьёт Охранника ногой и наносит ему 3 единиц урона.\n"
      L"Охранник стреляет из парабеллума в Сторвена и наносит ему 5 единиц "
      L"урона.\n" +
      kPause + kPause + kCls +
      L"Не выдержав ранений, Сторвен, захлёбываясь кровью, падает на пол.\n"
      L"Ты проиграл. Конец игры.\n" +
      kPause;
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(Hero->health, -4);
  EXPECT_TRUE(console_.ended());
}

TEST_F(BattleTest, TheWeaponMenuCostsNoTurn) {
  EXPECT_TRUE(Fight("в\n0\n"));
  EXPECT_EQ(Output(), kIntro + kPause + Status(60, 10) + kCls +
                          L"Чем хочешь вооружиться?\n0) кулаки\n1) -Пусто-\n"
                          L"2) -Пусто-\n3) -Пусто-\n4) -Пусто-\n5) -Пусто-\n"
                          L"Теперь ты вооружён: кулаки\n" +
                          kPause + Status(60, 10) + L"\n");
  EXPECT_EQ(Hero->health, 60);
  EXPECT_EQ(ZombieCellmate->health, 10);
}

TEST_F(BattleTest, EndOfInputAtABattleKeyEndsTheGame) {
  EXPECT_TRUE(Fight(""));
  EXPECT_EQ(Output(), kIntro + kPause + Status(60, 10) + L"\n");
}

class EnemyTurnTest : public GameTest {};

TEST_F(EnemyTurnTest, FallsBackToSlotZeroOnlyBelowZeroCartridges) {
  struct Case {
    int32_t ammo;
    Weapon* inHandAfter;
  };
  for (const Case& c : {Case{1, PatrolPistol}, Case{0, PatrolPistol},
                        Case{-1, Fists}}) {
    PatrolGuard->currentWeapon = PatrolPistol;
    PatrolPistol->ammo = c.ammo;
    Run("", [] { EnemyTurn(*PatrolGuard, *Hero); });
    EXPECT_EQ(PatrolGuard->currentWeapon, c.inHandAfter) << c.ammo;
    std::wstring out = Output();
    EXPECT_EQ(out.find(L"стреляет") != std::wstring::npos, c.ammo >= 0);
    EXPECT_EQ(out.find(L"ударить") != std::wstring::npos ||
                  out.find(L"бьёт") != std::wstring::npos,
              c.ammo < 0);
  }
}

TEST_F(EnemyTurnTest, ADeadEnemyNeitherRepliesNorPauses) {
  ZombieCellmate->health = 0;
  Run("", [] { EnemyTurn(*ZombieCellmate, *Hero); });
  EXPECT_EQ(Output(), L"");
  EXPECT_EQ(console_.pauses(), 0);
}

}  // namespace
