// The restrained "phosphor" glow: soft additive halos around short texts and thin bars, and
// a dither that hides banding in near-black gradients. Off in screenshot and silent runs.
#pragma once

#include <QImage>

class QColor;
class QFont;
class QPainter;
class QRect;
class QRectF;
class QString;

namespace quorvane {

class PhosphorEffect {
public:
    struct Halo {
        QImage image;   // premultiplied ARGB; null when there is no glow
        int margin = 0; // distance from the image's top-left to the text's bounding box
    };

    static void setEnabled(bool enabled);
    static void setIntensity(double intensity);

    static void glowText(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font,
                         const QColor& colour, double strength);
    static void glowRect(QPainter& painter, const QRectF& rect, const QColor& colour, double strength, int radius);
    static void ditherNearBlack(QPainter& painter, const QRect& area);

    // The cached halo of a text (built on a miss); strength is the effective strength.
    static Halo haloFor(const QString& text, const QFont& font, const QColor& colour, int radius, double strength,
                        int flags);
    // Whether the environment asks for no glow at all; evaluated afresh on every call.
    static bool harnessSuppressionFromEnvironment();
    // The radius glowRect picks for a rectangle when none is given.
    static int autoRadius(const QRectF& rect);
    static int cachedHaloCount();

private:
    static bool gateOpen();
};

} // namespace quorvane
