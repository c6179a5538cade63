/*
 * Turns a contract symbol into its root, reads the typed fee schedule into a map keyed by such
 * roots, and picks a fill's fee from the two. A usable reported fee wins over the schedule, and
 * with neither the result is the default: fee 0, source 0.
 */
#include "trading/store/commission.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

namespace quorvane {

QString commissionRootFor(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    static const QString months = QStringLiteral("FGHJKMNQUVXZ");
    for (int digits = 2; digits >= 1; --digits) {
        const int monthAt = static_cast<int>(s.size()) - digits - 1;
        // At least one character must remain as the root. ESZ25 matches with two digits at Z; ESZ5
        // fails there, since Z5 is not all digits, and matches with one.
        if (monthAt < 1)
            continue;
        bool allDigits = true;
        for (int i = monthAt + 1; i < s.size(); ++i)
            allDigits = allDigits && s.at(i).isDigit();
        if (allDigits && months.contains(s.at(monthAt)))
            return s.left(monthAt);
    }
    return s;
}

QHash<QString, double> parseCommissionSchedule(const QString& text) {
    QHash<QString, double> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        qsizetype sep = line.indexOf(QLatin1Char('='));
        if (sep < 0)
            sep = line.indexOf(QLatin1Char(':'));
        if (sep <= 0)
            continue;
        const QString root = line.left(sep).trimmed().toUpper();
        bool ok = false;
        const double fee = line.mid(sep + 1).trimmed().toDouble(&ok);
        if (root.isEmpty() || !ok || !std::isfinite(fee) || fee < 0)
            continue;
        out.insert(root, fee);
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
    // A reported fee covers the whole fill and loses its sign, while a schedule fee is per
    // contract: 2.25 for 3 contracts books 6.75.
    if (reported && std::isfinite(fee))
        return {std::fabs(fee), 1};
    const auto it = schedule.constFind(commissionRootFor(symbol));
    if (it != schedule.constEnd())
        return {it.value() * qty, 2};
    return {};
}

} // namespace quorvane
