// BTC and ETH options as Deribit lists them, read from its public book summary on the trader's
// own connection once a minute: a per-strike net gamma ladder around the front forward with its
// major strikes and zero-gamma level, and an at-the-money implied-volatility term structure.
// A selector strip chooses the currency and the view; both currencies are always fetched.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

#include "panels/xasset/CryptoGammaLadder.h"
#include "render/PerfPanel.h"

class QTimer;
class QUrl;

namespace quorvane {

class ByodFetcher;
class EngineHandle;

class DeribitOptionsWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Expiry {
        QString code;
        int32_t dte = 0;
        double atmIv = 0;
        double oi = 0;
    };
    struct Ccy {
        QString name;
        double spot = 0;
        double frontAtmIv = 0;
        QList<Expiry> expiries;
        CryptoGammaLadder ladder;
        int32_t unreadExpiries = 0;
        bool hasTerm = false;
        bool answered = false;
    };

    DeribitOptionsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static QUrl bookUrl(const QString& currency);
    static QString fmtUsd(double v);
    static QString fmtGamma(double x);

    EngineHandle* engine() const { return m_engine; }
    ByodFetcher* fetcher() const { return m_fetcher; }
    const Ccy& btc() const { return m_btc; }
    const Ccy& eth() const { return m_eth; }
    bool termView() const { return m_termView; }
    int selectedCcy() const { return m_selectedCcy; }
    QRect btcRect() const { return m_btcRect; }
    QRect ethRect() const { return m_ethRect; }
    QRect gammaRect() const { return m_gammaRect; }
    QRect termRect() const { return m_termRect; }

    // Parses one reply into the currency and replaces what it derives.
    void ingest(Ccy& ccy, const QByteArray& body);

public slots:
    void refresh();
    void onFetched(const QString& tag, const QByteArray& body);
    void onFailed(const QString& tag, const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int paintSelector(QPainter& p, const QRect& rect, int top);
    void paintGamma(QPainter& p, const QRect& rect, int top);
    void paintTerm(QPainter& p, const QRect& rect, int top);
    const Ccy& selected() const { return m_selectedCcy == 0 ? m_btc : m_eth; }

    EngineHandle* m_engine;
    ByodFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    Ccy m_btc;
    Ccy m_eth;
    bool m_termView = false;
    uint8_t m_selectedCcy = 0;
    QRect m_btcRect;
    QRect m_ethRect;
    QRect m_gammaRect;
    QRect m_termRect;
};

} // namespace quorvane
