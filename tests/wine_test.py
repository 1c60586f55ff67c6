"""The Windows build under wine, played through pipes.

    tests/wine_test.py [pobeg.exe]

Without an argument it cross-builds build-win/pobeg.exe with the MinGW-w64
toolchain file first. The wine prefix lives in the exe's build folder; the
first run creates it.

On Windows, "cls" and "PAUSE" run in the command processor, which shares
the game's standard input: with the input redirected, every PAUSE takes one
byte of it as its key. So the script puts one extra line feed into the input
before each key that the game itself must see, one for every pause the game
makes at that point. A pause key that reached the game would show up as a
refused menu key or an empty command line.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
from pobeg_testing import texts  # noqa: E402

# One byte for each PAUSE of the command processor.
PAUSE_KEY = "\n"
# What the game's own console writes for a pause where it has no PAUSE.
GAME_PAUSE_PROMPT = texts.PAUSE_PROMPT

# The floor plan, line by line, and the lines that carry the marker.
BASE_PLAN = [
    "\t +-------------------------------------------+",
    "\t |      \t                             |",
    "\t +---  ---+--------+        \t\t     |",
    "\t | \t  |\t   |========+-------+\t     |",
    "\t |\t  |\t   |========|\t    |        |",
    "+--------------------------+        |\t    |        |",
    "|   \t\t                    |       |        |",
    "+------------__-------  ---+---  ---+\t    +---  ---+",
    "         |        |        |        |                 ",
    "\t |\t  |\t   |\t    |                 ",
    "\t +--------+--------+--------+                 ",
]


def picture(line_number, marked_line):
    lines = list(BASE_PLAN)
    lines[line_number - 1] = marked_line
    return "".join(line + "\n" for line in lines)


CELL_PICTURE = picture(
    9, "         |        |ТЫ ЗДЕСЬ|        |                 ")
CORRIDOR_PICTURE = picture(
    7, "|   \t\t   ТЫ ЗДЕСЬ         |       |        |")

MENU_FISTS = texts.MENU_FISTS + "\n"

# The opening battle: four punches kill the zombie cellmate (10 ЕЗ; the
# random sequence gives 3, 2, 2 and 3 points) and he never lands a blow.
# Pauses: one after the introductions, one after each of his three replies,
# then three at the victory (the win, the death text, the spoils). Then the
# move north and one pause after the patrol guard's introduction, and the
# input ends at his battle menu.
SCRIPT = [
    PAUSE_KEY,
    "а\n", PAUSE_KEY,
    "а\n", PAUSE_KEY,
    "а\n", PAUSE_KEY,
    "а\n", PAUSE_KEY * 3,
    "иди вперед\n", PAUSE_KEY,
]
PAUSES = 8

# Texts that must come in this order, each after the one before it.
EXPECTED = [
    # The first room view.
    CELL_PICTURE + "\nКамера.\nЗдесь ты гнил последние три недели.\n"
    "Зомби издаёт рёв и бросается на тебя, вытянув вперёд руки.\n"
    "Сторвен готовится к бою.\n",
    "Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 10 ЕЗ\n" + MENU_FISTS,
    "Сторвен бьёт Зомби-сокамерника кулаком и наносит ему 3 единиц урона.\n"
    "Зомби-сокамерник пытается ударить Сторвена заточкой, но тот блокирует "
    "удар.\n",
    "Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 7 ЕЗ\n" + MENU_FISTS,
    "Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 5 ЕЗ\n" + MENU_FISTS,
    "Сторвен: 60 ЕЗ\t\tЗомби-сокамерник: 3 ЕЗ\n" + MENU_FISTS,
    "Сторвен бьёт Зомби-сокамерника кулаком и наносит ему 3 единиц урона.\n",
    "\nТы выиграл бой.\n",
    "Ты забрал с тела Зомби-сокамерника: заточка\n",
    CELL_PICTURE + "\nКамера.\nЗдесь ты гнил последние три недели.\n"
    "Здесь лежит труп: Зомби-сокамерник\n",
    texts.PROMPT + "\n",
    # North into the corridor, where the patrolling guard stands.
    CORRIDOR_PICTURE + "\nКоридор.\nВоздух здесь гуляет по стенам\n"
    "Тебя замечает обходящий коридор охранник. Он кричит: \"Halt,\n"
    "Haeftling!\" и хватается за кобуру.\nСторвен готовится к бою.\n",
    "Сторвен: 60 ЕЗ\t\tОхранник: 15 ЕЗ\n" + MENU_FISTS,
]

# What "cls" may leave in redirected output: terminal escapes, a form feed,
# or nothing at all.
CLS_OUTPUT = re.compile(r"(?:\x1b\[[0-9;?]*[A-Za-z]|\x1b[c78]|\f)*")


def fail(message, output=None):
    print("FAIL:", message)
    if output is not None:
        print("--- output ---")
        print(output)
    sys.exit(1)


def build():
    build_dir = os.path.join(ROOT, "build-win")
    toolchain = os.path.join(ROOT, "cmake", "mingw-w64-x86_64.cmake")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir,
                    "-DCMAKE_TOOLCHAIN_FILE=" + toolchain], check=True)
    subprocess.run(["cmake", "--build", build_dir, "-j2"], check=True)
    return os.path.join(build_dir, "pobeg.exe")


def wine_env(exe):
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(os.path.dirname(exe), "wineprefix")
    env["WINEDEBUG"] = "-all"
    # No Mono or Gecko installer on the first start.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env.pop("DISPLAY", None)  # a console program needs no X server
    return env


def run(command, data, env):
    return subprocess.run(command, input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=300)


def check_kept_file_refused(exe, env):
    """A journal continued is never written over by the transcript, under
    whatever name the transcript reaches it: the same, another case, a path
    through another folder, a hard link. Refused with status 2 before the
    game starts, the journal as it was; a file of its own is written."""
    journal = "а\n".encode("utf-8")   # the opening battle's first punch
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "j.txt")
        with open(path, "wb") as f:
            f.write(journal)
        os.mkdir(os.path.join(work, "sub"))
        os.link(path, os.path.join(work, "link.txt"))
        for name in ("j.txt", "J.TXT", "sub\\..\\j.txt", "link.txt"):
            game = subprocess.run(
                ["wine", exe, "--continue", "j.txt", "--transcript", name],
                input=b"", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                env=env, cwd=work, timeout=300)
            said = game.stderr.decode("cp866", "replace")
            if game.returncode != 2:
                fail("--transcript %s over the journal: exit status %d, want 2"
                     % (name, game.returncode), said)
            # One message: its line, and the file under it, indented.
            lines = said.replace("\r", "").split("\n")
            one = said.endswith("\n") and lines[0].startswith("pobeg: ") and \
                all(line.startswith("       ") for line in lines[1:-1])
            if game.stdout or not one or name not in said:
                fail("--transcript %s over the journal: output %r, standard "
                     "error %r, want one message naming it" % (name, game.stdout, said))
            with open(path, "rb") as f:
                if f.read() != journal:
                    fail("--transcript %s wrote into the journal" % name)
        game = subprocess.run(
            ["wine", exe, "--continue", "j.txt", "--transcript", "t.txt"],
            input=b"", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=env, cwd=work, timeout=300)
        with open(os.path.join(work, "t.txt"), "rb") as f:
            transcript = f.read()
        if game.returncode != 0 or MENU_FISTS.encode("utf-8") not in transcript:
            fail("a transcript of its own: exit status %d, transcript %r"
                 % (game.returncode, transcript[-200:]))
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)


def main():
    for tool in ("wine", "wineserver"):
        if shutil.which(tool) is None:
            fail(tool + " is not installed")
    exe = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else build()
    env = wine_env(exe)

    # The command processor's own pause prompt, in whatever language this
    # wine speaks; this also creates the prefix on the first run.
    pause = run(["wine", "cmd", "/c", "PAUSE"], b"\n", env)
    prompt = pause.stdout.decode("cp866")
    if not prompt.strip():
        fail("PAUSE wrote no prompt: " + repr(pause.stdout))

    game = run(["wine", exe], "".join(SCRIPT).encode("cp866"), env)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    raw = game.stdout

    if game.returncode != 0:
        fail("exit status %d, stderr %r" % (game.returncode, game.stderr),
             raw.decode("cp866", "replace"))
    if re.search(rb"(?<!\r)\n", raw):
        fail("a line ends without CR LF", raw.decode("cp866", "replace"))
    output = raw.decode("cp866").replace("\r\n", "\n")

    start = output.find(EXPECTED[0])
    if start < 0:
        fail("no first room view", output)
    if not CLS_OUTPUT.fullmatch(output[:start]):
        fail("something besides cls before the first view: %r"
             % output[:start], output)
    at = start
    for text in EXPECTED:
        found = output.find(text, at)
        if found < 0:
            fail("missing, or out of order: %r" % text, output)
        at = found + len(text)
    # At the end of input the game writes one line feed and leaves.
    if not output.endswith(MENU_FISTS + "\n"):
        fail("the game did not end right after the guard's menu: %r"
             % output[-200:], output)

    # Every pause is the command processor's, with its own prompt, and the
    # game does not write its own prompt on top.
    if output.count(prompt) != PAUSES:
        fail("%d PAUSE prompts %r, want %d"
             % (output.count(prompt), prompt, PAUSES), output)
    own = PAUSES if GAME_PAUSE_PROMPT in prompt else 0
    if output.count(GAME_PAUSE_PROMPT) != own:
        fail("the game wrote its own pause prompt", output)
    for leak in (texts.NO_SUCH_KEY, "Не могу понять команду."):
        if leak in output:
            fail("a pause key reached the game: " + leak, output)
    check_kept_file_refused(exe, env)
    print("wine test passed")


if __name__ == "__main__":
    main()
