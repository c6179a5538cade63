// The screen the service builds each evening after the close: every scanned name with its 0 to
// 100 score, ticker, last close, signal rating and a "why" that prints every component of the
// score; the title carries the screen's day. A row hands its ticker to the dock's link group.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class IntelScreenWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        QString rating;
        QString why;
        double close = 0.0;
        std::optional<int> confluence; // none where the screen sent no whole score
    };
    struct Reply {
        QString day;
        QList<Row> rows;
    };

    IntelScreenWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<Reply> read(const QByteArray& body);
    QString title() const;

    const QList<Row>& rows() const { return m_reply.rows; }
    QString day() const { return m_reply.day; }
    int rowCount() const override { return int(m_reply.rows.size()); }
    QString emptyStateText() const override;

signals:
    void symbolActivated(const QString& symbol);

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;
    void rowPicked(const QString& symbol) override { emit symbolActivated(symbol); }
    void pressMissed(QMouseEvent* event) override;

private:
    Reply m_reply;
};

} // namespace quorvane
