// Fuzzes the gamma document and morning-capture decoders with the bodies the service sends.
// Every decoded record must keep the filters the surfaces rely on (positive prices and
// strikes, one level per kind in kind order, windows with strikes), a refused body must leave
// the cache as it was, and a morning capture may only ever change the levels.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"

using namespace quorvane;

namespace {

void gammaFuzzCheck(bool ok) {
    if (!ok)
        std::abort();
}

void checkDocument(const GexDocument& d) {
    gammaFuzzCheck(!d.symbol.isEmpty() && gexSymbolFor(d.symbol) == d.symbol);
    int lastKind = -1;
    for (const RavozivGexLevel& l : d.levels) {
        gammaFuzzCheck(l.price > 0 && l.kind > lastKind && l.kind <= 8 && l.label == gexLevelLabel(l.kind));
        lastKind = l.kind;
    }
    for (const GexStrike& s : d.strikes)
        gammaFuzzCheck(s.strike > 0 && s.callOi == 0 && s.putOi == 0 && s.vanna == 0 && s.charm == 0);
    for (const GexPriorWindow& w : d.prior) {
        gammaFuzzCheck(w.windowMin > 0 && !w.strikes.isEmpty());
        for (const auto& p : w.strikes)
            gammaFuzzCheck(p.first > 0);
    }
    for (const GexMaxChange& m : d.maxChange)
        gammaFuzzCheck(m.windowMin > 0 && m.strike > 0);
    for (const GexPositioningStrike& s : d.positioning.strikes)
        gammaFuzzCheck(s.strike > 0);
    gammaFuzzCheck(d.positioning.scaleRatio >= 0);
    for (const QPointF& p : d.topStrikes)
        gammaFuzzCheck(p.x() > 0);
    gammaFuzzCheck(d.projection.note.isEmpty());
    gammaFuzzCheck(d.summary.hasTotalGex || d.summary.totalGex == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    GexCache cache;
    QString key;
    GexDocument d;
    const bool decoded = decodeGexDocument(body, d);
    if (decoded)
        checkDocument(d);
    gammaFuzzCheck(cache.applyGexBody(body, &key) == decoded);
    gammaFuzzCheck(decoded ? cache.gexLevelCache.size() == 1 && key == d.symbol : cache.gexLevelCache.isEmpty());

    // The morning capture for each family the fuzzer may name; only the levels ever change.
    for (const char* wanted : {"ES", "SPY", "BTC"}) {
        GexCache morning;
        const QString s = QString::fromLatin1(wanted);
        QDateTime at;
        const bool changed = morning.applyMorningCaptureBody(body, s, &at);
        gammaFuzzCheck(morning.gexStrikeCache.isEmpty() && morning.gexSummaryCache.isEmpty());
        gammaFuzzCheck(changed == morning.gexLevelCache.contains(s) && morning.gexLevelCache.size() <= 1);
        for (const RavozivGexLevel& l : morning.gexLevelCache.value(s))
            gammaFuzzCheck(l.price > 0 && l.kind >= 0 && l.kind <= 3);
    }
    gexSymbolFor(QString::fromUtf8(body.left(64)));
    return 0;
}
