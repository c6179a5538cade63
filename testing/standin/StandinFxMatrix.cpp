// "/api/panels/fx-matrix": the G8 currencies' day moves against each other. Each currency has a
// drifting level against a common basket and a cell is base minus quote, so the matrix is
// consistent (antisymmetric, zero diagonal); one cross has no print (null). Strengths are the
// mean of a currency's row, in percent, ranked from the strongest.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <array>

namespace quorvane::standin {

namespace {

const char* const kFxCodes[] = {"USD", "EUR", "JPY", "GBP", "CHF", "CAD", "AUD", "NZD"};
constexpr int kFxCount = int(std::size(kFxCodes));
// The cross without a print today.
constexpr int kFxNullBase = 7;  // NZD
constexpr int kFxNullQuote = 4; // CHF

} // namespace

QByteArray fxMatrixJson(const DocumentClock& clock) {
    std::array<double, kFxCount> level{};
    for (int i = 0; i < kFxCount; ++i)
        level[size_t(i)] = 0.55 * docnoise::drift(clock.seed, docnoise::keyOf(kFxCodes[i]), clock.nowMs);
    QJsonArray cells;
    std::array<double, kFxCount> sum{};
    std::array<int, kFxCount> count{};
    const uint64_t minute = uint64_t(clock.nowMs / 60000);
    for (int b = 0; b < kFxCount; ++b)
        for (int q = 0; q < kFxCount; ++q) {
            QJsonObject cell{{QStringLiteral("base"), QString::fromLatin1(kFxCodes[b])},
                             {QStringLiteral("quote"), QString::fromLatin1(kFxCodes[q])}};
            if (b == kFxNullBase && q == kFxNullQuote) {
                cell.insert(QStringLiteral("change_pct"), QJsonValue::Null);
            } else {
                // A little noise on each cross: the quotes are not all taken at one instant.
                const double noise =
                    b == q ? 0.0 : 0.03 * (docnoise::unit(clock.seed, uint64_t(b * 16 + q), minute) - 0.5);
                const double change = b == q ? 0.0 : level[size_t(b)] - level[size_t(q)] + noise;
                cell.insert(QStringLiteral("change_pct"), docnoise::rounded(change, 4));
                if (b != q) {
                    sum[size_t(b)] += change;
                    ++count[size_t(b)];
                }
            }
            cells.append(cell);
        }
    std::array<int, kFxCount> order{};
    for (int i = 0; i < kFxCount; ++i)
        order[size_t(i)] = i;
    const auto strength = [&](int i) { return count[size_t(i)] ? sum[size_t(i)] / count[size_t(i)] : 0.0; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return strength(a) > strength(b); });
    QJsonArray strengths;
    for (int i = 0; i < kFxCount; ++i)
        strengths.append(
            QJsonObject{{QStringLiteral("currency"), QString::fromLatin1(kFxCodes[i])},
                        {QStringLiteral("strength"), docnoise::rounded(strength(i), 4)},
                        {QStringLiteral("rank"), int(std::find(order.begin(), order.end(), i) - order.begin()) + 1}});
    const QJsonObject root{{QStringLiteral("window_label"), QStringLiteral("1D")},
                           {QStringLiteral("strengths"), strengths},
                           {QStringLiteral("cells"), cells},
                           {QStringLiteral("as_of_ms"), double(clock.nowMs)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
