// The open interest of OKX's USDT perpetual swaps, largest first, in dollars and in coins with
// the last price and the day's change, and the total across them: how much leverage the system
// carries. Read from OKX's public interface on the trader's own connection.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <limits>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class ByodFetcher;
class EngineHandle;

class CryptoOiWindow : public PerfPanel {
    Q_OBJECT
public:
    // An amount or a price OKX left out or sent unreadable is NaN, shown as the missing mark:
    // a swap without its open interest never reads "$0", one without a day's open never "+0.0%".
    struct OiRaw {
        QString instId;
        double oiUsd = std::numeric_limits<double>::quiet_NaN();
        double oiCcy = std::numeric_limits<double>::quiet_NaN();
    };
    struct Row {
        QString symbol;
        double oiUsd = std::numeric_limits<double>::quiet_NaN();
        double oiCcy = std::numeric_limits<double>::quiet_NaN();
        double last = 0;
        double change24hPct = std::numeric_limits<double>::quiet_NaN();
    };
    struct Ticker {
        double last = 0;
        double open24h = std::numeric_limits<double>::quiet_NaN();
    };

    static constexpr const char* kTag = "OI";

    CryptoOiWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    ByodFetcher* fetcher() const { return m_fetcher; }
    const QList<Row>& rows() const { return m_rows; }
    double totalOiUsd() const { return m_totalOiUsd; }
    bool parsedOi() const { return m_parsedOi; }

public slots:
    void refresh();
    void onFetched(const QString& tag, const QByteArray& body);
    void onFailed(const QString& tag, const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void rebuild(bool openInterestReply);

    EngineHandle* m_engine;
    ByodFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<OiRaw> m_raw;
    QHash<QString, Ticker> m_tickers;
    bool m_parsedOi = false;
    QList<Row> m_rows;
    double m_totalOiUsd = 0;
};

} // namespace quorvane
