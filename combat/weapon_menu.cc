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
  if (!choice || *choice < 0 || *choice >= kWeaponSlots) {
    PrintLine(L"Такого вооружения у тебя нет.");
  } else if (hero.weapons[*choice] == nullptr) {
    PrintLine(L"Этот слот пока пуст.");
  } else {
    hero.currentWeapon = hero.weapons[*choice];
    PrintLine(L"Теперь ты вооружён: ", hero.currentWeapon->name);
  }
  // Whatever follows the answer on its line goes (all of it when it was no
  // number), so the next read starts on a fresh line; the answer stays on
  // the screen until a key.
  SkipLine();
  Pause();
}
