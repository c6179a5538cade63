// The chart theme editor: its rows and their placement, swatches by their pixels, colour edits
// (opaque rows, heat stops, a cancelled question), presets and "Custom", the wash alpha, and a
// setTheme that never reports an edit.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "chart/ChartThemeEditor.h"
#include "core/Translation.h"
#include "core/Theme.h"

using namespace quorvane;

namespace {

// Answers the editor's colour questions and keeps what was asked.
struct Chooser {
    // Left empty, this stands for a question the user cancelled.
    std::optional<QColor> answer;
    QString title;
    // What the editor last passed for alpha, so a test can tell whether the row offered
    // transparency.
    bool alpha = false;
    int asked = 0;
    Chooser() {
        // The lambda holds this object's address, so a Chooser has to stay in scope, unmoved, for
        // as long as a test clicks swatches.
        ChartThemeEditor::setColourChooser([this](QWidget*, const QColor&, const QString& t, bool a) {
            ++asked;
            title = t;
            alpha = a;
            return answer;
        });
    }
    // The chooser is set through a static function and so outlasts the editor of one test; left in
    // place, it would write into a destroyed Chooser when a later test clicks a swatch.
    ~Chooser() { ChartThemeEditor::setColourChooser({}); }
};

// Finds a row by its exact label, so that tests survive a change in row order. An unknown label
// gives -1, which must not be used as an index into rows().
int rowOf(const ChartThemeEditor& editor, const char* label) {
    for (size_t i = 0; i < editor.rows().size(); ++i)
        if (editor.rows()[i].label == QLatin1String(label))
            return int(i);
    return -1;
}

QComboBox* presets(ChartThemeEditor& editor) { return editor.findChild<QComboBox*>(QStringLiteral("chartThemePresets")); }

TEST(ChartThemeEditor, RowsAndTheirPlaceInTheTwoGrids) {
    ChartThemeEditor editor;
    ASSERT_EQ(editor.rows().size(), 34u);
    EXPECT_EQ(editor.rows()[0].label, "Background");
    EXPECT_EQ(editor.rows()[7].label, "Grid");
    EXPECT_EQ(editor.rows()[19].label, "Climax tier 1");
    EXPECT_EQ(editor.rows()[29].label, "Heat stop 1");
    EXPECT_EQ(editor.rows()[33].label, "Heat ref line");
    EXPECT_FALSE(editor.rows()[0].alphaAllowed);
    EXPECT_FALSE(editor.rows()[10].alphaAllowed) << "Panel";
    EXPECT_FALSE(editor.rows()[29].alphaAllowed);
    // The getter reads from the theme it is handed, not from the editor's own.
    EXPECT_EQ(editor.rows()[7].get(ChartTheme::quorvane()), ChartTheme::quorvane().gridMinor);
    const QStringList items = [&] {
        QStringList out;
        for (int i = 0; i < presets(editor)->count(); ++i)
            out << presets(editor)->itemText(i);
        return out;
    }();
    // The order matters beyond this test: others activate entries by index, with 1 for Classic, 2
    // for Monochrome and 4 for Custom.
    EXPECT_EQ(items, (QStringList{"Quorvane", "Classic", "Monochrome", "CRT Phosphor", "Custom"}));
    auto* panel = editor.findChild<QWidget*>(QStringLiteral("chartThemeAdvancedPanel"));
    ASSERT_NE(panel, nullptr);
    // The editor is never shown, so isVisible() would be false whether the panel is open or not;
    // isHidden() tells the panel's own state.
    EXPECT_TRUE(panel->isHidden());
    editor.findChild<QToolButton*>(QStringLiteral("chartThemeAdvanced"))->toggle();
    EXPECT_FALSE(panel->isHidden());
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    ASSERT_NE(grid, nullptr);
    int r = 0, c = 0, rs = 0, cs = 0;
    const int wash = grid->indexOf(editor.findChild<QSpinBox*>(QStringLiteral("chartThemeWashAlpha")));
    grid->getItemPosition(wash, &r, &c, &rs, &cs);
    EXPECT_EQ(r, 13);
    EXPECT_EQ(c, 1);
    // The 24 advanced colours fill rows 0..11, two to a row; row 12 stays empty.
    const int heatRef = grid->indexOf(editor.rows()[33].swatch);
    // Rows 0 to 9 are main colours and 10 to 33 the advanced ones. Row 33 is thus advanced colour
    // 23 counting from 0: 23 / 2 gives grid row 11, and the remainder 1 puts it in the second pair
    // of columns, with its swatch in column 3.
    grid->getItemPosition(heatRef, &r, &c, &rs, &cs);
    EXPECT_EQ(r, 11);
    EXPECT_EQ(c, 3);
}

TEST(ChartThemeEditor, SwatchesShowTheColourOverGreyInsideADarkOutline) {
    const QImage solid = ChartThemeEditor::swatchPixmap(0xFF3B82F6).toImage();
    ASSERT_EQ(solid.size(), QSize(22, 14));
    EXPECT_EQ(solid.pixelColor(10, 7), QColor(0x3B, 0x82, 0xF6));
    EXPECT_EQ(solid.pixelColor(0, 0), QColor(32, 32, 36));
    EXPECT_EQ(solid.pixelColor(21, 13), QColor(32, 32, 36));
    EXPECT_EQ(solid.pixelColor(10, 0), QColor(32, 32, 36));
    // Half-transparent red over the grey: red rises, green and blue sit near half the grey.
    const QColor half = ChartThemeEditor::swatchPixmap(0x80FF0000).toImage().pixelColor(10, 7);
    // Alpha 0x80 is 128/255, just over a half, so exact blending gives about 168, 40 and 42
    // against the 167, 40 and 42 computed here; the tolerance of 3 takes up the rounding.
    EXPECT_NEAR(half.red(), (255 + 80) / 2, 3);
    EXPECT_NEAR(half.green(), 80 / 2, 3);
    EXPECT_NEAR(half.blue(), 85 / 2, 3);
    // The editor's own swatch carries its row's colour.
    ChartThemeEditor editor;
    const QImage shown = editor.rows()[3].swatch->icon().pixmap(22, 14).toImage();
    EXPECT_EQ(shown.pixelColor(10, 7), QColor::fromRgba(ChartTheme::quorvane().up));
}

TEST(ChartThemeEditor, ColourEditsRespectTheRowAndMakeTheThemeCustom) {
    Chooser chooser;
    ChartThemeEditor editor;
    editor.setTheme(*ChartTheme::preset(QStringLiteral("classic")));
    EXPECT_EQ(presets(editor)->currentText(), "Classic");
    QSignalSpy edited(&editor, &ChartThemeEditor::themeEdited);

    // The answer is translucent on purpose: the same colour goes to an opaque row first and then
    // to one that allows alpha. In hex it is 0A 14 1E with alpha 80.
    chooser.answer = QColor(10, 20, 30, 128);
    editor.onSwatchClicked(rowOf(editor, "Background"));
    EXPECT_FALSE(chooser.alpha);
    EXPECT_EQ(chooser.title, "Chart theme \u2014 Background");
    EXPECT_EQ(editor.theme().bg, 0xFF0A141Eu) << "an opaque row stores an opaque colour";
    EXPECT_EQ(editor.theme().id, "custom");
    EXPECT_EQ(editor.theme().name, "Custom");
    EXPECT_EQ(presets(editor)->currentText(), "Custom");
    ASSERT_EQ(edited.count(), 1);

    editor.onSwatchClicked(rowOf(editor, "Text"));
    EXPECT_TRUE(chooser.alpha);
    EXPECT_EQ(editor.theme().fg, 0x800A141Eu);
    EXPECT_EQ(edited.count(), 2);
    // Blended at 128/255 over a grey of about 80, a red of 10 comes out near 45. Drawn opaque it
    // would stay 10, so 30 separates the two cases.
    const QColor grey = editor.rows()[size_t(rowOf(editor, "Text"))].swatch->icon().pixmap(22, 14).toImage().pixelColor(10, 7);
    EXPECT_GT(grey.red(), 30) << "the grey shows through a translucent colour";

    // Kept by value, to hold the stops as they were before the edit, while ramp below is bound to
    // the theme after it.
    const auto rampBefore = editor.theme().heatRamp;
    chooser.answer = QColor(200, 100, 50);
    editor.onSwatchClicked(rowOf(editor, "Heat stop 2"));
    const auto& ramp = editor.theme().heatRamp;
    // Labels count from 1, so "Heat stop 2" is index 1. The edit replaces r, g and b of that stop
    // alone; its p and the other three stops stay as they were.
    EXPECT_EQ(ramp[1].r, 200);
    EXPECT_EQ(ramp[1].g, 100);
    EXPECT_EQ(ramp[1].b, 50);
    EXPECT_FLOAT_EQ(ramp[1].p, rampBefore[1].p);
    EXPECT_EQ(ramp[0], rampBefore[0]);
    EXPECT_EQ(ramp[2], rampBefore[2]);
    EXPECT_EQ(ramp[3], rampBefore[3]);

    const ChartTheme held = editor.theme();
    chooser.answer.reset();
    editor.onSwatchClicked(rowOf(editor, "Accent"));
    EXPECT_EQ(editor.theme(), held) << "a cancelled question changes nothing";
    EXPECT_EQ(edited.count(), 3);
    // An index past the 34 rows is ignored: no edit is reported, and the count stays at the three
    // made above.
    editor.onSwatchClicked(99);
    EXPECT_EQ(edited.count(), 3);
}

// A text colour that would be hard to read on the background is said under the main colours, by
// the contrast of the text as drawn (its alpha over the background); every preset reads easily.
TEST(ChartThemeEditor, TextHardToReadOnItsBackgroundIsSaid) {
    Chooser chooser;
    ChartThemeEditor editor;
    const auto* note = editor.findChild<QLabel*>(QStringLiteral("chartThemeContrast"));
    ASSERT_NE(note, nullptr);
    for (const char* id : {"quorvane", "classic", "monochrome", "crt"}) {
        SCOPED_TRACE(id);
        editor.setTheme(*ChartTheme::preset(QLatin1String(id)));
        EXPECT_GE(ChartThemeEditor::textContrast(editor.theme()), ChartThemeEditor::kReadableContrast);
        EXPECT_TRUE(note->isHidden());
    }
    const struct {
        QColor text;
        // Whether the note is expected to show; the ratio is looked for in its text only then.
        bool said;
        const char* ratio;
    } rows[] = {
        {QColor(0x20, 0x20, 0x20), true, "1.2:1"},
        // White, but at an alpha of 20 it is drawn as a dark grey.
        {QColor(255, 255, 255, 20), true, "1.1:1"},
        {QColor(255, 255, 255, 255), false, ""},
        {QColor(0x70, 0x70, 0x70), true, "4.1:1"},
        {QColor(0x80, 0x80, 0x80), false, ""},
    };
    editor.setTheme(*ChartTheme::preset(QStringLiteral("quorvane")));
    // The rows share one editor, so the note has to disappear again after a readable colour as
    // well as appear. The greys 0x70 and 0x80 lie on either side of the limit.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.name(QColor::HexArgb).toStdString());
        chooser.answer = r.text;
        editor.onSwatchClicked(rowOf(editor, "Text"));
        EXPECT_EQ(!note->isHidden(), r.said);
        if (r.said)
            EXPECT_TRUE(note->text().contains(QLatin1String(r.ratio))) << note->text().toStdString();
    }
    // A theme set whole (an import, a chart's own theme) is judged the same way.
    ChartTheme unreadable = *ChartTheme::preset(QStringLiteral("classic"));
    // Text in the background's own colour gives the lowest contrast there is, 1.0:1.
    unreadable.fg = unreadable.bg;
    editor.setTheme(unreadable);
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QLatin1String("1.0:1")));
    // In the trader's language.
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    // Setting the same theme again writes the note anew; its present text was made while the
    // language was still English.
    editor.setTheme(unreadable);
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Der Text des Charts"))) << note->text().toStdString();
}

TEST(ChartThemeEditor, PresetsCustomAndTheWashAlpha) {
    ChartThemeEditor editor;
    QSignalSpy edited(&editor, &ChartThemeEditor::themeEdited);
    editor.setTheme(*ChartTheme::preset(QStringLiteral("crt")));
    EXPECT_EQ(presets(editor)->currentText(), "CRT Phosphor");
    ChartTheme odd = ChartTheme::quorvane();
    // The colours are still exactly Quorvane's, but the box goes by the id: one that no preset has
    // shows as "Custom", and the theme keeps that id instead of becoming "custom".
    odd.id = QStringLiteral("sunset");
    editor.setTheme(odd);
    EXPECT_EQ(presets(editor)->currentText(), "Custom");
    EXPECT_EQ(editor.theme().id, "sunset");
    auto* wash = editor.findChild<QSpinBox*>(QStringLiteral("chartThemeWashAlpha"));
    // The odd theme was copied from Quorvane, so this is Quorvane's wash alpha.
    EXPECT_EQ(wash->value(), 16);
    EXPECT_EQ(edited.count(), 0) << "setTheme reports nothing";

    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand to stand in for a click.
    emit presets(editor)->activated(2);
    EXPECT_EQ(editor.theme().id, "monochrome");
    EXPECT_EQ(edited.count(), 1);
    const ChartTheme mono = editor.theme();
    // Emitting activated does not move the box itself, so the index is set first, as a real choice
    // would leave it.
    presets(editor)->setCurrentIndex(4);
    emit presets(editor)->activated(4);
    EXPECT_EQ(editor.theme().id, "custom");
    EXPECT_EQ(editor.theme().name, "Custom");
    // The id has changed from "monochrome" to "custom" and the signature has not, so the signature
    // does not cover the id. Choosing Custom still counts as an edit.
    EXPECT_EQ(editor.theme().signature(), mono.signature()) << "every colour kept";
    EXPECT_EQ(edited.count(), 2);

    editor.setTheme(*ChartTheme::preset(QStringLiteral("classic")));
    // A spin box signals only when its value changes, so this step relies on Classic's wash alpha
    // being other than 0. The setTheme before it adds nothing to the count.
    wash->setValue(0);
    EXPECT_EQ(editor.theme().ethShadeAlpha, 0);
    EXPECT_EQ(editor.theme().id, "custom");
    EXPECT_EQ(edited.count(), 3);
}

TEST(ChartThemeEditor, UnderTheLightInterfaceEveryPresetIsTheLightTheme) {
    // The interface theme is shared by the whole process, so the test must put Dark back at its
    // end, or later tests would get the light chart theme from every preset.
    applyTheme(Theme::Light);
    ChartThemeEditor editor;
    emit presets(editor)->activated(1);
    // Entry 1 is Classic, yet the light theme is what gets set. Its id matches no entry in the
    // box, which therefore shows "Custom".
    EXPECT_EQ(editor.theme().id, "quorvane-light");
    EXPECT_EQ(presets(editor)->currentText(), "Custom");
    applyTheme(Theme::Dark);
}

} // namespace
