// Five sections of labelled rows, each value worded and coloured by its thresholds. Rows that do
// not fit are dropped from the end rather than squeezed, and a section title is never left last.
#include "chart/ChartTrendPanel.h"

#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/skia_text.h"
#include "studies/TrendArchitectStudy.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// Turns one valid record of readings into rows, measures them against a room and paints them, or
// reduces the same rows to a key. A single template walks the record and hands each row to a sink:
// one sink builds translated texts, the other hashes, so a row added to the template reaches both
// the table and its key. The layout step is shared by the box query and the drawing, which
// therefore agree on the rectangle. It writes rows, trims them to the room, then sizes the box.
// Nothing is kept between calls except a running count of rows written.
struct TrendRow {
    QByteArray label;
    QByteArray value;
    uint32_t color = 0;
    bool header = false;
};

// Mixes each channel as 40 parts panel to 60 parts colour in integer arithmetic and forces full
// alpha, so the result needs no blending. A panel channel of 16 and a colour channel of 255 give
// (640 + 15300) / 100 = 159.
uint32_t trendSoft(uint32_t panel, uint32_t color) {
    const auto ch = [&](int shift) {
        return ((40 * ((panel >> shift) & 0xFF) + 60 * ((color >> shift) & 0xFF)) / 100) & 0xFF;
    };
    return 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

QByteArray trendTr(const char* english) { return tr_(english).toUtf8(); }

QByteArray trendNum(const char* format, double a, double b = 0, double c = 0) {
    char buf[64];
    numtext::format(buf, sizeof buf, format, a, b, c);
    return QByteArray(buf);
}

// Formats that use fewer than three figures leave the spare arguments unread, which snprintf
// allows. The figures must be int to match the %d in the formats.
QByteArray trendInts(const char* format, int a, int b = 0, int c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return QByteArray(buf);
}

// The rows as `out` takes them: the table's texts (translated) for drawing, or for the table's key
// each text's hash, its words in English (the key takes the language apart), no text made.
template <typename Rows>
void trendRowsTo(const ChartTheme& t, const studies::TrendArchitectPanel& p, Rows& out) {
    const uint32_t softUp = trendSoft(t.bgPanel, t.up), softDown = trendSoft(t.bgPanel, t.down);
    using Text = typename Rows::Text;
    // A header goes in with an empty value and its flag set. Layout and drawing go by the flag,
    // not by the empty value.
    const auto trendHeader = [&](const char* title) { out.add(out.word(title), Text{}, t.accent, true); };
    const auto trendRow = [&](const char* label, Text value, uint32_t color) {
        out.add(out.word(label), std::move(value), color, false);
    };
    const auto trendSide = [&](const char* label, bool bull) {
        trendRow(label, out.word(bull ? "Bullish" : "Bearish"), bull ? t.up : t.down);
    };
    trendHeader("TREND STATE");
    trendSide("Immediate Bias", p.bias);
    trendSide("Short Term", p.st);
    trendSide("Medium Term", p.mt);
    trendSide("Long Term", p.lt);

    trendHeader("MOMENTUM & QUALITY");
    // The bands are tested from the top down, so each test only needs its lower bound. The
    // unrounded value is tested, so the colour changes at 80 exactly and not where the printed
    // figure rounds to 80.
    trendRow("Delta Strength", out.number("%.0f%%", p.delta),
             p.delta >= 80   ? t.fg
             : p.delta >= 60 ? t.up
             : p.delta >= 40 ? t.fgMuted
                             : softDown);
    // An unchanged reading counts as falling, since only a strict rise takes the first branch. At
    // the extremes the colour turns against the direction: rising at 80 or more takes the down
    // colour, and falling at 20 or less takes the up colour.
    if (p.srsiK > p.srsiKPrev)
        trendRow("Momentum State", out.word(p.srsiK >= 80 ? "Rising & OB" : "Rising"), p.srsiK >= 80 ? t.down : t.up);
    else
        trendRow("Momentum State", out.word(p.srsiK <= 20 ? "Falling & OS" : "Falling"), p.srsiK <= 20 ? t.up : t.down);
    // The upper bounds include their limit and the lower ones do not: 75 is overbought and 60 near
    // it, while exactly 40 is already near oversold and exactly 25 oversold.
    if (p.cco >= 75)
        trendRow("Volatility Range", out.word("Overbought"), t.down);
    else if (p.cco >= 60)
        trendRow("Volatility Range", out.word("Near Overbought"), softDown);
    else if (p.cco > 40)
        trendRow("Volatility Range", out.word("Normal Range"), t.fgMuted);
    else if (p.cco > 25)
        trendRow("Volatility Range", out.word("Near Oversold"), softUp);
    else
        trendRow("Volatility Range", out.word("Oversold"), t.up);
    if (p.er >= 0.6)
        trendRow("Trend Efficiency", out.word("Strong Trend"), t.fg);
    else if (p.er >= 0.45)
        trendRow("Trend Efficiency", out.word("Trending"), t.up);
    else if (p.er >= 0.3)
        trendRow("Trend Efficiency", out.word("Mixed"), t.fgMuted);
    else if (p.er >= 0.15)
        trendRow("Trend Efficiency", out.word("Noisy"), softDown);
    else
        trendRow("Trend Efficiency", out.word("Very Noisy"), t.down);

    trendHeader("TREND REGIME");
    if (p.supSell)
        trendRow("Regime State", out.word("Bull Regime"), t.up);
    else if (p.supBuy)
        trendRow("Regime State", out.word("Bear Regime"), t.down);
    else
        trendRow("Regime State", out.word("No Regime"), t.fgMuted);
    // The stronger of the two sides gives the word by fixed limits, while the colour follows the
    // record's own threshold. Word and colour can thus part: 0.60 reads Moderate, and is
    // highlighted only if kaThreshold is 0.60 or less.
    const double a = std::max(p.kaBull, p.kaBear);
    trendRow("Trend Alignment",
             out.word(a >= 0.78   ? "Strong"
                      : a >= 0.56 ? "Moderate"
                                  : "Weak"),
             a >= p.kaThreshold ? t.fg : t.fgMuted);
    // Both ends of 0.45 to 0.55 belong to Mixed. The word and the colour repeat the same tests, so
    // a changed limit has to be changed in both.
    trendRow("Market Character",
             out.word(p.hurst > 0.55    ? "Trending"
                      : p.hurst >= 0.45 ? "Mixed"
                                        : "Mean Reverting"),
             p.hurst > 0.55    ? t.fg
             : p.hurst >= 0.45 ? t.fgMuted
                               : t.down);
    // Changes within 0.001 either way count as steady, so tiny wobbles do not flip the word. The
    // full colour is kept for a change that agrees with the slope: speeding up on a rising slope,
    // or slowing on a falling one. The other two cases get the softened shade.
    if (p.accel > 0.001)
        trendRow("Trend Momentum", out.word("Accelerating"), p.slopeUp ? t.up : softUp);
    else if (p.accel < -0.001)
        trendRow("Trend Momentum", out.word("Decelerating"), p.slopeUp ? softDown : t.down);
    else
        trendRow("Trend Momentum", out.word("Steady"), t.fgMuted);

    trendHeader("ORVIX ADAPTIVE");
    trendRow("Mode",
             out.word(p.adaptive && p.ns ? "Adaptive + NS"
                      : p.adaptive       ? "Adaptive"
                      : p.ns             ? "Noise Supp"
                                         : "Fixed"),
             p.adaptive || p.ns ? t.up : t.fgMuted);
    // A lookback equal to its base is muted, a longer one stands out and a shorter one gets the
    // soft up shade.
    trendRow("Eff. Lookback", out.ints("%d", p.effLen),
             p.effLen > p.base    ? t.fg
             : p.effLen == p.base ? t.fgMuted
                                  : softUp);
    trendRow("Eff. Rails (a/s)", out.ints("%d / %d", p.railA, p.railS), p.railA > p.railBase ? t.fg : t.fgMuted);

    trendHeader("AUTO-OPTIMIZER");
    if (!p.autoOpt)
        trendRow("Status", out.word("Disabled"), t.fgMuted);
    else
        trendRow("Status", out.word(p.active ? "Active" : "Warming Up"), p.active ? t.up : softUp);
    trendRow("Test Lengths", out.ints("%d / %d / %d", p.lens[0], p.lens[1], p.lens[2]), t.fgMuted);
    const auto& w = p.weights;
    // The colour comes from the weights, not from the scores printed beside it. The third weight
    // wins ties: 0.4 / 0.2 / 0.4 gives the foreground colour, 0.5 / 0.3 / 0.2 the soft up shade,
    // and 0.2 / 0.5 / 0.3 the muted one.
    trendRow("Scores (S/M/L)", out.number("%.2f / %.2f / %.2f", p.scores[0], p.scores[1], p.scores[2]),
             (w[2] >= w[0] && w[2] >= w[1]) ? t.fg : (w[0] >= w[1] ? softUp : t.fgMuted));
    // Measured from the middle test length. The plus sign is written only for a positive
    // difference, as a negative one brings its own sign: 24 against 21 reads +3, 18 reads -3, and
    // an equal length reads 0.
    const int d = p.eff - p.lens[1];
    trendRow("Length Adjustment", out.ints(d >= 1 ? "+%d" : "%d", d), d > 0 ? t.fg : d == 0 ? t.fgMuted : softUp);
}

// The first `cap` rows' texts: a table in a corner shows the rows its height holds, and the
// rows after them are neither translated nor written.
struct TrendRowTexts {
    using Text = QByteArray;
    std::vector<TrendRow> rows;
    size_t cap = SIZE_MAX;
    // A row's label and value are made before add() is called, and the count changes only inside
    // add(). All three therefore see the same answer, and a row is either made whole or skipped
    // whole.
    bool full() const { return rows.size() >= cap; }
    Text word(const char* english) const { return full() ? Text() : trendTr(english); }
    Text number(const char* format, double a, double b = 0, double c = 0) const {
        return full() ? Text() : trendNum(format, a, b, c);
    }
    Text ints(const char* format, int a, int b = 0, int c = 0) const {
        return full() ? Text() : trendInts(format, a, b, c);
    }
    void add(Text label, Text value, uint32_t color, bool header) {
        // Past the cap the template still walks its remaining rows with empty texts, so they have
        // to be refused here or blank rows would follow the real ones.
        if (full())
            return;
        ++trendRowsWritten;
        rows.push_back({std::move(label), std::move(value), color, header});
    }
    // One counter for all instances, raised only for rows really stored. It is not atomic, so
    // layouts are expected on one thread.
    static inline uint64_t trendRowsWritten = 0;
};

std::vector<TrendRow> trendRows(const ChartTheme& t, const studies::TrendArchitectPanel& p, size_t cap) {
    TrendRowTexts texts;
    texts.cap = cap;
    // The full table has 24 rows, five of them titles, so a reserve of 32 covers it without
    // regrowth even when the cap is SIZE_MAX.
    texts.rows.reserve(std::min<size_t>(cap, 32));
    trendRowsTo(t, p, texts);
    // The explicit move is needed because a member of a local is not moved out by a plain return;
    // without it the rows would be copied.
    return std::move(texts.rows);
}

// Measures the string skiaVisual gives, in the font cjkFontFor picks for it, as the glyphs shown
// may differ from the stored text. The length passed is in bytes of UTF-8, not in characters.
float trendWidth(const SkFont& font, const QByteArray& text) {
    const std::string visual = skiaVisual(text.constData());
    const SkFont f = cjkFontFor(font, visual.c_str());
    return f.measureText(visual.data(), visual.size(), SkTextEncoding::kUTF8);
}

// Adds the least gap of 14 between a label and its value; the side margins are not included and
// callers add 16 for them.
float trendRowWidth(const SkFont& font, const TrendRow& r) {
    return r.header ? trendWidth(font, r.label) : trendWidth(font, r.label) + 14 + trendWidth(font, r.value);
}

// The rows the table shows in a room and the box they take there.
struct TrendLayout {
    std::vector<TrendRow> rows;
    SkRect box = SkRect::MakeEmpty();
    SkFont font;
    SkFontMetrics metrics{};
    float step = 15;
};

TrendLayout layOutTrendPanel(const ChartTheme& theme, const sk_sp<SkTypeface>& typeface, float x, float y, float w,
                             float h, const studies::TrendArchitectPanel& panel, float maxShare, bool collapsed) {
    TrendLayout out;
    out.font = SkFont(typeface, 11);
    out.font.setEdging(SkFont::Edging::kAntiAlias);
    const float spacing = out.font.getMetrics(&out.metrics);
    const float L = out.step = std::max(spacing + 3, 15.0f);
    // Over a chart the box keeps to its corner: at most its share of the plot's height, so the
    // candles below stay the chart's, and no wider than the room (a narrow chart beside the ladder,
    // or the room left of the session statistics). A row that does not fit either way ends the
    // table there: rows are dropped from the end, never squeezed.
    const bool corner = maxShare < 1.0f;
    // The 12 is the gap of 6 on either side of the box. In a corner with h 400 and share 0.5 the
    // limit is min(388, 200) = 200. At full share at least 60 is allowed, even in a lower room.
    const float available = corner ? std::min(h - 12, maxShare * h) : std::max(h - 12, 60.0f);
    // Every row takes at least a step of the height: no more than `fits` rows can be kept, and
    // only those are written (collapsed, the title row alone).
    const float room = (available - 6) / L;
    // An upper bound, so it may be too large but not too small: 200 available at a step of 15
    // gives 194 / 15 = 12.9, hence 13 rows, and the loop below settles the exact number. NaN and
    // large values are caught first, because converting a float that size_t cannot hold is
    // undefined.
    const size_t fits = std::isnan(room) || room >= 64 ? SIZE_MAX : room > 0 ? size_t(room) + 1 : 1;
    std::vector<TrendRow> rows = trendRows(theme, panel, collapsed ? 1 : fits);
    const float widthCap = std::max(w - 12, 120.0f);
    float used = 0;
    size_t keep = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The first row also carries the top margin of 6, and each later title a gap of 4 above
        // it. The same steps appear in the box height below and in the baseline advance when
        // drawing; change all three together.
        const float step = (i == 0 ? L + 6 : L) + (rows[i].header && i > 0 ? 4 : 0);
        if (used + step + 6 > available)
            break;
        // Stops at the first row that is too wide instead of skipping it, so what is shown stays
        // an unbroken run from the top. At full share wide rows are kept and only the box is
        // capped.
        if (corner && trendRowWidth(out.font, rows[i]) + 16 > widthCap)
            break;
        used += step;
        keep = i + 1;
    }
    rows.resize(keep);
    // A collapsed table is exempt because its one row is a title and would be removed here.
    // Uncollapsed, a room that holds only the first title ends up with no rows and an empty box.
    while (!collapsed && !rows.empty() && rows.back().header)
        rows.pop_back();
    if (rows.empty())
        return out;
    float content = 0;
    for (const TrendRow& r : rows)
        content = std::max(content, trendRowWidth(out.font, r));
    // The table is at least 190 wide where the room allows it; in a narrower room it is as wide as
    // the rows it shows.
    const float least = corner && 190 + 16 > widthCap ? 0.0f : 190.0f;
    const float boxW = std::min(widthCap, std::max(content, least) + 16);
    float boxH = 0;
    // Summed anew because the fitting loop's total may include titles removed since. All 24 rows
    // at a step of 15 take 360, plus 6 at the top, 16 for the four later titles and 6 at the
    // bottom: 388.
    for (size_t i = 0; i < rows.size(); ++i)
        boxH += (i == 0 ? L + 6 : L) + (rows[i].header && i > 0 ? 4 : 0);
    boxH += 6;
    out.box = SkRect::MakeXYWH(x + 6, y + 6, boxW, boxH);
    out.rows = std::move(rows);
    return out;
}

} // namespace

uint64_t trendPanelRowsWritten() { return TrendRowTexts::trendRowsWritten; }

// Runs the same row template as the table, with hashes in place of texts. No layout is done, so
// the key says nothing of the room or of how many rows fit there.
uint64_t trendArchitectPanelKey(const ChartTheme& theme, const studies::TrendArchitectPanel& panel, size_t rows) {
    if (!panel.valid)
        return 0;
    // Keyed on the English words and the language they are shown in: a text is the same while
    // both are, and translating every word of every row on every print cost more than the frame
    // drew.
    struct RowKey {
        using Text = uint64_t;
        FrameKey key;
        static Text hashed(const char* text, size_t size) { return uint64_t(qHashBits(text, size, 0)); }
        static Text word(const char* english) { return hashed(english, std::strlen(english)); }
        static Text number(const char* format, double a, double b = 0, double c = 0) {
            char buf[64];
            // The printed text is hashed, not the number, so a reading that moves without changing
            // its printed digits leaves this part of the key as it was.
            numtext::format(buf, sizeof buf, format, a, b, c);
            return hashed(buf, std::strlen(buf));
        }
        static Text ints(const char* format, int a, int b = 0, int c = 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, format, a, b, c);
            return hashed(buf, std::strlen(buf));
        }
        size_t left = SIZE_MAX;
        void add(Text label, Text value, uint32_t color, bool header) {
            // Rows beyond the limit are still walked and hashed by the template; they are only
            // kept out of the key.
            if (left == 0)
                return;
            --left;
            key.add(label).add(value).add(color).flag(header, 0x48);
        }
    } keyed;
    keyed.left = rows;
    keyed.key.add(uint64_t(qHash(currentLocale(), 0)));
    trendRowsTo(theme, panel, keyed);
    const FrameKey& key = keyed.key;
    // Zero is kept for a record that is not valid, so a hash that happens to be zero is moved to
    // one.
    return key.h == 0 ? 1 : key.h;
}

// Costs a full layout, with its rows translated, measured and added to the count of rows written;
// only the painting is left out.
SkRect trendArchitectPanelBox(const ChartTheme& theme, const sk_sp<SkTypeface>& typeface, float x, float y, float w,
                              float h, const studies::TrendArchitectPanel& panel, float maxShare, bool collapsed) {
    if (!panel.valid)
        return SkRect::MakeEmpty();
    return layOutTrendPanel(theme, typeface, x, y, w, h, panel, maxShare, collapsed).box;
}

SkRect drawTrendArchitectPanel(SkCanvas* canvas, const ChartTheme& theme, const sk_sp<SkTypeface>& typeface, float x,
                               float y, float w, float h, const studies::TrendArchitectPanel& panel, float maxShare,
                               bool collapsed) {
    if (!canvas || !panel.valid)
        return SkRect::MakeEmpty();
    const TrendLayout layout = layOutTrendPanel(theme, typeface, x, y, w, h, panel, maxShare, collapsed);
    if (layout.rows.empty())
        return SkRect::MakeEmpty();
    const SkRect& box = layout.box;
    const SkFont& font = layout.font;
    const SkFontMetrics& metrics = layout.metrics;
    const float L = layout.step;
    // The background is made opaque whatever alpha the theme gives, so the chart beneath does not
    // show through the figures.
    SkPaint fill(theme.bgPanel | 0xFF000000u);
    fill.setAntiAlias(true);
    canvas->drawRoundRect(box, 2, 2, fill);
    SkPaint edge(theme.borderStrong);
    edge.setStyle(SkPaint::kStroke_Style);
    edge.setStrokeWidth(1);
    edge.setAntiAlias(true);
    // The half pixel inset centres the one pixel stroke on whole pixels and keeps it inside the
    // box.
    canvas->drawRoundRect(SkRect::MakeLTRB(box.fLeft + 0.5f, box.fTop + 0.5f, box.fRight - 0.5f, box.fBottom - 0.5f), 2,
                          2, edge);
    // Skia's ascent is negative, so subtracting it moves the baseline down from the top margin: a
    // top of 6 and an ascent of -10 put the first baseline at 22.
    float base = box.fTop + 6 - metrics.fAscent;
    for (size_t i = 0; i < layout.rows.size(); ++i) {
        const TrendRow& r = layout.rows[i];
        if (i > 0)
            base += L + (r.header ? 4 : 0);
        SkPaint ink(r.color);
        ink.setAntiAlias(true);
        if (r.header) {
            // The tint behind a title stops one pixel short of each side so that it does not cover
            // the border.
            canvas->drawRect(SkRect::MakeXYWH(box.fLeft + 1, base + metrics.fAscent - 1, box.width() - 2, L - 1),
                             SkPaint(SkColorSetA(theme.fg, 0x12)));
            drawCachedText(canvas, r.label.constData(), box.fLeft + 8, base, font, ink);
            continue;
        }
        SkPaint dim(theme.fgDimmed);
        dim.setAntiAlias(true);
        drawCachedText(canvas, r.label.constData(), box.fLeft + 8, base, font, dim);
        // Right-aligned by its measured width, 8 in from the edge. With the 8 before the label
        // this makes up the 16 the layout adds to every row's width.
        drawCachedText(canvas, r.value.constData(), box.fRight - 8 - trendWidth(font, r.value), base, font, ink);
    }
    return box;
}

} // namespace quorvane
