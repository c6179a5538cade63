// The listings and deals pipeline: public offerings, mergers, spin-offs and withdrawn offerings
// within the service's window, each with its date, ticker, event and company. It polls every
// five minutes whether shown or not; a row with a ticker hands it to the dock's link group.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class IpoPipelineWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Row {
        QString date; // "yyyy-MM-dd"
        QString ticker;
        QString company;
        QString event;
        QString kind; // "ma", "ipo", "spinoff", "withdrawn" or another code
    };

    IpoPipelineWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<QList<Row>> read(const QByteArray& body);
    // "Mar 7" in the interface language for a valid year-month-day, else the text as sent.
    static QString dateText(const QString& date);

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
