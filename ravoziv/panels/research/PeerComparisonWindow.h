// One company against its industry peers (the filers of its SIC code) on figures from their
// annual filings: revenue, gross margin, growth, cash conversion, F-score and Z''. The subject
// first, then the peers' median, then the peers in the service's order. Follows the symbol bus
// and its link group; asks only while shown, every 15 minutes and on every show.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "core/LocaleText.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

namespace company {
class CompanyFollow;
}

class PeerComparisonWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        // The median row's are the terminal's own words, made again after a language switch.
        LocaleText symbol;
        LocaleText name;
        bool isSubject = false;
        bool isMedian = false;
        double revenue = 0;
        bool hasRevenue = false;
        double grossMargin = 0;
        bool hasGrossMargin = false;
        double revGrowth = 0;
        bool hasRevGrowth = false;
        double cashConversion = 0;
        bool hasCashConversion = false;
        double fScore = 0;
        bool hasFScore = false;
        double zDoublePrime = 0;
        bool hasZDoublePrime = false;
        bool financial = false;
    };

    static constexpr const char* kPath = "/api/panels/peer-comparison";
    static constexpr int kRefreshMs = 900000;

    PeerComparisonWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QList<Row>& rows() const { return m_rows; }
    const QString& peerBasis() const { return m_peerBasis; }
    const QString& notice() const { return m_notice; }
    const QString& errorText() const { return m_errorText; }
    // The header's status: "Connecting…" muted until the first answer, then the freshness.
    QString headerStatus() const;
    static QString revenueText(double revenue);

public slots:
    void setSymbol(const QString& symbol);
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    SymbolBus* m_bus;
    company::CompanyFollow* m_follow;
    QTimer* m_refreshTimer = nullptr;
    QList<Row> m_rows;
    QString m_peerBasis;
    LocaleText m_notice;
    QString m_errorText;
    OwnStamp m_lastFetch;
};

} // namespace quorvane
