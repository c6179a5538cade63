#!/usr/bin/env python3
"""Writes the one-minute bar fixture and, from the textbook definitions of each study,
the expected values, in exact rational arithmetic. Independent of the C++ code: run it
again only when the fixture or a definition changes.

Conventions the tables follow: a missing value is "nan"; a NaN close blanks every window
that contains it (simple averages, stochastic, CCI, Williams %R, money flow) and ends the
exponential averages and MACD; after the RSI's seed a missing difference is no change,
inside the seed it ends the line; RSI and MFI read 50 when nothing moved either way.
"""
import calendar
from fractions import Fraction as F
import os

HERE = os.path.dirname(os.path.abspath(__file__))
N = 80
FLAT = range(38, 60)   # a flat stretch without volume
NO_SPLIT = 30          # traded, but no aggressor split recorded
NAN_CLOSE = 70         # a bar whose close is missing


def fixture():
    # 2026-03-08 06:30 UTC: New York switches to daylight time at 07:00 UTC that day.
    t0 = calendar.timegm((2026, 3, 8, 6, 30, 0))
    seed = 12345
    price = 4000 * 4  # in quarter points
    rows = []
    for i in range(N):
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        step = seed % 9 - 4
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        up = seed % 5
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        down = seed % 5
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        vol = 100 + seed % 900
        if i in FLAT:
            o = h = l = c = price
            vol = buy = sell = 0
        else:
            o = price
            price += step
            c = price
            h = max(o, c) + up
            l = min(o, c) - down
            buy = vol * (40 + seed % 21) // 100
            sell = vol - buy
        if i == NO_SPLIT:
            buy = sell = 0
        rows.append([t0 + 60 * i, o, h, l, c, vol, buy, sell])
    return rows


def q(v):  # quarter points to a decimal text
    return "%d.%02d" % (v // 4, (v % 4) * 25)


def write_fixture(rows):
    with open(os.path.join(HERE, "bars_1m.csv"), "w") as f:
        f.write("time,open,high,low,close,volume,buy,sell\n")
        for i, (t, o, h, l, c, v, b, s) in enumerate(rows):
            close = "nan" if i == NAN_CLOSE else q(c)
            f.write("%d,%s,%s,%s,%s,%d,%d,%d\n" % (t, q(o), q(h), q(l), close, v, b, s))


def load():
    bars = []
    with open(os.path.join(HERE, "bars_1m.csv")) as f:
        next(f)
        for line in f:
            t, o, h, l, c, v, b, s = line.strip().split(",")
            bars.append(dict(time=int(t), open=F(o), high=F(h), low=F(l),
                             close=None if c == "nan" else F(c), volume=F(v), buy=F(b), sell=F(s)))
    return bars


def window(values, i, p):
    w = values[i - p + 1:i + 1]
    return None if any(x is None for x in w) else w


def sma(values, p):
    out = [None] * len(values)
    for i in range(p - 1, len(values)):
        w = window(values, i, p)
        if w is not None:
            out[i] = sum(w) / p
    return out


def ema(values, p):
    out = [None] * len(values)
    if len(values) < p:
        return out
    seed = window(values, p - 1, p)
    if seed is None:
        return out
    e = sum(seed) / p
    out[p - 1] = e
    alpha = F(2, p + 1)
    for i in range(p, len(values)):
        if values[i] is None:
            break
        e = e + alpha * (values[i] - e)
        out[i] = e
    return out


def rsi_value(g, l):
    if g is None or l is None:
        return None
    if l > 0:
        return 100 - F(100) / (g / l + 1)
    return F(100) if g > 0 else F(50)


def rsi(closes, p):
    out = [None] * len(closes)
    if len(closes) <= p:
        return out
    g = l = F(0)
    for k in range(1, p + 1):
        if closes[k] is None or closes[k - 1] is None:
            l = None
            break
        d = closes[k] - closes[k - 1]
        if d >= 0:
            g += d
        else:
            l -= d
    if l is None:
        return out
    g, l = g / p, l / p
    out[p] = rsi_value(g, l)
    for k in range(p + 1, len(closes)):
        if closes[k] is None or closes[k - 1] is None:
            d = F(0)
        else:
            d = closes[k] - closes[k - 1]
        g = (g * (p - 1) + max(d, 0)) / p
        l = (l * (p - 1) + (-d if d < 0 else 0)) / p
        out[k] = rsi_value(g, l)
    return out


def macd(closes, f, s, g):
    fast, slow = ema(closes, f), ema(closes, s)
    line = [a - b if a is not None and b is not None else None for a, b in zip(fast, slow)]
    sig = [None] * len(closes)
    j = next((i for i, v in enumerate(line) if v is not None), None)
    if j is not None and j + g <= len(closes):
        sig_tail = ema(line[j:], g)
        sig[j:] = sig_tail
    hist = [a - b if a is not None and b is not None else None for a, b in zip(line, sig)]
    return hist, line, sig


def stoch(bars, k, d):
    kv = [None] * len(bars)
    for i in range(k - 1, len(bars)):
        w = bars[i - k + 1:i + 1]
        hh, ll = max(b["high"] for b in w), min(b["low"] for b in w)
        c = bars[i]["close"]
        if c is None:
            continue
        kv[i] = (c - ll) / (hh - ll) * 100 if hh - ll > 0 else F(50)
    dv = [None] * len(bars)
    for j in range(d - 1, len(bars)):
        if kv[j] is None:
            continue
        w = window(kv, j, d)
        if w is not None:
            dv[j] = sum(w) / d
    return kv, dv


def typical(b):
    return None if b["close"] is None else (b["high"] + b["low"] + b["close"]) / 3


def cci(bars, p):
    tp = [typical(b) for b in bars]
    out = [None] * len(bars)
    for j in range(p - 1, len(bars)):
        w = window(tp, j, p)
        if w is None:
            continue
        m = sum(w) / p
        md = sum(abs(x - m) for x in w) / p
        out[j] = (tp[j] - m) / (F(15, 1000) * md) if md > 0 else F(0)
    return out


def willr(bars, p):
    out = [None] * len(bars)
    for i in range(p - 1, len(bars)):
        w = bars[i - p + 1:i + 1]
        hh, ll = max(b["high"] for b in w), min(b["low"] for b in w)
        c = bars[i]["close"]
        if c is None:
            continue
        out[i] = (hh - c) / (hh - ll) * -100 if hh - ll > 0 else F(-50)
    return out


def mfi(bars, p):
    tp = [typical(b) for b in bars]
    out = [None] * len(bars)
    for i in range(p, len(bars)):
        if window(tp, i, p + 1) is None:
            continue
        pos = neg = F(0)
        for j in range(i - p + 1, i + 1):
            flow = tp[j] * bars[j]["volume"]
            if tp[j] > tp[j - 1]:
                pos += flow
            elif tp[j] < tp[j - 1]:
                neg += flow
        if neg > 0:
            out[i] = 100 - F(100) / (1 + pos / neg)
        else:
            out[i] = F(100) if pos > 0 else F(50)
    return out


def write(name, columns):
    with open(os.path.join(HERE, name + ".csv"), "w") as f:
        f.write(",".join(c for c, _ in columns) + "\n")
        for i in range(N):
            f.write(",".join("nan" if v[i] is None else repr(float(v[i])) for _, v in columns) + "\n")


def main():
    write_fixture(fixture())
    bars = load()
    closes = [b["close"] for b in bars]
    write("sma_10", [("SMA", sma(closes, 10))])
    write("ema_10", [("EMA", ema(closes, 10))])
    write("rsi_14", [("RSI", rsi(closes, 14))])
    write("macd_12_26_9", list(zip(("Hist", "MACD", "Signal"), macd(closes, 12, 26, 9))))
    write("stoch_14_3", list(zip(("%K", "%D"), stoch(bars, 14, 3))))
    write("cci_20", [("CCI", cci(bars, 20))])
    write("willr_14", [("%R", willr(bars, 14))])
    write("mfi_14", [("MFI", mfi(bars, 14))])


if __name__ == "__main__":
    main()
