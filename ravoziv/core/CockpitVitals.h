// The trader's own habits fitted from the journal's round trips and the session log, and the
// short lines that say when a fresh entry departs from them. Pure: no state, no widgets, no
// threads; the window gathers the inputs and shows what comes back.
#pragma once

#include "core/SessionEventLog.h"
#include "market/JournalRecords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

namespace quorvane {

struct VitalsTrip {
    QString symbol;
    qint64 openMs = 0;
    qint64 closeMs = 0; // 0 while open
    double qty = 0;
    double netPnl = 0;
    QDate day;
};

struct VitalsInputs {
    QList<VitalsTrip> history;
    QList<VitalsTrip> today;
    qsizetype focusIndex = -1;
};

struct VitalsSize {
    int samples = 0;
    double medianQty = 0;
    int lossSamples = 0;
    double medianQtyAfterLoss = 0;
};

struct VitalsBaseline {
    int sessions = 0;
    int trades = 0;
    int gaps = 0;
    double medianGapMin = 0;
    QHash<QString, VitalsSize> sizes;
};

struct VitalsTape {
    QHash<QString, QList<qint64>> fills;
    QHash<QString, QList<qint64>> moves;
};

struct VitalsMoveBaseline {
    int samples = 0;
    int p90 = -1; // -1 until there are enough samples
};

// The thresholds below which nothing is ever stated.
inline constexpr int kVitalsMinSessions = 5;
inline constexpr int kVitalsMinTrades = 30;
inline constexpr int kVitalsMinGaps = 20;
inline constexpr int kVitalsMinSizeSamples = 10;
inline constexpr int kVitalsMinLossSamples = 5;
inline constexpr int kVitalsMinMoveSamples = 30;

// The lines' texts in the trader's language. A line with a count asks `count` for the form of
// that count (placeholders left for the caller); a translator of texts alone reads the English
// plural's text for it, as the checks that hand it an English or a fixed table do.
struct VitalsTranslator {
    using Text = std::function<QString(const QString&)>;
    using Count = std::function<QString(const char* one, const char* other, qint64 count)>;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, VitalsTranslator> && std::is_invocable_r_v<QString, F, const QString&>)
        VitalsTranslator(F f)
        : text(std::move(f)) {} // NOLINT: a plain translator stands for one
    VitalsTranslator(Text t, Count c) : text(std::move(t)), count(std::move(c)) {}
    QString operator()(const QString& english) const { return text(english); }
    QString trCount(const char* one, const char* other, qint64 n) const {
        return count ? count(one, other, n) : text(QString::fromUtf8(other));
    }
    Text text;
    Count count;
};
using VitalsDayOf = std::function<QDate(qint64)>;

bool vitalsJudged(const RoundTripTrade& trade);
VitalsTrip vitalsTripFrom(const RoundTripTrade& trade, const QDate& day);
VitalsInputs vitalsInputsFrom(const QList<RoundTripTrade>& trades, qint64 focusTradeId, qint64 dayStartMs,
                              const QDate& today, const VitalsDayOf& dayOf, bool withHistory);
VitalsBaseline fitVitalsBaseline(const QList<VitalsTrip>& history);
QList<QString> vitalsFacts(const VitalsBaseline& baseline, const QList<VitalsTrip>& today, qint64 index, bool checkPace,
                           const VitalsTranslator& tr);
// The fills and order moves by hand the session log saw, per upper-cased symbol.
VitalsTape vitalsTapeFromEvents(const QList<SessionEvent>& events);
VitalsMoveBaseline fitVitalsMoves(const QList<VitalsTrip>& history, VitalsTape tape);
QString vitalsMoveFact(const VitalsMoveBaseline& baseline, const QString& symbol, int moves,
                       const VitalsTranslator& tr);

namespace vitals_detail {
double median(QList<double> values);
QString num(double x);
} // namespace vitals_detail

} // namespace quorvane
