// Single drawing operations kept as small premultiplied images and drawn back in place. One
// operation blended once per pixel, rendered onto transparent pixels and composited source-over,
// gives the pixels drawing it directly gives, bit for bit, provided it is rendered under the same
// device transform (moved by whole device pixels only). A picture repainted whole every frame of
// a reveal draws its parts that stopped moving from here instead of stroking them again.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <limits>

class QPainter;
class QPainterPath;
class QPen;

namespace quorvane {

class PaintStamps {
public:
    // What a stamp depends on, besides the painter's device transform.
    class Signature {
    public:
        Signature& add(double value);
        Signature& add(int64_t value);
        Signature& add(const QString& text);
        uint64_t value() const { return m_hash; }

    private:
        uint64_t m_hash = 14695981039346656037ULL;
    };

    // Draws `op`, which must blend each pixel once (one stroke, one fill, one polygon) and set
    // every painter state it relies on, from the stamp named `name`: rendered now when there is
    // none with this signature and transform, else composited from the one kept. Everything the
    // operation touches lies inside `bounds` (logical coordinates). A painter whose transform is
    // not a scale and a translation, or a bounds outside the target, draws `op` directly.
    void draw(QPainter& p, const QString& name, const Signature& signature, const QRectF& bounds, const QRectF& target,
              const std::function<void(QPainter&)>& op);
    // The stroke with `pen` of the line through `part`, which is `whole` cut short: its points
    // are the first points of `whole` and a last one on the next segment of `whole`, all running
    // left to right. `line` makes the path through points, straight segment by straight segment.
    // Left of `part`'s last shared vertex by more than the pen reaches, the strokes of `part` and
    // of `whole` are the same pixels: they come from the kept stamp of `whole`. The rest is the
    // stroke of `part`'s last few segments, clipped at a device pixel edge far enough right of
    // where they start that their first end makes no difference. The painter is left with the pen
    // and no brush, as stroking `part` leaves it.
    void drawLineUpTo(QPainter& p, const QString& name, const Signature& signature, const QList<QPointF>& whole,
                      const QList<QPointF>& part, const std::function<QPainterPath(const QList<QPointF>&)>& line,
                      const QPen& pen, const QRectF& target);
    // The stroke of `path` with `pen` whose colour alone changes from frame to frame (a fade):
    // its shape's coverage is kept once, and each frame only works out the pixels that
    // coverage gives in the pen's colour, as the raster engine blends a solid colour, before
    // compositing them. Leaves the painter with the pen and no brush.
    void drawStrokeTinted(QPainter& p, const QString& name, const Signature& signature, const QPainterPath& path,
                          const QPen& pen, const QRectF& target);
    // An opaque prefix of a picture (its first operation fills the whole target opaquely), kept
    // as one image: composited, it replaces every operation it holds.
    void drawOpaqueBase(QPainter& p, const QString& name, const Signature& signature, const QRectF& target,
                        const std::function<void(QPainter&)>& ops);

    void clear() { m_stamps.clear(); }
    int renders() const { return m_renders; }
    int size() const { return int(m_stamps.size()); }
    // The bytes the kept pieces hold.
    qint64 bytes() const;

    // Every stamp drawn directly instead (the reference a test compares the stamps with).
    static bool& bypassedRef();

private:
    struct Stamp {
        uint64_t signature = 0;
        QTransform transform;
        QPoint devicePos;
        QSize size;
        // The runs of tiles that hold any ink (a line across a wide box leaves most of it
        // empty), each kept as an image of its own; an opaque base is one piece copied whole.
        QList<QRect> tiles;
        QList<QImage> pieces;
        bool opaque = false;
    };
    // Draws the stamp's pieces, cut at the stamp's own x `before` when given.
    void place(QPainter& p, const Stamp& stamp, int before = std::numeric_limits<int>::max());
    void render(QPainter& p, Stamp& stamp, const QRect& device, const std::function<void(QPainter&)>& op);
    Stamp* find(const QString& name, uint64_t signature, const QTransform& transform);

    QHash<QString, Stamp> m_stamps;
    int m_renders = 0;
};

} // namespace quorvane
