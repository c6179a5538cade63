// The per-rule judge of dealer-book alerts: for each gamma snapshot it decides whether the
// watched figure (regime sign, a wall, the zero-gamma level, the 0DTE share) has really changed.
// It never fires on the first reading, holds while the snapshot is stale, unstamped, stamped in
// the future or a re-delivery of a cycle already judged, and fires only on a change seen on two
// consecutive gamma cycles, with the real before and after figures. GUI thread only.
#pragma once

#include "levels/alerts/AlertEntry.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

namespace quorvane {

// One symbol's dealer-book figures from one gamma payload.
struct BookSnapshot {
    QString symbol;
    int64_t asOfMs = 0;
    int64_t receivedMs = 0;
    QString regime;
    double totalGex = 0;
    bool hasTotalGex = false;
    double callWall = 0;
    double putWall = 0;
    double zeroGamma = 0;
    double zeroDteShare = -1;
};

struct BookVerdict {
    bool fired = false;
    QString detail;
    QString status;
    int32_t holds = 0;
};

class BookAlertTracker {
public:
    static constexpr int kConfirmCycles = 2;
    static constexpr int64_t kStaleMs = 300000;

    struct Track {
        bool seeded = false;
        double baseline = 0;
        int32_t regimeSign = 0;
        QString regimeText;
        bool hadTotalGex = false;
        double totalGexAtBaseline = 0;
        int32_t holds = 0;
        int32_t pendingDirection = 0;
        double pendingValue = 0;
        int64_t lastAsOfMs = 0;
    };

    BookVerdict observe(const AlertEntry& alert, const BookSnapshot& snapshot);
    int pendingHolds(const QString& alertId) const;
    void forget(const QString& alertId);
    void retain(const QSet<QString>& alertIds);
    const Track* track(const QString& alertId) const;

private:
    QHash<QString, Track> m_tracks;
};

// The self-check of the tracker and of the book rules' wording; prints one line per check and
// returns the number of failed checks.
int testBookAlertRails();

} // namespace quorvane
