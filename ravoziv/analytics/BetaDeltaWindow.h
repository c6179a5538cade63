// The open positions as exposure to SPY: each leg's beta from the last 90 common daily closes
// (an option leg reads its underlying's bars), its delta in dollars, weighted by the beta and
// summed, and the SPY shares that would neutralise the sum. A beta that cannot be estimated is
// taken as 1 and shown as such, never passed off as measured. Betas are kept per symbol and
// day, so a price tick costs no bar reads.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

#include "analytics/AnalyticsBars.h"

namespace quorvane {

class BookFollow;
class EngineHandle;
class PositionsModel;

class BetaDeltaWindow : public QWidget {
    Q_OBJECT
public:
    struct Leg {
        QString label;
        QString underlying; // whose bars gave the beta
        double qty = 0;
        double beta = 1.0;
        bool betaEstimated = false;
        double dollarDelta = 0.0;
        double betaDollars = 0.0;
    };

    static constexpr int kPeriodMs = 8000;
    static constexpr std::size_t kBarCount = 8192;
    static constexpr const char* kReference = "SPY";

    BetaDeltaWindow(EngineHandle* engine, PositionsModel* model, QWidget* parent = nullptr);

    const QList<Leg>& legs() const { return m_legs; }
    // The book's legs of no known value (a future of no known point value), left out and named.
    const QStringList& unknownLegs() const { return m_unknown; }
    double netBetaDollars() const { return m_net; }
    double referenceLast() const { return m_referenceLast; }
    double grossBetaDollars() const;
    // Reference shares to trade: positive sells, negative buys.
    std::int64_t neutralisingShares() const;
    // Bar reads since construction (the reference's included).
    int barReads() const { return m_barReads; }
    int cachedBetas() const { return int(m_betas.size()); }
    void clearBetaCache() { m_betas.clear(); }
    // Stands in for the engine's recent-bars read (tests).
    void setBarReaderForTest(BarRead read) { m_read = std::move(read); }
    BookFollow* follow() const { return m_follow; }

public slots:
    void recompute();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct CachedBeta {
        int64_t day = 0;
        double beta = 1.0;
    };

    BarRead m_read;
    QPointer<PositionsModel> m_model;
    QList<Leg> m_legs;
    QStringList m_unknown;
    double m_net = 0.0;
    double m_referenceLast = 0.0;
    QHash<QString, CachedBeta> m_betas;
    int m_barReads = 0;
    BookFollow* m_follow = nullptr;
};

} // namespace quorvane
