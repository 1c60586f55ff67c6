#!/usr/bin/env python3
"""Bad input through the built game: it answers and goes on, or ends
cleanly, with exit status 0 and nothing on standard error.

Usage: python3 bad_input_test.py [--list | --scenario NAME] PATH_TO_POBEG

Every case feeds its bytes through a pipe, under LC_ALL=C.UTF-8 and LC_ALL=C
(both read UTF-8), and compares the whole of standard output with the model
of the game (pobeg_testing.model).  A case whose input is too long for the model names a short
input that must give the very same bytes: the game never writes back what it
reads, so a line of five megabytes that holds "иди назад" answers exactly as
"иди назад" does.

A bad byte sequence decodes to U+FFFD, one per maximal invalid subpart (the
console's decoder and Python's agree on this), and U+FFFD matches no command
word and no menu key.  Each case also states what its transcript must show
(an unrecognised command, a refused key, a battle won ...); those facts are
checked on the expected transcript first, so a case that stops testing what
its name says fails instead of passing quietly.  At a battle key the first
character of a line is the key and the rest of the line goes with it.
"""

import sys

from pobeg_testing import model, scenarios, texts, walks
from pobeg_testing.pipes import LOCALES, diff_report, executable, run_binary

# The game's lines as a pipe gets them.
PROMPT_END = texts.PROMPT + "\n"
NOT_UNDERSTOOD = texts.NOT_UNDERSTOOD + "\n"
REFUSED = texts.NO_SUCH_KEY + "\n"
NO_WEAPON = texts.NO_WEAPON + "\n"
EMPTY_SLOT = texts.EMPTY_SLOT + "\n"
WON = texts.WON + "\n"
NO_WAY = texts.NO_WAY + "\n"
NO_DIRECTION = texts.NO_DIRECTION + "\n"
NOT_HERE = texts.NOT_HERE + "\n"
KICKED = "Зомби-сокамерника ногой"        # a kick, landed or blocked
MENU_END = texts.MENU_LAST + "\n\n"
# The cell after the opening battle, as every answer there draws it first.
CELL = ("\f" + model.picture_of("HeroCell") + "\nКамера.\n"
        "Здесь ты гнил последние три недели.\nЗдесь лежит труп: Зомби-сокамерник\n")
PAUSE_END = texts.PAUSE_PROMPT + "\n\n"

WIN = walks.u(walks.OPENING_WIN)
PUNCHES = walks.u(walks.PUNCH * 4)
BACK = walks.u("иди назад\n")            # no way south from the cell
MB = 1 << 20

# Sequences and the number of characters each decodes to (the decoder's
# unit test checks the counts; here they only name the cases).
SEQUENCES = [
    ("stray_continuation", b"\x80", 1),
    ("two_stray_continuations", b"\x80\xbf", 2),
    ("two_byte_lead_cut_short", b"\xd0", 1),        # the key after it stays whole
    ("three_byte_sequence_cut_short", b"\xe2\x82", 1),
    ("four_byte_sequence_cut_short", b"\xf0\x9f\x98", 1),
    ("overlong_two_bytes", b"\xc0\xaf", 2),
    ("overlong_three_bytes", b"\xe0\x80\xaf", 3),
    ("overlong_four_bytes", b"\xf0\x80\x80\xaf", 4),
    ("high_surrogate", b"\xed\xa0\x80", 3),
    ("low_surrogate", b"\xed\xbf\xbf", 3),
    ("above_u10ffff", b"\xf4\x90\x80\x80", 4),
    ("lead_byte_f5", b"\xf5\x80\x80\x80", 4),
    ("byte_fe", b"\xfe", 1),
    ("byte_ff", b"\xff", 1),
    ("bytes_fe_ff", b"\xfe\xff", 2),
    ("bad_continuation_then_ascii", b"\xe2\x28\xa1", 3),  # U+FFFD ( U+FFFD
    ("nul", b"\x00", 1),
    ("two_nuls", b"\x00\x00", 2),
    ("valid_euro_sign", b"\xe2\x82\xac", 1),         # valid, but no key either
]


def sequence_cases():
    cases = []
    for name, seq, _ in SEQUENCES:
        cases.append({
            "name": "prompt_" + name,
            "input": WIN + seq + b"\n" + BACK,
            "facts": [(PROMPT_END + CELL + NOT_UNDERSTOOD, 1), (NOT_UNDERSTOOD, 1),
                      (PROMPT_END + CELL + NO_WAY, 1), (WON, 1)],
            "ends_with": NO_WAY + PROMPT_END,
        })
        cases.append({
            "name": "battle_key_" + name,
            # The sequence is the key; the kick after it goes with its line.
            "input": seq + walks.u("б\n"),
            "facts": [(REFUSED, 1), (KICKED, 0), (texts.PROMPT, 0)],
            "ends_with": MENU_END,
        })
        cases.append({
            "name": "weapon_answer_" + name,
            # The refusal drops the rest of the line; the next line is the
            # next battle key.
            "input": walks.u("в\n") + seq + b"\n" + PUNCHES + BACK,
            "facts": [(NO_WEAPON, 1), (REFUSED, 0), (WON, 1), (NO_WAY, 1)],
            "ends_with": NO_WAY + PROMPT_END,
        })
    return cases


CASES = sequence_cases() + [
    # A bad byte is one character that matches nothing: it breaks a word it
    # stands in, and leaves alone the words around it.
    {"name": "bad_byte_inside_the_command_word",
     "input": WIN + walks.u("ид") + b"\x80" + walks.u("и назад\n"),
     "facts": [(NOT_UNDERSTOOD, 1), (NO_WAY, 0)], "ends_with": NOT_UNDERSTOOD + PROMPT_END},
    {"name": "bad_byte_between_the_words",
     "input": WIN + walks.u("иди") + b"\xff" + walks.u("назад\n"),
     "facts": [(NOT_UNDERSTOOD, 0), (NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "bad_byte_inside_the_direction_word",
     "input": WIN + walks.u("иди наз") + b"\xed\xa0\x80" + walks.u("ад\n"),
     "facts": [(NO_DIRECTION, 1), (NO_WAY, 0)], "ends_with": NO_DIRECTION + PROMPT_END},
    {"name": "nul_inside_the_command_word",
     "input": WIN + walks.u("и") + b"\x00" + walks.u("ди назад\n"),
     "facts": [(NOT_UNDERSTOOD, 1)], "ends_with": NOT_UNDERSTOOD + PROMPT_END},
    {"name": "nul_between_the_words",
     "input": WIN + walks.u("иди") + b"\x00" + walks.u("назад\n"),
     "facts": [(NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "weapon_answer_number_then_bad_byte",
     # Slot 1 is empty at the start; the bad byte goes with the number's
     # line.
     "input": walks.u("в\n1") + b"\xff\n" + PUNCHES + BACK,
     "facts": [(EMPTY_SLOT, 1), (REFUSED, 0), (WON, 1)], "ends_with": NO_WAY + PROMPT_END},

    # Lines of several megabytes. The long ones play as their short twins.
    {"name": "megabyte_line_at_the_prompt",
     "input": WIN + b"x" * (5 * MB) + BACK,
     "same_as": WIN + BACK,
     "facts": [(NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "megabyte_line_without_line_feed",
     "input": WIN + b"x" * (5 * MB) + walks.u("посмотри ключ"),
     "same_as": WIN + walks.u("посмотри ключ"),
     "facts": [(NOT_HERE, 1)], "ends_with": NOT_HERE + PROMPT_END},
    {"name": "megabyte_line_of_bad_bytes",
     "input": WIN + b"\xff" * (5 * MB) + b"\n" + BACK,
     "same_as": WIN + b"\xff\n" + BACK,
     "facts": [(NOT_UNDERSTOOD, 1), (NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "megabyte_line_of_cut_sequences_without_line_feed",
     "input": WIN + b"\xe2\x82" * (2 * MB),
     "same_as": WIN + b"\xe2\x82",
     "facts": [(NOT_UNDERSTOOD, 1)], "ends_with": NOT_UNDERSTOOD + PROMPT_END},
    {"name": "megabyte_number_too_big",
     "input": walks.u("в\n") + b"9" * (3 * MB) + b"\n" + PUNCHES + BACK,
     "same_as": walks.u("в\n99999999999\n") + PUNCHES + BACK,
     "facts": [(NO_WEAPON, 1), (WON, 1), (NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "megabyte_of_leading_zeros",
     "input": walks.u("в\n") + b"0" * (3 * MB) + b"1\n" + PUNCHES + BACK,
     "same_as": walks.u("в\n1\n") + PUNCHES + BACK,
     "facts": [(EMPTY_SLOT, 1), (WON, 1), (NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "long_line_at_a_battle_key",
     # The first character is the key, the rest of the line goes with it.
     "input": b"x" * (5 * MB) + b"\n",
     "same_as": b"x\n",
     "facts": [(REFUSED, 1), (texts.PROMPT, 0)], "ends_with": MENU_END},

    # Nothing but line feeds.
    {"name": "only_line_feeds",
     # Enter alone is a key and a whole line.
     "input": b"\n" * 100000,
     "facts": [(REFUSED, 100000), (texts.PROMPT, 0)], "ends_with": MENU_END},
    {"name": "only_line_feeds_at_the_prompt",
     "input": WIN + b"\n" * 10000,
     "facts": [(NOT_UNDERSTOOD, 10000)], "ends_with": NOT_UNDERSTOOD + PROMPT_END},
    {"name": "only_crlf_line_ends_at_the_prompt",
     "input": WIN + b"\r\n" * 10000,
     "facts": [(NOT_UNDERSTOOD, 10000), ("\r", 0)], "ends_with": NOT_UNDERSTOOD + PROMPT_END},

    # End of input at every kind of read.
    {"name": "end_at_the_first_battle_key", "input": b"",
     "facts": [(REFUSED, 0)], "ends_with": MENU_END},
    {"name": "end_at_the_character_after_a_key", "input": walks.u("а"),
     "facts": [("Сторвен бьёт Зомби-сокамерника кулаком", 1)], "ends_with": PAUSE_END},
    {"name": "end_after_a_carriage_return_after_a_key", "input": walks.u("а\r"),
     "facts": [(REFUSED, 0)], "ends_with": PAUSE_END},
    {"name": "end_inside_a_character_at_a_key", "input": b"\xd0",
     "facts": [(REFUSED, 1)], "ends_with": REFUSED + "\n"},
    {"name": "end_at_the_weapon_answer", "input": walks.u("в\n"),
     "facts": [(NO_WEAPON, 0)], "ends_with": "5) -Пусто-\n\n"},
    {"name": "end_after_a_sign", "input": walks.u("в\n-"),
     "facts": [(NO_WEAPON, 1)], "ends_with": NO_WEAPON + "\n"},
    {"name": "end_while_dropping_a_bad_answer", "input": walks.u("в\nx"),
     "facts": [(NO_WEAPON, 1)], "ends_with": NO_WEAPON + "\n"},
    {"name": "end_right_after_the_number", "input": walks.u("в\n1"),
     "facts": [(EMPTY_SLOT, 1)], "ends_with": EMPTY_SLOT + "\n"},
    {"name": "end_at_the_key_after_the_menu", "input": walks.u("в\n0\n"),
     "facts": [("Теперь ты вооружён: кулаки\n" + texts.PAUSE_PROMPT + "\n", 1)],
     "ends_with": MENU_END},
    {"name": "end_at_the_prompt", "input": WIN,
     "facts": [(WON, 1)], "ends_with": "Здесь лежит труп: Зомби-сокамерник\n" + PROMPT_END},
    {"name": "end_inside_a_character_on_the_last_line", "input": WIN + walks.u("иди назад") + b"\xd0",
     "facts": [(NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
    {"name": "end_after_a_carriage_return_on_the_last_line", "input": WIN + walks.u("иди назад\r"),
     "facts": [(NO_WAY, 1)], "ends_with": NO_WAY + PROMPT_END},
]


def expected_output(case):
    data, status = model.play(case.get("same_as", case["input"]))
    return data, status


def case_problems(case, expected, status):
    """What is wrong with the expected transcript itself."""
    text = expected.decode("utf-8")
    problems = [] if status == 0 else ["model exit status %d" % status]
    for piece, count in case["facts"]:
        n = text.count(piece)
        if n != count:
            problems.append("%r occurs %d times, wanted %d" % (piece[:60], n, count))
    if not text.endswith(case["ends_with"]):
        problems.append("transcript does not end with %r" % case["ends_with"][-80:])
    return problems


def scenario(case):
    def run(binary):
        expected, status = expected_output(case)
        reports = ["case: " + p for p in case_problems(case, expected, status)]
        if reports:
            return reports
        for locale in LOCALES:
            got_status, got, error, err = run_binary(binary, case["input"], locale)
            if error:
                reports.append("LC_ALL=%s: %s\n%s" % (locale, error, diff_report(expected, got)))
                continue
            if got != expected:
                reports.append("LC_ALL=%s: output differs\n%s"
                               % (locale, diff_report(expected, got)))
            if got_status != 0:
                reports.append("LC_ALL=%s: exit status %s" % (locale, got_status))
            if err:
                reports.append("LC_ALL=%s: standard error: %r" % (locale, err[-400:]))
        return reports
    return run


SCENARIOS = [(case["name"], scenario(case)) for case in CASES]

if __name__ == "__main__":
    sys.exit(scenarios.main(
        SCENARIOS, lambda args: executable(scenarios.exactly(1, args)[0]), __doc__))
