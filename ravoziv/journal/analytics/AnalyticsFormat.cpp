// See AnalyticsFormat.h.
#include "journal/analytics/AnalyticsFormat.h"

#include "core/numtext.h"
#include "render/dense.h"

#include <QLocale>

#include <cmath>

namespace quorvane {

QString fmtSignedCompact(double v) {
    return numtext::signedFigure(v, dense::fmtCompactDollars(std::fabs(v)));
}

QString fmtSignedCompact(const MoneyByCurrency& v) {
    // The compact dollar text of a size, less its "$": the currency goes in front of it.
    return numtext::money(v, [](double size) {
        const QString text = dense::fmtCompactDollars(size);
        return text.startsWith(QLatin1Char('$')) ? text.mid(1) : text;
    });
}

QString fmtSignedWhole(double v) {
    if (std::abs(v) >= 100000)
        return fmtSignedCompact(v);
    // Under half a dollar reads "$0", with no sign of a gain or a loss that does not show.
    return numtext::dollars(numtext::signedFigure(v, QLocale().toString(std::llround(std::abs(v)))));
}

QString fmtSignedWhole(const MoneyByCurrency& v) {
    // Each part's size as fmtSignedWhole writes it, less its sign and "$": the sign and the
    // currency go in front of it.
    return numtext::money(v, [](double size) {
        QString text = fmtSignedWhole(size);
        if (text.startsWith(QLatin1Char('+')))
            text.remove(0, 1);
        return text.startsWith(QLatin1Char('$')) ? text.mid(1) : text;
    });
}

QString fmtR(double r) {
    if (std::isnan(r))
        return QStringLiteral("—");
    return numtext::leftToRight(numtext::signedFixed(r, 2) + QLatin1Char('R'));
}

ProfitFactorText fmtProfitFactor(const QMap<QString, double>& byCurrency) {
    ProfitFactorText out;
    QStringList parts;
    bool allUp = true, allDown = true;
    for (auto it = byCurrency.cbegin(); it != byCurrency.cend(); ++it) {
        const double pf = it.value();
        if (std::isnan(pf))
            continue;
        const QString ratio = std::isinf(pf) ? QStringLiteral("\u221e") : numtext::number(pf, 'f', 2);
        parts << (byCurrency.size() == 1 ? ratio : numtext::money(QString(), it.key()).trimmed() + QLatin1Char(' ') + ratio);
        allUp = allUp && pf >= 1;
        allDown = allDown && pf < 1;
    }
    if (parts.isEmpty())
        return out;
    out.text = parts.join(QStringLiteral(" \u00b7 "));
    out.leaning = allUp ? 1 : allDown ? -1 : 0;
    return out;
}

MistakesCost computeMistakesCost(const QList<RoundTripTrade>& trades, const QSet<int>& mistakeTagIds) {
    MistakesCost m;
    double running = 0;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs <= 0)
            continue;
        bool mistake = false;
        for (const int id : t.tagIds)
            if (mistakeTagIds.contains(id)) {
                mistake = true;
                break;
            }
        if (mistake) {
            m.cost = journalMoney(m.cost + t.netPnl);
            m.costMoney.add(tripNetMoney(t));
            ++m.count;
        } else {
            running = journalMoney(running + tripNetMoney(t).dollars);
        }
        m.exMistakesCurve << running;
    }
    return m;
}

} // namespace quorvane
