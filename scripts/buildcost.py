#!/usr/bin/env python3
"""The build goals: what compiling the package costs, round by round.

    scripts/buildcost.py [--rounds 3] [--cpus 10] [--jobs 4] [--install-cpus LIST]
                         [--only compile|install] [--out FILE.tsv] [--keep DIR]

Three kinds of rows, in the columns of scripts/pairs.py (goal, limit, median, smallest,
largest, met, rounds, by round):

- compile: every source the package compiles (plugins/LIST: each plug-in's sources, the
  shared sources it names, host/version.cc), compiled alone as package/Makefile compiles it
  (`mkoctfile --mex -c` with Octave's CXXFLAGS and flags.mk's), on one processor of --cpus
  (each compile pinned to one; with several listed, that many compiles at a time). The time
  is the compiler's processor time (user + system), which the load of other work moves
  less than the wall clock; the sources go in an order rotated by one place each round.
  Limit: 15 s each.
- install: `pkg install` of the archive scripts/dist.sh makes, into a folder of its own
  (pkg prefix and both package lists there, nothing of the user's or the system's packages
  touched), with
  OMP_NUM_THREADS=--jobs, which pkg passes to make as its job count. The processor time of
  the whole (Octave, make, every compile and link) and its wall time; limits 90 s and 60 s.
  --install-cpus pins the install to a list of processors (taskset's syntax); by default it
  runs where the system puts it.
- size: the file size of every plug-in the install built (the NAME.mex files installed),
  in MB of 10^6 bytes; limit 1.5 MB. The same bytes every round, given once.

The compiler cache is disabled throughout (CCACHE_DISABLE=1), in case mkoctfile's compiler
is a ccache link. Timings, not tests: nothing here fails on a figure.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPILE_LIMIT, INSTALL_CPU_LIMIT, INSTALL_WALL_LIMIT, SIZE_LIMIT = 15.0, 90.0, 60.0, 1.5


def flagsmk(name):
    """The value of NAME in flags.mk (a line NAME = value)."""
    with open(os.path.join(ROOT, "flags.mk")) as f:
        for line in f:
            m = re.match(r"^%s\s*=\s*(.*)$" % re.escape(name), line)
            if m:
                return m.group(1).strip()
    raise SystemExit("flags.mk has no %s" % name)


def sources():
    """The sources package/Makefile compiles, each once, in the order of plugins/LIST."""
    out = []
    with open(os.path.join(ROOT, "plugins", "LIST")) as f:
        for line in f:
            words = line.split()
            if not words or not re.match(r"^[a-z][a-z0-9_]*$", words[0]):
                continue
            d = os.path.join("plugins", words[0])
            own = sorted(os.path.join(d, x) for x in os.listdir(os.path.join(ROOT, d)) if x.endswith(".cc"))
            for s in own + ["shared/%s.cc" % w for w in words[1:]] + ["host/version.cc"]:
                if s not in out:
                    out.append(s)
    return out


def timed(cmd, env=None, cwd=None, cpus=None):
    """Runs cmd; returns (processor seconds of it and its children, wall seconds)."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    err = p.stderr.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.stderr.write(err.decode(errors="replace"))
        raise SystemExit("failed: %s" % " ".join(cmd))
    return ru.ru_utime + ru.ru_stime, wall


def row(label, limit, values, unit_format="%.3g"):
    med = statistics.median(values)
    return [label, "%g" % limit, unit_format % med, unit_format % min(values), unit_format % max(values),
            "yes" if med <= limit else "no", "%d" % len(values), " ".join(unit_format % v for v in values)]


def compile_rows(rounds, cpus, log):
    mkoct = os.environ.get("MKOCTFILE", "mkoctfile")
    cxx = subprocess.run([mkoct, "-p", "CXX"], check=True, capture_output=True, text=True).stdout.strip()
    version = subprocess.run(cxx.split() + ["--version"], capture_output=True, text=True).stdout
    tool = "CLANG" if "clang" in version else "GCC"
    own = flagsmk("CXXFLAGS_" + tool) + " " + flagsmk("NODEBUG_" + tool)
    host = subprocess.run([mkoct, "-p", "CXXFLAGS"], check=True, capture_output=True, text=True).stdout.strip()
    env = dict(os.environ, CXXFLAGS=host + " " + own, CCACHE_DISABLE="1")
    log.write("compile flags: %s %s\n" % (host, own))
    srcs = sources()
    # The sources of FULLOPT_SOURCES take flags.mk's FULLOPT flags after the others.
    fast = flagsmk("FULLOPT_" + tool)
    envs = {s: dict(env, CXXFLAGS=env["CXXFLAGS"] + " " + fast) if s in flagsmk("FULLOPT_SOURCES").split()
            else env for s in srcs}
    if fast:
        log.write("and %s for %s\n" % (fast, flagsmk("FULLOPT_SOURCES")))
    times = {s: [] for s in srcs}
    work = tempfile.mkdtemp(prefix="buildcost-")
    lock = threading.Lock()
    try:
        for r in range(rounds):
            queue = srcs[r % len(srcs):] + srcs[:r % len(srcs)]

            def worker(cpu):  # one compile at a time on this processor
                while True:
                    with lock:
                        if not queue:
                            return
                        s = queue.pop(0)
                    obj = os.path.join(work, s.replace("/", "_") + ".o")
                    cmd = [mkoct, "--mex", "-c", "-I" + ROOT, "-o", obj, os.path.join(ROOT, s)]
                    t, _ = timed(cmd, env=envs[s], cpus={cpu})
                    with lock:
                        times[s].append(t)
                        log.write("  round %d: %s %.2f s\n" % (r + 1, s, t))
                        log.flush()

            threads = [threading.Thread(target=worker, args=(c,)) for c in cpus]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            if any(len(times[s]) != r + 1 for s in srcs):
                raise SystemExit("a compile failed")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return [row("compile %s (one core, package flags): at most %g s" % (s, COMPILE_LIMIT), COMPILE_LIMIT, times[s])
            for s in srcs]


def install_rows(rounds, jobs, install_cpus, keep, log):
    work = tempfile.mkdtemp(prefix="buildcost-pkg-")
    try:
        subprocess.run([os.path.join(ROOT, "scripts", "dist.sh"), work], check=True, stdout=subprocess.DEVNULL)
        archive = [f for f in os.listdir(work) if f.endswith(".tar.gz")][0]
        cpu, wall, sizes = [], [], {}
        for r in range(rounds):
            prefix = os.path.join(work, "prefix%d" % r)
            os.makedirs(prefix)
            # Both package lists in the folder, and -local: run as root, pkg would otherwise
            # record the package in the system's list.
            script = ("pkg prefix '{p}' '{p}'; pkg local_list '{p}/local_list'; pkg global_list '{p}/global_list'; "
                      "pkg install -local '{a}'").format(p=prefix, a=os.path.join(work, archive))
            cmd = ["octave-cli", "--norc", "--no-gui", "--quiet", "--eval", script]
            if install_cpus:
                cmd = ["taskset", "-c", install_cpus] + cmd
            env = dict(os.environ, OMP_NUM_THREADS=str(jobs), CCACHE_DISABLE="1")
            c, w = timed(cmd, env=env, cwd=work)
            cpu.append(c)
            wall.append(w)
            log.write("  install round %d: %.1f s processor, %.1f s wall\n" % (r + 1, c, w))
            log.flush()
            for d, _, files in os.walk(prefix):
                for f in files:
                    if f.endswith(".mex"):
                        sizes[f] = os.path.getsize(os.path.join(d, f)) / 1e6
            if keep and r == rounds - 1:
                shutil.copytree(prefix, keep, dirs_exist_ok=True)
            shutil.rmtree(prefix)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    rows = [row("package install, %d jobs: processor time at most %g s" % (jobs, INSTALL_CPU_LIMIT),
                INSTALL_CPU_LIMIT, cpu),
            row("package install, %d jobs: wall time at most %g s" % (jobs, INSTALL_WALL_LIMIT),
                INSTALL_WALL_LIMIT, wall)]
    for f in sorted(sizes):
        rows.append(row("plug-in size %s (package build, MB): at most %g MB" % (f, SIZE_LIMIT), SIZE_LIMIT,
                        [sizes[f]]))
    return rows


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--cpus", default=None, help="processors for the compiles, e.g. 10 or 9,10 (default: the last)")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--install-cpus", default="")
    p.add_argument("--only", default="", choices=["", "compile", "install"])
    p.add_argument("--out", default="")
    p.add_argument("--keep", default="", help="copy the last round's installed package here")
    a = p.parse_args()
    cpus = [int(c) for c in a.cpus.split(",")] if a.cpus else [os.cpu_count() - 1]
    out = open(a.out, "w") if a.out else sys.stdout
    out.write("goal\tlimit\tmedian\tsmallest\tlargest\tmet\trounds\tby round\n")
    if a.only in ("", "compile"):
        rows = compile_rows(a.rounds, cpus, sys.stderr)
        for r in rows:
            out.write("\t".join(r) + "\n")
        out.flush()
    if a.only in ("", "install"):
        for r in install_rows(a.rounds, a.jobs, a.install_cpus, a.keep, sys.stderr):
            out.write("\t".join(r) + "\n")
        out.flush()


if __name__ == "__main__":
    main()
