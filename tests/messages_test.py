"""Every message of the game's own fits 80 columns with its "pobeg: "
prefix, or is broken at a word onto indented lines that do.

The messages are read from the sources, where they are written: every call
that says a line on the error stream (PrintError, Refuse, WriteError,
SayOnSignal) and every constant that begins with "pobeg: ".
Each is put together as the game does, its texts as they stand and the
parts it only knows when it runs in their longest likely form: a player's
home of /home/username, the reasons the game's functions hand back, and the C library's for a full
disk. A function
that only passes a message on (Refuse) is measured at each of its calls.

Usage: python3 messages_test.py SOURCE_DIR
"""
import itertools
import os
import re
import sys

WIDTH = 80
INDENT = " " * len("pobeg: ")

FOLDER = "/home/username/.local/state/pobeg"
# The parts a message only knows when it runs, by what the code calls them.
FILE_IN_FOLDER = FOLDER + "/journal.txt"
PLAYERS_FILE = "/home/username/pobeg.txt"   # named on the command line
C_REASON = "No space left on device"        # what strerror says most often
ARGUMENT = "--trancsript"                    # a mistyped option
STAND_INS = {
    # The file the player named, or one in the state folder.
    "options.journal": PLAYERS_FILE,
    "options.transcript": PLAYERS_FILE,
    "argument": ARGUMENT,
    # What a failed file is called, as the session names them.
    "journalWhat_": "журнал игры",
    "journalWhere_": '"%s"' % FILE_IN_FOLDER,
    "transcriptWhat_": "файл записи",
    "transcriptWhere_": '"%s"' % PLAYERS_FILE,
    "farewell_": "",   # a constant of its own, measured where it stands
}
PATH = FILE_IN_FOLDER   # any other path

SITES = ("PrintError", "WriteError", "SayOnSignal")
# The consoles pass on what the game gives them; their own messages are
# constants.
PASSED_ON = re.compile(r"console/(console-\w+|memory_console)\.cc$")

TOKEN = re.compile(r'''
    (?P<string>L?"(?:\\.|[^"\\])*")
  | (?P<char>L?'(?:\\.|[^'\\])*')
  | (?P<name>[A-Za-z_][\w]*(?:(?:::|\.|->)[A-Za-z_]\w*)*)
  | (?P<number>\d[\w.]*)
  | (?P<op>==|!=|<=|>=|&&|\|\||\+=|->|::|[-+*/%<>=!?:;,(){}\[\]&|~^.])
  | (?P<space>\s+|\#[^\n]*|\\\n)
''', re.VERBOSE)


def tokens(text):
    out, at = [], 0
    while at < len(text):
        m = TOKEN.match(text, at)
        if not m:
            raise ValueError("cannot read %r" % text[at:at + 40])
        kind = m.lastgroup
        if kind != "space" and kind != "char":
            out.append((kind, m.group(), at))
        at = m.end()
    return out


def split_top(toks, separator):
    """|toks| split at each |separator| outside brackets, empty parts left
    out."""
    groups, current, depth = [], [], 0
    for t in toks:
        if t[0] == "op" and t[1] in "([{":
            depth += 1
        elif t[0] == "op" and t[1] in ")]}":
            depth -= 1
        if depth == 0 and t[0] == "op" and t[1] == separator:
            groups.append(current)
            current = []
        else:
            current.append(t)
    groups.append(current)
    return [g for g in groups if g]


def unquote(literal):
    body = literal[literal.index('"') + 1:-1]
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), body)


def strip_comments(text):
    """Comments blanked out, strings and line numbers kept."""
    def blank(m):
        s = m.group()
        return s if s[0] in "\"'L" else re.sub(r"[^\n]", " ", s)
    return re.sub(r'L?"(?:\\.|[^"\\\n])*"|L?\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/',
                  blank, text, flags=re.S)


class Source:
    def __init__(self, path, text):
        self.path = path
        self.text = strip_comments(text)
        self.toks = tokens(self.text)
        self.functions = self.find_functions()

    def line(self, offset):
        return self.text.count("\n", 0, offset) + 1

    def closing(self, i):
        """Index of the token that closes the bracket at |i|."""
        pairs = {"(": ")", "{": "}", "[": "]"}
        opening, depth = self.toks[i][1], 0
        for j in range(i, len(self.toks)):
            t = self.toks[j][1]
            if t == opening:
                depth += 1
            elif t == pairs[opening]:
                depth -= 1
                if depth == 0:
                    return j
        raise ValueError("%s: unbalanced %r" % (self.path, opening))

    def find_functions(self):
        """name -> [(parameter names, first and last token of the body,
        the parameters that hold text)]."""
        found = {}
        for i, (kind, value, _) in enumerate(self.toks):
            if kind != "name" or i + 1 >= len(self.toks) or self.toks[i + 1][1] != "(":
                continue
            if i == 0 or self.toks[i - 1][0] not in ("name", "op") or \
                    self.toks[i - 1][1] in ("=", "(", ",", "return", "+", "?", ":", "!"):
                continue
            if self.toks[i - 1][0] == "op" and self.toks[i - 1][1] not in ("&", "*", ">", "]"):
                continue
            end = self.closing(i + 1)
            j = end + 1
            while j < len(self.toks) and self.toks[j][1] in ("const", "override", "noexcept"):
                j += 1
            if j >= len(self.toks) or self.toks[j][1] != "{":
                continue
            params, texts = [], set()
            for group in self.split(i + 2, end, ","):
                names = [v for k, v, _ in group if k == "name"]
                if names:
                    params.append(names[-1])
                    if any("wstring" in n for n in names[:-1]):
                        texts.add(names[-1])
            found.setdefault(value.split("::")[-1], []).append(
                (params, j, self.closing(j), texts))
        return found

    def split(self, start, end, separator):
        """The tokens in [start, end) split at |separator| outside brackets."""
        return split_top(self.toks[start:end], separator)

    def enclosing(self, i):
        """(name, parameters) of the function whose body holds token |i|."""
        best = None
        for name, defs in self.functions.items():
            for params, start, end, texts in defs:
                if start < i < end and (best is None or start > best[2]):
                    best = (name, params, start, texts)
        return best

    def passes_on(self, i, toks):
        """(name, parameters) of the function around token |i| when |toks|
        use a text it was given: a message of its caller's."""
        home = self.enclosing(i)
        if home and {t[1] for t in toks if t[0] == "name"} & home[3]:
            return home
        return None


class Game:
    """All the sources, and messages put together from them."""

    def __init__(self, root):
        self.sources = []
        for folder in ("console", "world", "explore", "combat", "session"):
            for name in sorted(os.listdir(os.path.join(root, folder))):
                if name.endswith(".cc") and not name.endswith("_test.cc"):
                    with open(os.path.join(root, folder, name), encoding="utf-8") as f:
                        self.sources.append(Source(folder + "/" + name, f.read()))
        self.guessed = set()
        self.reasons = [C_REASON]

    def function(self, name):
        for source in self.sources:
            for params, start, end, _ in source.functions.get(name, []):
                yield source, params, start, end

    def constant(self, source, name):
        """The value of a string constant of |source|: its tokens, or None."""
        toks = source.toks
        for i, (kind, value, _) in enumerate(toks):
            if value != name or kind != "name" or i + 1 >= len(toks):
                continue
            after = [t[1] for t in toks[i + 1:i + 4]]
            if after[:3] == ["[", "]", "="]:
                j = i + 4
            elif after[:1] == ["="] and toks[i - 1][1] in ("wstring", "std::wstring"):
                j = i + 2
            else:
                continue
            end = j
            while toks[end][1] != ";":
                end += 1
            return toks[j:end]
        return None

    def value(self, source, toks, bound):
        """The texts an expression can be (a short list): of a ? b : c,
        either of b and c."""
        condition = split_top(toks, "?")
        if len(condition) > 1:
            choices = split_top(toks[len(condition[0]) + 1:], ":")
            return [text for choice in choices
                    for text in self.value(source, choice, bound)]
        results = [""]
        for term in split_top(toks, "+"):
            texts = self.term(source, term, bound)
            results = [a + b for a, b in itertools.product(results, texts)][:64]
        return results

    def term(self, source, toks, bound):
        if all(t[0] == "string" for t in toks):
            return ["".join(unquote(t[1]) for t in toks)]
        if toks[0][1] == "(" and toks[-1][1] == ")":
            return self.value(source, toks[1:-1], bound)
        name = toks[0][1]
        if len(toks) == 1 and toks[0][0] == "name":
            return self.named(source, name, bound)
        if len(toks) >= 3 and toks[1][1] == "(" and toks[-1][1] == ")":
            args = split_top(toks[2:-1], ",")
            return self.call(source, name, args, bound)
        return [self.guess(" ".join(t[1] for t in toks))]

    def named(self, source, name, bound):
        if name in bound:
            return bound[name]
        if name in ("err", "reason"):
            return self.reasons
        if name in STAND_INS:
            return [STAND_INS[name]]
        value = self.constant(source, name)
        if value is not None:
            return self.value(source, value, bound)
        return [self.guess(name)]

    def guess(self, what):
        self.guessed.add(what)
        return PATH

    def call(self, source, name, args, bound):
        short = name.split("::")[-1].split(".")[-1].split("->")[-1]
        if short == "wstring" and len(args) == 1:
            return self.value(source, args[0], bound)
        if short == "Quoted":
            text = " ".join(t[1] for t in args[0])
            return ['"%s"' % STAND_INS.get(text, PATH)]
        if short in ("DecodeText", "Decode", "DecodeAll"):
            text = " ".join(t[1] for t in args[-1])
            if text in ("err", "reason"):
                return self.reasons
            return [STAND_INS.get(text, C_REASON)]
        if short == "strerror":
            return [C_REASON]
        for callee, params, start, end in self.function(short):
            inner = {p: self.value(source, a, bound) for p, a in zip(params, args)}
            texts = self.body(callee, start, end, inner)
            if texts:
                return texts
        return [self.guess(name)]

    def body(self, source, start, end, bound):
        """What a function that makes a text returns: each of its returns,
        with the texts it builds up on the way, statement by statement."""
        local = dict(bound)
        texts = []
        toks = source.toks
        i = start + 1
        while i < end:
            words = [t[1] for t in toks[i:i + 3]]
            stop = i
            while stop < end and toks[stop][1] != ";":
                stop += 1
            if words[0] == "return":
                texts += self.value(source, toks[i + 1:stop], local)
                i = stop
            elif words[0] in ("std::wstring", "wstring") and len(words) == 3 and \
                    words[2] in ("=", "("):
                expression = toks[i + 3:stop - (words[2] == "(")]
                local[words[1]] = self.value(source, expression, local)
                i = stop
            elif words[1:2] == ["+="] and words[0] in local:
                more = self.value(source, toks[i + 2:stop], local)
                local[words[0]] = [a + b for a in local[words[0]] for b in more][:64]
                i = stop
            i += 1
        return texts

    def reasons_at(self, source, i):
        """What an |err| can hold at token |i|: the reasons that the functions
        called there with &err hand back, as the functions write them, or
        the C library's."""
        home = source.enclosing(i)
        reasons = []
        if home:
            start = home[2]
            end = next(e for p, st, e, t in source.functions[home[0]] if st == start)
            toks = source.toks
            for j in range(start, end - 2):
                if [t[1] for t in toks[j:j + 2]] == ["&", "err"]:
                    k, depth = j, 0
                    while k > start and not (toks[k][1] == "(" and depth == 0):
                        depth += toks[k][1] == ")"
                        depth -= toks[k][1] == "(" and depth > 0
                        k -= 1
                    callee = toks[k - 1][1].split("::")[-1]
                    for other, params, s0, e0 in self.function(callee):
                        for m in range(s0, e0 - 3):
                            if [t[1] for t in other.toks[m:m + 3]] == ["*", "err", "="] \
                                    and other.toks[m + 3][0] == "string":
                                reasons.append(unquote(other.toks[m + 3][1]))
        return reasons or [C_REASON]

    def messages(self):
        """(where, text) of every message the game can say."""
        out = []
        for source in self.sources:
            console = PASSED_ON.search(source.path)
            toks = source.toks
            for i, (kind, value, offset) in enumerate(toks):
                short = value.split(".")[-1].split("->")[-1]
                where = "%s:%d" % (source.path, source.line(offset))
                if kind == "string" and unquote(value).startswith("pobeg: ") and \
                        toks[i - 1][1] == "=":
                    j = i
                    text = ""
                    while toks[j][0] == "string":
                        text += unquote(toks[j][1])
                        j += 1
                    out.append((where, text))
                    continue
                if console or kind != "name" or short not in SITES or \
                        i + 1 >= len(toks) or toks[i + 1][1] != "(":
                    continue
                if toks[i - 1][0] == "name" and toks[i - 1][1] not in ("return",):
                    continue   # a declaration or definition
                end = source.closing(i + 1)
                arg = toks[i + 2:end]
                if not arg:
                    continue
                if source.passes_on(i, arg):
                    continue   # its caller's message: measured there
                self.reasons = self.reasons_at(source, i)
                for text in self.value(source, arg, {}):
                    out.append((where, text))
        # What a function that passes a message on makes of each call of it.
        return out + self.passed_on()

    def passed_on(self):
        out = []
        wrappers = {}
        for source in self.sources:
            if PASSED_ON.search(source.path):
                continue
            toks = source.toks
            for i, (kind, value, offset) in enumerate(toks):
                short = value.split(".")[-1].split("->")[-1]
                if kind != "name" or short not in SITES or toks[i + 1][1] != "(":
                    continue
                if toks[i - 1][0] == "name" and toks[i - 1][1] != "return":
                    continue
                end = source.closing(i + 1)
                arg = toks[i + 2:end]
                home = source.passes_on(i, arg)
                if home:
                    wrappers.setdefault(home[0], []).append((source, home[1], arg))
        for source in self.sources:
            toks = source.toks
            for i, (kind, value, offset) in enumerate(toks):
                short = value.split(".")[-1].split("->")[-1]
                if kind != "name" or short not in wrappers or i + 1 >= len(toks) or \
                        toks[i + 1][1] != "(":
                    continue
                if toks[i - 1][0] == "name" and toks[i - 1][1] != "return":
                    continue
                end = source.closing(i + 1)
                args = split_top(toks[i + 2:end], ",")
                if source.passes_on(i, toks[i + 2:end]):
                    continue   # itself passing a message on
                where = "%s:%d" % (source.path, source.line(offset))
                self.reasons = self.reasons_at(source, i)
                for wsource, params, arg in wrappers[short]:
                    bound = {p: self.value(source, a, {}) for p, a in zip(params, args)}
                    for text in self.value(wsource, arg, bound):
                        out.append((where, text))
        return out


def problems_of(text):
    """Why |text| does not stand in 80 columns as it must."""
    lines = text.split("\n")
    problems = []
    if not lines[0].startswith("pobeg: "):
        problems.append("does not begin with its prefix")
    for n, line in enumerate(lines):
        if len(line) > WIDTH:
            problems.append("line %d is %d columns" % (n + 1, len(line)))
        if n > 0 and not (line.startswith(INDENT) and line[len(INDENT)] != " "):
            problems.append("line %d is not indented as the first line's text" % (n + 1))
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    game = Game(sys.argv[1])
    messages = game.messages()
    failures = []
    for where, text in messages:
        if not text:
            continue   # nothing to say any more
        for problem in problems_of(text):
            failures.append("%s: %s:\n  %s" % (where, problem, text.replace("\n", "\n  ")))
    print("%d messages measured" % len(messages))
    for line in sorted(set(failures)):
        print(line)
    if game.guessed:
        print("parts not known here, measured as a path: " +
              ", ".join(sorted(game.guessed)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
