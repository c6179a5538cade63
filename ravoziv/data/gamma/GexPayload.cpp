// Decoding the service's gamma document and its morning-capture levels into the shared
// records. The reading rules are uniform: a number key gives a JSON number or 0, an integer
// key a JSON number with an integral value that fits an int or the stated default, a text key
// a JSON string or the empty text; a missing or mistyped array or object reads as empty.
#include "data/gamma/GexPayload.h"

#include "core/Translation.h"
#include "core/jsonnum.h"
#include "data/gamma/GexSymbol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <array>
#include <cmath>

namespace quorvane {
namespace {

// A missing key, a null and the string "4500" come back as 0, the same as a real zero. Fields
// where that difference matters, such as zeroDtePct, totalGex and the two rates, therefore test
// the QJsonValue themselves instead of calling this.
double gexNum(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Used for array elements: a bad element becomes 0 rather than being skipped, so later elements
// keep their index.
double gexNumValue(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0.0; }

int gexIntValue(const QJsonValue& v, int fallback) { return jsonnum::whole(v).value_or(fallback); }

int gexInt(const QJsonObject& o, const char* key, int fallback = 0) {
    return gexIntValue(o.value(QLatin1StringView(key)), fallback);
}

QString gexText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    return v.isString() ? v.toString() : QString();
}

// toArray() and toObject() give an empty container for any other JSON type, so callers loop over
// the result or read keys from it without a type check.
QJsonArray gexArray(const QJsonObject& o, const char* key) { return o.value(QLatin1StringView(key)).toArray(); }
QJsonObject gexObject(const QJsonObject& o, const char* key) { return o.value(QLatin1StringView(key)).toObject(); }

// A time stamp far outside the 64-bit range reads as "not given" rather than overflowing.
int64_t gexWholeMs(double d) {
    // The bound sits just under 2^63 (about 9.223e18). Casting a double beyond the int64_t range,
    // or a NaN, is undefined behaviour, so this test must come before the cast. 1e300 gives 0.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return 0;
    // The cast cuts the fraction towards zero: 1700000000123.9 becomes 1700000000123.
    return static_cast<int64_t>(d);
}

struct GexLevelKey {
    const char* payloadKey;
    const char* label; // UTF-8
};

// A row's position is the level's kind, 0 for callWall up to 8 for charmLevel. Kinds are stored in
// the level records, and the first four rows must stay in step with kGexMorningLabels, so moving a
// row changes what existing numbers mean.
constexpr std::array<GexLevelKey, 9> kGexLevelKeys = {{{"callWall", "CALL WALL"},
                                                       {"putWall", "PUT WALL"},
                                                       {"gexFlip", "GEX FLIP"},
                                                       {"maxPain", "MAX PAIN"},
                                                       {"volTrigger", "VOL TRG"},
                                                       {"emHigh", "EM+"},
                                                       {"emLow", "EM\u2212"},
                                                       {"vannaLevel", "VANNA"},
                                                       {"charmLevel", "CHARM"}}};

// The morning capture words the four walls it keeps its own way.
constexpr std::array<const char*, 4> kGexMorningLabels = {"Call Wall", "Put Wall", "GEX Flip", "Max Pain"};

// Appends the level of `kind` when the key holds a positive JSON number.
void gexAppendLevel(const QJsonObject& doc, int kind, QList<RavozivGexLevel>& out) {
    // The index is not checked here; callers must pass a kind within the table, as the loop in
    // decodeGexDocument does.
    const QJsonValue v = doc.value(QLatin1StringView(kGexLevelKeys[static_cast<size_t>(kind)].payloadKey));
    // Writing the test as a negated "greater than" turns away zero, negative numbers and NaN
    // alike.
    if (!v.isDouble() || !(v.toDouble() > 0))
        return;
    out.append(RavozivGexLevel{v.toDouble(), gexLevelLabel(kind), kind});
}

// Reads without filtering. A row without a usable strike comes back with strike 0, and the caller
// drops it. Fields of GexStrike not named here, such as callOi, keep their defaults.
GexStrike gexStrikeRow(const QJsonObject& o) {
    GexStrike s;
    s.strike = gexNum(o, "strike");
    s.netGex = gexNum(o, "net_gex");
    s.callGex = gexNum(o, "call_gex");
    s.putGex = gexNum(o, "put_gex");
    s.callGexVol = gexNum(o, "call_gex_vol");
    s.putGexVol = gexNum(o, "put_gex_vol");
    s.netGexVol = gexNum(o, "net_gex_vol");
    s.zeroDteGex = gexNum(o, "zero_dte_gex");
    s.callDex = gexNum(o, "call_dex");
    s.putDex = gexNum(o, "put_dex");
    s.netDex = gexNum(o, "net_dex");
    s.callDexVol = gexNum(o, "call_dex_vol");
    s.putDexVol = gexNum(o, "put_dex_vol");
    s.netDexVol = gexNum(o, "net_dex_vol");
    return s;
}

GexPositioning gexPositioning(const QJsonObject& o) {
    GexPositioning p;
    // An absent section gives the record's own defaults: a delay of 15 minutes and no strikes.
    if (o.isEmpty())
        return p;
    p.asOfMs = gexWholeMs(gexNum(o, "asOfMs"));
    // 7.5 and "5" fall back to 15, while an explicit 0 is kept as 0.
    p.delayedMin = gexInt(o, "delayedMin", 15);
    p.source = gexText(o, "source");
    const double ratio = gexNum(o, "scaleRatio");
    // Zero stands for "no scaling stated", so a negative ratio such as -2 is folded into it.
    p.scaleRatio = ratio > 0 ? ratio : 0;
    for (const QJsonValue& v : gexArray(o, "strikes")) {
        const QJsonObject r = v.toObject();
        // Filled by position, so these values must follow the order in which GexPositioningStrike
        // declares its members.
        GexPositioningStrike s{gexNum(r, "strike"), gexNum(r, "callSigned"), gexNum(r, "putSigned"),
                               gexNum(r, "netSigned"), gexNum(r, "vol")};
        if (s.strike > 0)
            p.strikes.append(s);
    }
    return p;
}

// Compares through the element type's own ==, one element at a time, so a NaN makes a list differ
// even from itself. Lists of unequal length differ before any element is read.
template <typename T>
bool gexSameElements(const QList<T>& a, const QList<T>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

} // namespace

bool GexProjection::operator==(const GexProjection& o) const {
    // The outer list is walked by hand because gexSameElements on it would compare the rows with
    // QList's own ==, which lets rows sharing the same data pass unread. Checking the sizes first
    // keeps o.netGex[i] in range.
    if (netGex.size() != o.netGex.size())
        return false;
    for (qsizetype i = 0; i < netGex.size(); ++i)
        if (!gexSameElements(netGex[i], o.netGex[i]))
            return false;
    // Written out by hand, unlike the defaulted comparisons of the neighbouring records, so a
    // field added to GexProjection has to be added here too or a change in it goes unnoticed.
    return present == o.present && spotRef == o.spotRef && gexSameElements(spotAxis, o.spotAxis) &&
           gexSameElements(horizonsMin, o.horizonsMin) && gexSameElements(flip, o.flip) &&
           gexSameElements(liveContracts, o.liveContracts) && gexSameElements(expiredOiShare, o.expiredOiShare) &&
           contracts == o.contracts && totalOi == o.totalOi && ratesStated == o.ratesStated && riskFree == o.riskFree &&
           dividendYield == o.dividendYield && stale == o.stale && ivSource == o.ivSource && oiBasis == o.oiBasis &&
           note == o.note;
}

QString gexLevelLabel(int kind) {
    if (kind < 0 || kind >= static_cast<int>(kGexLevelKeys.size()))
        return {};
    // The minus sign in the emLow label takes three bytes in UTF-8; reading it as Latin-1 would
    // give three wrong characters.
    return QString::fromUtf8(kGexLevelKeys[static_cast<size_t>(kind)].label);
}

QString gexLevelCaption(const QString& label) { return tr_(label); }

GexProjection parseGexProjection(const QJsonObject& o) {
    GexProjection p;
    // The spot axis decides whether a projection exists: an empty array is enough for present to
    // be true, while a string there, or no key, leaves the default record whatever else the object
    // holds.
    if (o.isEmpty() || !o.value(QLatin1StringView("spot_axis")).isArray())
        return p;
    p.present = true;
    p.spotRef = gexNum(o, "spot_ref");
    for (const QJsonValue& v : gexArray(o, "spot_axis"))
        p.spotAxis.append(gexNumValue(v));
    // An entry that is not a whole number becomes 0 but keeps its place: [0, 30.5, 60] reads as
    // [0, 0, 60].
    for (const QJsonValue& v : gexArray(o, "horizons_min"))
        p.horizonsMin.append(gexIntValue(v, 0));
    // A row that is not an array is kept as an empty row, so the row index still matches the
    // payload. Row lengths are taken as sent: [[1,2,3],"bad",[4]] gives rows of 3, 0 and 1 values,
    // so code indexing a row must go by that row's size.
    for (const QJsonValue& row : gexArray(o, "net_gex")) {
        QList<double> values;
        for (const QJsonValue& v : row.toArray())
            values.append(gexNumValue(v));
        p.netGex.append(values);
    }
    for (const QJsonValue& v : gexArray(o, "flip"))
        p.flip.append(gexNumValue(v));
    for (const QJsonValue& v : gexArray(o, "live_contracts"))
        p.liveContracts.append(gexIntValue(v, 0));
    for (const QJsonValue& v : gexArray(o, "expired_oi_share"))
        p.expiredOiShare.append(gexNumValue(v));
    p.contracts = gexInt(o, "contracts");
    p.totalOi = gexNum(o, "total_oi");
    p.ivSource = gexText(o, "iv_source");
    p.oiBasis = gexText(o, "oi_basis");
    const QJsonObject assumptions = gexObject(o, "greeks_assumptions");
    const QJsonValue rf = assumptions.value(QLatin1StringView("risk_free"));
    const QJsonValue dy = assumptions.value(QLatin1StringView("dividend_yield"));
    // The rates count as a pair. With one of them missing or mistyped, ratesStated stays false and
    // both stay 0, so a lone risk_free of 0.05 is not stored.
    if (rf.isDouble() && dy.isDouble()) {
        p.ratesStated = true;
        p.riskFree = rf.toDouble();
        p.dividendYield = dy.toDouble();
    }
    // Comes from the assumptions object; a "stale" key directly on the projection is ignored.
    p.stale = assumptions.value(QLatin1StringView("stale")).toBool(false);
    return p;
}

bool decodeGexDocument(const QByteArray& body, GexDocument& out) {
    const QJsonDocument json = QJsonDocument::fromJson(body);
    // Malformed text parses to a null document, for which isObject() is false, and the short
    // circuit then leaves out as it was.
    return json.isObject() && decodeGexDocument(json.object(), out);
}

// Builds the result in a local document and hands it over at the end. The symbol is the sole
// ground for refusal; past that point bad data costs a field or a row, not the document.
bool decodeGexDocument(const QJsonObject& doc, GexDocument& out) {
    GexDocument d;
    // The symbol is stored in its gamma form, so a document for "MESZ5" is filed under "ES".
    d.symbol = gexSymbolFor(gexText(doc, "symbol"));
    if (d.symbol.isEmpty())
        return false;

    // Going through the table rather than the payload puts the levels in order of kind, however
    // the keys were sent.
    for (int kind = 0; kind < static_cast<int>(kGexLevelKeys.size()); ++kind)
        gexAppendLevel(doc, kind, d.levels);

    for (const QJsonValue& v : gexArray(doc, "strikes")) {
        const GexStrike s = gexStrikeRow(v.toObject());
        if (s.strike > 0)
            d.strikes.append(s);
    }

    for (const QJsonValue& v : gexArray(doc, "strikesPrior")) {
        const QJsonObject o = v.toObject();
        GexPriorWindow w;
        w.windowMin = gexInt(o, "windowMin");
        w.t = gexNum(o, "t");
        for (const QJsonValue& sv : gexArray(o, "strikes")) {
            const QJsonObject so = sv.toObject();
            const double strike = gexNum(so, "strike");
            if (strike > 0)
                w.strikes.append({strike, gexNum(so, "net_gex")});
        }
        // A window needs a positive length and at least one strike that passed the filter; its
        // time stamp t is not tested.
        if (w.windowMin > 0 && !w.strikes.isEmpty())
            d.prior.append(w);
    }

    for (const QJsonValue& v : gexArray(doc, "maxChange")) {
        const QJsonObject o = v.toObject();
        GexMaxChange m{gexInt(o, "windowMin"), gexNum(o, "strike"), gexNum(o, "delta"), gexText(o, "basis")};
        if (m.windowMin > 0 && m.strike > 0)
            d.maxChange.append(m);
    }

    d.positioning = gexPositioning(gexObject(doc, "positioning"));
    d.projection = parseGexProjection(gexObject(doc, "projection"));

    for (const QJsonValue& v : gexArray(doc, "wallTrail")) {
        const QJsonObject o = v.toObject();
        // Trail points are not filtered: an empty object still adds a point of zeros, so the trail
        // has as many points as the array has elements.
        d.wallTrail.append(GexWallPoint{gexNum(o, "t"), gexNum(o, "callWall"), gexNum(o, "putWall"),
                                        gexNum(o, "zeroGamma"), gexNum(o, "callWallVol"), gexNum(o, "putWallVol")});
    }

    d.summary.regime = gexText(doc, "regime");
    const QJsonValue zero = doc.value(QLatin1StringView("zeroDtePct"));
    // -1 marks "not given", because 0 percent is a real reading.
    d.summary.zeroDtePct = zero.isDouble() ? zero.toDouble() : -1.0;
    d.summary.spot = gexNum(doc, "spot");
    d.summary.updatedAt = gexText(doc, "updatedAt");
    const QJsonValue total = doc.value(QLatin1StringView("totalGex"));
    // A total can be negative, zero or positive, which leaves no number free to mean "absent";
    // hence the separate flag.
    if (total.isDouble()) {
        d.summary.totalGex = total.toDouble();
        d.summary.hasTotalGex = true;
    }

    for (const QJsonValue& v : gexArray(doc, "topLevels")) {
        const QJsonObject o = v.toObject();
        const double price = gexNum(o, "price");
        if (price > 0)
            d.topStrikes.append(QPointF(price, gexNum(o, "gamma")));
    }

    out = std::move(d);
    return true;
}

bool decodeMorningCaptureLevels(const QByteArray& body, const QString& gammaSymbol, QList<RavozivGexLevel>& levels,
                                QDateTime* capturedAt) {
    const QJsonDocument json = QJsonDocument::fromJson(body);
    // An empty gammaSymbol has to be refused here: gexSymbolFor gives an empty text for unknown
    // symbols, so the comparison below would match the first such entry.
    if (!json.isObject() || gammaSymbol.isEmpty())
        return false;
    const QJsonObject doc = json.object();
    // Needs a JSON true; a missing "ok" or a number 1 counts as a refusal.
    if (!doc.value(QLatin1StringView("ok")).toBool(false))
        return false;
    for (const QJsonValue& v : gexArray(doc, "symbols")) {
        const QJsonObject entry = v.toObject();
        // Just the entry's side is normalised. The argument must already be a gamma symbol: asking
        // for "MESZ5" finds nothing, since gexSymbolFor turns that into "ES".
        if (gexSymbolFor(gexText(entry, "symbol")) != gammaSymbol)
            continue;
        // Only the first matching entry counts, even when it yields nothing.
        QList<RavozivGexLevel> kept;
        for (const QJsonValue& lv : gexArray(entry, "levels")) {
            const QJsonObject lo = lv.toObject();
            const double price = gexNum(lo, "price");
            if (!(price > 0))
                continue;
            const QString label = gexText(lo, "label");
            // The match is exact, case included, so "call wall" is dropped. The index found
            // doubles as the kind, and the level takes the label of the main table: "Call Wall" is
            // stored as "CALL WALL". Two rows with the same label are both kept.
            for (int kind = 0; kind < static_cast<int>(kGexMorningLabels.size()); ++kind)
                if (label == QLatin1StringView(kGexMorningLabels[static_cast<size_t>(kind)])) {
                    kept.append(RavozivGexLevel{price, gexLevelLabel(kind), kind});
                    break;
                }
        }
        // Set before the check for an empty result, so the caller's time can change even when the
        // function returns false. Text that does not parse gives an invalid QDateTime.
        if (capturedAt) {
            // The capture time may sit on the entry or once on the document.
            QString at = gexText(entry, "capturedAt");
            if (at.isEmpty())
                at = gexText(doc, "capturedAt");
            *capturedAt = QDateTime::fromString(at, Qt::ISODateWithMs);
        }
        if (kept.isEmpty())
            return false;
        levels = std::move(kept);
        return true;
    }
    return false;
}

// Each insert overwrites the symbol's former entry, so a section the new document lacks becomes
// empty instead of keeping older data. gexSessionPathCache is not part of a document and is left
// alone.
void GexCache::store(const GexDocument& d) {
    gexLevelCache.insert(d.symbol, d.levels);
    gexStrikeCache.insert(d.symbol, d.strikes);
    gexPriorCache.insert(d.symbol, d.prior);
    gexMaxChangeCache.insert(d.symbol, d.maxChange);
    gexPositioningCache.insert(d.symbol, d.positioning);
    gexProjectionCache.insert(d.symbol, d.projection);
    gexWallTrailCache.insert(d.symbol, d.wallTrail);
    gexSummaryCache.insert(d.symbol, d.summary);
    gexTopStrikeCache.insert(d.symbol, d.topStrikes);
}

bool GexCache::applyGexBody(const QByteArray& body, QString* gammaSymbol) {
    GexDocument d;
    if (!decodeGexDocument(body, d))
        return false;
    store(d);
    if (gammaSymbol)
        *gammaSymbol = d.symbol;
    return true;
}

bool GexCache::applyMorningCaptureBody(const QByteArray& body, const QString& gammaSymbol, QDateTime* capturedAt) {
    QList<RavozivGexLevel> levels;
    if (!decodeMorningCaptureLevels(body, gammaSymbol, levels, capturedAt))
        return false;
    // Replaces the whole level list, so levels of kinds 4 to 8 from an earlier gamma document go
    // too. The next store() for the symbol overwrites these in turn.
    gexLevelCache.insert(gammaSymbol, levels);
    return true;
}

void GexCache::evict(const QString& g) {
    gexLevelCache.remove(g);
    gexStrikeCache.remove(g);
    gexPriorCache.remove(g);
    gexMaxChangeCache.remove(g);
    gexPositioningCache.remove(g);
    gexProjectionCache.remove(g);
    gexWallTrailCache.remove(g);
    gexSummaryCache.remove(g);
    gexTopStrikeCache.remove(g);
    // The session path is removed here although store() does not write it; a symbol missing from a
    // map is simply skipped.
    gexSessionPathCache.remove(g);
}

QStringList GexCache::symbols() const {
    QSet<QString> all;
    // A generic lambda, because the maps differ in their value type; the set merges a symbol held
    // by several maps into one.
    const auto collect = [&all](const auto& map) {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            all.insert(it.key());
    };
    collect(gexLevelCache);
    collect(gexStrikeCache);
    collect(gexPriorCache);
    collect(gexMaxChangeCache);
    collect(gexPositioningCache);
    collect(gexProjectionCache);
    collect(gexWallTrailCache);
    collect(gexSummaryCache);
    collect(gexTopStrikeCache);
    collect(gexSessionPathCache);
    QStringList out(all.cbegin(), all.cend());
    // QSet has no defined iteration order, so sorting is what makes the result repeatable.
    out.sort();
    return out;
}

} // namespace quorvane
