/*
 * Turns the schedule text into a table of rates by root, and picks a fill's fee from what was
 * reported or from that table. Roots are upper-cased on both sides, but only the symbol being
 * looked up loses its contract tail, so a schedule line must name the bare root to match. Nothing
 * is cached between calls.
 */
#include "journal/commission.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

#include "core/TypedFigure.h"
#include "market/FuturesMonthCodes.h"

namespace quorvane {

QString commissionRootFor(const QString& symbol) { return withoutContractTail(symbol.trimmed().toUpper()); }

QString fillTradedRoot(const QString& symbol) { return commissionRootFor(symbol); }

QHash<QString, double> parseCommissionSchedule(const QString& text) {
    QHash<QString, double> out;
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        qsizetype sep = line.indexOf(QLatin1Char('='));
        if (sep < 0)
            sep = line.indexOf(QLatin1Char(':'));
        if (sep <= 0)
            continue;
        const QString root = line.left(sep).trimmed().toUpper();
        // A fee typed with a decimal comma ("2,50") is that fee. Read the same in every interface
        // language, since the text is read at each fill: a lone mark is the decimal mark.
        bool ok = false;
        const double rate = readTypedFigure(line.mid(sep + 1), QLatin1Char(','), 6).text.toDouble(&ok);
        if (root.isEmpty() || !ok || !std::isfinite(rate) || rate < 0)
            continue;
        // A typed "-0" passes the test for negative rates, so zero is stored anew without its
        // sign.
        out.insert(root, rate == 0 ? 0.0 : rate);
    }
    return out;
}

QHash<QString, double> loadCommissionSchedule() {
    return parseCommissionSchedule(QSettings().value(QStringLiteral("risk/commission_schedule")).toString());
}

ResolvedFee resolveFillFee(const QString& symbol, int qty, bool reported, double fee,
                           const QHash<QString, double>& schedule) {
    if (qty < 1)
        return {};
    // A reported fee wins over the schedule and covers the whole fill, so it is not multiplied by
    // quantity. Its sign is dropped: -4.50 is booked as 4.50.
    if (reported && std::isfinite(fee))
        return {std::fabs(fee), static_cast<int>(FeeSource::Reported)};
    const auto it = schedule.constFind(commissionRootFor(symbol));
    // The rate is per contract: 3 contracts at 2.25 give 6.75.
    if (it != schedule.constEnd())
        return {it.value() * qty, static_cast<int>(FeeSource::Estimated)};
    return {};
}

} // namespace quorvane
