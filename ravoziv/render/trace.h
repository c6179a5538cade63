// Reveal animations of the analysis panels: a pulse that traces a line with a glowing head,
// rings that ping where values land, and a captured picture collapsing into a point. The
// windows own the timing and pass a progress from 0 to 1; screenshot runs can pin the phase.
#pragma once

class QColor;
class QPainter;
class QPixmap;
class QPoint;
class QPointF;

namespace quorvane::trace {

// True in screen-capture runs (QUORVANE_CAPTURE set), read once per process.
bool captureMode();
// True when a screenshot run freezes the animations; out receives the phase (0..1).
bool harnessPinned(double* out = nullptr);

void pulseLine(QPainter& p, const QPointF& from, const QPointF& to, double progress, const QColor& lineColour,
               const QColor& headColour, double width);
void ping(QPainter& p, const QPointF& centre, double progress, double maxRadius, const QColor& colour, int maxAlpha);
void landingRing(QPainter& p, const QPointF& centre, double progress, const QColor& colour, double growth);
void collapseInto(QPainter& p, const QPixmap& pixmap, const QPoint& topLeft, const QPointF& target, double progress);

} // namespace quorvane::trace
