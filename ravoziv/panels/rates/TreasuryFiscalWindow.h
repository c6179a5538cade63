// The U.S. Treasury's finances: total public debt, the cash balance of its General Account and
// the average rate on the debt as three tiles with their histories, the one-day change in cash
// as a liquidity injection or drain, and who holds the debt. A tile flashes blue or red for a
// moment when its figure changes between replies. Asks hourly, shown or not.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FlashTable.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class TreasuryFiscalWindow : public QWidget {
    Q_OBJECT
public:
    enum class Tile { Debt, Tga, Rate };
    static constexpr int kHistoryCap = 64;
    static constexpr const char* kPath = "/api/panels/treasury-fiscal";

    TreasuryFiscalWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<double>& debtHistory() const { return m_debtHistory; }
    double totalDebtUsd() const { return m_totalDebtUsd; }
    const QList<double>& tgaHistory() const { return m_tgaHistory; }
    const QList<double>& rateHistory() const { return m_rateHistory; }
    const QString& statusText() const { return m_statusText; }
    bool anyTile() const { return m_hasTotalDebt || m_hasTga || m_hasAvgRate; }
    const FlashTable<int>& flashes() const { return m_flashes; }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_totalDebtUsd = 0;
    bool m_hasTotalDebt = false;
    double m_debtHeldPublicUsd = 0;
    double m_intragovUsd = 0;
    bool m_hasComposition = false;
    QString m_debtRecordDate;
    double m_tgaBalanceB = 0;
    bool m_hasTga = false;
    double m_tgaPrevB = 0;
    bool m_hasTgaPrev = false;
    double m_tgaChangeB = 0;
    bool m_hasTgaChange = false;
    QString m_tgaDate;
    double m_avgRateTotalPct = 0;
    bool m_hasAvgRate = false;
    QString m_avgRateDate;
    int64_t m_asOfMs = 0;
    QString m_errorText;
    QList<double> m_debtHistory;
    QList<double> m_tgaHistory;
    QList<double> m_rateHistory;
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    FlashTable<int> m_flashes;
    QString m_statusText;
};

} // namespace quorvane
