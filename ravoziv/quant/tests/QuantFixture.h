// The committed bar fixtures and the reference figures worked from them in Python, for the
// quant tests: bars by symbol, the goldens as JSON, and a relative comparison.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cmath>
#include <vector>

#include "quorvane_engine.h"

namespace quanttest {

inline QMap<QString, std::vector<QuorvaneBar>> fixtureBars(const char* name = "pair_legs.csv") {
    QMap<QString, std::vector<QuorvaneBar>> out;
    QFile f(QStringLiteral(QUANT_REFERENCE_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    f.readLine();
    while (!f.atEnd()) {
        const QList<QByteArray> cells = f.readLine().trimmed().split(',');
        if (cells.size() < 7)
            continue;
        QuorvaneBar b{};
        b.time = cells[1].toLongLong();
        b.open = cells[2].toDouble();
        b.high = cells[3].toDouble();
        b.low = cells[4].toDouble();
        b.close = cells[5].toDouble();
        b.volume = cells[6].toDouble();
        out[QString::fromLatin1(cells[0])].push_back(b);
    }
    return out;
}

inline QJsonObject goldens() {
    QFile f(QStringLiteral(QUANT_REFERENCE_DIR "/quant_goldens.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline ::testing::AssertionResult near(double actual, double expected, double rel = 1e-9) {
    const double tol = std::max(rel * std::abs(expected), 1e-15);
    if (std::abs(actual - expected) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " vs " << expected << " (tolerance " << tol << ")";
}

inline void expectSeries(const std::vector<double>& actual, const QJsonValue& expected, const char* what) {
    const QJsonArray e = expected.toArray();
    ASSERT_EQ(actual.size(), std::size_t(e.size())) << what;
    for (qsizetype i = 0; i < e.size(); ++i)
        EXPECT_TRUE(near(actual[std::size_t(i)], e[i].toDouble())) << what << "[" << i << "]";
}

} // namespace quanttest
