// How a monitor and a floating window were recorded, and how a recorded monitor is found
// again among the connected ones and a window carried onto another monitor.
#pragma once

#include <QJsonObject>
#include <QMargins>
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
    // The part windows may take (without a task bar or dock); never stored, since it changes
    // with the panels of the system. Empty: the whole geometry.
    QRect available;

    bool isNull() const;
    QRect usable() const { return available.isEmpty() ? geometry : available; }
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
// A window rectangle (inside the frame margins `frame`) that is not wholly on the usable parts
// of `screens` brought wholly onto `onto`'s: moved in at its size where it fits, else shrunk to
// the usable part, its title bar always on it. One that lies on the screens is kept as it is
// (a window the trader stretched over two connected monitors stays).
QRect wallKeepOnScreens(const QRect& rect, const QMargins& frame, const WallScreenRecord& onto,
                        const QList<WallScreenRecord>& screens);

} // namespace quorvane
