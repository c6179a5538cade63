// The recent insider transactions (SEC Form 4) of the linked equity, newest first, with the
// last 30 days of open-market buying and selling summed up in the header. The transaction days
// go to the main window, which marks them on the chart of the same symbol. Equities only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "render/PerfPanel.h"

namespace quorvane {

class EngineHandle;

namespace company {
class CompanyFollow;
}

class InsiderActivityWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Event {
        QString insiderName;
        QString relationship;
        QString txType;
        QString txDate;
        double shares = 0;
        double valueUsd = 0;
        bool hasValue = false;
        double pctChangeHolding = 0;
        bool hasPct = false;
    };

    static constexpr const char* kPath = "/api/panels/insider-activity";

    InsiderActivityWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const;
    const QString& statusText() const { return m_statusText; }
    bool hasEvents() const { return m_hasEvents; }
    const QList<Event>& events() const { return m_events; }
    // Whether a transaction type is a sale: "sell", anything beginning with "S" or holding
    // "SELL" ("OPENMARKETSELL"), without regard to case.
    static bool isSale(const QString& txType);
    // One (day at 00:00 UTC, sale flag) per transaction with a calendar date, newest first.
    QList<QPair<qint64, int>> marks() const;
    // The "% Stake" text of a transaction that carries one.
    static QString stakeText(double pct);

signals:
    void insiderMarksReady(const QString& symbol, const QList<QPair<qint64, int>>& marks);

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
    QList<Event> m_events;
    // None (a dash) where the reply's summary lacks the count.
    std::optional<int> m_buyCount30d, m_sellCount30d, m_uniqueBuyers30d, m_uniqueSellers30d;
    double m_buyValue30d = 0, m_sellValue30d = 0;
    bool m_hasEvents = false;
};

} // namespace quorvane
