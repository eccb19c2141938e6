#!/usr/bin/env python3
"""Ratios timed in pairs, round by round.

A ratio compares contenders (a kernel and its floor, one kernel and another, a build before
and after a change). A shared machine's load moves between minutes, so each ratio is formed
from timings of the same round: in round r every contender of a set runs once, back to
back, in an order rotated by one place each round (two contenders alternate which goes
first), and the set's ratios are formed from that round alone. Over the rounds each ratio
gets its median and its spread (smallest and largest).

A contender is one benchmark of a benchmark program: the program is run once per timing
with --benchmark_filter matching that benchmark alone, and its per_item counter (the time
per item, bench/bench_util.h) is the timing. Octave's tables follow the same rule inside
one process (bench/octave/perf.m): a case's contenders back to back, the order rotated
each round; their ratios are summed up by summary() below as well.

    scripts/pairs.py [--rounds 5] [--min-time 0.1] [--bin NAME=PATH ...] [--only REGEX]
                     [--out FILE.tsv] [--cpu K] GOALS.py
    scripts/pairs.py [--rounds 5] [--min-time 0.1] [--cpu K] --tables FILE.json

The second form times every benchmark of the program by round for the tables of
scripts/perf_report.py: the benchmarks of one group and case (their labels) are a set.

GOALS.py is run with BINS ({NAME: path} of the programs) and LISTED ({NAME: the set of its
benchmark names}) and defines SETS, a list of sets, each a dict:
    name   the set's name
    runs   {alias: (binary, benchmark name)}: binary is a NAME given by --bin ("bench" is
           build/bench/numplug_bench unless given)
    goals  [(label, limit or None, numerator alias, [denominator aliases])]: the ratio is
           the numerator's time over the largest of the denominators' in the same round;
           with a limit, the goal is met when the median ratio is at most the limit. A limit
           may also be (least, numerator, [denominators]): the larger of `least` and the
           median of that other ratio of the same rounds (a goal that a floor may bound).
The output has one line per goal: label, limit, median, smallest, largest, met (yes/no/-),
rounds, and then each round's ratio.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys


def timing(binary, name, min_time):
    """Seconds per item of the one benchmark `name` of `binary`."""
    out = subprocess.run(
        [binary, "--benchmark_filter=^" + re.escape(name) + "$", "--benchmark_min_time=%g" % min_time,
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if len(runs) != 1:
        raise SystemExit("%s: %d benchmarks match %s" % (binary, len(runs), name))
    return runs[0]["per_item"]


def summary(ratios):
    """Median, smallest and largest of one ratio's rounds."""
    return statistics.median(ratios), min(ratios), max(ratios)


def runset(s, bins, rounds, min_time, log):
    aliases = list(s["runs"])
    got = {a: [None] * rounds for a in aliases}
    for r in range(rounds):
        k = r % len(aliases)
        for a in aliases[k:] + aliases[:k]:
            binary, name = s["runs"][a]
            got[a][r] = timing(bins[binary], name, min_time)
        log.write("  %s round %d: %s\n" % (s["name"], r + 1, ", ".join("%s %.4g" % (a, got[a][r]) for a in aliases)))
        log.flush()

    def ratios(num, dens):
        return [got[num][r] / max(got[d][r] for d in dens) for r in range(rounds)]

    rows = []
    for label, limit, num, dens in s["goals"]:
        if isinstance(limit, tuple):
            limit = max(limit[0], summary(ratios(limit[1], limit[2]))[0])
        got_ratios = ratios(num, dens)
        med, lo, hi = summary(got_ratios)
        met = "-" if limit is None else ("yes" if med <= limit else "no")
        rows.append([label, "-" if limit is None else "%.3g" % limit, "%.3f" % med, "%.3f" % lo, "%.3f" % hi, met,
                     str(rounds)] + ["%.3f" % x for x in got_ratios])
    return rows


def labelled(binary):
    """{benchmark name: (group, case, role)} of every benchmark of `binary` that declares
    its label, from one pass of a single iteration each."""
    out = subprocess.run([binary, "--benchmark_min_time=0", "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    got = {}
    for b in json.loads(out)["benchmarks"]:
        parts = b.get("label", "").split("|")
        if b.get("run_type", "iteration") == "iteration" and len(parts) >= 3:
            got[b["name"]] = tuple(parts[:3])
    return got


def tables(binary, rounds, min_time, outfile):
    """Every benchmark of `binary` by round, written as Google Benchmark's JSON (one entry per
    benchmark and round, repetition_index the round) for scripts/perf_report.py: the
    benchmarks of one group and case are a set, and a benchmark of case "*" (one that stands
    beside every case of its group) is timed in each set of its group, as that case's."""
    labels = labelled(binary)
    sets = {}
    for name, (group, kase, role) in labels.items():
        if kase != "*":
            sets.setdefault((group, kase), []).append(name)
    for name, (group, kase, role) in labels.items():
        if kase == "*":
            for (g, k), names in sets.items():
                if g == group:
                    names.append(name)
    entries = []
    context = None
    load = os.getloadavg()
    family = {name: i for i, name in enumerate(labels)}
    for (group, kase), names in sets.items():
        for r in range(rounds):
            k = r % len(names)
            for name in names[k:] + names[:k]:
                out = subprocess.run([binary, "--benchmark_filter=^" + re.escape(name) + "$",
                                      "--benchmark_min_time=%g" % min_time, "--benchmark_format=json"],
                                     check=True, capture_output=True, text=True).stdout
                got = json.loads(out)
                context = context or got["context"]
                b = [b for b in got["benchmarks"] if b.get("run_type", "iteration") == "iteration"][0]
                role = labels[name][2]
                note = b["label"].split("|")[3:]
                b["label"] = "|".join([group, kase, role] + note)
                b["repetition_index"] = r
                b["family_index"] = family[name]
                entries.append(b)
        sys.stderr.write("  %s, %s: %d contenders, %d rounds\n" % (group, kase, len(names), rounds))
        sys.stderr.flush()
    with open(outfile, "w") as f:
        context = dict(context or {}, load_avg=list(load), rounds=rounds)
        json.dump({"context": context, "benchmarks": entries}, f)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("goals", nargs="?")
    p.add_argument("--tables", default="", help="time every benchmark by round into this JSON file instead")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--min-time", type=float, default=0.1)
    p.add_argument("--bin", action="append", default=[])
    p.add_argument("--only", default="")
    p.add_argument("--out", default="")
    p.add_argument("--cpu", type=int, default=None,
                   help="run every timing on this processor (a core's speed can change between minutes; "
                        "the contenders of a round then share one)")
    a = p.parse_args()
    if a.cpu is not None:
        os.sched_setaffinity(0, {a.cpu})  # the benchmark programs inherit it
    # The peers' threaded library would start worker threads that only spin for one small
    # system per call.
    os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bins = {"bench": os.path.join(root, "build", "bench", "numplug_bench")}
    for b in a.bin:
        name, path = b.split("=", 1)
        bins[name] = path
    if a.tables:
        return tables(bins["bench"], a.rounds, a.min_time, a.tables)
    listed = {b: set(subprocess.run([path, "--benchmark_list_tests"], check=True, capture_output=True,
                                    text=True).stdout.split()) for b, path in bins.items()}
    env = {"BINS": bins, "LISTED": listed}
    with open(a.goals) as f:
        exec(compile(f.read(), a.goals, "exec"), env)
    sets = [s for s in env["SETS"] if re.search(a.only, s["name"])]
    out = open(a.out, "w") if a.out else sys.stdout
    out.write("goal\tlimit\tmedian\tsmallest\tlargest\tmet\trounds\tby round\n")
    for s in sets:
        missing = [name for binary, name in s["runs"].values() if name not in listed[binary]]
        if missing:  # a goal whose benchmark this build lacks is a row all the same
            sys.stderr.write("  %s: not measured, no benchmark %s\n" % (s["name"], ", ".join(missing)))
            least = lambda limit: limit[0] if isinstance(limit, tuple) else limit
            rows = [[g[0], "-" if g[1] is None else "%g" % least(g[1]), "-", "-", "-", "not measured", "0"]
                    for g in s["goals"]]
        else:
            rows = runset(s, bins, a.rounds, a.min_time, sys.stderr)
        for row in rows:
            out.write("\t".join(row) + "\n")
            out.flush()


if __name__ == "__main__":
    main()
