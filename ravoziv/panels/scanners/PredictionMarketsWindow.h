// Prediction-market contracts: for each its question, venue, the market-implied probability
// of YES, the day's traded volume and the liquidity, grouped under category banners and ordered
// by volume, with a bar of the row's volume against the others in the bullish colour at 50 % or
// more and the bearish one below.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class PredictionMarketsWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Row {
        QString venue;
        QString title;
        QString category;
        double yesMid = 0.0; // a probability, 0 to 1
        double volume24h = 0.0;
        double liquidity = 0.0;
    };
    struct Reply {
        QList<Row> rows; // by 24-hour volume, largest first
        int liveCount = 0;
        QString dataState;
    };

    PredictionMarketsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<Reply> read(const QByteArray& body);
    // The distinct categories in the order they first appear.
    static QStringList categories(const QList<Row>& rows);

    const QList<Row>& rows() const { return m_reply.rows; }
    int liveCount() const { return m_reply.liveCount; }
    int rowCount() const override { return int(m_reply.rows.size()); }
    QString emptyStateText() const override;
    QString headerStatus() const override;
    QColor headerStatusColour() const override;

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;

private:
    Reply m_reply;
};

} // namespace quorvane
