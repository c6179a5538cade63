// Market internals from the service's stock screener: advancers minus decliners ("A/D") and the
// Arms index ((advancers / decliners) / (up volume / down volume)), each with its bias word, a
// trend line of the session and a one-line reading; the header says how fresh and how complete
// the sample is. No reading is printed from fewer than 100 priced symbols. Regime changes of
// the regular session raise toasts, at most one per reading every two minutes.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "market/SteadyClock.h"

class QTimer;

namespace quorvane {

class PanelDataFetcher;

// One screener reply counted.
struct BreadthCount {
    int priced = 0;
    int advancers = 0;
    int decliners = 0;
    int volumeCount = 0;
    double upVolume = 0;
    double downVolume = 0;
    QString marketState;
    int64_t quoteMs = 0;

    static BreadthCount of(const QJsonObject& root);
    // Arms is defined: both sides and both volumes present, at least 100 volumes counted.
    bool armsValid() const;
    double arms() const;
};

class MarketInternalsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/stocks/screener";
    static constexpr int kMinPriced = 100;
    static constexpr int kRefreshMs = 15000;
    static constexpr int64_t kToastCooldownMs = 120000;
    static constexpr int kHistory = 60;

    explicit MarketInternalsWindow(QWidget* parent = nullptr);

    static QString compactAge(int64_t ageMs);
    // -1 at or below 0.8 (buying breadth), +1 at or above 1.2 (selling breadth), else 0.
    static int armsZone(double arms);

    // What is shown, for the checks.
    bool hasData() const { return m_hasData; }
    double ad() const { return m_ad; }
    double arms() const { return m_arms; }
    bool armsValid() const { return m_armsValid; }
    int thinCount() const { return m_thinCount; }
    int priced() const { return m_priced; }
    const QList<double>& armsHistory() const { return m_armsHistory; }
    const QList<double>& adHistory() const { return m_adHistory; }
    QString statusText() const { return m_status; }
    QString errorText() const { return m_error; }
    // The header's status text and colour now.
    QString headerStatus(int64_t nowMs, QColor* colour = nullptr) const;
    // The steady clock the toasts' cooldowns are measured on, for a test to step.
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }

public slots:
    void refresh();
    void onScreenerFetched(const QByteArray& body);
    void onScreenerFailed(const QString& message);
    // The regime toasts of the reading just taken, at steadyMs on the steady clock.
    void evaluateAlerts(int64_t steadyMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onFlashTick();

    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_flashTimer = nullptr;
    QList<double> m_armsHistory;
    QList<double> m_adHistory;
    double m_arms = 0;
    double m_ad = 0;
    double m_prevArms = 0;
    double m_prevAd = 0;
    int m_advancers = 0;
    int m_decliners = 0;
    int m_priced = 0;
    int m_volumeCount = 0;
    int m_thinCount = -1;
    bool m_hasData = false;
    bool m_armsValid = false;
    QString m_marketState;
    bool m_sessionKnown = false;
    bool m_regular = false;
    bool m_prevRegular = false;
    int64_t m_quoteMs = 0;
    int64_t m_lastAppendedQuoteMs = 0;
    int64_t m_armsFlashEnd = 0;
    int64_t m_adFlashEnd = 0;
    int m_armsFlashDir = 1;
    int m_adFlashDir = 1;
    int m_armsZone = 0;
    int m_adSign = 0;
    bool m_alertsSeeded = false;
    bool m_armsZoneSeeded = false;
    // When each toast was last shown, on the steady clock; none yet has no cooldown to sit out.
    std::optional<int64_t> m_lastArmsToastMs;
    std::optional<int64_t> m_lastAdToastMs;
    SteadyClockSeam m_steady;
    QString m_status;
    int64_t m_lastAcceptedMs = 0;
    QString m_error;
};

} // namespace quorvane
