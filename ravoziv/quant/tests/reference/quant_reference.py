#!/usr/bin/env python3
# Reference figures for the quantitative windows, worked in plain Python from the formulas the
# windows follow (not from their C++), over the committed bar fixtures. Writes the goldens the
# C++ tests compare against; with --check it recomputes and fails on any drift from them.
import csv
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_ohlc(name, symbol):
    with open(os.path.join(HERE, name), newline="") as f:
        return [(float(r["high"]), float(r["low"]), float(r["close"]))
                for r in csv.DictReader(f) if r["symbol"] == symbol]


def read_bars(name):
    legs = {}
    with open(os.path.join(HERE, name), newline="") as f:
        for row in csv.DictReader(f):
            legs.setdefault(row["symbol"], []).append((int(row["time"]), float(row["close"])))
    return legs


def seconds(t):
    return t // 1000 if t > 1000000000000 else t


def pair_days(a, b):
    """Closes keyed by UTC day, the later bar of a day winning; days both legs hold."""
    da, db = {}, {}
    for t, c in a:
        s = seconds(t)
        da[s // 86400] = (s, c)
    for t, c in b:
        s = seconds(t)
        db[s // 86400] = (s, c)
    keys = sorted(k for k in da if k in db)
    matched = len(keys)
    unmatched_a = len(da) - matched
    unmatched_b = max(len(db) - matched, 0)
    denom = matched + min(unmatched_a, unmatched_b)
    coverage = matched / denom if denom > 0 else 0.0
    kept = [(da[k][1], db[k][1]) for k in keys if da[k][1] > 0 and db[k][1] > 0]
    dropped = matched - len(kept)
    return {"matched": matched, "unmatchedA": unmatched_a, "unmatchedB": unmatched_b,
            "coverage": coverage, "dropped": dropped}, kept


REL_DET = 1e-12  # a determinant n Sxx - Sx^2 at or below this share of n Sxx vanishes
KALMAN_BURN_IN = 10  # leading innovations the spread's z leaves out (with at least twice as many days)


def vanishes(n, sx, sxx):
    return abs(n * sxx - sx * sx) <= REL_DET * n * sxx


def is_flat(values):
    """The centred spread against the mean square, both over the days."""
    n = len(values)
    if n == 0:
        return True
    m = sum(values) / n
    var = sum((v - m) ** 2 for v in values) / n
    return var <= REL_DET * sum(v * v for v in values) / n


def pair_spread(longs, shorts, w):
    n = len(longs)
    r = [l / s if s > 0 else 0.0 for l, s in zip(longs, shorts)]
    z = [0.0] * n
    for i in range(w, n):
        win = r[i - w + 1:i + 1]
        mu = sum(win) / w
        var = max(sum(x * x for x in win) / w - mu * mu, 0.0)
        sd = math.sqrt(var)
        if sd > 1e-9:
            z[i] = (r[i] - mu) / sd
    sa = sb = sab = sbb = 0.0
    m = 0
    for j in range(n - 1):
        if min(longs[j], shorts[j], longs[j + 1], shorts[j + 1]) > 0:
            a = math.log(longs[j + 1] / longs[j])
            b = math.log(shorts[j + 1] / shorts[j])
            sa += a; sb += b; sab += a * b; sbb += b * b
            m += 1
    beta = 0.0
    d = m * sbb - sb * sb
    if m >= 3 and not vanishes(m, sb, sbb):
        beta = (m * sab - sa * sb) / d
    sp = sd_ = spd = spp = 0.0
    m = 0
    for k in range(1, n):
        p = r[k - 1]
        dd = r[k] - r[k - 1]
        if abs(p) < 1e-9 and abs(dd) < 1e-9:
            continue
        sp += p; sd_ += dd; spd += p * dd; spp += p * p
        m += 1
    half = -1.0
    d = m * spp - sp * sp
    if m >= 3 and not vanishes(m, sp, spp):
        slope = (m * spd - sp * sd_) / d
        if -1 < slope < 0:
            half = -math.log(2) / math.log(1 + slope)
    return {"ratio": r, "z": z, "latestZ": z[-1], "beta": beta, "halfLife": half}


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
            - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def solve3(m, v):
    """Cramer's rule: each unknown is the determinant with its column replaced."""
    d = det3(m)
    out = []
    for c in range(3):
        mc = [row[:] for row in m]
        for r in range(3):
            mc[r][c] = v[r]
        out.append(det3(mc) / d)
    return out


def engle_granger(ca, cb):
    n = len(ca)
    y = [math.log(a) if a > 0 and b > 0 else 0.0 for a, b in zip(ca, cb)]
    x = [math.log(b) if a > 0 and b > 0 else 0.0 for a, b in zip(ca, cb)]
    sx, sy = sum(x), sum(y)
    sxx = sum(v * v for v in x)
    sxy = sum(p * q for p, q in zip(x, y))
    d = n * sxx - sx * sx
    beta = (n * sxy - sx * sy) / d if not vanishes(n, sx, sxx) else 0.0
    alpha = (sy - beta * sx) / n
    e = [y[t] - alpha - beta * x[t] for t in range(n)]
    rows = [(e[t - 1], e[t - 1] - e[t - 2], e[t] - e[t - 1]) for t in range(2, n)]
    N = len(rows)
    suu = sum(u * u for u, v, dd in rows)
    suv = sum(u * v for u, v, dd in rows)
    svv = sum(v * v for u, v, dd in rows)
    su = sum(u for u, v, dd in rows)
    sv = sum(v for u, v, dd in rows)
    sud = sum(u * dd for u, v, dd in rows)
    svd = sum(v * dd for u, v, dd in rows)
    sd = sum(dd for u, v, dd in rows)
    sdd = sum(dd * dd for u, v, dd in rows)
    xtx = [[suu, suv, su], [suv, svv, sv], [su, sv, float(N)]]
    det = det3(xtx)
    t_stat, half = 0.0, math.inf
    if abs(det) > 1e-18:
        g, phi, c = solve3(xtx, [sud, svd, sd])
        ssr = sdd - (g * sud + phi * svd + c * sd)
        s2 = max(ssr / (n - 5), 1e-12)
        # First diagonal entry of the inverse: its cofactor over the determinant.
        inv11 = (xtx[1][1] * xtx[2][2] - xtx[1][2] * xtx[2][1]) / det
        se = math.sqrt(s2 * inv11)
        t_stat = g / se if se > 1e-12 else 0.0
        if g < -1e-6:
            half = math.log(2) / abs(g)
    return {"alpha": alpha, "beta": beta, "t": t_stat,
            "halfLife": half if math.isfinite(half) else None, "residuals": e}


def kalman(ca, cb, R, Q):
    y = [math.log(a if a > 0 else 1e-6) for a in ca]
    x = [math.log(b if b > 0 else 1e-6) for b in cb]
    n = len(y)
    al, be = 0.0, 1.0
    p11, p12, p21, p22 = 1.0, 0.0, 0.0, 1.0
    betas, sds, innov = [0.0] * n, [0.0] * n, [0.0] * n
    for t in range(n):
        p11 += Q
        p22 += Q
        xt = x[t]
        g1 = p11 + p12 * xt
        g2 = p21 + p22 * xt
        s = g1 + xt * g2 + R
        if s < 1e-15:
            continue
        e = y[t] - (al + be * xt)
        k1, k2 = g1 / s, g2 / s
        al += k1 * e
        be += k2 * e
        n11 = (1 - k1) * p11 - k1 * xt * p21
        n12 = (1 - k1) * p12 - k1 * xt * p22
        n21 = (1 - k2 * xt) * p21 - k2 * p11
        n22 = (1 - k2 * xt) * p22 - k2 * p12
        p11, p12, p21, p22 = n11, n12, n21, n22
        betas[t] = be
        sds[t] = math.sqrt(max(n22, 0.0))
        innov[t] = e
    last_b, last_sd = betas[-1], sds[-1]
    t_stat = last_b / last_sd if last_sd > 1e-9 else 0.0
    mb = sum(betas) / n
    drift = math.sqrt(sum((b - mb) ** 2 for b in betas) / n)
    burn = KALMAN_BURN_IN if n >= 2 * KALMAN_BURN_IN else 0
    settled = innov[burn:]
    mi = sum(settled) / len(settled)
    si = math.sqrt(sum((v - mi) ** 2 for v in settled) / len(settled))
    z = (innov[-1] - mi) / si if si > 1e-12 else 0.0
    return {"alpha": al, "beta": last_b, "betaSd": last_sd, "t": t_stat, "drift": drift, "z": z, "burnIn": burn,
            "betas": betas, "betaSds": sds, "innovations": innov}


def ols_rss(rows, y):
    """Normal equations [X'X | X'y] by Gauss-Jordan with partial pivoting; 0 when singular."""
    if not rows or not y or not rows[0]:
        return 0.0
    k = len(rows[0])
    a = [[0.0] * (k + 1) for _ in range(k)]
    for r, t in zip(rows, y):
        for i in range(k):
            for j in range(k):
                a[i][j] += r[i] * r[j]
            a[i][k] += r[i] * t
    for c in range(k):
        piv = max(range(c, k), key=lambda r: (abs(a[r][c]), -r))
        if abs(a[piv][c]) < 1e-14:
            return 0.0
        a[c], a[piv] = a[piv], a[c]
        for r in range(k):
            if r != c:
                f = a[r][c] / a[c][c]
                a[r] = [a[r][j] - f * a[c][j] for j in range(k + 1)]
    beta = [a[c][k] / a[c][c] for c in range(k)]
    return sum((t - sum(ri * b for ri, b in zip(r, beta))) ** 2 for r, t in zip(rows, y))


def granger_f(y, x, p):
    m = len(y)
    if m < 2 * p + 5:
        return 0.0, p, m - 2 * p - 1
    restricted, unrestricted, targets = [], [], []
    for t in range(p, m):
        row = [1.0] + [y[t - l] for l in range(1, p + 1)]
        restricted.append(row)
        unrestricted.append(row + [x[t - l] for l in range(1, p + 1)])
        targets.append(y[t])
    rss_r = ols_rss(restricted, targets)
    rss_u = ols_rss(unrestricted, targets)
    T = m - p
    den = T - 2 * p - 1
    if den < 1 or rss_u < 1e-12:
        return 0.0, p, den
    return ((rss_r - rss_u) / p) / (rss_u / den), p, den


def granger(cx, cy):
    n = len(cx)
    rx, ry = [0.0] * (n - 1), [0.0] * (n - 1)
    for i in range(1, n):
        if min(cx[i - 1], cx[i], cy[i - 1], cy[i]) > 0:
            rx[i - 1] = math.log(cx[i] / cx[i - 1])
            ry[i - 1] = math.log(cy[i] / cy[i - 1])
    out = {"n": n - 1, "byLag": []}
    for p in range(1, 11):
        fxy = granger_f(ry, rx, p)
        fyx = granger_f(rx, ry, p)
        out["byLag"].append({"p": p, "fXY": fxy[0], "dfXY": [fxy[1], fxy[2]],
                             "fYX": fyx[0], "dfYX": [fyx[1], fyx[2]]})
    return out


def ruin_dp(p, W, L, r, T, N):
    """Exact odds of ruin and of the target within N trades: the probability mass of every
    (wins, losses) count still alive after each trade, split at the ruin and target stops."""
    up, down = 1 + r * W, 1 - r * L
    alive = {(0, 0): 1.0}
    ruin = target = 0.0
    for _ in range(N):
        nxt = {}
        for (w, l), m in alive.items():
            for win, q in ((True, p), (False, 1 - p)):
                w2, l2 = (w + 1, l) if win else (w, l + 1)
                if up ** w2 * down ** l2 <= 0.01:
                    ruin += m * q
                elif W * w2 - L * l2 >= T:
                    target += m * q
                else:
                    nxt[(w2, l2)] = nxt.get((w2, l2), 0.0) + m * q
        alive = nxt
    return ruin, target


def closed_form_ruin(p, W, L, r):
    g = p * W - (1 - p) * L
    if g <= 1e-12:  # a break-even edge, whatever the last bits say
        return 1.0
    q = min(max((1 - g) / (1 + g), 0.0), 1.0)
    return q ** (1 / max(r, 1e-6))


def ruin_figures():
    p, W, L, r, T, N = 0.40, 1.5, 1.0, 0.1, 20.0, 400
    dp_ruin, dp_target = ruin_dp(p, W, L, r, T, N)
    return {
        "defaultsClosedForm": closed_form_ruin(0.55, 1.5, 1.0, 0.005),
        "dp": {"p": p, "W": W, "L": L, "r": r, "T": T, "N": N, "ruin": dp_ruin, "target": dp_target,
               "closedForm": closed_form_ruin(p, W, L, r)},
    }


def regression_channel(closes):
    L = len(closes)
    xs = range(L)
    sx = sum(xs)
    sy = sum(closes)
    sxy = sum(x * y for x, y in zip(xs, closes))
    sxx = sum(x * x for x in xs)
    d = L * sxx - sx * sx
    b = (L * sxy - sy * sx) / d if abs(d) > 1e-12 else 0.0
    a = (sy - b * sx) / L
    ss_res = sum((y - (a + b * x)) ** 2 for x, y in zip(xs, closes))
    mean = sy / L
    ss_tot = sum((y - mean) ** 2 for y in closes)
    sigma = math.sqrt(max(ss_res / L, 0.0))
    r2 = 1 - ss_res / ss_tot if ss_tot > 1e-12 else 0.0
    z = (closes[-1] - (a + b * (L - 1))) / max(sigma, 1e-9)
    bps = b / mean * 10000 if mean > 1e-6 else 0.0
    return {"L": L, "a": a, "b": b, "sigma": sigma, "r2": r2, "z": z, "bps": bps}


def periodogram(closes, N):
    m = len(closes)
    n = 1
    while n * 2 <= min(m - 1, N):
        n *= 2
    x = []
    for j in range(n):
        a, b = closes[m - n - 1 + j], closes[m - n + j]
        x.append(math.log(b / a) if a > 1e-6 and b > 1e-6 else 0.0)
    mean = sum(x) / n
    x = [v - mean for v in x]
    power = [0.0] * (n // 2)
    for k in range(1, n // 2):
        re = sum(v * math.cos(2 * math.pi * k * j / n) for j, v in enumerate(x))
        im = sum(v * math.sin(2 * math.pi * k * j / n) for j, v in enumerate(x))
        power[k] = re * re + im * im
    peak = second = 0
    best = runner = 0.0
    for k in range(1, n // 2):
        if power[k] > best:
            second, runner = peak, best
            peak, best = k, power[k]
        elif power[k] > runner:
            second, runner = k, power[k]
    total = sum(power)
    share = 100 * power[peak] / total if total > 1e-15 else 0.0
    return {"N": N, "n": n, "power": power, "peak": peak, "second": second, "share": share}


def vol_forecast(closes, lam, h):
    n = len(closes)
    r = [math.log(closes[i + 1] / closes[i]) if closes[i] > 1e-6 and closes[i + 1] > 1e-6 else 0.0
         for i in range(n - 1)]
    m = len(r)
    w = min(m, 20)
    mean = sum(r[:w]) / w
    v = sum((x - mean) ** 2 for x in r[:w]) / w
    history = []
    for x in r:
        v = lam * v + (1 - lam) * x * x
        history.append(math.sqrt(v))
    sigma = history[-1]
    ordered = sorted(history)

    def pct(q):
        return ordered[min(m - 1, int((m - 1) * q))]
    return {"lambda": lam, "h": h, "history": history,
            "forecast": [sigma * math.sqrt(k) for k in range(1, h + 1)],
            "p25": pct(0.25), "p50": pct(0.5), "p75": pct(0.75), "p95": pct(0.95)}


def regimes(bars):
    """Wilder's ATR(14), +DI/-DI and ADX(14), then each bar from the 89th labelled by ADX and
    the rank of its ATR among the last 60."""
    n = len(bars)
    H = [b[0] for b in bars]
    L = [b[1] for b in bars]
    C = [b[2] for b in bars]
    tr = [0.0] * n
    for i in range(1, n):
        tr[i] = max(H[i] - L[i], abs(H[i] - C[i - 1]), abs(L[i] - C[i - 1]))
    atr = [0.0] * n
    atr[14] = sum(tr[1:15]) / 14
    for i in range(15, n):
        atr[i] = (13 * atr[i - 1] + tr[i]) / 14
    pdm, mdm = [0.0] * n, [0.0] * n
    for i in range(1, n):
        up, down = H[i] - H[i - 1], L[i - 1] - L[i]
        pdm[i] = up if up > 0 and up > down else 0.0
        mdm[i] = down if down > up and down > 0 else 0.0
    sp, sm = sum(pdm[1:15]), sum(mdm[1:15])
    pdi, mdi, dx = [0.0] * n, [0.0] * n, [0.0] * n
    for i in range(15, n):
        sp = sp - sp / 14 + pdm[i]
        sm = sm - sm / 14 + mdm[i]
        if atr[i] > 1e-9:
            pdi[i] = 100 * (sp / 14) / atr[i]
            mdi[i] = 100 * (sm / 14) / atr[i]
            dx[i] = 100 * abs(pdi[i] - mdi[i]) / (pdi[i] + mdi[i]) if pdi[i] + mdi[i] > 1e-9 else 0.0
    adx = [0.0] * n
    adx[28] = sum(dx[15:29]) / 14
    for i in range(29, n):
        adx[i] = (13 * adx[i - 1] + dx[i]) / 14
    labels = [4] * n
    pct = [0.0] * n
    for i in range(88, n):
        p = 100 * sum(1 for j in range(i - 59, i + 1) if atr[j] <= atr[i]) / 60
        pct[i] = p
        if adx[i] > 25 and 40 <= p <= 95:
            labels[i] = 0
        elif 15 < adx[i] <= 25:
            labels[i] = 1
        elif adx[i] <= 15 and p > 80:
            labels[i] = 3
        else:
            labels[i] = 2
    return {"atr": atr, "plusDI": pdi, "minusDI": mdi, "adx": adx, "percentile": pct, "regimes": labels}


def read_rows(name, symbol):
    with open(os.path.join(HERE, name), newline="") as f:
        return [(int(r["time"]), float(r["close"]), float(r["volume"]))
                for r in csv.DictReader(f) if r["symbol"] == symbol]


def symbol_compare(legs, n):
    """Closes rebased to 100 over the last n times every leg holds exactly; r of each pair.

    A shared time where any leg closed at or below zero is a bad print: it leaves every curve and
    is counted (over all shared times, before the last n are kept)."""
    maps = [dict(leg) for leg in legs]
    shared = sorted(set.intersection(*[set(m) for m in maps]))
    good = [t for t in shared if all(m[t] > 0 for m in maps)]
    times = good[-n:]
    curves = [[100.0 * m[t] / m[times[0]] for t in times] for m in maps]

    def r(a, b):
        ma, mb = sum(a) / len(a), sum(b) / len(b)
        num = sum((x - ma) * (y - mb) for x, y in zip(a, b))
        return num / math.sqrt(sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b))

    return {"n": n, "times": len(times), "dropped": len(shared) - len(good), "curves": curves,
            "corr": [r(curves[0], curves[1]), r(curves[0], curves[2]), r(curves[1], curves[2])]}


def log_return(a, b):
    return math.log(b / a) if a > 1e-6 and b > 1e-6 else 0.0


def cusum(closes, k, h, win):
    r = [log_return(closes[i], closes[i + 1]) for i in range(len(closes) - 1)]

    def ref(seg):
        mu = sum(seg) / len(seg)
        var = sum((x - mu) ** 2 for x in seg) / (len(seg) if len(seg) > 1 else 1)
        return mu, math.sqrt(max(var, 1e-12))

    mu, sd = ref(r[:win])
    sp_list, sm_list, points = [0.0] * len(r), [0.0] * len(r), []
    sp = sm = 0.0
    i = win
    while i < len(r):
        d = r[i] - mu
        sp = max(0.0, sp + d - k * sd)
        sm = max(0.0, sm - d - k * sd)
        sp_list[i], sm_list[i] = sp, sm
        if sp > h * sd or sm > h * sd:
            points.append(i + 1)
            sp = sm = 0.0
            if len(r) - (i + 1) > win:
                mu, sd = ref(r[i + 1:i + 1 + win])
        i += 1
    return {"k": k, "h": h, "window": win, "plus": sp_list, "minus": sm_list, "points": points,
            "sigma": sd, "threshold": h * sd}


def anomalies(rows, win, thr):
    closes = [c for t, c, v in rows]
    vols = [v for t, c, v in rows]
    r = [0.0] + [log_return(closes[i - 1], closes[i]) for i in range(1, len(closes))]

    def z(series, i):
        seg = series[i - win:i]
        m = sum(seg) / win
        s = math.sqrt(max(sum(x * x for x in seg) / win - m * m, 0.0))
        return (series[i] - m) / s if s > 1e-9 else 0.0

    scores = [0.0] * len(rows)
    flags = []
    for i in range(win + 1, len(rows)):
        pz, vz = abs(z(r, i)), abs(z(vols, i))
        scores[i] = max(pz, vz)
        if pz >= thr or vz >= thr:
            flags.append([i, 2 if (pz >= thr and vz >= thr) else (0 if pz >= thr else 1), scores[i]])
    return {"window": win, "threshold": thr, "scores": scores, "flags": flags, "scanned": len(rows) - win - 1}


def ls_slope(pts):
    n = len(pts)
    sx = sum(x for x, y in pts)
    sy = sum(y for x, y in pts)
    d = n * sum(x * x for x, y in pts) - sx * sx
    return (n * sum(x * y for x, y in pts) - sx * sy) / d


def hurst(closes):
    r = [log_return(closes[i - 1], closes[i]) for i in range(1, len(closes))]
    m = len(r)
    lags = [L for L in (8, 12, 16, 24, 32, 48, 64, 96) if m >= 4 * L]
    rs = []
    for L in lags:
        vals = []
        for b in range(m // L):
            blk = r[b * L:(b + 1) * L]
            mu = sum(blk) / L
            cum, walk = 0.0, []
            for x in blk:
                cum += x - mu
                walk.append(cum)
            s = math.sqrt(max(sum((x - mu) ** 2 for x in blk) / L, 1e-12))
            v = (max(walk) - min(walk)) / s
            if v > 1e-9:
                vals.append(v)
        if vals:
            rs.append([math.log(L), math.log(sum(vals) / len(vals))])
    mean = sum(r) / m
    prof, cum = [], 0.0
    for x in r:
        cum += x - mean
        prof.append(cum)
    dfa = []
    for L in lags:
        B = m // L
        total = 0.0
        xs = list(range(L))
        for b in range(B):
            seg = prof[b * L:(b + 1) * L]
            slope = ls_slope(list(zip(xs, seg)))
            icpt = sum(seg) / L - slope * sum(xs) / L
            total += sum((y - (icpt + slope * x)) ** 2 for x, y in zip(xs, seg))
        F = math.sqrt(total / (L * B))
        if F > 1e-9:
            dfa.append([math.log(L), math.log(F)])
    return {"bars": len(closes), "rs": rs, "dfa": dfa, "hRs": ls_slope(rs), "hDfa": ls_slope(dfa),
            "lags": lags}


def hmm(closes, iters):
    r = [log_return(closes[t], closes[t + 1]) for t in range(len(closes) - 1)]
    T = len(r)
    med = sorted(abs(x) for x in r)[T // 2]
    calm = [x for x in r if abs(x) < med]
    hot = [x for x in r if abs(x) >= med]
    mu = [sum(g) / len(g) if g else 0.0 for g in (calm, hot)]
    sd = [math.sqrt(max(sum((x - mu[s]) ** 2 for x in g) / max(len(g), 1), 1e-12)) for s, g in enumerate((calm, hot))]
    A = [[0.95, 0.05], [0.1, 0.9]]
    pi = [0.5, 0.5]

    def dens(s, x):
        q = max(sd[s], 1e-9)
        return math.exp(-0.5 * ((x - mu[s]) / q) ** 2) / (q * math.sqrt(2 * math.pi))

    for _ in range(iters):
        B = [[dens(0, x), dens(1, x)] for x in r]
        al, c = [], []
        for t in range(T):
            if t == 0:
                a = [pi[s] * B[0][s] for s in (0, 1)]
            else:
                a = [sum(al[t - 1][i] * A[i][s] for i in (0, 1)) * B[t][s] for s in (0, 1)]
            ct = max(a[0] + a[1], 1e-300)
            c.append(ct)
            al.append([a[0] / ct, a[1] / ct])
        be = [None] * T
        be[T - 1] = [1.0, 1.0]
        for t in range(T - 2, -1, -1):
            be[t] = [sum(A[i][j] * B[t + 1][j] * be[t + 1][j] for j in (0, 1)) / c[t + 1] for i in (0, 1)]
        ga = []
        for t in range(T):
            d = max(al[t][0] * be[t][0] + al[t][1] * be[t][1], 1e-300)
            ga.append([al[t][s] * be[t][s] / d for s in (0, 1)])
        xi = [[0.0, 0.0], [0.0, 0.0]]
        for t in range(T - 1):
            e = [[al[t][i] * A[i][j] * B[t + 1][j] * be[t + 1][j] for j in (0, 1)] for i in (0, 1)]
            tot = max(sum(e[0]) + sum(e[1]), 1e-300)
            for i in (0, 1):
                for j in (0, 1):
                    xi[i][j] += e[i][j] / tot
        pi = [ga[0][0], ga[0][1]]
        A = [[xi[i][j] / max(sum(ga[t][i] for t in range(T - 1)), 1e-300) for j in (0, 1)] for i in (0, 1)]
        for s in (0, 1):
            g = sum(ga[t][s] for t in range(T))
            if g > 1e-300:
                mu[s] = sum(ga[t][s] * r[t] for t in range(T)) / g
                sd[s] = math.sqrt(max(sum(ga[t][s] * (r[t] - mu[s]) ** 2 for t in range(T)) / g, 1e-12))
            else:
                mu[s], sd[s] = 0.0, math.sqrt(1e-12)
        if sd[0] > sd[1]:
            mu.reverse()
            sd.reverse()
            pi.reverse()
            A = [[A[1][1], A[1][0]], [A[0][1], A[0][0]]]
    # The most likely path by dynamic programming over the log scores.
    ln = lambda v: math.log(max(v, 1e-300))
    score = [ln(pi[s]) + ln(dens(s, r[0])) for s in (0, 1)]
    back = []
    for t in range(1, T):
        nxt, bp = [], []
        for s in (0, 1):
            f0 = max(score[0] + ln(A[0][s]), -1e300)
            f1 = score[1] + ln(A[1][s])
            bp.append(1 if f1 > f0 else 0)
            nxt.append(max(f0, f1) + ln(dens(s, r[t])))
        score = nxt
        back.append(bp)
    path = [0 if score[0] > score[1] else 1]
    for bp in reversed(back):
        path.append(bp[path[-1]])
    path.reverse()
    return {"iterations": iters, "returns": T, "mu": mu, "sigma": sd, "A": [A[0][0], A[0][1], A[1][0], A[1][1]],
            "pi": pi, "path": path}


def goldens():
    legs = read_bars("pair_legs.csv")
    prelude, kept = pair_days(legs["KO"], legs["PEP"])
    kept = kept[-250:]
    prelude["kept"] = len(kept)
    ca = [a for a, b in kept]
    cb = [b for a, b in kept]
    lead = read_bars("lead_lag.csv")
    lead_prelude, lead_kept = pair_days(lead["SPY"], lead["QQQ"])
    lead_kept = lead_kept[-250:]
    return {
        "granger": {"matched": lead_prelude["matched"],
                    **granger([a for a, b in lead_kept], [b for a, b in lead_kept])},
        "periodogram": [periodogram([c for t, c in read_bars("one_symbol.csv")["AAPL"]][-(N + 5):], N)
                        for N in (16, 128, 144, 256)],
        "prelude": prelude,
        "regimeClassifier": regimes(read_ohlc("one_symbol.csv", "AAPL")),
        "volForecast": [vol_forecast([c for t, c in read_bars("one_symbol.csv")["AAPL"]], lam, h)
                        for lam, h in ((0.94, 10), (0.97, 1))],
        "regressionChannel": [regression_channel([c for t, c in read_bars("one_symbol.csv")["AAPL"]][-L:])
                              for L in (20, 100, 240)],
        "ruin": ruin_figures(),
        "symbolCompare": [symbol_compare([[(t, c) for t, c in legs["KO"]], [(t, c) for t, c in legs["PEP"]],
                                           read_bars("one_symbol.csv")["AAPL"]], n) for n in (60, 480)],
        "cusum": [cusum([c for t, c in read_bars("one_symbol.csv")["AAPL"]], k, h, w)
                  for k, h, w in ((0.5, 5.0, 60), (0.25, 2.0, 30), (0.0, 1.0, 20))],
        "anomaly": [anomalies(read_rows("one_symbol.csv", "AAPL"), w, thr) for w, thr in ((30, 3.0), (10, 2.0))],
        "hurst": [hurst([c for t, c in read_bars("one_symbol.csv")["AAPL"]][-n:]) for n in (60, 240)],
        "hmm": [hmm([c for t, c in read_bars("one_symbol.csv")["AAPL"]][-n:], it) for n, it in ((40, 30), (240, 30), (240, 1))],
        "pairSpread": {"window": 60, **pair_spread(ca, cb, 60)},
        "cointegration": engle_granger(ca, cb),
        "kalman": {"R": 1e-4, "Q": 1e-6, **kalman(ca, cb, 1e-4, 1e-6)},
        # Legs that never move: no slope is read from a determinant of rounding noise.
        "flatLegs": {"n": 100, "flatA": is_flat([50.0] * 100), "flatB": is_flat([70.0] * 100),
                     "fixtureFlat": [is_flat(ca), is_flat(cb)],
                     "cointegrationBeta": engle_granger([50.0] * 100, [70.0] * 100)["beta"]},
    }


def drift(a, b, path="$"):
    if isinstance(a, dict):
        if not isinstance(b, dict) or set(a) != set(b):
            return [path + ": keys differ"]
        return [m for k in a for m in drift(a[k], b[k], path + "." + k)]
    if isinstance(a, list):
        if not isinstance(b, list) or len(a) != len(b):
            return [path + ": lengths differ"]
        return [m for i, (p, q) in enumerate(zip(a, b)) for m in drift(p, q, "%s[%d]" % (path, i))]
    if isinstance(a, float) or isinstance(b, float):
        if a is None or b is None or abs(a - b) > 1e-12 * max(1.0, abs(a), abs(b)):
            return ["%s: %r != %r" % (path, a, b)]
        return []
    return [] if a == b else ["%s: %r != %r" % (path, a, b)]


def main():
    out = os.path.join(HERE, "quant_goldens.json")
    figures = goldens()
    if "--check" in sys.argv:
        with open(out) as f:
            committed = json.load(f)
        problems = drift(json.loads(json.dumps(figures)), committed)
        for p in problems[:20]:
            print("drift:", p)
        return 1 if problems else 0
    with open(out, "w") as f:
        json.dump(figures, f, indent=1, sort_keys=True)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
