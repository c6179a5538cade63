// The default click area of a ladder column: its band across the price rows; and its name,
// translated once per language.
#include "orderflow/LadderColumn.h"

#include <cstring>

#include "core/Translation.h"

namespace quorvane {

bool LadderColumn::hitTest(const QPointF& pos, const LadderFrameView& view) const {
    if (m_place.w <= 0)
        return false;
    const double top = view.rowsTop;
    const double bottom = top + double(view.rowHeight) * view.rowCount;
    return pos.x() >= m_place.x && pos.x() < m_place.right() && pos.y() >= top && pos.y() < bottom;
}

QByteArray LadderColumn::translatedName(const char* english) const {
    const QString locale = currentLocale();
    const bool sameText =
        m_name.english == english || (m_name.english && english && std::strcmp(m_name.english, english) == 0);
    if (m_name.reads == 0 || !sameText || m_name.locale != locale) {
        m_name.english = english;
        m_name.locale = locale;
        m_name.utf8 = tr_(english).toUtf8();
        ++m_name.reads;
    }
    return m_name.utf8;
}

} // namespace quorvane
