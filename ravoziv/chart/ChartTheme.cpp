// Chart theme presets, the JSON form and the signature; see ChartTheme.h.
#include "chart/ChartTheme.h"

#include "core/Theme.h"
#include "core/jsonnum.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <bit>

namespace quorvane {
namespace {

// Builds colour themes from preset rows or JSON, writes them back to JSON and hashes their visual
// values. Tables pair a JSON key with a pointer to member, and the same tables drive preset
// loading, writing, reading and hashing, so a field added to one takes part wherever that table is
// walked. Loading starts from a default-constructed theme and overwrites only what the source
// supplies. Reading goes through small checkers that report success as a bool, and the first
// failure abandons the whole theme. Apart from the current app theme, which preset lookup
// consults, the code depends on no changing shared state.
struct ThemeColorField {
    const char* key;
    uint32_t ChartTheme::*member;
};

// Fields bg to haNeutralDownWick, in declaration order (the JSON keys are the field names).
constexpr ThemeColorField kThemeMainColors[] = {
    {"bg", &ChartTheme::bg},
    {"bgPanel", &ChartTheme::bgPanel},
    {"fg", &ChartTheme::fg},
    {"fgSecondary", &ChartTheme::fgSecondary},
    {"fgMuted", &ChartTheme::fgMuted},
    {"fgDimmed", &ChartTheme::fgDimmed},
    {"borderStrong", &ChartTheme::borderStrong},
    {"accent", &ChartTheme::accent},
    {"gridLine", &ChartTheme::gridLine},
    {"gridMinor", &ChartTheme::gridMinor},
    {"axisSpine", &ChartTheme::axisSpine},
    {"zoneNeutral", &ChartTheme::zoneNeutral},
    {"up", &ChartTheme::up},
    {"upBorder", &ChartTheme::upBorder},
    {"down", &ChartTheme::down},
    {"downBorder", &ChartTheme::downBorder},
    {"doji", &ChartTheme::doji},
    {"dojiBorder", &ChartTheme::dojiBorder},
    {"haNeutralUpFill", &ChartTheme::haNeutralUpFill},
    {"haNeutralUpWick", &ChartTheme::haNeutralUpWick},
    {"haNeutralDownFill", &ChartTheme::haNeutralDownFill},
    {"haNeutralDownWick", &ChartTheme::haNeutralDownWick},
};

// Kept apart from the main colours because preset rows are matched to that table by index; a key
// added there would need a value in each row, while one added here leaves the rows alone.
constexpr ThemeColorField kThemeBubbleColors[] = {
    {"bubbleBuyFill", &ChartTheme::bubbleBuyFill},
    {"bubbleBuyRim", &ChartTheme::bubbleBuyRim},
    {"bubbleSellFill", &ChartTheme::bubbleSellFill},
    {"bubbleSellRim", &ChartTheme::bubbleSellRim},
};

// Alphas need their own table because the member type is one byte: they travel as JSON numbers
// rather than hex strings, and enter the signature as one byte instead of four.
struct ThemeAlphaField {
    const char* key;
    uint8_t ChartTheme::*member;
};

constexpr ThemeAlphaField kThemeAlphas[] = {
    {"bubbleHaloOuterA", &ChartTheme::bubbleHaloOuterA},
    {"bubbleHaloInnerA", &ChartTheme::bubbleHaloInnerA},
    {"bubbleRimA", &ChartTheme::bubbleRimA},
    {"bubbleFillA", &ChartTheme::bubbleFillA},
    {"bubbleLabelA", &ChartTheme::bubbleLabelA},
    {"ethShadeAlpha", &ChartTheme::ethShadeAlpha},
};

// The five built-in themes differ from the default only in id, name and the main colours.
struct ThemePresetRow {
    const char* id;
    const char* name;
    // Indexed in step with kThemeMainColors, which has 22 entries. A row with too many values
    // fails to compile, but one with too few is padded with zeros, which read as fully transparent
    // black.
    uint32_t colors[22];
};

// Values are positional: inserting or reordering an entry of kThemeMainColors silently shifts the
// colours unless each row is changed alike. The default theme has no row here, since
// ChartTheme::quorvane() serves it.
constexpr ThemePresetRow kThemePresets[] = {
    {"classic", "Classic", {0xFF020202, 0xFF0A0A0C, 0xFFF0F0F0, 0xFFD0D0D0, 0xFFA0A5AA, 0xFF707780,
                            0xFF2A2A32, 0xFFFF6B35, 0x30606060, 0x18606060, 0xFF202028, 0xFFB89E66,
                            0xFF16A34A, 0xFF4ADE80, 0xFFD03B3B, 0xFFF55656, 0xFFA0A5AA, 0xFFC0C5CA,
                            0xFF323645, 0xFF434954, 0xFF424853, 0xFF323645}},
    {"monochrome", "Monochrome", {0xFF020202, 0xFF0A0A0C, 0xFFF0F0F0, 0xFFD0D0D0, 0xFFA0A5AA, 0xFF707780,
                                  0xFF2A2A32, 0xFFFF6B35, 0x30606060, 0x18606060, 0xFF202028, 0xFFB89E66,
                                  0xFF0E1014, 0xFFE8E8E8, 0xFFB8B8C0, 0xFFE8E8E8, 0xFF909098, 0xFFB0B0B8,
                                  0xFF323645, 0xFF434954, 0xFF424853, 0xFF323645}},
    {"crt", "CRT Phosphor", {0xFF020202, 0xFF0B0700, 0xFFFFC46B, 0xFFE5A84D, 0xFFB07E33, 0xFF7A5A28,
                             0xFF2A2A32, 0xFFFF6B35, 0x2EFF9E3D, 0x16FF9E3D, 0xFF241703, 0xFFB89E66,
                             0xFFFFB454, 0xFFFFD08A, 0xFF8A4A12, 0xFFB86A1E, 0xFFC89858, 0xFFC0C5CA,
                             0xFF323645, 0xFF434954, 0xFF424853, 0xFF323645}},
    {"quorvane-light", "Quorvane Light", {0xFFFFFFFF, 0xFFFFFFFF, 0xFF1A1F28, 0xFF3A424E, 0xFF667287, 0xFF8B95A6,
                                          0xFFD8DEE6, 0xFFB8410F, 0x30909090, 0x18909090, 0xFFD8DEE6, 0xFFB89E66,
                                          0xFF1D4ED8, 0xFF2F66E0, 0xFFB91C1C, 0xFF8F1616, 0xFF667287, 0xFF8B95A6,
                                          0xFFDCE2EA, 0xFFC3CBD6, 0xFFCED5DF, 0xFFB5BEC9}},
};

// Climax tiers, bubble colours, alphas and the heat ramp keep their defaults, as a row carries
// none of them. For "classic", colors[7] is 0xFFFF6B35 and kThemeMainColors[7] is accent, so
// accent receives that orange.
ChartTheme themeFromPresetRow(const ThemePresetRow& row) {
    ChartTheme t;
    t.id = QString::fromLatin1(row.id);
    t.name = QString::fromLatin1(row.name);
    for (size_t i = 0; i < std::size(kThemeMainColors); ++i)
        t.*(kThemeMainColors[i].member) = row.colors[i];
    return t;
}

// The match is exact and case-sensitive, so "Classic" finds nothing although it is that row's
// display name.
std::optional<ChartTheme> themePresetById(const char* id) {
    for (const ThemePresetRow& row : kThemePresets) {
        if (qstrcmp(row.id, id) == 0)
            return themeFromPresetRow(row);
    }
    return std::nullopt;
}

// Alpha comes first and zero padding keeps the width at eight digits, so hexToColor reads back the
// same value: 0x30606060 becomes "#30606060".
QString colorToHex(uint32_t argb) { return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

// Accepts RRGGBB or AARRGGBB with an optional single leading # and surrounding spaces. Six digits
// mean opaque: "#FF6B35" gives 0xFFFF6B35. The output is written only on success, so a caller's
// default survives a bad string.
bool hexToColor(const QString& text, uint32_t* out) {
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6 && s.size() != 8)
        return false;
    uint32_t v = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        if (d < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "1A" gives 1, then 0x1A. The length
        // check above caps this at eight digits, which exactly fill 32 bits.
        v = (v << 4) | uint32_t(d);
    }
    *out = s.size() == 6 ? (0xFF000000u | v) : v;
    return true;
}

// A missing key succeeds and leaves the field as it was, which is what lets a partial JSON theme
// work. A JSON null is not a missing key: it fails the string test and is refused.
bool readColor(const QJsonObject& o, const char* key, uint32_t* field) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isString())
        return false;
    return hexToColor(v.toString(), field);
}

// A whole number in 0..255; anything fractional reads as -1 and fails.
int wholeByteOr(const QJsonValue& v) { return jsonnum::whole(v).value_or(-1); }

bool readAlpha(const QJsonObject& o, const char* key, uint8_t* field) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble())
        return false;
    const int n = wholeByteOr(v);
    // The range is checked before narrowing, because 256 cast to uint8_t would wrap to 0 and pass
    // as a valid alpha.
    if (n < 0 || n > 255)
        return false;
    *field = uint8_t(n);
    return true;
}

// All or nothing: stops are gathered in a local array and copied out only once all four pass, so a
// refusal leaves the caller's ramp intact.
bool readHeatRamp(const QJsonValue& v, std::array<HeatStop, 4>* ramp) {
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return false;
    std::array<HeatStop, 4> out;
    for (int i = 0; i < 4; ++i) {
        if (!a.at(i).isObject())
            return false;
        const QJsonObject s = a.at(i).toObject();
        const QJsonValue p = s.value(QLatin1String("p")), r = s.value(QLatin1String("r")),
                         g = s.value(QLatin1String("g")), b = s.value(QLatin1String("b"));
        if (!p.isDouble() || !r.isDouble() || !g.isDouble() || !b.isDouble())
            return false;
        const int ri = wholeByteOr(r), gi = wholeByteOr(g), bi = wholeByteOr(b);
        if (ri < 0 || ri > 255 || gi < 0 || gi > 255 || bi < 0 || bi > 255)
            return false;
        const double pd = p.toDouble();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(pd >= 0.0 && pd <= 1.0))
            return false;
        out[size_t(i)] = HeatStop{float(pd), uint8_t(ri), uint8_t(gi), uint8_t(bi)};
    }
    // Positions must rise strictly from 0 to 1, so neighbouring stops never share a position. The
    // test runs on the stored floats, so two doubles that differ but round to the same float are
    // refused.
    if (!(out[0].p < out[1].p && out[1].p < out[2].p && out[2].p < out[3].p) || out[0].p != 0.0f || out[3].p != 1.0f)
        return false;
    *ramp = out;
    return true;
}

} // namespace

// Built on first use and kept until the program ends, so callers may hold the reference.
const ChartTheme& ChartTheme::quorvane() {
    static const ChartTheme instance;
    return instance;
}

// Under the light app theme the requested id is ignored and the light preset is returned, even for
// an unknown id. Otherwise an unknown id gives nullopt.
std::optional<ChartTheme> ChartTheme::preset(const QString& id) {
    if (currentThemeRef() == Theme::Light)
        return themePresetById("quorvane-light");
    if (id == QLatin1String("quorvane"))
        return quorvane();
    // The light row is in the table, so without this test the lookup below would hand it out under
    // a dark app theme.
    if (id == QLatin1String("quorvane-light"))
        return std::nullopt;
    return themePresetById(id.toLatin1().constData());
}

QJsonObject ChartTheme::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("schema"), 1);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    for (const ThemeColorField& f : kThemeMainColors)
        o.insert(QLatin1String(f.key), colorToHex(this->*(f.member)));
    QJsonArray tiers;
    for (uint32_t c : climax)
        tiers.append(colorToHex(c));
    o.insert(QStringLiteral("climax"), tiers);
    for (const ThemeColorField& f : kThemeBubbleColors)
        o.insert(QLatin1String(f.key), colorToHex(this->*(f.member)));
    for (const ThemeAlphaField& f : kThemeAlphas)
        o.insert(QLatin1String(f.key), int(this->*(f.member)));
    QJsonArray ramp;
    // Widening a float to double is exact, so readHeatRamp gets the same position back when it
    // narrows the number.
    for (const HeatStop& s : heatRamp)
        ramp.append(QJsonObject{{"p", double(s.p)}, {"r", int(s.r)}, {"g", int(s.g)}, {"b", int(s.b)}});
    o.insert(QStringLiteral("heatRamp"), ramp);
    o.insert(QStringLiteral("heatRefLine"), colorToHex(heatRefLine));
    return o;
}

// Keys that are absent keep the default theme's values. On refusal failedKey, which may be null,
// receives the first key that failed in the order checked here; on success it is left untouched.
std::optional<ChartTheme> ChartTheme::fromJson(const QJsonObject& o, QString* failedKey) {
    const auto refuse = [failedKey](const char* key) -> std::optional<ChartTheme> {
        if (failedKey)
            *failedKey = QLatin1String(key);
        return std::nullopt;
    };
    ChartTheme t;
    // An id or name of the wrong type is passed over and the default kept, unlike the visual
    // fields below, where a wrong type refuses the theme.
    if (o.value(QLatin1String("id")).isString())
        t.id = o.value(QLatin1String("id")).toString();
    if (o.value(QLatin1String("name")).isString())
        t.name = o.value(QLatin1String("name")).toString();
    for (const ThemeColorField& f : kThemeMainColors) {
        if (!readColor(o, f.key, &(t.*(f.member))))
            return refuse(f.key);
    }
    const QJsonValue tiers = o.value(QLatin1String("climax"));
    if (!tiers.isUndefined()) {
        if (!tiers.isArray() || tiers.toArray().size() != 7)
            return refuse("climax");
        const QJsonArray a = tiers.toArray();
        for (int i = 0; i < 7; ++i) {
            // Writing straight into t is fine even if a later tier fails, because t is local and
            // dropped on refusal.
            if (!a.at(i).isString() || !hexToColor(a.at(i).toString(), &t.climax[size_t(i)]))
                return refuse("climax");
        }
    }
    for (const ThemeColorField& f : kThemeBubbleColors) {
        if (!readColor(o, f.key, &(t.*(f.member))))
            return refuse(f.key);
    }
    for (const ThemeAlphaField& f : kThemeAlphas) {
        if (!readAlpha(o, f.key, &(t.*(f.member))))
            return refuse(f.key);
    }
    const QJsonValue ramp = o.value(QLatin1String("heatRamp"));
    if (!ramp.isUndefined() && !readHeatRamp(ramp, &t.heatRamp))
        return refuse("heatRamp");
    if (!readColor(o, "heatRefLine", &t.heatRefLine))
        return refuse("heatRefLine");
    return t;
}

// Covers only what affects drawing: id and name are left out, so two themes with equal values
// share a signature. Each step depends on the previous hash, so changing the order of fields or
// tables changes the result for the same theme.
uint64_t ChartTheme::signature() const {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    const auto word = [&mix](uint32_t w) {
        // Low byte first by shifting, so the result does not depend on the machine's byte order:
        // 0xFF020202 feeds 02, 02, 02, FF.
        for (int i = 0; i < 4; ++i)
            mix(uint8_t(w >> (8 * i)));
    };
    for (const ThemeColorField& f : kThemeMainColors)
        word(this->*(f.member));
    for (uint32_t c : climax)
        word(c);
    for (const ThemeColorField& f : kThemeBubbleColors)
        word(this->*(f.member));
    for (const ThemeAlphaField& f : kThemeAlphas)
        mix(this->*(f.member));
    for (const HeatStop& s : heatRamp) {
        // Hashes the float's exact bits; converting to an integer would turn positions between 0
        // and 1 into 0 and hide their changes.
        word(std::bit_cast<uint32_t>(s.p));
        mix(s.r);
        mix(s.g);
        mix(s.b);
    }
    word(heatRefLine);
    return h;
}

} // namespace quorvane
