# The performance goals, as sets of contenders for scripts/pairs.py (which documents the
# format): each goal is a ratio formed round by round between contenders timed back to back.
# A floor is the larger of what the kernel must compute (at the widest vectors the processor
# has) and the memory it must move, each timed on its own.
#
# BINS holds the benchmark programs given to pairs.py; with one named "base" (the same
# benchmark program built from an earlier revision), each element-wise kernel also gets a
# row "after / before", its time over the earlier build's on the same data.
SETS = []


def add(name, runs, goals):
    SETS.append({"name": name, "runs": runs, "goals": goals})


def bench(name):
    return ("bench", name)


# gaussprob and gaussquant: within 1.5x of their floor, the larger of their floor of calls
# (the C library's exp and log on exactly the arguments the kernel passes them, and its
# divisions and square roots at the widest vectors) and of reading the 10^7 arguments and
# writing the 10^7 results.
for k, kase in enumerate(["mixed", "erfsmall", "erfcmid", "erfctail"]):
    add("gaussprob " + kase,
        {"ours": bench("BM_gaussprob/%d" % k), "calls": bench("BM_probcalls/%d" % k),
         "memory": bench("BM_copyfloor/0")},
        [("gaussprob, %s: within 1.5x of its floor" % kase, 1.5, "ours", ["calls", "memory"])])
for k, kase in enumerate(["mixed", "central", "tails"]):
    add("gaussquant " + kase,
        {"ours": bench("BM_gaussquant/%d" % k), "calls": bench("BM_quantcalls/%d" % k),
         "memory": bench("BM_copyfloor/1")},
        [("gaussquant, %s: within 1.5x of its floor" % kase, 1.5, "ours", ["calls", "memory"])])
# Where an earlier build is given, its kernel joins each of these sets: the goal for that
# build and its time over ours come from the same rounds as the goal itself.
if "base" in BINS:
    for s in SETS:
        s["runs"]["base ours"] = ("base", s["runs"]["ours"][1])
        label, limit, num, dens = s["goals"][0]
        s["goals"] += [(label + ", earlier build", limit, "base ours", dens),
                       (label.split(":")[0] + ": after / before", None, "ours", ["base ours"])]

# boxsmooth: within 3x of its floor, the larger of its divisions and square roots and of
# reading its four arrays and writing its outputs.
for nout in (1, 3):
    add("boxsmooth %d" % nout,
        {"ours": bench("BM_smoothbox/%d" % nout), "ops": bench("BM_smoothops/%d" % nout),
         "memory": bench("BM_smoothmemory/%d" % nout)},
        [("boxsmooth, %d output%s: within 3x of its floor" % (nout, "s" if nout > 1 else ""), 3.0, "ours",
          ["ops", "memory"])])

# batchsolve: within 2.5x of its floor for n <= 16 and 3x up to n = 40; the floor is the
# larger of its (3n² + 3n)/2 divisions and of reading A and B and writing X.
for n in list(range(2, 17)) + [20, 24, 32, 40]:
    add("batchsolve n = %d" % n,
        {"ours": bench("batchsolve/numplug/n:%d" % n), "division": bench("batchsolve/floor_division/n:%d" % n),
         "memory": bench("batchsolve/floor_memory/n:%d" % n)},
        [("batchsolve, n = %d: within %gx of its floor" % (n, 2.5 if n <= 16 else 3.0), 2.5 if n <= 16 else 3.0,
          "ours", ["division", "memory"])])

# A batch of 10 problems: within 2x the time per problem of a batch of 10^5, n <= 8.
for n in range(1, 9):
    add("batch of 10, n = %d" % n,
        {"ten": bench("batchsolve/numplug_m10/n:%d" % n), "large": bench("batchsolve/numplug/n:%d" % n)},
        [("batchsolve, batch of 10, n = %d: within 2x per problem of 10^5" % n, 2.0, "ten", ["large"])])

# batchsolve over batch sizes: no size more than 1.1x the time per problem of its
# neighbours. At n = 4, 8, 16, 32, each power 2^k whose A takes 2 MB to 256 MB
# (bench/batchsolve_bench.cc registers the same sizes) against 2^k - 1, 2^k + 1 and 2^k + 64.
def sweepsizes(n):
    for k in range(12, 18):
        if 2 ** 21 <= (2 ** k) * n * n * 8 <= 2 ** 28:
            yield k


for n in (4, 8, 12, 16, 24, 32):
    for k in sweepsizes(n):
        p = 2 ** k
        name = lambda m: bench("batchsolve/sweep/n:%d/m:%d" % (n, m))
        add("batchsolve sweep n = %d, m = 2^%d" % (n, k),
            {"pow": name(p), "below": name(p - 1), "above": name(p + 1), "far": name(p + 64)},
            [("batchsolve, n = %d, m = 2^%d: within 1.1x per problem of m = %s" % (n, k, label), 1.1, "pow",
              [other]) for label, other in (("2^k - 1", "below"), ("2^k + 1", "above"), ("2^k + 64", "far"))] +
            [("batchsolve, n = %d, m = 2^%d + 64: within 1.1x per problem of m = 2^k + 1" % (n, k), 1.1,
              "far", ["above"])])

# boxstep and boxclip: within 1.3x of batchsolve on the same batches, every n, where the
# data they must move alone allows it. Their memory floors (reading the Jacobians, fx, x, xl
# and xu and writing d; boxclip also copying fx into phi first and writing the clipped
# values back), timed without arithmetic in the same rounds, are rows of their own; where
# such a floor over batchsolve is above 1.3, it is the goal's limit instead.
for n in (2, 3, 4, 5, 6, 8, 10, 12, 16, 20):
    add("box n = %d" % n,
        {"batchsolve": bench("BM_box_gathersolve/%d" % n), "boxstep": bench("BM_boundstep/%d" % n),
         "boxclip": bench("BM_clipnewton/%d" % n), "stepmemory": bench("BM_box_stepmemory/%d" % n),
         "clipmemory": bench("BM_box_clipmemory/%d" % n)},
        [("boxstep, n = %d: within 1.3x of batchsolve, or its memory floor if above" % n,
          (1.3, "stepmemory", ["batchsolve"]), "boxstep", ["batchsolve"]),
         ("boxclip, n = %d: within 1.3x of batchsolve, or its memory floor if above" % n,
          (1.3, "clipmemory", ["batchsolve"]), "boxclip", ["batchsolve"]),
         ("boxstep's memory floor, n = %d, over batchsolve" % n, None, "stepmemory", ["batchsolve"]),
         ("boxclip's memory floor, n = %d, over batchsolve" % n, None, "clipmemory", ["batchsolve"])])

# pagesolve: within 1.2x of batchsolve's solve of the same systems already in batch layout,
# with one right-hand side per page and with three (against batchsolve called once for each).
for k, suffix, case in [(1, "", ""), (3, "3", ", k = 3")]:
    for n in (2, 3, 4, 5, 6, 8, 12, 16, 24, 32, 40):
        add("pagesolve n = %d%s" % (n, case),
            {"ours": bench("PageSolve/kernel%s/%d" % (suffix, n)),
             "batchsolve": bench("PageSolve/batchsolve%s/%d" % (suffix, n))},
            [("pagesolve, n = %d%s: within 1.2x of batchsolve" % (n, case), 1.2, "ours", ["batchsolve"])])

# Where an earlier build is given, each goal of the solvers (batchsolve's floor, the batch of
# 10, boxstep and boxclip, pagesolve with one right-hand side) also for that build: its
# contenders join the set, so that the goal before and after comes from the same rounds.
if "base" in BINS:
    for s in SETS:
        if s["name"].startswith(("batchsolve n", "batch of 10", "box n", "pagesolve n")) and "k =" not in s["name"]:
            # (the memory floors are the same bytes in either build: timed once)
            for alias, (binary, name) in list(s["runs"].items()):
                if not alias.endswith("memory"):
                    s["runs"]["base " + alias] = ("base", name)
            onbase = lambda dens: [d if d.endswith("memory") else "base " + d for d in dens]
            based = lambda limit: (limit[0], limit[1], onbase(limit[2])) if isinstance(limit, tuple) else limit
            s["goals"] += [(label + ", earlier build", based(limit), "base " + num, onbase(dens))
                           for label, limit, num, dens in s["goals"] if not num.endswith("memory")]

# Where the benchmark program of the CMake Release build of the same revision is given as
# "release" (scripts/perf.sh flags; "bench" is then the one compiled as the package compiles,
# build-package/), every contender of the solvers' sets (batchsolve's floor, the batch of 10,
# boxstep and boxclip, pagesolve) also runs from it in the same rounds: each goal gets a row
# for the Release build, and each of the library's kernels a row "package-built / Release",
# its time from the package's objects over its time from the Release objects.
OWN = {"batchsolve n": [("ours", "batchsolve")],
       "batch of 10": [("ten", "batchsolve, batch of 10"), ("large", "batchsolve, batch of 10^5")],
       "box n": [("batchsolve", "batchsolve on boxstep's batches"), ("boxstep", "boxstep"), ("boxclip", "boxclip")],
       "pagesolve n": [("ours", "pagesolve"), ("batchsolve", "batchsolve in batch layout")]}
if "release" in BINS:
    for s in SETS:
        prefix = [k for k in OWN if s["name"].startswith(k)]
        if not prefix:
            continue
        case = s["name"][s["name"].index("n = "):]
        for alias, (binary, name) in list(s["runs"].items()):
            if binary == "bench":
                s["runs"]["release " + alias] = ("release", name)
        s["goals"] += [(label + ", Release build", limit, "release " + num, ["release " + d for d in dens])
                       for label, limit, num, dens in s["goals"] if not label.endswith("earlier build")]
        s["goals"] += [("%s, %s: package-built / Release" % (what, case), None, alias, ["release " + alias])
                       for alias, what in OWN[prefix[0]]]
    for name, label in [("BM_gaussprob/0", "gaussprob, mixed"), ("BM_gaussquant/0", "gaussquant, mixed"),
                        ("BM_gaussquant/1", "gaussquant, central"), ("BM_smoothbox/1", "boxsmooth, 1 output"),
                        ("BM_serieseval/1/10", "seriessum, d = 1, K = 10")]:
        add("package-built " + label, {"package": bench(name), "release": ("release", name)},
            [(label + ": package-built / Release", None, "package", ["release"])])

# Each element-wise kernel against the earlier build, where one is given.
if "base" in BINS:
    for name, label in [("BM_gaussprob/0", "gaussprob, mixed"), ("BM_gaussprob/2", "gaussprob, erfcmid"),
                        ("BM_gaussquant/0", "gaussquant, mixed"), ("BM_gaussquant/2", "gaussquant, tails"),
                        ("BM_smoothbox/1", "boxsmooth, 1 output"), ("BM_smoothbox/3", "boxsmooth, 3 outputs"),
                        ("BM_serieseval/1/1", "seriessum, d = 1, K = 1"),
                        ("BM_serieseval/1/10", "seriessum, d = 1, K = 10")]:
        add("before/after " + label, {"after": bench(name), "before": ("base", name)},
            [(label + ": after / before", None, "after", ["before"])])

# Where an earlier build is given, every size of the sweep also against it: the time per
# problem over the earlier build's at the same n and m, in the same rounds as the sweep's goals
# (no m slower than before). A build from before the sweep benchmark was added lacks it:
# then these rows alone say "not measured", in a set of their own.
if "base" in BINS:
    for s in [s for s in SETS if s["name"].startswith("batchsolve sweep")]:
        mine = list(s["runs"].items())
        before = {"base " + alias: ("base", name) for alias, (binary, name) in mine}
        size = s["name"][len("batchsolve sweep "):]
        rows = [("batchsolve sweep, %s%s: after / before" % (size, label), None, alias, ["base " + alias])
                for alias, label in (("pow", ""), ("below", " - 1"), ("above", " + 1"), ("far", " + 64"))]
        if all(name in LISTED["base"] for binary, name in before.values()):
            s["runs"].update(before)
            s["goals"] += rows
        else:
            add(s["name"] + ", after / before", dict(mine, **before), rows)
