// Palette switching, the style-sheet recolouring pass, text scale and the caret painter.
#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "core/ChromeStyle.h"
#include "core/Theme.h"
#include "core/GlobalStyleSheet.h"
#include "core/Translation.h"

#include <algorithm>

using namespace quorvane;

namespace {

// Every test leaves the process in the dark theme it found.
class ThemeTest : public ::testing::Test {
protected:
    // The theme and the application's style sheet belong to the process, not to a test. GoogleTest
    // runs this after a failed ASSERT too, so a test that stops halfway in the light theme does
    // not colour the next one.
    void TearDown() override {
        applyTheme(Theme::Dark);
        qApp->setStyleSheet(QString());
    }
};

// QColor::fromRgb ignores the alpha of the pixel and gives an opaque colour, so a check through
// this helper says nothing about transparency.
QColor pixelAt(const QImage& img, int x, int y) { return QColor::fromRgb(img.pixel(x, y)); }

} // namespace

TEST_F(ThemeTest, PalettesHoldTheirValuesAndRoundTrip) {
    struct Row {
        // A pointer to the live palette variable, not a copy of it: the same row reads the dark
        // value before the switch and the light value after it.
        const QColor* var;
        const char* dark;
        const char* light;
    };
    const Row rows[] = {
        {&kBg, "#020202", "#faf8f5"},           {&kBgCard, "#0a0a0c", "#ffffff"},
        {&kTextPrimary, "#f0f0f0", "#1c1917"},  {&kAccent, "#ff6b35", "#c2410c"},
        {&kSpark, "#ff6b35", "#c2410c"},        {&kChart1, "#3b82f6", "#1d4ed8"},
        {&kChart4, "#e0479e", "#b03278"},       {&kChart5, "#84cc16", "#4d7c0f"},
        {&kSuccess, "#3b82f6", "#1d4ed8"},      {&kWarning, "#ff6b35", "#c2410c"},
        {&kLedLive, "#22c55e", "#15803d"},      {&kLedReconnecting, "#f59e0b", "#b45309"},
        {&kLedOffline, "#ef4444", "#b91c1c"},   {&kZebra, "#0e0e12", "#f7f3ee"},
        {&kLinkGroup[1], "#ff6b35", "#c2410c"}, {&kLinkGroup[6], "#84cc16", "#4d7c0f"},
        {&kLinkGroup[7], "#06b6d4", "#0e7490"},
    };
    // Taken before the first switch, as the reference that the palette is compared with once the
    // theme has gone to light and back.
    const PaletteSnapshot start = capturePalette();
    for (const Row& r : rows)
        EXPECT_EQ(r.var->name(), QLatin1String(r.dark)) << r.dark;

    applyTheme(Theme::Light);
    EXPECT_EQ(currentThemeRef(), Theme::Light);
    for (const Row& r : rows)
        EXPECT_EQ(r.var->name(), QLatin1String(r.light)) << r.light;
    // name() leaves the alpha out, so a transparent entry has to be checked by its alpha.
    EXPECT_EQ(kLinkGroup[0].alpha(), 0);

    applyTheme(Theme::Dark);
    const PaletteSnapshot back = capturePalette();
    const QColor* a = &start.bg;
    const QColor* b = &back.bg;
    for (size_t i = 0; i < sizeof(PaletteSnapshot) / sizeof(QColor); ++i)
        EXPECT_EQ(a[i].rgba(), b[i].rgba()) << "snapshot field " << i;
    // All four channels must be zero after the round trip; the alpha alone was checked under the
    // light theme.
    EXPECT_EQ(kLinkGroup[0].rgba(), 0u);
}

TEST_F(ThemeTest, RecoloursSheetsForTheTheme) {
    struct Case {
        Theme theme;
        const char* in;
        const char* out;
    };
    // In the dark theme the colours stay, though rgb( still comes out as rgba(. In the light theme
    // hex digits match in either case, a trailing cc after six digits is kept, and an alpha of 0.4
    // is carried over. Left as they are: colours with no counterpart such as #abcdef, the short
    // #fff, the selector #statusPanel, the out-of-range 300 and the incomplete #02.
    const Case cases[] = {
        {Theme::Dark, "color:#ff6b35;", "color:#ff6b35;"},
        {Theme::Dark, "background: rgb(255, 107, 53);", "background: rgba(255, 107, 53);"},
        {Theme::Dark, "background:#0e1014;", "background:#0e1014;"},
        {Theme::Light, "color:#FF6B35;", "color:#c2410c;"},
        {Theme::Light, "background:#0e1014;", "background:#f7f3ee;"},
        {Theme::Light, "background:rgba(255,107,53, 0.4);", "background:rgba(194, 65, 12, 0.4);"},
        {Theme::Light, "color:#abcdef; border-color:#fff;", "color:#abcdef; border-color:#fff;"},
        {Theme::Light, "QWidget#statusPanel{color:#f0f0f0}", "QWidget#statusPanel{color:#1c1917}"},
        {Theme::Light, "color:#ff6b35cc;", "color:#c2410ccc;"},
        {Theme::Light, "rgb(300, 0, 0) #02", "rgb(300, 0, 0) #02"},
        {Theme::Light, "a:rgb(20,20,26);b:#14141a", "a:rgba(243, 239, 234);b:#f3efea"},
    };
    for (const Case& c : cases) {
        // The recolouring takes no theme argument and follows the current one, so each row
        // switches before it converts.
        applyTheme(c.theme);
        EXPECT_EQ(themeStyleSheet(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    }
}

TEST_F(ThemeTest, AuthoredSheetIsDarkAndRecoloursCompletely) {
    const QString authored = globalStyleSheetAuthored();
    // The dark pass rewrites rgb( as rgba( even where the colour stays, so an rgb colour in the
    // authored sheet would break the equality checked next. Sheets written in hex pass through the
    // dark theme unchanged.
    EXPECT_FALSE(authored.contains(QLatin1String("rgb")));
    EXPECT_EQ(globalStyleSheet(), authored);

    applyTheme(Theme::Light);
    const QString light = globalStyleSheet();
    // No colour of the dark palette that has a row survives a switch to light.
    for (const char* dark : {"#020202", "#0a0a0c", "#14141a", "#1a1a1e", "#ff6b35", "#0e1014", "#101018", "#8a9099"})
        EXPECT_FALSE(light.contains(QLatin1String(dark))) << dark;
    // The absence of dark colours alone would also hold for an empty sheet; the light window
    // ground must be there as well.
    EXPECT_TRUE(light.contains(QLatin1String("#faf8f5")));
}

TEST_F(ThemeTest, TextScaleClampsAndScalesPointSizesOnly) {
    testkit::Sandbox sandbox;
    struct Case {
        QVariant stored;
        double scale;
    };
    // Nothing stored gives 1.0, and 2.0 and 0.5 are pulled to the limits 1.6 and 0.85. A stored
    // text that is no number ends at the lower limit, not at the default.
    const Case cases[] = {{QVariant(), 1.0}, {2.0, 1.6}, {0.5, 0.85}, {1.25, 1.25}, {QStringLiteral("wide"), 0.85}};
    for (const Case& c : cases) {
        QSettings s;
        // An invalid QVariant stands for a missing key, so the key is removed instead of written,
        // and the value of an earlier row cannot stay behind.
        if (c.stored.isValid())
            s.setValue(QStringLiteral("ui/text_scale"), c.stored);
        else
            s.remove(QStringLiteral("ui/text_scale"));
        s.sync();
        EXPECT_DOUBLE_EQ(uiTextScale(), c.scale) << c.stored.toString().toStdString();
    }

    QSettings().setValue(QStringLiteral("ui/text_scale"), 2.0);
    const QString scaled = scaledGlobalStyleSheet();
    EXPECT_FALSE(scaled.contains(QLatin1String("font-size: 9pt")));
    EXPECT_TRUE(scaled.contains(QLatin1String("font-size: 14pt"))); // round(9 x 1.6)
    // Pixel sizes are left alone at the largest scale; 10px would otherwise have become 16px.
    EXPECT_TRUE(scaled.contains(QLatin1String("font-size: 10px")));
    QSettings().setValue(QStringLiteral("ui/text_scale"), 0.85);
    // 9 x 0.85 is 7.65, which rounds up to 8.
    EXPECT_TRUE(scaledGlobalStyleSheet().contains(QLatin1String("font-size: 8pt")));
    QSettings().setValue(QStringLiteral("ui/text_scale"), 1.0);
    // At 1.0 the text must be identical, so the scaling pass may not reformat sizes it does not
    // change.
    EXPECT_EQ(scaledGlobalStyleSheet(), globalStyleSheet());
}

TEST_F(ThemeTest, StyledWindowFollowsTheThemeSwitch) {
    testkit::Sandbox sandbox;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Draws one small window under the current theme. The palette and the sheet are both set again
    // on each call, because the window's look comes from the two together and the theme may have
    // changed since the last call.
    const auto render = [&] {
        seedAppPalette(app);
        app->setStyleSheet(scaledGlobalStyleSheet());
        QWidget w;
        w.resize(200, 80);
        auto* lay = new QVBoxLayout(&w);
        auto* button = new QPushButton(QStringLiteral("GO"));
        button->setFixedSize(120, 40);
        lay->addWidget(button);
        QImage img(w.size(), QImage::Format_ARGB32);
        // Magenta is in neither theme's expected colours, so a pixel the window failed to paint
        // cannot pass for its ground.
        img.fill(Qt::magenta);
        w.render(&img);
        // The button's place is read after render(), which runs the layout of a window that was
        // never shown. Image and rectangle are returned by value, since the window and its button
        // are gone when the lambda ends.
        return std::make_pair(img, button->geometry());
    };

    const auto [dark, darkButton] = render();
    EXPECT_EQ(pixelAt(dark, 2, 2).name(), QLatin1String("#020202"));
    // Button ground inside its 1 px border.
    EXPECT_EQ(pixelAt(dark, darkButton.left() + 4, darkButton.top() + 4).name(), QLatin1String("#14141a"));

    applyTheme(Theme::Light);
    const auto [light, lightButton] = render();
    EXPECT_EQ(pixelAt(light, 2, 2).name(), QLatin1String("#faf8f5"));
    EXPECT_EQ(pixelAt(light, lightButton.left() + 4, lightButton.top() + 4).name(), QLatin1String("#f3efea"));
    // On the button's left edge, ten pixels down and so clear of the corner: this is the border,
    // where the point before it lies on the ground inside.
    EXPECT_EQ(pixelAt(light, lightButton.left(), lightButton.top() + 10).name(), QLatin1String("#e8e2da"));
}

TEST_F(ThemeTest, CaretWidthAndColour) {
    // Paints one caret on a transparent image and returns how many pixel columns it touches. A
    // column counts by its strongest pixel, so a shape that is wide in only one row still counts
    // in full.
    const auto caretWidth = [](int rectWidth, QRgb colour) {
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintCaret(&p, QRect(2, 10, rectWidth, 20), 1, colour);
        // The painter is ended before the pixels are read.
        p.end();
        // Columns the caret reaches (its horizontal extent).
        int widest = 0;
        for (int x = 0; x < img.width(); ++x) {
            int alpha = 0;
            for (int y = 0; y < img.height(); ++y)
                alpha = std::max(alpha, qAlpha(img.pixel(x, y)));
            // The threshold drops columns that hold nothing but a faint trace of antialiasing.
            widest += alpha > 8 ? 1 : 0;
        }
        return widest;
    };
    // The 16 px case gives 6.72 px, or 0.42 of the width. The same ratio would make 12.6 px of 30
    // and 3.36 px of 8, yet 9 and 5 are expected, so the caret stops following the rectangle when
    // it is large or small.
    EXPECT_EQ(caretWidth(30, 0xffffffff), 9);
    EXPECT_EQ(caretWidth(8, 0xffffffff), 5);
    EXPECT_EQ(caretWidth(16, 0xffffffff), 7); // 6.72 px wide, touching 7 columns

    // A pressed spin button's caret is the accent, whatever the theme.
    applyTheme(Theme::Light);
    ChromeStyle style;
    QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QStyleOption opt;
    opt.rect = QRect(0, 0, 30, 30);
    opt.state = QStyle::State_Enabled | QStyle::State_Sunken;
    style.drawPrimitive(QStyle::PE_IndicatorSpinUp, &opt, &p, nullptr);
    p.end();
    // This is the accent's dark value, expected although the light theme is active and kAccent
    // itself is #c2410c there.
    EXPECT_EQ(QColor::fromRgb(img.pixel(15, 15)).name(), QLatin1String("#ff6b35"));
    // The colour check above drops the alpha, so a half-covered pixel would pass it; the caret's
    // centre must be fully opaque.
    EXPECT_EQ(qAlpha(img.pixel(15, 15)), 255);
}

// An item view has the style draw a row panel under every cell it paints; the application style
// draws it without Fusion's way round, and so must lay the same pixels as Fusion for any state,
// feature, palette and widget: picked or not (Fusion shows a picked row's highlight across it),
// alternate or not, in an active, inactive or disabled window, with or without a widget.
TEST_F(ThemeTest, TheRowPanelUnderATablesCellsIsFusions) {
    ChromeStyle style;
    // An assertion that stops the test, since the base style is dereferenced for each comparison
    // below.
    ASSERT_NE(style.baseStyle(), nullptr);
    QPalette distinct;
    // Every group's highlight and alternate ground its own colour, so a wrong group shows.
    const QColor highlights[] = {QColor(0x20, 0x60, 0xc0), QColor(0x60, 0x20, 0x90), QColor(0x50, 0x50, 0x50)};
    // The disabled ground is half transparent, so what lies under the panel shows through and the
    // blending is compared too.
    const QColor alternates[] = {QColor(0x18, 0x1c, 0x22), QColor(0x30, 0x28, 0x20), QColor(0x44, 0x40, 0x3c, 0x80)};
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (int g = 0; g < 3; ++g) {
        distinct.setColor(groups[g], QPalette::Highlight, highlights[g]);
        distinct.setColor(groups[g], QPalette::AlternateBase, alternates[g]);
    }
    QPalette gradient = distinct;
    // The ramp is as large as the row's rectangle but starts at the origin, while the rectangle
    // starts at (3, 2). A panel that anchored the gradient to its own corner would therefore
    // differ from Fusion's.
    QLinearGradient ramp(0, 0, 23, 17);
    ramp.setColorAt(0, QColor(0x10, 0x80, 0x40));
    ramp.setColorAt(1, QColor(0x90, 0x10, 0x30, 0xc0));
    gradient.setBrush(QPalette::Active, QPalette::AlternateBase, QBrush(ramp));
    applyTheme(Theme::Light);
    const QPalette light = QApplication::palette();
    // Dark is taken second, so the drawing below runs under the theme the fixture expects.
    applyTheme(Theme::Dark);
    const QPalette dark = QApplication::palette();

    QTableView enabled, disabled;
    disabled.setEnabled(false);
    const struct {
        const char* name;
        const QWidget* widget;
    } widgets[] = {{"no widget", nullptr}, {"an enabled table", &enabled}, {"a disabled table", &disabled}};
    const struct {
        const char* name;
        const QPalette* palette;
    } palettes[] = {{"dark", &dark}, {"light", &light}, {"distinct groups", &distinct}, {"a gradient", &gradient}};
    // One entry for each of the lowest four bits of the loop counter below; hover and focus share
    // a bit.
    const QStyle::State states[] = {QStyle::State_Selected, QStyle::State_Active, QStyle::State_Enabled,
                                    QStyle::State_MouseOver | QStyle::State_HasFocus};
    // The counter is read before the loop and compared as a difference, so the check rests on the
    // draws made here.
    const qint64 before = style.plainRowPanels();
    int drawn = 0;
    for (const auto& w : widgets)
        for (const auto& pal : palettes)
            for (int bits = 0; bits < 32; ++bits) {
                // Each bit pattern is one case. Bits 0 to 3 pick the states, bit 3 also marks the
                // row as alternate, and bit 4 turns the direction. Pattern 11 (1 + 2 + 8) is a
                // selected, active, hovered and focused alternate row, left to right, that is not
                // enabled.
                QStyleOptionViewItem opt;
                opt.rect = QRect(3, 2, 23, 17);
                opt.palette = *pal.palette;
                opt.direction = bits & 16 ? Qt::RightToLeft : Qt::LeftToRight;
                for (int i = 0; i < 4; ++i)
                    if (bits & (1 << i))
                        opt.state |= states[i];
                if (bits & 8)
                    opt.features |= QStyleOptionViewItem::Alternate;
                // Over an opaque ground and a see-through one, as a cell's view lays either.
                for (const QColor& under : {QColor(0x01, 0x02, 0x03), QColor(0xfe, 0x7d, 0xfc, 0x40)}) {
                    // The images are larger than the row's rectangle, which ends short of the
                    // right and bottom edges, so paint that spills outside it shows as a
                    // difference as well.
                    QImage ours(30, 22, QImage::Format_ARGB32_Premultiplied), fusions(ours.size(), ours.format());
                    ours.fill(under);
                    fusions.fill(under);
                    {
                        // The inner block ends the painter before the images are compared.
                        QPainter p(&ours);
                        style.drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &p, w.widget);
                    }
                    {
                        QPainter p(&fusions);
                        style.baseStyle()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &p, w.widget);
                    }
                    EXPECT_TRUE(ours == fusions) << w.name << ", " << pal.name << " palette, state bits " << bits;
                    ++drawn;
                }
            }
    // And it took the short way for each: Fusion's way round is what costs.
    EXPECT_EQ(style.plainRowPanels() - before, drawn);
}

TEST_F(ThemeTest, TrackingNeverSpacesTheLettersOfAJoinedScript) {
    // A spaced Arabic caption paints its letters apart, each in its isolated form; an Arabic
    // desk keeps the caption's letters joined, while a German one still gets its tracking.
    const auto paint = [](const QString& text, bool tracked) {
        QFont font = QApplication::font();
        font.setPointSizeF(11);
        font.setBold(true);
        // No locale is passed in, so the current locale has to be set before this lambda is
        // called.
        if (tracked)
            setTracking(font, QFont::PercentageSpacing, 118);
        QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(4, 0, 312, 40), Qt::AlignVCenter | Qt::AlignLeft, text);
        return image;
    };
    // Measures from the leftmost to the rightmost bright pixel; with white text on black the red
    // channel serves as brightness. An image without ink gives -1 - 320 = -321, which cannot be
    // mistaken for a width.
    const auto inkWidth = [](const QImage& image) {
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 96) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    const struct {
        const char* code;
        const char* caption;
        bool spaced;
    } desks[] = {
        {"ar", "إمدادات الخام", false},
        {"de", "ROHÖLANGEBOT", true},
    };
    for (const auto& d : desks) {
        // Set before either picture is painted, so the plain and the tracked caption differ in
        // nothing but the tracking call.
        setCurrentLocale(QString::fromLatin1(d.code));
        const QString caption = QString::fromUtf8(d.caption);
        const QImage plain = paint(caption, false);
        const QImage tracked = paint(caption, true);
        // Two blank images would be equal, and the Arabic check below would then pass without a
        // letter drawn.
        ASSERT_GT(inkWidth(plain), 20) << d.code << ": the caption painted";
        // Spacing of 118 percent widens the caption by roughly 18 percent: a plain width of 100
        // becomes about 118, well over the 108 asked for. The joined script is held to the
        // stricter test, the same image pixel for pixel.
        if (d.spaced)
            EXPECT_GT(inkWidth(tracked), inkWidth(plain) + 8) << d.code;
        else
            EXPECT_EQ(tracked, plain) << d.code << ": the letters keep their joined forms";
    }
    // TearDown() resets the theme and the sheet but not the locale, so it is set to English here
    // for the tests that follow.
    setCurrentLocale(QStringLiteral("en"));
}
