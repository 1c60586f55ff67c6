/*
 * Drives the take, drop and look commands with whole command lines and compares what they write,
 * along with the inventory and floor slots they leave behind. The hero starts in the torture room,
 * where the key lies in floor slot 0; spare items made by Extra fill other slots. Do runs one
 * command and hands back its output, and View gives the room's bare scenery, to which a test adds
 * the item lines and replies it expects.
 */
#include <gtest/gtest.h>

#include "console/codec.h"
#include "explore/items.h"
#include "tests/game_fixture.h"
#include "world/world.h"

namespace {

class ItemsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SendEnemiesAway();
    Hero->room = TortureRoom;
  }
  void TearDown() override {
    // Only the key belongs to the world; the extra items are the test's.
    for (Item* item : extras_) delete item;
    GameTest::TearDown();
  }
  Item* Extra(const wchar_t* name) {
    // The two texts end differently: the look command closes a description with a newline, while a
    // floor text carries its own, as ShowRoom writes it with PrintText.
    extras_.push_back(new Item(name, std::wstring(L"Это ") + name,
                               std::wstring(L"Здесь лежит ") + name + L".\n"));
    return extras_.back();
  }
  std::wstring Do(void (*command)(std::u16string_view),
                  const std::wstring& line) {
    // Run tells whether the program ended, so a command that stops the game instead of returning
    // fails here.
    EXPECT_FALSE(Run("", [&] { command(ToUtf16(line)); }));
    return Output();
  }
  std::wstring View() { return Scenery(TortureRoom); }
  std::vector<Item*> extras_;
};

TEST_F(ItemsTest, TakeTheKey) {
  // The expected view has no floor line for the key, so the room must be drawn after the key has
  // left its slot.
  EXPECT_EQ(Do(TakeCommand, L"возьми ключ"), View() + L"Ты взял предмет: ключ\n");
  EXPECT_EQ(Hero->inventory[0], Key);
  EXPECT_EQ(TortureRoom->items[0], nullptr);
  EXPECT_EQ(Do(TakeCommand, L"возьми ключ"), View() + L"У тебя уже это есть.\n");
}

// Slots 0 and 2 are full, so the key must land in 1. The line says ключи, which still names the
// key because ключ is found inside it.
TEST_F(ItemsTest, TakeFillsTheLowestEmptySlot) {
  Hero->inventory[0] = Extra(L"ложка");
  Hero->inventory[2] = Extra(L"кружка");
  EXPECT_EQ(Do(TakeCommand, L"подбери ключи"), View() + L"Ты взял предмет: ключ\n");
  EXPECT_EQ(Hero->inventory[1], Key);
}

// A refused take shows the room with the key's floor line still in it, since nothing has moved.
// Neither the bare verb nor a capitalised Ключ names the key.
TEST_F(ItemsTest, TakeRefusals) {
  EXPECT_EQ(Do(TakeCommand, L"возьми"), View() + L"Здесь лежит ключ.\n"
                                                 L"Здесь этого нет.\n");
  EXPECT_EQ(Do(TakeCommand, L"возьми Ключ"), View() + L"Здесь лежит ключ.\n"
                                                      L"Здесь этого нет.\n");
  for (Item*& slot : Hero->inventory) slot = Extra(L"ложка");
  EXPECT_EQ(Do(TakeCommand, L"возьми ключ"),
            View() + L"Здесь лежит ключ.\nУ тебя нет места в инвентаре.\n");
  EXPECT_EQ(TortureRoom->items[0], Key);
}

// Each item named gets its own view and reply. The first view still lists the key; the second is
// drawn once the key is taken.
TEST_F(ItemsTest, TakeSearchesTheRoomAfterACarriedItem) {
  Hero->inventory[0] = Extra(L"ложка");
  EXPECT_EQ(Do(TakeCommand, L"возьми ложка и ключ"),
            View() + L"Здесь лежит ключ.\nУ тебя уже это есть.\n" + View() +
                L"Ты взял предмет: ключ\n");
  EXPECT_EQ(Hero->inventory[1], Key);
}

TEST_F(ItemsTest, DropWritesNoRoomView) {
  Hero->inventory[1] = Key;
  // The spoon replaces the key on the floor, so the key is only in the inventory and the drop has
  // to pass over slot 0.
  TortureRoom->items[0] = Extra(L"ложка");
  EXPECT_EQ(Do(DropCommand, L"брось ключ"), L"Ты бросил предмет: ключ\n");
  EXPECT_EQ(TortureRoom->items[1], Key);
  EXPECT_EQ(Hero->inventory[1], nullptr);
  EXPECT_EQ(Do(DropCommand, L"выброси ключ"), L"У тебя этого нет.\n");
}

TEST_F(ItemsTest, DropIntoAFullRoomKeepsTheItem) {
  TortureRoom->items[0] = Extra(L"ложка");
  TortureRoom->items[1] = Extra(L"кружка");
  TortureRoom->items[2] = Extra(L"миска");
  Hero->inventory[2] = Key;
  EXPECT_EQ(Do(DropCommand, L"брось ключ"), L"Здесь уже нет места.\n");
  EXPECT_EQ(Hero->inventory[2], Key);
}

TEST_F(ItemsTest, LookAtCarriedThenLyingItems) {
  const std::wstring key = L"На брелке надпись: \"Камера №1\".\n";
  EXPECT_EQ(Do(LookCommand, L"посмотри ключ"), key);
  Hero->inventory[0] = Extra(L"ложка");
  EXPECT_EQ(Do(LookCommand, L"погляди на ложка и ключ"),
            L"Это ложка\n" + key);
  EXPECT_EQ(Do(LookCommand, L"посмотри ложка"), L"Это ложка\n");
  EXPECT_EQ(Do(LookCommand, L"посмотри вокруг"), L"Здесь этого нет.\n");
  // Looking covers the inventory and the hero's present room, so from the cell the key in the
  // torture room is not found.
  Hero->room = HeroCell;
  EXPECT_EQ(Do(LookCommand, L"посмотри ключ"), L"Здесь этого нет.\n");
}

// Asking for a knife that is not there serves only to draw the room. The corpse name is cleared to
// keep its line out of that view.
TEST_F(ItemsTest, ADroppedItemShowsAtTheNextView) {
  Hero->inventory[0] = Key;
  TortureRoom->items[0] = nullptr;
  Hero->room = HeroCell;
  HeroCell->corpseName.clear();
  Do(DropCommand, L"брось ключ");
  EXPECT_EQ(Do(TakeCommand, L"возьми нож"),
            Scenery(HeroCell) + L"Здесь лежит ключ.\nЗдесь этого нет.\n");
}

}  // namespace
