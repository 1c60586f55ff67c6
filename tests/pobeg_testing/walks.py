"""Inputs that play the game, shared by the tests that need a game to play."""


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
