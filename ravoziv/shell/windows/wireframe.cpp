// The dock-state blob can come from an imported workspace file, so it is outside input: it is
// inflated only up to a fixed cap, and whatever is oversized or malformed draws the framed
// empty picture instead of failing.
#include "shell/windows/wireframe.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QPainter>
#include <QSettings>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/LiveSettings.h"
#include "core/Theme.h"

namespace quorvane::wireframe {

namespace {

// One element of the saved tree, either kind in the same struct: an area uses only widgetCount, a
// splitter uses horizontal, sizes and children. The sizes are kept as read and may differ in
// number from the children, which wireframeCollect checks.
struct TreeNode {
    bool isArea = false;
    bool horizontal = true;
    int widgetCount = 0;
    QList<double> sizes;
    std::vector<TreeNode> children;
};

// Compressed states are inflated by the one capped inflater of the dock-state repairs.
QByteArray wireframeInflate(const QByteArray& blob) { return inflateDockState(blob); }

// Expects the reader on the Area's start tag and leaves it on the matching end tag, so the
// caller's loop goes on with the next sibling. A widget without a Closed attribute counts as open.
bool wireframeParseArea(QXmlStreamReader& xml, TreeNode& node) {
    node.isArea = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Widget") &&
            xml.attributes().value(QLatin1String("Closed")) != QLatin1String("1"))
            ++node.widgetCount;
        // Moves to the Widget's end tag. Without it the next readNextStartElement() would stop at
        // that tag and return false, ending the count after the first widget.
        xml.skipCurrentElement();
    }
    // The loop ends in the same way at the end tag and on broken XML; only the error state tells
    // them apart.
    return !xml.hasError();
}

// Nesting is bounded by the reader's input; a runaway depth is refused rather than recursed.
constexpr int kWireframeMaxDepth = 64;

bool wireframeParseSplitter(QXmlStreamReader& xml, TreeNode& node, bool versionZero, int depth) {
    // The root splitter has depth 0, so depth 64 is still read and 65 is refused. The refusal
    // passes up through each level and the whole state is drawn blank.
    if (depth > kWireframeMaxDepth)
        return false;
    node.isArea = false;
    // Version 0 states carry the opposite meaning, so the comparison is flipped for them: "|"
    // gives side-by-side children in version 1 and stacked ones in version 0.
    node.horizontal = (xml.attributes().value(QLatin1String("Orientation")) == QLatin1String("|")) != versionZero;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("Splitter") || name == QLatin1String("Area")) {
            TreeNode child;
            const bool ok = name == QLatin1String("Splitter")
                                ? wireframeParseSplitter(xml, child, versionZero, depth + 1)
                                : wireframeParseArea(xml, child);
            if (!ok)
                return false;
            // Kept even when the child has no open widget, because children and sizes are paired
            // by position.
            node.children.push_back(std::move(child));
        } else if (name == QLatin1String("Sizes")) {
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                bool ok = false;
                const double value = part.toDouble(&ok);
                // An unreadable or non-finite number becomes 0 instead of being dropped, so later
                // sizes keep their places: "3 x 1" is read as 3, 0, 1.
                node.sizes.append(ok && std::isfinite(value) ? value : 0.0);
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return !xml.hasError();
}

// Divides the rectangle among the children, depth first, and adds a box for each area that has an
// open widget and some extent. An area with all its widgets closed still uses up its share, which
// stays as a gap.
void wireframeCollect(const TreeNode& node, const QRectF& rect, LayoutSpec& spec) {
    if (node.isArea) {
        if (node.widgetCount >= 1 && rect.width() > 0 && rect.height() > 0)
            spec.boxes.append(AreaBox{rect, node.widgetCount});
        return;
    }
    const qsizetype n = qsizetype(node.children.size());
    if (n < 1)
        return;
    // Equal shares are the fallback when the sizes do not match the children in number or add up
    // to nothing: three children with two sizes get a third each.
    std::vector<double> fractions(size_t(n), 1.0 / double(n));
    // Sizes are only relative: "3 1" becomes 0.75 and 0.25. Negative ones count as 0, so no
    // rectangle gets a negative extent.
    if (node.sizes.size() == n) {
        double sum = 0;
        for (double s : node.sizes)
            sum += std::max(s, 0.0);
        if (sum > 0)
            for (qsizetype i = 0; i < n; ++i)
                fractions[size_t(i)] = std::max(node.sizes[i], 0.0) / sum;
    }
    double a = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double f = fractions[size_t(i)];
        const QRectF child = node.horizontal
                                 ? QRectF(rect.x() + rect.width() * a, rect.y(), rect.width() * f, rect.height())
                                 : QRectF(rect.x(), rect.y() + rect.height() * a, rect.width(), rect.height() * f);
        wireframeCollect(node.children[size_t(i)], child, spec);
        a += f;
    }
}

// Maps the unit square to the inside of the one-pixel frame. Edges are rounded rather than widths,
// so neighbours meet without a gap: with W = 94 and a split at 0.75, the first box ends and the
// second starts at int(1 + 70.5) = 71.
void wireframeDrawBox(QPainter& p, const AreaBox& box, double W, double H, int pictureHeight) {
    const int left = int(1 + W * box.rect.x());
    const int right = int(1 + W * (box.rect.x() + box.rect.width()));
    const int top = int(1 + H * box.rect.y());
    const int bottom = int(1 + H * (box.rect.y() + box.rect.height()));
    if (right - left < 2 || bottom - top < 2)
        return;
    // The half-pixel offset centres the one-pixel pen on whole pixels; the outline covers left to
    // right - 1, so it does not paint over the neighbour's edge.
    p.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    // Tab dashes appear only where there is room and at least two docks are open. There are at
    // most four, 4 px apart.
    if (pictureHeight < 24 || right - left < 14 || bottom - top < 10 || box.widgetCount < 2)
        return;
    const double y = top + 3.5;
    for (int i = 0; i < std::min(box.widgetCount, 4); ++i) {
        const int x = left + 3 + 4 * i;
        // Keeps the dashes off the right edge: a box from 1 to 15 has room for those at 4 and 8,
        // but not at 12.
        if (x + 2 > right - 2)
            break;
        p.drawLine(QPointF(x, y), QPointF(x + 2, y));
    }
}

// Pictures must go before the application does, so the cache is emptied when the
// application ends rather than by static destruction afterwards.
QHash<QString, QPixmap>& wireframeCache() {
    // The hash itself is never deleted, so the reference stays usable after it has been emptied.
    // The initialiser runs once, which also registers the clean-up once.
    static QHash<QString, QPixmap>* cache = [] {
        qAddPostRoutine([] { wireframeCache().clear(); });
        return new QHash<QString, QPixmap>;
    }();
    return *cache;
}

} // namespace

// Boxes are filled in only after the tree has been read successfully, so each early return hands
// back an invalid spec with no boxes, which render() draws as the bare frame.
LayoutSpec parseDockState(const QByteArray& blob) {
    LayoutSpec spec;
    if (blob.isEmpty())
        return spec;
    const QByteArray text = blob.startsWith("<?xml") ? blob : wireframeInflate(blob);
    if (text.isEmpty())
        return spec;

    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("QtAdvancedDockingSystem"))
        return spec;
    const bool versionZero = xml.attributes().value(QLatin1String("Version")) == QLatin1String("0");

    TreeNode root;
    bool parsed = false;
    // The first container that is not floating and holds a splitter or an area is used. Floating
    // windows are skipped, because the picture shows the main window alone.
    while (!parsed && xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Container") ||
            xml.attributes().value(QLatin1String("Floating")) == QLatin1String("1")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("Splitter") || name == QLatin1String("Area")) {
                const bool ok = name == QLatin1String("Splitter") ? wireframeParseSplitter(xml, root, versionZero, 0)
                                                                  : wireframeParseArea(xml, root);
                if (!ok)
                    return spec;
                parsed = true;
                // Leaves the reader in the middle of the container, which is fine because parsed
                // also ends the outer loop; the rest of the document is not read.
                break;
            }
            xml.skipCurrentElement();
        }
        if (xml.hasError())
            return spec;
    }
    if (!parsed)
        return spec;
    wireframeCollect(root, QRectF(0, 0, 1, 1), spec);
    // A state whose docks are all closed parses well but yields no box, and so counts as invalid.
    spec.valid = !spec.boxes.isEmpty();
    return spec;
}

// The size is in logical pixels: 96x54 at ratio 1.5 makes a 144x81 pixmap that is still painted in
// 96x54 coordinates. A ratio of zero or less is taken as 1.
QPixmap render(const LayoutSpec& spec, const QSize& size, double devicePixelRatio) {
    const double ratio = devicePixelRatio <= 0 ? 1.0 : devicePixelRatio;
    QPixmap pixmap(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    if (pixmap.isNull())
        return pixmap;
    // Has to be set before the painter opens, so that the drawing below works in logical
    // coordinates.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(kBgChart);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBorder, 1));
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    // A valid spec must hold at least one box, as parseDockState ensures, because boxes[largest]
    // is read below.
    if (!spec.valid || size.width() < 8 || size.height() < 6)
        return pixmap;

    const double W = size.width() - 2;
    const double H = size.height() - 2;
    qsizetype largest = 0;
    for (qsizetype i = 1; i < spec.boxes.size(); ++i) {
        const QRectF& r = spec.boxes[i].rect;
        const QRectF& best = spec.boxes[largest].rect;
        // The strict comparison lets the earliest box win a tie, so equal areas give the same
        // picture each time.
        if (r.width() * r.height() > best.width() * best.height())
            largest = i;
    }
    p.setPen(QPen(kAccentDim, 1));
    for (qsizetype i = 0; i < spec.boxes.size(); ++i)
        if (i != largest)
            wireframeDrawBox(p, spec.boxes[i], W, H, size.height());
    p.setPen(QPen(kAccent, 1));
    wireframeDrawBox(p, spec.boxes[largest], W, H, size.height());
    return pixmap;
}

// The key is the content, the size and the ratio, not the capture's id. Equal states share one
// picture, and a changed state gets a new key, so nothing has to be invalidated when a capture is
// replaced.
QPixmap pixmapForDockState(const QByteArray& blob, const QSize& size, double devicePixelRatio) {
    const QString digest = blob.isEmpty()
                               ? QStringLiteral("empty")
                               : QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Md5).toHex());
    const QString key = digest + QStringLiteral("|%1x%2@%3").arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    QHash<QString, QPixmap>& cache = wireframeCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    // Checked before the insertion, so the cache never holds more than 256 pictures. It is emptied
    // as a whole; pixmaps already handed out stay valid, since QPixmap shares its data by
    // reference count.
    if (cache.size() >= 256)
        cache.clear();
    const QPixmap picture = render(parseDockState(blob), size, devicePixelRatio);
    cache.insert(key, picture);
    return picture;
}

int cachedPictureCount() { return int(wireframeCache().size()); }

QByteArray capturedBlob(const QString& captureId) {
    if (captureId.isEmpty())
        return {};
    return livesettings::value(QStringLiteral("presetWireframes/") + captureId).toByteArray();
}

// An empty blob is ignored, so it cannot replace an earlier capture.
void storeCapturedBlob(const QString& captureId, const QByteArray& blob) {
    if (captureId.isEmpty() || blob.isEmpty())
        return;
    livesettings::write(QStringLiteral("presetWireframes/") + captureId, blob);
}

// The order of the ids must follow the Template values. They are also settings keys, so renaming
// one would cut off the captures stored under it. An index out of range gives an empty id, for
// which capturedBlob returns nothing and storeCapturedBlob does nothing.
QString templateCaptureId(int templateIndex) {
    static const char* const kIds[] = {"tpl-scalper", "tpl-swing-trader", "tpl-options-trader", "tpl-macro-research",
                                       "tpl-quant"};
    if (templateIndex < 0 || templateIndex >= int(std::size(kIds)))
        return {};
    return QString::fromLatin1(kIds[templateIndex]);
}

} // namespace quorvane::wireframe
