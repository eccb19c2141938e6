#!/usr/bin/env python3
"""Independent transcription of gaussprob's and gaussquant's element functions.

Python floats are IEEE doubles rounded to nearest, every operation below is rounded on its
own (no fused multiply-add), and math.exp, math.log and math.sqrt are the C library's. The
coefficient tables are typed here from the published tables, not taken from the C++ sources,
so a value that differs in the C++ tables shows as a differing result.

    python3 tests/data/gauss_reference.py pinned > tests/data/gauss_pinned.inc
        writes the table of pinned results that tests/gauss_pinned_test.cc compares against
    python3 tests/data/gauss_reference.py sweep
        changes each coefficient and constant by one unit in the last place, up and down, in
        turn and counts the results that change on the search grids
    python3 tests/data/gauss_reference.py libm > tests/data/gauss_libm.inc
        writes, for each C library variant of LIBMS below, its results of exp and log at the
        probe arguments (by which the test tells the variant in use) and every result of
        gauss_pinned.inc that the transcription gives otherwise under that variant; each
        variant is run as a process of its own in its environment
    python3 tests/data/gauss_reference.py eval prob|quant X...
        prints the results for the arguments given

The grids are defined by integer arithmetic and one division each, so that the C++ test forms
exactly the same arguments (grid() below and in the test).
"""
import math
import struct
import sys

# The coefficient tables, constant term first; the denominators' leading 1 is not stored.
T = {
    "erfsmallnum": [3209.37758913847, 377.485237685302, 113.8641541510502, 3.161123743870566,
                    0.1857777061846032],
    "erfsmallden": [2844.236833439171, 1282.616526077372, 244.0246379344442, 23.60129095234412],
    "erfcmidnum": [1230.339354797997, 2051.078377826072, 1712.047612634071, 881.9522212417692,
                   298.6351381974001, 66.11919063714163, 8.883149794388377, 0.5641884969886701,
                   2.1531153547440383e-08],
    "erfcmidden": [1230.339354803749, 3439.367674143722, 4362.619090143248, 3290.79923573346,
                   1621.38957456669, 537.1811018620099, 117.6939508913125, 15.74492611070983],
    "erfctailnum": [0.0006587491615298378, 0.01608378514874228, 0.1257817261112292,
                    0.3603448999498044, 0.3053266349612324, 0.0163153871373021],
    "erfctailden": [0.002335204976268692, 0.06051834131244132, 0.5279051029514285,
                    1.87295284992346, 2.568520192289822],
    # gaussquant's initial approximation: central numerator and denominator (from s¹ on),
    # tail numerator and denominator (from t¹ on).
    "centralnum": [0.886226899, -1.645349621, 0.914624893, -0.140543331],
    "centralden": [-2.118377725, 1.442710462, -0.329097515, 0.012229801],
    "tailnum": [-1.970840454, -1.624906493, 3.429567803, 1.641345311],
    "tailden": [3.5438892, 1.6370678],
}
# Named constants of the two element functions.
C = {
    "rsqrtpi": 0.5641895835477563,     # the double nearest 1/√π
    "rsqrt2": 0.7071067811865476,      # the double nearest 1/√2 (gaussprob's scaling)
    "twosqrtpi": 1.128379167095513,    # 2/√π to 16 digits (gaussquant's erf derivative)
    "sqrt2": 1.414213562373095,        # √2 to 16 digits (gaussquant's final scale)
    # gaussquant's Newton steps on ln Φ for the p whose 2p − 1 rounds to −1.
    "tinyrsqrt2": 0.7071067811865476,  # 1/√2
    "ln2": 0.6931471805599453,         # ln 2
    "sqrthalfpi": 1.2533141373155003,  # √(π/2)
}


def ratio(num, den, t):
    n = num[-1]
    m = 1.0
    for i in range(len(den) - 1, -1, -1):
        n = n * t + num[i]
        m = m * t + den[i]
    return n / m


def erfsmall(x):
    z = x * x
    return x * ratio(T["erfsmallnum"], T["erfsmallden"], z)


def erfcmid(y):
    return math.exp(-(y * y)) * ratio(T["erfcmidnum"], T["erfcmidden"], y)


def erfcxtail(y):
    r = 1.0 / (y * y)
    return (C["rsqrtpi"] - r * ratio(T["erfctailnum"], T["erfctailden"], r)) / y


def erfctail(y):
    r = 1.0 / (y * y)
    return math.exp(-(y * y)) * (C["rsqrtpi"] - r * ratio(T["erfctailnum"], T["erfctailden"], r)) / y


def phi(x):
    neg = x < 0.0
    y = x * -C["rsqrt2"] if neg else x * C["rsqrt2"]
    if not y > 0.46875:
        e = erfsmall(y)
        return 0.5 * (1.0 - e) if neg else 0.5 * (1.0 + e)
    if not y > 5.656854249492381:
        w = 0.5 * erfcmid(y)
        return w if neg else 1.0 - w
    if y >= 8.3:
        return 0.0 if neg else 1.0
    w = 0.5 * erfctail(y)
    return w if neg else 1.0 - w


def quanterf(x):
    neg = x < 0.0
    y = -x if neg else x
    if not y > 0.46875:
        return erfsmall(x)
    if not y > 4.0:
        w = erfcmid(y)
    else:
        if y >= 10.0:
            return -1.0 if neg else 1.0
        w = erfctail(y)
    return (w - 0.5) - 0.5 if neg else (0.5 - w) + 0.5


def quanttiny(p):
    # Newton steps on ln Φ(x) = ln p from −√(−2 ln p), for the positive p whose 2p − 1 rounds
    # to −1.
    lnp = math.log(p)
    x = -math.sqrt(-2.0 * lnp)
    for _ in range(5):
        t = erfcxtail(x * -C["tinyrsqrt2"])
        d = (-C["ln2"] - 0.5 * (x * x) + math.log(t)) - lnp
        x = x - d * t * C["sqrthalfpi"]
    return x


def tailstart(t):
    g, h = T["tailnum"], T["tailden"]
    return (((g[3] * t + g[2]) * t + g[1]) * t + g[0]) / ((h[1] * t + h[0]) * t + 1.0)


def quant(p):
    u = p * 2.0 + (-1.0)
    a = abs(u)
    if not a < 1.0:
        if a == 1.0:
            if u > 0.0:
                return math.inf
            if p > 0.0:
                return quanttiny(p)
            return -math.inf if p == 0.0 else math.nan
        return math.nan
    if u > 0.7:
        x = tailstart(math.sqrt(-math.log((1.0 - u) * 0.5)))
    elif u < -0.7:
        x = -tailstart(math.sqrt(-math.log((1.0 + u) * 0.5)))
    else:
        s = u * u
        a_, b_ = T["centralnum"], T["centralden"]
        x = u * (((a_[3] * s + a_[2]) * s + a_[1]) * s + a_[0]) / (
            (((b_[3] * s + b_[2]) * s + b_[1]) * s + b_[0]) * s + 1.0)
    for _ in range(2):
        g = C["twosqrtpi"] * math.exp(-(x * x))
        e = quanterf(x)
        x = x - (e - u) / g
    return x * C["sqrt2"]


# The pinned grids: (name, function, map, lo, hi). Point k of n is t = lo + ((hi − lo)·k)/n,
# each operation rounded in that order, and the argument is t ("lin"), exp(t) ("exp") or
# 1 − exp(t) ("1-exp"): the C++ test forms exactly the same arguments with the same C library.
GRIDS = [
    # gaussprob, over its ranges in x (y = |x|/√2 with boundaries 0.46875, 4√2, 8.3).
    ("prob_small", "prob", "lin", -0.6629126073623883, 0.6629126073623883),
    ("prob_mid_neg", "prob", "lin", -8.0, -0.6629126073623883),
    ("prob_mid_pos", "prob", "lin", 0.6629126073623883, 8.0),
    ("prob_tail_neg", "prob", "lin", -11.74, -8.0),
    ("prob_tail_pos", "prob", "lin", 8.0, 11.74),
    # gaussquant, over p: central, both tails in log spacing, the far lower tail.
    ("quant_central", "quant", "lin", 0.15, 0.85),
    ("quant_lower", "quant", "exp", -27.6, -1.9),
    ("quant_upper", "quant", "1-exp", -27.6, -1.9),
    ("quant_deep", "quant", "exp", -745.0, -27.6),
]
NPINNED = 512         # points of each pinned grid
NSEARCH = 64 * 4096   # points of each grid searched for results that a change alters
NWITNESS = 3          # arguments kept for each change (and direction) that alters results

def grid(kind, lo, hi, n):
    d = hi - lo
    ts = [lo + (d * k) / n for k in range(n + 1)]
    if kind == "exp":
        return [math.exp(t) for t in ts]
    if kind == "1-exp":
        return [1.0 - math.exp(t) for t in ts]
    return ts


def bits(v):
    return struct.unpack("<Q", struct.pack("<d", v))[0]


def fn_of(kind):
    return phi if kind == "prob" else quant


def results(n):
    return {name: [fn_of(kind)(x) for x in grid(how, lo, hi, n)] for name, kind, how, lo, hi in GRIDS}


def nextup(v):
    return math.nextafter(v, math.inf)


def nextdown(v):
    return math.nextafter(v, -math.inf)


def perturbations():
    # Every coefficient and named constant, each changed by one unit in the last place up and
    # down: (label, table, key, new value).
    out = []
    for key, table in T.items():
        for i, v in enumerate(table):
            out += [("%s[%d]%s" % (key, i, d), table, i, f(v)) for d, f in (("+", nextup), ("-", nextdown))]
    for key, v in C.items():
        out += [("%s%s" % (key, d), C, key, f(v)) for d, f in (("+", nextup), ("-", nextdown))]
    return out


BASE = None


def searchone(job):
    # The arguments of the search grids whose results change when perturbation `job` is made.
    global BASE
    if BASE is None:
        BASE = results(NSEARCH)
    label, table, key, new = perturbations()[job]
    old = table[key]
    table[key] = new
    hits = []
    for name, kind, how, lo, hi in GRIDS:
        xs = grid(how, lo, hi, NSEARCH)
        f = fn_of(kind)
        hits += [(kind, x) for x, b in zip(xs, BASE[name]) if bits(f(x)) != bits(b)]
    table[key] = old
    return label, hits


def search():
    import multiprocessing
    with multiprocessing.Pool() as pool:
        return pool.map(searchone, range(len(perturbations())))


# The range boundaries, and the arguments within 8 units in the last place of each: a boundary
# moved by one unit in the last place alters a result only next to it, if anywhere.
BOUNDARIES = [("prob", b / C["rsqrt2"]) for b in (0.46875, 5.656854249492381, 8.3)] + [
    ("quant", (1.0 + 0.7) / 2.0), ("quant", (1.0 - 0.7) / 2.0)]


def boundarywitnesses():
    out = []
    for kind, x0 in BOUNDARIES:
        xs = [x0]
        for _ in range(8):
            xs = [nextdown(xs[0])] + xs + [nextup(xs[-1])]
        signs = (1.0, -1.0) if kind == "prob" else (1.0,)
        out += [(kind, sg * x) for sg in signs for x in xs]
    return out


def pinned():
    found = search()
    res = results(NPINNED)
    print("// Generated by tests/data/gauss_reference.py pinned; do not edit.")
    print("// The bits of every result on each grid (see the generator for how its points are")
    print("// formed), and witnesses: for every change of one coefficient or constant by one unit")
    print("// in the last place that alters a result on grids of %d points, up to %d of the" % (NSEARCH, NWITNESS))
    print("// arguments whose results it alters; and the arguments next to every range boundary.")
    print("constexpr int gausspinnedn = %d;" % NPINNED)
    for name, kind, how, lo, hi in GRIDS:
        print("const std::uint64_t %s_bits[] = {" % name)
        vals = res[name]
        for i in range(0, len(vals), 4):
            print("    " + ", ".join("0x%016xu" % bits(v) for v in vals[i:i + 4]) + ",")
        print("};")
    print("const GaussGrid gausspinned[] = {")
    maps = {"lin": "GaussGrid::Lin", "exp": "GaussGrid::Exp", "1-exp": "GaussGrid::OneMinusExp"}
    for name, kind, how, lo, hi in GRIDS:
        print('    {"%s", %s, %s, %r, %r, %s_bits},' % (
            name, "true" if kind == "prob" else "false", maps[how], lo, hi, name))
    print("};")
    print("const GaussWitness gausswitnesses[] = {")
    for label, hits in found:
        if not hits:
            print("    // %s alters no result" % label)
            continue
        step = max(1, len(hits) // NWITNESS)
        for kind, x in hits[::step][:NWITNESS]:
            r = fn_of(kind)(x)
            print('    {"%s", %s, %r, 0x%016xu},' % (label, "true" if kind == "prob" else "false", x, bits(r)))
    for kind, x in boundarywitnesses():
        r = fn_of(kind)(x)
        print('    {"a range boundary", %s, %r, 0x%016xu},' % ("true" if kind == "prob" else "false", x, bits(r)))
    print("};")


# The C library variants whose exp and log the pinned results are known under: (name,
# environment). glibc on x86-64 chooses its exp and log when a process starts: a variant built
# for AVX2 and FMA where the processor has both, another without them (Nehalem, SandyBridge),
# whose results differ in the last place at a few arguments. The table was made under the
# first, which aarch64's glibc agrees with at every probe and pinned result.
LIBMS = [
    ("glibc's exp and log for AVX2 and FMA", {}),
    ("glibc's exp and log without AVX2 and FMA", {"GLIBC_TUNABLES": "glibc.cpu.hwcaps=-AVX2,-FMA"}),
]
# Arguments at which those variants' exp, and their log, give different results.
PROBE_EXP = [92.2719199266262, 381.1367117578625, 483.8730599468731, 364.54386900080954]
PROBE_LOG = [0.8434675075131068, 1.6092593704672649, 1.8661996277756467, 1.0859580941796358]


def readpinned():
    # The grids' bits and the witnesses (kind, x, bits) of gauss_pinned.inc.
    import os
    import re
    text = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "gauss_pinned.inc")).read()
    grids = {}
    for name, body in re.findall(r"const std::uint64_t (\w+)_bits\[\] = \{(.*?)\};", text, re.S):
        grids[name] = [int(h, 16) for h in re.findall(r"0x([0-9a-f]+)u", body)]
    witnesses = [("prob" if k == "true" else "quant", float(x), int(h, 16))
                 for k, x, h in re.findall(r'\{"[^"]*", (true|false), ([^,]+), 0x([0-9a-f]+)u\}', text)]
    return grids, witnesses


def libmone(name):
    # One entry of gauss_libm.inc for the C library of this process.
    grids, witnesses = readpinned()
    res = results(NPINNED)
    print("    {\"%s\"," % name)
    print("     {" + ", ".join("0x%016xu" % bits(math.exp(x)) for x in PROBE_EXP) + "},")
    print("     {" + ", ".join("0x%016xu" % bits(math.log(x)) for x in PROBE_LOG) + "},")
    print("     {")
    for gname, _, _, _, _ in GRIDS:
        for k, (v, want) in enumerate(zip(res[gname], grids[gname])):
            if bits(v) != want:
                print('         {"%s", %d, 0x%016xu},' % (gname, k, bits(v)))
    for i, (kind, x, want) in enumerate(witnesses):
        r = fn_of(kind)(x)
        if bits(r) != want:
            print('         {nullptr, %d, 0x%016xu},' % (i, bits(r)))
    print("     }},")


def libm():
    import os
    import subprocess
    entries = []
    for name, env in LIBMS:
        out = subprocess.run([sys.executable, os.path.abspath(__file__), "libm-one", name],
                             env=dict(os.environ, **env), check=True, capture_output=True, text=True).stdout
        entries.append(out)
    probes = [e.splitlines()[1:3] for e in entries]
    if len(set(map(tuple, probes))) != len(probes):
        sys.exit("the variants of LIBMS give the same probe results here: this processor does not "
                 "reach each of them")
    print("// Generated by tests/data/gauss_reference.py libm; do not edit.")
    print("// The C library variants the pinned results are known under: the results of exp at")
    print("// gausslibmexpat and of log at gausslibmlogat, by which the variant in use is told, and")
    print("// the results of gauss_pinned.inc that differ under it (a grid's name and point, or")
    print("// nullptr and the index of a witness), with the bits the transcription gives there.")
    print("const double gausslibmexpat[] = {%s};" % ", ".join(repr(x) for x in PROBE_EXP))
    print("const double gausslibmlogat[] = {%s};" % ", ".join(repr(x) for x in PROBE_LOG))
    print("const GaussLibm gausslibms[] = {")
    sys.stdout.write("".join(entries))
    print("};")


def sweep():
    for label, hits in search():
        print("%-18s alters %7d results of the search grids" % (label, len(hits)))


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "pinned"
    if what == "pinned":
        pinned()
    elif what == "libm":
        libm()
    elif what == "libm-one":
        libmone(sys.argv[2])
    elif what == "sweep":
        sweep()
    elif what == "eval":
        fn = phi if sys.argv[2] == "prob" else quant
        for a in sys.argv[3:]:
            r = fn(float(a))
            print("%r %r 0x%016x" % (float(a), r, bits(r)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
