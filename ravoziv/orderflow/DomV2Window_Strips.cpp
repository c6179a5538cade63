// The arming banner: why a click did not trade.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Translation.h"
#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "render/canvas/SkCanvas.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

// Draws a boxed message over the top rows while a recent armNudgeMs stamp is under 1800 ms old,
// with the lockout text taking precedence over the arming text. The text is measured first, since
// both the box and the centred baseline come from its width.
void DomV2Window::State::paintArmingBanner(SkCanvas* c, Frame& f) {
    // A stamp of 0 means no banner. At an age of 1799 ms it still paints, at 1800 ms it does not.
    if (!(armNudgeMs > 0) || f.now - armNudgeMs >= 1800)
        return;
    const QByteArray message = (riskLockedOut ? tr_("DAILY LOSS LIMIT HIT \u2014 TRADING LOCKED UNTIL NEXT SESSION")
                                              : tr_("LADDER IS SAFE \u2014 CLICK [ SAFE ] TO ARM ONE-CLICK TRADING"))
                                   .toUtf8();
    // Points into message's buffer, so message has to live until the text is drawn.
    const char* text = message.constData();
    const SkFont font = makeMonoFontCrisp(10, true);
    const float tw = font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
    const float W = float(f.W);
    // Leaves 8 px either side: W 400 and tw 300 give a box from 42 to 358 with the text at 50.
    const float x0 = (W - tw) / 2 - 8;
    const SkRect box = SkRect::MakeLTRB(x0, rowsTop + 13, x0 + tw + 16, rowsTop + 32);
    c->save();
    c->clipRect(SkRect::MakeLTRB(0, rowsTop, W, rowsTop + rowHeight * float(rowCount)));
    c->drawRect(box, SkPaint(withAlpha(pal(30), 0xD8)));
    SkPaint stroke(0xFFB45F06);
    stroke.setStroke(true);
    stroke.setStrokeWidth(1);
    c->drawRect(box, stroke);
    SkPaint tp(pal(13));
    tp.setAntiAlias(true);
    c->drawSimpleText(text, std::strlen(text), SkTextEncoding::kUTF8, std::round((W - tw) / 2),
                      std::round(rowsTop + 26), font, tp);
    c->restore();
}

} // namespace quorvane
