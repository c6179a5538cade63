// Small sketches of saved dock layouts: a dock-manager state is read into a tree of splitters
// and areas, laid out in a unit square and painted as outlines. Pictures are cached by content.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include "core/DockStateSanitizer.h"

namespace quorvane::wireframe {

struct AreaBox {
    QRectF rect;         // in the unit square of the main window's dock container
    int widgetCount = 1; // open docks in the area
};

struct LayoutSpec {
    QList<AreaBox> boxes; // in the order the areas appear in the state, depth first
    bool valid = false;
};

// States are inflated only up to this size; real states are a few tens of kilobytes.
inline constexpr qsizetype kMaxInflatedStateBytes = kMaxDockStateXmlBytes;

LayoutSpec parseDockState(const QByteArray& blob);
QPixmap render(const LayoutSpec& spec, const QSize& size, double devicePixelRatio);
QPixmap pixmapForDockState(const QByteArray& blob, const QSize& size, double devicePixelRatio);

// How many pictures the process-wide cache holds now.
int cachedPictureCount();

QByteArray capturedBlob(const QString& captureId);
void storeCapturedBlob(const QString& captureId, const QByteArray& blob);
QString templateCaptureId(int templateIndex);

} // namespace quorvane::wireframe
