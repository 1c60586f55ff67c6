/*
 * Feeds typed answers to the weapon menu and checks the reply, the weapon then in hand and how
 * much input is left over. The fixture arms the hero so that slots 0 to 2 are filled and 3 to 5
 * empty, and its helper strips the list, the same for every answer, so that the tests compare only
 * what follows it. Input that runs out inside the menu is tested apart, since it ends the game.
 */
#include "combat/weapon_menu.h"

#include <gtest/gtest.h>

#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

// Empty slots are listed too; a filled line takes its number from the weapon's own slot field, an
// empty one from the loop index.
const std::wstring kList = kCls +
                           L"Чем хочешь вооружиться?\n0) кулаки\n1) заточка\n"
                           L"2) парабеллум\n3) -Пусто-\n4) -Пусто-\n"
                           L"5) -Пусто-\n";

class WeaponMenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Hero->weapons[1] = Shiv;
    Hero->weapons[2] = PatrolPistol;
    Hero->currentWeapon = Shiv;
  }
  // The menu's answer to |input|, and what it left unread.
  std::wstring Choose(const std::string& input) {
    // False here means the menu returned normally; input must therefore hold a whole line, or the
    // game ends while the rest of it is skipped.
    EXPECT_FALSE(Run(input, [] { ChooseWeapon(*Hero); }));
    std::wstring out = Output();
    EXPECT_EQ(out.substr(0, kList.size()), kList);
    return out.substr(kList.size());
  }
};

TEST_F(WeaponMenuTest, AnswersAndTheWeaponInHand) {
  struct Case {
    const char* input;
    std::wstring answer;
    // The address of the world's pointer, so the weapon is looked up at the comparison.
    Weapon** inHand;
  };
  // 5 is the last slot and 6 the first number refused; 99999999999 does not fit in 32 bits and is
  // refused like a word.
  const Case cases[] = {
      {"2\n", L"Теперь ты вооружён: парабеллум\n", &PatrolPistol},
      {"0\n", L"Теперь ты вооружён: кулаки\n", &Fists},
      {"1\n", L"Теперь ты вооружён: заточка\n", &Shiv},  // already in hand
      {" 3\n", L"Этот слот пока пуст.\n", &Shiv},
      {"5\n", L"Этот слот пока пуст.\n", &Shiv},
      {"6\n", L"Такого вооружения у тебя нет.\n", &Shiv},
      {"-1\n", L"Такого вооружения у тебя нет.\n", &Shiv},
      {"100\n", L"Такого вооружения у тебя нет.\n", &Shiv},
      {"x\n", L"Такого вооружения у тебя нет.\n", &Shiv},
      {"-\n", L"Такого вооружения у тебя нет.\n", &Shiv},
      {"99999999999\n", L"Такого вооружения у тебя нет.\n", &Shiv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // One world serves all the cases, so the hand is reset; otherwise a refused answer would be
    // judged by an earlier choice.
    Hero->currentWeapon = Shiv;
    // The answer stays on the screen until a key.
    EXPECT_EQ(Choose(c.input), c.answer + kPause);
    EXPECT_EQ(Hero->currentWeapon, *c.inHand);
    EXPECT_EQ(console_.unread(), 0u);
    EXPECT_EQ(console_.pauses(), 1);
  }
}

TEST_F(WeaponMenuTest, AnAnswerTakesItsWholeLine) {
  struct Case {
    const char* input;
    Weapon** inHand;
  };
  // The number ends at the first character that cannot belong to it, so "2x" and "2 3" both choose
  // 2, while a line that starts with a word is refused even with a 2 further on.
  const Case cases[] = {{"2\nб", &PatrolPistol},  {"2x\nб", &PatrolPistol},
                        {"2  \nб", &PatrolPistol}, {"2 3\nб", &PatrolPistol},
                        {"два 2\nб", &Shiv}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Hero->currentWeapon = Shiv;
    Choose(c.input);
    // Unread input is counted in bytes, and this letter takes two in UTF-8.
    EXPECT_EQ(console_.unread(), 2u);  // only "б" is still to come
    EXPECT_EQ(Hero->currentWeapon, *c.inHand);
  }
}

TEST_F(WeaponMenuTest, TheWeaponTakenIsTheVeryRecordInTheSlot) {
  // The menu does not look at ammo, so an overdrawn weapon can still be taken in hand.
  PatrolPistol->ammo = -3;
  Choose("2\n");
  EXPECT_EQ(Hero->currentWeapon, Hero->weapons[2]);
  EXPECT_EQ(Hero->currentWeapon->ammo, -3);
}

TEST_F(WeaponMenuTest, EndOfInputInTheMenuEndsTheGame) {
  const std::wstring refused = L"Такого вооружения у тебя нет.\n";
  struct Case {
    const char* input;
    std::wstring end;  // after the list: the last words, then one line feed
  };
  // Blank lines are skipped in search of a number, so the first two cases end with no reply. In
  // the others the reply is printed before the rest of the line is skipped, and the end is met
  // there, ahead of the pause.
  const Case cases[] = {
      {"", L"\n"},
      {"  \n\t", L"\n"},
      {"x", refused + L"\n"},  // while the rest of the line is discarded
      {"-", refused + L"\n"},
      {"2", L"Теперь ты вооружён: парабеллум\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_TRUE(Run(c.input, [] { ChooseWeapon(*Hero); }));
    EXPECT_EQ(Output(), kList + c.end);
    EXPECT_EQ(console_.status(), 0);
  }
}

}  // namespace
