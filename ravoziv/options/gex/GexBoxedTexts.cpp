// The gamma panel's kept texts: advances by font, bounds by box size, layouts by box.
#include "options/gex/GexBoxedTexts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QSize>

#include <unordered_map>
#include <utility>

namespace quorvane {

qreal GexBoxedTexts::advance(const QFont& font, const QString& text) {
    return m_advances.get(font, text, [&] {
        ++m_measured;
        return QFontMetricsF(font).horizontalAdvance(text);
    });
}

void GexBoxedTexts::draw(QPainter& p, const QRect& box, int flags, const QString& text) {
    if (m_keepsLayouts)
        m_kept.draw(p, box, flags, text);
    else
        p.drawText(box, flags, text);
}

void GexBoxedTexts::draw(QPainter& p, const QRectF& box, int flags, const QString& text) {
    if (m_keepsLayouts)
        m_kept.drawIn(p, box, flags, text);
    else
        p.drawText(box, flags, text);
}

// The bounds move with the box by whole pixels and are otherwise the box's size's, the text's,
// the flags' and the font's: a chip's label and value read alike from print to print.
QRect GexBoxedTexts::bounds(QPainter& p, const QRect& box, int flags, const QString& text) const {
    if (!m_keepsLayouts)
        return p.boundingRect(box, flags, text);
    struct Key {
        QString text;
        QFont font;
        int flags;
        QSize size;
        Qt::LayoutDirection direction;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept {
            return qHashMulti(0, k.text, k.flags, k.size.width(), k.size.height(), int(k.direction));
        }
    };
    thread_local std::unordered_map<Key, QRect, KeyHash> measured;
    Key key{text, p.font(), flags, box.size(), p.layoutDirection()};
    auto it = measured.find(key);
    if (it == measured.end()) {
        if (measured.size() >= 256)
            measured.clear();
        it = measured.emplace(std::move(key), p.boundingRect(QRect(QPoint(0, 0), box.size()), flags, text)).first;
    }
    return it->second.translated(box.topLeft());
}

} // namespace quorvane
