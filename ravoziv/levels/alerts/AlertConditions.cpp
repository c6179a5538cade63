// The alert condition table; see AlertConditions.h.
#include "levels/alerts/AlertConditions.h"

#include "core/Translation.h"
#include "levels/alerts/AlertableStudyOutputs.h"
#include "levels/alerts/BookAlertTracker.h"
#include "market/Instruments.h"

#include <algorithm>

namespace quorvane::alertconditions {

namespace {

using Bars = std::vector<studies::Bar>;
using Condition = AlertEntry::Condition;

// The readers only ever clear *ok, so the caller sets it to true before the call. This one never
// touches it and has no length test: bars must not be empty, since back() on an empty vector is
// undefined.
double readPrice(const Bars& bars, const Condition&, int, bool*) { return bars.back().close; }

// Wilder's RSI over 14 bars, seeded on the first 14 changes of the series.
double readRsi(const Bars& bars, const Condition&, int, bool* ok) {
    // Fourteen changes need fifteen closes. With exactly 15 bars the seed averages are the answer
    // and the smoothing loop below does not run.
    if (bars.size() < 15) {
        *ok = false;
        // A placeholder in the middle of the scale; *ok tells the caller not to judge it.
        return 50;
    }
    double gain = 0, loss = 0;
    for (size_t k = 1; k <= 14; ++k) {
        const double d = bars[k].close - bars[k - 1].close;
        gain += d > 0 ? d : 0;
        // Losses are summed as positive amounts, so gain and loss can be divided by each other
        // below.
        loss += d < 0 ? -d : 0;
    }
    gain /= 14;
    loss /= 14;
    // Each later change weighs one fourteenth: an average gain of 2 followed by a rise of 16
    // becomes (2 * 13 + 16) / 14 = 3. The average carries on from the first bar, so the reading
    // depends on where the series starts and not just on its last bars.
    for (size_t k = 15; k < bars.size(); ++k) {
        const double d = bars[k].close - bars[k - 1].close;
        gain = (gain * 13 + (d > 0 ? d : 0)) / 14;
        loss = (loss * 13 + (d < 0 ? -d : 0)) / 14;
    }
    // With gain 3 and loss 1 this is 100 - 100 / 4 = 75. A loss of 0 would divide by zero and is
    // read as 100, which a completely flat series gives too.
    return loss > 0 ? 100 - 100 / (1 + gain / loss) : 100;
}

// The volume-weighted typical price of the last five bars. Five bars without volume (an index,
// a feed that carries none) weigh nothing: there is no VWAP, not one of 0 that "below" would take.
double readVwap(const Bars& bars, const Condition&, int, bool* ok) {
    if (bars.size() < 5) {
        *ok = false;
        return 0;
    }
    double pv = 0, vol = 0;
    // The subtraction is unsigned; the length test above keeps it from wrapping round.
    for (size_t k = bars.size() - 5; k < bars.size(); ++k) {
        // A bar with high 12, low 9 and close 12 has a typical price of 11; at volume 100 it adds
        // 1100 to pv and 100 to vol.
        pv += (bars[k].high + bars[k].low + bars[k].close) / 3 * bars[k].volume;
        vol += bars[k].volume;
    }
    // Written as a negation so that a NaN sum is refused as well; vol <= 0 would let it through.
    if (!(vol > 0)) {
        *ok = false;
        return 0;
    }
    return pv / vol;
}

// A quiet bar reads 0, but a series on which no bar carries volume has none to read.
double readVolume(const Bars& bars, const Condition&, int, bool* ok) {
    if (std::none_of(bars.begin(), bars.end(), [](const studies::Bar& b) { return b.volume > 0; }))
        *ok = false;
    return bars.back().volume;
}

double readStudy(const Bars& bars, const Condition& c, int sessionRollHour, bool* ok) {
    bool valueOk = false;
    // The resolver sets its flag to true on success, so it gets a local one; the caller's *ok is
    // then combined with it and a false already there survives.
    const double r = resolveStudyOutputValue(bars, c.studyTypeId, c.studyOutput, &valueOk, sessionRollHour);
    *ok = *ok && valueOk;
    return valueOk ? r : 0;
}

// These judge a level on one reading, with no earlier reading to compare, and a reading equal to
// the value holds both ways.
bool atLeast(double v, double value) { return v >= value; }
bool atMost(double v, double value) { return v <= value; }
// The previous price is ignored here; the parameter is there so that all four operators share one
// function type. The price at the threshold itself fires.
bool firesAbove(double p, const double*, double t) { return p >= t; }
bool firesBelow(double p, const double*, double t) { return p <= t; }
// A crossing needs the price before it on the other side.
bool firesCrossingUp(double p, const double* q, double t) { return q && *q < t && p >= t; }
// Strict on the previous price, inclusive on the new one, so a single pass fires once: with a
// threshold of 100, 101 to 100 fires and 100 to 99 does not.
bool firesCrossingDown(double p, const double* q, double t) { return q && *q > t && p <= t; }

// Indexed by AlertEntry::Op.
constexpr OpKind kOpKinds[] = {
    {AlertEntry::Above, ">=", "above", firesAbove, atLeast},
    {AlertEntry::Below, "<=", "below", firesBelow, atMost},
    {AlertEntry::CrossesUp, QT_TR_NOOP("crosses \u2191"), "crosses_up", firesCrossingUp, atMost},
    {AlertEntry::CrossesDown, QT_TR_NOOP("crosses \u2193"), "crosses_down", firesCrossingDown, atMost},
};

// Indexed by AlertEntry::Field.
constexpr FieldKind kFieldKinds[] = {
    {AlertEntry::Price, "Price", "Price", "", "price", false, readPrice},
    {AlertEntry::Rsi, "RSI(14)", "RSI(14)", "rsi", "rsi", true, readRsi},
    {AlertEntry::Vwap, "VWAP(5)", "VWAP(5)", "vwap", "vwap", true, readVwap},
    {AlertEntry::Volume, "Volume", "Volume", "volume", "volume", false, readVolume},
    {AlertEntry::Study, "study", "Study", "", "study", false, readStudy},
};

// A regime read as a sign: the stated regime, else the sign of the total gamma.
bool readRegime(const BookSnapshot& s, double* value) {
    // Any other regime text falls through to the total: an empty regime with a total of -3 reads
    // -1.
    int sign = 0;
    if (s.regime.compare(QLatin1String("positive"), Qt::CaseInsensitive) == 0)
        sign = 1;
    else if (s.regime.compare(QLatin1String("negative"), Qt::CaseInsensitive) == 0)
        sign = -1;
    else if (s.hasTotalGex && s.totalGex != 0)
        sign = s.totalGex > 0 ? 1 : -1;
    *value = sign;
    // 0 stands for no regime known. It is still written to *value, so callers go by the return
    // value.
    return sign != 0;
}

// A level is published when it is a price.
bool readLevel(double level, double* value) {
    *value = level;
    // Zero, negative and NaN levels all count as not published, though *value has been written by
    // then.
    return level > 0;
}
// One small function per level, because the read pointer in a BookKind takes just the snapshot and
// cannot be told which level to pick.
bool readCallWall(const BookSnapshot& s, double* value) { return readLevel(s.callWall, value); }
bool readPutWall(const BookSnapshot& s, double* value) { return readLevel(s.putWall, value); }
bool readZeroGamma(const BookSnapshot& s, double* value) { return readLevel(s.zeroGamma, value); }

bool readZeroDteShare(const BookSnapshot& s, double* value) {
    *value = s.zeroDteShare;
    // Unlike a level, a share of 0 is a real reading; a negative one marks it as absent.
    return s.zeroDteShare >= 0;
}

// Shared by the three wall and level records. The placeholders are filled by
// AlertEntry::bookRuleDescription in this order: symbol, described, points.
constexpr const char* kMoveDescription =
    QT_TR_NOOP("Fires when the %1 %2 moves at least %3 points from where it last was.");
constexpr const char* kLevelMissing = "the payload does not publish that level this cycle \u2014 holding";

// In the order of AlertEntry::BookMetric from GammaRegime on: the dialog offers them so.
constexpr BookKind kBookKinds[] = {
    {AlertEntry::GammaRegime, "gamma_regime", QT_TR_NOOP("Net gamma flips sign"), QT_TR_NOOP("net \u03b3 flips"),
     "net \u03b3", QT_TR_NOOP("Fires when net dealer gamma on %1 changes sign \u2014 positive to negative or back."),
     "", false, false, BookChange::SignFlip, readRegime, "the payload does not state a gamma regime \u2014 holding"},
    {AlertEntry::CallWallMove, "call_wall_move", QT_TR_NOOP("Call wall migrates"), QT_TR_NOOP("call wall moves"),
     "CALL WALL", kMoveDescription, QT_TR_NOOP("call wall"), true, false, BookChange::MovesBy, readCallWall,
     kLevelMissing},
    {AlertEntry::PutWallMove, "put_wall_move", QT_TR_NOOP("Put wall migrates"), QT_TR_NOOP("put wall moves"),
     "PUT WALL", kMoveDescription, QT_TR_NOOP("put wall"), true, false, BookChange::MovesBy, readPutWall,
     kLevelMissing},
    {AlertEntry::ZeroGammaMove, "zero_gamma_move", QT_TR_NOOP("Zero-gamma level migrates"),
     QT_TR_NOOP("zero \u03b3 moves"), "ZERO \u03b3", kMoveDescription, QT_TR_NOOP("zero-gamma level"), true, false,
     BookChange::MovesBy, readZeroGamma, kLevelMissing},
    {AlertEntry::ZeroDteShare, "zero_dte_share", QT_TR_NOOP("0DTE share of the book"), "0DTE", "0DTE share",
     QT_TR_NOOP("Fires when the 0DTE share of the %1 book crosses %2 %3."), "", true, true, BookChange::Crosses,
     readZeroDteShare, "the payload carries no 0DTE share \u2014 holding"},
};

} // namespace

std::span<const OpKind> opKinds() { return kOpKinds; }

// The number is checked before it indexes the table, which works only while the records stand in
// the order of the enum values.
const OpKind* findOpKind(int op) { return op >= 0 && op < int(std::size(kOpKinds)) ? &kOpKinds[op] : nullptr; }

// The match is case-sensitive and untrimmed, so "Crosses_Up" is read as Above.
const OpKind& opKindOfWire(const QString& text) {
    for (const OpKind& k : kOpKinds)
        if (text == QLatin1String(k.wire))
            return k;
    return kOpKinds[AlertEntry::Above];
}

bool priceRuleCanArm(const AlertEntry& rule) {
    const QString symbol = rule.symbol.trimmed();
    if (symbol.isEmpty())
        return false;
    // A threshold of 5 arms for any symbol, -5 only where the symbol can trade below zero, and 0
    // for none.
    return rule.threshold > 0 || (rule.threshold < 0 && canTradeBelowZero(symbol));
}

std::span<const FieldKind> fieldKinds() { return kFieldKinds; }

// Like findOpKind, this relies on record order matching the enum.
const FieldKind* findFieldKind(int field) {
    return field >= 0 && field < int(std::size(kFieldKinds)) ? &kFieldKinds[field] : nullptr;
}

const FieldKind& fieldKind(int field) {
    const FieldKind* k = findFieldKind(field);
    return k ? *k : kFieldKinds[AlertEntry::Price];
}

const FieldKind& fieldKindOfWire(const QString& text) {
    // Case is dropped but blanks are kept. The prefix match lets "RSI(14)" find the "rsi" record,
    // while "price" must match whole.
    const QString t = text.toLower();
    for (const FieldKind& k : kFieldKinds)
        if (k.matchPrefix ? t.startsWith(QLatin1String(k.match)) : t == QLatin1String(k.match))
            return k;
    return kFieldKinds[AlertEntry::Price];
}

std::span<const BookKind> bookKinds() { return kBookKinds; }

const BookKind* findBookKind(int metric) {
    // Searched by metric, not indexed: the table has no record for None, so each position is one
    // less than its enum value.
    for (const BookKind& k : kBookKinds)
        if (int(k.metric) == metric)
            return &k;
    return nullptr;
}

const BookKind* bookKindOfWire(const QString& text) {
    // Blanks are trimmed but case still counts. Null, not a default record, lets the caller tell
    // an unknown text from a metric.
    const QString t = text.trimmed();
    for (const BookKind& k : kBookKinds)
        if (t == QLatin1String(k.wire))
            return &k;
    return nullptr;
}

} // namespace quorvane::alertconditions
