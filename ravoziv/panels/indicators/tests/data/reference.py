#!/usr/bin/env python3
"""Reference figures of the indicator windows, written from the indicators' definitions in
plain Python (standard library only), apart from the terminal's own code. Reads the bar
fixtures beside it and writes one golden JSON per fixture; with --check it compares what it
computes with the committed goldens instead and exits 1 on any difference.

Conventions that differ between common libraries are those of the terminal: EMA seeded with
the first close, Wilder ATR seeded with the mean of TR[1..n], OBV starting at 0, %R from bar
p on and -50 on a flat window, floor R3 = P + 2R, AVWAP weight max(volume, 1), raw squeeze
momentum, missing values as null."""
import json
import math
import os
import sys

FIXTURES = ["equity", "future", "crypto", "short"]
BIG = 1e30


def size(*prices):
    """A tolerance in points for prices of a point or more, shrunk with prices under one."""
    return min(1.0, max(abs(x) for x in prices))


def hl(bars, a, b):
    """Highest high and lowest low of bars a..b inclusive."""
    hi, lo = -BIG, BIG
    for k in range(a, b + 1):
        hi = max(hi, bars[k]["high"])
        lo = min(lo, bars[k]["low"])
    return hi, lo


def tr(bars, i):
    pc = bars[i - 1]["close"]
    h, l = bars[i]["high"], bars[i]["low"]
    return max(h - l, abs(h - pc), abs(l - pc))


def donchian(bars, entry, exit_):
    n = len(bars)
    up, lo, mid, xu, xl = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n
    for i in range(entry, n):
        h, l = hl(bars, i - entry + 1, i)
        up[i], lo[i], mid[i] = h, l, (h + l) * 0.5
    if exit_ < n:
        for i in range(exit_, n):
            xu[i], xl[i] = hl(bars, i - exit_ + 1, i)
    c = bars[-1]["close"]
    eps = 1e-9 * size(up[-1], lo[-1])
    if not (up[-1] - lo[-1] >= 1e-6 * min(1.0, max(abs(up[-1]), abs(lo[-1])))):
        word = "NO RANGE"
    elif c >= up[-1] - eps:
        word = "LONG BREAKOUT"
    elif c <= lo[-1] + eps:
        word = "SHORT BREAKOUT"
    elif exit_ < n and c >= xu[-1] - eps:
        word = "TRAIL CEILING"
    elif exit_ < n and c <= xl[-1] + eps:
        word = "TRAIL FLOOR"
    else:
        word = "INSIDE"
    return {"upper": up, "lower": lo, "middle": mid, "exitUpper": xu, "exitLower": xl, "word": word}


def squeeze(bars, p):
    n = len(bars)
    closes = [b["close"] for b in bars]
    alpha = 2.0 / (p + 1.0)
    ema = [closes[0]]
    for i in range(1, n):
        ema.append(alpha * closes[i] + (1.0 - alpha) * ema[i - 1])
    atr = [0.0] * n
    if p < n:
        s = 0.0
        for i in range(1, p + 1):
            s += tr(bars, i)
        atr[p] = s / p
        for i in range(p + 1, n):
            atr[i] = (atr[i - 1] * (p - 1) + tr(bars, i)) / p
    bbu, bbl, kcu, kcl, mom = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n
    on = [False] * n
    for i in range(p, n):
        s = 0.0
        sq = 0.0
        for j in range(i - p + 1, i + 1):
            s += closes[j]
            sq += closes[j] * closes[j]
        mean = s / p
        sd = math.sqrt(max(sq / p - mean * mean, 0.0))
        bbu[i] = mean + 2.0 * sd
        bbl[i] = mean - 2.0 * sd
        kcu[i] = ema[i] + 1.5 * atr[i]
        kcl[i] = ema[i] - 1.5 * atr[i]
        on[i] = bbu[i] < kcu[i] and bbl[i] > kcl[i]
        h, l = hl(bars, i - p + 1, i)
        mom[i] = closes[i] - ((h + l) / 2.0 + mean) / 2.0
    run = 0
    for flag in reversed(on):
        if not flag:
            break
        run += 1
    return {"ema": ema, "atr": atr, "bbUpper": bbu, "bbLower": bbl, "kcUpper": kcu, "kcLower": kcl,
            "momentum": mom, "on": on, "run": run}


def ichimoku(bars):
    n = len(bars)
    N = n + 26
    ten, kij, sa, sb, chi = [None] * N, [None] * N, [None] * N, [None] * N, [None] * N

    def mid(a, b):
        h, l = hl(bars, a, b)
        return (h + l) / 2.0

    for i in range(8, n):
        ten[i] = mid(i - 8, i)
    for i in range(25, n):
        kij[i] = mid(i - 25, i)
    for i in range(25, n):
        if ten[i] is not None and kij[i] is not None:
            sa[i + 26] = (ten[i] + kij[i]) / 2.0
    for i in range(51, n):
        sb[i + 26] = mid(i - 51, i)
    for i in range(26, n):
        chi[i - 26] = bars[i]["close"]
    last = n - 1
    c, t, k, a, b = bars[last]["close"], ten[last], kij[last], sa[last], sb[last]
    top, bot = max(a, b), min(a, b)
    if c > top and t > k and a > b:
        word = "STRONG BULL"
    elif c < bot and t < k and a <= b:
        word = "STRONG BEAR"
    elif c > top:
        word = "ABOVE CLOUD"
    elif c < bot:
        word = "BELOW CLOUD"
    else:
        word = "IN CLOUD"
    return {"tenkan": ten, "kijun": kij, "spanA": sa, "spanB": sb, "chikou": chi, "word": word}


def chop(bars, p):
    n = len(bars)
    trs = [0.0] + [tr(bars, i) for i in range(1, n)]
    out = [50.0] * n
    for i in range(p, n):
        s = 0.0
        for j in range(i - p + 1, i + 1):
            s += trs[j]
        h, l = hl(bars, i - p + 1, i)
        if h - l > 1e-9 * size(h, l) and s > 1e-9 * size(h, l) and math.log10(p) > 1e-9:
            out[i] = 100.0 * math.log10(s / (h - l)) / math.log10(p)
    v = out[-1]
    word = "STRONG TREND" if v < 38.2 else ("CHOPPY" if v > 61.8 else "TRANSITIONING")
    return {"index": out, "word": word}


def sr(bars, k, mult):
    n = len(bars)
    need = 4 * k + 14
    if n < need:
        return {"outcome": "NOT ENOUGH BARS", "needed": need}
    s = 0.0
    for i in range(1, 15):
        s += tr(bars, i)
    atr = s / 14
    for i in range(15, n):
        atr = (atr * 13 + tr(bars, i)) / 14
    band = max(atr * mult, 0.0001)
    piv = []
    for i in range(k, n - k):
        h = all(bars[i - j]["high"] < bars[i]["high"] and bars[i + j]["high"] <= bars[i]["high"]
                for j in range(1, k + 1))
        l = all(bars[i - j]["low"] > bars[i]["low"] and bars[i + j]["low"] >= bars[i]["low"]
                for j in range(1, k + 1))
        if h:
            piv.append((bars[i]["high"], i))
        if l:
            piv.append((bars[i]["low"], i))
    if not piv:
        return {"outcome": "NO PIVOTS DETECTED", "atr": atr, "band": band}
    piv.sort(key=lambda x: x[0])
    close = bars[-1]["close"]
    levels = []
    s = 0
    while s < len(piv):
        e = s + 1
        while e < len(piv) and piv[e][0] - piv[s][0] <= band:
            e += 1
        price = piv[(s + e - 1) // 2][0]
        touches = e - s
        last = max(x[1] for x in piv[s:e])
        if touches >= 2:
            levels.append({"price": price, "touches": touches, "lastTouch": last, "support": price < close})
        s = e
    levels.sort(key=lambda L: (-L["touches"], -L["lastTouch"]))
    levels = levels[:10]
    levels.sort(key=lambda L: -L["price"])
    outcome = "LEVELS" if levels else "NO MULTI-TOUCH LEVELS"
    return {"outcome": outcome, "atr": atr, "band": band, "levels": levels, "pivotCount": len(piv)}


def pivots(bars, method):
    n = len(bars)
    h, l = hl(bars, max(0, n - 21), n - 2)
    c = bars[-1]["close"]
    r = h - l
    if method == "floor":
        p = (h + l + c) / 3.0
        lv = [("R3", p + 2 * r), ("R2", p + r), ("R1", 2 * p - l), ("P", p), ("S1", 2 * p - h), ("S2", p - r),
              ("S3", p - 2 * r)]
    else:
        rr = 1.1 * r
        p = c
        lv = [("H4", c + rr / 2), ("H3", c + rr / 4), ("H2", c + rr / 6), ("H1", c + rr / 12), ("C", c),
              ("L1", c - rr / 12), ("L2", c - rr / 6), ("L3", c - rr / 4), ("L4", c - rr / 2)]
    return {"labels": [x[0] for x in lv], "prices": [x[1] for x in lv], "pivot": p, "high": h, "low": l,
            "close": c}


def fib(bars, N):
    n = len(bars)
    start = n - N
    sh, sl, hi_i, lo_i = -BIG, BIG, start, start
    for i in range(start, n):
        if bars[i]["high"] > sh:
            sh, hi_i = bars[i]["high"], i
        if bars[i]["low"] < sl:
            sl, lo_i = bars[i]["low"], i
    rng = sh - sl
    up = lo_i < hi_i
    ratios = [0.0, 0.236, 0.382, 0.5, 0.618, 0.786, 1.0]
    prices = [(sh - r * rng) if up else (sl + r * rng) for r in ratios]
    return {"swingHigh": sh, "swingLow": sl, "swingHighIndex": hi_i, "swingLowIndex": lo_i, "uptrend": up,
            "prices": prices}


def diverge(price, flow, bear, bull, inline):
    n = len(price)
    if n < 60:
        return ""

    def ext(v, a, b):
        hi, lo = -BIG, BIG
        for k in range(a, b + 1):
            hi = max(hi, v[k])
            lo = min(lo, v[k])
        return hi, lo

    rph, rpl = ext(price, n - 20, n - 1)
    pph, ppl = ext(price, n - 40, n - 21)
    rfh, rfl = ext(flow, n - 20, n - 1)
    pfh, pfl = ext(flow, n - 40, n - 21)
    if rph > pph and rfh < pfh:
        return bear
    if rpl < ppl and rfl > pfl:
        return bull
    return inline


def cvd(bars):
    delta = [b["buy_volume"] - b["sell_volume"] for b in bars]
    cum = []
    run = 0.0
    for d in delta:
        run += d
        cum.append(run)
    closes = [b["close"] for b in bars]
    verdict = diverge(closes, cum, "BEARISH divergence — price HH, CVD LH",
                      "BULLISH divergence — price LL, CVD HL", "No divergence")
    return {"delta": delta, "cumulative": cum, "verdict": verdict}


def obv(bars):
    out = [0.0]
    for i in range(1, len(bars)):
        ch = bars[i]["close"] - bars[i - 1]["close"]
        if ch > 0:
            out.append(out[-1] + bars[i]["volume"])
        elif ch < 0:
            out.append(out[-1] - bars[i]["volume"])
        else:
            out.append(out[-1])
    closes = [b["close"] for b in bars]
    signal = diverge(closes, out, "BEARISH — price HH, OBV LH (distribution)",
                     "BULLISH — price LL, OBV HL (accumulation)", "In-line")
    return {"obv": out, "signal": signal}


def willr(bars, p):
    n = len(bars)
    out = [0.0] * n
    for i in range(p, n):
        h, l = hl(bars, i - p + 1, i)
        out[i] = (h - bars[i]["close"]) * -100.0 / (h - l) if h - l > 1e-9 * size(h, l) else -50.0
    x = out[-1]
    zone = "OVERBOUGHT" if x > -20 else ("OVERSOLD" if x < -80 else "MID-ZONE")
    return {"r": out, "zone": zone}


def avwap(bars, anchor):
    n = len(bars)
    a = max(n - 1 - anchor, 0)
    v, u1, l1, u2, l2 = [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n, [0.0] * n
    spw = sp2w = sw = 0.0
    for i in range(a, n):
        b = bars[i]
        p = (b["high"] + b["low"] + b["close"]) / 3.0
        w = max(b["volume"], 1.0)
        spw += p * w
        sp2w += p * p * w
        sw += w
        vw = spw / sw
        sig = math.sqrt(max(sp2w / sw - vw * vw, 0.0))
        v[i], u1[i], l1[i], u2[i], l2[i] = vw, vw + sig, vw - sig, vw + 2 * sig, vw - 2 * sig
    sig = u1[-1] - v[-1]
    d = bars[-1]["close"] - v[-1]
    z = d / sig if sig > 1e-9 * size(v[-1]) else 0.0
    return {"anchorBar": a, "vwap": v, "upper1": u1, "lower1": l1, "upper2": u2, "lower2": l2, "z": z}


def patterns(bars, p, prox, window):
    n = len(bars)
    piv = []
    for i in range(p, n - p):
        b = bars[i]
        is_h = all(b["high"] > bars[i - j]["high"] and b["high"] >= bars[i + j]["high"] for j in range(1, p + 1))
        is_l = all(b["low"] < bars[i - j]["low"] and b["low"] <= bars[i + j]["low"] for j in range(1, p + 1))
        if is_h:
            piv.append({"bar": i, "price": b["high"], "isHigh": True, "label": 0})
        if is_l:
            piv.append({"bar": i, "price": b["low"], "isHigh": False, "label": 3})
    lh, ll = None, None
    for q in piv:
        if q["isHigh"]:
            if lh is not None:
                q["label"] = 0 if q["price"] > lh else 2
            lh = q["price"]
        else:
            if ll is not None:
                q["label"] = 1 if q["price"] > ll else 3
            ll = q["price"]
    pats = []
    for bi in range(1, len(piv)):
        B = piv[bi]
        for ai in range(bi - 1, -1, -1):
            A = piv[ai]
            if A["isHigh"] != B["isHigh"]:
                continue
            if B["bar"] - A["bar"] > window:
                break
            gap = abs(A["price"] - B["price"])
            if (gap / abs(A["price"]) if A["price"] != 0 else (0.0 if gap == 0 else math.inf)) * 100 <= prox:
                pats.append({"barA": A["bar"], "barB": B["bar"], "priceA": A["price"], "priceB": B["price"],
                             "isTop": B["isHigh"]})
    pats.sort(key=lambda x: x["barB"])
    counts = [0, 0, 0, 0]
    for q in piv:
        counts[q["label"]] += 1
    up, down = counts[0] + counts[1], counts[2] + counts[3]
    trend = "UPTREND" if up > down + 2 else ("DOWNTREND" if down > up + 2 else "RANGING")
    return {"pivots": piv, "patterns": pats, "trend": trend}


def compute(bars):
    out = {"bars": len(bars)}
    out["donchian_20_10"] = donchian(bars, 20, 10)
    out["donchian_55_20"] = donchian(bars, 55, 20)
    out["squeeze_20"] = squeeze(bars, 20)
    out["squeeze_12"] = squeeze(bars, 12)
    if len(bars) >= 80:
        out["ichimoku"] = ichimoku(bars)
    out["chop_14"] = chop(bars, 14)
    out["chop_30"] = chop(bars, 30)
    out["sr_5_0.5"] = sr(bars, 5, 0.5)
    out["sr_3_1.25"] = sr(bars, 3, 1.25)
    out["pivots_floor"] = pivots(bars, "floor")
    out["pivots_camarilla"] = pivots(bars, "camarilla")
    if len(bars) >= 105:
        out["fib_100"] = fib(bars, 100)
    out["fib_40"] = fib(bars, 40)
    out["cvd"] = cvd(bars)
    out["obv"] = obv(bars)
    out["willr_14"] = willr(bars, 14)
    out["willr_3"] = willr(bars, 3)
    out["avwap_100"] = avwap(bars, 100)
    out["avwap_35"] = avwap(bars, 35)
    out["patterns_5_1.0_30"] = patterns(bars, 5, 1.0, 30)
    out["patterns_3_2.5_60"] = patterns(bars, 3, 2.5, 60)
    return out


def main(argv):
    folder = os.path.dirname(os.path.abspath(__file__))
    check = "--check" in argv
    bad = 0
    for name in FIXTURES:
        with open(os.path.join(folder, "bars_%s.json" % name)) as f:
            bars = json.load(f)
        text = json.dumps(compute(bars), sort_keys=True, separators=(",", ":")) + "\n"
        path = os.path.join(folder, "golden_%s.json" % name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    print("differs from the committed golden: %s" % path)
                    bad += 1
        else:
            with open(path, "w") as f:
                f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
