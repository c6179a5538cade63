// The gamma levels over the ladder's rows: a labelled line at each level's row, stacked
// markers at the core's edge for levels beyond the rows, the feed's status while none came.
#include "orderflow/LadderGexBand.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/GexLevel.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderFrameKeep.h"
#include "orderflow/LadderPriceLines.h"
#include "orderflow/LadderSessionLines.h"
#include "render/GexEdgeMarker.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRRect.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

struct DomGexStyle {
    const char* name;
    uint32_t light;
    uint32_t dark;
};
// Names and colours of the gamma levels by kind; anything else is a plain "GEX" level.
constexpr DomGexStyle kDomGexStyles[] = {
    {QT_TR_NOOP("Call Wall"), 0xFFB91C1C, 0xFFFF4040},   {QT_TR_NOOP("Put Wall"), 0xFF15803D, 0xFF40FF80},
    {QT_TR_NOOP("Gamma Flip"), 0xFFB45309, 0xFFFFA040},  {QT_TR_NOOP("Max Pain"), 0xFFA21CAF, 0xFFD060D0},
    {QT_TR_NOOP("Vol Trigger"), 0xFF854D0E, 0xFFFFD040}, {QT_TR_NOOP("Exp Move +"), 0xFF0F766E, 0xFF6FBFB8},
    {QT_TR_NOOP("Exp Move -"), 0xFF0F766E, 0xFF6FBFB8},  {QT_TR_NOOP("Vanna"), 0xFF6D28D9, 0xFFB08AE0},
    {QT_TR_NOOP("Charm"), 0xFF92400E, 0xFFD9B36B},
};
constexpr DomGexStyle kDomGexOther = {QT_TR_NOOP("GEX"), 0xFF5C6270, 0xFF9AA0AA};

const DomGexStyle& domGexStyle(int32_t kind) {
    return kind >= 0 && kind < int32_t(std::size(kDomGexStyles)) ? kDomGexStyles[kind] : kDomGexOther;
}

// The slot of the kinds' table a kind's name is kept in (the last for any other kind).
size_t kindSlot(int32_t kind) {
    return kind >= 0 && kind < int32_t(std::size(kDomGexStyles)) ? size_t(kind) : std::size(kDomGexStyles);
}

} // namespace

bool LadderGexBand::setStatus(const QString& status) {
    if (status == m_status)
        return false;
    m_status = status;
    ++m_version;
    return true;
}

const LadderGexBand::KindName& LadderGexBand::kindName(int32_t kind, int decimals) {
    const QString locale = currentLocale();
    if (m_namesLocale != locale || m_names.empty()) {
        m_namesLocale = locale;
        m_names.assign(std::size(kDomGexStyles) + 1, KindName{});
    }
    KindName& name = m_names[kindSlot(kind)];
    if (name.text.isNull())
        name.text = tr_(domGexStyle(kind).name);
    if (name.decimals != decimals) {
        // The name is the trader's language; a '%' in it would be read as a conversion.
        const QByteArray escaped = name.text.toUtf8().replace('%', "%%");
        char format[96];
        std::snprintf(format, sizeof format, "%s  %%.%df", escaped.constData(), decimals);
        name.format = format;
        name.decimals = decimals;
    }
    return name;
}

void LadderGexBand::paint(SkCanvas* c, const LadderFrameView& f) {
    if (!m_shown)
        return;
    const QList<RavozivGexLevel>& gexLevels = m_levels;
    const QString& gexStatus = m_status;
    const float rowsTop = f.rowsTop, rowHeight = f.rowHeight;
    const int rowCount = f.rowCount;
    const SkFont font(monoTypeface(), 9);
    const bool light = f.light;
    if (gexLevels.isEmpty()) {
        if (gexStatus.isEmpty())
            return;
        const QByteArray t = gexStatus.toUtf8();
        const float w = font.measureText(t.constData(), size_t(t.size()), SkTextEncoding::kUTF8);
        c->drawRoundRect(SkRect::MakeLTRB(f.coreX0, rowsTop + 2, f.coreX0 + w + 8, rowsTop + 17), 3, 3,
                         SkPaint(withAlpha(pal(24), 0xCC)));
        SkPaint tp(pal(25));
        tp.setAntiAlias(true);
        c->drawSimpleText(t.constData(), size_t(t.size()), SkTextEncoding::kUTF8, std::round(f.coreX0 + 4),
                          std::round(rowsTop + 12), font, tp);
        return;
    }
    // The lower edge is the ladder's last row: the area below it belongs to the tape-delta
    // strip, which would paint over markers placed further down.
    const float bottom = rowsTop + std::min(float(f.H - 86), rowHeight * float(rowCount));
    int above = 0, below = 0;
    // Each marker, and each line's tag and line, is an item of the frame: a cut that reaches one
    // draws only that one; a tag left as it was keeps its place for the labels placed after it.
    int slot = LadderSessionLines::kSlots;
    for (const RavozivGexLevel& level : gexLevels) {
        if (!(level.price > 0))
            continue;
        const DomGexStyle& style = domGexStyle(level.kind);
        const uint32_t colour = light ? style.light : style.dark;
        const float yLine = LadderPriceLines::lineY(f, level.price);
        if (yLine < rowsTop || yLine > bottom) {
            const bool up = yLine < rowsTop;
            const int stack = up ? above++ : below++;
            if (!drawsItem(f.keep))
                continue;
            // Pinned at the edge in the label lane, never over a cell a trader clicks to trade.
            const bool lane = f.labelX1 - f.labelX0 >= 8;
            drawGexEdgeMarker(c, font, kindName(level.kind, f.priceDecimals).text, level.price, colour, up, stack,
                              lane ? std::round(f.labelX0) + 1 : f.coreX0, lane ? std::floor(f.labelX1) - 1 : f.coreEnd,
                              rowsTop, bottom, f.priceDecimals);
        } else if (f.priceLines) {
            f.priceLines->draw(c, f, level.price, colour, kindName(level.kind, f.priceDecimals).format.constData(),
                               nullptr, -1, slot);
        }
        ++slot;
    }
}

} // namespace quorvane
