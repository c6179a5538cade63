// The funding rate of twelve major coins' USDT perpetual swaps, read from OKX's public
// interface on the trader's own connection: the 8-hour rate with a magnitude bar, its yearly
// pace, one column per venue, the last price and a countdown to the next funding, and from the
// mean rate which side of the market is crowded. A plain widget that paints itself whole.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FlashTable.h"
#include "render/dense.h"

class QTimer;

namespace quorvane {

class ByodFetcher;
class EngineHandle;

class CryptoFundingWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double fund8h = 0;
        double apr = 0;
        double binance = 0;
        bool hasBinance = false;
        double bybit = 0;
        bool hasBybit = false;
        double okx = 0;
        bool hasOkx = false;
        double last = 0;
        int64_t nextFundingMs = 0;
    };
    struct Funding {
        double rate = 0;
        int64_t nextFundingMs = 0;
    };

    static constexpr int kCoinCount = 12;
    static constexpr double kCrowdedRate = 0.0005;
    // The health of the panel as a whole, beside the request tags.
    static constexpr const char* kHealthTag = "FUNDING";

    CryptoFundingWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The coins asked for, in request order.
    static QStringList coins();
    static QString instrumentFor(const QString& coin) { return coin + QStringLiteral("-USDT-SWAP"); }

    EngineHandle* engine() const { return m_engine; }
    ByodFetcher* fetcher() const { return m_fetcher; }
    const QList<Row>& rows() const { return m_rows; }
    const QHash<QString, Funding>& fundingTable() const { return m_funding; }
    const QHash<QString, double>& tickerTable() const { return m_tickers; }
    QString bias() const { return m_bias; }
    double meanApr() const { return m_meanApr; }
    int expectedReplies() const { return m_expected; }
    int arrivedReplies() const { return m_arrived; }
    int failedReplies() const { return m_failed; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    // The header status as it is painted now (the countdown or the freshness word).
    QString statusText() const;
    // One step of the one-second tick: every sixtieth asks again.
    void tick();

public slots:
    void refresh();
    void onFetched(const QString& tag, const QByteArray& body);
    void onFailed(const QString& tag, const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    // The source's health once the cycle's last funding reply is in (failure: its text).
    void closeCycle(const QString& failure);
    dense::StatusText headerStatus(int64_t nowMs) const;

    EngineHandle* m_engine;
    ByodFetcher* m_fetcher;
    QTimer* m_tickTimer;
    int m_ticks = 0;
    FlashTable<QString> m_flashes;
    QList<Row> m_rows;
    QHash<QString, Funding> m_funding;
    QHash<QString, double> m_tickers;
    int m_expected = 0;
    int m_arrived = 0;
    int m_failed = 0;
    int m_stored = 0;
    QString m_bias;
    double m_meanApr = 0;
};

} // namespace quorvane
