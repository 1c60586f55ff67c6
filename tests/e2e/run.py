#!/usr/bin/env python3
"""End-to-end tests of pobeg: the binary against the executable model.

Usage:
    python3 run.py PATH_TO_POBEG VERSION
                                     run every case against the binary, and
                                     its arguments (VERSION: what --version
                                     must name)
    python3 run.py --model-only      only check the cases against the model

Each case feeds its input bytes to the binary through a pipe and compares the
whole of stdout, byte for byte, and the exit status with model.play().  Every
case runs twice, under LC_ALL=C.UTF-8 and under LC_ALL=C, and both runs must
give the model's bytes.

Each case also states a few facts about its own transcript (battles won, the
message that must appear ...).  They are checked on the model's output first,
so a case that no longer does what its name says fails loudly instead of
quietly testing something else.
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True   # keep the source tree clean

import model  # noqa: E402

TIMEOUT = 10
LOCALES = ("C.UTF-8", "C")
WON = "Ты выиграл бой."
LOST = "Ты проиграл. Конец игры."
PROMPT_END = model.PROMPT + "\n"

# Stands for the help text, whose wording the game is free to choose; the
# help case checks the output around it exactly and the text itself loosely.
HELP_MARK = "\x00HELP-TEXT\x00"


def u(text):
    return text.encode("utf-8")


PUNCH = "а\n"
KICK = "б\n"

# The zombie cellmate falls after four punches.
OPENING_WIN = PUNCH * 4

FULL_WALK = (
    # Cell, zombie cellmate: refusals first (they cost no turn), then fists.
    "a\n"                        # Latin a: not a menu key
    "в\n6\n"                     # no slot 6
    "в\n3\n"                     # empty slot
    + PUNCH * 4 +
    # Corridor east, patrolling guard: the looted shiv in hand.
    "иди вперёд\n"
    "в\n1\n"
    + PUNCH * 5 +
    "иди налево\n"               # corridor west
    "иди на юг\n"                # locked cell
    "иди запад\n"                # grating corridor
    "иди вперед\n"               # no way north
    "иди домой\n"                # no direction word
    "осмотрись\n"                # no command word
    "иди на восток\n"            # corridor west
    "иди вправо\n"               # corridor east, the guard's corpse
    "иди направо и вниз\n"       # south into the cell first, then east: no way
    "иди вперед\n"               # corridor east
    "иди направо\n"              # stairs up
    "иди вниз\n"                 # second cell
    "иди наверх\n"               # stairs up
    "иди север\n"                # stairs down
    # Blood corridor, sleeping guard: the patrol pistol from slot 2 in hand.
    "иди на запад\n"
    "в 2\n"                      # the key and the slot on one line
    + PUNCH * 2 +
    "иди на юг\n"                # torture room, the key on the floor
    "возьми ключ\n"
    "посмотри ключ\n"
    "брось ключ\n"
    "подбери ключ\n"
    "брось ключ и возьми ключ\n"  # take runs first: already carried; then drop
    "погляди на ключ и иди вниз\n"  # key on the floor is described; no way south
    "возьми ключ\n"
    "иди вперед\n"               # blood corridor
    "иди восток\n"               # stairs down
    # Lamp corridor, door guard.
    "иди направо\n"
    + PUNCH * 4 +
    "иди на юг\n"                # exit room
    "посмотри, что ты видишь\n"  # look, and "видишь" holds "иди"
    "выход\n"
    "иди вперед\n"               # never read: the game has ended
)

# Fists against the patrolling guard, then kicks against the sleeping guard.
LOST_BATTLE = (OPENING_WIN + "иди вперед\n" + PUNCH * 7
               + "иди направо\nиди вперед\nиди налево\n" + KICK * 5
               + KICK * 3 + "выход\n")

CASES = [
    {
        "name": "opening_battle_won_then_end_of_input",
        "input": u(OPENING_WIN),
        "facts": [(WON, 1), ("Ты забрал с тела Зомби-сокамерника: заточка\n", 1),
                  ("Здесь лежит труп: Зомби-сокамерник\n", 1)],
        "ends_with": PROMPT_END,
    },
    {
        "name": "full_walk_four_battles",
        "input": u(FULL_WALK),
        "facts": [
            (WON, 4), (LOST, 0),
            ("Такой команды нет.\n", 1),
            ("Такого вооружения у тебя нет.\n", 1),
            ("Этот слот пока пуст.\n", 1),
            ("Теперь ты вооружён: заточка\n", 1),
            ("Теперь ты вооружён: парабеллум\n", 1),
            ("Ты забрал с тела Охранника: парабеллум\n", 1),
            ("Ты забрал с тела Охранника 9 патронов для парабеллума\n", 1),
            ("Ты забрал с тела Охранника 7 патронов для парабеллума\n", 1),
            ("Не могу - дверь заперта.\n", 1),
            ("Дальше некуда идти.\n", 3),
            ("Не знаю я такого направления для ходьбы.\n", 2),
            (model.NOT_UNDERSTOOD + "\n", 1),
            ("Ты взял предмет: ключ\n", 3),
            ("Ты бросил предмет: ключ\n", 2),
            ("У тебя уже это есть.\n", 1),
            ("На брелке надпись: \"Камера №1\".\n", 2),
            ("Здесь этого нет.\n", 1),
        ] + [("\f" + model.picture_of(ref) + "\n", None) for ref in (
            "HeroCell", "DraughtyCorridorEast", "DraughtyCorridorWest", "GratingCorridor",
            "StairsUpCorridor", "SecondCell", "StairsDownCorridor", "BloodCorridor",
            "TortureRoom", "LampCorridor", "ExitRoom")],
        "ends_with": "Выход в другой корпус.\nВ глаза сразу бросается металлическая дверь.\n"
                     "Не знаю я такого направления для ходьбы.\n" + PROMPT_END,
    },
    {
        "name": "lost_battle_exits_zero",
        "input": u(LOST_BATTLE),
        "facts": [(WON, 2), (LOST, 1), ("Сторвен бьёт Охранника ногой", None)],
        "ends_with": "Не выдержав ранений, Сторвен, захлёбываясь кровью, падает на пол.\n"
                     + LOST + "\n" + model.PAUSE_PROMPT + "\n",
    },
    {
        "name": "go_to_the_exit_line_quits",
        "input": u(OPENING_WIN + "иди к выходу\nосмотрись\n"),
        "facts": [(model.NOT_UNDERSTOOD, 0)],
        "ends_with": "Здесь лежит труп: Зомби-сокамерник\n"
                     "Не знаю я такого направления для ходьбы.\n",
    },
    {
        "name": "end_of_input_at_battle_key",
        "input": u(PUNCH),
        "facts": [(WON, 0), (model.PROMPT, 0)],
        "ends_with": "Зомби-сокамерник: 7 ЕЗ\na) ударить кулаком\nб) Ударить ногой.\n"
                     "в) Сменить оружие.\n\n",
    },
    {
        "name": "end_of_input_in_weapon_menu",
        "input": u("в\n \n\t"),
        "facts": [(model.PROMPT, 0)],
        "ends_with": "4) -Пусто-\n5) -Пусто-\n\n",
    },
    {
        "name": "last_line_without_line_feed",
        "input": u(OPENING_WIN + "иди налево"),
        "facts": [(model.PROMPT, 2)],
        "ends_with": "Здесь лежит труп: Зомби-сокамерник\nДальше некуда идти.\n" + PROMPT_END,
    },
    {
        "name": "crlf_line_ends",
        "input": u("в\r\n0\r\n"          # fists again
                   "\r\r\n"             # a lone CR is a key of its own
                   + "а\r\n" * 4 +
                   "\r\n"               # empty line
                   "посмотри ключ\r\n"
                   "выйди\r\n"
                   "иди вперед\r\n"),
        "facts": [(WON, 1), ("Теперь ты вооружён: кулаки\n", 1),
                  ("Такой команды нет.\n", 1), (model.NOT_UNDERSTOOD + "\n", 1),
                  ("\r", 0)],
        "ends_with": "Здесь этого нет.\n" + PROMPT_END,
    },
    {
        "name": "weapon_menu_answers_not_numbers",
        "input": u("в\nx 2\n"              # not a number: the whole line goes
                   "в\n-\n"                # a sign without digits
                   "в\n99999999999\n"      # does not fit in 32 bits
                   "в\n-1\n"               # a number, out of range
                   "в\n5ба\n"              # the rest of the number's line goes too
                   "в\n +0\n"),            # blanks and a plus sign
        "facts": [("Такого вооружения у тебя нет.\n", 4), ("Этот слот пока пуст.\n", 1),
                  ("Такой команды нет.\n", 0), ("Теперь ты вооружён: кулаки\n", 1),
                  ("единиц урона", 0), ("пытается", 0)],
        "ends_with": "в) Сменить оружие.\n\n",
    },
    {
        # Every battle key and weapon answer is read with the rest of its
        # line; the line after the weapon menu is the next key.
        "name": "battle_reads_whole_lines",
        "input": u("аа\n"           # a punch; the second а goes with its line
                   " б\n"           # a blank is no key; the kick goes with it
                   "\n"             # Enter alone: refused, nothing more dropped
                   "в\n0  \n"       # fists again; the blanks go with the number
                   "а\n"            # a punch
                   "в\n1 x\n"       # an empty slot
                   "\n"             # Enter, as the game once asked for: refused
                   "б\n"),          # a kick
        "facts": [("Такой команды нет.\n", 3), ("Теперь ты вооружён: кулаки\n", 1),
                  ("Этот слот пока пуст.\n", 1), ("Сторвен бьёт Зомби-сокамерника", 3),
                  ("Зомби-сокамерника ногой", 1),
                  ("Такой команды нет.\n" + model.PAUSE_PROMPT + "\n\f", 3),
                  ("Этот слот пока пуст.\n" + model.PAUSE_PROMPT + "\n\f", 1),
                  ("Теперь ты вооружён: кулаки\n" + model.PAUSE_PROMPT + "\n\f", 1)],
        "ends_with": "в) Сменить оружие.\n\n",
    },
    {
        "name": "help_line_prints_help_only",
        "input": u(OPENING_WIN + "help\nвыход\n"),
        "help": True,
        "facts": [(HELP_MARK, 1), (model.NOT_UNDERSTOOD, 0)],
        "ends_with": HELP_MARK + "\n" + PROMPT_END,
    },
]


# The program's own arguments. Each case: the arguments, the exit status,
# and standard error whole; a refused argument is named in the console's
# characters (a byte that is none shows as U+FFFD). --help (-h) and
# --version are answered wherever they stand, the first one asked, and do
# not start the game; nor does a refusal. Arguments that start the game
# play it on "выход" (a battle key: the weapon menu, then the end of input).
REFUSED_ARGUMENT = 'pobeg: неизвестный аргумент "%s" (справка: pobeg --help)\n'
TWICE = "pobeg: %s указан дважды (справка: pobeg --help)\n"
ARGUMENT_CASES = [
    (["--help"], 0, ""),
    (["-h"], 0, ""),
    (["--version"], 0, ""),
    (["--help", "x"], 0, ""),
    (["--plain", "--help"], 0, ""),
    (["--version", "--continue"], 0, ""),
    (["игра", "--version", "-h"], 0, ""),
    (["--transcript", "a", "--transcript", "b", "-h", "--version"], 0, ""),
    (["--versions"], 2, REFUSED_ARGUMENT % "--versions"),
    (["-H"], 2, REFUSED_ARGUMENT % "-H"),
    (["игра"], 2, REFUSED_ARGUMENT % "игра"),
    ([""], 2, REFUSED_ARGUMENT % ""),
    ([b"\xff"], 2, REFUSED_ARGUMENT % "\ufffd"),
    (["--plain", "x"], 2, REFUSED_ARGUMENT % "x"),
    (["--continue", "journal.txt", "x"], 2, REFUSED_ARGUMENT % "x"),
    (["--transcript"], 2,
     "pobeg: после --transcript нужно имя файла (справка: pobeg --help)\n"),
    (["--transcript", "a", "--transcript", "b"], 2, TWICE % "--transcript"),
    (["--continue", "a", "--plain", "--continue", "b"], 2, TWICE % "--continue"),
    (["--plain", "--plain"], 0, ""),
]
# The options --help must name.
OPTIONS = ("--help", "-h", "--version", "--continue", "--transcript", "--plain")
QUESTIONS = ("--help", "-h", "--version")


def argument_problems(binary, version, arguments, status, stderr, locale):
    got_status, out, error, err = run_binary(binary, u("выход\n"), locale, arguments)
    if error:
        return [error]
    problems = []
    if got_status != status:
        problems.append("exit status %s, expected %d" % (got_status, status))
    if err != u(stderr):
        problems.append("standard error %r, expected %r"
                        % (err.decode("utf-8", "replace"), stderr))
    text = out.decode("utf-8", "replace")
    asked = next((a for a in arguments if a in QUESTIONS), None)
    if status != 0:
        expected_out = ""
    elif asked == "--version":
        expected_out = "pobeg %s\n" % version
    elif asked is None:
        # The plain view: a blank line for the first clear, then the cell.
        expected_out = text
        if not text.startswith("\nКамера.\n") or model.PROMPT in text:
            problems.append("the game did not start in the plain view: %r" % text[:200])
    else:
        # The help's wording is the game's own; what it must do is checked.
        expected_out = text
        if not text.startswith("Использование: pobeg ") or not text.endswith("\n"):
            problems.append("--help is not a usage text: %r" % text[:200])
        usage = re.findall(r"--?[a-z]+", text.split("\n\n")[0])
        for option in OPTIONS:
            if option not in usage:
                problems.append("the usage lines do not name %s" % option)
        if model.PROMPT in text or "\f" in text:
            problems.append("--help started the game")
    if text != expected_out:
        problems.append("standard output %r, expected %r" % (text[:300], expected_out))
    return problems


def model_output(case):
    help_text = HELP_MARK if case.get("help") else None
    return model.play(case["input"], help_text)


def check_facts(case, out, status):
    """Problems found in the model's own transcript of the case."""
    text = out.decode("utf-8")
    problems = []
    if status != 0:
        problems.append("model exit status %d" % status)
    for piece, count in case.get("facts", []):
        n = text.count(piece)
        if (count is None and n == 0) or (count is not None and n != count):
            problems.append("%r occurs %d times, wanted %s"
                            % (piece[:60], n, "some" if count is None else count))
    if not text.endswith(case["ends_with"]):
        problems.append("transcript does not end with %r" % case["ends_with"][-80:])
    return problems


def show(data):
    return data.decode("utf-8", errors="replace").replace("\f", "\\f").replace(
        "\t", "\\t").replace("\r", "\\r").replace("\n", "\\n\n    ")


def diff_report(expected, actual):
    n = min(len(expected), len(actual))
    at = next((i for i in range(n) if expected[i] != actual[i]), n)
    lo = max(0, at - 160)
    while 0 < lo < len(expected) and 0x80 <= expected[lo] < 0xC0:
        lo += 1                      # start the context on a whole character
    lines = ["  first difference at byte %d (expected %d bytes, got %d)"
             % (at, len(expected), len(actual)),
             "  expected: ..." + show(expected[lo:at + 160]),
             "  actual:   ..." + show(actual[lo:at + 160])]
    return "\n".join(lines)


def compare(case, expected, actual):
    """None when the actual output matches, else a description."""
    if not case.get("help"):
        return None if actual == expected else diff_report(expected, actual)
    mark = HELP_MARK.encode("utf-8")
    before, after = expected.split(mark)
    if not actual.startswith(before):
        return "  before the help text:\n" + diff_report(before, actual[:len(before) + 200])
    if not actual.endswith(after) or len(actual) < len(before) + len(after):
        return "  after the help text:\n" + diff_report(after, actual[-len(after):])
    help_text = actual[len(before):len(actual) - len(after)]
    if not help_text.strip():
        return "  the help text is empty"
    if b"\f" in help_text:
        return "  the help text clears the screen"
    try:
        help_text.decode("utf-8")
    except UnicodeDecodeError:
        return "  the help text is not UTF-8"
    return None


def run_binary(binary, data, locale, arguments=()):
    env = dict(os.environ)
    env["LC_ALL"] = locale
    try:
        p = subprocess.run([binary, *arguments], input=data, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
    except subprocess.TimeoutExpired as e:
        return None, e.stdout or b"", "timed out after %d s" % TIMEOUT, b""
    return p.returncode, p.stdout, None, p.stderr


def executable(path):
    """|path| made absolute, or None once it is told that it runs nothing."""
    binary = os.path.abspath(path)
    if not os.access(binary, os.X_OK):
        print("not an executable: %s" % binary, file=sys.stderr)
        return None
    return binary


def binary_argument(argv, usage):
    """The game named by a script's one argument, or None once |usage| or
    the trouble with it is told."""
    if len(argv) != 2:
        print(usage.strip(), file=sys.stderr)
        return None
    return executable(argv[1])


def print_outcome(name, reports, summary):
    """Prints how a case went, its reports if it failed; true if it did."""
    if reports:
        print("FAIL %s" % name)
        for r in reports:
            print("  " + r)
        return True
    print("ok   %s (%s)" % (name, summary))
    return False


def main(argv):
    if argv[1:] == ["--model-only"]:
        binary = version = None
    elif len(argv) == 3:
        binary, version = executable(argv[1]), argv[2]
        if binary is None:
            return 2
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failures = 0
    for case in CASES:
        expected, status = model_output(case)
        problems = check_facts(case, expected, status)
        if problems:
            failures += 1
            print("FAIL %s (model transcript)" % case["name"])
            for p in problems:
                print("  " + p)
            continue
        if binary is None:
            print("ok   %s (model, %d bytes)" % (case["name"], len(expected)))
            continue
        reports = []
        for locale in LOCALES:
            got_status, got, error, err = run_binary(binary, case["input"], locale)
            if error:
                reports.append("LC_ALL=%s: %s\n%s" % (locale, error,
                                                      diff_report(expected, got)))
                continue
            mismatch = compare(case, expected, got)
            if mismatch:
                reports.append("LC_ALL=%s: output differs\n%s" % (locale, mismatch))
            if got_status != status:
                reports.append("LC_ALL=%s: exit status %s, expected %d"
                               % (locale, got_status, status))
            if (mismatch or got_status != status) and err:
                reports.append("stderr: " + err[-400:].decode("utf-8", errors="replace"))
        failures += print_outcome(case["name"], reports,
                                  "%d bytes, exit %d" % (len(expected), status))
    arguments = ARGUMENT_CASES if binary is not None else []
    for args, status, stderr in arguments:
        name = "arguments %r" % (args,)
        reports = ["LC_ALL=%s: %s" % (locale, p) for locale in LOCALES
                   for p in argument_problems(binary, version, args, status, stderr, locale)]
        failures += print_outcome(name, reports, "exit %d" % status)
    total = len(CASES) + len(arguments)
    print("%d of %d cases failed" % (failures, total) if failures
          else "all %d cases passed" % total)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
