// Text places; see TextPlace.h.
#include "render/TextPlace.h"

#include <QPainter>
#include <QTransform>

namespace quorvane {

namespace {

thread_local TextPlace t_place;

} // namespace

TextPlaceScope::TextPlaceScope(const QPainter& p, TextPlaceKind kind, const QRectF& frame) : m_previous(t_place) {
    // Kept in device pixels: the report reads each run's box through the device transform too,
    // and the painter may be moved between here and the text.
    t_place = {kind, kind == TextPlaceKind::Plot ? p.deviceTransform().mapRect(frame) : QRectF()};
}

TextPlaceScope::~TextPlaceScope() { t_place = m_previous; }

TextPlace currentTextPlace() { return t_place; }

} // namespace quorvane
