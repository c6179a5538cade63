// What a painted text's place is laid against, for the painted-place report that compares a
// panel's layout across languages (an Arabic desk reads a panel from the right). Most texts are
// laid against the panel's edges; a chart's key stands at its plot's edge, and a text placed on
// a chart's axis (a date where its moment falls, a figure at its value) stands where the axis
// puts it on every desk, since a chart's time runs left to right in every language here.
#pragma once

#include <QRectF>

class QPainter;

namespace quorvane {

enum class TextPlaceKind {
    Panel, // laid against the panel's edges
    Plot,  // laid against the edge of a plot inside the panel (a key, a pane's caption)
    Axis,  // placed by a chart's axis: the same place on every desk by design
};

struct TextPlace {
    TextPlaceKind kind = TextPlaceKind::Panel;
    QRectF frame; // the plot, in the painter's device pixels (Plot only)
};

// The texts painted on this thread while it lives take its place; the one before comes back
// when it ends. Costs a copy of a rectangle: painters keep it on in every paint.
class TextPlaceScope {
public:
    TextPlaceScope(const QPainter& p, TextPlaceKind kind, const QRectF& frame = QRectF());
    ~TextPlaceScope();
    TextPlaceScope(const TextPlaceScope&) = delete;
    TextPlaceScope& operator=(const TextPlaceScope&) = delete;

private:
    TextPlace m_previous;
};

// The place the texts painted now on this thread take.
TextPlace currentTextPlace();

} // namespace quorvane
