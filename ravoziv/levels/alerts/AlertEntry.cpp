// Labels and summaries of alert rules; see AlertEntry.h.
#include "levels/alerts/AlertEntry.h"

#include "core/Translation.h"

#include "market/PriceText.h"

#include <QSet>

namespace quorvane {

namespace {

struct AeBookRow {
    const char* wire;
    const char* label;
    const char* shortLabel;
};

// Indexed by BookMetric; row 0 is None.
const AeBookRow kAeBookRows[] = {
    {"", QT_TR_NOOP("Price"), ""},
    {"gamma_regime", QT_TR_NOOP("Net gamma flips sign"), QT_TR_NOOP("net \u03b3 flips")},
    {"call_wall_move", QT_TR_NOOP("Call wall migrates"), QT_TR_NOOP("call wall moves")},
    {"put_wall_move", QT_TR_NOOP("Put wall migrates"), QT_TR_NOOP("put wall moves")},
    {"zero_gamma_move", QT_TR_NOOP("Zero-gamma level migrates"), QT_TR_NOOP("zero \u03b3 moves")},
    {"zero_dte_share", QT_TR_NOOP("0DTE share of the book"), ""}};

QString aePrice(double price, const QString& symbol) { return priceStrForSymbol(price, symbol); }

} // namespace

QString AlertEntry::opLabel(int op) {
    switch (op) {
    case Above:
        return QStringLiteral(">=");
    case Below:
        return QStringLiteral("<=");
    case CrossesUp:
        return QStringLiteral(QT_TR_NOOP("crosses \u2191"));
    case CrossesDown:
        return QStringLiteral(QT_TR_NOOP("crosses \u2193"));
    default:
        return QStringLiteral("?");
    }
}

QString AlertEntry::fieldLabel(int field) {
    switch (field) {
    case Rsi:
        return QStringLiteral("RSI(14)");
    case Vwap:
        return QStringLiteral("VWAP(5)");
    case Volume:
        return QStringLiteral("Volume");
    case Study:
        return QStringLiteral("Study");
    default:
        return QStringLiteral("Price");
    }
}

QString AlertEntry::bookMetricLabel(int metric) {
    if (metric >= 1 && metric <= 5)
        return QString::fromUtf8(kAeBookRows[metric].label);
    return QStringLiteral("Price");
}

const QStringList& AlertEntry::supportedTimeframes() {
    static const QStringList list = {QStringLiteral("1m"),  QStringLiteral("5m"), QStringLiteral("15m"),
                                     QStringLiteral("30m"), QStringLiteral("1h"), QStringLiteral("4h"),
                                     QStringLiteral("1D")};
    return list;
}

bool AlertEntry::usesBarSeries(const AlertEntry& e) {
    for (const Condition& c : e.conditions)
        if (c.field != Price)
            return true;
    return false;
}

AlertEntry::BookMetric AlertEntry::bookMetricFromWire(const QString& text) {
    const QString t = text.trimmed();
    for (int m = 1; m <= 5; ++m)
        if (t == QLatin1String(kAeBookRows[m].wire))
            return static_cast<BookMetric>(m);
    return None;
}

AlertEntry::Field AlertEntry::fieldFromString(const QString& text) {
    const QString t = text.toLower();
    if (t == QLatin1String("study"))
        return Study;
    if (t.startsWith(QLatin1String("rsi")))
        return Rsi;
    if (t.startsWith(QLatin1String("vwap")))
        return Vwap;
    if (t == QLatin1String("volume"))
        return Volume;
    return Price;
}

QString AlertEntry::bookOpLabel(const AlertEntry& e) {
    switch (e.bookMetric) {
    case GammaRegime:
    case CallWallMove:
    case PutWallMove:
    case ZeroGammaMove:
        return QString::fromUtf8(kAeBookRows[e.bookMetric].shortLabel);
    case ZeroDteShare:
        return QStringLiteral("0DTE %1").arg(opLabel(e.op));
    default:
        return opLabel(e.op);
    }
}

QString AlertEntry::shownOpLabel(int op) {
    return op == CrossesUp || op == CrossesDown ? tr_(opLabel(op)) : opLabel(op);
}

QString AlertEntry::shownBookOpLabel(const AlertEntry& e) {
    switch (e.bookMetric) {
    case GammaRegime:
    case CallWallMove:
    case PutWallMove:
    case ZeroGammaMove:
        return tr_(bookOpLabel(e));
    case ZeroDteShare:
        return QStringLiteral("0DTE %1").arg(shownOpLabel(e.op));
    default:
        return shownOpLabel(e.op);
    }
}

QString AlertEntry::bookThresholdText(const AlertEntry& e) {
    switch (e.bookMetric) {
    case GammaRegime:
        return QStringLiteral("\u2014");
    case CallWallMove:
    case PutWallMove:
    case ZeroGammaMove:
        return QStringLiteral(">= %1 pts").arg(aePrice(e.threshold, e.symbol));
    case ZeroDteShare:
        return QStringLiteral("%1%").arg(QString::number(e.threshold, 'f', 1));
    default:
        return aePrice(e.threshold, e.symbol);
    }
}

QString AlertEntry::ruleSummary(const AlertEntry& e) {
    if (e.bookMetric == GammaRegime)
        return QStringLiteral("%1 %2").arg(e.symbol, bookOpLabel(e));
    if (e.bookMetric != None)
        return QStringLiteral("%1 %2 %3").arg(e.symbol, bookOpLabel(e), bookThresholdText(e));
    if (!e.conditions.isEmpty())
        return QStringLiteral("%1 rule (%2 cond)").arg(e.symbol).arg(e.conditions.size());
    return QStringLiteral("%1 %2 %3").arg(e.symbol, opLabel(e.op), aePrice(e.threshold, e.symbol));
}

QString AlertEntry::bookRuleDescription(const AlertEntry& e) {
    if (e.bookMetric == None)
        return QString();
    const QString s = e.symbol.isEmpty() ? tr_("this symbol") : e.symbol;
    QString first;
    switch (e.bookMetric) {
    case GammaRegime:
        first = tr_("Fires when net dealer gamma on %1 changes sign \u2014 positive to negative or back.").arg(s);
        break;
    case CallWallMove:
    case PutWallMove:
    case ZeroGammaMove: {
        const char* what = e.bookMetric == CallWallMove  ? QT_TR_NOOP("call wall")
                           : e.bookMetric == PutWallMove ? QT_TR_NOOP("put wall")
                                                         : QT_TR_NOOP("zero-gamma level");
        first = tr_("Fires when the %1 %2 moves at least %3 points from where it last was.")
                    .arg(s, tr_(what), aePrice(e.threshold, e.symbol));
        break;
    }
    case ZeroDteShare:
        first = tr_("Fires when the 0DTE share of the %1 book crosses %2 %3.")
                    .arg(s, bookThresholdText(e), e.op == Below ? tr_("downward") : tr_("upward"));
        break;
    default:
        break;
    }
    return first + tr_("\n\nI only fire once the new reading has held across %1 consecutive gamma updates \u2014 one "
                       "cycle of movement is usually the model breathing, not the book moving. The fired row "
                       "carries the actual before and after figures.\n\nIf the gamma data is more than %2 minutes "
                       "old I hold instead of firing: an alert about walls that are no longer being published is "
                       "worse than no alert.")
                       .arg(2)
                       .arg(5);
}

QString AlertEntry::basisLabel(const AlertEntry& e) {
    if (e.bookMetric != None)
        return QStringLiteral(QT_TR_NOOP("dealer book"));
    if (usesBarSeries(e))
        return e.timeframe.isEmpty() ? QStringLiteral("1D") : e.timeframe;
    return QStringLiteral(QT_TR_NOOP("last price"));
}

bool alertIntradaySeriesAvailable(const QString& symbol) {
    static const QSet<QString> without = {QStringLiteral("DXY"), QStringLiteral("10Y"), QStringLiteral("GLD"),
                                          QStringLiteral("WTI")};
    return !without.contains(symbol.trimmed().toUpper());
}

} // namespace quorvane
