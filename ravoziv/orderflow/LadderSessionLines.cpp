// The session lines over the rows, drawn through the frame's labelled price lines.
#include "orderflow/LadderSessionLines.h"

#include <QByteArray>
#include <QString>

#include "core/Translation.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderPriceLines.h"

namespace quorvane {

using dom_cells::pal;

void LadderSessionLines::paint(SkCanvas* c, const LadderFrameView& view, LadderPriceLines& lines, double vwap,
                               double pocPrice) const {
    lines.begin();
    const QString locale = currentLocale();
    if (m_suffixKey != seedKey() || m_suffixLocale != locale) {
        m_suffixKey = seedKey();
        m_suffixLocale = locale;
        m_suffix =
            trNumbered(QString::fromLatin1(DomLadderRules::seedStatusSuffix(m_seedState, m_coveredSpanMs))).toUtf8();
    }
    // Each line's tag and line are items of the frame: a cut that reaches only one draws only that
    // one, and a tag left as it is still keeps the gamma levels' labels clear.
    lines.draw(c, view, vwap, pal(22), "VWAP  %.2f", m_suffix.constData(), -1, 0);
    lines.draw(c, view, pocPrice, pal(23), "SessPOC  %.2f", m_suffix.constData(), 9, 1);
}

} // namespace quorvane
