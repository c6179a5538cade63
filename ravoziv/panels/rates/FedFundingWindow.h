// Overnight money-market rates inside their 1st-99th percentile band with volumes, the
// tri-party repo rate and the central bank's SOMA holdings with their weekly and quarterly
// change: how tight funding is and how fast the balance sheet runs off. Asks every 15 minutes,
// shown or not; a fixing more than three days old says AS OF its date.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FedFundingWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Rate {
        QString label;
        double rate = 0;
        bool hasRate = false;
        double p1 = 0;
        double p99 = 0;
        bool hasBand = false;
        double volumeBillions = 0;
        bool hasVolume = false;
    };
    struct Soma {
        double totalB = 0;
        double treasuryB = 0;
        double mbsB = 0;
        double weekChangeB = 0;
        bool hasWeekChange = false;
        double quarterChangeB = 0;
        bool hasQuarterChange = false;
        QString asOf;
    };

    static constexpr const char* kPath = "/api/panels/fed-funding";

    FedFundingWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Rate>& rates() const { return m_rates; }
    bool hasSoma() const { return m_hasSoma; }
    const Soma& soma() const { return m_soma; }
    bool hasRepoTriRate() const { return m_hasRepoTriRate; }
    double repoTriRate() const { return m_repoTriRate; }
    const QString& latestDate() const { return m_latestDate; }
    const QString& statusText() const { return m_statusText; }
    const QString& errorText() const { return m_errorText; }

    // Where the fixing sits in its band, 0 to 100 (clamped), and whether it is in the upper
    // half; nothing without a rate or a band of positive width.
    struct BandPosition {
        bool shown = false;
        int percent = 0;
        bool upperHalf = false;
    };
    static BandPosition bandPosition(const Rate& rate);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Rate> m_rates;
    bool m_hasSoma = false;
    Soma m_soma;
    double m_repoTriRate = 0;
    bool m_hasRepoTriRate = false;
    QString m_repoTriDate;
    QString m_latestDate;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
};

} // namespace quorvane
