// Which price alerts the gamma book keeps: the automatic alerts of the walls, the flip and the
// expected move (placed, moved by more than a tolerance, retired after three fresh replies
// without their level). Decisions only, over a plain alert list that the gamma wiring takes
// from the alerts model and writes back to it (GammaAlertSync). The level alerts' rules are in
// levels/alerts/LevelAlertRules.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "market/GexLevel.h"

namespace quorvane {

// A plain price alert as this subsystem places it (the alerts model adds id and time).
struct PriceAlert {
    enum class Op { Above = 0, Below = 1 };
    QString id; // the model's rule id; empty for an alert placed here
    QString symbol;
    Op op = Op::Above;
    double threshold = 0;
    bool armed = true;
    bool fired = false;
    QString note;
    int cooldownSec = 0;
    QString timeframe = QStringLiteral("1D");
    bool hasConditions = false;
    bool isBookAlert = false;
    bool operator==(const PriceAlert&) const = default;
};

struct GammaArmKind {
    int kind;
    const char* label;
};
// The five armed kinds in table order: call wall, put wall, zero-gamma flip, EM+, EM-.
const QList<GammaArmKind>& gammaArmKinds();
// "γ-auto " followed by the kind's label.
QString gammaAutoNote(const GammaArmKind& kind);

// The per-symbol memory of the automatic alerts.
struct GammaAlertMemory {
    QHash<QString, QHash<int, double>> armedPrices; // symbol -> kind -> price last placed
    QHash<QString, QHash<int, int>> missCounts;     // symbol -> kind -> replies in a row without it
};

// Places or moves the automatic alerts of an armed symbol; returns how many were added.
int syncGammaAlerts(const QString& symbol, const QList<RavozivGexLevel>& levels, double spot, GammaAlertMemory& memory,
                    QList<PriceAlert>& alerts);
// Counts levels missing from a fresh reply and retires their alerts on the third reply in a
// row; returns the labels retired.
QStringList retireVanishedGammaAlerts(const QString& symbol, const QList<RavozivGexLevel>& levels,
                                      GammaAlertMemory& memory, QList<PriceAlert>& alerts);
// Removes every automatic alert of the symbol (notes starting "γ-auto") and its prices.
int disarmGammaAlerts(const QString& symbol, GammaAlertMemory& memory, QList<PriceAlert>& alerts);

} // namespace quorvane
