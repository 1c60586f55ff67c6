#!/usr/bin/env python3
"""End-to-end tests of pobeg: the binary against the executable model.

Usage:
    python3 run.py [--list | --scenario NAME] PATH_TO_POBEG VERSION
                                     run the cases against the binary, and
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
import socket
import subprocess
import sys
import tempfile

from pobeg_testing import model, scenarios, texts
from pobeg_testing.pipes import (LOCALES, REFUSED_ARGUMENT, TIMEOUT, diff_report,
                                 executable, run_binary)
from pobeg_testing.texts import LOST, WON
from pobeg_testing.walks import FULL_WALK, LOST_BATTLE, OPENING_WIN, PUNCH, u

PROMPT_END = texts.PROMPT + "\n"

# Stands for the help text, whose wording the game is free to choose; the
# help case checks the output around it exactly and the text itself loosely.
HELP_MARK = "\x00HELP-TEXT\x00"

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
            (texts.NO_SUCH_KEY + "\n", 1),
            (texts.NO_WEAPON + "\n", 1),
            (texts.EMPTY_SLOT + "\n", 1),
            ("Теперь ты вооружён: заточка\n", 1),
            ("Теперь ты вооружён: парабеллум\n", 1),
            ("Ты забрал с тела Охранника: парабеллум\n", 1),
            ("Ты забрал с тела Охранника 9 патронов для парабеллума\n", 1),
            ("Ты забрал с тела Охранника 7 патронов для парабеллума\n", 1),
            (texts.LOCKED + "\n", 1),
            (texts.NO_WAY + "\n", 3),
            (texts.NO_DIRECTION + "\n", 2),
            (texts.NOT_UNDERSTOOD + "\n", 1),
            ("Ты взял предмет: ключ\n", 3),
            ("Ты бросил предмет: ключ\n", 2),
            (texts.CARRIED + "\n", 1),
            ("На брелке надпись: \"Камера №1\".\n", 2),
            (texts.NOT_HERE + "\n", 1),
        ] + [("\f" + model.picture_of(ref) + "\n", None) for ref in (
            "HeroCell", "DraughtyCorridorEast", "DraughtyCorridorWest", "GratingCorridor",
            "StairsUpCorridor", "SecondCell", "StairsDownCorridor", "BloodCorridor",
            "TortureRoom", "LampCorridor", "ExitRoom")],
        "ends_with": "Выход в другой корпус.\nВ глаза сразу бросается металлическая дверь.\n"
                     + texts.NO_DIRECTION + "\n" + PROMPT_END,
    },
    {
        "name": "lost_battle_exits_zero",
        "input": u(LOST_BATTLE),
        "facts": [(WON, 2), (LOST, 1), ("Сторвен бьёт Охранника ногой", None)],
        "ends_with": "Не выдержав ранений, Сторвен, захлёбываясь кровью, падает на пол.\n"
                     + LOST + "\n" + texts.PAUSE_PROMPT + "\n",
    },
    {
        "name": "go_to_the_exit_line_quits",
        "input": u(OPENING_WIN + "иди к выходу\nосмотрись\n"),
        "facts": [(texts.NOT_UNDERSTOOD, 0)],
        "ends_with": "Здесь лежит труп: Зомби-сокамерник\n"
                     + texts.NO_DIRECTION + "\n",
    },
    {
        "name": "end_of_input_at_battle_key",
        "input": u(PUNCH),
        "facts": [(WON, 0), (texts.PROMPT, 0)],
        "ends_with": "Зомби-сокамерник: 7 ЕЗ\na) ударить кулаком\nб) Ударить ногой.\n"
                     "в) Сменить оружие.\n\n",
    },
    {
        "name": "end_of_input_in_weapon_menu",
        "input": u("в\n \n\t"),
        "facts": [(texts.PROMPT, 0)],
        "ends_with": "4) -Пусто-\n5) -Пусто-\n\n",
    },
    {
        "name": "last_line_without_line_feed",
        "input": u(OPENING_WIN + "иди налево"),
        "facts": [(texts.PROMPT, 2)],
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
                  (texts.NO_SUCH_KEY + "\n", 1), (texts.NOT_UNDERSTOOD + "\n", 1),
                  ("\r", 0)],
        "ends_with": texts.NOT_HERE + "\n" + PROMPT_END,
    },
    {
        "name": "weapon_menu_answers_not_numbers",
        "input": u("в\nx 2\n"              # not a number: the whole line goes
                   "в\n-\n"                # a sign without digits
                   "в\n99999999999\n"      # does not fit in 32 bits
                   "в\n-1\n"               # a number, out of range
                   "в\n5ба\n"              # the rest of the number's line goes too
                   "в\n +0\n"),            # blanks and a plus sign
        "facts": [(texts.NO_WEAPON + "\n", 4), (texts.EMPTY_SLOT + "\n", 1),
                  (texts.NO_SUCH_KEY + "\n", 0), ("Теперь ты вооружён: кулаки\n", 1),
                  ("единиц урона", 0), ("пытается", 0)],
        "ends_with": "в) Сменить оружие.\n\n",
    },
    {
        # Every battle key and weapon answer is read with the rest of its
        # line; the line after the weapon menu is the next key. Each answer
        # that is no blow waits for a key before the next pass clears it.
        "name": "battle_reads_whole_lines",
        "input": u("аа\n"           # a punch; the second а goes with its line
                   " б\n"           # a blank is no key; the kick goes with it
                   "\n"             # Enter alone: refused, nothing more dropped
                   "в\n0  \n"       # fists again; the blanks go with the number
                   "а\n"            # a punch
                   "в\n1 x\n"       # an empty slot
                   "\n"             # Enter, as the game once asked for: refused
                   "б\n"),          # a kick
        "facts": [(texts.NO_SUCH_KEY + "\n", 3), ("Теперь ты вооружён: кулаки\n", 1),
                  (texts.EMPTY_SLOT + "\n", 1), ("Сторвен бьёт Зомби-сокамерника", 3),
                  ("Зомби-сокамерника ногой", 1),
                  (texts.NO_SUCH_KEY + "\n" + texts.PAUSE_PROMPT + "\n\f", 3),
                  (texts.EMPTY_SLOT + "\n" + texts.PAUSE_PROMPT + "\n\f", 1),
                  ("Теперь ты вооружён: кулаки\n" + texts.PAUSE_PROMPT + "\n\f", 1)],
        "ends_with": "в) Сменить оружие.\n\n",
    },
    {
        # Every answer of the battle that is no blow stays until a key: the
        # pause's prompt comes before the next pass clears the screen.
        "name": "battle_answers_wait_for_a_key",
        "input": u("a\n"            # the Latin a that the menu prints
                   "x\n"
                   "А\n"            # a capital
                   "\n"             # Enter alone
                   "в 1\n"          # the key and the slot on one line: empty
                   "выход\n"        # the quit word is в and no slot
                   "в\n0\n"         # the fists again
                   + OPENING_WIN),
        "facts": [(texts.NO_SUCH_KEY + "\n" + texts.PAUSE_PROMPT + "\n\f", 4),
                  (texts.NO_SUCH_KEY + "\n", 4),
                  (texts.EMPTY_SLOT + "\n" + texts.PAUSE_PROMPT + "\n\f", 1),
                  (texts.NO_WEAPON + "\n" + texts.PAUSE_PROMPT + "\n\f", 1),
                  ("Теперь ты вооружён: кулаки\n" + texts.PAUSE_PROMPT + "\n\f", 1),
                  (WON, 1), ("пытается", 3)],
        "ends_with": "Здесь лежит труп: Зомби-сокамерник\n" + PROMPT_END,
    },
    {
        "name": "help_line_prints_help_only",
        "input": u(OPENING_WIN + "help\nвыход\n"),
        "help": True,
        "facts": [(HELP_MARK, 1), (texts.NOT_UNDERSTOOD, 0)],
        "ends_with": HELP_MARK + "\n" + PROMPT_END,
    },
]


# The program's own arguments. Each case: the arguments, the exit status,
# and standard error whole; a refused argument is named in the console's
# characters (a byte that is none shows as U+FFFD). --help (-h) and
# --version are answered wherever they stand, the first one asked, and do
# not start the game; nor does a refusal. Arguments that start the game
# play it on "выход" (a battle key: the weapon menu, then the end of input).
TWICE = texts.TWICE + "\n"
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
    # Characters of four bytes and of three from lead byte 0xE0 are named
    # whole; an overlong form is no character at all.
    (["😁"], 2, REFUSED_ARGUMENT % "😁"),
    (["अ"], 2, REFUSED_ARGUMENT % "अ"),
    ([b"\xc1\xa8elp"], 2, REFUSED_ARGUMENT % "\ufffd\ufffdelp"),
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
        if not text.startswith("\nКамера.\n") or texts.PROMPT in text:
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
        if texts.PROMPT in text or "\f" in text:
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


def case_problems(case, binary):
    """What is wrong with a case: its own transcript, or the binary's."""
    expected, status = model_output(case)
    problems = check_facts(case, expected, status)
    if problems or binary is None:
        return ["model transcript: " + p for p in problems]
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
    return reports


def argument_name(arguments):
    """The scenario's name for a case of the program's arguments."""
    shown = ["(empty)" if a == "" else "(byte-%s)" % a.hex() if isinstance(a, bytes)
             else a for a in arguments]
    return "arguments:" + ",".join(shown)


def arguments(args):
    """The binary and its version; None for both with --model-only."""
    if args == ["--model-only"]:
        return None, None
    binary, version = scenarios.exactly(2, args)
    return executable(binary), version


def argument_scenario(args, status, stderr):
    def run(context):
        if context[0] is None:
            raise scenarios.Skip("only the model is checked")
        return ["LC_ALL=%s: %s" % (locale, p) for locale in LOCALES
                for p in argument_problems(*context, args, status, stderr, locale)]
    return run


def output_in_few_writes(context):
    """Through a pipe the game writes only when it must: before it waits for
    input, when its output has grown large, and when it ends; not at every
    line or pause. Its standard output is a socket that keeps each write
    apart; its whole input is a file, which takes one read, and the end of
    the input one more."""
    binary = context[0]
    if binary is None:
        raise scenarios.Skip("only the model is checked")
    data = u(FULL_WALK)
    expected, status = model.play(data)
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    with tempfile.TemporaryFile() as script:
        script.write(data)
        script.seek(0)
        game = subprocess.Popen([binary], stdin=script, stdout=theirs,
                                env=dict(os.environ, LC_ALL="C.UTF-8"))
    theirs.close()
    ours.settimeout(TIMEOUT)
    writes = []
    try:
        while True:
            piece = ours.recv(1 << 20)
            if not piece:
                break
            writes.append(piece)
    finally:
        ours.close()
        game.wait(timeout=TIMEOUT)
    problems = []
    got = b"".join(writes)
    if got != expected or game.returncode != status:
        problems.append("status %s\n%s" % (game.returncode, diff_report(expected, got)))
    most = 3 + len(expected) // (1 << 16)
    if len(writes) > most:
        problems.append("%d writes, of %s bytes; at most %d were needed"
                        % (len(writes), [len(w) for w in writes], most))
    return problems


SCENARIOS = ([(case["name"], lambda context, case=case: case_problems(case, context[0]))
              for case in CASES]
             + [("output_through_a_pipe_in_few_writes", output_in_few_writes)]
             + [(argument_name(args), argument_scenario(args, status, stderr))
                for args, status, stderr in ARGUMENT_CASES])

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, arguments, __doc__))
