// The shareable report card: a fixed-layout image and the same content as text lines, for one
// selection of round trips. Simulated trades ("SIM", "SIM_THEO") never enter the figures; the
// card discloses where its trades came from and whether their commissions are real.
#pragma once

#include "market/JournalRecords.h"

#include <QColor>
#include <QImage>
#include <QStringList>

namespace quorvane {

class TradeStore;

struct ReportCardRequest {
    TradeFilter filter;
    QString title;
    int scope = 0; // 0 all trades, 1 a playbook node, 2 a tag
    int scopeId = 0;
    qint64 playbookSnapshotId = -1;
    QString scopeLabel;
    QColor scopeColor;
    bool showDollars = false;
    int width = 880;
    int height = 660;
};

class ReportCardRenderer {
public:
    // A null store is the process store. Never null: an empty selection gives the empty card.
    static QImage render(const ReportCardRequest& request, const TradeStore* store = nullptr);
    static QStringList cardTextLines(const ReportCardRequest& request, const TradeStore* store = nullptr);
    static QString sourceMixLabel(const TradeFilter& filter, const TradeStore* store = nullptr);
    static QString feeHonestyLabel(const QList<RoundTripTrade>& trades);
};

} // namespace quorvane
