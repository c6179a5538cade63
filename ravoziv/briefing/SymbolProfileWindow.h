// A one-page fundamentals sheet of the current symbol: last price and market capitalisation,
// name, sector and exchange, the 52-week range, valuation and profitability tables and the
// analyst consensus, from the service's per-symbol fundamentals document. Follows the symbol bus.
#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class SymbolProfileWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/fundamentals";
    static constexpr int kRefreshMs = 1800000;

    struct Figure {
        double value = 0;
        bool present = false;
    };
    struct Profile {
        QString name, sector, exchange, rating;
        Figure price, marketCap, pe, forwardPe, dividendYield, pb, ps, eps, revenue, netMargin, roe, debtToEquity, beta,
            high52, low52, avgVolume, target, analysts;
        // A price, a market capitalisation or a trailing P/E: enough to show the sheet.
        bool hasData() const { return price.present || marketCap.present || pe.present; }
    };
    static Profile profileOf(const QJsonObject& root);

    SymbolProfileWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const Profile& profile() const { return m_profile; }
    bool hasData() const { return m_hasData; }
    const QString& statusText() const { return m_status; }
    const QString& errorText() const { return m_error; }

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& message);
    void onSymbolChanged(const QString& symbol);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QString m_symbol;
    Profile m_profile;
    bool m_hasData = false;
    QString m_status;
    OwnStamp m_lastFetch;
    QString m_error;
};

} // namespace quorvane
