// Palette variables, theme switching, the style-sheet recolouring pass and the start-up look.
#include "Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegularExpression>
#include <QSettings>

#include <cstring>

#include "core/ChromeStyle.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/GlobalStyleSheet.h"

namespace quorvane {

// The colours are variables, not constants: applyTheme() writes them in place, and the tables
// below hold their addresses. The values given here are the dark theme, which darkBaseline() keeps
// for the way back. A QColor copied from one of them does not follow a switch, so it has to be
// read again afterwards.
QColor kBg(0x02, 0x02, 0x02);
QColor kBgCard(0x0a, 0x0a, 0x0c);
QColor kBgInput(0x14, 0x14, 0x1a);
QColor kBgChart(0x05, 0x05, 0x08);
QColor kBorder(0x1a, 0x1a, 0x1e);
QColor kBorderStrong(0x2a, 0x2a, 0x32);
QColor kTextPrimary(0xf0, 0xf0, 0xf0);
QColor kTextSecondary(0xd0, 0xd0, 0xd0);
QColor kTextMuted(0xa0, 0xa5, 0xaa);
QColor kTextDimmed(0x70, 0x77, 0x80);
QColor kTextDisabled(0x55, 0x5a, 0x60);
QColor kAccent(0xff, 0x6b, 0x35);
QColor kSpark(0xff, 0x6b, 0x35);
QColor kAccentLift(0xff, 0x8a, 0x4d);
QColor kAccentDim(0xc7, 0x53, 0x29);
QColor kAccentEmber(0x9a, 0x5a, 0x30);
QColor kAccentMag(0xe0, 0x47, 0x9e);
QColor kLong(0x3b, 0x82, 0xf6);
QColor kShort(0xef, 0x44, 0x44);
QColor kLongLift(0x9e, 0xc1, 0xff);
QColor kLongEdge(0x2a, 0x5c, 0xb0);
QColor kShortLift(0xff, 0x9e, 0x9e);
QColor kShortEdge(0xa8, 0x32, 0x32);
QColor kChart1(0x3b, 0x82, 0xf6);
QColor kChart2(0xef, 0x44, 0x44);
QColor kChart3(0xff, 0x6b, 0x35);
QColor kChart4(0xe0, 0x47, 0x9e);
QColor kChart5(0x84, 0xcc, 0x16);
QColor kSuccess(0x3b, 0x82, 0xf6);
QColor kWarning(0xff, 0x6b, 0x35);
QColor kError(0xef, 0x44, 0x44);
QColor kLedLive(0x22, 0xc5, 0x5e);
QColor kLedReconnecting(0xf5, 0x9e, 0x0b);
QColor kLedOffline(0xef, 0x44, 0x44);
QColor kZebra(0x0e, 0x0e, 0x12);
// Entry 0 is fully transparent and stays so in the light theme, which writes only entries 1 to 7.
QColor kLinkGroup[8] = {
    QColor(0, 0, 0, 0),       QColor(0xff, 0x6b, 0x35), QColor(0x22, 0xc5, 0x5e), QColor(0xef, 0x44, 0x44),
    QColor(0x3b, 0x82, 0xf6), QColor(0xe0, 0x47, 0x9e), QColor(0x84, 0xcc, 0x16), QColor(0x06, 0xb6, 0xd4),
};

namespace {

// The snapshot's fields and the variables they mirror, in snapshot order.
struct ThemeSlot {
    QColor PaletteSnapshot::*field;
    QColor* var;
};

// A palette variable left out here would be neither captured nor restored, and would keep its
// light value after a switch back to dark. kLinkGroup is an array and is copied by loops of its
// own.
const ThemeSlot kSlots[] = {
    {&PaletteSnapshot::bg, &kBg},
    {&PaletteSnapshot::bgCard, &kBgCard},
    {&PaletteSnapshot::bgInput, &kBgInput},
    {&PaletteSnapshot::bgChart, &kBgChart},
    {&PaletteSnapshot::border, &kBorder},
    {&PaletteSnapshot::borderStrong, &kBorderStrong},
    {&PaletteSnapshot::textPrimary, &kTextPrimary},
    {&PaletteSnapshot::textSecondary, &kTextSecondary},
    {&PaletteSnapshot::textMuted, &kTextMuted},
    {&PaletteSnapshot::textDimmed, &kTextDimmed},
    {&PaletteSnapshot::textDisabled, &kTextDisabled},
    {&PaletteSnapshot::accent, &kAccent},
    {&PaletteSnapshot::spark, &kSpark},
    {&PaletteSnapshot::accentLift, &kAccentLift},
    {&PaletteSnapshot::accentDim, &kAccentDim},
    {&PaletteSnapshot::accentEmber, &kAccentEmber},
    {&PaletteSnapshot::accentMag, &kAccentMag},
    {&PaletteSnapshot::long_, &kLong},
    {&PaletteSnapshot::short_, &kShort},
    {&PaletteSnapshot::longLift, &kLongLift},
    {&PaletteSnapshot::longEdge, &kLongEdge},
    {&PaletteSnapshot::shortLift, &kShortLift},
    {&PaletteSnapshot::shortEdge, &kShortEdge},
    {&PaletteSnapshot::chart1, &kChart1},
    {&PaletteSnapshot::chart2, &kChart2},
    {&PaletteSnapshot::chart3, &kChart3},
    {&PaletteSnapshot::chart4, &kChart4},
    {&PaletteSnapshot::chart5, &kChart5},
    {&PaletteSnapshot::success, &kSuccess},
    {&PaletteSnapshot::warning, &kWarning},
    {&PaletteSnapshot::error, &kError},
    {&PaletteSnapshot::ledLive, &kLedLive},
    {&PaletteSnapshot::ledReconnecting, &kLedReconnecting},
    {&PaletteSnapshot::ledOffline, &kLedOffline},
    {&PaletteSnapshot::zebra, &kZebra},
};

// Light values of the colours that have their own light shade; the rest copy these.
struct LightValue {
    QColor* var;
    QRgb rgb;
};

// The values are plain 0xrrggbb without alpha; setRgb() ignores the alpha byte and makes the
// colour opaque.
const LightValue kLightValues[] = {
    {&kBg, 0xfaf8f5},         {&kBgCard, 0xffffff},       {&kBgInput, 0xf3efea},      {&kBgChart, 0xffffff},
    {&kBorder, 0xe8e2da},     {&kBorderStrong, 0xd6cec3}, {&kTextPrimary, 0x1c1917},  {&kTextSecondary, 0x3b3531},
    {&kTextMuted, 0x6b625a},  {&kTextDimmed, 0x938a80},   {&kTextDisabled, 0xbab1a6}, {&kAccent, 0xc2410c},
    {&kAccentLift, 0xea580c}, {&kAccentDim, 0x9a3412},    {&kAccentEmber, 0x7c2d12},  {&kAccentMag, 0xb03278},
    {&kLong, 0x1d4ed8},       {&kShort, 0xb91c1c},        {&kLongLift, 0x2f66e0},     {&kLongEdge, 0x173ea8},
    {&kShortLift, 0xd03333},  {&kShortEdge, 0x8f1616},
};

// Substitution table of themeStyleSheet: authored dark colour, palette colour, light only.
struct Sub {
    const char* hex;
    const QColor* colour;
    // Marks authored shades that are only near a palette colour. Replacing them in the dark theme
    // would shift them: #0e1014 would turn into kZebra's #0e0e12. In the light theme they must go,
    // or dark patches would stay on a light sheet.
    bool lightOnly;
};

// Keys are written in lower case, because findSub() lowers what it looks up and compares bytes.
// The first row with a key decides. Several variables may share a dark shade, but a sheet's text
// cannot tell them apart: #ff6b35 becomes kAccent, even where kSpark or kWarning has the same
// value.
const Sub kSubs[] = {
    {"#ff6b35", &kAccent, false},
    {"#1a1a1e", &kBorder, false},
    {"#0a0a0c", &kBgCard, false},
    {"#14141a", &kBgInput, false},
    {"#f0f0f0", &kTextPrimary, false},
    {"#020202", &kBg, false},
    {"#a0a5aa", &kTextMuted, false},
    {"#ff8a4d", &kAccentLift, false},
    {"#555a60", &kTextDisabled, false},
    {"#2a2a32", &kBorderStrong, false},
    {"#c75329", &kAccentDim, false},
    {"#22c55e", &kLedLive, false},
    {"#ef4444", &kShort, false},
    {"#3b82f6", &kLong, false},
    {"#e0479e", &kAccentMag, false},
    {"#84cc16", &kChart5, false},
    {"#0e1014", &kZebra, true},
    {"#101018", &kBgInput, true},
    {"#8a9099", &kTextMuted, true},
    {"#5a5a62", &kTextDisabled, true},
    {"#7a3a1e", &kAccentDim, true},
    {"#1e1e25", &kBorder, true},
    {"#1a1e25", &kBorder, true},
    {"#1f242c", &kBorder, true},
    {"#1a1a1a", &kBorder, true},
    {"#2a2a33", &kBorderStrong, true},
    {"#26262e", &kBorderStrong, true},
    {"#2a2f36", &kBorderStrong, true},
    {"#28303a", &kBorderStrong, true},
    {"#2a2a3a", &kBorderStrong, true},
    {"#2a3040", &kBorderStrong, true},
    {"#34343f", &kBorderStrong, true},
    {"#0a0c10", &kBgCard, true},
    {"#10141c", &kBgCard, true},
    {"#050508", &kBgChart, true},
    {"#14181f", &kBgInput, true},
    {"#000000", &kBg, true},
    {"#0a0a0e", &kBgCard, true},
    {"#08080c", &kBgCard, true},
};

// Finds the substitution for seven characters "#rrggbb" (any letter case) under a theme.
const QColor* findSub(const QChar* p, Theme t) {
    // Seven characters must be readable from `p`; nothing here looks for the end of the text, so
    // the caller checks the length.
    char key[8];
    for (int i = 0; i < 7; ++i) {
        const char16_t c = p[i].unicode();
        // No key holds such a character, and narrowing it to a char could turn it into one that
        // matches.
        if (c > 0x7f)
            return nullptr;
        key[i] = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
    key[7] = 0;
    for (const Sub& s : kSubs) {
        // A light-only row met in the dark theme ends the search with null, which tells the caller
        // to leave the text as written.
        if (std::memcmp(s.hex, key, 7) == 0)
            return (!s.lightOnly || t == Theme::Light) ? s.colour : nullptr;
    }
    return nullptr;
}

const QRegularExpression& rgbaPattern() {
    // Groups 1 to 3 are the channels as whole numbers; group 4 is the optional alpha together with
    // its leading comma, so it can be put back as one piece. Channels given in percent do not
    // match and stay as written.
    static const QRegularExpression kRgba(
        QStringLiteral(R"(rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(,\s*[0-9.]+\s*)?\))"));
    return kRgba;
}

const PaletteSnapshot& darkBaseline() {
    // Taken once, at the first call, so that call has to come before anything changes the palette.
    // A baseline first taken in the light theme would make the way back to dark impossible.
    static const PaletteSnapshot baseline = capturePalette();
    return baseline;
}

// The tolerance is relative, about one part in 10^12 of the smaller value. Zero therefore equals
// only zero.
bool fuzzyEqual(double a, double b) { return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b)); }

} // namespace

Theme& currentThemeRef() {
    // Assigning through the reference changes only which theme themeStyleSheet() goes by. The
    // colours change in applyTheme(), which keeps the two in step.
    static Theme theme = Theme::Dark;
    return theme;
}

PaletteSnapshot capturePalette() {
    PaletteSnapshot s;
    for (const ThemeSlot& slot : kSlots)
        s.*(slot.field) = *slot.var;
    for (int i = 0; i < 8; ++i)
        s.linkGroup[i] = kLinkGroup[i];
    return s;
}

void applyTheme(Theme theme) {
    // Fetched before any colour is written, even for the light theme, because the first call is
    // what captures the dark values.
    const PaletteSnapshot& baseline = darkBaseline();
    currentThemeRef() = theme;
    if (theme == Theme::Light) {
        for (const LightValue& v : kLightValues)
            v.var->setRgb(v.rgb);
        // These copies rely on the table above having been applied already; earlier they would
        // pick up the shades of the theme before. In the same way kChart5 is set before link group
        // 6 takes it.
        kSpark = kAccent;
        kChart1 = kLong;
        kChart2 = kShort;
        kChart3 = kAccent;
        kChart4 = kAccentMag;
        kChart5.setRgb(0x4d7c0f);
        kSuccess = kLong;
        kWarning = kAccent;
        kError = kShort;
        kLedLive.setRgb(0x15803d);
        kLedReconnecting.setRgb(0xb45309);
        kLedOffline = kShort;
        kZebra.setRgb(0xf7f3ee);
        kLinkGroup[1] = kAccent;
        kLinkGroup[2].setRgb(0x15803d);
        kLinkGroup[3] = kShort;
        kLinkGroup[4] = kLong;
        kLinkGroup[5] = kAccentMag;
        kLinkGroup[6] = kChart5;
        kLinkGroup[7].setRgb(0x0e7490);
        return;
    }
    // Every slot is written back, not just those the light theme changed, so the result does not
    // depend on which theme was showing.
    for (const ThemeSlot& slot : kSlots)
        *slot.var = baseline.*(slot.field);
    for (int i = 0; i < 8; ++i)
        kLinkGroup[i] = baseline.linkGroup[i];
}

void seedAppPalette(QApplication* app) {
    if (!app)
        return;
    QPalette pal;
    const auto set = [&pal](QPalette::ColorRole role, const QColor& c) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setBrush(group, role, QBrush(c));
    };
    set(QPalette::Window, kBg);
    set(QPalette::WindowText, kTextPrimary);
    set(QPalette::Base, kBgCard);
    set(QPalette::AlternateBase, kZebra);
    set(QPalette::Text, kTextPrimary);
    set(QPalette::Button, kBgInput);
    set(QPalette::ButtonText, kTextPrimary);
    set(QPalette::BrightText, kError);
    set(QPalette::Highlight, kAccent);
    set(QPalette::HighlightedText, kBg);
    set(QPalette::ToolTipBase, kBgInput);
    set(QPalette::ToolTipText, kTextPrimary);
    set(QPalette::PlaceholderText, kTextDisabled);
    set(QPalette::Link, kAccent);
    // Has to follow the general roles, which also filled the disabled group; the other way round
    // disabled text would look like enabled text.
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        pal.setBrush(QPalette::Disabled, role, QBrush(kTextDisabled));
    QApplication::setPalette(pal);
}

void applyDarkTheme(QApplication* app) {
    if (!app)
        return;
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new ChromeStyle());
    const QFont font = uiFont(9, QFont::Normal);
    QApplication::setFont(font);

    const QFontMetricsF fm(font);
    // Digits of one width keep changing numbers from shifting sideways; "0" and "1" stand for all
    // ten. The next line asks the same of the minus sign U+2212 and the plus. Both answers only go
    // to the log.
    const bool tabular = fuzzyEqual(fm.horizontalAdvance(QLatin1Char('0')), fm.horizontalAdvance(QLatin1Char('1')));
    const bool signFixed = fuzzyEqual(fm.horizontalAdvance(QChar(0x2212)), fm.horizontalAdvance(QLatin1Char('+')));
    logFormatted(LogLevel::Info, "ui font: req=Tahoma... got={} tabular={} signFixed={}",
                 QFontInfo(font).family().toStdString(), tabular, signFixed);

    // Any other value, or none, leaves the palette as it is. The theme has to be settled before
    // the two steps below, since both copy the colours as they stand.
    if (qEnvironmentVariable("QUORVANE_THEME").compare(QLatin1String("light"), Qt::CaseInsensitive) == 0)
        applyTheme(Theme::Light);
    seedAppPalette(app);
    app->setStyleSheet(scaledGlobalStyleSheet());
}

QString themeStyleSheet(const QString& sheet) {
    const Theme t = currentThemeRef();

    // Pass 1: rgb()/rgba() functions.
    QString text = sheet;
    if (sheet.contains(QLatin1String("rgb"))) {
        QString rebuilt;
        qsizetype last = 0;
        bool replaced = false;
        auto it = rgbaPattern().globalMatch(sheet);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // A run of digits too long for an int becomes 0 here, which is why the length is
            // tested below along with the value.
            const int r = m.capturedView(1).toInt();
            const int g = m.capturedView(2).toInt();
            const int b = m.capturedView(3).toInt();
            // An out-of-range channel is no colour at all: it is left as written rather than
            // being read as black and recoloured.
            const bool inRange = m.capturedView(1).size() <= 3 && m.capturedView(2).size() <= 3 &&
                                 m.capturedView(3).size() <= 3 && r <= 255 && g <= 255 && b <= 255;
            if (!inRange)
                continue;
            const QString name = QColor(r, g, b).name();
            // The channels are looked up in their hex form, so both passes share one table. In the
            // light theme rgba(255, 107, 53, 0.2) is looked up as #ff6b35, finds kAccent at
            // #c2410c and is written as rgba(194, 65, 12, 0.2).
            const QColor* sub = findSub(name.constData(), t);
            if (!sub)
                continue;
            rebuilt += QStringView(sheet).mid(last, m.capturedStart() - last);
            rebuilt += QStringLiteral("rgba(%1, %2, %3%4)")
                           .arg(sub->red())
                           .arg(sub->green())
                           .arg(sub->blue())
                           .arg(m.captured(4).trimmed());
            // Moves only after a replacement, so matches left alone are copied with the text
            // before the next one or with the tail.
            last = m.capturedEnd();
            replaced = true;
        }
        if (replaced) {
            rebuilt += QStringView(sheet).mid(last);
            text = rebuilt;
        }
    }

    // Pass 2: "#rrggbb" colours.
    QString out;
    // A colour and its replacement are both seven characters long, so the output is exactly as
    // long as the text.
    out.reserve(text.size());
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (p[i] == QLatin1Char('#') && n - i > 6) {
            if (const QColor* sub = findSub(p + i, t)) {
                out += sub->name();
                // Steps over the whole colour. What was written is never looked up again, so a new
                // shade that equals some key is not replaced a second time.
                i += 7;
                continue;
            }
        }
        out += p[i];
        ++i;
    }
    return out;
}

QString globalStyleSheet() { return themeStyleSheet(globalStyleSheetAuthored()); }

double uiTextScale() {
    double v = livesettings::value(QStringLiteral("ui/text_scale"), 1.0).toDouble();
    // NaN would pass through the clamp unchanged, so it becomes 0 first and ends at 0.85, as does
    // a setting that is not a number. A setting of 2 ends at 1.6.
    if (!std::isfinite(v))
        v = 0.0;
    return std::clamp(v, 0.85, 1.6);
}

QFont uiFont(int pointSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    f.setPointSize(pointSize);
    f.setWeight(weight);
    return f;
}

void setTracking(QFont& font, QFont::SpacingType type, qreal spacing) {
    // Extra space between letters breaks scripts whose letters join or combine, so for those
    // languages the font stays as it came.
    if (localeNeedsShaping(currentLocale()))
        return;
    font.setLetterSpacing(type, spacing);
}

void paintCaret(QPainter* painter, const QRect& rect, int direction, QRgb colour) {
    // QRect's right edge is left + width - 1, so an empty rectangle has its right edge before its
    // left and draws nothing.
    if (!painter || rect.right() < rect.left() || rect.bottom() < rect.top())
        return;
    // Whole-number division and the added half put the centre in the middle of a pixel: edges 0
    // and 11 give 5 + 0.5.
    const double cx = (rect.left() + rect.right()) / 2 + 0.5;
    const double cy = (rect.top() + rect.bottom()) / 2 + 0.5;
    const double w = 0.42 * (rect.right() - rect.left() + 1);
    // Half the caret's width, held between 2.5 and 4.5. A rectangle 12 wide gives w = 5.04 and h =
    // 2.52, one 20 wide gives 4.2, and from 22 on it stays at 4.5.
    const double h = w > 9 ? 4.5 : std::max(w, 5.0) / 2;
    // y grows downwards, so direction 1 puts the tip below the base and -1 above it. With either
    // the caret is half as tall as it is wide; 0 would flatten it to nothing.
    const double d = h * direction / 2;
    QPainterPath path;
    path.moveTo(cx - h, cy - d);
    path.lineTo(cx + h, cy - d);
    path.lineTo(cx, cy + d);
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(colour));
    painter->drawPath(path);
    painter->restore();
}

} // namespace quorvane
