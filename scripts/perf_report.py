#!/usr/bin/env python3
"""Writes docs/performance.md and docs/performance.png from one run of scripts/perf.sh, whose
output folder is the first argument:

  bench.json          Google Benchmark's JSON, every benchmark repeated in random
                      interleaving (each repetition a round in which every benchmark runs
                      once, in a fresh order);
  octave.tsv          bench/octave/perf.m in the default allocator, repetitions interleaved;
  alloc-SETTING-R.tsv perf.m in allocator setting SETTING (default, mmap, hugetlb), round R,
                      the settings alternating round by round.

Benchmarks are found by their labels, "group|case|role[|note]" (bench/bench_util.h), never by
name. A ratio of two roles is formed round by round, within the same round of the same run,
and reported as its median and its spread (smallest–largest over the rounds).

  scripts/perf_report.py --goals OUTDIR DOCS

rewrites only the goal sections of DOCS/performance.md from OUTDIR/goals.tsv and
OUTDIR/flags.tsv (scripts/perf.sh goals and flags), each with the run named in its .meta file
(the command, revision, date, rounds, processor, load, build)."""
import csv
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys
import textwrap
from collections import OrderedDict, defaultdict

goalsonly = len(sys.argv) > 1 and sys.argv[1] == "--goals"
src, docs = sys.argv[2:4] if goalsonly else sys.argv[1:3]

# --- the goal sections: scripts/pairs.py's rows for scripts/perf_goals.py (goal, limit, median,
# smallest, largest, met, rounds, then each round's ratio), and what perf.sh wrote about the run
BUILDS = {
    "package": "the package's objects: `build-package/`, where every source is compiled with the flags of "
               "`mkoctfile --mex -c` (Octave's `-g -O2` and the rest) and then `flags.mk`'s, and every kernel "
               "with Octave's `mex.h`, as `pkg install` compiles them (`scripts/perf.sh` compares each kernel's "
               "compile command with `package/Makefile`'s before it times anything)",
    "release": "the CMake Release build (`build/`, `-O3` and `flags.mk`'s flags), not the objects the package "
               "builds",
}


def readrows(name):
    path = os.path.join(src, name + ".tsv")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return list(csv.reader(f, delimiter="\t"))[1:]


def readmeta(name):
    meta = {}
    path = os.path.join(src, name + ".meta")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition("\t")
                meta[key] = value
    return meta


def provenance(meta, what):
    if not meta:
        return []
    return ["These rows come from", "", "```sh", meta.get("command", "?"), "```", ""] + textwrap.wrap(
            f"at revision {meta.get('revision', '?')}, "
            f"{meta.get('date', '?')}, {meta.get('rounds', '?')} rounds, every run pinned to processor "
            f"{meta.get('cpu', '?')}, load average {meta.get('load start', '?')} at the start and "
            f"{meta.get('load end', '?')} at the end; {what}.", width=95, break_on_hyphens=False)


def goaltable(rows):
    out = ["| goal | figure | limit | met |", "|---|---|---|---|"]
    for r in rows:
        label, limit, med, lo, hi, met = r[:6]
        figure = "–" if med == "-" else f"{float(med):.2f} ({float(lo):.2f}–{float(hi):.2f})"
        if met == "yes":
            met = "**met**" + ("" if float(hi) <= float(limit) else " by the median, not by every round")
        out.append(f"| {label} | {figure} | {'–' if limit == '-' else '≤ ' + limit} | {met} |")
    return out


def goalsections():
    """The lines of the sections "The goals" and, where perf.sh flags ran, "The package's
    objects against the Release build"."""
    out = ["## The goals", "",
           "Each goal is a ratio timed by `scripts/pairs.py` from the sets of `scripts/perf_goals.py`: in",
           "every round the contenders of a set run back to back, each in its own run of the benchmark",
           "program, the order rotated by one place from round to round; a floor is the larger of its",
           "parts in the same round. A goal is met when the median is within its limit.", ""]
    meta = readmeta("goals")
    rows = readrows("goals")
    what = "the benchmark program of " + BUILDS.get(meta.get("build", "release"), meta.get("build", "?"))
    if any("earlier build" in r[0] or "after / before" in r[0] for r in rows):
        what += ("; the rows \"earlier build\" and \"after / before\" time the benchmark program named by "
                 "`PERF_BASE` (BENCH" + (": " + meta["base"] if "base" in meta else "") + ") in the same rounds")
    out += provenance(meta, what) + [""] + goaltable(rows) + [""]
    rows = readrows("flags")
    if rows:
        out += ["## The package's objects against the Release build", "",
                "The solvers' goal rows, and a few element-wise kernels, timed in the same rounds on the objects",
                "the package builds (`build-package/`, as in the goals above) and on the CMake Release build",
                "(`build/`: `-O3` and `flags.mk`'s flags, the kernels with the test host's declarations): each",
                "goal for both, and each of the library's kernels as its time from the package's objects over",
                "its time from the Release build (above 1: the package's objects are slower).", ""]
        out += provenance(readmeta("flags"), "the benchmark programs of `build-package/` and `build/`") + [""]
        out += goaltable(rows) + [""]
    return out


if goalsonly:
    # Only the goal sections of the report are replaced, where they are, or added after its
    # first table: everything else of the file stays as the last full run wrote it.
    path = os.path.join(docs, "performance.md")
    with open(path) as f:
        lines = f.read().split("\n")
    mine = ("## The goals", "## The package's objects against the Release build")
    kept, skipping, at = [], False, None
    for line in lines:
        if line.startswith("## "):
            skipping = line in mine
            if skipping and at is None:
                at = len(kept)
        if not skipping:
            kept.append(line)
    if at is None:
        at = next(i for i, line in enumerate(kept) if line.startswith("## "))
    kept[at:at] = goalsections()
    with open(path, "w") as f:
        f.write("\n".join(kept))
    sys.exit(0)

import matplotlib  # noqa: E402

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402

with open(os.path.join(src, "bench.json")) as f:
    run = json.load(f)

# --- benchmark times: (group, case, role) -> {round: ns per item}
times = defaultdict(dict)
notes = {}
cases = OrderedDict()  # group -> OrderedDict of its cases, in the order the program runs them
roles = OrderedDict()  # group -> OrderedDict of its roles
# In the order the program registers them (the JSON lists them in the order they ran).
ordered = sorted(run["benchmarks"], key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
for b in ordered:
    if b.get("run_type") != "iteration":
        continue
    if "per_item" not in b or "|" not in b.get("label", ""):
        print(f"perf_report: {b['name']} declares no label (bu::record): left out", file=sys.stderr)
        continue
    parts = b["label"].split("|")
    group, kase, role = parts[0], parts[1], parts[2]
    if len(parts) > 3:
        notes[(group, role)] = parts[3]
    times[(group, kase, role)][b.get("repetition_index", 0)] = b["per_item"] * 1e9
    cases.setdefault(group, OrderedDict())
    roles.setdefault(group, OrderedDict())[role] = True
    if kase != "*":
        cases[group][kase] = True


def series(group, kase, role):
    """{round: ns} of one role in one case; a role declared for case "*" stands for every case.
    A tuple of roles means the largest of them, round by round (a floor that is the larger of
    two)."""
    if isinstance(role, tuple):
        parts = [series(group, kase, r) for r in role]
        parts = [p for p in parts if p]
        if not parts:
            return {}
        common = set.intersection(*(set(p) for p in parts))
        return {k: max(p[k] for p in parts) for k in common}
    return times.get((group, kase, role)) or times.get((group, "*", role)) or {}


def ratio(group, kase, num, den):
    a, b = series(group, kase, num), series(group, kase, den)
    return [a[k] / b[k] for k in sorted(set(a) & set(b))]


def spread(values):
    """(median, smallest, largest) or None."""
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def fmtnum(x, digits=None):
    if digits is not None:
        return f"{x:.{digits}f}"
    return f"{x:.3g}" if abs(x) < 100 else f"{x:.0f}"


def fmtspread(values, digits=2):
    s = spread(values)
    if s is None:
        return "–"
    return f"{fmtnum(s[0], digits)} ({fmtnum(s[1], digits)}–{fmtnum(s[2], digits)})"


def fmttime(values):
    """Median ns with the half-width of the spread in per cent."""
    s = spread(list(values.values()) if isinstance(values, dict) else values)
    if s is None:
        return "–"
    half = 50.0 * (s[2] - s[1]) / s[0] if s[0] else 0.0
    return f"{fmtnum(s[0])} ±{half:.0f}%"


rounds = max((len(v) for v in times.values()), default=0)

goalrows = readrows("goals")

# --- per group: the title, what one item is, and the ratio columns (numerator, denominator)
FLOOR = ("floor_division", "floor_memory")
groups = OrderedDict([
    ("batchsolve", ("batchsolve", "problem", [("ours", "dgesv"), ("ours", "eigen_fixed"), ("ours", FLOOR),
                                             ("per_problem", "ours")])),
    ("box", ("boxstep and boxclip (step mode)", "problem", [("boxstep", "batchsolve"), ("boxclip", "batchsolve"),
                                                          ("boxstep_copying", "boxstep")])),
    ("boxsmooth", ("boxsmooth", "element", [("ours", ("floor_ops", "floor_memory")), ("ours", "floor_ops"),
                                           ("ours", "floor_memory")])),
    ("gaussprob", ("gaussprob", "element", [("ours", "floor_calls"), ("ours", ("floor_calls", "floor_copy")),
                                           ("ours", "boost")])),
    ("gaussquant", ("gaussquant", "element", [("ours", "floor_calls"), ("ours", ("floor_calls", "floor_copy")),
                                             ("ours", "boost")])),
    ("seriesmatrix", ("seriesmatrix", "entry", [("ours", "floor_memset"), ("ours", "memcpy"),
                                               ("row_at_a_time", "ours")])),
    ("seriessum", ("seriessum", "point", [("ours", "nested_clenshaw"), ("ours", "boost")])),
    ("grampack", ("grampack", "row", [("ours", "floor_muladd"), ("ours", "dsyrk")])),
    ("trifill", ("trifill", "call", [("symmetric", "floor_copy"), ("upper", "floor_copy"), ("lower", "floor_copy")])),
])


def rolename(r):
    return " or ".join(r) if isinstance(r, tuple) else r


def maxname(r):
    return "max(" + ", ".join(r) + ")" if isinstance(r, tuple) else r


# --- machine
ctx = run["context"]
model = "unknown processor"
try:
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
except OSError:
    pass


def firstline(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return "unknown"


compiler = firstline(["c++", "--version"])
octave = firstline(["octave-cli", "--version"])
peers = ", ".join(sorted(set(v for v in notes.values())))

md = []
w = md.append
w("# Performance")
w("")
w("Every figure below comes from one run of `scripts/perf.sh` on the machine in the first table:")
tree = "build-package" if readmeta("goals").get("build", "release") == "package" else "build"
w(f"the benchmark program (`{tree}/bench/numplug_bench`) in {rounds} rounds, and the Octave script")
w("`bench/octave/perf.m`. In both, the contenders of a case run back to back in each round, in")
w("an order rotated by one place from round to round (`scripts/pairs.py` runs each benchmark")
w("alone with `--benchmark_filter`; `perf.m` times the contenders of a case one after the")
w("other). Every ratio is formed between timings of the same round and given as its")
w("**median (smallest–largest)** over the rounds.")
w("Reproduce it all with one command (as root it installs the peer libraries):")
w("")
w("```sh")
w("scripts/perf.sh      # rewrites this file and docs/performance.png")
w("```")
w("")
w("| | |")
w("|---|---|")
load = ", ".join(f"{x:.1f}" for x in ctx.get("load_avg", []))
w(f"| machine | {model}, {ctx.get('num_cpus', os.cpu_count())} cores, {platform.system()} {platform.release()}"
  + (f", load average {load} at the start |" if load else " |"))
w(f"| date | {ctx.get('date', datetime.date.today().isoformat())} |")
flags = ("the package's: `mkoctfile --mex -c` (`-g -O2` and the rest), then `flags.mk`'s (`-ffp-contract=off` and the rest)"
         if tree == "build-package" else "`-O3`, then `flags.mk`'s (`-ffp-contract=off` and the rest)")
w(f"| compiler | {compiler}, {flags}, no `-march` (plain x86-64; AVX and AVX-512 chosen at run time) |")
w(f"| peers | {peers or 'none'}; Eigen 3 and Boost.Math, all from Debian |")
w(f"| host | {octave} |")
w("")
w("Ratios of times: below 1 the first is faster. Times are the median with the half-width of")
w("their spread in per cent.")
w("")

# --- goals
for line in goalsections():
    w(line)

# --- group tables
w("## Every kernel beside its peers, baselines and floors")
w("")
w("Time per item in ns; the roles are the benchmarks' own labels, described below the tables.")
w("")
for group, (title, item, ratios) in groups.items():
    if group not in roles:
        continue
    rs = list(roles[group])
    w(f"### {title}: ns per {item}")
    w("")
    head = ["case"] + rs + [f"{maxname(n)} / {maxname(d)}" for n, d in ratios]
    w("| " + " | ".join(head) + " |")
    w("|" + "---|" * len(head))
    for kase in cases[group]:
        cells = [kase] + [fmttime(series(group, kase, r)) for r in rs]
        cells += [fmtspread(ratio(group, kase, n, d)) for n, d in ratios]
        w("| " + " | ".join(cells) + " |")
    w("")

# --- Octave
def readtsv(path):
    t = defaultdict(dict)  # (function, case, contender) -> {rep: s}
    diff, calls, mem, order = {}, defaultdict(dict), None, OrderedDict()
    if not os.path.exists(path):
        return None
    with open(path) as f:
        for r in csv.reader(f, delimiter="\t"):
            if r[0] == "time":
                t[(r[1], r[2], r[3])][int(r[4])] = float(r[5])
                order[(r[1], r[2])] = True
            elif r[0] == "diff":
                diff[(r[1], r[2])] = r[3]
            elif r[0] == "call":
                calls[r[1]][int(r[2])] = float(r[3])
            elif r[0] == "memory":
                mem = (float(r[1]), float(r[2]))
    return {"t": t, "diff": diff, "calls": calls, "mem": mem, "order": order}


def orat(run, key, num, den):
    a, b = run["t"].get(key + (num,), {}), run["t"].get(key + (den,), {})
    return [a[k] / b[k] for k in sorted(set(a) & set(b))]


def fmtms(d):
    if not d:
        return "–"
    v = list(d.values())
    s = spread(v)
    half = 50.0 * (s[2] - s[1]) / s[0] if s[0] else 0.0
    x = s[0] * 1e3
    return f"{x:.3g} ±{half:.0f}%" if x < 100 else f"{x:.0f} ±{half:.0f}%"


oct = readtsv(os.path.join(src, "octave.tsv"))
settings = [("default", "the C library's defaults"),
            ("keep", "`GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=17179869184`"),
            ("trim", "`GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=536870912`"),
            ("hugetlb", "`GLIBC_TUNABLES=glibc.malloc.hugetlb=1`")]
alloc = defaultdict(dict)  # setting -> {round: run}
for name in sorted(os.listdir(src)):
    if name.startswith("alloc-") and name.endswith(".tsv"):
        _, setting, rnd = name[:-4].split("-")
        alloc[setting][int(rnd)] = readtsv(os.path.join(src, name))

octpanel = []
if oct:
    reps = max(len(v) for v in oct["t"].values())
    w("## In Octave: each plug-in beside the Octave code it replaces and the null plug-in")
    w("")
    w(f"Each case's three contenders ran back to back, {reps} rounds, their order rotated by one place")
    w("from round to round, in one Octave session (`bench/octave/perf.m`; the cases are in `bench/octave/*_timing.m`). The")
    w("**null plug-in** (`bench/octave/nullplug.cc`, built for the timing only and never installed)")
    w("does nothing but create the same outputs, so its time is what the host itself takes for")
    w("the call: a plug-in whose time is near the null plug-in's is as fast as Octave allows.")
    w("Speed-up: the Octave code's time over the plug-in's, round by round.")
    w("")
    w("| function | case | plug-in ms | Octave code ms | speed-up | null plug-in ms | plug-in / null | largest difference |")
    w("|---|---|---|---|---|---|---|---|")
    for key in oct["order"]:
        p, o, n = (oct["t"].get(key + (c,), {}) for c in ("plugin", "octave", "null"))
        sp = orat(oct, key, "octave", "plugin")
        w(f"| {key[0]} | {key[1]} | {fmtms(p)} | {fmtms(o)} | **{fmtspread(sp, 1)}** | {fmtms(n)} "
          f"| {fmtspread(orat(oct, key, 'plugin', 'null'))} | {oct['diff'].get(key, '–')} |")
        if sp:
            octpanel.append((f"{key[0]}  {key[1]}", spread(sp), spread(orat(oct, key, "octave", "null"))))
    w("")
    if oct["calls"]:
        w("The fixed cost of one call with 1-by-1 inputs, 10^5 calls in a loop, beside an empty loop,")
        w("a trivial built-in and the null plug-in:")
        w("")
        w("| call | µs per call |")
        w("|---|---|")
        for name, d in oct["calls"].items():
            v = spread(list(d.values()))
            w(f"| `{name}` | {v[0] * 1e6:.2f} ({v[1] * 1e6:.2f}–{v[2] * 1e6:.2f}) |")
        w("")

if alloc.get("default"):
    nr = len(alloc["default"])
    w("## In Octave: the C library's allocator settings")
    w("")
    w("Above the C library's mmap threshold (at most 32 MB) every result array is fresh memory from")
    w("the kernel, and each of its pages faults on first write; a plug-in's result is also copied")
    w("once by the host. The settings below are made for the Octave process by the user (a plug-in")
    w("never changes the allocator): the first two keep freed memory in the process for reuse (all")
    w("of it, or down to 512 MB at the top of the heap), the last backs the C library's large")
    w("blocks with transparent huge pages and keeps nothing. Each setting ran")
    w(f"in its own Octave process, the settings alternating, {nr} rounds (`perf.m` in quick mode, 2")
    w("repetitions per round); a ratio is the default's time over the setting's time in the same")
    w("round, as median (smallest–largest) over the rounds. Measure it yourself, for any call:")
    w("")
    w("```sh")
    w("GLIBC_TUNABLES=glibc.malloc.hugetlb=1 octave-cli \\")
    w(f"  --eval \"addpath {tree}/octave {tree}/bench/octave bench/octave; perf('', 2, true)\"")
    w("```")
    w("")
    head = ["function", "case", "plug-in ms, default", "null ms, default"]
    for s, _ in settings[1:]:
        head += [f"plug-in ms, {s}", f"speed-up, {s}", f"null ms, {s}"]
    w("| " + " | ".join(head) + " |")
    w("|" + "---|" * len(head))

    def roundmedian(runs, key, contender):
        """{round: median seconds of the contender in that round}"""
        out = {}
        for rnd, r in runs.items():
            d = r["t"].get(key + (contender,), {})
            if d:
                out[rnd] = statistics.median(d.values())
        return out

    first = next(iter(alloc["default"].values()))
    for key in first["order"]:
        cells = [key[0], key[1], fmtms(roundmedian(alloc["default"], key, "plugin")),
                 fmtms(roundmedian(alloc["default"], key, "null"))]
        for s, _ in settings[1:]:
            base = roundmedian(alloc["default"], key, "plugin")
            other = roundmedian(alloc.get(s, {}), key, "plugin")
            sp = [base[k] / other[k] for k in sorted(set(base) & set(other))]
            cells += [fmtms(other), fmtspread(sp), fmtms(roundmedian(alloc.get(s, {}), key, "null"))]
        w("| " + " | ".join(cells) + " |")
    w("")
    w("What it costs: memory the process keeps after freeing it. Resident memory of the Octave")
    w("process after every case's data was cleared, and its peak, median over the rounds:")
    w("")
    w("| setting | resident after clearing, MB | peak, MB |")
    w("|---|---|---|")
    for s, text in settings:
        mems = [r["mem"] for r in alloc.get(s, {}).values() if r and r["mem"]]
        if mems:
            w(f"| {text} | {statistics.median(m[0] for m in mems) / 1024:.0f} "
              f"| {statistics.median(m[1] for m in mems) / 1024:.0f} |")
    w("")

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf_notes.md")) as f:
    w(f.read().rstrip())
w("")
w("![batchsolve per problem; kernels against their floors; plug-ins against Octave code](performance.png)")
w("")

os.makedirs(docs, exist_ok=True)
with open(os.path.join(docs, "performance.md"), "w") as f:
    f.write("\n".join(md) + "\n")

# --- plot: batchsolve and the kernels' ratios on top, the Octave speed-ups below
plt.rcParams.update({"font.size": 12, "axes.titlesize": 14, "axes.labelsize": 12, "legend.fontsize": 11})
fig = plt.figure(figsize=(15, 7 + 0.28 * max(len(octpanel), 10)))
gs = fig.add_gridspec(2, 2, height_ratios=[7, 0.28 * max(len(octpanel), 10)])
ax1, ax2, ax3 = fig.add_subplot(gs[0, 0]), fig.add_subplot(gs[0, 1]), fig.add_subplot(gs[1, :])

lines = [("ours", "batchsolve", "o-"), ("dgesv", "LAPACK dgesv loop", "s-"),
         ("eigen_fixed", "Eigen PartialPivLU, fixed size", "^-"), ("eigen_dynamic", "Eigen PartialPivLU, dynamic", "v-"),
         ("per_problem", "one pivotsolve per problem", "x--"), (FLOOR, "floor (division or memory)", "k:")]
ns = [int(c.split("= ")[1]) for c in cases.get("batchsolve", {})]
for role, label, style in lines:
    pts = [(n, spread(list(series("batchsolve", f"n = {n}", role).values()))) for n in ns]
    pts = [(n, s) for n, s in pts if s]
    if pts:
        ax1.errorbar([n for n, _ in pts], [s[0] for _, s in pts],
                     yerr=[[s[0] - s[1] for _, s in pts], [s[2] - s[0] for _, s in pts]], fmt=style, label=label,
                     capsize=3)
ax1.set_xscale("log", base=2)
ax1.set_yscale("log")
if ns:
    ax1.set_xticks(ns)
    ax1.set_xticklabels([str(n) for n in ns])
ax1.set_xlabel("order n")
ax1.set_ylabel("ns per problem")
ax1.set_title("batchsolve: time per problem")
ax1.grid(True, which="both", alpha=0.3)
ax1.legend()

labels, meds, errs, lims = [], [], [], []
for r in goalrows:
    if r[2] == "-" or r[1] == "-":
        continue
    labels.append(r[0].split(":")[0])
    med, lo, hi = float(r[2]), float(r[3]), float(r[4])
    meds.append(med)
    errs.append((med - lo, hi - med))
    lims.append(float(r[1]))
ys = list(range(len(labels)))
colours = ["tab:green" if m <= l else "tab:orange" for m, l in zip(meds, lims)]
ax2.barh(ys, meds, xerr=[[e[0] for e in errs], [e[1] for e in errs]], color=colours, capsize=3)
ax2.scatter(lims, ys, marker="|", s=300, color="k", zorder=3, label="the goal's limit")
ax2.barh([0], [0], color="tab:green", label="met (median)")
ax2.barh([0], [0], color="tab:orange", label="not met")
ax2.set_yticks(ys)
ax2.set_yticklabels(labels, fontsize=10)
ax2.invert_yaxis()
ax2.axvline(1.0, color="k", lw=1)
ax2.set_xscale("log")
ax2.xaxis.set_major_locator(matplotlib.ticker.FixedLocator([0.25, 0.5, 1, 1.5, 2, 3, 5, 10]))
ax2.xaxis.set_major_formatter(matplotlib.ticker.FormatStrFormatter("%g"))
ax2.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
ax2.set_xlabel("time ratio (log scale), median with smallest–largest")
ax2.set_title("The goals: each ratio and its limit")
ax2.grid(True, axis="x", which="both", alpha=0.3)
ax2.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=3, fontsize=10)

labels = [p[0] for p in octpanel]
ys = list(range(len(labels)))
ax3.barh(ys, [p[1][0] for p in octpanel], xerr=[[p[1][0] - p[1][1] for p in octpanel],
                                               [p[1][2] - p[1][0] for p in octpanel]],
         color=["tab:green" if p[1][0] >= 1 else "tab:orange" for p in octpanel], capsize=2,
         label="plug-in: Octave code time / plug-in time")
ax3.scatter([p[2][0] if p[2] else float("nan") for p in octpanel], ys, marker="D", color="k", zorder=3,
            label="null plug-in: Octave code time / null time (what the host allows)")
ax3.axvline(1.0, color="tab:red", lw=2, label="1× (as fast as the Octave code)")
ax3.set_xscale("log")
ax3.set_yticks(ys)
ax3.set_yticklabels(labels, fontsize=10)
ax3.invert_yaxis()
ax3.set_xlabel("speed-up over the Octave code it replaces (log scale; right of the red line: the plug-in is faster)")
ax3.set_title("In Octave: each plug-in against the Octave code it replaces")
ax3.grid(True, axis="x", which="both", alpha=0.3)
ax3.legend(loc="lower right")
fig.tight_layout()
fig.savefig(os.path.join(docs, "performance.png"), dpi=100)
