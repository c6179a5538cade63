// What slippage costs: every fill of the journal against the price its order was submitted
// at, in basis points and dollars, summed per symbol and largest drag first, with the overall
// drag in the header. Positive is worse than submitted. Follows every change of the trade store
// at once, shown or not, and looks each second while shown; the journal is read again only when
// the book moved (a price tick moves nothing). A symbol's row flashes when its total moves.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class TradeStore;

class SlippageAnalyzerWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        int fills = 0;
        int mktFills = 0;
        int lmtFills = 0;
        double avgBps = 0.0;
        double worstBps = 0.0; // NaN when no fill had an intent price: shown as "—"
        double avgDollars = 0.0;
        double totalDollars = 0.0;
    };

    static constexpr int kPeriodMs = 1000;
    static constexpr double kFlashThreshold = 1e-9;

    // Null store: the process-wide one.
    explicit SlippageAnalyzerWindow(QWidget* parent = nullptr, TradeStore* store = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    double totalDrag() const { return m_totalDrag; }
    int fillCount() const { return m_fillCount; }
    int64_t lastComputedMs() const { return m_lastComputed.wallMs; }
    int recomputeCount() const { return m_recomputes; }
    const FlashTable<QString>& flashes() const { return m_flashes; }

public slots:
    void recompute();
    // The clock's and every store signal's way in: the whole journal is read again only when
    // the book moved (a tick moves nothing); otherwise the figures stand, as fresh as they are.
    void recomputeIfBookMoved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TradeStore> m_store;
    QTimer* m_timer;
    QList<Row> m_rows;
    double m_totalDrag = 0.0;
    int m_fillCount = 0;
    OwnStamp m_lastComputed;
    int m_recomputes = 0;
    quint64 m_bookVersion = 0;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
