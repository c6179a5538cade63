#!/usr/bin/env python3
"""Reference trail levels of the trailing stop, written in plain Python (standard library only)
from the methods' definitions, apart from the terminal's own code. Reads the future bar fixture
of the indicator tests and writes trail_golden.json beside this file; with --check it compares
what it computes with the committed golden instead and exits 1 on any difference.

Wilder ATR seeded with the mean of TR[1..n]; the series starts at n + 2; SAR without reversal;
missing values as null."""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BARS = os.path.join(HERE, "..", "..", "..", "panels", "indicators", "tests", "data", "bars_future.json")
GOLDEN = os.path.join(HERE, "trail_golden.json")
CASES = [(m, k, n, side) for m, k, n in [(0, 3.0, 14), (1, 3.0, 14), (2, 3.0, 14), (3, 3.0, 14), (4, 3.0, 14),
                                          (0, 1.5, 20), (4, 5.0, 2)] for side in (True, False)]


def atr(h, l, c, n):
    out = [0.0] * len(c)
    tr = lambda j: max(h[j] - l[j], abs(h[j] - c[j - 1]), abs(l[j] - c[j - 1]))
    out[n] = sum(tr(j) for j in range(1, n + 1)) / n
    for j in range(n + 1, len(c)):
        out[j] = (out[j - 1] * (n - 1) + tr(j)) / n
    return out


def trail(bars, method, k, n, long_side):
    h = [b["high"] for b in bars]
    l = [b["low"] for b in bars]
    c = [b["close"] for b in bars]
    a = atr(h, l, c, n)
    s = n + 2
    out = [None] * len(c)
    run = None
    acc, ext, sar = 0.02, (h[s] if long_side else l[s]), (l[s] if long_side else h[s])
    peak = c[s]
    for i in range(s, len(c)):
        win = range(i - n + 1, i + 1)
        if method == 0:
            cand = c[i] - k * a[i] if long_side else c[i] + k * a[i]
            run = cand if i == s else (max(run, cand) if long_side else min(run, cand))
            out[i] = run
        elif method == 1:
            out[i] = max(h[j] for j in win) - k * a[i] if long_side else min(l[j] for j in win) + k * a[i]
        elif method == 2:
            sar = sar + acc * (ext - sar)
            out[i] = sar
            if (h[i] > ext) if long_side else (l[i] < ext):
                ext = h[i] if long_side else l[i]
                acc = min(acc + 0.02, 0.2)
        elif method == 3:
            out[i] = min(l[j] for j in win) if long_side else max(h[j] for j in win)
        else:
            peak = max(peak, h[i]) if long_side else min(peak, l[i])
            out[i] = peak * (1 - k / 100) if long_side else peak * (1 + k / 100)
    return out


def main(argv):
    bars = json.load(open(BARS))
    result = [{"method": m, "k": k, "n": n, "long": side, "trail": trail(bars, m, k, n, side)}
              for m, k, n, side in CASES]
    if "--check" in argv:
        golden = json.load(open(GOLDEN))
        for got, want in zip(result, golden):
            for x, y in zip(got["trail"], want["trail"]):
                if (x is None) != (y is None) or (x is not None and abs(x - y) > 1e-9):
                    print("trail reference differs:", got["method"], got["long"])
                    return 1
        return 0 if len(result) == len(golden) else 1
    with open(GOLDEN, "w") as f:
        json.dump(result, f, indent=0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
