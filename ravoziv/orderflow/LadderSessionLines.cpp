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
    const QByteArray suffix =
        trNumbered(QString::fromLatin1(DomLadderRules::seedStatusSuffix(m_seedState, m_coveredSpanMs))).toUtf8();
    lines.draw(c, view, vwap, pal(22), "VWAP  %.2f", suffix.constData(), -1);
    lines.draw(c, view, pocPrice, pal(23), "SessPOC  %.2f", suffix.constData(), 9);
}

} // namespace quorvane
