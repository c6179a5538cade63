// The wall board: a borderless, always-on-top, full-screen board in big type for a spare
// monitor: clocks and a feed light, up to twelve quotes, the market status with a countdown to
// its next change, and the latest alert fires. Everything is painted, scaled from the height.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "data/TradeTick.h"
#include "levels/alerts/AlertEntry.h"

class QScreen;

namespace quorvane {

class PanelDataFetcher;

class WallBoardWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double tradePrice = 0.0;
        std::int64_t tradeAtMs = 0;
        double quoteLast = 0.0;
        double prevClose = 0.0;
        bool belowZero = false; // the market trades below zero (crude, a calendar spread)
    };
    struct Fire {
        AlertEntry rule;
        double price = 0.0;
        QDateTime firedAt;
    };

    explicit WallBoardWindow(QWidget* parent = nullptr);

    void armOnScreen(QScreen* screen);
    void fetchQuoteBasis();
    void fetchStatus();
    void setSymbols(const QList<QString>& symbols);
    void setConnected(bool connected);
    void setFlowing(bool flowing);
    void setAlertsWired(bool wired);

    const QList<Row>& rows() const { return m_rows; }
    const QList<Fire>& fires() const { return m_fires; }
    QString marketState() const { return m_marketState; }
    bool statusFailed() const { return m_statusFailed; }
    bool dataLive() const { return m_dataLive; }
    bool alertsWired() const { return m_alertsWired; }
    PanelDataFetcher* quoteFetcher() const { return m_quoteFetcher; }
    PanelDataFetcher* statusFetcher() const { return m_statusFetcher; }

    // The countdown text of `remainingMs`: "H:MM:SS", or "—" when it has passed.
    static QString countdownText(std::int64_t remainingMs);

public slots:
    void onTrades(const quorvane::TradeTickList& trades);
    void onAlertFired(const quorvane::AlertEntry& rule, double price);
    void onQuotes(const QByteArray& body);
    void onStatus(const QByteArray& body);

signals:
    void exitRequested(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onScreenChanged(QScreen* screen);

    QList<Row> m_rows;
    QList<Fire> m_fires;
    bool m_alertsWired = false;
    bool m_connected = false;
    bool m_flowing = false;
    QString m_marketState;
    QString m_nextChangeLabel;
    std::int64_t m_nextChangeMs = 0;
    bool m_statusFailed = false;
    bool m_dataLive = false;
    PanelDataFetcher* m_quoteFetcher = nullptr;
    PanelDataFetcher* m_statusFetcher = nullptr;
    QScreen* m_armedScreen = nullptr;
};

} // namespace quorvane
