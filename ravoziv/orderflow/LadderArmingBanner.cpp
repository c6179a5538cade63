// The arming banner: why a click did not trade.
#include "orderflow/LadderArmingBanner.h"

#include <cmath>
#include <cstring>

#include "core/Translation.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {

// The text's width and the box around it, in the frame's coordinates.
struct BannerGeometry {
    // Owned here because paint() draws from a pointer into it.
    QByteArray text;
    SkFont font;
    float textWidth = 0;
    SkRect box;
};

// Shared by box() and paint(), so the reported rectangle is the one drawn. It does not check
// whether the banner is showing; both callers do that first.
BannerGeometry bannerGeometry(const LadderFrameView& view, bool lockedOut) {
    BannerGeometry g;
    g.text = LadderArmingBanner::message(lockedOut);
    g.font = makeMonoFontCrisp(10, true);
    g.textWidth = g.font.measureText(g.text.constData(), std::strlen(g.text.constData()), SkTextEncoding::kUTF8);
    // With W 500 and a text 284 wide, x0 is 100 and the right edge 400, which leaves 8 px of
    // padding on each side.
    const float x0 = (float(view.W) - g.textWidth) / 2 - 8;
    g.box = SkRect::MakeLTRB(x0, view.rowsTop + 13, x0 + g.textWidth + 16, view.rowsTop + 32);
    return g;
}

} // namespace

QByteArray LadderArmingBanner::message(bool lockedOut) {
    return (lockedOut ? tr_("DAILY LOSS LIMIT HIT \u2014 TRADING LOCKED UNTIL NEXT SESSION")
                      : tr_("LADDER IS SAFE \u2014 CLICK [ SAFE ] TO ARM ONE-CLICK TRADING"))
        .toUtf8();
}

QRectF LadderArmingBanner::box(const LadderFrameView& view, bool lockedOut) const {
    // ageNow has to run on the same clock as the time given to stamp(), since the two are
    // subtracted.
    if (!showing(view.ageNow))
        return {};
    const SkRect r = bannerGeometry(view, lockedOut).box;
    return QRectF(r.fLeft, r.fTop, r.width(), r.height());
}

void LadderArmingBanner::paint(SkCanvas* c, const LadderFrameView& view, bool lockedOut) const {
    // The same test as in box(), so a banner that reports an empty box paints nothing.
    if (!showing(view.ageNow))
        return;
    const BannerGeometry g = bannerGeometry(view, lockedOut);
    const char* text = g.text.constData();
    const float W = float(view.W);
    c->save();
    // Keeps the banner inside the rows: when they are less than 32 px tall in total, its lower
    // edge is cut. The restore at the end lifts this clip for whatever paints next.
    c->clipRect(SkRect::MakeLTRB(0, view.rowsTop, W, view.rowsTop + view.rowHeight * float(view.rowCount)));
    c->drawRect(g.box, SkPaint(withAlpha(pal(30), 0xD8)));
    SkPaint stroke(0xFFB45F06);
    stroke.setStroke(true);
    stroke.setStrokeWidth(1);
    c->drawRect(g.box, stroke);
    SkPaint tp(pal(13));
    tp.setAntiAlias(true);
    // The text origin is rounded to whole pixels, while the box keeps its fractional edges.
    c->drawSimpleText(text, std::strlen(text), SkTextEncoding::kUTF8, std::round((W - g.textWidth) / 2),
                      std::round(view.rowsTop + 26), g.font, tp);
    c->restore();
}

} // namespace quorvane
