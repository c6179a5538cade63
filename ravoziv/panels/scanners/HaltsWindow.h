// The trading halts the service reports as active: when each began, the symbol, the reason in
// the colour of its kind, and the resumption time once one is known. A row hands its symbol to
// the dock's link group.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class HaltsWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        QString reason;
        QString kind; // "NEWS", "VOL", "REG", "MKT" or another code
        QString haltTime;
        QString resumeTime; // empty while none is known
    };

    HaltsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The rows of a reply; nothing when the body is not a JSON object.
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
