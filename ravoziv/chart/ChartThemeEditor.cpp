// The chart theme editor; see ChartThemeEditor.h.
#include "chart/ChartThemeEditor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/ColorContrast.h"
#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "core/Translation.h"
#include "core/ShownWords.h"

namespace quorvane {
namespace {

// The preset list's first four items, in list order.
const char* const kEditorPresetIds[] = {"quorvane", "classic", "monochrome", "crt"};
// This is both the index of the "Custom" item and the number of ids above it. It bounds the search
// in refreshFromTheme() and the preset branch in onPresetActivated(), so a new preset needs its
// id, its name in the constructor's list and this number changed together.
constexpr int kEditorCustomItem = 4;

// The one chooser every editor in the process shares, built at first use. It stays empty until
// setColourChooser() fills it, and an empty one makes onSwatchClicked() ask the platform dialog.
ChartThemeEditor::ColourChooser& editorColourChooser() {
    static ChartThemeEditor::ColourChooser chooser;
    return chooser;
}

// QColorDialog reports a cancel as an invalid colour; here that becomes an empty result, the same
// answer a set chooser gives.
std::optional<QColor> askPlatformColour(QWidget* parent, const QColor& initial, const QString& title, bool alpha) {
    const QColor picked = QColorDialog::getColor(
        initial, parent, title, alpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
    if (!picked.isValid())
        return std::nullopt;
    return picked;
}

// The accessors capture the pointer to member, not a theme, so a row works on whichever theme it
// is handed. The label stays in English and is translated only where it is shown.
ChartThemeEditor::Row memberRow(const char* label, uint32_t ChartTheme::*member, bool alpha) {
    return ChartThemeEditor::Row{QString::fromUtf8(label), [member](const ChartTheme& t) { return t.*member; },
                                 [member](ChartTheme& t, uint32_t v) { t.*member = v; }, alpha, nullptr};
}

} // namespace

void ChartThemeEditor::setColourChooser(ColourChooser chooser) { editorColourChooser() = std::move(chooser); }

QPixmap ChartThemeEditor::swatchPixmap(uint32_t argb) {
    QPixmap pix(22, 14);
    pix.fill(QColor(80, 80, 85));
    QPainter p(&pix);
    p.fillRect(pix.rect(), QColor::fromRgba(argb));
    p.setPen(QColor(32, 32, 36));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the width and height given to drawRect(), hence
    // the minus 1: without it the right and bottom edges would fall outside the pixmap.
    p.drawRect(0, 0, pix.width() - 1, pix.height() - 1);
    return pix;
}

ChartThemeEditor::ChartThemeEditor(QWidget* parent) : QWidget(parent) {
    // The rows must exist before the grids are laid out, since placeRows() indexes into m_rows and
    // the advanced grid takes its end from the row count.
    buildRows();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    m_presets = new QComboBox(this);
    m_presets->setObjectName(QStringLiteral("chartThemePresets"));
    for (const char* name : {QT_TR_NOOP("Quorvane"), QT_TR_NOOP("Classic"), QT_TR_NOOP("Monochrome"),
                             QT_TR_NOOP("CRT Phosphor"), QT_TR_NOOP("Custom")})
        addWordChoice(m_presets, name);
    // Only the trader's own choice counts; the editor moving the list itself does nothing.
    connect(m_presets, &QComboBox::activated, this, &ChartThemeEditor::onPresetActivated);
    root->addWidget(m_presets);

    auto* basic = new QGridLayout;
    basic->setHorizontalSpacing(12);
    basic->setVerticalSpacing(4);
    placeRows(basic, 0, kBasicRows);
    root->addLayout(basic);

    // Said, not refused: a trader may want a quiet text for a moment, but never by accident.
    m_contrastNote = new QLabel(this);
    m_contrastNote->setObjectName(QStringLiteral("chartThemeContrast"));
    m_contrastNote->setWordWrap(true);
    m_contrastNote->setStyleSheet(QStringLiteral("color:%1;").arg(kWarning.name()));
    m_contrastNote->hide();
    root->addWidget(m_contrastNote);

    m_advancedToggle = new QToolButton(this);
    m_advancedToggle->setObjectName(QStringLiteral("chartThemeAdvanced"));
    m_advancedToggle->setText(tr_("Advanced\u2026"));
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedToggle->setArrowType(Qt::RightArrow);
    root->addWidget(m_advancedToggle, 0, Qt::AlignLeft);

    m_advancedPanel = new QWidget(this);
    m_advancedPanel->setObjectName(QStringLiteral("chartThemeAdvancedPanel"));
    auto* advanced = new QGridLayout(m_advancedPanel);
    advanced->setContentsMargins(12, 0, 0, 0);
    advanced->setHorizontalSpacing(12);
    advanced->setVerticalSpacing(4);
    placeRows(advanced, kBasicRows, int(m_rows.size()));
    // The wash box sits one grid row below the last colour pair, leaving that row empty.
    const int washRow = (int(m_rows.size()) - 9) / 2 + 1;
    // With 34 rows, 24 are advanced and fill grid rows 0 to 11; (34 - 9) / 2 + 1 gives 13, so row
    // 12 is the gap. The 9 instead of 10 rounds an odd count up to a full grid row.
    advanced->addWidget(new QLabel(QStringLiteral("Session wash alpha"), m_advancedPanel), washRow, 0);
    m_washAlpha = new CountSpinBox(m_advancedPanel);
    m_washAlpha->setObjectName(QStringLiteral("chartThemeWashAlpha"));
    // The range is that of the uint8_t field it edits, so no value is cut when it is stored.
    m_washAlpha->setRange(0, 255);
    m_washAlpha->setToolTip(tr_("Overnight-session wash alpha (0 = off, default 16)"));
    advanced->addWidget(m_washAlpha, washRow, 1, Qt::AlignLeft);
    // Unlike the preset list's activated, valueChanged also fires when the code sets the value, so
    // the handler depends on m_updating to tell a refresh from an edit.
    connect(m_washAlpha, &QSpinBox::valueChanged, this, &ChartThemeEditor::onWashAlphaChanged);
    // Hidden to agree with the toggle, which starts unchecked with its arrow to the right; from
    // then on the toggled handler keeps the two in step.
    m_advancedPanel->hide();
    root->addWidget(m_advancedPanel);
    connect(m_advancedToggle, &QToolButton::toggled, this, [this](bool open) {
        m_advancedToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_advancedPanel->setVisible(open);
    });

    // Comes last because it writes to the preset list, the wash box and the contrast note, which
    // must all have been created.
    refreshFromTheme();
}

// The order here decides the layout: the first kBasicRows entries go to the basic grid and the
// rest to the advanced one. A row inserted among the first ten therefore pushes the tenth into the
// advanced panel and shifts the index that later swatches carry in their object names.
void ChartThemeEditor::buildRows() {
    using T = ChartTheme;
    // The two grounds, background and panel, are offered without alpha, so onSwatchClicked()
    // stores them opaque.
    m_rows = {memberRow(QT_TR_NOOP("Background"), &T::bg, false),         memberRow(QT_TR_NOOP("Text"), &T::fg, true),
              memberRow(QT_TR_NOOP("Accent"), &T::accent, true),          memberRow(QT_TR_NOOP("Up body"), &T::up, true),
              memberRow(QT_TR_NOOP("Up border"), &T::upBorder, true),     memberRow(QT_TR_NOOP("Down body"), &T::down, true),
              memberRow(QT_TR_NOOP("Down border"), &T::downBorder, true), memberRow(QT_TR_NOOP("Grid"), &T::gridMinor, true),
              memberRow(QT_TR_NOOP("Axis spine"), &T::axisSpine, true),   memberRow(QT_TR_NOOP("Zone"), &T::zoneNeutral, true),
              memberRow(QT_TR_NOOP("Panel"), &T::bgPanel, false),         memberRow(QT_TR_NOOP("Text secondary"), &T::fgSecondary, true),
              memberRow(QT_TR_NOOP("Text muted"), &T::fgMuted, true),     memberRow(QT_TR_NOOP("Text dimmed"), &T::fgDimmed, true),
              memberRow(QT_TR_NOOP("Border strong"), &T::borderStrong, true),
              memberRow(QT_TR_NOOP("HA up fill"), &T::haNeutralUpFill, true),
              memberRow(QT_TR_NOOP("HA up wick"), &T::haNeutralUpWick, true),
              memberRow(QT_TR_NOOP("HA down fill"), &T::haNeutralDownFill, true),
              memberRow(QT_TR_NOOP("HA down wick"), &T::haNeutralDownWick, true)};
    // Tier 0 of the climax is "no climax" and is not offered.
    for (int tier = 1; tier <= 6; ++tier)
        m_rows.push_back(Row{QStringLiteral(QT_TR_NOOP("Climax tier %1")).arg(tier),
                             [tier](const T& t) { return t.climax[size_t(tier)]; },
                             [tier](T& t, uint32_t v) { t.climax[size_t(tier)] = v; }, true, nullptr});
    m_rows.push_back(memberRow(QT_TR_NOOP("Bubble buy fill"), &T::bubbleBuyFill, true));
    m_rows.push_back(memberRow(QT_TR_NOOP("Bubble buy rim"), &T::bubbleBuyRim, true));
    m_rows.push_back(memberRow(QT_TR_NOOP("Bubble sell fill"), &T::bubbleSellFill, true));
    m_rows.push_back(memberRow(QT_TR_NOOP("Bubble sell rim"), &T::bubbleSellRim, true));
    // A heat stop is edited as an opaque colour; only its red, green and blue change, never where
    // it sits on the ramp.
    for (int stop = 0; stop < 4; ++stop)
        m_rows.push_back(Row{QStringLiteral(QT_TR_NOOP("Heat stop %1")).arg(stop + 1),
                             [stop](const T& t) {
                                 const HeatStop& s = t.heatRamp[size_t(stop)];
                                 // Packs the stop as 0xAARRGGBB with full alpha: the default
                                 // second stop (24, 120, 58) reads as 0xFF18783A. The setter below
                                 // takes the same bytes apart and drops the alpha, for which a
                                 // stop has no field.
                                 return 0xFF000000u | (uint32_t(s.r) << 16) | (uint32_t(s.g) << 8) | uint32_t(s.b);
                             },
                             [stop](T& t, uint32_t v) {
                                 HeatStop& s = t.heatRamp[size_t(stop)];
                                 s.r = uint8_t((v >> 16) & 0xFF);
                                 s.g = uint8_t((v >> 8) & 0xFF);
                                 s.b = uint8_t(v & 0xFF);
                             },
                             false, nullptr});
    m_rows.push_back(memberRow(QT_TR_NOOP("Heat ref line"), &T::heatRefLine, true));
}

void ChartThemeEditor::placeRows(QGridLayout* grid, int first, int end) {
    // The basic layout is not yet attached to a widget when its rows are placed, so its
    // parentWidget() is null and the editor itself owns the buttons and labels. The advanced
    // layout was built on its panel, which must own its children for them to hide with it.
    QWidget* owner = grid->parentWidget() ? grid->parentWidget() : this;
    for (int i = first; i < end; ++i) {
        // Counts from the start of this grid, two colours to a grid row with label and swatch side
        // by side: row 13 of the advanced grid has k = 3 and lands in grid row 1, columns 2 and 3.
        const int k = i - first;
        Row& row = m_rows[size_t(i)];
        auto* swatch = new QToolButton(owner);
        swatch->setObjectName(QStringLiteral("chartThemeSwatch%1").arg(i));
        swatch->setAutoRaise(true);
        swatch->setToolButtonStyle(Qt::ToolButtonIconOnly);
        swatch->setIconSize(QSize(22, 14));
        // The rows keep their English names; the editor shows them in the current language.
        swatch->setToolTip(trNumbered(row.label));
        // The lambda keeps the index into m_rows, not k, so clicks from both grids reach the right
        // row.
        connect(swatch, &QToolButton::clicked, this, [this, i] { onSwatchClicked(i); });
        row.swatch = swatch;
        grid->addWidget(new QLabel(trNumbered(row.label), owner), k / 2, (k % 2) * 2);
        grid->addWidget(swatch, k / 2, (k % 2) * 2 + 1, Qt::AlignLeft);
    }
}

double ChartThemeEditor::textContrast(const ChartTheme& theme) {
    // The background counts as opaque whatever alpha the theme holds, so there is always a solid
    // colour to blend the text over.
    const QColor ground = QColor::fromRgb(theme.bg | 0xFF000000u);
    const QColor text = QColor::fromRgba(theme.fg);
    const double a = text.alphaF();
    // The text as drawn: its colour over the background by its alpha.
    const auto over = [a](double fore, double back) { return fore * a + back * (1.0 - a); };
    // Half-transparent white (0x80FFFFFF) on black is measured as a mid grey of about 0.5 per
    // channel, not as white, so faint text cannot pass on its colour alone.
    const QColor drawn = QColor::fromRgbF(float(over(text.redF(), ground.redF())), float(over(text.greenF(), ground.greenF())),
                                          float(over(text.blueF(), ground.blueF())));
    return contrastRatio(drawn, ground);
}

void ChartThemeEditor::refreshContrastNote() {
    const double ratio = textContrast(m_theme);
    if (ratio >= kReadableContrast) {
        m_contrastNote->hide();
        return;
    }
    // Rounded down, not to the nearest: a ratio of 4.46 is shown as 4.4, because "4.5:1" would
    // contradict the advice in the same sentence.
    m_contrastNote->setText(tr_("The chart's text reads at %1:1 on this background - hard to read on the axes and "
                                "labels. 4.5:1 or more reads easily.")
                                .arg(numtext::number(std::floor(ratio * 10.0) / 10.0, 'f', 1)));
    m_contrastNote->show();
}

void ChartThemeEditor::setTheme(const ChartTheme& theme) {
    m_theme = theme;
    refreshFromTheme();
}

void ChartThemeEditor::refreshFromTheme() {
    // Setting the wash box below fires valueChanged at once. Without this flag, loading a theme
    // with another wash alpha would run onWashAlphaChanged(), turn the theme custom and emit an
    // edit nobody made.
    m_updating = true;
    // An id outside the four presets, such as "quorvane-light", shows as "Custom" in the list,
    // while the theme keeps its own id.
    int item = kEditorCustomItem;
    for (int i = 0; i < kEditorCustomItem; ++i)
        if (m_theme.id == QLatin1String(kEditorPresetIds[i]))
            item = i;
    m_presets->setCurrentIndex(item);
    for (const Row& row : m_rows)
        if (row.swatch)
            row.swatch->setIcon(QIcon(swatchPixmap(row.get(m_theme))));
    m_washAlpha->setValue(m_theme.ethShadeAlpha);
    refreshContrastNote();
    m_updating = false;
}

// Changes only the id, the name and the list, never a colour, and leaves emitting to the caller. A
// theme that is already custom returns early and so keeps the name it came with.
void ChartThemeEditor::markCustom() {
    if (m_theme.id == QLatin1String("custom"))
        return;
    m_theme.id = QStringLiteral("custom");
    m_theme.name = QStringLiteral("Custom");
    m_updating = true;
    m_presets->setCurrentIndex(kEditorCustomItem);
    m_updating = false;
}

void ChartThemeEditor::onPresetActivated(int index) {
    if (m_updating)
        return;
    if (index >= 0 && index < kEditorCustomItem) {
        // A preset replaces the whole theme, wash alpha included. If none comes back, the theme
        // stays and the refresh moves the list back to the item that matches it.
        if (auto preset = ChartTheme::preset(QLatin1String(kEditorPresetIds[index])))
            m_theme = *preset;
        refreshFromTheme();
        emit themeEdited(m_theme);
        return;
    }
    // Choosing "Custom" keeps the colours on show as the starting point, and is reported even when
    // the theme was custom already.
    if (index == kEditorCustomItem) {
        markCustom();
        emit themeEdited(m_theme);
    }
}

void ChartThemeEditor::onSwatchClicked(int index) {
    if (index < 0 || index >= int(m_rows.size()))
        return;
    // m_rows is filled only during construction, so this reference stays valid while the colour
    // dialog is open.
    Row& row = m_rows[size_t(index)];
    const QColor initial = QColor::fromRgba(row.get(m_theme));
    const QString title = tr_("Chart theme \u2014 %1").arg(trNumbered(row.label));
    const ColourChooser& chooser = editorColourChooser();
    const std::optional<QColor> picked = chooser ? chooser(this, initial, title, row.alphaAllowed)
                                                 : askPlatformColour(this, initial, title, row.alphaAllowed);
    // A set chooser may return a colour that is present but invalid, so both cases count as a
    // cancel.
    if (!picked || !picked->isValid())
        return;
    uint32_t argb = picked->rgba();
    // Enforced here too because a chooser may ignore its alpha argument: 0x80112233 becomes
    // 0xFF112233.
    if (!row.alphaAllowed)
        argb |= 0xFF000000u;
    row.set(m_theme, argb);
    if (row.swatch)
        row.swatch->setIcon(QIcon(swatchPixmap(row.get(m_theme))));
    refreshContrastNote();
    // Must come before the signal, so that listeners receive the theme with its "custom" id.
    // Accepting the dialog with the colour unchanged also makes the theme custom.
    markCustom();
    emit themeEdited(m_theme);
}

void ChartThemeEditor::onWashAlphaChanged(int value) {
    if (m_updating)
        return;
    // The clamp keeps the narrowing harmless for any caller: 256 would otherwise wrap to 0 and
    // turn the wash off.
    m_theme.ethShadeAlpha = uint8_t(std::clamp(value, 0, 255));
    markCustom();
    emit themeEdited(m_theme);
}

} // namespace quorvane
