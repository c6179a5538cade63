// What the world map's desk and input tests share: a map with every layer and overlay off at a
// pinned instant, and synthetic mouse and wheel input sent straight to the widget, so a map that
// is not shown on a screen takes it as a shown one would.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

#include "panels/world_map/tests/MapServiceKit.h"

namespace quorvane::maptest {

inline constexpr const char* kOverlayKeys[] = {"daynight",   "brief",  "cot",    "signals",    "sessions",
                                               "indexboard", "ribbon", "alerts", "tradeflows", "newspins"};

// A map of the given size whose feeds have settled, with nothing drawn over the geography but
// what a test switches on, its clock held at `pinnedMs`, one frame painted.
inline std::unique_ptr<WorldMapWindow> quietMap(SymbolBus* bus, qint64 pinnedMs, bool globe = false, int w = 1440,
                                                int h = 900) {
    QSettings().setValue("worldmap/globe", globe);
    auto map = std::make_unique<WorldMapWindow>(bus);
    map->resize(w, h);
    EXPECT_TRUE(settled(*map));
    map->pinClockForTest(pinnedMs);
    for (int i = 0; i < WorldMapWindow::kFixedLayers; ++i)
        map->setBuiltinLayerForTest(i, false);
    for (const char* key : kOverlayKeys)
        map->setOverlayForTest(key, false);
    map->renderToImage();
    return map;
}

inline void sendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

inline void pressAt(QWidget& w, float x, float y) { sendMouse(w, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton); }
inline void moveTo(QWidget& w, float x, float y, bool held = true) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                  held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
inline void releaseAt(QWidget& w, float x, float y) { sendMouse(w, QEvent::MouseButtonRelease, {x, y}, Qt::NoButton); }
inline void clickAt(QWidget& w, float x, float y) {
    pressAt(w, x, y);
    releaseAt(w, x, y);
}
// `notches` of the wheel (positive turns it away from the user: zoom in).
inline void wheelAt(QWidget& w, float x, float y, double notches) {
    const QPointF at(x, y);
    QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, int(notches * 120)), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

} // namespace quorvane::maptest
