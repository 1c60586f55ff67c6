"""The packages as a user gets them, made with cpack in a configured build
($CPACK, else the cpack on the PATH).

    tests/package_test.py deb BUILD      the Debian package, in a POSIX build
    tests/package_test.py zip BUILD      the Windows zip, in the cross build

deb: makes pobeg_VERSION_ARCH.deb, checks its control fields and layout,
checks that every shared library the game needs is covered by a package
in Depends (so the list is the one dpkg-shlibdeps computed from the game),
unpacks it with dpkg-deb -x into a temporary folder, plays the unpacked
game through pipes (the end-to-end transcripts), and runs lintian, which
must report no error and no warning.

zip: makes pobeg-VERSION-win64.zip, checks that it holds one folder with
pobeg.exe, README.txt and LICENSE.txt, unpacks it and plays the pobeg.exe
from inside it under wine (tests/wine_test.py).
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def output(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE,
                          text=True, **kwargs).stdout


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    fail("no project version in %s/CMakeCache.txt" % build)


def cpack(build, generator, pattern):
    for old in glob.glob(os.path.join(build, pattern)):
        os.remove(old)
    subprocess.run([os.environ.get("CPACK", "cpack"), "-G", generator],
                   cwd=build, check=True)
    made = glob.glob(os.path.join(build, pattern))
    if len(made) != 1:
        fail("cpack -G %s made %r, want one %s" % (generator, made, pattern))
    return made[0]


def needed_libraries(binary):
    """The sonames the game asks the dynamic linker for."""
    dynamic = output(["readelf", "-d", binary])
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic)


def package_of(soname):
    """The installed package that holds the library the linker finds."""
    cache = output(["ldconfig", "-p"])
    paths = re.findall(r"^\s*%s \(([^)]*)\) => (\S+)$" % re.escape(soname),
                       cache, re.M)
    if not paths:
        fail("the linker finds no %s" % soname)
    path = os.path.realpath(paths[0][1])
    for candidate in (paths[0][1], path):
        found = subprocess.run(["dpkg", "-S", candidate], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        if found.returncode == 0:
            return found.stdout.split(":", 1)[0]
    fail("no package holds %s" % path)


def test_deb(build):
    version = project_version(build)
    arch = output(["dpkg", "--print-architecture"]).strip()
    deb = cpack(build, "DEB", "pobeg_*.deb")
    if os.path.basename(deb) != "pobeg_%s_%s.deb" % (version, arch):
        fail("package file %s, want pobeg_%s_%s.deb" % (deb, version, arch))

    fields = {name: output(["dpkg-deb", "-f", deb, name]).strip()
              for name in ("Package", "Version", "Section", "Depends")}
    want = {"Package": "pobeg", "Version": version, "Section": "games"}
    for name, value in want.items():
        if fields[name] != value:
            fail("%s: %r, want %r" % (name, fields[name], value))
    depends = {re.split(r"[ (]", d.strip())[0]
               for d in fields["Depends"].split(",") if d.strip()}

    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        files = sorted(os.path.relpath(os.path.join(d, f), root)
                       for d, _, names in os.walk(root) for f in names)
        expected = [
            "usr/games/pobeg",
            "usr/share/doc/pobeg/changelog.gz",
            "usr/share/doc/pobeg/copyright",
            "usr/share/man/man6/pobeg.6.gz",
            "usr/share/man/ru/man6/pobeg.6.gz",
        ]
        if files != expected:
            fail("package holds %r, want %r" % (files, expected))
        game = os.path.join(root, "usr/games/pobeg")

        for soname in needed_libraries(game):
            package = package_of(soname)
            if package.split(":")[0] not in depends:
                fail("the game needs %s from %s, which Depends (%s) lacks"
                     % (soname, package, fields["Depends"]))

        with open(os.path.join(ROOT, "LICENSE"), "rb") as licence, \
             open(os.path.join(root, "usr/share/doc/pobeg/copyright"), "rb") as copyright:
            if licence.read() != copyright.read():
                fail("the copyright file is not the licence")
        for page in ("man6", "ru/man6"):
            text = output(["zcat", os.path.join(root, "usr/share/man", page,
                                                "pobeg.6.gz")])
            if '"pobeg %s"' % version not in text:
                fail("%s/pobeg.6 does not name version %s" % (page, version))

        # The unpacked game through pipes, against the model of the game,
        # and its --version.
        subprocess.run([sys.executable, os.path.join(ROOT, "tests/e2e/run.py"),
                        game, version], check=True,
                       env=dict(os.environ, PYTHONPATH=os.path.join(ROOT, "tests")))

    lintian = subprocess.run(["lintian", "--display-info",
                              "--fail-on", "error,warning", deb])
    if lintian.returncode != 0:
        fail("lintian found errors or warnings")
    print("deb test passed:", os.path.basename(deb), "Depends:", fields["Depends"])


def test_zip(build):
    version = project_version(build)
    made = cpack(build, "ZIP", "pobeg-*.zip")
    folder = "pobeg-%s-win64" % version
    if os.path.basename(made) != folder + ".zip":
        fail("zip file %s, want %s.zip" % (made, folder))
    with zipfile.ZipFile(made) as archive:
        names = sorted(archive.namelist())
        want = sorted(folder + "/" + n
                      for n in ("pobeg.exe", "README.txt", "LICENSE.txt"))
        if names != want:
            fail("zip holds %r, want %r" % (names, want))
        with tempfile.TemporaryDirectory() as root:
            archive.extractall(root)
            exe = os.path.join(root, folder, "pobeg.exe")
            subprocess.run([sys.executable, os.path.join(ROOT, "tests/wine_test.py"),
                            exe], check=True)
    print("zip test passed:", os.path.basename(made))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("deb", "zip"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[2])
    (test_deb if sys.argv[1] == "deb" else test_zip)(build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
