/*
 * Creates, links and frees the records of the game, which the rest of the program reaches through
 * global pointers. BuildWorld runs the builders in order of need: fists before any fighter,
 * weapons before their holders, enemies before the rooms they are placed in, and rooms before the
 * key and the hero. The records point at each other but free nothing themselves, so ownership
 * rests with the globals. Tables of the globals' addresses let the destroying functions find a
 * global and set it to null, which marks a record as gone.
 */
#include "world/world.h"

#include "world/pictures.h"

Weapon* Fists = nullptr;
Weapon* Shiv = nullptr;
Weapon* PatrolPistol = nullptr;
Weapon* SleeperPistol = nullptr;
Weapon* DoorPistol = nullptr;

Fighter* ZombieCellmate = nullptr;
Fighter* PatrolGuard = nullptr;
Fighter* SleepingGuard = nullptr;
Fighter* DoorGuard = nullptr;
Fighter* Hero = nullptr;

Room* GratingCorridor = nullptr;
Room* DraughtyCorridorWest = nullptr;
Room* DraughtyCorridorEast = nullptr;
Room* StairsUpCorridor = nullptr;
Room* LockedCell = nullptr;
Room* HeroCell = nullptr;
Room* SecondCell = nullptr;
Room* StairsDownCorridor = nullptr;
Room* BloodCorridor = nullptr;
Room* LampCorridor = nullptr;
Room* TortureRoom = nullptr;
Room* ExitRoom = nullptr;

Item* Key = nullptr;

namespace {

// Holds the addresses of the globals, not their values, which are null until BuildWorld runs and
// change later. A weapon, fighter or room missing from its table would not be freed by
// ReleaseWorld.
Weapon** const kWeapons[] = {&Fists, &Shiv, &PatrolPistol, &SleeperPistol,
                             &DoorPistol};
Fighter** const kFighters[] = {&ZombieCellmate, &PatrolGuard, &SleepingGuard,
                               &DoorGuard, &Hero};
Room** const kRooms[] = {
    &GratingCorridor,    &DraughtyCorridorWest, &DraughtyCorridorEast,
    &StairsUpCorridor,   &LockedCell,           &HeroCell,
    &SecondCell,         &StairsDownCorridor,   &BloodCorridor,
    &LampCorridor,       &TortureRoom,          &ExitRoom};

const wchar_t kGuard[] = L"Охранник";
const wchar_t kPistol[] = L"парабеллум";
const wchar_t kCorridor[] = L"Коридор.";
const wchar_t kCell[] = L"Камера.";

// Guards differ only in their texts and pistol. The pistol must be built already, as the Fighter
// constructor reads its slot.
Fighter* NewGuard(const wchar_t* battleIntro, const wchar_t* deathText,
                  Weapon* pistol) {
  return new Fighter(kGuard, battleIntro, deathText, 15, 4, 6, pistol);
}

// Sets one direction only; the way back takes a second call.
void Link(Room* room, Direction exit, Room* neighbour) {
  room->exits[exit] = neighbour;
}

// Each guard gets a pistol record of its own. Cartridges are counted in the record and
// DestroyWeapon deletes it, so a shared pistol would tie the guards together.
void BuildWeapons() {
  Shiv = new Weapon(
      L"заточка",
      L"Эту заточку из ложки тайком от охранников сделал твой сокамерник.",
      L"Ударить заточкой", 6, 0, false, 1);
  PatrolPistol = new Weapon(kPistol, L"Простой и надёжный пистолет.",
                            L"Выстрелить из парабеллума", 10, 10, false, 2);
  SleeperPistol = new Weapon(kPistol, L"", L"", 10, 10, false, 2);
  DoorPistol = new Weapon(kPistol, L"", L"", 10, 10, false, 2);
}

void BuildEnemies() {
  ZombieCellmate = new Fighter(
      L"Зомби-сокамерник",
      L"Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.",
      L"Мощный удар отбрасывает зомби к стене и он, кашляя кровью, сползает "
      L"на пол. Он\nбольше не шевелится.",
      10, 2, 3, Shiv);
  PatrolGuard = NewGuard(
      L"Тебя замечает обходящий коридор охранник. Он кричит: \"Halt,\n"
      L"Haeftling!\" и хватается за кобуру.",
      L"Охранник падает ничком, дёргается несколько раз в предсмертных "
      L"судорогах\nи замирает навсегда.",
      PatrolPistol);
  SleepingGuard = NewGuard(
      L"Прикорнувший на стуле охранник вскидывается, услышав твои шаги. Он\n"
      L"сразу же выхватывает пистолет.",
      L"Охранник падает на спину, раскинув руки. Из его рта вытекает струйка "
      L"крови.",
      SleeperPistol);
  DoorGuard = NewGuard(
      L"Охранник, стоящий у двери, на мгновение теряется, увидев тебя, но\n"
      L"затем с криком бросается в атаку.",
      L"Охранник хрипит и падает на тебя. Ты отталкиваешь его от себя, ожидая "
      L"подвоха.\nНо никакого подвоха нет - враг уже мёртв.",
      DoorPistol);
}

void BuildRooms() {
  // All rooms are created before the first Link, which stores the current value of the neighbour's
  // global; a room linked too early would be stored as null.
  GratingCorridor = new Room(kCorridor, L"Дальнейший путь блокирует решётка.",
                             FloorPlan(kGratingCorridorPlan));
  DraughtyCorridorWest =
      new Room(kCorridor, L"Воздух здесь гуляет по стенам.",
               FloorPlan(kDraughtyCorridorWestPlan));
  DraughtyCorridorEast =
      new Room(kCorridor, L"Воздух здесь гуляет по стенам",
               FloorPlan(kDraughtyCorridorEastPlan));
  StairsUpCorridor = new Room(kCorridor, L"Здесь лестница, ведущая наверх",
                              FloorPlan(kStairsUpCorridorPlan));
  LockedCell = new Room(L"", L"", L"");
  HeroCell = new Room(kCell, L"Здесь ты гнил последние три недели.",
                      FloorPlan(kHeroCellPlan));
  SecondCell = new Room(kCell, L"Здесь темно и сыро, как и в твоей камере.",
                        FloorPlan(kSecondCellPlan));
  StairsDownCorridor = new Room(kCorridor, L"Здесь лестница, ведущая вниз.",
                                FloorPlan(kStairsDownCorridorPlan));
  BloodCorridor =
      new Room(kCorridor, L"Здесь чувствуется слабый запах крови...",
               FloorPlan(kBloodCorridorPlan));
  LampCorridor =
      new Room(kCorridor, L"Лампа на стене постоянно искрит и мигает.",
               FloorPlan(kLampCorridorPlan));
  TortureRoom = new Room(L"Пыточная.",
                         L"На полу видны плохо затёртые кровавые пятна. Вонь "
                         L"чувствуется даже в коридоре.",
                         FloorPlan(kTortureRoomPlan));
  ExitRoom = new Room(L"Выход в другой корпус.",
                      L"В глаза сразу бросается металлическая дверь.",
                      FloorPlan(kExitRoomPlan));

  // The links come in pairs, one for each way: East from GratingCorridor is answered by West from
  // DraughtyCorridorWest. They must also agree with the floor plans, where east is to the right
  // and north is up.
  Link(GratingCorridor, East, DraughtyCorridorWest);
  Link(DraughtyCorridorWest, West, GratingCorridor);
  Link(DraughtyCorridorWest, South, LockedCell);
  Link(LockedCell, North, DraughtyCorridorWest);
  Link(DraughtyCorridorWest, East, DraughtyCorridorEast);
  Link(DraughtyCorridorEast, West, DraughtyCorridorWest);
  Link(DraughtyCorridorEast, South, HeroCell);
  Link(HeroCell, North, DraughtyCorridorEast);
  Link(DraughtyCorridorEast, East, StairsUpCorridor);
  Link(StairsUpCorridor, West, DraughtyCorridorEast);
  Link(StairsUpCorridor, South, SecondCell);
  Link(SecondCell, North, StairsUpCorridor);
  Link(StairsUpCorridor, North, StairsDownCorridor);
  Link(StairsDownCorridor, South, StairsUpCorridor);
  Link(StairsDownCorridor, West, BloodCorridor);
  Link(BloodCorridor, East, StairsDownCorridor);
  Link(StairsDownCorridor, East, LampCorridor);
  Link(LampCorridor, West, StairsDownCorridor);
  Link(BloodCorridor, South, TortureRoom);
  Link(TortureRoom, North, BloodCorridor);
  Link(LampCorridor, South, ExitRoom);
  Link(ExitRoom, North, LampCorridor);

  // The cell is linked like other rooms; this flag alone marks it as locked.
  LockedCell->isOpen = false;

  // Reads both the fighter and the room, so the enemies must exist by now.
  PlaceOccupant(ZombieCellmate, HeroCell);
  PlaceOccupant(PatrolGuard, DraughtyCorridorEast);
  PlaceOccupant(SleepingGuard, BloodCorridor);
  PlaceOccupant(DoorGuard, LampCorridor);
}

void PlaceKey() {
  Key = new Item(L"ключ", L"На брелке надпись: \"Камера №1\".",
                 L"Здесь лежит ключ.\n");
  // The room only refers to the key; ReleaseWorld frees it through the global.
  TortureRoom->items[0] = Key;
}

void BuildHero(Room* startRoom) {
  Hero = new Fighter(
      L"Сторвен", L"Сторвен готовится к бою.",
      L"Не выдержав ранений, Сторвен, захлёбываясь кровью, падает на пол.", 60,
      10, 10, Fists);
  // Only the hero's side is set. PlaceOccupant would overwrite the occupant of the start room,
  // which is ZombieCellmate, and the corpse name prepared for it.
  Hero->room = startRoom;
}

}  // namespace

// Expects no living world: the globals are overwritten without freeing what they pointed to, so
// ReleaseWorld has to come before a rebuild.
void BuildWorld() {
  // Must come first: the Fighter constructor copies this pointer into slot 0, and a null copied
  // there would not be corrected later.
  Fists = new Weapon(L"кулаки", L"Хороший способ лишить кого-нибудь зубов",
                     L"ударить кулаком", 4, 0, false, 0);
  BuildWeapons();
  BuildEnemies();
  BuildRooms();
  PlaceKey();
  BuildHero(HeroCell);
}

// The argument is a copy of the pointer, so the matching global has to be looked up by address and
// cleared. Pointers held in a fighter's slots or hand are left as they are, and the caller must
// drop them. A weapon outside the table is still deleted, and null does nothing.
void DestroyWeapon(Weapon* weapon) {
  for (Weapon** reference : kWeapons) {
    if (*reference == weapon) *reference = nullptr;
  }
  delete weapon;
}

// Clears the global in the same way, but the room's |occupant| still points to the deleted fighter
// until the caller resets it. The fighter's weapons live on and can be used or destroyed
// separately.
void DestroyFighter(Fighter* fighter) {
  for (Fighter** reference : kFighters) {
    if (*reference == fighter) *reference = nullptr;
  }
  delete fighter;
}

// Records destroyed earlier have null globals, and deleting null does nothing, so nothing is freed
// twice and a second call is harmless. The order of the groups is free, because no record follows
// its pointers when it is deleted.
void ReleaseWorld() {
  for (Weapon** reference : kWeapons) {
    delete *reference;
    *reference = nullptr;
  }
  for (Fighter** reference : kFighters) {
    delete *reference;
    *reference = nullptr;
  }
  for (Room** reference : kRooms) {
    delete *reference;
    *reference = nullptr;
  }
  // The key is the only item, so it is released by itself rather than through a table.
  delete Key;
  Key = nullptr;
}
