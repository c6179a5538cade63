// The day's corporate actions: time, symbol, the action in the colour of its kind (mergers,
// distributions, identifier changes, forward and reverse splits) and the company. A row with
// a symbol hands it to the dock's link group.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class CorpActionsFeedWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Row {
        QString time;
        QString symbol; // may be empty: the row is then not clickable
        QString company;
        QString action;
        QString kind; // "mna", "cusip", "dist", "fwdsplit", "revsplit" or another code
    };

    CorpActionsFeedWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<QList<Row>> read(const QByteArray& body);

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
