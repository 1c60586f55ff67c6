#include "session/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "combat/random.h"
#include "explore/commands.h"
#include "tests/game_fixture.h"
#include "world/entities.h"
#include "world/world.h"

namespace {

class ReplayTest : public GameTest {
 protected:
  // Replays |journal| on a fresh game; |strongZombie| makes the opening
  // battle one the hero loses, which the real one never is.
  ReplayCheck Check(const std::string& journal, bool strongZombie = false) {
    return CheckReplay(journal, [strongZombie] {
      StartFreshWorld();
      if (strongZombie) {
        ZombieCellmate->health = 1000;
        ZombieCellmate->skill = 1000;  // as it is, it always misses
        Hero->health = 5;
      }
      RunCommandLoop();
    });
  }

  // The shortest journal of |before| and then |line| repeated that ends the
  // game; fails when twenty lines do not.
  std::string UntilTheEnd(const std::string& before, const std::string& line,
                          bool strongZombie = false) {
    std::string journal = before;
    for (int i = 0; i < 100; ++i) {
      journal += line;
      ReplayCheck check = Check(journal, strongZombie);
      EXPECT_FALSE(check.endsEarly);
      if (check.ended) return journal;
    }
    ADD_FAILURE() << "the game does not end: " << before;
    return journal;
  }
};

// Where a game is taken up again depends on how it ended: before the line
// that quit, before the command line that led into a lost battle, or just
// where the input stopped.
TEST_F(ReplayTest, HowTheGameEndedSaysWhereItResumes) {
  const std::string opening = kWinOpening;
  const std::string toGuard = opening + "иди вперёд\n";

  const std::string guardWon = toGuard + "а\nа\nа\nа\nа\nа\nа\n";
  ReplayCheck quit = Check(guardWon + "иди к выходу\n");
  EXPECT_TRUE(quit.ended);
  EXPECT_EQ(quit.lastCommandLine, guardWon.size());

  // A command line that leads into a battle and quits after it: the whole
  // line goes, battle and all.
  std::string through = opening + "иди вперёд и выйди\n";
  std::string won = UntilTheEnd(through, "а\n");
  ReplayCheck quitAfterBattle = Check(won);
  EXPECT_TRUE(quitAfterBattle.ended);
  EXPECT_EQ(quitAfterBattle.lastCommandLine, opening.size());

  // A lost opening battle: a new game.
  std::string lostOpening = UntilTheEnd("", "б\n", true);
  EXPECT_EQ(Check(lostOpening, true).lastCommandLine, 0u);

  // Kicks lose the battle against the sleeping guard; the game resumes
  // before the step into the blood corridor.
  std::string toSleeper = guardWon + "иди направо\nиди вперед\n";
  std::string lost = UntilTheEnd(toSleeper + "иди налево\n", "б\n");
  ReplayCheck defeat = Check(lost);
  EXPECT_TRUE(defeat.ended);
  EXPECT_EQ(defeat.lastCommandLine, toSleeper.size());

  // The end of input, mid-battle or at a prompt: nothing is dropped.
  for (const std::string& stopped :
       {std::string(), toGuard + "а\n", toGuard + "в\n", toGuard + "в\n1\n",
        opening + "иди наза"}) {
    ReplayCheck check = Check(stopped);
    EXPECT_FALSE(check.ended) << stopped;
    EXPECT_FALSE(check.endsEarly) << stopped;
  }

  // A journal that goes on after its game ended cannot be its input.
  EXPECT_TRUE(Check(opening + "выход\nиди вперед\n").endsEarly);
  EXPECT_TRUE(Check(lost + "б\n").endsEarly);
}

// A kill or a full disk mid-write leaves a last line without its line feed,
// perhaps inside a character: that line goes, the lines before it stay.
// Bytes that are not UTF-8 anywhere else are no journal of this game.
TEST(KeepWholeLinesTest, DropsOnlyALastLineCutShort) {
  struct Case {
    std::string journal;
    bool kept;
    std::string lines;  // what is left when kept
    bool cut;
  };
  const Case cases[] = {
      {"", true, "", false},
      {"а\nиди вперёд\n", true, "а\nиди вперёд\n", false},
      {"а\nиди впе", true, "а\n", true},
      {"иди", true, "", true},
      {"а\n\n", true, "а\n\n", false},
      // A character cut after each of its bytes but the last.
      {"а\nиди \xd0", true, "а\n", true},
      {"а\n\xe0\xa4", true, "а\n", true},
      {"а\n\xf0\x9f\x98", true, "а\n", true},
      {"\xf0", true, "", true},
      // Bad bytes elsewhere, or bytes that no more bytes could mend.
      {"а\nab\xff", false, "", false},
      {"а\n\xc1", false, "", false},
      {"а\n\xd0\xd0", false, "", false},
      {"а\nab\xff" "cd", false, "", false},
      {"\xff\nа\n", false, "", false},
      {"\xd0\nа", false, "", false},
      {"а\n\x80\x80\x80\x80", false, "", false},
      {"\x80", false, "", false},
      {"\x80\x80\x80", false, "", false},
      {"\xd0\x80\x80", false, "", false},
      {"а\n\xed\xa0\x80\n", false, "", false},
  };
  for (const Case& c : cases) {
    std::string journal = c.journal;
    bool cut = !c.cut;
    EXPECT_EQ(KeepWholeLines(journal, cut), c.kept) << c.journal;
    if (c.kept) {
      EXPECT_EQ(journal, c.lines) << c.journal;
      EXPECT_EQ(cut, c.cut) << c.journal;
    }
  }
}

// The game once read one more line after each answer of the weapon menu and
// dropped it, whatever it held (Enter, as it asked for, or anything else).
// A journal of those days now reads that line as a battle key of no option:
// refused, with nothing drawn and nothing changed, so the game it holds is
// the one the player played.
TEST_F(ReplayTest, AJournalOfTheEarlierWeaponMenuPlaysTheSameGame) {
  struct State {
    std::wstring screen;  // since the last clear
    int32_t health;
    int32_t guardHealth;
    int32_t inHand;  // the slot
    std::wstring room;
    int32_t pistolAmmo;
    int32_t nextRandom;
    bool ended;
  };
  auto play = [this](const std::string& journal) {
    EXPECT_FALSE(Check(journal).endsEarly);
    StartFreshGame(console_);
    Play(journal);
    std::wstring out = Output();
    State state{out.substr(out.rfind(L'\f')),
                Hero->health,
                Hero->room == DraughtyCorridorEast &&
                        DraughtyCorridorEast->occupant != nullptr
                    ? DraughtyCorridorEast->occupant->health
                    : 0,
                Hero->currentWeapon->slot,
                Hero->room->title,
                PatrolPistol->ammo,
                NextRandom(),
                console_.ended()};
    return state;
  };
  auto game = [](const std::string& goAhead) {
    return "в\n0\n" + goAhead + kWinOpening + "иди вперёд\nв\n1\n" + goAhead +
           "а\nб\nв\n7\n" + goAhead + "в\n2\n" + goAhead + "а\nа\nа\n" +
           "иди налево\n";
  };
  const State now = play(game(""));
  EXPECT_EQ(now.inHand, 1);  // the shiv: slot 2 was still empty
  EXPECT_EQ(now.room, DraughtyCorridorWest->title);
  for (const char* goAhead : {"\n", "ок\n", "x y\n", "1\n"}) {
    SCOPED_TRACE(goAhead);
    const State old = play(game(goAhead));
    EXPECT_EQ(old.screen, now.screen);
    EXPECT_EQ(old.health, now.health);
    EXPECT_EQ(old.guardHealth, now.guardHealth);
    EXPECT_EQ(old.inHand, now.inHand);
    EXPECT_EQ(old.room, now.room);
    EXPECT_EQ(old.pistolAmmo, now.pistolAmmo);
    EXPECT_EQ(old.nextRandom, now.nextRandom);
    EXPECT_EQ(old.ended, now.ended);
  }
}

}  // namespace
