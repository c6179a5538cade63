// The gamma-by-expiry panel: for one symbol, how the dealer gamma of its option chain splits
// across expiries, with each expiry's share, net sign and the walls and flip read from that
// expiry's book alone. Polls the service once a minute and paints through the cached panel base.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class PanelDataFetcher;

class GexExpiriesWindow : public PerfPanel {
    Q_OBJECT
public:
    // Field names follow the service's JSON keys.
    struct Expiry {
        int64_t exp_ms = 0;
        double net_gex = 0.0;
        double share_pct = 0.0;
        double call_wall = 0.0; // 0 or less: absent
        double put_wall = 0.0;
        double flip = 0.0;
    };

    explicit GexExpiriesWindow(QWidget* parent = nullptr);

    void setGexSymbol(const QString& symbol);
    static QList<Expiry> parseExpiries(const QByteArray& reply);
    static QString expiryLabel(int64_t expiryMs, int64_t nowMs);
    QStringList rowsForTest() const;

    QString symbol() const { return m_symbol; }
    QString status() const { return m_status; }
    QString lastError() const { return m_error; }
    bool hasData() const { return m_hasData; }
    const QList<Expiry>& expiries() const { return m_expiries; }
    QTimer* pollTimer() const { return m_timer; }

public slots:
    void refresh();
    void onFetched(const QByteArray& reply);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void paintRows(QPainter& p, int W, int Ht, int bannerBottom);

    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QString m_symbol = QStringLiteral("ES");
    QList<Expiry> m_expiries;
    bool m_hasData = false;
    OwnStamp m_lastGood;
    QString m_error;
    QString m_status;
};

} // namespace quorvane
