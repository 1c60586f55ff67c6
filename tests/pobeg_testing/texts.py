"""The game's own texts that the tests and benchmarks look for, each written
once. Lines are given without their line end: a pipe ends them with "\\n", a
terminal shows "\\r\\n"."""

# The command loop and the pauses.
PROMPT = "Введи команду (help для справки)------> "
PAUSE_PROMPT = "Для продолжения нажмите любую клавишу . . . "
NOT_UNDERSTOOD = "Не могу понять команду. Перефразируй её."

# The room view and the floor plan.
MARKER = "ТЫ ЗДЕСЬ"
GUARD = "Тебя замечает обходящий коридор охранник."

# Movement and the items.
NO_WAY = "Дальше некуда идти."
LOCKED = "Не могу - дверь заперта."
NO_DIRECTION = "Не знаю я такого направления для ходьбы."
NOT_HERE = "Здесь этого нет."
NOT_CARRIED = "У тебя этого нет."
CARRIED = "У тебя уже это есть."

# The battle: its menu with the fists in hand, and every answer it gives.
MENU_FISTS = "a) ударить кулаком\nб) Ударить ногой.\nв) Сменить оружие."
MENU_LAST = MENU_FISTS.rsplit("\n", 1)[1]
NO_SUCH_KEY = "Такой команды нет."
NO_WEAPON = "Такого вооружения у тебя нет."
EMPTY_SLOT = "Этот слот пока пуст."
WON = "Ты выиграл бой."
LOST = "Ты проиграл. Конец игры."

# The offer of a kept game at the start.
OFFER_KEPT = "Прошлая игра записана, её можно продолжить."
OFFER_KEYS = "Enter — продолжить её, н — новая игра (эта станет предыдущей)."
OFFER_HINT = "Нажмите Enter или н."

# The error stream: arguments, the journal, the state folder's files.
REFUSED_ARGUMENT = 'pobeg: неизвестный аргумент "%s" (справка: pobeg --help)'
TWICE = "pobeg: %s указан дважды (справка: pobeg --help)"
FAREWELL = "pobeg: игра записана, продолжить её: pobeg --continue"
# A message too long for a line goes on below, indented under its text.
DETAIL = ":\n       "
NOT_KEPT = "pobeg: журнал игры не пишется, игра идёт без него" + DETAIL
KEPT_NO_MORE = "больше не пишется"
NOT_CONTINUED = ("pobeg: игру не продолжить: журнал игры не пишется, журналы не "
                 "тронуты" + DETAIL)
NOT_READ = "pobeg: не могу прочитать журнал" + DETAIL
NO_TRANSCRIPT = "pobeg: не могу открыть файл записи" + DETAIL
LINK = "это символьная ссылка"
NOT_REGULAR = "это не обычный файл"
