#!/usr/bin/env python3
"""Changes every coefficient and constant of gaussprob's and gaussquant's kernels by one unit in
the last place, one at a time, and runs the tests of those kernels against each changed build.

    python3 tests/data/coefficient_sweep.py

Every floating-point literal outside comments in the kernel sources (shared/erfapprox.*, the
kernel files of plugins/gaussprob/ and plugins/gaussquant/) is replaced, in a copy of the tree
in a temporary folder, by the next double of larger magnitude; the C++ test binary is rebuilt
there (Release, as the project builds it) and the tests of the two kernels run. A row says whether some test failed ("caught") or all passed ("passed"); every
literal whose change alters a result must be caught. `gauss_reference.py sweep` counts, for the
tables and constants, how many results each change alters on dense grids.

Literals that are structure rather than data (0.5, 1.0, 2.0 and the like, which change the
algorithm rather than an approximation) are listed but not changed.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FILTER = "*Gauss*:*ErfApprox*"
STRUCTURAL = {0.0, 0.5, 1.0, 2.0}
LITERAL = re.compile(r"(?<![\w.])(\d+\.\d*(?:[eE][-+]?\d+)?|\d+[eE][-+]?\d+)(?![\w.])")


def sources():
    out = []
    for d in ("shared", "plugins/gaussprob", "plugins/gaussquant"):
        for f in sorted(os.listdir(os.path.join(ROOT, d))):
            if not f.endswith((".cc", ".h")):
                continue
            if d == "shared" and not f.startswith("erfapprox"):
                continue
            if f in ("gaussprob.cc", "gaussquant.cc"):  # entry routines
                continue
            out.append(os.path.join(d, f))
    return out


def code_spans(text):
    # (start, end) of the text outside // and /* */ comments.
    spans, i, start = [], 0, 0
    while i < len(text):
        if text.startswith("//", i):
            spans.append((start, i))
            i = text.find("\n", i)
            i = len(text) if i < 0 else i
            start = i
        elif text.startswith("/*", i):
            spans.append((start, i))
            i = text.find("*/", i) + 2
            start = i
        else:
            i += 1
    spans.append((start, len(text)))
    return spans


def literals(path):
    text = open(os.path.join(ROOT, path)).read()
    found = []
    for a, b in code_spans(text):
        for m in LITERAL.finditer(text, a, b):
            found.append((m.start(), m.end(), m.group(1)))
    return text, found


def main():
    rows = []
    for path in sources():
        text, found = literals(path)
        for start, end, lit in found:
            v = float(lit)
            if v in STRUCTURAL:
                rows.append((path, lit, "structural, not changed"))
                continue
            rows.append((path, lit, None, start, end, text))
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        tree = os.path.join(tmp, "tree")
        shutil.copytree(ROOT, tree, ignore=shutil.ignore_patterns("build*", ".git"))
        bdir = os.path.join(tmp, "build")
        subprocess.run(["cmake", "-S", tree, "-B", bdir, "-DCMAKE_BUILD_TYPE=Release", "-DNUMPLUG_BENCH=OFF",
                        "-DNUMPLUG_OCTAVE=OFF"], check=True, capture_output=True)
        subprocess.run(["cmake", "--build", bdir, "-j", str(os.cpu_count() or 2), "--target", "numplug_tests"],
                       check=True, capture_output=True)
        exe = os.path.join(bdir, "tests", "numplug_tests")
        base = subprocess.run([exe, "--gtest_filter=" + FILTER, "--gtest_brief=1"], capture_output=True, text=True)
        if base.returncode != 0:
            sys.exit("the tests fail before any change:\n" + base.stdout[-2000:])
        for row in rows:
            if row[2] is not None:
                results.append(row)
                print("%-34s %-24s %s" % row)
                continue
            path, lit, _, start, end, text = row
            v = float(lit)
            changed = repr(math.nextafter(v, math.inf))
            target = os.path.join(tree, path)
            open(target, "w").write(text[:start] + changed + text[end:])
            try:
                b = subprocess.run(["cmake", "--build", bdir, "-j", str(os.cpu_count() or 2), "--target",
                                    "numplug_tests"], capture_output=True, text=True)
                if b.returncode != 0:
                    verdict = "does not compile"
                else:
                    r = subprocess.run([exe, "--gtest_filter=" + FILTER, "--gtest_brief=1"], capture_output=True,
                                       text=True)
                    if r.returncode == 0:
                        verdict = "passed"
                    else:
                        failed = sorted(set(re.findall(r"\[  FAILED  \] (\S+)", r.stdout)))
                        verdict = "caught by " + ", ".join(failed[:3]) + (" …" if len(failed) > 3 else "")
            finally:
                open(target, "w").write(text)
            results.append((path, lit, verdict))
            print("%-34s %-24s %s" % (path, lit, verdict))
            sys.stdout.flush()
        subprocess.run(["cmake", "--build", bdir, "--target", "numplug_tests"], capture_output=True)
    passed = [r for r in results if r[2] == "passed"]
    print("\n%d literals changed, %d caught, %d passed the tests" % (
        sum(1 for r in results if not r[2].startswith("structural")),
        sum(1 for r in results if r[2].startswith("caught")), len(passed)))


if __name__ == "__main__":
    main()
