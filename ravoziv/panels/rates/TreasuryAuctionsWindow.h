// Recent Treasury auction results, most recent first: the security, the high yield, the
// bid-to-cover ratio with a bar and a strong or soft colour, and the indirect bidders' share as
// a heat cell; the header carries the average bid-to-cover and the 90-day issuance. Asks every
// 15 minutes, shown or not.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class TreasuryAuctionsWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Auction {
        QString auctionDate;
        QString type;
        QString term;
        double highYieldPct = 0;
        double bidToCover = 0;
        double indirectPct = 0;
    };
    enum class Demand { Soft, Neutral, Strong };
    static constexpr const char* kPath = "/api/panels/treasury-auctions";

    TreasuryAuctionsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Auction>& auctions() const { return m_auctions; }
    const QString& statusText() const { return m_statusText; }

    // Strong from 2.6, soft below 2.2.
    static Demand demandOf(double bidToCover);
    static QColor demandColour(double bidToCover);
    // The bar's fraction on a scale of at least 1.5 to 2.8, widened by every positive ratio.
    static double barFraction(const QList<Auction>& auctions, double bidToCover);
    // The security as the row shows it, in the trader's language: the Treasury's type names
    // ("Bill", "Note", "Bond", "TIPS", "FRN") and a term of weeks or years ("13-Week") read as his
    // words; another type or term is shown as sent.
    static QString shownSecurity(const QString& type, const QString& term);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Auction> m_auctions;
    double m_avgBidToCover = 0;
    double m_totalIssuedB = 0;
    std::optional<int> m_auctionCount;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
};

} // namespace quorvane
