// How a monitor and a floating window were recorded, and how a recorded monitor is found
// again among the connected ones and a window carried onto another monitor.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QScreen;

namespace quorvane {

struct WallScreenRecord {
    QString name;
    QString manufacturer;
    QString model;
    QString serialNumber;
    QRect geometry{0, 0, 0, 0};
    double devicePixelRatio = 1.0;

    bool isNull() const;
    QJsonObject toJson() const;
    static WallScreenRecord fromJson(const QJsonObject& object);
    static WallScreenRecord fromScreen(const QScreen* screen);
    // A record spelled out field by field (fixture monitors of the checks and tests).
    static WallScreenRecord of(const char* name, const char* make, const char* model, const char* serial,
                               const QRect& geometry, double devicePixelRatio = 1.0);
};

struct WallFloatRecord {
    QStringList docks;
    QRect geometry{0, 0, 0, 0};
    WallScreenRecord screen;
    bool visible = true;

    QJsonObject toJson() const;
    static WallFloatRecord fromJson(const QJsonObject& object);
};

// Index in `screens` of the monitor `wanted` describes (serial and model, then a unique make
// and model, exact geometry, name, then a unique size and pixel ratio), or -1.
int wallResolveScreen(const WallScreenRecord& wanted, const QList<WallScreenRecord>& screens);
// A window rectangle carried from one screen's geometry onto another's, scaled, at least
// 120 x 90; unchanged when the screens are equal or either is degenerate.
QRect wallMapRect(const QRect& rect, const QRect& from, const QRect& to);

} // namespace quorvane
