#!/usr/bin/env python3
"""Writes the one-minute bar fixture and, from the textbook definitions of each study,
the expected values, in exact rational arithmetic. Independent of the C++ code: run it
again only when the fixture or a definition changes.

Conventions the tables follow: a missing value is "nan"; a NaN close blanks every window
that contains it (simple averages, stochastic, CCI, Williams %R, money flow) and ends the
exponential averages and MACD; after the RSI's seed a missing difference is no change,
inside the seed it ends the line; RSI and MFI read 100 when nothing was lost (a flat
stretch included).
Wilder's averages (ATR, the DMI sums and ADX) and the Keltner midline pass over a bar
whose input is missing: that bar has no value and the average carries on unchanged; a
true range needs the previous close. Bollinger bands blank the windows holding a NaN;
the VWAP lines leave a bar without a price out of its day.
"""
import calendar
from decimal import Decimal, localcontext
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
    return F(100)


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
            out[i] = F(100)
    return out


def true_ranges(bars):
    out = [None] * len(bars)
    for i in range(1, len(bars)):
        b, pc = bars[i], bars[i - 1]["close"]
        if pc is None:
            continue
        out[i] = max(b["high"] - b["low"], abs(b["high"] - pc), abs(b["low"] - pc))
    return out


def wilder(values, p):
    """Mean of the first p present values, then (a * (p - 1) + x) / p; missing ones skipped."""
    out = [None] * len(values)
    seen, total, a = 0, F(0), None
    for i, x in enumerate(values):
        if x is None:
            continue
        if seen < p:
            total += x
            seen += 1
            if seen == p:
                a = total / p
                out[i] = a
            continue
        a = (a * (p - 1) + x) / p
        out[i] = a
    return out


def atr(bars, p):
    return wilder(true_ranges(bars), p)


def dmi(bars, n):
    tr = true_ranges(bars)
    plus, minus, adx = [None] * len(bars), [None] * len(bars), [None] * len(bars)
    seen = 0
    s_tr = s_p = s_m = F(0)
    dx = [None] * len(bars)
    for k in range(1, len(bars)):
        if tr[k] is None:
            continue
        up = bars[k]["high"] - bars[k - 1]["high"]
        down = bars[k - 1]["low"] - bars[k]["low"]
        pdm = up if up > down and up > 0 else F(0)
        mdm = down if down > up and down > 0 else F(0)
        if seen < n:
            s_tr, s_p, s_m = s_tr + tr[k], s_p + pdm, s_m + mdm
            seen += 1
            if seen < n:
                continue
        else:
            s_tr = s_tr - s_tr / n + tr[k]
            s_p = s_p - s_p / n + pdm
            s_m = s_m - s_m / n + mdm
        pdi = 100 * s_p / s_tr if s_tr > 0 else F(0)
        mdi = 100 * s_m / s_tr if s_tr > 0 else F(0)
        plus[k], minus[k] = pdi, mdi
        dx[k] = 100 * abs(pdi - mdi) / (pdi + mdi) if pdi + mdi > 0 else F(0)
    adx = wilder(dx, n)
    return adx, plus, minus


def sqrt_frac(x):
    """The square root of a rational to 60 significant digits, far beyond a double's."""
    if x == 0:
        return F(0)
    with localcontext() as ctx:
        ctx.prec = 60
        return F((Decimal(x.numerator) / Decimal(x.denominator)).sqrt())


def bollinger(values, p, k):
    basis, upper, lower = [None] * len(values), [None] * len(values), [None] * len(values)
    for i in range(p - 1, len(values)):
        w = window(values, i, p)
        if w is None:
            continue
        m = sum(w) / p
        sigma = sqrt_frac(sum((x - m) ** 2 for x in w) / p)
        basis[i], upper[i], lower[i] = m, m + k * sigma, m - k * sigma
    return basis, upper, lower


def keltner(bars, f, t, mult):
    closes = [b["close"] for b in bars]
    mid = [None] * len(bars)
    seen, total, e = 0, F(0), None
    alpha = F(2, f + 1)
    for i, c in enumerate(closes):
        if c is None:
            continue
        if seen < f:
            total += c
            seen += 1
            if seen == f:
                e = total / f
                mid[i] = e
            continue
        e = e + alpha * (c - e)
        mid[i] = e
    a = atr(bars, t)
    upper = [m + mult * x if m is not None and x is not None else None for m, x in zip(mid, a)]
    lower = [m - mult * x if m is not None and x is not None else None for m, x in zip(mid, a)]
    return mid, upper, lower


def donchian(bars, w):
    upper, lower, mid = [None] * len(bars), [None] * len(bars), [None] * len(bars)
    for i in range(w - 1, len(bars)):
        win = bars[i - w + 1:i + 1]
        hh, ll = max(b["high"] for b in win), min(b["low"] for b in win)
        upper[i], lower[i], mid[i] = hh, ll, (hh + ll) / 2
    return upper, lower, mid


def vwap_lines(bars, hour):
    """Typical-price VWAP per trading day with volume-weighted one and two sigma bands."""
    v, s1u, s1d, s2u, s2d = ([None] * len(bars) for _ in range(5))
    day = None
    for i, b in enumerate(bars):
        d = (b["time"] - hour * 3600) // 86400
        if d != day:
            day, sw, spw, sp2w = d, F(0), F(0), F(0)
        tp = typical(b)
        if tp is None:
            continue
        w = b["volume"] if b["volume"] > 0 else F(1)
        sw, spw, sp2w = sw + w, spw + tp * w, sp2w + tp * tp * w
        m = spw / sw
        var = max(sp2w / sw - m * m, F(0))
        sigma = sqrt_frac(var)
        v[i], s1u[i], s1d[i], s2u[i], s2d[i] = m, m + sigma, m - sigma, m + 2 * sigma, m - 2 * sigma
    return v, s1u, s1d, s2u, s2d


def obv(bars):
    out, total = [], F(0)
    for i, b in enumerate(bars):
        if i > 0:
            c, pc = b["close"], bars[i - 1]["close"]
            if c is not None and pc is not None:
                if c > pc:
                    total += b["volume"]
                elif c < pc:
                    total -= b["volume"]
        out.append(total)
    return out


def supertrend(bars, p, mult):
    a = atr(bars, p)
    up_line, down_line = [None] * len(bars), [None] * len(bars)
    started = False
    for i, b in enumerate(bars):
        if a[i] is None:
            continue
        mid = (b["high"] + b["low"]) / 2
        bu, bl = mid + mult * a[i], mid - mult * a[i]
        if not started:
            started, upper, lower, up = True, bu, bl, True
        else:
            gt = pc is not None and pc > upper
            lt = pc is not None and pc < lower
            upper = bu if bu < upper or gt else upper
            lower = bl if bl > lower or lt else lower
            c = b["close"]
            if c is not None:
                if up and c < lower:
                    up = False
                elif not up and c > upper:
                    up = True
        pc = b["close"]
        if up:
            up_line[i] = lower
        else:
            down_line[i] = upper
    return up_line, down_line


def psar(bars, s, cap):
    out = [None] * len(bars)
    if len(bars) < 2:
        return out
    h = [b["high"] for b in bars]
    lo = [b["low"] for b in bars]
    af = s
    up = bars[1]["close"] >= bars[0]["close"]
    if up:
        ep, sar = h[1], min(lo[0] + s * (h[1] - lo[0]), lo[0])
        if lo[1] < sar:
            up, sar, ep = False, ep, lo[1]
    else:
        ep, sar = lo[1], max(h[0] + s * (lo[1] - h[0]), h[0])
        if h[1] > sar:
            up, sar, ep = True, ep, h[1]
    out[1] = sar
    for i in range(2, len(bars)):
        nxt = sar + af * (ep - sar)
        if up:
            nxt = min(nxt, lo[i - 1], lo[i - 2])
            if h[i] > ep:
                ep, af = h[i], min(af + s, cap)
            if lo[i] < nxt:
                up, nxt, ep, af = False, ep, lo[i], s
        else:
            nxt = max(nxt, h[i - 1], h[i - 2])
            if lo[i] < ep:
                ep, af = lo[i], min(af + s, cap)
            if h[i] > nxt:
                up, nxt, ep, af = True, ep, h[i], s
        sar = nxt
        out[i] = sar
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
    write("atr_14", [("ATR", atr(bars, 14))])
    write("adx_14", list(zip(("ADX", "+DI", "-DI"), dmi(bars, 14))))
    write("bb_20_2", list(zip(("Basis", "Upper", "Lower"), bollinger(closes, 20, 2))))
    write("keltner_20_10_2", list(zip(("Mid", "Upper", "Lower"), keltner(bars, 20, 10, 2))))
    write("donchian_20", list(zip(("Upper", "Lower", "Mid"), donchian(bars, 20))))
    # The fixture's day starts at 07:00 UTC, in the middle of its bars.
    write("vwap_7", list(zip(("VWAP", "+1s", "-1s", "+2s", "-2s"), vwap_lines(bars, 7))))
    write("obv", [("OBV", obv(bars))])
    write("supertrend_10_3", list(zip(("Up", "Down"), supertrend(bars, 10, 3))))
    write("psar_2_20", [("SAR", psar(bars, F(2, 100), F(20, 100)))])


if __name__ == "__main__":
    main()
