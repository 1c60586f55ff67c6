#include "combat/weapon_menu.h"

#include <optional>

#include "console/console.h"
#include "world/entities.h"

void ChooseWeapon(Fighter& hero) {
  ClearScreen();
  PrintLine(L"Чем хочешь вооружиться?");
  for (int32_t i = 0; i < kWeaponSlots; ++i) {
    if (Weapon* weapon = hero.weapons[i]) {
      PrintLine(weapon->slot, L") ", weapon->name);
    } else {
      PrintLine(i, L") -Пусто-");
    }
  }
  std::optional<int32_t> choice = ReadNumber();
  if (!choice) {
    // Whatever was typed instead of a number goes, so the next read starts
    // on a fresh line.
    PrintLine(L"Такого вооружения у тебя нет.");
    SkipLine();
    return;
  }
  int32_t slot = *choice;
  if (slot < 0 || slot >= kWeaponSlots) {
    PrintLine(L"Такого вооружения у тебя нет.");
  } else if (hero.weapons[slot] == nullptr) {
    PrintLine(L"Этот слот пока пуст.");
  } else {
    hero.currentWeapon = hero.weapons[slot];
    PrintLine(L"Теперь ты вооружён: ", hero.currentWeapon->name);
  }
  SkipLine();  // whatever follows the number on its line
}
