#!/usr/bin/env python3
"""Writes the committed bar fixtures of the indicator checks: seeded walks with volume and a
buy/sell split, prices rounded to cents so that JSON carries them exactly. Run once; the
outputs are committed and the reference reads them."""
import json
import os
import random
import sys


def walk(seed, n, start, step, vol):
    rnd = random.Random(seed)
    bars = []
    close = start
    t = 1700000000
    for i in range(n):
        open_ = close
        drift = rnd.gauss(0.0, step)
        if i % 50 > 35:  # quiet stretches so that squeezes and flat windows occur
            drift *= 0.15
        close = round(max(open_ + drift, step), 2)
        hi = round(max(open_, close) + abs(rnd.gauss(0.0, step * 0.6)), 2)
        lo = round(min(open_, close) - abs(rnd.gauss(0.0, step * 0.6)), 2)
        volume = float(rnd.randint(0, int(vol))) if i % 37 else 0.0
        buy_share = 0.5 + max(-0.45, min(0.45, rnd.gauss(0.0, 0.2)))
        buy = round(volume * buy_share, 2)
        sell = round(volume - buy, 2)
        bars.append({"time": t, "open": open_, "high": hi, "low": lo, "close": close,
                     "volume": volume, "buy_volume": buy, "sell_volume": sell})
        t += 86400
    return bars


def main(folder):
    fixtures = {
        "equity": walk(11, 250, 182.35, 1.7, 9.0e6),
        "future": walk(23, 250, 4512.25, 14.0, 3.0e5),
        "crypto": walk(37, 250, 98765.43, 900.0, 5.0e3),
        "short": walk(41, 70, 51.2, 0.8, 1.0e6),
    }
    for name, bars in fixtures.items():
        with open(os.path.join(folder, "bars_%s.json" % name), "w") as f:
            json.dump(bars, f, indent=0)
            f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
