#!/usr/bin/env python3
"""40-digit reference values of the normal distribution function and its inverse.

    python3 gauss_truth.py prob|quant IN OUT

IN holds n doubles (little-endian): arguments x of Phi for 'prob', probabilities p for
'quant'. OUT receives 2n doubles, the reference value of every element split into a leading
double and a trailing correction (hi, lo pairs), so that errors near one unit in the last
place can still be measured. Used by gauss_accuracy.m; needs mpmath (Debian: python3-mpmath). Runs on every core.
"""
import math
import multiprocessing
import statistics
import struct
import sys

from mpmath import log, mp, mpf, ncdf, npdf



def phi(x):
    return ncdf(mpf(x))


def quantile(p):
    # Newton steps on Phi(x) = p, from a double estimate. The upper half uses the symmetry
    # Phi^-1(p) = -Phi^-1(1 - p); 1 - p is exact for p > 0.5.
    if p > 0.5:
        return -quantile_lower(mpf(1) - mpf(p))
    return quantile_lower(mpf(p))


def quantile_lower(q):
    # Newton steps on ln Phi(x) = ln q, which converge from either side for q down to the
    # smallest subnormal; the start is a double estimate.
    if q == mpf(0.5):
        return mpf(0)
    qf = float(q)
    if qf >= 1e-300:
        x = mpf(statistics.NormalDist().inv_cdf(qf))
    else:
        x = mpf(-math.sqrt(-2.0 * math.log(qf)))
    lnq = log(q)
    for _ in range(100):
        c = ncdf(x)
        step = (log(c) - lnq) * c / npdf(x)
        x -= step
        if abs(step) <= abs(x) * mpf(10) ** -45:
            break
    return x


def split(job):
    # (hi, lo) pairs for a chunk of arguments.
    kind, xs = job
    mp.prec = 160  # every double is exact in it, whatever its exponent
    fn = phi if kind == "prob" else quantile
    out = []
    for x in xs:
        t = fn(x)
        hi = float(t)
        lo = float(t - mpf(hi)) if math.isfinite(hi) else 0.0
        out += (hi, lo)
    return out


def main():
    kind, src, dst = sys.argv[1:4]
    with open(src, "rb") as f:
        data = f.read()
    xs = struct.unpack("<%dd" % (len(data) // 8), data)
    chunk = 2000
    jobs = [(kind, xs[i:i + chunk]) for i in range(0, len(xs), chunk)]
    out = []
    with multiprocessing.Pool() as pool:
        for part in pool.map(split, jobs):
            out += part
    with open(dst, "wb") as f:
        f.write(struct.pack("<%dd" % len(out), *out))


if __name__ == "__main__":
    main()
