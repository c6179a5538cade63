// Labels and summaries of alert rules; see AlertEntry.h.
#include "levels/alerts/AlertEntry.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "levels/alerts/AlertConditions.h"
#include "market/PriceText.h"

#include <QSet>

namespace quorvane {

namespace {

using alertconditions::BookChange;
using alertconditions::BookKind;

// Every threshold shown as a price goes through here, so the same rule reads alike in its summary,
// its threshold column and its description.
QString aePrice(double price, const QString& symbol) { return priceStrForSymbol(price, symbol); }

} // namespace

QString AlertEntry::opLabel(int op) {
    const alertconditions::OpKind* k = alertconditions::findOpKind(op);
    // The labels hold UTF-8 arrows, hence fromUtf8. An unknown operator shows as "?", whereas an
    // unknown field takes Price's label in fieldLabel.
    return k ? QString::fromUtf8(k->label) : QStringLiteral("?");
}

QString AlertEntry::fieldLabel(int field) { return QString::fromUtf8(alertconditions::fieldKind(field).label); }

// None has no record, so it is labelled "Price", as is a number outside the enum.
QString AlertEntry::bookMetricLabel(int metric) {
    const BookKind* k = alertconditions::findBookKind(metric);
    return k ? QString::fromUtf8(k->label) : QStringLiteral("Price");
}

const QStringList& AlertEntry::supportedTimeframes() {
    // Built once on first use and kept for the whole run, so the returned reference stays valid;
    // initialising a local static is thread-safe.
    static const QStringList list = {QStringLiteral("1m"),  QStringLiteral("5m"), QStringLiteral("15m"),
                                     QStringLiteral("30m"), QStringLiteral("1h"), QStringLiteral("4h"),
                                     QStringLiteral("1D")};
    return list;
}

// One condition on anything but Price is enough. A rule without conditions, or with Price
// conditions alone, needs no bars.
bool AlertEntry::usesBarSeries(const AlertEntry& e) {
    for (const Condition& c : e.conditions)
        if (c.field != Price)
            return true;
    return false;
}

AlertEntry::BookMetric AlertEntry::bookMetricFromWire(const QString& text) {
    const BookKind* k = alertconditions::bookKindOfWire(text);
    // An unknown text becomes None, and isBookAlert then no longer counts the rule as a
    // dealer-book rule.
    return k ? k->metric : None;
}

AlertEntry::Field AlertEntry::fieldFromString(const QString& text) {
    return alertconditions::fieldKindOfWire(text).field;
}

QString AlertEntry::bookOpLabel(const AlertEntry& e) {
    const BookKind* k = alertconditions::findBookKind(e.bookMetric);
    if (!k)
        return opLabel(e.op);
    // For a crossing the record holds just a prefix, giving "0DTE crosses ↑". Flips and moves have
    // their whole label there and leave e.op out.
    if (k->change == BookChange::Crosses)
        return QStringLiteral("%1 %2").arg(QString::fromUtf8(k->opLabel), opLabel(e.op));
    return QString::fromUtf8(k->opLabel);
}

QString AlertEntry::shownOpLabel(int op) {
    // Only the crossing labels contain words to translate; ">=", "<=" and "?" pass unchanged.
    return op == CrossesUp || op == CrossesDown ? tr_(opLabel(op)) : opLabel(op);
}

QString AlertEntry::shownBookOpLabel(const AlertEntry& e) {
    const BookKind* k = alertconditions::findBookKind(e.bookMetric);
    if (!k)
        return shownOpLabel(e.op);
    // The direction is translated before joining, because the catalog marks "crosses ↑" and not
    // the joined "0DTE crosses ↑".
    if (k->change == BookChange::Crosses)
        return QStringLiteral("%1 %2").arg(QString::fromUtf8(k->opLabel), shownOpLabel(e.op));
    // For a flip or a move bookOpLabel returns the marked text itself, so it can serve as the
    // translation key.
    return tr_(bookOpLabel(e));
}

QString AlertEntry::bookThresholdText(const AlertEntry& e) {
    const BookKind* k = alertconditions::findBookKind(e.bookMetric);
    if (!k)
        return aePrice(e.threshold, e.symbol);
    switch (k->change) {
    case BookChange::SignFlip:
        return QStringLiteral("\u2014");
    case BookChange::MovesBy:
        return QStringLiteral(">= %1 pts").arg(aePrice(e.threshold, e.symbol));
    case BookChange::Crosses:
        break;
    }
    // The threshold is already in percent and is not scaled: 40 means 40 percent, not 0.4.
    return QStringLiteral("%1%").arg(numtext::number(e.threshold, 'f', 1));
}

QString AlertEntry::ruleSummary(const AlertEntry& e) {
    // The book metric is tested first, then the conditions, then the plain price, so a rule
    // carrying both a metric and conditions is summarised by its metric.
    const BookKind* k = alertconditions::findBookKind(e.bookMetric);
    // A sign flip has no threshold; without this case its summary would end in the dash that
    // bookThresholdText gives.
    if (k && !k->takesThreshold)
        return QStringLiteral("%1 %2").arg(e.symbol, bookOpLabel(e));
    if (k)
        return QStringLiteral("%1 %2 %3").arg(e.symbol, bookOpLabel(e), bookThresholdText(e));
    // Conditions are counted, not spelled out: two of them on ES read "ES rule (2 cond)".
    if (!e.conditions.isEmpty())
        return QStringLiteral("%1 rule (%2 cond)").arg(e.symbol, QString::number(e.conditions.size()));
    return QStringLiteral("%1 %2 %3").arg(e.symbol, opLabel(e.op), aePrice(e.threshold, e.symbol));
}

QString AlertEntry::bookRuleDescription(const AlertEntry& e) {
    const BookKind* k = alertconditions::findBookKind(e.bookMetric);
    if (!k)
        return QString();
    const QString s = e.symbol.isEmpty() ? tr_("this symbol") : e.symbol;
    QString first;
    // Translated before the figures go in, since the text with its placeholders is the key.
    const QString description = tr_(k->description);
    switch (k->change) {
    case BookChange::SignFlip:
        first = description.arg(s);
        break;
    case BookChange::MovesBy:
        first = description.arg(s, tr_(k->described), aePrice(e.threshold, e.symbol));
        break;
    case BookChange::Crosses:
        // The arguments go in through one arg call, which replaces them in a single pass; the
        // percent sign inside the threshold text is therefore not taken for a placeholder.
        first = description.arg(s, bookThresholdText(e), e.op == Below ? tr_("downward") : tr_("upward"));
        break;
    }
    // Both counts are said with their noun's form (the Arabic dual for the two updates).
    return first + tr_("\n\nI only fire once the new reading has held across %1 \u2014 one cycle of movement is usually "
                       "the model breathing, not the book moving. The fired row carries the actual before and after "
                       "figures.\n\nIf the gamma data is more than %2 old I hold instead of firing: an alert about "
                       "walls that are no longer being published is worse than no alert.")
                       .arg(trCountArg("%1 consecutive gamma update", "%1 consecutive gamma updates", 2),
                            trCountArg("1 minute", "%1 minutes", 5));
}

QString AlertEntry::basisLabel(const AlertEntry& e) {
    // Same precedence as ruleSummary. The two fixed texts come back untranslated, only marked for
    // translation.
    if (e.bookMetric != None)
        return QStringLiteral(QT_TR_NOOP("dealer book"));
    // A rule whose conditions all watch Price falls through to "last price", even with a timeframe
    // set.
    if (usesBarSeries(e))
        return e.timeframe.isEmpty() ? QStringLiteral("1D") : e.timeframe;
    return QStringLiteral(QT_TR_NOOP("last price"));
}

bool alertIntradaySeriesAvailable(const QString& symbol) {
    static const QSet<QString> without = {QStringLiteral("DXY"), QStringLiteral("10Y"), QStringLiteral("GLD"),
                                          QStringLiteral("WTI")};
    // The symbol is trimmed and upper-cased, so " gld " is caught, but it must match whole; any
    // symbol not in the set counts as having a series.
    return !without.contains(symbol.trimmed().toUpper());
}

} // namespace quorvane
