// One alert rule and the one place where a rule is classified, labelled and summarised. A rule
// is a price rule (no book metric, no conditions: the last trade price against the threshold),
// an indicator rule (conditions on a bar timeframe, joined left to right) or a dealer-book rule
// (a gamma-book metric against the threshold). The kinds of condition and book metric are the
// records of AlertConditions.h, which these labels read. Every function here depends on its
// arguments alone and may run on any thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace quorvane {

struct AlertEntry {
    enum Op : int32_t { Above = 0, Below = 1, CrossesUp = 2, CrossesDown = 3 };
    enum Field : int32_t { Price = 0, Rsi = 1, Vwap = 2, Volume = 3, Study = 4 };
    enum BookMetric : int32_t {
        None = 0,
        GammaRegime = 1,
        CallWallMove = 2,
        PutWallMove = 3,
        ZeroGammaMove = 4,
        ZeroDteShare = 5
    };
    enum Combine : int32_t { And = 0, Or = 1 };

    struct Condition {
        Field field = Price;
        Op op = Above;
        double value = 0;
        Combine comb = And;
        QString studyTypeId;
        int32_t studyOutput = 0;
        QString studyLabel;
        bool operator==(const Condition&) const = default;
    };

    QString id;
    QString symbol;
    Op op = Above;
    double threshold = 0;
    bool armed = true;
    bool fired = false;
    int64_t firedAtMs = 0;
    double firedPrice = 0;
    QDateTime created;
    QString note;
    BookMetric bookMetric = None;
    QString firedDetail;
    int32_t cooldownSecs = 0;
    int64_t nextEligibleMs = 0;
    QVector<Condition> conditions;
    QString timeframe = QStringLiteral("1D");
    // When the rule last became able to fire (added, armed, reset, edited, the end of a snooze),
    // in ms since the epoch; 0 when unknown. A print traded before it never fires the rule.
    int64_t armedSinceMs = 0;

    bool operator==(const AlertEntry&) const = default;

    static QString opLabel(int op);
    // The label as shown: its words in the trader's language, the signs as they are.
    static QString shownOpLabel(int op);
    static QString fieldLabel(int field);
    static QString bookMetricLabel(int metric);
    static QString dailyTimeframe() { return QStringLiteral("1D"); }
    static const QStringList& supportedTimeframes();
    static bool isBookAlert(const AlertEntry& e) { return e.bookMetric != None; }
    static bool usesBarSeries(const AlertEntry& e);
    static BookMetric bookMetricFromWire(const QString& text);
    static Field fieldFromString(const QString& text);
    static QString bookOpLabel(const AlertEntry& e);
    static QString shownBookOpLabel(const AlertEntry& e);
    static QString bookThresholdText(const AlertEntry& e);
    static QString ruleSummary(const AlertEntry& e);
    static QString bookRuleDescription(const AlertEntry& e);
    static QString basisLabel(const AlertEntry& e);
};

// False for the symbols without an intraday bar series ("DXY", "10Y", "GLD", "WTI").
bool alertIntradaySeriesAvailable(const QString& symbol);

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::AlertEntry)
