// The analyst consensus of the linked equity: strong buy to strong sell counts, the mean, high
// and low price targets with the upside to the last price, a thin bar of the consensus three
// months earlier, and the recent rating changes by firm, newest first. Equities only.
#pragma once

#include <QList>
#include <QString>

#include "render/PerfPanel.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class AnalystRatingsWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Change {
        QString firm;
        QString action;
        QString fromRating;
        QString toRating;
        QString date;
        double priceTargetPrior = 0;
        double priceTargetNew = 0;
        bool hasPriceTargetPrior = false;
        bool hasPriceTargetNew = false;
    };
    struct TrendPeriod {
        QString period;
        int strongBuy = 0, buy = 0, hold = 0, sell = 0, strongSell = 0;
        int total() const { return strongBuy + buy + hold + sell + strongSell; }
    };

    static constexpr const char* kPath = "/api/panels/analyst-ratings";

    AnalystRatingsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QString& status() const { return m_status; }
    bool live() const { return m_live; }
    const QList<Change>& changes() const { return m_changes; }
    const QList<TrendPeriod>& trend() const { return m_trend; }
    int analysts() const { return m_strongBuy + m_buy + m_hold + m_sell + m_strongSell; }
    // False when the reply sent none of the five counts as a count: its consensus is not known.
    bool countsKnown() const { return m_countsKnown; }
    // The short form of a rating ("STRONGBUY" reads "Str Buy"); any other word through ratingWord.
    static QString ratingShort(const QString& rating);
    // A rating word outside the short forms in the trader's language where it has a row (its key
    // the word followed by kRatingSense: "OUTPERFORM (analyst rating)"); any other text as it is.
    static QString ratingWord(const QString& rating);
    static constexpr const char* kRatingSense = " (analyst rating)";
    // The key of the rating change's pattern: "%1→%2 (rating change)".
    static constexpr const char* kRatingChangeSense = " (rating change)";

public slots:
    void setSymbol(const QString& symbol);
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    QString m_status = QStringLiteral("No symbol");
    int m_strongBuy = 0, m_buy = 0, m_hold = 0, m_sell = 0, m_strongSell = 0;
    double m_targetMean = 0, m_targetHigh = 0, m_targetLow = 0, m_lastPrice = 0;
    bool m_hasTargetMean = false, m_hasLastPrice = false, m_countsKnown = false;
    QList<Change> m_changes;
    QList<TrendPeriod> m_trend;
    bool m_live = false;
};

} // namespace quorvane
