#!/usr/bin/env python3
"""Writes docs/performance.md and docs/performance.png from one run of the benchmark
program (bench.json, Google Benchmark's JSON with 3 repetitions of each benchmark) and of
the Octave script (octave.csv and octave.txt), all in the folder given as the first
argument.

Every ratio is formed from the fastest repetitions of the same run. Run by scripts/perf.sh."""
import csv
import datetime
import json
import os
import platform
import re
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

src, docs = sys.argv[1], sys.argv[2]
with open(os.path.join(src, "bench.json")) as f:
    run = json.load(f)

# name -> (real time in ns per iteration, time per item in ns), each the fastest of the
# repetitions: on a shared machine the fastest run is the one least disturbed by others.
unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
times = {}
for b in run["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"]
    per = None
    for key in ("per_item", "ns_per_problem", "ns_per_element", "ns_per_entry", "ns_per_row", "ns_per_point"):
        if key in b:
            per = b[key] * 1e9
            break
    real = b["real_time"] * unit[b["time_unit"]]
    if per is None:
        per = real
    if name not in times or real < times[name][0]:
        times[name] = (real, per)


def t(name):
    return times[name][0] if name in times else None


def per(name):
    return times[name][1] if name in times else None


def ratio(a, b):
    ta, tb = t(a), t(b)
    return None if ta is None or tb is None else ta / tb


def fmt(x, digits=2):
    return "–" if x is None else f"{x:.{digits}f}"


def fmtns(x):
    if x is None:
        return "–"
    return f"{x:.3g}" if x < 100 else f"{x:.0f}"


ctx = run["context"]
cpu = ctx.get("cpu_scaling_enabled")
model = "unknown processor"
try:
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
except OSError:
    pass
compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
octave = subprocess.run(["octave-cli", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
openblas = next((b.get("label", "") for b in run["benchmarks"] if b.get("label", "").startswith("OpenBLAS")), "")

md = []
w = md.append
w("# Performance")
w("")
w("Every figure below comes from one run of the benchmark program (`build/bench/numplug_bench`,")
w("Google Benchmark, the fastest of 3 repetitions) and one run of the Octave script")
w("(`bench/octave/perf.m`) on the same machine; every ratio is formed within that run, on the")
w("same data. Reproduce it all with one command (as root it installs the peer libraries):")
w("")
w("```sh")
w("scripts/perf.sh      # rewrites this file and docs/performance.png")
w("```")
w("")
w("| | |")
w("|---|---|")
w(f"| machine | {model}, {ctx.get('num_cpus')} cores, {platform.system()} {platform.release()} |")
w(f"| date | {ctx.get('date', datetime.date.today().isoformat())} |")
w(f"| compiler | {compiler}, `-O3 -ffp-contract=off`, no `-march` (plain x86-64, SSE2) |")
w(f"| peers | {openblas or 'OpenBLAS'} (`OPENBLAS_NUM_THREADS=1`), Eigen 3, Boost.Math, all from Debian |")
w(f"| host | {octave} |")
w("")
w("The plug-ins depend on none of the peers; the benchmark uses each one only when CMake finds")
w("it. Ratios below 1 mean the library is faster (time of ours / time of the other).")
w("")

# --- batchsolve
sizes = [2, 3, 4, 6, 8, 16, 32]
w("## batchsolve: time per problem")
w("")
w("m random systems of order n (entries uniform in [-1, 1), so pivoting exchanges rows), m =")
w("10^5 for n ≤ 8, 2·10^4 for n = 16, 5000 for n = 32. Every contender does the whole job from")
w("the batch layout: gather problem i, solve, scatter x_i. `dgesv` is LAPACK's driver in")
w("OpenBLAS, called once per problem; Eigen's `PartialPivLU` is timed fixed-size")
w("(`Matrix<double, n, n>`) and dynamic (`MatrixXd`, allocated once). The floor reads A and B")
w("and writes X once, with no arithmetic.")
w("")
w("| n | numplug ns | dgesv ns | Eigen fixed ns | Eigen dynamic ns | floor ns | ours / dgesv | ours / Eigen fixed | ours / floor |")
w("|---|---|---|---|---|---|---|---|---|")
for n in sizes:
    me = f"batchsolve/numplug/n:{n}"
    w(f"| {n} | {fmtns(per(me))} | {fmtns(per(f'batchsolve/dgesv/n:{n}'))} | {fmtns(per(f'batchsolve/eigen_fixed/n:{n}'))} "
      f"| {fmtns(per(f'batchsolve/eigen_dynamic/n:{n}'))} | {fmtns(per(f'batchsolve/floor/n:{n}'))} "
      f"| **{fmt(ratio(me, f'batchsolve/dgesv/n:{n}'))}** | {fmt(ratio(me, f'batchsolve/eigen_fixed/n:{n}'))} "
      f"| {fmt(ratio(me, f'batchsolve/floor/n:{n}'), 1)} |")
w("")
w("What the changes bought, same run: `original` is the straightforward kernel (one `pivotsolve`")
w("per problem, which takes and frees a working copy from the host allocator each time);")
w("`scalar`, `SSE2` and the default (AVX where the processor has it) are the new kernel with its")
w("vector width capped at 1, 2 and 4 doubles; `plug-in` is the whole call through the test host,")
w("which also copies every input before the call and compares it after (its check that no input")
w("is written), so from n = 8 on it costs more than the call in a real host (see the Octave table).")
w("")
w("| n | original ns | scalar lanes ns | SSE2 ns | default ns | plug-in ns | original / default |")
w("|---|---|---|---|---|---|---|")
for n in sizes:
    me = f"batchsolve/numplug/n:{n}"
    w(f"| {n} | {fmtns(per(f'batchsolve/original/n:{n}'))} | {fmtns(per(f'batchsolve/numplug_scalar/n:{n}'))} "
      f"| {fmtns(per(f'batchsolve/numplug_sse2/n:{n}'))} | {fmtns(per(me))} | {fmtns(per(f'batchsolve/plugin/n:{n}'))} "
      f"| {fmt(ratio(f'batchsolve/original/n:{n}', me), 1)} |")
w("")

# --- element-wise and the rest
w("## The other kernels beside their peers and floors")
w("")
w("Time per item (element, entry, point, row or problem as named) and the ratios to the peer")
w("and to the floor, same run. The floors are plain loops making the same transcendental calls")
w("per element (one `exp` for gaussprob; one `log`, one `sqrt` and four `exp` for gaussquant's")
w("tails; two dependent `sqrt` for boxsmooth with both bounds finite), or the cost of writing the")
w("same bytes (`memset`, `memcpy` of the output size) for seriesmatrix and trifill.")
w("")
w("| kernel | case | ours ns | peer | peer ns | ours / peer | floor | floor ns | ours / floor |")
w("|---|---|---|---|---|---|---|---|---|")
rows = []
probcase = ["x in [-12, 12]", "erfsmall range", "erfcmid range", "erfctail range"]
for k, case in enumerate(probcase):
    rows.append(("gaussprob", case, f"BM_gaussprob/{k}", "Boost `cdf`", f"BM_boost_cdf/{k}", "1 exp", f"BM_exp_probargs/{k}"))
quantcase = ["p in (0, 1)", "central", "tails"]
for k, case in enumerate(quantcase):
    rows.append(("gaussquant", case, f"BM_gaussquant/{k}", "Boost `quantile`", f"BM_boost_quantile/{k}",
                 "log, sqrt, 4 exp", f"BM_quantcalls/{k}"))
for nout in (1, 3):
    rows.append(("boxsmooth", f"{nout} output{'s' if nout > 1 else ''}", f"BM_smoothbox/{nout}", "", None,
                 "2 sqrt", "BM_sqrt2loop"))
for n in (4, 16, 64):
    rows.append(("seriesmatrix", f"m = 10^6, n = {n}", f"BM_seriesbasis/{n}", "memcpy", f"BM_copy_same_doubles/{n}",
                 "memset", f"BM_memset_same_doubles/{n}"))
for l in (10, 100, 1000):
    for mode, mname in ((0, "symmetric"), (1, "upper"), (2, "lower")):
        rows.append(("trifill", f"l = {l}, {mname}", f"BM_unpacktriangle/{l}/{mode}", "", None, "memcpy", f"BM_copy/{l}"))
for d in (1, 2, 3):
    rows.append(("seriessum", f"d = {d}, K = 1, 8 coefficients", f"BM_serieseval/{d}/1",
                 "plain nested Clenshaw", f"BM_nestedclenshaw/{d}", "", None))
rows.append(("seriessum", "d = 1 (Boost)", "BM_serieseval/1/1", "Boost Clenshaw", "BM_boost_clenshaw", "", None))
for m, n in ((3, 4), (10, 10), (30, 30)):
    rows.append(("grampack", f"(m, n) = ({m}, {n}), per row", f"BM_gramrows/{m}/{n}", "dsyrk + packing",
                 f"BM_dsyrkrows/{m}/{n}", "m²n multiply-adds", f"BM_muladd/{m}/{n}"))
for n in (2, 5, 10):
    rows.append(("boxstep", f"n = {n}, per problem", f"BM_boundstep/{n}", "batchsolve", f"BM_box_gathersolve/{n}",
                 "before: a copy per problem", f"BM_boundstep_copying/{n}"))
    rows.append(("boxclip", f"n = {n}, step", f"BM_clipnewton/{n}", "batchsolve", f"BM_box_gathersolve/{n}", "", None))
elementwise = []
for kern, case, me, pname, peer, fname, floor in rows:
    if me not in times:
        continue
    pr = ratio(me, peer) if peer else None
    fr = ratio(me, floor) if floor else None
    w(f"| {kern} | {case} | {fmtns(per(me))} | {pname} | {fmtns(per(peer)) if peer else ''} | {fmt(pr) if peer else ''} "
      f"| {fname} | {fmtns(per(floor)) if floor else ''} | {fmt(fr) if floor else ''} |")
    if kern in ("gaussprob", "gaussquant", "boxsmooth", "seriesmatrix") and floor and per(me) and per(floor):
        elementwise.append((f"{kern}\n{case}", per(me), per(floor), fname))
w("")
w("trifill's items are whole calls (l·l outputs); its per-item column is the time per call.")
w("")

# --- host level
w("## In Octave: each plug-in against the code it replaces")
w("")
oct_rows = []
calls = []
with open(os.path.join(src, "octave.csv")) as f:
    for r in csv.reader(f):
        if r[0] == "batchsolve":
            oct_rows.append((int(r[1]), int(r[2]), float(r[3]), float(r[4])))
        elif r[0] == "call":
            calls.append((r[1].replace(";", ","), float(r[2])))
w("batchsolve against the loop a user writes, `X(i,:) = (reshape(A(i,:), n, n) \\ B(i,:)')'`, on")
w("the same random batch (best of 3):")
w("")
w("| n | m | batchsolve µs per problem | loop of `\\` µs per problem | speed-up |")
w("|---|---|---|---|---|")
for n, m, a, b in oct_rows:
    w(f"| {n} | {m} | {a * 1e6:.3f} | {b * 1e6:.2f} | **{b / a:.0f}×** |")
w("")
w("The fixed cost of one call with 1-by-1 inputs, 10^5 calls in a loop (best of 3), beside an")
w("empty loop and a trivial built-in:")
w("")
w("| call | µs per call |")
w("|---|---|")
for name, s in calls:
    w(f"| `{name}` | {s * 1e6:.2f} |")
w("")
w("The other plug-ins, from the timing scripts that `perf.m` runs (ratio: Octave code's time over")
w("the plug-in's, above 1 means the plug-in is faster):")
w("")
w("```")
with open(os.path.join(src, "octave.txt")) as f:
    text = f.read()
start = text.find("== box_timing")
for line in text[start:].splitlines():
    if line.startswith("error: ignoring"):
        continue
    w(line)
w("```")
w("")

# --- notes, kept in the report source so that every run carries them
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "perf_notes.md")) as f:
    w(f.read().rstrip())
w("")
w("![time per problem and per element](performance.png)")
w("")

os.makedirs(docs, exist_ok=True)
with open(os.path.join(docs, "performance.md"), "w") as f:
    f.write("\n".join(md) + "\n")

# --- plot
fig, (ax1, ax2) = plt.subplots(1, 2, figsize=(13, 5.2))
series = [("numplug", "batchsolve (numplug)", "o-"), ("dgesv", "LAPACK dgesv (OpenBLAS)", "s-"),
          ("eigen_fixed", "Eigen PartialPivLU, fixed size", "^-"), ("eigen_dynamic", "Eigen PartialPivLU, dynamic", "v-"),
          ("original", "straightforward kernel (before)", "x--"), ("floor", "memory floor", "k:")]
for key, label, style in series:
    xs = [n for n in sizes if f"batchsolve/{key}/n:{n}" in times]
    if xs:
        ax1.plot(xs, [per(f"batchsolve/{key}/n:{n}") for n in xs], style, label=label)
ax1.set_xscale("log", base=2)
ax1.set_yscale("log")
ax1.set_xticks(sizes)
ax1.set_xticklabels([str(n) for n in sizes])
ax1.set_xlabel("order n")
ax1.set_ylabel("ns per problem")
ax1.set_title("batchsolve: time per problem")
ax1.grid(True, which="both", alpha=0.3)
ax1.legend(fontsize=8)
labels = [e[0] for e in elementwise]
ys = range(len(elementwise))
ax2.barh([y + 0.2 for y in ys], [e[1] for e in elementwise], height=0.4, label="numplug kernel")
ax2.barh([y - 0.2 for y in ys], [e[2] for e in elementwise], height=0.4, label="floor (same calls / same bytes)")
ax2.set_yticks(list(ys))
ax2.set_yticklabels(labels, fontsize=7)
ax2.invert_yaxis()
ax2.set_xscale("log")
ax2.set_xlabel("ns per element (log scale)")
ax2.set_title("element-wise kernels beside their floors")
ax2.legend(fontsize=8)
ax2.grid(True, axis="x", alpha=0.3)
fig.tight_layout()
fig.savefig(os.path.join(docs, "performance.png"), dpi=110)
