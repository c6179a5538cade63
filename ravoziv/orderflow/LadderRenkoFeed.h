// The renko footprint's bricks: the day's closed bricks come from the service's chart endpoint
// every ten seconds; the bricks since the last one it knows, and the one still forming, are
// folded from the ladder's own prints, so the band moves with the tape between refreshes.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "orderflow/DomLadderTypes.h"

class QTimer;

namespace quorvane {

class PanelDataFetcher;

class LadderRenkoFeed : public QObject {
    Q_OBJECT
public:
    using FpCandle = DomLadderTypes::FpCandle;
    using RenkoPrint = DomLadderTypes::RenkoPrint;

    // mayFetch says whether a refresh may go out now (the ladder is shown and not minimal);
    // tick is the ladder's current tick, 0 while it has none.
    LadderRenkoFeed(std::function<bool()> mayFetch, std::function<double()> tick, QObject* parent);

    // Drops every brick and print; with a brick (1, 2 or 4 points) the refresh starts from
    // scratch, and with startRefresh false it waits for the next restart.
    void restart(const QString& symbol, double brick, bool startRefresh);
    void refresh();
    // A reply of the chart endpoint; one without "bar_brick" and "ohlc" is a failure.
    void applyReply(const QByteArray& bytes);
    void applyFailure(const QString& error);
    // A print of the ladder's tape while a brick is chosen (the last fifteen minutes are kept).
    void addPrint(const RenkoPrint& print);

    // The bricks the band draws: the service's, then those folded from the prints since.
    std::deque<FpCandle> bandCandles() const;
    const std::vector<FpCandle>& bricks() const { return m_bricks; }
    // "loading", "no bricks yet", "unavailable", ... while there are no bricks to show.
    const QString& status() const { return m_status; }
    bool delayed() const { return m_delayed; }

signals:
    void changed();

private:
    double tickOrDefault() const;

    std::function<bool()> m_mayFetch;
    std::function<double()> m_tick;
    QString m_symbol;
    double m_brick = 0.0;
    std::deque<RenkoPrint> m_prints;
    std::vector<FpCandle> m_bricks;
    int64_t m_lastBrickMs = 0;
    double m_lastClose = 0.0;
    bool m_delayed = false;
    double m_replyBrick = 0.0;
    QString m_status;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace quorvane
