/*
 * Builds the desk's built-in trading plan, converts it to and from JSON, and words it as a
 * paragraph of text. fromJson starts from defaults() and overlays the document's fields through
 * range-checked readers in the anonymous namespace. Those readers share one ok flag, set true at
 * the start and only ever lowered after that, so a config comes back even when the flag reports
 * trouble. toJson writes keys that fromJson reads, so a key must change in both. Times are minutes
 * from midnight and may run past 1440 into the next day, and describe() wraps them before display.
 */
#include "trading/autodesk/DeskConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

#include "core/Translation.h"
#include "core/numtext.h"
#include "market/SessionClock.h"

namespace quorvane {

namespace {

// Shorthand for the legs in defaults(). The 1-point offset and 6-point retouch distance are fixed
// here and equal the fallbacks in deskReadLeg, so a change to one set probably belongs in the
// other.
DeskLeg deskLeg(const char* id, std::initializer_list<const char*> levels, const char* regime, double target,
                double stop, double frac, int touches, int from, bool inside) {
    DeskLeg l;
    l.id = QString::fromLatin1(id);
    for (const char* k : levels)
        l.levels << QString::fromLatin1(k);
    l.regime = QString::fromLatin1(regime);
    l.offsetPts = 1.0;
    l.targetPts = target;
    l.stopPts = stop;
    l.stopFracOfRange = frac;
    l.maxTouches = touches;
    l.retouchPts = 6.0;
    l.fromMinute = from;
    l.insideRange = inside;
    return l;
}

// A number of the document: used only when it is a JSON number inside [lo, hi]; a number
// outside lowers ok and keeps the fallback; anything else keeps it silently.
double deskNumber(const QJsonObject& o, const char* key, double lo, double hi, double fallback, bool* ok) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double x = v.toDouble();
    // Written as a negated test so that NaN, which fails both comparisons, is also rejected.
    if (!(x >= lo && x <= hi)) {
        *ok = false;
        return fallback;
    }
    return x;
}

// The range check runs before truncation, so the cast cannot overflow while lo and hi fit in an
// int. With limits 1 to 5, 4.9 becomes 4, but 5.2 is out of range and gives the fallback.
int deskInt(const QJsonObject& o, const char* key, double lo, double hi, int fallback, bool* ok) {
    const double x = deskNumber(o, key, lo, hi, static_cast<double>(fallback), ok);
    return static_cast<int>(std::trunc(x));
}

// Returns false, leaving *out untouched, only when the id or the level list is empty. A bad number
// or regime still yields a leg, with the fallback in place and ok lowered.
bool deskReadLeg(const QJsonObject& o, DeskLeg* out, bool* ok) {
    DeskLeg l;
    l.id = o.value(QLatin1String("id")).toString().trimmed();
    for (const QJsonValue& v : o.value(QLatin1String("levels")).toArray())
        if (v.isString())
            l.levels << v.toString().trimmed();
    const QJsonValue rv = o.value(QLatin1String("regime"));
    // A missing or non-string regime becomes "any" silently, while an unknown word also becomes
    // "any" but lowers ok. Case and outer spaces don't matter: " Positive " is read as "positive".
    QString regime = rv.isString() ? rv.toString().trimmed().toLower() : QStringLiteral("any");
    if (regime != QLatin1String("positive") && regime != QLatin1String("negative") && regime != QLatin1String("any")) {
        regime = QStringLiteral("any");
        *ok = false;
    }
    l.regime = regime;
    l.offsetPts = deskNumber(o, "offsetPts", 0, 50, 1, ok);
    l.targetPts = deskNumber(o, "targetPts", 0.25, 200, 4, ok);
    l.stopPts = deskNumber(o, "stopPts", 0.25, 400, 12, ok);
    l.stopFracOfRange = deskNumber(o, "stopFracOfRange", 0, 2, 0, ok);
    l.maxTouches = deskInt(o, "maxTouches", 1, 10, 2, ok);
    l.retouchPts = deskNumber(o, "retouchPts", 0, 200, 6, ok);
    // The limit 2879 is the last minute of the second day, so a leg of a session that crosses
    // midnight can start after it.
    l.fromMinute = deskInt(o, "fromMinute", 0, 2879, kRegularOpenMinute, ok);
    l.insideRange = o.value(QLatin1String("insideRange")).toBool(false);
    if (l.id.isEmpty() || l.levels.isEmpty()) {
        *ok = false;
        return false;
    }
    *out = l;
    return true;
}

// Keeps the good legs in document order. Elements that are not objects are skipped without
// touching ok. The result can be empty, which both callers in fromJson treat as a failure.
QList<DeskLeg> deskReadLegs(const QJsonArray& arr, bool* ok) {
    QList<DeskLeg> legs;
    for (const QJsonValue& v : arr) {
        if (!v.isObject())
            continue;
        DeskLeg l;
        if (deskReadLeg(v.toObject(), &l, ok))
            legs << l;
    }
    return legs;
}

// Ties the two keys of a level pair to one phrase, so either key finds it. The phrase is stored as
// a plain literal and goes through tr_ at lookup, not when the table is built.
struct DeskKeyPhrase {
    const char* keys[2];
    const char* phrase;
};

// The description phrase of each level key; "ib_*" depends on the session and is handled apart.
const DeskKeyPhrase kDeskKeyPhrases[] = {
    {{"call_wall", "put_wall"}, "the morning call wall and put wall"},
    {{"gex_flip_buy", "gex_flip_sell"}, "the gamma flip"},
    {{"on_high", "on_low"}, "last night's Globex high and low"},
    {{"yd_high", "yd_low"}, "yesterday's high and low"},
    {{"asia_high", "asia_low"}, "the Asia-session high and low"},
    {{"prev_close_buy", "prev_close_sell"}, "yesterday's close"},
};

// An unknown key is returned as it stands, so a leg on a level missing from the table still shows
// something in the description.
QString deskLevelPhrase(const QString& key, const DeskSession& s) {
    if (key == QLatin1String("ib_high") || key == QLatin1String("ib_low"))
        return s.from >= kFuturesReopenMinute ? tr_("the Globex-open half hour's high and low")
                                              : tr_("the first half hour's high and low");
    for (const DeskKeyPhrase& p : kDeskKeyPhrases)
        if (key == QLatin1String(p.keys[0]) || key == QLatin1String(p.keys[1]))
            return tr_(p.phrase);
    return key;
}

QString deskSessionName(const QString& id) {
    if (id == QLatin1String("asia"))
        return tr_("The Asia session");
    if (id == QLatin1String("london"))
        return tr_("London");
    if (id == QLatin1String("cash"))
        return tr_("The cash session");
    return id;
}

} // namespace

namespace desk {

// Does not wrap at midnight: 580 gives "09:40", but 1619 gives "26:59". Callers that want a clock
// time pass the minutes modulo 1440, which turns 1619 into "02:59".
QString hhmm(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Zero takes the plus sign too.
QString pts(double x) { return (x >= 0 ? QStringLiteral("+") : QString()) + numtext::number(x, 'f', 2); }

QString ptsWord(double x) {
    QString s = numtext::number(x, 'f', 2);
    // Zeros are stripped only when there is a decimal point, so whole digits survive: "100.00"
    // shrinks to "100." and then to "100", and "2.50" becomes "2.5".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.001 rounds to "-0.00" and is stripped to "-0", which would read
    // oddly in a sentence.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// A tick that is zero, negative or NaN returns the price unchanged, which also avoids dividing by
// zero. With a tick of 0.25, 5000.30 is 20001.2 ticks, rounds to 20001 and gives 5000.25. Exact
// halves round away from zero.
double roundToTick(double price, double tick) {
    if (!(tick > 0))
        return price;
    return tick * std::round(price / tick);
}

} // namespace desk

// Sets only the sessions; the symbol, quantity and other totals keep the values of a
// default-constructed DeskConfig. fromJson uses this result as its base, so a change here also
// changes what incomplete documents load as.
DeskConfig DeskConfig::defaults() {
    DeskConfig c;
    DeskSession asia;
    asia.id = QStringLiteral("asia");
    asia.from = kFuturesReopenMinute;
    // 1619 is 02:59 the next day, one minute before London starts at 180 (03:00). Arming ends
    // earlier, at 1440, which is midnight.
    asia.to = 1619;
    asia.armUntil = 1440;
    // Both legs use the same levels, but their regimes exclude each other; the negative one allows
    // two touches instead of one.
    asia.legs << deskLeg("go_pos", {"ib_high", "ib_low"}, "positive", 3, 12, 0, 1, kOpeningRangeSetMinute, false)
              << deskLeg("go_neg", {"ib_high", "ib_low"}, "negative", 3, 12, 0, 2, kOpeningRangeSetMinute, false);
    DeskSession london;
    london.id = QStringLiteral("london");
    london.from = 180;
    london.to = 565;
    london.armUntil = 475;
    london.legs << deskLeg("asia_range", {"asia_high", "asia_low"}, "any", 3, 12, 0, 2, 180, false)
                << deskLeg("close", {"prev_close_buy", "prev_close_sell"}, "any", 6, 8, 0, 2, 180, false);
    DeskSession cash;
    cash.id = QStringLiteral("cash");
    cash.from = kRegularOpenMinute;
    cash.to = 955;
    // Equal to the session end, so describe() adds no "Nothing new after" sentence for this
    // session.
    cash.armUntil = 955;
    // Start minutes are staggered: 580 is 09:40 and 600 is 10:00. Among the defaults, only "wall"
    // sets insideRange and only "overnight" has a range-based stop fraction, 0.3.
    cash.legs << deskLeg("wall", {"call_wall", "put_wall"}, "any", 6, 12, 0, 2, 580, true)
              << deskLeg("overnight", {"on_high", "on_low"}, "positive", 5, 12, 0.3, 2, 580, false)
              << deskLeg("flip", {"gex_flip_buy", "gex_flip_sell"}, "negative", 6, 12, 0, 2, 580, false)
              << deskLeg("ib", {"ib_high", "ib_low"}, "negative", 3, 16, 0, 2, 600, false)
              << deskLeg("yd", {"yd_high", "yd_low"}, "positive", 3, 16, 0, 3, kRegularOpenMinute, false);
    c.sessions << asia << london << cash;
    return c;
}

// Exact, case-sensitive match; the first hit wins and -1 means absent, so check the result before
// indexing.
int DeskConfig::sessionIndex(const QString& id) const {
    for (int i = 0; i < sessions.size(); ++i)
        if (sessions[i].id == id)
            return i;
    return -1;
}

// Writes values as they are, without range checks; a value outside the limits in fromJson would be
// replaced by its fallback on reading back. Sessions are always written in the nested form, never
// as top-level "legs".
QJsonObject DeskConfig::toJson() const {
    QJsonArray ss;
    for (const DeskSession& s : sessions) {
        QJsonArray legs;
        for (const DeskLeg& l : s.legs) {
            QJsonObject lo;
            lo.insert(QStringLiteral("id"), l.id);
            lo.insert(QStringLiteral("levels"), QJsonArray::fromStringList(l.levels));
            lo.insert(QStringLiteral("regime"), l.regime);
            lo.insert(QStringLiteral("offsetPts"), l.offsetPts);
            lo.insert(QStringLiteral("targetPts"), l.targetPts);
            lo.insert(QStringLiteral("stopPts"), l.stopPts);
            lo.insert(QStringLiteral("stopFracOfRange"), l.stopFracOfRange);
            lo.insert(QStringLiteral("maxTouches"), l.maxTouches);
            lo.insert(QStringLiteral("retouchPts"), l.retouchPts);
            lo.insert(QStringLiteral("fromMinute"), l.fromMinute);
            lo.insert(QStringLiteral("insideRange"), l.insideRange);
            legs.append(lo);
        }
        QJsonObject so;
        so.insert(QStringLiteral("id"), s.id);
        so.insert(QStringLiteral("from"), s.from);
        so.insert(QStringLiteral("to"), s.to);
        so.insert(QStringLiteral("armUntil"), s.armUntil);
        so.insert(QStringLiteral("legs"), legs);
        ss.append(so);
    }
    QJsonObject o;
    o.insert(QStringLiteral("symbol"), symbol);
    o.insert(QStringLiteral("qty"), qty);
    o.insert(QStringLiteral("tick"), tick);
    o.insert(QStringLiteral("pointValue"), pointValue);
    o.insert(QStringLiteral("dailyStopPts"), dailyStopPts);
    o.insert(QStringLiteral("maxTradesPerDay"), maxTradesPerDay);
    o.insert(QStringLiteral("armDistancePts"), armDistancePts);
    o.insert(QStringLiteral("costPts"), costPts);
    o.insert(QStringLiteral("sessions"), ss);
    return o;
}

DeskConfig DeskConfig::fromJson(const QJsonObject& o, bool* okOut) {
    bool okLocal = true;
    // The local flag stands in when the caller passes null, so the readers can write through ok
    // without checking it.
    bool* ok = okOut ? okOut : &okLocal;
    *ok = true;
    DeskConfig c = defaults();
    // An empty object counts as valid: plain defaults, with ok left true.
    if (o.isEmpty())
        return c;
    const QJsonValue sym = o.value(QLatin1String("symbol"));
    if (sym.isString()) {
        const QString s = sym.toString().trimmed().toUpper();
        if (s.size() >= 1 && s.size() <= 8)
            c.symbol = s;
    }
    // Passing the current value as the fallback is what lets a default survive a missing or
    // rejected field.
    c.qty = deskInt(o, "qty", 1, 5, c.qty, ok);
    c.tick = deskNumber(o, "tick", 0.0001, 10, c.tick, ok);
    c.pointValue = deskNumber(o, "pointValue", 0.01, 100000, c.pointValue, ok);
    // The daily stop is a signed result, so it must be zero or negative.
    c.dailyStopPts = deskNumber(o, "dailyStopPts", -10000, 0, c.dailyStopPts, ok);
    c.maxTradesPerDay = deskInt(o, "maxTradesPerDay", 1, 50, c.maxTradesPerDay, ok);
    c.armDistancePts = deskNumber(o, "armDistancePts", 0, 100, c.armDistancePts, ok);
    c.costPts = deskNumber(o, "costPts", 0, 50, c.costPts, ok);

    const QJsonValue sv = o.value(QLatin1String("sessions"));
    const QJsonValue lv = o.value(QLatin1String("legs"));
    // A "sessions" array takes precedence over top-level "legs". With neither, the default
    // sessions stay and ok is not lowered.
    if (sv.isArray()) {
        QList<DeskSession> kept;
        for (const QJsonValue& v : sv.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject so = v.toObject();
            DeskSession s;
            s.id = so.value(QLatin1String("id")).toString().trimmed();
            s.from = deskInt(so, "from", 0, 1439, kRegularOpenMinute, ok);
            s.to = deskInt(so, "to", 1, 2879, 955, ok);
            // Falls back to the end just read, so "to" must be read first. Without an "armUntil"
            // the session can arm until it ends.
            s.armUntil = deskInt(so, "armUntil", 0, 2879, s.to, ok);
            s.legs = deskReadLegs(so.value(QLatin1String("legs")).toArray(), ok);
            // A session past midnight needs an end above 1440: 1080 to 1560 is kept, while 1080 to
            // 120 is dropped and lowers ok.
            if (!s.id.isEmpty() && !s.legs.isEmpty() && s.from < s.to)
                kept << s;
            else
                *ok = false;
        }
        // The kept sessions replace the default list rather than merging with it: a document
        // naming only "london" loses "asia" and "cash". If none survives, the defaults remain.
        if (!kept.isEmpty())
            c.sessions = kept;
        else
            *ok = false;
    } else if (lv.isArray()) {
        // The flat form describes the cash session alone, with its times at the top level and
        // arming until the end.
        DeskSession s;
        s.id = QStringLiteral("cash");
        s.from = deskInt(o, "sessionFrom", 0, 1439, kRegularOpenMinute, ok);
        s.to = deskInt(o, "sessionTo", 1, 1439, 955, ok);
        s.armUntil = s.to;
        s.legs = deskReadLegs(lv.toArray(), ok);
        if (s.legs.isEmpty()) {
            *ok = false;
        } else {
            // c still holds the default sessions here, so the cash entry is overwritten in place
            // and the other sessions and their order are untouched.
            const int i = c.sessionIndex(QStringLiteral("cash"));
            if (i >= 0) {
                c.sessions[i].from = s.from;
                c.sessions[i].to = s.to;
                c.sessions[i].armUntil = s.armUntil;
                c.sessions[i].legs = s.legs;
            } else {
                c.sessions << s;
            }
        }
    }
    return c;
}

QString DeskConfig::costsText() const {
    if (costPts > 0)
        return tr_("%1 pt per round trip charged").arg(desk::ptsWord(costPts));
    return tr_("no commissions");
}

QString DeskConfig::describe() const {
    QStringList parts;
    for (const DeskSession& s : sessions) {
        QStringList phrases;
        for (const DeskLeg& l : s.legs) {
            // The first level speaks for the whole leg, since both keys of a pair share one
            // phrase. For "any", regime below stays empty and drops out of the text.
            const QString what = l.levels.isEmpty() ? l.id : deskLevelPhrase(l.levels.first(), s);
            QString regime;
            if (l.regime == QLatin1String("positive"))
                regime = tr_(" on positive-gamma days");
            else if (l.regime == QLatin1String("negative"))
                regime = tr_(" on negative-gamma days");
            // Passing all strings in one arg() call fills the places in a single pass, so a "%1"
            // inside an id or level key from a document is not substituted again.
            phrases << tr_("%1%2 from %3: a limit %4 in front, target %5, stop %6 through")
                           .arg(what, regime, desk::hhmm(l.fromMinute % 1440), desk::ptsWord(l.offsetPts),
                                desk::ptsWord(l.targetPts), desk::ptsWord(l.stopPts));
        }
        QString sentence =
            tr_("%1 from %2 ET: %3.")
                .arg(deskSessionName(s.id), desk::hhmm(s.from % 1440), phrases.join(QStringLiteral("; ")));
        // With the defaults, Asia (1440 before 1619) adds "Nothing new after 00:00."
        if (s.armUntil < s.to)
            sentence += QLatin1Char(' ') + tr_("Nothing new after %1.").arg(desk::hhmm(s.armUntil % 1440));
        parts << sentence;
    }
    parts << tr_("%1 × %2 on paper, done for the day at %3 pts, %4. Arm it and every round trip lands in the journal "
                 "with a note.")
                 .arg(QString::number(qty), symbol, desk::ptsWord(dailyStopPts), costsText());
    return parts.join(QLatin1Char(' '));
}

} // namespace quorvane
