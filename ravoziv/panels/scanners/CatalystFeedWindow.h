// The filings wire: company filings the service flags as catalysts, with the time of day, the
// ticker, the form (dilution in the short colour) and the filer with the filing item. A row
// with a ticker hands it to the dock's link group.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class CatalystFeedWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Row {
        QString ticker; // may be empty: the row is then not clickable
        QString company;
        QString form;
        QString item;
        QString kind; // "DILUTION" colours the form short
        QString time; // an ISO date-time text
    };

    CatalystFeedWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<QList<Row>> read(const QByteArray& body);
    // Hours and minutes: the five characters after the first "T", else "—".
    static QString timeOfDay(const QString& time);

    const QList<Row>& rows() const { return m_rows; }
    int rowCount() const override { return int(m_rows.size()); }
    QString emptyStateText() const override;

signals:
    void symbolActivated(const QString& symbol);

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;
    void rowPicked(const QString& symbol) override { emit symbolActivated(symbol); }

private:
    QList<Row> m_rows;
};

} // namespace quorvane
