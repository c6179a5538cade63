// One company's fundamentals on a single sheet: nine key figures in the header, the name and
// classification, and four blocks of values (valuation; profitability and balance-sheet
// health; analyst consensus; profile and risk). Equities only.
#pragma once

#include <QString>

#include <array>

#include "render/PerfPanel.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class FundamentalsWindow : public PerfPanel {
    Q_OBJECT
public:
    // One figure per numeric key of the document, in the document's order.
    enum Figure {
        MarketCap,
        FloatShares,
        AvgVolume30d,
        Beta,
        ShortInterestPct,
        Week52High,
        Week52Low,
        Employees,
        PeTtm,
        PeForward,
        Peg,
        Pb,
        Ps,
        EvEbitda,
        DividendYieldPct,
        PayoutRatioPct,
        RevenueTtm,
        RevenueGrowthYoyPct,
        EpsGrowthYoyPct,
        EpsTtm,
        GrossMarginPct,
        OperatingMarginPct,
        NetMarginPct,
        RoePct,
        RoaPct,
        DebtToEquity,
        CurrentRatio,
        RatingNumeric,
        TargetPrice,
        CurrentPrice,
        AnalystCount,
        FigureCount
    };

    static constexpr const char* kPath = "/api/panels/fundamentals";

    FundamentalsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QString& statusText() const { return m_statusText; }
    bool hasData() const { return m_hasData; }
    const QString& companyName() const { return m_name; }
    const QString& ratingLabel() const { return m_ratingLabel; }
    // NaN when the document did not give it as a number.
    double figure(Figure f) const { return m_figures[size_t(f)]; }
    // The consensus upside "%+.1f%%", or "—" without a target or a positive price.
    QString upsideText() const;
    // Long above the target's price, short below, the primary text colour for "—" and for none.
    QColor upsideColour() const;

public slots:
    void setSymbol(const QString& symbol);
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    company::CompanyFollow* m_follow;
    QString m_statusText = QStringLiteral("No symbol");
    QString m_name, m_sector, m_industry, m_exchange, m_ratingLabel;
    std::array<double, FigureCount> m_figures{};
    bool m_hasData = false;
};

} // namespace quorvane
