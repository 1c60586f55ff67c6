#include "session/kept_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/random.h"
#include "console/codec.h"
#include "explore/commands.h"
#include "tests/game_fixture.h"
#include "world/entities.h"
#include "world/world.h"

namespace {

const std::string kGuardWon = kWinOpening + "иди вперёд\n" + "а\nа\nа\nа\nа\nа\nа\n";

class KeptGameTest : public GameTest {
 protected:
  // |strongZombie| makes the opening battle one the hero loses, which the
  // real one never is.
  bool Find(const std::string& journal, KeptGame* kept, std::string* err,
            bool strongZombie = false) {
    calls_.clear();
    // As a process starts: no world yet, the random sequence at its start.
    ReleaseWorld();
    RestartRandom();
    return FindKeptGame(
        journal,
        [this, strongZombie] {
          calls_ += "g";
          BuildWorld();
          if (strongZombie) {
            ZombieCellmate->health = 1000;
            ZombieCellmate->skill = 1000;
            Hero->health = 5;
          }
          RunCommandLoop();
        },
        [this] {
          calls_ += "f";
          ReleaseWorld();
          RestartRandom();
        },
        kept, err);
  }

  std::string calls_;  // g: a game played, f: the world forgotten
};

// Where a kept game stands is where the same game, played on the journal as
// it is taken up, stands: the hero's room and health, and a battle going
// on. It waits at a pause when one came after its last line began.
TEST_F(KeptGameTest, TellsWhereTheGameTakenUpStands) {
  struct Case {
    const char* what;
    std::string journal;
    std::string takenUp;
    bool inBattle;
    bool atPause;
  };
  const std::string toSleeper = kGuardWon + "иди направо\nиди вперед\n";
  // Kicks lose the battle against the sleeping guard: the shortest
  // journal that does.
  std::string lost = toSleeper + "иди налево\n";
  for (int i = 0; i < 30; ++i) {
    lost += "б\n";
    KeptGame kept;
    std::string err;
    ASSERT_TRUE(Find(lost, &kept, &err)) << "the battle is not lost";
    if (kept.journal.size() < lost.size()) break;
  }
  const std::vector<Case> cases = {
      {"nothing typed", "", "", true, false},
      {"Enter, no key of the battle", "\n", "\n", true, true},
      {"a punch in the opening battle", "а\n", "а\n", true, true},
      {"the opening battle won", kWinOpening, kWinOpening, false, true},
      {"into the guard's room", kWinOpening + "иди вперёд\n",
       kWinOpening + "иди вперёд\n", true, true},
      {"in the weapon menu", kWinOpening + "иди вперёд\nв\n",
       kWinOpening + "иди вперёд\nв\n", true, false},
      {"at a prompt", kGuardWon + "иди налево\n", kGuardWon + "иди налево\n",
       false, false},
      {"quit after a battle won", kGuardWon + "иди к выходу\n", kGuardWon,
       false, true},
      {"quit at a prompt", kGuardWon + "иди налево\nвыход\n",
       kGuardWon + "иди налево\n", false, false},
      {"a lost battle", lost, toSleeper, false, false},
      {"a last line cut short", kGuardWon + "иди нале",
       kGuardWon, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeptGame kept;
    kept.cut = true;
    std::string err;
    ASSERT_TRUE(Find(c.journal, &kept, &err));
    EXPECT_EQ(calls_.back(), 'f');
    EXPECT_EQ(calls_.find("gg"), std::string::npos) << "a world played twice";
    EXPECT_EQ(Hero, nullptr);  // forgotten
    EXPECT_EQ(kept.journal, c.takenUp);
    EXPECT_EQ(kept.cut, !c.journal.empty() && c.journal.back() != '\n');
    EXPECT_EQ(kept.inBattle, c.inBattle);
    EXPECT_EQ(kept.atPause, c.atPause);

    StartFreshGame(console_);
    Play(c.takenUp);
    EXPECT_EQ(console_.unread(), 0u) << "the game taken up has ended";
    EXPECT_EQ(kept.room, Hero->room->title);
    EXPECT_EQ(kept.health, Hero->health);
    const Fighter* enemy = Hero->room->occupant;
    EXPECT_EQ(enemy != nullptr && enemy->health > 0, c.inBattle);
  }
  // The opening battle lost: a new game, its battle about to begin.
  std::string lostOpening;
  KeptGame kept;
  std::string err;
  for (int i = 0; i < 30; ++i) {
    lostOpening += "б\n";
    ASSERT_TRUE(Find(lostOpening, &kept, &err, true));
    if (kept.journal.empty()) break;
  }
  EXPECT_EQ(kept.journal, "");
  EXPECT_EQ(kept.room, L"Камера.");
  EXPECT_EQ(kept.health, 5);
  EXPECT_TRUE(kept.inBattle);
  EXPECT_FALSE(kept.atPause);
  EXPECT_EQ(calls_.back(), 'f');
  EXPECT_EQ(calls_.find("gg"), std::string::npos) << "a world played twice";
}

// A journal that is no input of this game is not taken up, and says why.
TEST_F(KeptGameTest, RefusesWhatIsNoJournalOfThisGame) {
  const std::string cases[] = {"а\n\xff\n", kWinOpening + "выход\nиди вперед\n"};
  for (const std::string& journal : cases) {
    KeptGame kept;
    std::string err;
    EXPECT_FALSE(Find(journal, &kept, &err)) << journal;
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(IsUtf8(err));
    if (!calls_.empty()) {
      EXPECT_EQ(calls_.back(), 'f') << journal;
      EXPECT_EQ(Hero, nullptr);
    }
  }
}

// The offer names where the game stands and both keys, in lines that fit
// 80 columns in every room, whatever the health.
TEST_F(KeptGameTest, TheOfferFitsEightyColumns) {
  for (Room* room : {GratingCorridor, HeroCell, TortureRoom, ExitRoom}) {
    for (int32_t health : {0, 60, INT32_MIN}) {
      KeptGame kept;
      kept.room = room->title;
      kept.health = health;
      kept.inBattle = true;
      std::wstring offer = KeptGameOffer(kept);
      std::wstring line = KeptGameLine(kept);
      EXPECT_NE(offer.find(line), std::wstring::npos);
      EXPECT_NE(line.find(room->title), std::wstring::npos);
      EXPECT_NE(line.find(std::to_wstring(health)), std::wstring::npos);
      EXPECT_NE(offer.find(L"Enter"), std::wstring::npos);
      EXPECT_NE(offer.find(L"н "), std::wstring::npos);
      offer += std::wstring(kKeptGameKeys) + L"\n";
      size_t start = 0;
      for (size_t end; (end = offer.find(L'\n', start)) != std::wstring::npos;
           start = end + 1) {
        EXPECT_LE(end - start, 80u) << offer.substr(start, end - start);
      }
      EXPECT_EQ(start, offer.size()) << "the offer ends with a line feed";
      kept.inBattle = false;
      EXPECT_NE(KeptGameLine(kept), line) << "a battle is told";
    }
  }
}

// The offer waits for a key that answers it: Enter continues, н or n in
// either case starts anew; any other key is told once which keys answer,
// and Ctrl-D or the end of input leave with the farewell, changing nothing.
TEST_F(KeptGameTest, TheOfferWaitsForAnAnswer) {
  struct Case {
    std::string keys;
    bool ends;
    KeptGameAnswer answer;
    bool told;
  };
  const Case cases[] = {
      {"\n", false, KeptGameAnswer::kContinue, false},
      {"\r", false, KeptGameAnswer::kContinue, false},
      {"н", false, KeptGameAnswer::kNewGame, false},
      {"Н", false, KeptGameAnswer::kNewGame, false},
      {"n", false, KeptGameAnswer::kNewGame, false},
      {"N", false, KeptGameAnswer::kNewGame, false},
      {"x\n", false, KeptGameAnswer::kContinue, true},
      {std::string("\0\n", 2), false, KeptGameAnswer::kContinue, true},
      {"а б\x1b" "0Дн", false, KeptGameAnswer::kNewGame, true},
      {"\x04", true, KeptGameAnswer::kContinue, false},
      {"", true, KeptGameAnswer::kContinue, false},
      {"yy\x04\n", true, KeptGameAnswer::kContinue, true},
  };
  const std::wstring farewell = L"прощай";
  KeptGame kept;
  kept.room = L"Коридор.";
  kept.health = 47;
  const std::wstring offer = KeptGameOffer(kept);
  const std::wstring told = std::wstring(kKeptGameKeys) + L"\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    for (bool plain : {false, true}) {
      KeptGameAnswer answer = KeptGameAnswer::kContinue;
      bool ended = Run(c.keys, [&] {
        EXPECT_EQ(console_.signalLine(), L"");
        answer = OfferKeptGame(kept, plain, farewell);
      });
      EXPECT_EQ(ended, c.ends);
      std::wstring out = Output();
      EXPECT_EQ(out, (plain ? L"\n" : kCls) + offer + (c.told ? told : L""));
      if (c.ends) {
        EXPECT_EQ(console_.status(), 0);
        EXPECT_EQ(console_.errors(), farewell + L"\n");
        EXPECT_EQ(console_.signalLine(), farewell);
      } else {
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(console_.errors(), L"");
        EXPECT_EQ(console_.signalLine(), L"") << "nothing kept is said";
      }
    }
  }
}

}  // namespace
