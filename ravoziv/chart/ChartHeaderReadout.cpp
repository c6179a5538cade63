// The header's live readout (see ChartHeaderReadout.h).
#include "chart/ChartHeaderReadout.h"
#include "chart/ChartRowPrice.h"

#include "chart/ChartShapedText.h"
#include "chart/ChartTextPieces.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "core/Translation.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"
#include "selftest/FixedClock.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quorvane {
namespace {

// Reduces the chart's state to plain values, then draws the price, its change, a status pill and a
// countdown from them. shownFor works out the values and folds them into a key. paint calls
// compose to shape and place the texts only when that key differs from the kept layout's, then
// draws the layout. Anything compose reads must therefore be in the key, or an outdated layout
// stays on screen.
SkColor headerWithAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

SkFont headerMono(float size) { return SkFont(monoTypeface(), size); }

} // namespace

bool ChartHeaderReadout::headerStale(bool film, bool lastBarCurrent, int64_t tfMs, int64_t nowMs, int64_t lastBarMs) {
    if (film)
        return false;
    // The age limit is the larger of two hours and three bars: one-minute bars go stale after 2
    // hours, four-hour bars after 12. Below a duration of one second the age is not looked at and
    // only `lastBarCurrent` decides.
    return !lastBarCurrent || (tfMs > 999 && (nowMs - lastBarMs) / 1000 > std::max<int64_t>(7200, 3 * tfMs / 1000));
}

// The words come back untranslated, only marked for translation, so a caller that shows them has
// to translate them. Crypto is settled first, as it does not go by the exchange's phases.
const char* ChartHeaderReadout::headerSessionState(const QString& symbol, int64_t utcSec) {
    if (isCryptoSymbol(symbol))
        return "24/7";
    // The session phase is the exchange's (market/), on the futures clock for a contract.
    switch (sessionPhaseAt(utcSec, isFuturesContractSymbol(symbol), &isUsMarketHoliday)) {
    case PhasePreMarket:
        return QT_TR_NOOP("PRE");
    case PhaseRegular:
        return QT_TR_NOOP("RTH");
    case PhaseAfterHours:
        return QT_TR_NOOP("POST");
    case PhaseOvernight:
        return QT_TR_NOOP("GLOBEX");
    default:
        return QT_TR_NOOP("CLOSED");
    }
}

// What the readout shows, as values: its texts are composed from these alone, and the key folds
// them with the colours, the language and the face they are drawn in.
struct ChartHeaderReadout::Shown {
    bool drawn = false;
    double price = 0, change = 0, pct = 0;
    int decimals = 2;
    float left = 0, right = 0;
    enum class Pill : uint8_t { None, Loading, Stale } pill = Pill::None;
    // Whole units of `ageUnit`; both are set only for the stale pill.
    long long age = 0;
    char ageUnit = 0;
    uint32_t pillColor = 0;
    bool countdown = false, longCountdown = false;
    long long seconds = 0;
    // Stays 0 when nothing is drawn.
    uint64_t key = 0;
};

struct ChartHeaderReadout::Layout {
    struct Text {
        sk_sp<SkTextBlob> blob;
        float x = 0, y = 0;
        uint32_t color = 0;
    };
    std::vector<Text> texts; // in the order they are drawn
    // The pill's box, drawn before the text at `pillAt`.
    bool pill = false;
    // An index into `texts`, which may equal its size when the pill's text had no blob to place.
    size_t pillAt = 0;
    SkRect pillBox = SkRect::MakeEmpty();
    uint32_t pillColor = 0;
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// Layout, which the header only declares.
ChartHeaderReadout::ChartHeaderReadout() = default;
ChartHeaderReadout::~ChartHeaderReadout() = default;

uint64_t ChartHeaderReadout::key(const ChartHeaderInputs& in) { return shownFor(in).key; }

ChartHeaderReadout::Shown ChartHeaderReadout::shownFor(const ChartHeaderInputs& in) {
    Shown s;
    const auto* r = in.rows;
    const uint64_t count = in.rowCount;
    if (!(in.headerRightEdge > 0) || !r || count == 0 || !in.theme)
        return s;
    const ChartTheme& theme = *in.theme;
    s.drawn = true;
    s.decimals = in.decimals;
    const auto& lastRow = r[count - 1];
    s.price =
        chartprice::known(in.lastTradePrice) ? in.lastTradePrice : chartprice::realOr(lastRow.close, lastRow.ha_close);
    // Held to the last row, so a view that starts past the end is measured from the newest bar.
    // The base follows the view, so scrolling changes the figure.
    const auto& firstRow = r[std::min(in.visibleFirst, count - 1)];
    const double q = chartprice::realOr(firstRow.close, firstRow.ha_close);
    // From a base of -40 to a price of -50 the change is -10 and the percentage -25; dividing by
    // the signed base would give +25. A base of zero shows 0 percent.
    s.change = s.price - q;
    // Over the size of the base, so a fall from below zero reads as a fall.
    s.pct = q != 0 ? s.change / std::abs(q) * 100 : 0;
    s.left = in.headerRightEdge;
    s.right = std::min(in.hintLeftEdge, float(in.width)) - 12;

    const int64_t now = in.nowMs;
    // Row times may be in seconds or milliseconds: a value above 10^12 is taken as milliseconds,
    // so 1700000000 is scaled up by 1000.
    const int64_t lastMs = lastRow.time > 1000000000000LL ? lastRow.time : lastRow.time * 1000;
    const bool stale = ChartHeaderReadout::headerStale(in.filmMode, in.bucketCurrent, in.tfDurationMs, now, lastMs);
    s.pillColor = theme.accent;
    // The loading pill needs a stale chart and lasts under 15 seconds from the start of the load;
    // after that the same chart is shown as stale.
    if (in.loading && stale && now - in.loadStartMs <= 14999) {
        s.pill = Shown::Pill::Loading;
    } else if (stale) {
        s.pill = Shown::Pill::Stale;
        const long long a = std::max<long long>(0, (now - lastMs) / 1000);
        // Minutes up to 89, hours below two days, then days, all cut down to whole units: 5399
        // seconds read 89m, 5400 read 1h and 172800 read 2d.
        if (a <= 5399)
            s.age = a / 60, s.ageUnit = 'm';
        else if (a < 172800)
            s.age = a / 3600, s.ageUnit = 'h';
        else
            s.age = a / 86400, s.ageUnit = 'd';
        s.pillColor = isStandardTimeWeekend(now) ? theme.accent : theme.down;
    }
    if (!in.filmMode && in.bucketCurrent && in.tfDurationMs <= 86399999 && in.lastBarEndMs > 0) {
        // A fixed time, when it is not zero, replaces the clock for the countdown only; the stale
        // test above goes by `nowMs`.
        const int64_t fixed = fixedNowMsRef();
        const int64_t clock = fixed != 0 ? fixed : now;
        s.countdown = true;
        // Rounded up to whole seconds, so 1 ms left still shows 0:01 and 0:00 appears only once
        // the bar has ended.
        s.seconds = std::max<long long>(0, (in.lastBarEndMs - clock + 999) / 1000);
        // 3599001 ms is the first remainder that rounds up to 3600 seconds, so the form with hours
        // starts exactly at 1:00:00.
        s.longCountdown = in.lastBarEndMs - clock >= 3599001;
    }

    FrameKey k;
    k.addD(s.price).addD(s.change).addD(s.pct).add(uint64_t(s.decimals)).addD(s.left).addD(s.right);
    k.add(uint64_t(s.pill)).add(uint64_t(s.age)).add(uint64_t(uint8_t(s.ageUnit))).add(s.pillColor);
    k.flag(s.countdown, 0x43).flag(s.longCountdown, 0x4C).add(uint64_t(s.seconds));
    // Only the loading pill names the timeframe, so in other states a change of it does not cause
    // a new layout.
    if (s.pill == Shown::Pill::Loading)
        k.add(qHash(in.timeframe));
    k.add(theme.fg).add(theme.up).add(theme.down).add(theme.fgDimmed);
    // The pill's words are in the language of the moment, the texts in the mono face.
    k.add(qHash(currentLocale())).add(uint64_t(reinterpret_cast<uintptr_t>(monoTypeface().get())));
    // 0 is reserved for drawing nothing, so a hash that comes out as 0 is moved to 1.
    s.key = k.h == 0 ? 1 : k.h;
    return s;
}

// Lays the texts out from left to right, with `x` as the next free position. The price is placed
// without a width check; the others must end by `R`. Call it only when `s.drawn` is set, as the
// theme is not checked again here.
void ChartHeaderReadout::compose(const Shown& s, const ChartHeaderInputs& in, ChartShapedText& text) {
    ++m_compositions;
    const ChartTheme& theme = *in.theme;
    using ShapedText = ChartShapedText::ShapedText;
    const SkFont font = headerMono(10), pillFont = headerMono(9);
    const int d = s.decimals;
    float x = s.left;
    const float R = s.right;
    const float y = 17; // kBandBottom holds it
    char buf[96];
    auto layout = std::make_unique<Layout>();
    const auto place = [&](const ShapedText& t, float at, float baseline, uint32_t color) {
        if (t.blob)
            layout->texts.push_back({t.blob, at, baseline, color});
    };
    numtext::format(buf, sizeof buf, "%.*f", d, s.price);
    const ShapedText price = text.shaped(font, 0, buf);
    place(price, x, y, theme.fg);
    x += price.width + 8;

    QByteArray pill;
    if (s.pill == Shown::Pill::Loading) {
        pill = tr_("LOADING %1...").arg(in.timeframe.toUpper()).toUtf8();
    } else if (s.pill == Shown::Pill::Stale) {
        char age[32];
        std::snprintf(age, sizeof age, "%lld%c", s.age, s.ageUnit);
        pill = tr_("STALE %1").arg(QString::fromLatin1(age)).toUtf8();
    }
    float e = 0;
    ShapedText pillText;
    if (!pill.isEmpty()) {
        pillText = text.shaped(pillFont, 1, pill.constData());
        e = pillText.width + 12;
    }
    numtext::format(buf, sizeof buf, "%+.*f (%+.2f%%)", d, s.change, s.pct);
    const ShapedText change = text.shaped(font, 0, buf);
    // The change gives way to the pill: it is placed only if the pill fits after it. With `x` at
    // 100, a change 80 wide, a pill 60 wide and `R` at 240, the sum is 252, so the change is left
    // out and the pill takes its place.
    if (x + change.width + (pill.isEmpty() ? 0 : e + 12) <= R) {
        place(change, x, y, s.change >= 0 ? theme.up : theme.down);
        x += change.width + 12;
    }
    if (!pill.isEmpty() && x + e <= R) {
        layout->pill = true;
        // Taken before the pill's text is added, so it points at that text and the box is drawn
        // beneath it.
        layout->pillAt = layout->texts.size();
        layout->pillBox = SkRect::MakeLTRB(x, 5, x + pillText.width + 12, 19);
        layout->pillColor = s.pillColor;
        place(pillText, x + 6, 17, s.pillColor);
        x += e + 10;
    }
    // 125 seconds read 2:05, and 3725 in the long form read 1:02:05.
    if (s.countdown) {
        const long long sec = s.seconds;
        if (!s.longCountdown)
            std::snprintf(buf, sizeof buf, "\xC2\xB7 %lld:%02lld", sec / 60, sec % 60);
        else
            std::snprintf(buf, sizeof buf, "\xC2\xB7 %lld:%02lld:%02lld", sec / 3600, (sec / 60) % 60, sec % 60);
        const ShapedText countdown = text.shaped(font, 0, buf);
        if (x + countdown.width <= R)
            place(countdown, x, y, theme.fgDimmed);
    }
    m_layout = std::move(layout);
}

void ChartHeaderReadout::paint(SkCanvas* canvas, const ChartHeaderInputs& in, ChartShapedText& text) {
    const Shown s = shownFor(in);
    // The kept layout and its key survive a frame that draws nothing, so coming back with the same
    // values needs no new composition.
    if (!s.drawn)
        return;
    if (!m_layout || s.key != m_key) {
        compose(s, in, text);
        m_key = s.key;
    }
    const Layout& layout = *m_layout;
    // Runs one step past the last text, so that a pill box whose index equals the number of texts
    // is still drawn.
    for (size_t i = 0; i <= layout.texts.size(); ++i) {
        if (layout.pill && i == layout.pillAt) {
            canvas->drawRect(layout.pillBox, SkPaint(headerWithAlpha(layout.pillColor, 0x22)));
            SkPaint rim(headerWithAlpha(layout.pillColor, 0x88));
            rim.setStyle(SkPaint::kStroke_Style);
            rim.setStrokeWidth(1);
            canvas->drawRect(layout.pillBox, rim);
        }
        if (i == layout.texts.size())
            break;
        const Layout::Text& t = layout.texts[i];
        SkPaint ink(t.color);
        ink.setAntiAlias(true);
        drawTextKept(canvas, t.blob, t.x, t.y, ink);
    }
}

} // namespace quorvane
