// The no-book banner of the ladder.
#include "orderflow/LadderFeedBanner.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

#include "core/Translation.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;

// Picks a title and a hint by m_state and draws them as two centred lines; any state other than
// reconnecting or expired gets the no-feed wording.
void LadderFeedBanner::paint(SkCanvas* canvas, int width, int height) const {
    const QByteArray titleText = (m_state == DomFeedReconnecting ? tr_("RECONNECTING\u2026")
                                  : m_state == DomFeedExpired    ? tr_("SESSION EXPIRED")
                                                                 : tr_("NO LIVE FEED"))
                                     .toUtf8();
    const QByteArray subtitleText =
        (m_state == DomFeedReconnecting ? tr_("Your session refreshed \u2014 restoring the live feed")
         : m_state == DomFeedExpired    ? tr_("Sign in again to restore your live feed")
                                        : tr_("Connect a data source in Broker Connections"))
            .toUtf8();
    // These pointers borrow from the byte arrays above, which must live until both lines are
    // drawn. Taken straight from the temporary toUtf8() results, they would dangle.
    const char* title = titleText.constData();
    const char* subtitle = subtitleText.constData();
    SkFont titleFont(monoTypeface(), 14);
    SkFont subFont(monoTypeface(), 11);
    SkPaint titlePaint(pal(19));
    titlePaint.setAntiAlias(true);
    SkPaint subPaint(pal(14));
    subPaint.setAntiAlias(true);
    const float cx = float(width) * 0.5f;
    const float cy = float(height) * 0.5f;
    // Half the measured width is taken off the middle: a title 120 wide in a frame 400 wide starts
    // at x = 140. Rounding keeps the text on whole pixels.
    drawCachedText(canvas, title, std::round(cx - measureAscii(titleFont, title, std::strlen(title)) * 0.5f),
                   std::round(cy - 6), titleFont, titlePaint);
    // The baselines sit 6 pixels above and 16 below the middle, so the gap between the lines does
    // not grow with the frame.
    drawCachedText(canvas, subtitle, std::round(cx - measureAscii(subFont, subtitle, std::strlen(subtitle)) * 0.5f),
                   std::round(cy + 16), subFont, subPaint);
}

} // namespace quorvane
