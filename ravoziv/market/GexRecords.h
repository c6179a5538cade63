// Dealer gamma exposure as every consumer shares it: the key levels, the per-strike ladder,
// earlier snapshots of the ladder and the summary. Plain values; the feed that parses them
// compares new lists with the old ones through these equality operators to skip repaints.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "market/GexLevel.h"

namespace quorvane {

struct GexStrike {
    double strike = 0;
    double netGex = 0, callGex = 0, putGex = 0;
    double callGexVol = 0, putGexVol = 0, netGexVol = 0;
    double zeroDteGex = 0;
    double callDex = 0, putDex = 0, netDex = 0;
    double callDexVol = 0, putDexVol = 0, netDexVol = 0;
    double callOi = 0, putOi = 0;
    double vanna = 0, charm = 0;
    bool operator==(const GexStrike&) const = default;
};

struct GexPriorWindow {
    int windowMin = 0;
    double t = 0;
    QList<QPair<double, double>> strikes; // (strike, net gamma exposure)
    bool operator==(const GexPriorWindow&) const = default;
};

struct GexSummary {
    QString regime;
    double zeroDtePct = -1.0; // -1: not given
    double spot = 0;
    QString updatedAt;
    double totalGex = 0;
    bool hasTotalGex = false;
    bool operator==(const GexSummary&) const = default;
};

} // namespace quorvane
