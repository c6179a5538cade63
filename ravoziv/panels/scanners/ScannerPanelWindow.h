// One list of the penny-scanner payload as a panel of its own ("Top Gainers", "Low Float" ...):
// the same rows and marks as the board's card, at a fixed table width. A row hands its symbol
// to the dock's link group.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"
#include "panels/scanners/PennyScannerWindow.h"

namespace quorvane {

class ScannerPanelWindow : public FeedPanel {
    Q_OBJECT
public:
    using Row = PennyScannerWindow::Row;

    ScannerPanelWindow(EngineHandle* engine, const QString& listKey, const QString& title, QWidget* parent = nullptr);

    // The list under the key; nothing when the body is not a JSON object.
    static std::optional<QList<Row>> read(const QByteArray& body, const QString& listKey);

    QString listKey() const { return m_listKey; }
    QString title() const { return m_title; }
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
    QString m_listKey;
    QString m_title;
    QList<Row> m_rows;
};

} // namespace quorvane
