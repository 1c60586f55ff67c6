"""One test script, many scenarios, each a ctest test of its own, so that
ctest -j runs them side by side and a failure names its case.

A script hands main() its scenarios, (name, function) in order, and a
function that turns the script's own arguments into what every scenario is
given (ValueError: the arguments are wrong). Then:

    script --list                         the names, one a line
    script ARGUMENTS...                   every scenario, one after another
    script --scenario NAME ARGUMENTS...   that one alone

tests/CMakeLists.txt registers each name that --list prints as a test
PREFIX.NAME (pobeg_scenarios). A scenario passes when its function returns
nothing or an empty list; it fails when it returns problems (strings) or
raises; it is skipped when it raises Skip.
"""
import sys
import traceback

SKIPPED = 77   # the tests' SKIP_RETURN_CODE


class Skip(Exception):
    """This build or machine cannot run the scenario; the reason."""


def run_one(name, test, context):
    """Runs a scenario and tells how it went: "ok", "skip" or "FAIL"."""
    try:
        problems = test(context) or []
    except Skip as e:
        print("skip %s (%s)" % (name, e))
        return "skip"
    except Exception:  # noqa: BLE001  any failure is the scenario's
        problems = [traceback.format_exc().rstrip()]
    if problems:
        print("FAIL %s" % name)
        for p in problems:
            print("  " + p.replace("\n", "\n  "))
        return "FAIL"
    print("ok   %s" % name)
    return "ok"


def main(scenarios, arguments, usage, argv=None):
    argv = sys.argv if argv is None else argv
    names = [name for name, _ in scenarios]
    repeated = sorted({n for n in names if names.count(n) > 1})
    if repeated:
        print("scenario names repeat: %s" % ", ".join(repeated), file=sys.stderr)
        return 2
    args = argv[1:]
    if args == ["--list"]:
        for name in names:
            print(name)
        return 0
    chosen = scenarios
    if args[:1] == ["--scenario"]:
        if len(args) < 2 or args[1] not in names:
            print("no such scenario: %s" % " ".join(args[1:2]), file=sys.stderr)
            return 2
        chosen = [s for s in scenarios if s[0] == args[1]]
        args = args[2:]
    try:
        context = arguments(args)
    except ValueError as e:
        print("%s\n\n%s" % (e, usage.strip()), file=sys.stderr)
        return 2
    outcomes = [run_one(name, test, context) for name, test in chosen]
    if len(chosen) > 1:
        print("%d passed, %d failed, %d skipped" % tuple(
            outcomes.count(o) for o in ("ok", "FAIL", "skip")))
    if "FAIL" in outcomes:
        return 1
    return SKIPPED if outcomes.count("skip") == len(outcomes) else 0


def exactly(count, args):
    """|args| when there are |count| of them, else ValueError."""
    if len(args) != count:
        raise ValueError("%d arguments wanted, %d given" % (count, len(args)))
    return args
