// One stock's FINRA weekly ATS report: the off-exchange venues that printed it in the week, each
// venue's share of the stock's own ATS volume and its change on the prior week, shares, prints,
// average print size and notional, block venues called out. Follows the symbol bus and its link
// group; asks only while shown, every 30 minutes and on every show.
#pragma once

#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

namespace company {
class CompanyFollow;
}

class DarkPoolWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Venue {
        QString mpid;
        QString firm;
        QString tier;
        double shares = 0;
        double notionalUsd = 0;
        double trades = 0;
        double pctOfAts = 0;
        double avgTradeSize = -1;
        double pctChangePp = 0;
        bool hasPctChangePp = false;
    };

    static constexpr const char* kPath = "/api/panels/dark-pool";
    static constexpr int kRefreshMs = 1800000;

    DarkPoolWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QString& status() const { return m_status; }
    const QList<Venue>& venues() const { return m_venues; }
    const QString& week() const { return m_week; }
    const QString& note() const { return m_note; }
    // "2024-06-14" reads "wk 14 Jun" in the trader's language; a text of up to 9 characters or
    // another month unchanged.
    static QString fmtWeek(const QString& week);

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
    QList<Venue> m_venues;
    QString m_week;
    QString m_note;
    QString m_topVenueFirm;
    QString m_blockVenueFirm;
    double m_topVenuePct = 0;
    double m_blockVenueAvgTradeSize = 0;
    double m_totalShares = 0, m_totalNotionalUsd = 0, m_totalTrades = 0;
    QString m_status = QStringLiteral("LOADING");
};

} // namespace quorvane
