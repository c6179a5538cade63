#!/usr/bin/env python3
"""Golden values of the crypto options ladder, computed apart from the terminal's code.

Reads a Deribit book summary (deribit-book.json beside this script) and the instant it is read
at, and writes what the ladder must hold: every priced leg with its Black-Scholes gamma and its
exposure, the per-strike rows, the summary, the zero-gamma level (found here as the exact root
of the net exposure by a long bisection, not the terminal's early stop), the IV term rows and the
expiries that would not read. Plain Python 3 (math only).

  deribit_goldens.py            writes deribit-goldens.json
  deribit_goldens.py --check    exits 1 when the committed goldens differ from a fresh run
"""
import datetime
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NOW = 1786521840  # 2026-08-12 08:04:00 UTC
YEAR = 365.25 * 86400.0
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


def expiry_instant(code):
    m = re.fullmatch(r"(\d{1,2})([A-Z]{3})(\d{2})", code)
    if not m or m.group(2) not in MONTHS:
        return 0
    try:
        day = datetime.date(2000 + int(m.group(3)), MONTHS.index(m.group(2)) + 1, int(m.group(1)))
    except ValueError:
        return 0
    start = datetime.datetime(day.year, day.month, day.day, 8, 0, tzinfo=datetime.timezone.utc)
    return int(start.timestamp())


def normal_pdf(x):
    return math.exp(-x * x / 2.0) / math.sqrt(2.0 * math.pi)


def gamma(s, k, sigma, t):
    if k <= 0 or s <= 0 or sigma <= 0 or t <= 0:
        return 0.0
    d1 = (math.log(s / k) + sigma * sigma * t / 2.0) / (sigma * math.sqrt(t))
    return normal_pdf(d1) / (s * sigma * math.sqrt(t))


def exposure(leg, shift=1.0):
    s = leg["S"] * shift
    e = gamma(s, leg["K"], leg["sigma"], leg["T"]) * s * 0.01 * leg["oi"]
    return e if leg["call"] else -e


def net(legs, shift):
    return sum(exposure(leg, shift) for leg in legs)


def exact_root(legs, spot):
    lo, hi = 0.85, 1.15
    e_lo, e_hi = net(legs, lo), net(legs, hi)
    if e_lo == 0 or e_hi == 0 or (e_lo > 0) == (e_hi > 0):
        return 0.0
    for _ in range(200):
        mid = (lo + hi) / 2.0
        e_mid = net(legs, mid)
        if (e_mid < 0) == (e_lo < 0):
            lo, e_lo = mid, e_mid
        else:
            hi = mid
    return spot * (lo + hi) / 2.0


def ladder(book, now):
    expiries = {}
    option_rows = marked_rows = 0
    for el in book.get("result", []):
        parts = str(el.get("instrument_name", "")).split("-")
        if len(parts) != 4:
            continue
        try:
            strike = float(parts[2])
        except ValueError:
            continue
        if not strike > 0:
            continue
        num = lambda key: el[key] if isinstance(el.get(key), (int, float)) and not isinstance(el.get(key), bool) else 0.0
        iv, oi, und = float(num("mark_iv")), float(num("open_interest")), float(num("underlying_price"))
        option_rows += 1
        e = expiries.setdefault(parts[1], {"oi": 0.0, "forward": 0.0, "instant": expiry_instant(parts[1]), "quotes": []})
        e["oi"] += oi
        if und > 0 and not e["forward"] > 0:
            e["forward"] = und
        if iv > 0:
            e["quotes"].append({"name": el["instrument_name"], "K": strike, "iv": iv, "oi": oi, "S": und,
                                "call": parts[3] == "C"})
            marked_rows += 1
    term, unread = [], 0
    for code, e in expiries.items():
        if not e["quotes"]:
            continue
        if e["instant"] == 0:
            unread += 1
            continue
        if now >= e["instant"] + 300:
            continue
        if not e["forward"] > 0:
            unread += 1
            continue
        atm = min(e["quotes"], key=lambda q: abs(q["K"] - e["forward"]))["K"]
        ivs = [q["iv"] for q in e["quotes"] if abs(q["K"] - atm) <= 1e-6]
        term.append({"code": code, "dte": int((e["instant"] - now) / 86400), "atmIv": sum(ivs) / len(ivs), "oi": e["oi"]})
    term.sort(key=lambda r: r["dte"])
    live = [(c, e) for c, e in expiries.items() if e["quotes"] and e["instant"] and e["instant"] + 300 > now]
    fronts = sorted([(e["instant"], c, e) for c, e in live if e["forward"] > 0])
    spot = fronts[0][2]["forward"] if fronts else 0.0
    front = fronts[0][1] if fronts else ""
    legs, no_oi, clamped, used = [], 0, 0, 0
    if spot > 0:
        for code, e in sorted(live):
            t = max((e["instant"] - now) / YEAR, 3600.0 / YEAR)
            counted = False
            for q in e["quotes"]:
                if not (0.7 * spot <= q["K"] <= 1.3 * spot):
                    continue
                if not q["oi"] > 0:
                    no_oi += 1
                    continue
                if not q["S"] > 0:
                    continue
                sigma = q["iv"] / 100.0
                if sigma < 0.05 or sigma > 2.0:
                    clamped += 1
                    sigma = min(max(sigma, 0.05), 2.0)
                counted = True
                leg = {"name": q["name"], "K": q["K"], "sigma": sigma, "oi": q["oi"], "S": q["S"], "T": t,
                       "call": q["call"]}
                leg["gamma"] = gamma(leg["S"], leg["K"], sigma, t)
                leg["exposure"] = exposure(leg)
                legs.append(leg)
            used += 1 if counted else 0
    strikes = {}
    for leg in legs:
        row = strikes.setdefault(leg["K"], {"strike": leg["K"], "callGamma": 0.0, "putGamma": 0.0, "oi": 0.0})
        row["callGamma" if leg["call"] else "putGamma"] += leg["exposure"]
        row["oi"] += leg["oi"]
    rows = [strikes[k] for k in sorted(strikes)]
    for r in rows:
        r["net"] = r["callGamma"] + r["putGamma"]
    plus = [r for r in rows if r["net"] > 0]
    minus = [r for r in rows if r["net"] < 0]
    if rows:
        status = 0
    elif option_rows == 0:
        status = 2
    elif marked_rows == 0:
        status = 3
    elif not spot > 0:
        status = 4
    else:
        status = 5
    return {
        "now": now,
        "spot": spot,
        "frontExpiry": front,
        "legs": legs,
        "rows": rows,
        "netTotal": sum(r["net"] for r in rows),
        "maxAbsNet": max([abs(r["net"]) for r in rows], default=0.0),
        "plusMajorStrike": max(plus, key=lambda r: (r["net"], -r["strike"]))["strike"] if plus else 0.0,
        "minusMajorStrike": min(minus, key=lambda r: (r["net"], r["strike"]))["strike"] if minus else 0.0,
        "zeroGammaLevel": exact_root(legs, spot) if legs else 0.0,
        "totalOi": sum(leg["oi"] for leg in legs),
        "legCount": len(legs),
        "noOiLegs": no_oi,
        "clampedIvLegs": clamped,
        "expiriesUsed": used,
        "status": status,
        "term": term,
        "unreadExpiries": unread,
    }


def main():
    with open(os.path.join(HERE, "deribit-book.json")) as f:
        book = json.load(f)
    text = json.dumps(ladder(book, NOW), indent=1, sort_keys=True) + "\n"
    target = os.path.join(HERE, "deribit-goldens.json")
    if "--check" in sys.argv:
        with open(target) as f:
            same = f.read() == text
        print("deribit goldens " + ("match" if same else "DIFFER"))
        return 0 if same else 1
    with open(target, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
