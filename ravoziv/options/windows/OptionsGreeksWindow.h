// The docked greeks panel: for the bus symbol's nearest chain, one line per strike with the
// near-money leg (the call at and above the at-the-money strike, the put below it), its mark,
// volatility and greeks. The chain is fetched into the shared snapshot store, so every greeks
// window of a symbol recomputes from one fetch.
#pragma once

#include "options/windows/ChainAbsence.h"

#include <QList>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class OptionsGreeksWindow : public QWidget {
    Q_OBJECT
public:
    struct GreekRow {
        double strike = 0;
        bool isCall = false;
        double mark = 0;
        double iv = 0; // a fraction
        double delta = 0, gamma = 0, theta = 0, vega = 0;
        bool isAtm = false;
        bool listed = true; // false: the chain carries nothing for this leg, its figures read missing
    };

    static constexpr int kRefreshMs = 30000;

    OptionsGreeksWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~OptionsGreeksWindow() override;

    void recompute();
    void fetchChain();

    QString symbol() const { return m_symbol; }
    double spot() const { return m_spot; }
    // Whole New York days to the chain's expiry (0 on its day until the close); -1 without an
    // expiry ahead.
    int daysToExpiry() const { return m_daysToExpiry; }
    bool hasData() const { return m_hasData; }
    const QList<GreekRow>& rows() const { return m_rows; }
    // The first of the rows a table of `fitting` rows draws: the at-the-money row stands in the
    // middle of them, as far as the chain reaches either side; row 0 without one.
    int firstDrawnRow(int fitting) const;
    QString lastFetchSymbol() const { return m_lastFetchSymbol; }
    // The engine's refusal of the stored chain, shown in the empty state; empty otherwise.
    QString engineError() const { return m_engineError; }
    // The title line as painted.
    QString titleText() const;
    // The wall clock the days to expiry are counted from (ms since the epoch); a test pins it.
    void setClockForTest(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

public slots:
    void onSymbolChanged(const QString& symbol);
    void onChainIngested(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QString m_symbol;
    double m_spot = 0;
    int m_daysToExpiry = -1;
    int64_t m_expiryDateSec = 0; // the chain's expiry date as its 00:00 UTC; 0 without one
    PanelDataFetcher* m_fetcher = nullptr;
    QString m_lastFetchSymbol;
    QTimer* m_timer = nullptr;
    bool m_hasData = false;
    QList<GreekRow> m_rows;
    QString m_engineError;
    ChainAbsence m_absence = ChainAbsence::Unknown;
    QString m_absenceDetail;
    std::function<int64_t()> m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

} // namespace quorvane
