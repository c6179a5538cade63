// The choropleth's tables and ramps. Values saturate at a 3 % index move and a 0.5 % currency
// move; below |v| 0.06 a country reads as neutral, the same as one without data.
#include "panels/world_map/WorldChoropleth.h"

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

namespace quorvane::worldmap {

namespace {

// One table row: a quote symbol or currency, and the country code it colours.
struct CodePair {
    const char* key;
    const char* iso;
};

constexpr CodePair kEquityIso[] = {{"SPX", "US"},  {"FTSE", "GB"}, {"DAX", "DE"},    {"CAC", "FR"},   {"SMI", "CH"},
                                   {"N225", "JP"}, {"HSI", "HK"},  {"SHCOMP", "CN"}, {"KOSPI", "KR"}, {"NIFTY", "IN"}};

// EUR is repeated so that its one strength value colours all the euro countries listed.
constexpr CodePair kFxIso[] = {{"USD", "US"}, {"GBP", "GB"}, {"JPY", "JP"}, {"CHF", "CH"}, {"AUD", "AU"}, {"CAD", "CA"},
                               {"NZD", "NZ"}, {"EUR", "DE"}, {"EUR", "FR"}, {"EUR", "IT"}, {"EUR", "ES"}, {"EUR", "NL"},
                               {"EUR", "BE"}, {"EUR", "AT"}, {"EUR", "PT"}, {"EUR", "IE"}, {"EUR", "FI"}, {"EUR", "GR"},
                               {"EUR", "SK"}, {"EUR", "SI"}, {"EUR", "LT"}, {"EUR", "LV"}, {"EUR", "EE"}, {"EUR", "LU"},
                               {"EUR", "CY"}, {"EUR", "MT"}, {"EUR", "HR"}};

uint32_t argb(int a, int r, int g, int b) {
    return (uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Mixes the base's channels towards the target by f, where 0 leaves the base and 1 gives the
// target. The base's own alpha is discarded for the one given.
uint32_t toward(uint32_t base, int tr, int tg, int tb, double f, int alpha) {
    const int r = channel(base, 16), g = channel(base, 8), b = channel(base, 0);
    return argb(alpha, int(r + (tr - r) * f), int(g + (tg - g) * f), int(b + (tb - b) * f));
}

// Mode 0's colour for a severity in 0..1, with the given alpha.
uint32_t riskColor(double s, bool light, int alpha) {
    const uint32_t base = landBase(light);
    // Low severities keep the plain land colour and take just the alpha.
    if (s < 0.18)
        return (base & 0x00FFFFFF) | (uint32_t(alpha) << 24);
    // The span 0.18 to 0.62 is 0.44 wide, so f runs from 0 to 1 and ends on (120, 52, 46), where
    // the last stretch starts without a jump. On dark land (26, 28, 32), severity 0.4 is halfway,
    // giving (73, 40, 39).
    if (s < 0.62)
        return toward(base, 120, 52, 46, (s - 0.18) / 0.44, alpha);
    // Runs on from that colour to (239, 68, 68) at severity 1; the clamp holds anything higher
    // there.
    const double g = std::clamp((s - 0.62) / 0.38, 0.0, 1.0);
    return argb(alpha, int(120 + 119 * g), int(52 + 16 * g), int(46 + 22 * g));
}

} // namespace

int clampChoroplethMode(int mode) { return std::clamp(mode, 0, 2); }

uint32_t landBase(bool lightTheme) { return lightTheme ? 0xFFE9E6E0u : 0xFF1A1C20u; }

// Alpha 0xF0 is 240, the value from which countryFill() raises the alpha of coloured countries.
uint32_t neutralFill(bool lightTheme) { return (landBase(lightTheme) & 0x00FFFFFF) | 0xF0000000u; }

// Both filled modes give values in -1 to 1 keyed by country code. Risk mode returns an empty
// table, as countryFill() reads the severities directly.
QHash<QString, double> choroplethValues(int mode, const WorldMapData& data) {
    QHash<QString, double> values;
    if (mode == kChoroEquity) {
        for (const IndexQuote& q : data.indexQuotes) {
            if (!q.valid)
                continue;
            // The change is a fraction, so 0.015 (1.5 %) becomes 0.5. Should a symbol be quoted
            // twice, the later valid quote replaces the earlier.
            for (const CodePair& p : kEquityIso)
                if (q.symbol == QLatin1String(p.key))
                    values.insert(QLatin1String(p.iso), std::clamp(q.changePct / 0.03, -1.0, 1.0));
        }
    } else if (mode == kChoroFx) {
        for (const CodePair& p : kFxIso) {
            const auto it = data.fxStrength.constFind(QLatin1String(p.key));
            // A currency without a strength leaves its countries out of the table, and so neutral.
            if (it != data.fxStrength.constEnd())
                values.insert(QLatin1String(p.iso), std::clamp(it.value() / 0.005, -1.0, 1.0));
        }
    }
    return values;
}

uint32_t countryFill(int mode, const QString& iso, const QHash<QString, double>& values, const WorldMapData& data,
                     bool lightTheme) {
    if (mode == kChoroEquity || mode == kChoroFx) {
        const auto it = values.constFind(iso);
        if (it == values.constEnd())
            return neutralFill(lightTheme);
        const double v = std::clamp(it.value(), -1.0, 1.0);
        const double a = std::fabs(v);
        // The negated test sends a NaN to neutral as well.
        if (!(a >= 0.06))
            return neutralFill(lightTheme);
        // Rescaled so the colour grows from the land base at the threshold instead of jumping. A
        // value of 0.53 gives e = 0.5, halfway to blue, and an alpha of 247.
        const double e = std::clamp((a - 0.06) / 0.94, 0.0, 1.0);
        const int alpha = std::min(255, int(std::floor(240 + 15 * a)));
        return v > 0 ? toward(landBase(lightTheme), 59, 130, 246, e, alpha)
                     : toward(landBase(lightTheme), 239, 68, 68, e, alpha);
    }
    const auto it = data.eventSeverity.constFind(iso);
    // A negative or NaN severity is treated as no data.
    if (it == data.eventSeverity.constEnd() || !(it.value() >= 0))
        return neutralFill(lightTheme);
    const double s = std::min(it.value(), 1.0);
    return riskColor(s, lightTheme, std::min(255, int(std::floor(240 + 15 * s))));
}

uint32_t riskRampColor(double severity, bool lightTheme) { return riskColor(severity, lightTheme, 255); }

// The same colours as countryFill() gives index and currency values, but opaque, so the scale
// matches the map's hues.
uint32_t divergingRampColor(double value, bool lightTheme) {
    const double a = std::fabs(value);
    if (a < 0.06)
        return landBase(lightTheme);
    const double e = std::clamp((a - 0.06) / 0.94, 0.0, 1.0);
    return value > 0 ? toward(landBase(lightTheme), 59, 130, 246, e, 255)
                     : toward(landBase(lightTheme), 239, 68, 68, e, 255);
}

void drawChoroplethScale(SkCanvas* canvas, int mode, int canvasWidth, bool lightTheme) {
    static const char* const kTitles[] = {"GEO RISK", "EQUITY 1D", "FX 1D"};
    static const char* const kLeft[] = {"CALM", "-3%", "WEAK"};
    static const char* const kRight[] = {"CRISIS", "+3%", "STRONG"};
    // Must come before the lookups, since the mode indexes the three label tables.
    mode = clampChoroplethMode(mode);
    // The bar is 156 pixels wide, so half of it lies on either side of the canvas's middle.
    const float x0 = canvasWidth / 2.0f - 78.0f;
    SkFont titleFont(monoTypeface(), 9.0f);
    SkPaint text;
    text.setAntiAlias(true);
    text.setColor(kAccent.rgba());
    const QByteArray title = tr_(kTitles[mode]).toUtf8();
    const float tw = measureAscii(titleFont, title.constData(), size_t(title.size()));
    drawCachedText(canvas, title.constData(), x0 + 78.0f - tw / 2.0f, 51.0f, titleFont, text);
    SkPaint cell;
    cell.setAntiAlias(false);
    for (int i = 0; i < 64; ++i) {
        // Sampled at the middle of the cell, from about 0.008 to 0.992; the diverging ramp
        // stretches this to about -0.984 to 0.984.
        const double t = (i + 0.5) / 64.0;
        cell.setColor(mode == kChoroRisk ? riskRampColor(t, lightTheme)
                                         : divergingRampColor((t - 0.5) * 2, lightTheme));
        // Cells start 2.4375 pixels apart and are one pixel wider than that, so they overlap and
        // leave no gaps without antialiasing.
        canvas->drawRect(SkRect::MakeXYWH(x0 + i * 156.0f / 64.0f, 56.0f, 3.4375f, 7.0f), cell);
    }
    SkPaint frame;
    frame.setStyle(SkPaint::kStroke_Style);
    // Width 0 is Skia's hairline, one pixel at whatever scale. The frame is drawn after the cells
    // to lie over their edges.
    frame.setStrokeWidth(0);
    frame.setAntiAlias(false);
    frame.setColor(kBorderStrong.rgba());
    canvas->drawRect(SkRect::MakeLTRB(x0, 56.0f, x0 + 156.0f, 63.0f), frame);
    SkFont labelFont(monoTypeface(), 8.0f);
    text.setColor(0xFF8A9098);
    const QByteArray left = tr_(kLeft[mode]).toUtf8();
    const QByteArray right = tr_(kRight[mode]).toUtf8();
    const float lw = measureAscii(labelFont, left.constData(), size_t(left.size()));
    // The left label is measured so that it ends 4 pixels before the bar; the right one starts 4
    // pixels after it.
    drawCachedText(canvas, left.constData(), x0 - 4.0f - lw, 63.0f, labelFont, text);
    drawCachedText(canvas, right.constData(), x0 + 160.0f, 63.0f, labelFont, text);
}

} // namespace quorvane::worldmap
