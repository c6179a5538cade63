// Futures positioning from the weekly Commitments of Traders report, one row per root: the
// managed-money net, its week-over-week change, its five-year percentile rank as heat, the open
// interest and the producer net, most crowded long first. The root of the dock's linked symbol
// (a contract or a micro mapped to its full-size root) is pinned on top and marked.
#pragma once

#include <QList>
#include <QString>

#include "panels/positioning/RankedTablePanel.h"

namespace quorvane {

class CotReportWindow : public RankedTablePanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double mmNet = 0;
        double mmNetChange = 0;
        double mmNetRank = 0; // percentile 0-100 over five years
        double openInterest = 0;
        double producerNet = 0;
    };
    static constexpr const char* kPath = "/api/panels/cot-report";
    static constexpr int kRefreshMs = 300000;

    explicit CotReportWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QString& linkedRoot() const { return m_linkedRoot; }
    const QString& reportDate() const { return m_reportDate; }
    // The rows as shown: the linked root's first row on top; -1 or 0 for the pinned index.
    QList<Row> displayRows(int* pinned = nullptr) const;

    // The futures root a symbol links: trimmed and upper-cased, a trailing contract month
    // (Z5, H26) cut, a micro root mapped to its full-size one.
    static QString rootOf(const QString& symbol);
    // Highest rank first; equal ranks keep the order the service sent them in.
    static void sortRows(QList<Row>& rows);

public slots:
    void setSymbol(const QString& symbol);

protected:
    void readDocument(const QJsonObject& root) override;
    bool hasRows() const override { return !m_rows.isEmpty(); }
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QList<Row> m_rows;
    QString m_linkedRoot;
    QString m_reportDate;
};

} // namespace quorvane
