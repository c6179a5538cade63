#!/usr/bin/env python3
"""Reference figures of the portfolio risk views and the local analytics windows, written in
plain Python (standard library only) from the windows' definitions, apart from the terminal's
own code. Reads the committed fixtures beside this file (bars.json, legs.json, fills.json) and
writes golden.json; with --check it computes again and exits 1 when anything differs from the
committed golden. --make-fixtures writes the fixtures afresh from a fixed seed.

Conventions kept here on purpose:
- payoff extremes and breakevens over every price from 0 up, an unbounded side "unlimited";
- the greeks slide's breakevens are the roots of A s + B s^2 other than s = 0;
- betas fall back to 1 (flagged) below 6 aligned points or on a flat reference;
- times are seconds, days are floor(t / 86400), the last sample of a day wins."""
import json
import math
import os
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo

HERE = os.path.dirname(os.path.abspath(__file__))
BARS = os.path.join(HERE, "bars.json")
LEGS = os.path.join(HERE, "legs.json")
FILLS = os.path.join(HERE, "fills.json")
GOLDEN = os.path.join(HERE, "golden.json")
SQRT252 = 15.874507866387544
DAY = 86400


# ---------------------------------------------------------------- fixtures

class Lcg:
    def __init__(self, seed):
        self.s = seed

    def uniform(self):
        self.s = (self.s * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return ((self.s >> 11) + 0.5) / float(1 << 53)

    def normal(self):
        u1, u2 = self.uniform(), self.uniform()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


def make_fixtures():
    rng = Lcg(20240630)
    t0 = 1690000000 // DAY * DAY + 20 * 3600  # 20:00 UTC closes
    series = {}

    def walk(n, start, vol, drift=0.0):
        out, p = [], start
        for _ in range(n):
            out.append(p)
            p = p * math.exp(drift + vol * rng.normal())
        return out

    spy = walk(120, 450.0, 0.011)
    series["SPY"] = [[t0 + i * DAY, c] for i, c in enumerate(spy)]
    series["SAME"] = [[t0 + i * DAY, 3.0 * c] for i, c in enumerate(spy)]
    series["DOUBLE"] = [[t0 + i * DAY, 80.0 * (c / spy[0]) ** 2] for i, c in enumerate(spy)]
    noisy = []
    p = 150.0
    for i in range(120):
        noisy.append(p)
        p *= math.exp(1.3 * math.log(spy[min(i + 1, 119)] / spy[i]) + 0.008 * rng.normal())
    series["AAPL"] = [[t0 + i * DAY, c] for i, c in enumerate(noisy)]
    # Intraday prints of one day: the last of each day wins the daily grid.
    series["TWICE"] = [[t0 + i * DAY - 3600, c * 0.99] for i, c in enumerate(noisy)] + \
                      [[t0 + i * DAY, c] for i, c in enumerate(noisy)]
    series["TWICE"].sort()
    # Five common days with SPY, the rest on days SPY never had.
    series["FIVE"] = [[t0 + i * DAY, 50.0 + i] for i in range(5)] + \
                     [[t0 + (200 + i) * DAY, 60.0 + i] for i in range(40)]
    series["FLAT"] = [[t0 + i * DAY, 100.0] for i in range(120)]
    series["FLAT2"] = [[t0 + i * DAY, 90.0] for i in range(120)]
    # A pair: NQ follows ES with an Ornstein-Uhlenbeck spread.
    es = walk(140, 5000.0, 0.01)
    spread, nq = 0.0, []
    for c in es:
        spread = 0.8 * spread + 30.0 * rng.normal()
        nq.append(0.25 * c + 400.0 + spread)
    series["ES"] = [[t0 + i * DAY, c] for i, c in enumerate(es)]
    series["NQ"] = [[t0 + i * DAY, c] for i, c in enumerate(nq)]
    # Shares four of five days with ES: coverage 0.8.
    series["PART"] = [[t0 + i * DAY, 100.0 + rng.normal()] for i in range(140) if i % 5 != 0]
    # Covered, but only 15 aligned days.
    series["SHORT15"] = [[t0 + i * DAY, 20.0 + rng.normal()] for i in range(15)]
    series["SHORTES"] = [[t0 + i * DAY, c] for i, c in enumerate(es[:15])]
    # A price at or below zero in a leg.
    zero = walk(60, 40.0, 0.02)
    zero[30] = 0.0
    series["ZERO"] = [[t0 + i * DAY, c] for i, c in enumerate(zero)]
    series["ZEROB"] = [[t0 + i * DAY, c] for i, c in enumerate(walk(60, 41.0, 0.02))]
    # The walk-forward series: a noisy mean-reverting path that trades.
    # Runs of falls and rallies, so the RSI leaves its middle now and then.
    wf, p = [], 100.0
    while len(wf) < 2000:
        for _ in range(6 + int(rng.uniform() * 8)):
            p *= 1 - (0.003 + 0.009 * rng.uniform())
            wf.append(p)
        for _ in range(4 + int(rng.uniform() * 6)):
            p *= 1 + (0.006 + 0.016 * rng.uniform()) * (1.0 if rng.uniform() > 0.3 else -0.6)
            wf.append(p)
    wf = wf[:2000]
    series["WF"] = [[t0 + i * DAY, c] for i, c in enumerate(wf)]
    # Three windows of 40: the first in-sample half rises without a pause, so it never trades.
    quiet = [100.0 + 0.5 * i for i in range(20)] + [110.0 + 3.0 * rng.normal() for _ in range(100)]
    series["WFQUIET"] = [[t0 + i * DAY, c] for i, c in enumerate(quiet)]
    # Risk parity legs.
    series["RPA"] = [[t0 + i * DAY, c] for i, c in enumerate(walk(60, 100.0, 0.0126))]
    series["RPB"] = [[t0 + i * DAY, c] for i, c in enumerate(walk(60, 30.0, 0.0252))]
    rz = walk(60, 10.0, 0.02)
    rz[10] = 0.0
    rz[11] = -1.0
    series["RPZ"] = [[t0 + i * DAY, c] for i, c in enumerate(rz)]
    series["RPSHORT"] = [[t0 + i * DAY, 10.0 + i] for i in range(9)]
    with open(BARS, "w") as f:
        json.dump({"series": series}, f, indent=0)

    legs = {
        "payoffSpots": [100.0, 0.01, 87.3, 1234.5, 0.5, 9.99],
        "slideBooks": {
            "linear": [{"delta": 100.0, "gamma": 0.0, "underlying": 50.0, "multiplier": 1.0}],
            "shortGamma": [{"delta": 0.0, "gamma": -2.0, "underlying": 100.0, "multiplier": 100.0}],
            "longBoth": [{"delta": 31.0, "gamma": 10.0, "underlying": 100.0, "multiplier": 1.0}],
            "mixed": [{"delta": 100.0, "gamma": 0.0, "underlying": 190.0, "multiplier": 1.0},
                      {"delta": -3.5, "gamma": 0.08, "underlying": 190.0, "multiplier": 100.0},
                      {"delta": 1.0, "gamma": 0.0, "underlying": 7450.0, "multiplier": 50.0},
                      {"delta": -0.9, "gamma": 0.0016, "underlying": 7450.0, "multiplier": 50.0},
                      {"delta": 2.0, "gamma": 0.0, "underlying": 0.0, "multiplier": 1.0}],
            "tie": [{"delta": 10.0, "gamma": 0.0, "underlying": 20.0, "multiplier": 1.0},
                    {"delta": -10.0, "gamma": 0.0, "underlying": 40.0, "multiplier": 1.0}],
        },
        "aggregate": [
            {"underlying": "AAPL", "delta": 100.0, "gamma": 0.0, "theta": 0.0, "multiplier": 1.0,
             "price": 190.0, "underlyingMultiplier": 1.0},
            {"underlying": "AAPL", "delta": 0.5, "gamma": 0.021, "theta": -0.15, "multiplier": 100.0,
             "price": 190.0, "underlyingMultiplier": 1.0},
            {"underlying": "ES", "delta": 1.0, "gamma": 0.0, "theta": 0.0, "multiplier": 50.0,
             "price": 7450.0, "underlyingMultiplier": 50.0},
            {"underlying": "ES", "delta": -0.9, "gamma": 0.0016, "theta": -6.4, "multiplier": 50.0,
             "price": 7450.0, "underlyingMultiplier": 50.0},
            {"underlying": "NQ", "delta": -0.3, "gamma": 0.0004, "theta": -2.5, "multiplier": 20.0,
             "price": 21000.0, "underlyingMultiplier": 20.0},
        ],
        "betaBook": [
            {"symbol": "SAME", "delta": 100.0, "underlying": 300.0, "multiplier": 1.0},
            {"symbol": "DOUBLE", "delta": -40.0, "underlying": 95.0, "multiplier": 1.0},
            {"symbol": "AAPL", "delta": 0.55, "underlying": 180.0, "multiplier": 100.0},
            {"symbol": "FIVE", "delta": 10.0, "underlying": 55.0, "multiplier": 1.0},
            {"symbol": "FLAT", "delta": 5.0, "underlying": 100.0, "multiplier": 1.0},
        ],
        "concentration": [
            [100000.0],
            [1000.0] * 10,
            [30.0, 20.0, 15.0, 10.0, 10.0, 5.0, 5.0, 5.0],
            [12.0, 0.0, 7.5, 1e-9],
            [5e-7, 2e-7],
        ],
    }
    with open(LEGS, "w") as f:
        json.dump(legs, f, indent=1)

    fills = {
        "slippage": [
            {"symbol": "AAPL", "price": 100.05, "qty": 100, "intent": 100.0, "multiplier": 1.0},
            {"symbol": "AAPL", "price": 100.05, "qty": -100, "intent": 100.0, "multiplier": 1.0},
            {"symbol": "ES", "price": 7450.25, "qty": 2, "intent": 7450.0, "multiplier": 50.0},
            {"symbol": "ES", "price": 7449.0, "qty": -1, "intent": 7449.5, "multiplier": 50.0},
            {"symbol": "NQ", "price": 21000.0, "qty": 1, "intent": 0.0, "multiplier": 20.0},
            {"symbol": "NQ", "price": 21010.0, "qty": -3, "intent": None, "multiplier": 20.0},  # not a number
            {"symbol": "MNQUSDPERP", "price": 10.2, "qty": 5, "intent": 10.0, "multiplier": 0.0},
            {"symbol": "MNQUSDPERP", "price": 9.9, "qty": -5, "intent": 10.0, "multiplier": -2.0},
            {"symbol": "GC", "price": 2400.0, "qty": 1, "intent": 2401.0, "multiplier": 100.0},
        ],
        "zone": "America/New_York",
        "closes": [
            {"closeMs": 1719705600000, "pnl": 500.0},   # Sat 29 Jun 20:00 EDT
            {"closeMs": 1719705600000 + 60000, "pnl": -400.0},
            {"closeMs": 1720395000000, "pnl": 120.0},   # Sun 7 Jul 19:30 EDT
            {"closeMs": 1720398600000 - 1, "pnl": 80.0},   # Sun 7 Jul 20:29:59.999 EDT
            {"closeMs": 1704067200000, "pnl": -250.0},  # Sun 31 Dec 2023 19:00 EST
            {"closeMs": 1710054000000, "pnl": 75.5},    # Sun 10 Mar 2024 03:00 EDT
            {"closeMs": 1730613600000, "pnl": 42.0},    # Sun 3 Nov 2024 01:00 EST (second one)
            {"closeMs": 1720972800000, "pnl": 2600.0},  # Sun 14 Jul 12:00 EDT
            {"closeMs": 1721014200000, "pnl": -61.25},  # Sun 14 Jul 23:30 EDT
            {"closeMs": 0, "pnl": 999.0},               # open: left out
            {"closeMs": -5, "pnl": 999.0},
        ],
    }
    with open(FILLS, "w") as f:
        json.dump(fills, f, indent=1)


# ---------------------------------------------------------------- payoff

def strike_grid(s):
    """At-the-money and the strike step in whole units of 1 / scale: whole dollars 5 % of spot
    apart (at least 1) while 5 % of spot rounds to a dollar, else 5 % of spot to one significant
    figure on a tenth of its decade, so no strike of a small spot falls to zero or below."""
    def rnd(v):
        return math.floor(abs(v) + 0.5) * (1 if v >= 0 else -1)
    raw = 0.05 * s
    if rnd(raw) >= 1 or raw <= 0:
        return rnd(s), max(rnd(raw), 1.0), 1.0
    e = math.floor(math.log10(raw))
    scale = 10.0 ** (-e)
    return rnd(s * scale), max(rnd(raw * scale), 1.0), scale


def preset_legs(preset, s):
    atm_u, step_u, scale = strike_grid(s)

    def k(steps):
        return (atm_u + steps * step_u) / scale
    atm = k(0)
    if preset == 0:
        return [("LC", atm, 0.025 * s, 1)]
    if preset == 1:
        return [("LC", atm, 0.03 * s, 1), ("SC", k(1), 0.015 * s, 1)]
    if preset == 2:
        return [("LP", k(-2), 0.008 * s, 1), ("SP", k(-1), 0.018 * s, 1),
                ("SC", k(1), 0.018 * s, 1), ("LC", k(2), 0.008 * s, 1)]
    if preset == 3:
        return [("LC", k(-1), 0.035 * s, 1), ("SC", atm, 0.02 * s, 2), ("LC", k(1), 0.01 * s, 1)]
    if preset == 4:
        return [("LC", atm, 0.025 * s, 1), ("LP", atm, 0.022 * s, 1)]
    if preset == 5:
        return [("LC", k(1), 0.015 * s, 1), ("LP", k(-1), 0.013 * s, 1)]
    if preset == 6:
        return [("SC", atm, 0.02 * s, 1), ("STOCK", s, 0.0, 1)]
    return []


def payoff(legs, x):
    total = 0.0
    for kind, k, prem, q in legs:
        if kind == "LC":
            v = max(x - k, 0.0) - prem
        elif kind == "SC":
            v = prem - max(x - k, 0.0)
        elif kind == "LP":
            v = max(k - x, 0.0) - prem
        elif kind == "SP":
            v = prem - max(k - x, 0.0)
        else:
            v = x - k
        total += v * q
    return total * 100.0


def sign_change(a, b):
    return (a < 0 and b >= 0) or (a > 0 and b <= 0)


def payoff_summary(legs):
    points = sorted(set([0.0] + [k for kind, k, _, _ in legs if kind != "STOCK" and k > 0]))
    vals = [payoff(legs, x) for x in points]
    slope = 100.0 * sum((q if kind in ("LC", "STOCK") else -q if kind == "SC" else 0) for kind, _, _, q in legs)
    bes = []
    for j in range(len(points) - 1):
        if sign_change(vals[j], vals[j + 1]):
            t = 0.0 if vals[j] == vals[j + 1] else vals[j] / (vals[j] - vals[j + 1])
            bes.append(points[j] + t * (points[j + 1] - points[j]))
    if (vals[-1] < 0 and slope > 0) or (vals[-1] > 0 and slope < 0):
        bes.append(points[-1] - vals[-1] / slope)
    return {"maxProfit": None if slope > 0 else max(vals), "maxLoss": None if slope < 0 else min(vals),
            "breakevens": bes}


def payoff_grid_crossings(legs, s):
    lo, hi = 0.6 * s, 1.4 * s
    xs = [lo + (i / 200.0) * (hi - lo) for i in range(201)]
    vs = [payoff(legs, x) for x in xs]
    out = []
    for j in range(200):
        if sign_change(vs[j], vs[j + 1]):
            t = 0.0 if vs[j] == vs[j + 1] else vs[j] / (vs[j] - vs[j + 1])
            out.append(xs[j] + t * (xs[j + 1] - xs[j]))
    return out


# ---------------------------------------------------------------- greeks slide

def slide(book):
    grid = [i * 0.2 / 40 - 0.1 for i in range(41)]

    def pnl(s):
        return sum((g["delta"] * s * g["underlying"] + 0.5 * g["gamma"] * (s * g["underlying"]) ** 2) * g["multiplier"]
                   for g in book)

    ref, best = 0.0, -1.0
    for g in book:
        if g["underlying"] > 0 and abs(g["delta"] * g["multiplier"]) > best:
            best, ref = abs(g["delta"] * g["multiplier"]), g["underlying"]
    a = sum(g["delta"] * g["underlying"] * g["multiplier"] for g in book)
    b = sum(0.5 * g["gamma"] * g["underlying"] ** 2 * g["multiplier"] for g in book)
    below = above = None
    if a != 0 and b != 0:
        r = -a / b
        if abs(r) <= 0.1:
            if r < 0:
                below = r
            else:
                above = r
    pnls = [pnl(s) for s in grid]
    return {"pnl": pnls,
            "dollarDelta": [sum((g["delta"] + g["gamma"] * s * g["underlying"]) * g["multiplier"] for g in book)
                            for s in grid],
            "dollarGamma": sum(g["gamma"] * g["multiplier"] for g in book),
            "refSpot": ref, "minPnl": min(pnls), "maxPnl": max(pnls),
            "pnlAt2": pnl(0.02), "below": below, "above": above}


def aggregate(legs):
    rows, order = {}, []
    for g in legs:
        u = g["underlying"]
        if u not in rows:
            rows[u] = {"underlying": u, "legs": 0, "delta": 0.0, "gamma": 0.0, "theta": 0.0, "dollarDelta": 0.0}
            order.append(u)
        r = rows[u]
        unit = g["underlyingMultiplier"] if g["underlyingMultiplier"] > 0 else 1.0
        r["legs"] += 1
        r["delta"] += g["delta"] * g["multiplier"] / unit
        r["gamma"] += g["gamma"] * g["multiplier"] / unit
        r["theta"] += g["theta"] * g["multiplier"]
        r["dollarDelta"] += g["delta"] * g["multiplier"] * g["price"]
    out = [rows[u] for u in order]
    out.sort(key=lambda r: -abs(r["dollarDelta"]))  # stable
    return out


# ---------------------------------------------------------------- pairing and returns

def pair_by_day(a, b):
    """Both lists of [t, v]; the last sample of each day wins; keys ascending; the time kept is
    series a's."""
    def last_per_day(s):
        d = {}
        for t, v in s:
            d[t // DAY] = (t, v)
        return d
    da, db = last_per_day(a), last_per_day(b)
    keys = sorted(set(da) & set(db))
    un_a = len(set(da) - set(db)) if b else len(a)
    un_b = len(set(db) - set(da)) if a else len(b)
    return [da[k][1] for k in keys], [db[k][1] for k in keys], un_a, un_b


def log_returns(p, floor):
    return [math.log(p[i + 1] / p[i]) if p[i] > floor and p[i + 1] > floor else 0.0 for i in range(len(p) - 1)]


def mean(v):
    return sum(v) / len(v) if v else 0.0


def beta_to_reference(ref, leg):
    n = min(len(ref), len(leg))
    if n == 0 or n - 1 < 5:
        return 1.0, False
    b = log_returns(ref[:n], 1e-6)
    l = log_returns(leg[:n], 1e-6)
    mb, ml = mean(b), mean(l)
    var = sum((x - mb) ** 2 for x in b) / len(b)
    cov = sum((y - ml) * (x - mb) for x, y in zip(b, l)) / len(b)
    if var > 1e-12:
        return cov / var, True
    return 1.0, False


def coverage(m, ua, ub):
    u = min(ua, ub)
    return m / (m + u) if m + u > 0 else 0.0


def spread_stats(a, b):
    n = len(a)
    s = [x - y for x, y in zip(a, b)]
    mu = sum(s) / n
    sd = math.sqrt(sum((v - mu) ** 2 for v in s) / n)
    z = (s[-1] - mu) / sd if sd > 1e-9 else 0.0
    num = sum((s[i] - mu) * (s[i + 1] - s[i]) for i in range(n - 1))
    den = sum((s[i] - mu) ** 2 for i in range(n - 1))
    theta = -num / den if den > 1e-9 else 0.0
    hl = math.log(2) / theta if theta > 1e-9 else 0.0
    ra, rb = log_returns(a, 0.0), log_returns(b, 0.0)
    ma, mb = mean(ra), mean(rb)
    sab = sum((x - ma) * (y - mb) for x, y in zip(ra, rb))
    root = math.sqrt(sum((x - ma) ** 2 for x in ra) * sum((y - mb) ** 2 for y in rb))
    corr = sab / root if root > 1e-12 else 0.0
    return {"spread": s[-1], "mean": mu, "sd": sd, "z": z, "halfLife": hl, "corr": corr}


def regress(bench, sym):
    rb, rs = log_returns(bench, 0.0), log_returns(sym, 0.0)
    n = len(rb)
    mb, ms = mean(rb), mean(rs)
    var_b = sum((x - mb) ** 2 for x in rb) / n
    var_s = sum((y - ms) ** 2 for y in rs) / n
    cov = sum((x - mb) * (y - ms) for x, y in zip(rb, rs)) / n
    beta = cov / var_b if var_b > 1e-12 else 0.0
    r2 = min(cov * cov / (var_b * var_s), 1.0) if var_b > 1e-12 and var_s > 1e-12 else 0.0
    vol = math.sqrt(var_s) / math.sqrt(var_b) if math.sqrt(var_b) > 1e-12 else 0.0
    return {"beta": beta, "alpha": (ms - beta * mb) * 252 * 100, "r2": r2, "volRatio": vol, "hedge": beta}


# ---------------------------------------------------------------- walk-forward

def rsi(x):
    out = [50.0] * len(x)
    ag = al = 0.0
    for j in range(1, len(x)):
        d = x[j] - x[j - 1]
        gain, loss = max(d, 0.0), (-d if d < 0 else 0.0)
        if j <= 14:
            ag += gain / 14
            al += loss / 14
        else:
            ag = (ag * 13 + gain) / 14
            al = (al * 13 + loss) / 14
        if j >= 14:
            out[j] = 100 - 100 / (ag / al + 1) if al > 1e-9 else 100 - 100 / 100
    return out


MIN_SHARPE_DAYS = 20


def run_strategy(ind, close, entry, exit_):
    """(Sharpe or None, total return %, trades, days): the Sharpe from the daily returns of
    the rule's equity from the close of bar 15 on, each bar a day."""
    n = len(close)
    if len(ind) != n or n < 20:
        return None, 0.0, 0, 0
    rets, long_, px = [], False, 0.0
    equity, ends = 1.0, []
    for t in range(15, n):
        if long_ and close[t - 1] > 0:
            equity *= close[t] / close[t - 1]
        p, c = ind[t - 1], ind[t]
        if not long_:
            if p < entry <= c:
                long_, px = True, close[t]
        elif (p < exit_ <= c) or close[t] / px - 1 <= -0.02 or t == n - 1:
            rets.append((close[t] - px) / px)
            long_ = False
        ends.append(equity)
    daily = [ends[k] / ends[k - 1] - 1 for k in range(1, len(ends))]
    total = sum(rets) * 100
    if len(daily) < MIN_SHARPE_DAYS:
        return None, total, len(rets), len(daily)
    m = sum(daily) / len(daily)
    sd = math.sqrt(sum((r - m) ** 2 for r in daily) / (len(daily) - 1))
    return (m / sd * SQRT252 if sd > 1e-12 else 0.0), total, len(rets), len(daily)


def walk_forward(closes, windows):
    n = len(closes)
    w = n // windows
    half = w // 2
    results = []
    for i in range(windows):
        is_c = closes[i * w:i * w + half]
        oos_c = closes[i * w + half:i * w + w]
        if len(is_c) < 20 or len(oos_c) < 20:
            continue
        is_r, oos_r = rsi(is_c), rsi(oos_c)
        best, levels = -1e9, (30, 70)
        for e in (20, 25, 30, 35, 40):
            for x in (60, 65, 70, 75, 80):
                s = run_strategy(is_r, is_c, e, x)[0]
                if s is not None and s > best:
                    best, levels = s, (e, x)
        a = run_strategy(is_r, is_c, *levels)
        b = run_strategy(oos_r, oos_c, *levels)
        results.append({"index": i, "entry": levels[0], "exit": levels[1], "isSharpe": a[0], "oosSharpe": b[0],
                        "isReturnPct": a[1], "oosReturnPct": b[1], "isDays": a[3], "oosDays": b[3]})
    counted = [r for r in results if r["isSharpe"] is not None and r["oosSharpe"] is not None]
    avg_is = sum(r["isSharpe"] for r in counted) / len(counted) if counted else 0.0
    avg_oos = sum(r["oosSharpe"] for r in counted) / len(counted) if counted else 0.0
    eff = avg_oos / avg_is if abs(avg_is) > 1e-9 else 0.0
    if not counted:
        verdict = "TOO FEW TRADING DAYS"
    else:
        verdict = "ROBUST" if avg_oos > 0 and eff >= 0.5 else ("MARGINAL" if eff >= 0.3 else "OVERFIT")
    return {"windowSize": w, "windows": results, "counted": len(counted), "avgIsSharpe": avg_is,
            "avgOosSharpe": avg_oos, "efficiency": eff, "verdict": verdict}


# ---------------------------------------------------------------- risk parity

def sigma_of(closes):
    if len(closes) < 10:
        return None
    r = [math.log(closes[i] / closes[i - 1]) for i in range(1, len(closes)) if closes[i] > 0 and closes[i - 1] > 0]
    if len(r) < 5:
        return None
    m = sum(r) / len(r)
    s = math.sqrt(sum((v - m) ** 2 for v in r) / (len(r) - 1)) * SQRT252
    return None if s < 1e-6 else s


def parity(sigmas, prices, total):
    inv = [1 / s for s in sigmas]
    S = sum(inv)
    w = [v / S if S > 0 else 0.0 for v in inv]
    alloc = [total * x for x in w]
    shares = [a / p if p > 0 else 0.0 for a, p in zip(alloc, prices)]
    basket = math.sqrt(sum((x * s) ** 2 for x, s in zip(w, sigmas)))
    avg = sum(sigmas) / len(sigmas)
    return {"weight": w, "alloc": alloc, "shares": shares, "basketSigma": basket, "avgLegSigma": avg,
            "diversification": avg / basket if basket > 1e-9 else 0.0}


# ---------------------------------------------------------------- concentration, journal

def concentration(notionals):
    v = sorted(notionals, reverse=True)
    n = len(v)
    t = sum(v)
    hhi = sum((x / t) ** 2 for x in v) if t > 1e-6 else 0.0
    top = v[0] / t * 100 if t > 1e-6 else 0.0
    top5 = sum(v[:5]) / t * 100 if t > 1e-6 else 0.0
    # A book too small to weigh has no weights and a Gini of 0.
    w = sorted(x / t for x in v) if t > 1e-6 else []
    gini = 2 * sum((i + 1) * x for i, x in enumerate(w)) / n - (n + 1) / n if w else 0.0
    return {"total": t, "hhi": hhi, "gini": gini, "topShare": top, "top5Share": top5,
            "effectiveN": 1 / hhi if hhi > 1e-9 else 0.0}


def slippage(samples):
    rows, order = {}, []
    drag, count = 0.0, 0
    for s in samples:
        intent = float("nan") if s["intent"] is None else s["intent"]
        if intent > 0:  # NaN compares false
            d = s["price"] - intent if s["qty"] > 0 else intent - s["price"]
            mult = s["multiplier"] if s["multiplier"] > 0 else 1.0
            bps, dollars, none = d / intent * 10000, d * abs(s["qty"]) * mult, False
        else:
            bps, dollars, none = 0.0, 0.0, True
        sym = s["symbol"]
        if sym not in rows:
            rows[sym] = {"symbol": sym, "fills": 0, "mkt": 0, "lmt": 0, "bps": 0.0, "worst": None, "total": 0.0}
            order.append(sym)
        r = rows[sym]
        r["fills"] += 1
        r["mkt" if none else "lmt"] += 1
        r["bps"] += bps
        if not none:  # the worst of the fills that have an intent price, from the first of them
            r["worst"] = bps if r["worst"] is None else max(r["worst"], bps)
        r["total"] += dollars
        drag += dollars
        count += 1
    out = []
    for sym in order:
        r = rows[sym]
        out.append({"symbol": sym, "fills": r["fills"], "mktFills": r["mkt"], "lmtFills": r["lmt"],
                    "avgBps": r["bps"] / r["fills"], "worstBps": r["worst"],
                    "avgDollars": r["total"] / r["fills"], "totalDollars": r["total"]})
    out.sort(key=lambda r: -r["totalDollars"])
    return {"rows": out, "totalDrag": drag, "fillCount": count}


def tod(closes, zone):
    z = ZoneInfo(zone)
    cells = {}
    day = [0.0] * 7
    hour = [0.0] * 24
    scale = 1.0
    for c in closes:
        if c["closeMs"] <= 0:
            continue
        t = datetime.fromtimestamp(c["closeMs"] / 1000.0, tz=timezone.utc).astimezone(z)
        d, h = t.weekday(), t.hour
        key = (d, h)
        pnl, n = cells.get(key, (0.0, 0))
        cells[key] = (pnl + c["pnl"], n + 1)
        day[d] += c["pnl"]
        hour[h] += c["pnl"]
        scale = max(scale, abs(cells[key][0]))
    return {"cells": [[d, h, v[0], v[1]] for (d, h), v in sorted(cells.items())], "dayPnl": day, "hourPnl": hour,
            "scaleMax": scale}


# ---------------------------------------------------------------- the golden

def compute():
    bars = json.load(open(BARS))["series"]
    legs = json.load(open(LEGS))
    fills = json.load(open(FILLS))
    g = {}

    g["payoff"] = []
    for s in legs["payoffSpots"]:
        for preset in range(8):
            lg = preset_legs(preset, s)
            entry = {"preset": preset, "spot": s, "legs": [[k, st, p, q] for k, st, p, q in lg]}
            if lg:
                entry.update(payoff_summary(lg))
                entry["gridCrossings"] = payoff_grid_crossings(lg, s)
                entry["samples"] = [payoff(lg, x) for x in (0.0, 0.6 * s, s, 1.4 * s, 3.0 * s)]
            g["payoff"].append(entry)

    g["slide"] = {name: slide(book) for name, book in legs["slideBooks"].items()}
    g["aggregate"] = aggregate(legs["aggregate"])

    spy = bars["SPY"]
    g["beta"] = []
    for name in ("SAME", "DOUBLE", "AAPL", "TWICE", "FIVE", "FLAT", "SPY"):
        a, b, _, _ = pair_by_day(spy, bars[name])
        a, b = a[-90:], b[-90:]
        beta, est = beta_to_reference(a, b)
        g["beta"].append({"symbol": name, "points": len(a), "beta": beta, "estimated": est})
    net = 0.0
    book = []
    for leg in legs["betaBook"]:
        a, b, _, _ = pair_by_day(spy, bars[leg["symbol"]])
        beta, est = beta_to_reference(a[-90:], b[-90:])
        dd = leg["underlying"] * leg["delta"] * leg["multiplier"]
        book.append({"symbol": leg["symbol"], "beta": beta, "estimated": est, "dollarDelta": dd,
                     "betaDollars": beta * dd})
        net += beta * dd
    last = spy[-1][1]
    shares = math.floor(abs(net / last) + 0.5) * (1 if net >= 0 else -1)
    g["betaBook"] = {"legs": book, "net": net, "referenceLast": last, "shares": shares}

    g["pairs"] = []
    for a_name, b_name in (("ES", "NQ"), ("NQ", "ES"), ("FLAT", "FLAT2"), ("ES", "PART"), ("SHORTES", "SHORT15"),
                           ("ZERO", "ZEROB"), ("SPY", "AAPL"), ("ES", "NONE")):
        a, b, ua, ub = pair_by_day(bars.get(a_name, []), bars.get(b_name, []))
        cov = coverage(len(a), ua, ub)
        entry = {"a": a_name, "b": b_name, "aligned": len(a), "coverage": cov}
        if len(a) + min(ua, ub) == 0 or cov < 0.9:
            entry["outcome"] = "hidden"
        elif len(a[-100:]) < 20:
            entry["outcome"] = "short"
        else:
            entry["outcome"] = "row"
            entry.update(spread_stats(a[-100:], b[-100:]))
        g["pairs"].append(entry)

    g["regression"] = []
    for name in ("AAPL", "DOUBLE", "SAME", "FLAT", "PART", "TWICE", "SHORT15"):
        a, b, ua, ub = pair_by_day(spy if name != "FLAT" else bars["FLAT2"], bars[name])
        cov = coverage(len(a), ua, ub)
        entry = {"benchmark": "SPY" if name != "FLAT" else "FLAT2", "symbol": name, "coverage": cov}
        a, b = a[-60:], b[-60:]
        if cov < 0.9:
            entry["outcome"] = "hidden"
        elif len(a) <= 10:
            entry["outcome"] = "short"
        else:
            entry["outcome"] = "row"
            entry.update(regress(a, b))
        g["regression"].append(entry)

    wf = [c for _, c in bars["WF"]]
    g["walkForward"] = [dict(walk_forward(wf[:1000], 12), bars=1000, windowsAsked=12),
                        dict(walk_forward(wf[:600], 6), bars=600, windowsAsked=6),
                        dict(walk_forward(wf, 12), bars=2000, windowsAsked=12),
                        dict(walk_forward([c for _, c in bars["WFQUIET"]], 3), bars=120, windowsAsked=3)]
    g["rsiHead"] = rsi(wf[:60])

    g["paritySigmas"] = {}
    for name in ("RPA", "RPB", "RPZ", "RPSHORT", "FLAT"):
        g["paritySigmas"][name] = sigma_of([c for _, c in bars[name]])
    g["parityTextbook"] = parity([0.2, 0.4], [50.0, 0.0], 100000.0)
    g["parityBars"] = parity([g["paritySigmas"]["RPA"], g["paritySigmas"]["RPB"], g["paritySigmas"]["RPZ"]],
                             [bars["RPA"][-1][1], bars["RPB"][-1][1], bars["RPZ"][-1][1]], 250000.0)
    g["paritySingle"] = parity([0.31], [99.5], 9950.0)

    g["concentration"] = [concentration(v) for v in legs["concentration"]]
    g["slippage"] = slippage(fills["slippage"])
    g["tod"] = tod(fills["closes"], fills["zone"])
    return g


def close_enough(x, y):
    if isinstance(x, dict):
        return isinstance(y, dict) and x.keys() == y.keys() and all(close_enough(x[k], y[k]) for k in x)
    if isinstance(x, list):
        return isinstance(y, list) and len(x) == len(y) and all(close_enough(a, b) for a, b in zip(x, y))
    if isinstance(x, float) or isinstance(y, float):
        if x is None or y is None:
            return x is y
        return x == y or abs(x - y) <= 1e-9 * max(1.0, abs(x), abs(y))
    return x == y


def main(argv):
    if "--make-fixtures" in argv:
        make_fixtures()
    result = compute()
    if "--check" in argv:
        golden = json.load(open(GOLDEN))
        if not close_enough(result, golden):
            print("analytics reference differs from golden.json")
            return 1
        return 0
    with open(GOLDEN, "w") as f:
        json.dump(result, f, indent=0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
