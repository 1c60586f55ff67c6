"""Whether a process waits, as Linux shows it in /proc: asleep in a call
that waits for input or for room to write. A test waits for that instead
of for a fixed time; a game that spins or goes on by itself never shows it,
so the deadline runs out and the test fails.

Once the game waits for input, all it wrote before is there to be read: a
read of the terminal's other end takes what the terminal still carries.
"""
import os
import platform
import time

TIMEOUT = 15

# The calls a process can wait in, by number.
CALLS = {
    "x86_64": {0: "read", 1: "write", 7: "poll", 23: "select", 270: "pselect6",
               271: "ppoll"},
    "aarch64": {63: "read", 64: "write", 72: "pselect6", 73: "ppoll"},
}.get(platform.machine(), {})
FOREVER = (1 << 64) - 1   # a timeout of -1 as the call's register holds it


def waiting_call(pid):
    """(call, its arguments) that |pid| sleeps in, or None: running, in
    another call, or gone."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None
    except PermissionError as e:
        raise AssertionError("cannot tell whether %d waits: %s" % (pid, e)) from None
    if state != "S" or not fields or not fields[0].isdigit():
        return None
    call = CALLS.get(int(fields[0]))
    return (call, [int(a, 16) for a in fields[1:7]]) if call else None


def waits_for(pid, what):
    """True when |pid| sleeps until |what| ("input": its standard input has
    something; "output": its standard output takes more; a tuple: any of
    them) or a signal."""
    if isinstance(what, tuple):
        return any(waits_for(pid, w) for w in what)
    found = waiting_call(pid)
    if found is None:
        return False
    call, args = found
    fd = 0 if what == "input" else 1
    if call in ("read", "write"):
        return (call == "read") == (what == "input") and args[0] == fd
    if call == "poll":
        return args[1] == 1 and args[2] in (FOREVER, FOREVER >> 32)
    if call in ("select", "pselect6"):
        return args[0] == fd + 1 and args[4] == 0   # fd alone, no timeout
    return call == "ppoll" and args[1] == 1 and args[2] == 0


def wait_until(pid, what="input", seconds=TIMEOUT, also=lambda: True):
    """Waits until |pid| waits for |what| and also() holds; False once it
    has ended or |seconds| have passed first."""
    deadline = time.monotonic() + seconds
    pause = 0.001
    while not (waits_for(pid, what) and also()):
        if not alive(pid) or time.monotonic() > deadline:
            return False
        time.sleep(pause)   # Linux tells nobody when a process falls asleep
        pause = min(pause * 2, 0.02)
    return True


def alive(pid):
    """False once |pid| has ended, reaped or not."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        return False


def pending_signals(pid):
    """The signals sent to |pid| and not yet handled, as a mask."""
    mask = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("SigPnd:", "ShdPnd:")):
                mask |= int(line.split()[1], 16)
    return mask


def children(pid):
    """The processes |pid| has started and not yet reaped."""
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return [int(c) for c in f.read().split()]
