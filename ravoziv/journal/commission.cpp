#include "journal/commission.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

namespace quorvane {

namespace {

bool commissionIsMonth(QChar c) { return QStringLiteral("FGHJKMNQUVXZ").contains(c); }

bool commissionIsDigit(QChar c) { return c.isDigit(); }

} // namespace

QString commissionRootFor(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.size() <= 2)
        return s;
    for (qsizetype i = s.size() - 2; i >= 1; --i) {
        const qsizetype len = s.size() - i;
        if (len < 2 || len > 3 || !commissionIsMonth(s.at(i)))
            continue;
        bool digits = true;
        for (qsizetype k = i + 1; k < s.size(); ++k)
            digits = digits && commissionIsDigit(s.at(k));
        if (digits)
            return s.left(i);
    }
    return s;
}

QString fillTradedRoot(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    const qsizetype n = s.size();
    if (n > 3 && commissionIsDigit(s.at(n - 1)) && commissionIsDigit(s.at(n - 2)) && commissionIsMonth(s.at(n - 3)))
        return s.left(n - 3);
    if (n >= 3 && commissionIsDigit(s.at(n - 1)) && commissionIsMonth(s.at(n - 2)))
        return s.left(n - 2);
    return s;
}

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
        bool ok = false;
        const double rate = line.mid(sep + 1).trimmed().toDouble(&ok);
        if (root.isEmpty() || !ok || !std::isfinite(rate) || rate < 0)
            continue;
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
    if (reported && std::isfinite(fee))
        return {std::fabs(fee), static_cast<int>(FeeSource::Reported)};
    const auto it = schedule.constFind(commissionRootFor(symbol));
    if (it != schedule.constEnd())
        return {it.value() * qty, static_cast<int>(FeeSource::Estimated)};
    return {};
}

} // namespace quorvane
