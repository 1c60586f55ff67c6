#include "combat/battle.h"

#include "combat/attacks.h"
#include "combat/spoils.h"
#include "combat/weapon_menu.h"
#include "console/console.h"
#include "world/entities.h"

namespace {

void ShowStatus(const Fighter& hero, const Fighter& enemy) {
  ClearScreen();
  PrintLine(hero.name, L": ", hero.health, L" ЕЗ\t\t", enemy.name, L": ",
            enemy.health, L" ЕЗ");
  // The option letter is a Latin a; the key that picks it is a Cyrillic а.
  PrintLine(L"a) ", hero.currentWeapon->actionLabel);
  PrintLine(L"б) Ударить ногой.");
  PrintLine(L"в) Сменить оружие.");
}

// Each key takes the rest of its line with it, so a stray character cannot
// shift every later key; Enter alone was the whole line already.
void ActOnKey(wchar_t key, Fighter& hero, Fighter& enemy) {
  switch (key) {
    case L'а':
      hero.currentWeapon->attack(hero, enemy);
      EnemyTurn(enemy, hero);
      break;
    case L'б':
      KickAttack(hero, enemy);
      EnemyTurn(enemy, hero);
      break;
    case L'в':
      // Costs no turn. The menu reads its answer (on в's own line or the
      // next) with the rest of that line and holds its last word itself:
      // the next line is the next key.
      ChooseWeapon(hero);
      return;
    default:
      PrintLine(L"Такой команды нет.");
      if (key != L'\n') SkipLine();
      Pause();  // the next pass clears the screen
      return;
  }
  SkipLine();
}

void Defeat(const Fighter& hero) {
  Pause();
  ClearScreen();
  PrintLine(hero.deathText, L"\nТы проиграл. Конец игры.");
  Pause();
  EndGame();
}

}  // namespace

void RunBattle(Fighter& hero, Fighter& enemy) {
  PrintLine(enemy.battleIntro);
  PrintLine(hero.battleIntro);
  Pause();
  if (hero.health <= 0) Defeat(hero);
  while (enemy.health > 0) {
    ShowStatus(hero, enemy);
    wchar_t key = ReadMenuKey();
    ActOnKey(key, hero, enemy);
    if (hero.health <= 0) break;
  }
  if (hero.health <= 0) Defeat(hero);
  Pause();
  ClearScreen();
  PrintLine(enemy.deathText, L"\nТы выиграл бой.");
  Pause();
  ClearScreen();
  CollectSpoils(hero, enemy);
}

void EnemyTurn(Fighter& enemy, Fighter& hero) {
  if (enemy.health <= 0) return;
  // Out of cartridges means below 0: a pistol at exactly 0 fires once more.
  if (enemy.currentWeapon->ammo < 0) enemy.currentWeapon = enemy.weapons[0];
  enemy.currentWeapon->attack(enemy, hero);
  Pause();
}
