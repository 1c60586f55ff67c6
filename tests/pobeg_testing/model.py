"""Executable model of pobeg, the oracle of the end-to-end tests.

play(input_bytes) returns the exact bytes the game writes to a piped stdout
and its exit status.  The model keeps the game's own structure (records with
shared references, the same routines in the same order) so that a transcript
can be followed line by line against the game's code.

Pipe-mode console rules:
  * output is UTF-8; input is decoded as UTF-8 (bad bytes become U+FFFD);
  * a CR directly before an LF is dropped at every kind of read;
  * ClearScreen writes a single form feed;
  * Pause writes its prompt and a line feed and reads nothing;
  * any read that meets the end of input with nothing read writes "\\n" and
    exits with status 0.

Run `python3 -m pobeg_testing.model --selfcheck` (tests/ on PYTHONPATH) to
check the model against the numbers the game's design fixes (random
sequence, first blows, picture geometry ...).
"""

import sys

from pobeg_testing.texts import (EMPTY_SLOT, LOST, MARKER, NO_DIRECTION,
                                 NO_SUCH_KEY, NO_WAY, NO_WEAPON, NOT_HERE,
                                 NOT_UNDERSTOOD, PAUSE_PROMPT, PROMPT, WON)
INT32_MIN = -(2 ** 31)
INT32_MAX = 2 ** 31 - 1


class EndOfInput(Exception):
    """A read found the input exhausted."""


class ProcessExit(Exception):
    """The game ends the process (quit word or lost battle)."""

    def __init__(self, status):
        super().__init__(status)
        self.status = status


# --------------------------------------------------------------------------
# Console
# --------------------------------------------------------------------------

class Console:
    WHITE_SPACE = " \t\n\r\v\f"
    DIGITS = "0123456789"

    def __init__(self, data):
        # CR LF plays like LF; a lone CR stays a character of its own.
        self.text = data.decode("utf-8", errors="replace").replace("\r\n", "\n")
        self.pos = 0
        self.out = []

    # output ---------------------------------------------------------------
    @staticmethod
    def _piece(p):
        if isinstance(p, bool):
            raise TypeError("a piece is a text or an integer")
        if isinstance(p, int):
            if not INT32_MIN <= p <= INT32_MAX:
                raise OverflowError("integer piece outside 32 bits: %d" % p)
            return str(p)
        if isinstance(p, str):
            return p
        raise TypeError("bad piece %r" % (p,))

    def PrintText(self, *pieces):
        self.out.append("".join(self._piece(p) for p in pieces))

    def PrintLine(self, *pieces):
        self.PrintText(*pieces)
        self.out.append("\n")

    def ClearScreen(self):
        self.out.append("\f")

    def Pause(self):
        self.out.append(PAUSE_PROMPT)
        self.out.append("\n")

    def output_bytes(self):
        return "".join(self.out).encode("utf-8")

    # input ----------------------------------------------------------------
    def _peek(self):
        return self.text[self.pos] if self.pos < len(self.text) else None

    def _take(self):
        c = self._peek()
        if c is None:
            raise EndOfInput()
        self.pos += 1
        return c

    def ReadCommandLine(self):
        if self._peek() is None:
            raise EndOfInput()
        chars = []
        while True:
            c = self._peek()
            if c is None:          # a last line without its line feed
                break
            self.pos += 1
            if c == "\n":
                break
            chars.append(c)
        return "".join(chars)

    def ReadMenuKey(self):
        return self._take()

    def ReadNumber(self):
        """The number read, or None on failure; the stopping char stays."""
        while True:
            c = self._peek()
            if c is None:
                raise EndOfInput()
            if c not in self.WHITE_SPACE:
                break
            self.pos += 1
        sign = 1
        if c in "+-":
            sign = -1 if c == "-" else 1
            self.pos += 1
        digits = []
        while True:
            c = self._peek()
            if c is None or c not in self.DIGITS:
                break
            digits.append(c)
            self.pos += 1
        if not digits:
            return None
        value = sign * int("".join(digits))
        if not INT32_MIN <= value <= INT32_MAX:
            return None
        return value

    def DiscardLine(self):
        """Drops input up to and including the next line feed."""
        while self._take() != "\n":
            pass


# --------------------------------------------------------------------------
# Records
# --------------------------------------------------------------------------

class Record:
    """Base of the entity records; a destroyed record refuses every use."""

    _gone = False

    def __getattribute__(self, attr):
        if attr not in ("_gone", "destroyed") and object.__getattribute__(self, "_gone"):
            raise RuntimeError("use of a destroyed %s" % type(self).__name__)
        return object.__getattribute__(self, attr)

    def destroy(self):
        self._gone = True

    @property
    def destroyed(self):
        return object.__getattribute__(self, "_gone")


class Weapon(Record):
    def __init__(self, name, description, actionLabel, damage, ammo, burst, slot):
        self.name = name
        self.description = description
        self.actionLabel = actionLabel
        self.damage = damage
        self.ammo = ammo
        self.burst = burst
        self.slot = slot
        # The routine follows the slot; the name matters only in slot 0.
        if slot == 0:
            self.attack = BiteAttack if name == "клыки" else PunchAttack
        elif slot == 1:
            self.attack = ShivAttack
        else:
            self.attack = GunAttack


class Fighter(Record):
    def __init__(self, world, name, battleIntro, deathText, health, skill,
                 accuracy, startingWeapon):
        self.name = name
        self.battleIntro = battleIntro
        self.deathText = deathText
        self.health = health
        self.skill = skill
        self.accuracy = accuracy
        self.weapons = [None] * 6
        self.inventory = [None] * 3
        self.room = None
        self.weapons[startingWeapon.slot] = startingWeapon
        self.currentWeapon = startingWeapon
        # After the starting weapon: slot 0 always ends up holding the fists.
        self.weapons[0] = world.Fists


class Item(Record):
    def __init__(self, name, description, floorText):
        self.name = name
        self.description = description
        self.floorText = floorText
        self.state = 0


NORTH, SOUTH, EAST, WEST = 0, 1, 2, 3


class Room(Record):
    def __init__(self, title, description, picture):
        self.title = title
        self.description = description
        self.picture = picture
        self.isOpen = True
        self.occupant = None
        self.corpseName = ""
        self.items = [None] * 3
        self.exits = [None] * 4


def PlaceOccupant(fighter, room):
    fighter.room = room
    room.occupant = fighter
    room.corpseName = fighter.name


# --------------------------------------------------------------------------
# Floor-plan pictures
# --------------------------------------------------------------------------

T = "\t"


def S(n):
    return " " * n


def D(n):
    return "-" * n


BASE_PLAN = [
    T + " +" + D(43) + "+",
    T + " |" + S(6) + T + S(29) + "|",
    T + " +" + D(3) + S(2) + D(3) + "+" + D(8) + "+" + S(8) + T + T + S(5) + "|",
    T + " |" + S(1) + T + S(2) + "|" + T + S(3) + "|" + "=" * 8 + "+" + D(7) + "+"
    + T + S(5) + "|",
    T + " |" + T + S(2) + "|" + T + S(3) + "|" + "=" * 8 + "|" + T + S(4) + "|"
    + S(8) + "|",
    "+" + D(26) + "+" + S(8) + "|" + T + S(4) + "|" + S(8) + "|",
    "|" + S(3) + T + T + S(20) + "|" + S(7) + "|" + S(8) + "|",
    "+" + D(12) + "__" + D(7) + S(2) + D(3) + "+" + D(3) + S(2) + D(3) + "+" + T
    + S(4) + "+" + D(3) + S(2) + D(3) + "+",
    S(9) + "|" + S(8) + "|" + S(8) + "|" + S(8) + "|" + S(17),
    T + " |" + T + S(2) + "|" + T + S(3) + "|" + T + S(4) + "|" + S(17),
    T + " +" + D(8) + "+" + D(8) + "+" + D(8) + "+" + S(17),
]

# room reference -> (line number from 1, marked line, marker screen column)
MARKED_LINES = {
    "GratingCorridor": (7, "|" + MARKER + T + S(20) + "|" + S(7) + "|" + S(8) + "|", 2),
    "DraughtyCorridorWest": (7, "|" + S(9) + MARKER + S(18) + "|" + S(7) + "|" + S(8) + "|", 11),
    "DraughtyCorridorEast": (7, "|" + S(3) + T + T + S(3) + MARKER + S(9) + "|" + S(7) + "|"
                             + S(8) + "|", 20),
    "StairsUpCorridor": (7, "|" + S(3) + T + T + S(3) + T + S(4) + MARKER + "|" + S(7) + "|"
                         + S(8) + "|", 29),
    "HeroCell": (9, S(9) + "|" + S(8) + "|" + MARKER + "|" + S(8) + "|" + S(17), 20),
    "SecondCell": (9, S(9) + "|" + S(8) + "|" + S(8) + "|" + MARKER + "|" + S(17), 29),
    "StairsDownCorridor": (2, T + " |" + S(6) + T + S(4) + MARKER + S(17) + "|", 29),
    "BloodCorridor": (2, T + " |" + MARKER + T + S(29) + "|", 11),
    "LampCorridor": (2, T + " |" + S(6) + T + S(21) + MARKER + "|", 46),
    "TortureRoom": (4, T + " |" + MARKER + "|" + T + S(3) + "|" + "=" * 8 + "+" + D(7) + "+"
                    + T + S(5) + "|", 11),
    "ExitRoom": (5, T + " |" + T + S(2) + "|" + T + S(3) + "|" + "=" * 8 + "|" + T + S(4) + "|"
                 + MARKER + "|", 46),
}


def picture_of(room_ref):
    if room_ref == "LockedCell":
        return ""
    number, line, _ = MARKED_LINES[room_ref]
    lines = list(BASE_PLAN)
    lines[number - 1] = line
    return "".join(l + "\n" for l in lines)


# --------------------------------------------------------------------------
# Attack routines (free functions; a weapon keeps a reference to one)
# --------------------------------------------------------------------------

def DamageRoll(game, r):
    d = game.NextRandom() % r
    if d <= 1:
        d += r // 2
    return d


def _melee(game, attacker, defender, r, hit1, hit2, miss1, miss2):
    margin = attacker.skill - defender.skill
    if margin < 1:
        margin = 1
    hit_roll = game.NextRandom() % margin
    damage = DamageRoll(game, r)
    con = game.con
    if hit_roll != 0:
        con.PrintLine(attacker.name, hit1, defender.name, hit2, damage, " единиц урона.")
        defender.health -= damage
    else:
        con.PrintLine(attacker.name, miss1, defender.name, miss2)


def PunchAttack(game, attacker, defender):
    _melee(game, attacker, defender, attacker.currentWeapon.damage,
           " бьёт ", "а кулаком и наносит ему ",
           " пытается ударить ", "а, но тот блокирует удар.")


def BiteAttack(game, attacker, defender):
    _melee(game, attacker, defender, attacker.currentWeapon.damage,
           " кусает ", "а и наносит ему ",
           " пытается укусить ", "а, но тот отбрасывает его от себя.")


def ShivAttack(game, attacker, defender):
    _melee(game, attacker, defender, attacker.currentWeapon.damage,
           " бьёт ", "а заточкой и наносит ему ",
           " пытается ударить ", "а заточкой, но тот блокирует удар.")


def KickAttack(game, attacker, defender):
    _melee(game, attacker, defender, 4,
           " бьёт ", "а ногой и наносит ему ",
           " пытается ударить ", "а ногой, но тот блокирует удар.")


def GunAttack(game, attacker, defender):
    weapon = attacker.currentWeapon
    hit_roll = game.NextRandom() % attacker.accuracy
    damage = DamageRoll(game, weapon.damage)
    if weapon.burst:
        shot, cartridges = " выпускает очередь из ", 5
    else:
        shot, cartridges = " стреляет из ", 1
    con = game.con
    if hit_roll != 0:
        con.PrintLine(attacker.name, shot, weapon.name, "а в ", defender.name,
                      "а и наносит ему ", damage, " единиц урона.")
        defender.health -= damage
        weapon.ammo -= cartridges
    else:
        con.PrintLine(attacker.name, shot, weapon.name, "а в ", defender.name,
                      "а, но промахивается.")


# --------------------------------------------------------------------------
# The game: world, exploration, combat
# --------------------------------------------------------------------------

ROOM_ORDER = [
    ("GratingCorridor", "Коридор.", "Дальнейший путь блокирует решётка."),
    ("DraughtyCorridorWest", "Коридор.", "Воздух здесь гуляет по стенам."),
    ("DraughtyCorridorEast", "Коридор.", "Воздух здесь гуляет по стенам"),
    ("StairsUpCorridor", "Коридор.", "Здесь лестница, ведущая наверх"),
    ("LockedCell", "", ""),
    ("HeroCell", "Камера.", "Здесь ты гнил последние три недели."),
    ("SecondCell", "Камера.", "Здесь темно и сыро, как и в твоей камере."),
    ("StairsDownCorridor", "Коридор.", "Здесь лестница, ведущая вниз."),
    ("BloodCorridor", "Коридор.", "Здесь чувствуется слабый запах крови..."),
    ("LampCorridor", "Коридор.", "Лампа на стене постоянно искрит и мигает."),
    ("TortureRoom", "Пыточная.",
     "На полу видны плохо затёртые кровавые пятна. Вонь чувствуется даже в коридоре."),
    ("ExitRoom", "Выход в другой корпус.", "В глаза сразу бросается металлическая дверь."),
]

EXIT_ASSIGNMENTS = [
    ("GratingCorridor", EAST, "DraughtyCorridorWest"),
    ("DraughtyCorridorWest", WEST, "GratingCorridor"),
    ("DraughtyCorridorWest", SOUTH, "LockedCell"),
    ("LockedCell", NORTH, "DraughtyCorridorWest"),
    ("DraughtyCorridorWest", EAST, "DraughtyCorridorEast"),
    ("DraughtyCorridorEast", WEST, "DraughtyCorridorWest"),
    ("DraughtyCorridorEast", SOUTH, "HeroCell"),
    ("HeroCell", NORTH, "DraughtyCorridorEast"),
    ("DraughtyCorridorEast", EAST, "StairsUpCorridor"),
    ("StairsUpCorridor", WEST, "DraughtyCorridorEast"),
    ("StairsUpCorridor", SOUTH, "SecondCell"),
    ("SecondCell", NORTH, "StairsUpCorridor"),
    ("StairsUpCorridor", NORTH, "StairsDownCorridor"),
    ("StairsDownCorridor", SOUTH, "StairsUpCorridor"),
    ("StairsDownCorridor", WEST, "BloodCorridor"),
    ("BloodCorridor", EAST, "StairsDownCorridor"),
    ("StairsDownCorridor", EAST, "LampCorridor"),
    ("LampCorridor", WEST, "StairsDownCorridor"),
    ("BloodCorridor", SOUTH, "TortureRoom"),
    ("TortureRoom", NORTH, "BloodCorridor"),
    ("LampCorridor", SOUTH, "ExitRoom"),
    ("ExitRoom", NORTH, "LampCorridor"),
]

DIRECTIONS = [
    (NORTH, ["вперед", "вперёд", "верх", "север"]),
    (SOUTH, ["назад", "вниз", "юг"]),
    (EAST, ["право", "восток"]),
    (WEST, ["лево", "запад"]),
]


def ContainsAny(line, words):
    assert 1 <= len(words) <= 4 and all(words)
    for w in words:
        if w in line:
            return True
    return False


class Game:
    def __init__(self, console, help_text=None):
        self.con = console
        self.help_text = help_text
        self.randomState = 1

    # random source -----------------------------------------------------
    def NextRandom(self):
        self.randomState = (self.randomState * 214013 + 2531011) % 2 ** 32
        return (self.randomState >> 16) & 0x7FFF

    # world -------------------------------------------------------------
    def BuildWorld(self):
        self.Fists = Weapon("кулаки", "Хороший способ лишить кого-нибудь зубов",
                            "ударить кулаком", 4, 0, False, 0)
        self.BuildWeapons()
        self.BuildEnemies()
        self.BuildRooms()
        self.PlaceKey()
        self.BuildHero(self.HeroCell)

    def BuildWeapons(self):
        self.Shiv = Weapon(
            "заточка",
            "Эту заточку из ложки тайком от охранников сделал твой сокамерник.",
            "Ударить заточкой", 6, 0, False, 1)
        self.PatrolPistol = Weapon("парабеллум", "Простой и надёжный пистолет.",
                                   "Выстрелить из парабеллума", 10, 10, False, 2)
        self.SleeperPistol = Weapon("парабеллум", "", "", 10, 10, False, 2)
        self.DoorPistol = Weapon("парабеллум", "", "", 10, 10, False, 2)

    def BuildEnemies(self):
        self.ZombieCellmate = Fighter(
            self, "Зомби-сокамерник",
            "Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.",
            "Мощный удар отбрасывает зомби к стене и он, кашляя кровью, сползает на пол."
            " Он\nбольше не шевелится.",
            10, 2, 3, self.Shiv)
        self.PatrolGuard = Fighter(
            self, "Охранник",
            "Тебя замечает обходящий коридор охранник. Он кричит: \"Halt,\nHaeftling!\""
            " и хватается за кобуру.",
            "Охранник падает ничком, дёргается несколько раз в предсмертных судорогах\n"
            "и замирает навсегда.",
            15, 4, 6, self.PatrolPistol)
        self.SleepingGuard = Fighter(
            self, "Охранник",
            "Прикорнувший на стуле охранник вскидывается, услышав твои шаги. Он\n"
            "сразу же выхватывает пистолет.",
            "Охранник падает на спину, раскинув руки. Из его рта вытекает струйка крови.",
            15, 4, 6, self.SleeperPistol)
        self.DoorGuard = Fighter(
            self, "Охранник",
            "Охранник, стоящий у двери, на мгновение теряется, увидев тебя, но\n"
            "затем с криком бросается в атаку.",
            "Охранник хрипит и падает на тебя. Ты отталкиваешь его от себя, ожидая подвоха.\n"
            "Но никакого подвоха нет - враг уже мёртв.",
            15, 4, 6, self.DoorPistol)

    def BuildRooms(self):
        for ref, title, description in ROOM_ORDER:
            setattr(self, ref, Room(title, description, picture_of(ref)))
        for ref, direction, neighbour in EXIT_ASSIGNMENTS:
            getattr(self, ref).exits[direction] = getattr(self, neighbour)
        self.LockedCell.isOpen = False
        PlaceOccupant(self.ZombieCellmate, self.HeroCell)
        PlaceOccupant(self.PatrolGuard, self.DraughtyCorridorEast)
        PlaceOccupant(self.SleepingGuard, self.BloodCorridor)
        PlaceOccupant(self.DoorGuard, self.LampCorridor)

    def PlaceKey(self):
        self.Key = Item("ключ", "На брелке надпись: \"Камера №1\".", "Здесь лежит ключ.\n")
        self.TortureRoom.items[0] = self.Key

    def BuildHero(self, startRoom):
        self.Hero = Fighter(
            self, "Сторвен", "Сторвен готовится к бою.",
            "Не выдержав ранений, Сторвен, захлёбываясь кровью, падает на пол.",
            60, 10, 10, self.Fists)
        self.Hero.room = startRoom

    # command loop --------------------------------------------------------
    def RunCommandLoop(self):
        self.ShowRoom(self.Hero)
        while True:
            self.con.PrintText(PROMPT)
            line = self.con.ReadCommandLine()
            self.con.PrintLine()
            self.DispatchCommand(line)

    def DispatchCommand(self, line):
        handled = False
        if ContainsAny(line, ["возьми", "подбери"]):
            self.TakeCommand(line)
            handled = True
        if ContainsAny(line, ["брось", "выброси"]):
            self.DropCommand(line)
            handled = True
        if ContainsAny(line, ["посмотри", "погляди"]):
            self.LookCommand(line)
            handled = True
        if ContainsAny(line, ["иди"]):
            self.GoCommand(line)
            handled = True
        if ContainsAny(line, ["help", "помощь", "справка"]):
            if self.help_text is None:
                raise ValueError("a help line needs the help text")
            self.con.PrintLine(self.help_text)
            handled = True
        if ContainsAny(line, ["выход", "выйди"]):
            raise ProcessExit(0)
        if not handled:
            self.ShowRoom(self.Hero)
            self.con.PrintLine(NOT_UNDERSTOOD)

    # room view -------------------------------------------------------------
    def ShowRoom(self, hero):
        con = self.con
        con.ClearScreen()
        room = hero.room
        con.PrintLine(room.picture)
        con.PrintLine(room.title)
        con.PrintLine(room.description)
        if room.occupant is not None:
            self.RunBattle(hero, room.occupant)
        elif room.corpseName != "":
            con.PrintLine("Здесь лежит труп: ", room.corpseName)
        for i in range(3):
            item = hero.room.items[i]
            if item is not None:
                con.PrintText(item.floorText)

    # movement --------------------------------------------------------------
    def GoCommand(self, line):
        hero = self.Hero
        matched = False
        for slot, words in DIRECTIONS:
            if not ContainsAny(line, words):
                continue
            matched = True
            neighbour = hero.room.exits[slot]
            if neighbour is None:
                self.ShowRoom(hero)
                self.con.PrintLine(NO_WAY)
            elif not neighbour.isOpen:
                self.ShowRoom(hero)
                self.con.PrintLine("Не могу - дверь заперта.")
            else:
                hero.room = neighbour
                self.ShowRoom(hero)
        if not matched:
            self.ShowRoom(hero)
            self.con.PrintLine(NO_DIRECTION)

    # item commands -----------------------------------------------------------
    def TakeCommand(self, line):
        hero = self.Hero
        carried_named = False
        for item in hero.inventory:
            if item is not None and ContainsAny(line, [item.name]):
                self.ShowRoom(hero)
                self.con.PrintLine("У тебя уже это есть.")
                carried_named = True
                break
        room = hero.room
        for i in range(3):
            item = room.items[i]
            if item is None or not ContainsAny(line, [item.name]):
                continue
            free = next((k for k in range(3) if hero.inventory[k] is None), None)
            if free is None:
                self.ShowRoom(hero)
                self.con.PrintLine("У тебя нет места в инвентаре.")
                return
            hero.inventory[free] = item
            room.items[i] = None
            self.ShowRoom(hero)
            self.con.PrintLine("Ты взял предмет: ", item.name)
            return
        if not carried_named:
            self.ShowRoom(hero)
            self.con.PrintLine(NOT_HERE)

    def DropCommand(self, line):
        hero = self.Hero
        for i in range(3):
            item = hero.inventory[i]
            if item is None or not ContainsAny(line, [item.name]):
                continue
            room = hero.room
            free = next((k for k in range(3) if room.items[k] is None), None)
            if free is None:
                self.con.PrintLine("Здесь уже нет места.")
                return
            self.con.PrintLine("Ты бросил предмет: ", item.name)
            room.items[free] = item
            hero.inventory[i] = None
            return
        self.con.PrintLine("У тебя этого нет.")

    def LookCommand(self, line):
        hero = self.Hero
        carried_named = False
        for item in hero.inventory:
            if item is not None and ContainsAny(line, [item.name]):
                self.con.PrintLine(item.description)
                carried_named = True
                break
        for item in hero.room.items:
            if item is not None and ContainsAny(line, [item.name]):
                self.con.PrintLine(item.description)
                return
        if not carried_named:
            self.con.PrintLine(NOT_HERE)

    # battle ------------------------------------------------------------------
    def RunBattle(self, hero, enemy):
        con = self.con
        con.PrintLine(enemy.battleIntro)
        con.PrintLine(hero.battleIntro)
        con.Pause()
        if hero.health > 0:
            while enemy.health > 0:
                con.ClearScreen()
                con.PrintLine(hero.name, ": ", hero.health, " ЕЗ\t\t",
                              enemy.name, ": ", enemy.health, " ЕЗ")
                con.PrintLine("a) ", hero.currentWeapon.actionLabel)
                con.PrintLine("б) Ударить ногой.")
                con.PrintLine("в) Сменить оружие.")
                key = con.ReadMenuKey()
                if key == "\u0430":
                    hero.currentWeapon.attack(self, hero, enemy)
                    self.EnemyTurn(enemy, hero)
                elif key == "\u0431":
                    KickAttack(self, hero, enemy)
                    self.EnemyTurn(enemy, hero)
                elif key == "\u0432":
                    # The menu drops its answer's line and waits for a key
                    # itself; the next key follows at once.
                    self.ChooseWeapon(hero)
                else:
                    con.PrintLine(NO_SUCH_KEY)
                    if key != "\n":
                        con.DiscardLine()
                    con.Pause()
                if key in ("\u0430", "\u0431"):
                    con.DiscardLine()
                if hero.health <= 0:
                    break
        if hero.health > 0:
            con.Pause()
            con.ClearScreen()
            con.PrintLine(enemy.deathText, "\n" + WON)
            con.Pause()
            con.ClearScreen()
            self.CollectSpoils(hero, enemy)
            return
        con.Pause()
        con.ClearScreen()
        con.PrintLine(hero.deathText, "\n" + LOST)
        con.Pause()
        raise ProcessExit(0)

    def EnemyTurn(self, enemy, hero):
        if enemy.health <= 0:
            return
        if enemy.currentWeapon.ammo < 0:
            enemy.currentWeapon = enemy.weapons[0]
        enemy.currentWeapon.attack(self, enemy, hero)
        self.con.Pause()

    def ChooseWeapon(self, hero):
        con = self.con
        con.ClearScreen()
        con.PrintLine("Чем хочешь вооружиться?")
        for i in range(6):
            w = hero.weapons[i]
            if w is not None:
                con.PrintLine(w.slot, ") ", w.name)
            else:
                con.PrintLine(i, ") -Пусто-")
        n = con.ReadNumber()
        if n is None or n < 0 or n > 5:
            con.PrintLine(NO_WEAPON)
        elif hero.weapons[n] is None:
            con.PrintLine(EMPTY_SLOT)
        else:
            hero.currentWeapon = hero.weapons[n]
            con.PrintLine("Теперь ты вооружён: ", hero.currentWeapon.name)
        # The rest of the answer's line (all of it when it was no number),
        # then the answer stays until a key.
        con.DiscardLine()
        con.Pause()

    def CollectSpoils(self, hero, enemy):
        con = self.con
        w = enemy.currentWeapon
        s = w.slot
        if hero.weapons[s] is None:
            hero.weapons[s] = w
            con.PrintLine("Ты забрал с тела ", enemy.name, "а: ", w.name)
            enemy.weapons[s] = None
            enemy.currentWeapon = None
        elif w.ammo <= 0:
            # Nothing to take; a count below 0 counts as an empty magazine.
            pass
        else:
            hero.weapons[s].ammo += w.ammo
            con.PrintLine("Ты забрал с тела ", enemy.name, "а ", w.ammo,
                          " патронов для ", w.name, "а")
            enemy.weapons[s] = None
            w.destroy()
            enemy.currentWeapon = None
        enemy.destroy()
        hero.room.occupant = None
        con.Pause()
        self.ShowRoom(hero)


def run_game(input_bytes, help_text=None, console=None):
    """Plays one game; returns (console, game, exit status). |console| is
    the class of the console, Console or one of its own."""
    con = (console or Console)(input_bytes)
    game = Game(con, help_text)
    try:
        game.BuildWorld()
        game.RunCommandLoop()
    except EndOfInput:
        con.PrintLine()
        status = 0
    except ProcessExit as e:
        status = e.status
    return con, game, status


def play(input_bytes, help_text=None):
    """The bytes the game writes to stdout for this input, and its exit status.

    help_text is the text of the help command (without a final line feed);
    a help line in the input needs it.
    """
    con, _, status = run_game(input_bytes, help_text)
    return con.output_bytes(), status


class Transcribed(Console):
    """Notes the output written before each input line the game reads."""

    def __init__(self, data):
        self.lines = []   # (output before it, the line, where it starts)
        super().__init__(data)

    @property
    def pos(self):
        return self._pos

    @pos.setter
    def pos(self, value):
        old = getattr(self, "_pos", 0)
        if value > old and (old == 0 or self.text[old - 1] == "\n"):
            end = self.text.find("\n", old)
            line = self.text[old:] if end < 0 else self.text[old:end + 1]
            self.lines.append(("".join(self.out), line, old))
        self._pos = value


def transcript(input_bytes, help_text=None):
    """What --transcript keeps of a game through a pipe: its output, with
    each input line where the game starts reading it."""
    con, _, _ = run_game(input_bytes, help_text, Transcribed)
    kept, done = "", 0
    for before, line, _ in con.lines:
        kept += before[done:] + line
        done = len(before)
    return kept + "".join(con.out)[done:]


# --------------------------------------------------------------------------
# Self-check
# --------------------------------------------------------------------------

DRAWN_PLAN = [
    "         +-------------------------------------------+",
    "         |                                           |",
    "         +---  ---+--------+                         |",
    "         |        |        |========+-------+        |",
    "         |        |        |========|       |        |",
    "+--------------------------+        |       |        |",
    "|                                   |       |        |",
    "+------------__-------  ---+---  ---+       +---  ---+",
    "         |        |        |        |                 ",
    "         |        |        |        |                 ",
    "         +--------+--------+--------+                 ",
]

BASE_LINE_LENGTHS = [47, 40, 37, 37, 36, 52, 44, 52, 54, 35, 47]

MARKED_FACTS = {  # marked line length, whole picture length
    "GratingCorridor": (48, 496),
    "DraughtyCorridorWest": (54, 502),
    "DraughtyCorridorEast": (44, 492),
    "StairsUpCorridor": (40, 488),
    "HeroCell": (54, 492),
    "SecondCell": (54, 492),
    "StairsDownCorridor": (40, 492),
    "BloodCorridor": (42, 494),
    "LampCorridor": (40, 492),
    "TortureRoom": (41, 496),
    "ExitRoom": (36, 492),
}


def expand(line):
    """The line as a console with tab stops every 8 columns shows it."""
    out = ""
    for c in line:
        out += " " * (8 - len(out) % 8) if c == "\t" else c
    return out


def _check(cond, what):
    if not cond:
        raise AssertionError(what)


def selfcheck():
    checks = 0

    def check(cond, what):
        nonlocal checks
        _check(cond, what)
        checks += 1

    # random source
    g = Game(Console(b""))
    seq = [g.NextRandom() for _ in range(6)]
    check(seq == [41, 18467, 6334, 26500, 19169, 15724], "NextRandom: %r" % seq)

    # damage roll: range 1 always 0, ranges 2 and 3 give 1 or 2, 4 gives 2 or 3
    for r, allowed in ((1, {0}), (2, {1, 2}), (3, {1, 2}), (4, {2, 3}),
                       (6, {2, 3, 4, 5}), (10, set(range(2, 10)))):
        g = Game(Console(b""))
        seen = {DamageRoll(g, r) for _ in range(2000)}
        check(seen == allowed, "damage roll range %d gives %r" % (r, seen))

    # attack routine choice
    for name, slot, routine in (("клыки", 0, BiteAttack), ("клыки", 1, ShivAttack),
                                ("клыки", 2, GunAttack), ("Клыки", 0, PunchAttack),
                                ("клыки ", 0, PunchAttack), ("клык", 0, PunchAttack),
                                ("x", 6, GunAttack), ("x", 100, GunAttack),
                                ("x", -1, GunAttack), ("кулаки", 0, PunchAttack)):
        check(Weapon(name, "", "", 4, 0, False, slot).attack is routine,
              "routine of %r in slot %d" % (name, slot))

    # fighter construction
    g = Game(Console(b""))
    g.Fists = Weapon("кулаки", "", "", 4, 0, False, 0)
    f = Fighter(g, "f", "", "", 1, 1, 1, g.Fists)
    check(f.weapons[0] is g.Fists and f.currentWeapon is g.Fists
          and f.weapons[1:] == [None] * 5 and f.inventory == [None] * 3,
          "fighter with the fists")
    shiv = Weapon("s", "", "", 6, 0, False, 1)
    f = Fighter(g, "f", "", "", 1, 1, 1, shiv)
    check(f.weapons[0] is g.Fists and f.weapons[1] is shiv and f.currentWeapon is shiv,
          "fighter with a slot-1 weapon")
    teeth = Weapon("клыки", "", "", 4, 0, False, 0)
    f = Fighter(g, "f", "", "", 1, 1, 1, teeth)
    check(f.currentWeapon is teeth and f.weapons[0] is g.Fists
          and teeth not in f.weapons, "fighter with a slot-0 weapon other than the fists")
    r = Room("t", "d", "p")
    check(r.isOpen and r.corpseName == "" and r.occupant is None
          and r.items == [None] * 3 and r.exits == [None] * 4, "new room")
    PlaceOccupant(f, r)
    check(r.occupant is f and f.room is r and r.corpseName == "f", "PlaceOccupant")
    f.destroy()
    check(r.corpseName == "f" and f.destroyed, "corpse name survives the enemy")

    # burst weapon hitting with 3 cartridges left is left at -2
    g = Game(Console(b""))
    g.Fists = Weapon("кулаки", "", "", 4, 0, False, 0)
    gun = Weapon("автомат", "", "", 10, 3, True, 3)
    a = Fighter(g, "A", "", "", 10, 1, 10, gun)
    d = Fighter(g, "D", "", "", 50, 1, 1, g.Fists)
    gun.attack(g, a, d)                      # draw 41 % 10 = 1: a hit
    check(gun.ammo == -2 and d.health < 50, "burst hit with 3 cartridges")
    check("".join(g.con.out).startswith("A выпускает очередь из автомата в Dа и наносит ему "),
          "burst line")

    # pictures
    check(len("".join(l + "\n" for l in BASE_PLAN)) == 492, "base plan length")
    for i, line in enumerate(BASE_PLAN):
        check(len(line) == BASE_LINE_LENGTHS[i], "base line %d length" % (i + 1))
        check(expand(line) == DRAWN_PLAN[i], "base line %d drawing" % (i + 1))
    for ref, (number, line, column) in MARKED_LINES.items():
        pic = picture_of(ref)
        line_len, pic_len = MARKED_FACTS[ref]
        check(len(line) == line_len, "%s marked line length" % ref)
        check(len(pic) == pic_len, "%s picture length %d" % (ref, len(pic)))
        check(pic.endswith("\n") and pic.count("\n") == 11, "%s picture lines" % ref)
        lines = pic.split("\n")[:-1]
        for k, l in enumerate(lines):
            check(len(expand(l)) == 54, "%s line %d is 54 columns" % (ref, k + 1))
            want = DRAWN_PLAN[k]
            if k == number - 1:
                c = column - 1
                check(want[c:c + 8] == " " * 8, "%s marker over blanks" % ref)
                want = want[:c] + MARKER + want[c + 8:]
            check(expand(l) == want, "%s line %d on screen" % (ref, k + 1))
    check(picture_of("LockedCell") == "", "locked cell picture")

    # world
    _, game, _ = run_game(b"")
    h = game.Hero
    check(h.health == 60 and h.skill == 10 and h.accuracy == 10
          and h.currentWeapon is game.Fists and h.weapons[0] is game.Fists
          and h.weapons[1:] == [None] * 5 and h.inventory == [None] * 3, "hero")
    check(h.room is game.HeroCell and game.HeroCell.occupant is game.ZombieCellmate, "start")
    fighters = [game.ZombieCellmate, game.PatrolGuard, game.SleepingGuard, game.DoorGuard, h]
    check(all(f.weapons[0] is game.Fists for f in fighters), "shared fists")
    rooms = [getattr(game, ref) for ref, _, _ in ROOM_ORDER]
    opposite = {NORTH: SOUTH, SOUTH: NORTH, EAST: WEST, WEST: EAST}
    links = 0
    for room in rooms:
        for d_, n in enumerate(room.exits):
            if n is not None:
                links += 1
                check(n.exits[opposite[d_]] is room, "two-way link")
    check(links == 22, "22 exits")
    check([r_ for r_ in rooms if not r_.isOpen] == [game.LockedCell], "one locked room")
    seen, todo = {id(h.room)}, [h.room]
    while todo:
        for n in todo.pop().exits:
            if n is not None and n.isOpen and id(n) not in seen:
                seen.add(id(n))
                todo.append(n)
    check(len(seen) == 11, "eleven reachable rooms")
    check(game.TortureRoom.items[0] is game.Key, "key placed")

    # the opening: first room view, first punch deals 3, zombie misses
    out, status = play("а\n".encode())
    text = out.decode()
    first_view = ("\f" + picture_of("HeroCell") + "\n" + "Камера.\n"
                  "Здесь ты гнил последние три недели.\n"
                  "Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.\n"
                  "Сторвен готовится к бою.\n" + PAUSE_PROMPT + "\n"
                  "\fСторвен: 60 ЕЗ\t\tЗомби-сокамерник: 10 ЕЗ\n"
                  "a) ударить кулаком\nб) Ударить ногой.\nв) Сменить оружие.\n"
                  "Сторвен бьёт Зомби-сокамерника кулаком и наносит ему 3 единиц урона.\n"
                  "Зомби-сокамерник пытается ударить Сторвена заточкой, но тот блокирует удар.\n"
                  + PAUSE_PROMPT + "\n"
                  "\fСторвен: 60 ЕЗ\t\tЗомби-сокамерник: 7 ЕЗ\n")
    check(text.startswith(first_view), "opening transcript")
    check(text.endswith("в) Сменить оружие.\n\n") and status == 0, "end of input at a key")
    out_kick, _ = play("б\n".encode())
    check("Сторвен бьёт Зомби-сокамерника ногой и наносит ему 3 единиц урона." in out_kick.decode(),
          "a kick gives the same first outcome")

    # console reads
    c = Console(b"  3\n")
    check(c.ReadNumber() == 3 and c._peek() == "\n", "ReadNumber leaves the line feed")
    for data, want in ((b"-1\n", -1), (b"+2\n", 2), (b"x\n", None), (b"-\n", None),
                       (b"99999999999\n", None), (b"2147483647\n", 2147483647),
                       (b"-2147483648\n", -2147483648), (b"2147483648\n", None),
                       (b"\n\t 007x", 7)):
        check(Console(data).ReadNumber() == want, "ReadNumber %r" % data)
    c = Console(b"a\r\nb\r\r\n")
    check([c.ReadMenuKey() for _ in range(5)] == ["a", "\n", "b", "\r", "\n"], "CR LF")
    c = Console(b"last")
    check(c.ReadCommandLine() == "last", "last line without line feed")
    try:
        c.ReadCommandLine()
        check(False, "end of input after the last line")
    except EndOfInput:
        pass

    # one won battle moves the very weapon record and keeps the hand
    con, game, _ = run_game("а\n".encode() * 8)
    h = game.Hero
    check(h.weapons[1] is game.Shiv and h.currentWeapon is game.Fists, "shiv looted")
    check(game.HeroCell.occupant is None and game.ZombieCellmate.destroyed
          and not game.Shiv.destroyed and not game.Fists.destroyed, "spoils destruction")
    check("Ты забрал с тела Зомби-сокамерника: заточка\n" in "".join(con.out), "spoils line")
    check("Здесь лежит труп: Зомби-сокамерник\n" in "".join(con.out), "corpse line")

    # spoils when the hero's slot is already filled
    for ammo, line in ((5, "Ты забрал с тела Охранника 5 патронов для парабеллума\n"),
                       (0, ""), (-1, "")):
        con, game, _ = run_game(b"")
        h = game.Hero
        h.weapons[2] = game.PatrolPistol
        game.PatrolPistol.ammo = 4
        game.SleeperPistol.ammo = ammo
        h.room = game.BloodCorridor
        con.out = []
        game.CollectSpoils(h, game.SleepingGuard)
        text = "".join(con.out)
        check(text.startswith(line + PAUSE_PROMPT + "\n\f"), "spoils with %d cartridges" % ammo)
        check(game.PatrolPistol.ammo == 4 + max(ammo, 0), "cartridges added (%d)" % ammo)
        check(game.SleeperPistol.destroyed == (ammo > 0), "pistol destroyed (%d)" % ammo)
        check(game.SleepingGuard.destroyed and game.BloodCorridor.occupant is None
              and "Здесь лежит труп: Охранник\n" in text, "enemy removed (%d)" % ammo)
    # a weapon taken whole keeps even a count below 0
    con, game, _ = run_game(b"")
    game.PatrolPistol.ammo = -1
    game.Hero.room = game.DraughtyCorridorEast
    game.CollectSpoils(game.Hero, game.PatrolGuard)
    check(game.Hero.weapons[2] is game.PatrolPistol and game.PatrolPistol.ammo == -1
          and game.Hero.currentWeapon is game.Fists, "pistol taken whole")

    # end of input at the reads that skip or discard
    for data in (b" \n\t", b""):
        try:
            Console(data).ReadNumber()
            check(False, "ReadNumber at end of input")
        except EndOfInput:
            pass
    out, status = play("в\n-".encode())
    check(out.decode().endswith("5) -Пусто-\nТакого вооружения у тебя нет.\n\n") and status == 0,
          "end of input while dropping a bad answer")

    # weapon menu answers at the start of a game
    # (each with its pause, the next line read as the next key)
    pause = PAUSE_PROMPT + "\n"
    out, _ = play("в\n0\n\nв\n6\nв 1\n".encode())
    text = out.decode()
    status = "\fСторвен: 60 ЕЗ\t\tЗомби-сокамерник: 10 ЕЗ\na) ударить кулаком\n" \
             "б) Ударить ногой.\nв) Сменить оружие.\n"
    menu = "\fЧем хочешь вооружиться?\n0) кулаки\n1) -Пусто-\n2) -Пусто-\n" \
           "3) -Пусто-\n4) -Пусто-\n5) -Пусто-\n"
    check(text.endswith(status + menu + "Теперь ты вооружён: кулаки\n" + pause
                        + status + "Такой команды нет.\n" + pause
                        + status + menu + "Такого вооружения у тебя нет.\n" + pause
                        + status + menu + "Этот слот пока пуст.\n" + pause
                        + status + "\n"), "menu answers and their pauses")
    # an unknown key and the rest of its line, then its pause
    out, _ = play("xyz\n".encode())
    check(out.decode().endswith(status + "Такой команды нет.\n" + pause + status + "\n"),
          "unknown key")

    print("model self-check: %d checks passed" % checks)


if __name__ == "__main__":
    if sys.argv[1:] == ["--selfcheck"]:
        selfcheck()
    elif len(sys.argv) == 1:
        # Plays the game on stdin, like the real binary in pipe mode.
        data, status = play(sys.stdin.buffer.read())
        sys.stdout.buffer.write(data)
        sys.exit(status)
    else:
        sys.exit("usage: python3 -m pobeg_testing.model [--selfcheck] < input")
