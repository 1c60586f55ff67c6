"""The game in a real (pseudo-)terminal, driven as a player would."""
import os
import sys
import tempfile
import time

import pexpect

PAUSE = "нажмите любую клавишу . . . "
PROMPT = "Введи команду (help для справки)------> "
REFUSED = "Такой команды нет."


def quiet(child, seconds=0.4):
    """True when the game writes nothing more for a while: it is waiting."""
    try:
        child.expect(r"(?s).+", timeout=seconds)
    except pexpect.TIMEOUT:
        return True
    return False


def main(binary):
    workdir = tempfile.mkdtemp()
    before = os.path.join(workdir, "before")
    after = os.path.join(workdir, "after")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")
    script = f'stty -g > {before}; "{binary}"; echo "status=$?"; stty -g > {after}'
    child = pexpect.spawn("/bin/sh", ["-c", script], env=env,
                          encoding="utf-8", timeout=5, dimensions=(40, 100))

    # The first pause waits for a key; a Cyrillic key is taken whole.
    child.expect_exact("Сторвен готовится к бою.")
    child.expect_exact(PAUSE)
    assert quiet(child), "the pause must wait"
    child.send("ж")
    child.expect_exact("Зомби-сокамерник: 10 ЕЗ")
    child.expect_exact("в) Сменить оружие.\r\n")
    assert quiet(child), "the battle must wait for its key"

    # Four punches win the opening battle; the pauses take an arrow key,
    # a letter, a space, Enter... none of which may reach the battle menu.
    keys = ["\x1b[A", "q", " ", "\r", "д", "\x1b[B", "z", "1", "x", "y"]
    seen = ""
    for _ in range(4):
        child.send("а\r")
        while True:
            i = child.expect_exact([PAUSE, "в) Сменить оружие.\r\n", PROMPT])
            seen += child.before
            if i != 0:
                break
            child.send(keys.pop(0))
        if i == 2:
            break
    assert REFUSED not in seen, "a pause key reached the game"
    assert "Ты забрал с тела Зомби-сокамерника: заточка" in seen

    # The prompt stands with the cursor right after it.
    if i != 2:
        child.expect_exact(PROMPT)
    assert quiet(child), "the prompt must wait"
    child.send("иди вперед\r")
    child.expect_exact("Тебя замечает обходящий коридор охранник.")
    child.expect_exact(PAUSE)
    child.send("k")
    child.expect_exact("Охранник: 15 ЕЗ")
    child.expect_exact("в) Сменить оружие.\r\n")
    child.sendeof()  # end of input at a battle key ends the game
    child.expect_exact("status=0")
    child.expect(pexpect.EOF)
    child.close()
    with open(before) as b, open(after) as a:
        assert b.read() == a.read(), "terminal settings changed"
    print("terminal test passed")


if __name__ == "__main__":
    main(sys.argv[1])
