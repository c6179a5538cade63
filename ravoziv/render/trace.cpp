// Stateless reveal-animation primitives and the screenshot-run switches that freeze them.
#include "render/trace.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace quorvane::trace {
namespace {

// Cubic ease-out: fast at first, then slowing into 1. At 0.5 it gives 1 - 0.5³ = 0.875. The clamp
// keeps the result within 0..1 for input outside that range.
double easeOut(double x) {
    const double c = 1.0 - std::clamp(x, 0.0, 1.0);
    return 1.0 - c * c * c;
}

QColor traceAlpha(QColor c, int a) {
    c.setAlpha(std::clamp(a, 0, 255));
    return c;
}

QPen strokePen(const QColor& c, double width, Qt::PenCapStyle cap = Qt::SquareCap) {
    return QPen(QBrush(c), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

} // namespace

bool captureMode() {
    // The static is filled on the first call, so a later change to the environment has no effect.
    // Being set is what counts, even with an empty value.
    static const bool on = qEnvironmentVariableIsSet("QUORVANE_CAPTURE");
    return on;
}

// Unlike captureMode, this reads the environment on each call. When it returns false, out is left
// untouched, so a caller's own phase survives.
bool harnessPinned(double* out) {
    if (!qEnvironmentVariableIsSet("QUORVANE_PANELSHOT") && !qEnvironmentVariableIsSet("QUORVANE_PRESETWS"))
        return false;
    if (qEnvironmentVariableIsSet("QUORVANE_PANELSHOT_ANIM_LIVE"))
        return false;
    if (out) {
        bool ok = false;
        const double t = qEnvironmentVariable("QUORVANE_PANELSHOT_ANIM_T").trimmed().toDouble(&ok);
        *out = ok && std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 1.0;
    }
    return true;
}

void pulseLine(QPainter& p, const QPointF& from, const QPointF& to, double progress, const QColor& lineColour,
               const QColor& headColour, double width) {
    // Written as a negated comparison so that a NaN progress returns here too.
    if (!(progress > 0.0))
        return;
    const double t = std::min(progress, 1.0);
    const QPointF head = from + (to - from) * t;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(lineColour, width));
    p.drawLine(from, head);
    // From progress 1 on, the glow is skipped and just the plain finished line remains.
    if (progress < 1.0) {
        // The bright trail covers the last 22% of the whole path: at 0.5 it runs from 0.28 to 0.5.
        // Near the start the max holds it at the starting point.
        const QPointF tail = from + (to - from) * std::max(progress - 0.22, 0.0);
        // Seven pieces brighten towards the head, their alpha rising from 31 to 220. The round
        // caps cover the joints.
        for (int i = 1; i <= 7; ++i) {
            const QPointF a = tail + (head - tail) * ((i - 1) / 7.0);
            const QPointF b = tail + (head - tail) * (i / 7.0);
            p.setPen(strokePen(traceAlpha(headColour, static_cast<int>(i / 7.0 * 220)), width + 1.2, Qt::RoundCap));
            p.drawLine(a, b);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(traceAlpha(headColour, 70));
        p.drawEllipse(head, 4.5, 4.5);
        p.setBrush(traceAlpha(headColour, 235));
        p.drawEllipse(head, 2.0, 2.0);
        p.setBrush(Qt::NoBrush);
    }
    p.restore();
}

void ping(QPainter& p, const QPointF& centre, double progress, double maxRadius, const QColor& colour, int maxAlpha) {
    if (!(progress > 0.0 && progress < 1.0))
        return;
    // The fade is squared while the radius eases out: at 0.5 the ring has 87.5% of its full radius
    // but a quarter of its alpha.
    const double fade = (1.0 - progress) * (1.0 - progress);
    const double r = maxRadius * easeOut(progress);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(traceAlpha(colour, static_cast<int>(fade * maxAlpha)), 1.8));
    p.drawEllipse(centre, r, r);
    p.restore();
}

void landingRing(QPainter& p, const QPointF& centre, double progress, const QColor& colour, double growth) {
    if (!(progress > 0.0 && progress < 1.0))
        return;
    const double r = 4.0 + growth * progress;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(traceAlpha(colour, static_cast<int>((1.0 - progress) * 200)), 1.4));
    p.drawEllipse(centre, r, r);
    p.restore();
}

void collapseInto(QPainter& p, const QPixmap& pixmap, const QPoint& topLeft, const QPointF& target, double progress) {
    if (!(progress > 0.0 && progress < 1.0) || pixmap.isNull())
        return;
    const double e = easeOut(progress);
    const double s = 1.0 - 0.46 * e;
    p.save();
    // setOpacity replaces the painter's current opacity rather than multiplying it; the restore
    // below brings the caller's value back.
    p.setOpacity(1.0 - e);
    // The two translations around the scale keep target fixed while the picture shrinks towards
    // it, so the last one must undo the first. At progress 0.5 the scale is 1 - 0.46 * 0.875,
    // about 0.6.
    p.translate(target);
    p.scale(s, s);
    p.translate(-target);
    p.drawPixmap(topLeft, pixmap);
    p.restore();
}

} // namespace quorvane::trace
