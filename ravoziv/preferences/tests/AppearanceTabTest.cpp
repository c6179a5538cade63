// The Appearance tab: the text size nearest the stored scale, the glow written at the close, and
// the chart theme block: Apply and its Cancel, Save as Default, Reset, export and import through
// the files a trader keeps, with each refusal said and nothing changed.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "LocaleScope.h"
#include "PrefsTestKit.h"
#include "SettingsText.h"
#include "chart/ChartThemeEditor.h"
#include "chart/ChartThemeFile.h"
#include "core/Theme.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

ChartThemeEditor* editorOf(const SettingsDialog& d) { return child<ChartThemeEditor>(d, "appearanceThemeEditor"); }

void pick(ChartThemeEditor* editor, const char* presetItem) {
    auto* list = editor->findChild<QComboBox*>(QStringLiteral("chartThemePresets"));
    const int i = list->findText(QLatin1String(presetItem));
    list->setCurrentIndex(i);
    emit list->activated(i);
}

// The themes the dialog asked the window to show, by id.
QStringList shownIds(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).value<ChartTheme>().id;
    return out;
}

TEST(AppearanceTab, TheTextSizeNearestTheStoredScaleIsSelected) {
    const struct {
        double scale;
        const char* expected;
    } rows[] = {{1.2, "Large (115%)"}, {1.6, "Largest (150%)"}, {0.85, "Compact (90%)"},
                {1.0, "Normal (100%)"}, {9.0, "Largest (150%)"}, {1.075, "Normal (100%)"}};
    for (const auto& row : rows) {
        PrefsWorld world;
        QSettings().setValue(QStringLiteral("ui/text_scale"), row.scale);
        SettingsDialog dialog;
        EXPECT_EQ(child<QComboBox>(dialog, "appearanceTextSize")->currentText(), row.expected) << row.scale;
    }
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("ui/text_scale"), 1.3);
    SettingsDialog dialog;
    EXPECT_FALSE(dialog.tabs()->tabIcon(4).isNull());
    dialog.restoreTabDefaults(4);
    EXPECT_EQ(child<QComboBox>(dialog, "appearanceTextSize")->currentText(), "Normal (100%)");
    child<QComboBox>(dialog, "appearanceTextSize")->setCurrentIndex(3);
    dialog.onAccept();
    EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("ui/text_scale")).toDouble(), 1.3);
}

TEST(AppearanceTab, TheGlowIsWrittenWhenTheDialogClosesWithOk) {
    PrefsWorld world;
    SettingsDialog dialog;
    auto* glow = child<QCheckBox>(dialog, "appearanceGlow");
    auto* strength = child<QSlider>(dialog, "appearanceGlowStrength");
    EXPECT_TRUE(glow->isChecked());
    EXPECT_EQ(strength->value(), 55);
    strength->setValue(70);
    glow->setChecked(false);
    EXPECT_FALSE(strength->isEnabled());
    dialog.onAccept();
    QSettings s;
    EXPECT_FALSE(s.value(QStringLiteral("ui/phosphor")).toBool());
    EXPECT_EQ(s.value(QStringLiteral("ui/phosphor_intensity")).toInt(), 70);
}

// The glow as a hand-edited or older settings file holds it: the switch in words and the strength
// written with decimals read as meant; text that is no figure is the default strength, one past
// the slider's end its end. OK then stores what the tab showed.
TEST(AppearanceTab, AGlowTheFileHoldsInWordsOrDecimalsShowsAsMeant) {
    const struct {
        const char* file;
        bool glow;
        int strength;
    } rows[] = {
        {"phosphor=no\nphosphor_intensity=70.0\n", false, 70},
        {"phosphor=off\n", false, 55},
        {"phosphor=yes\nphosphor_intensity=strong\n", true, 55},
        {"phosphor_intensity=150\n", true, 100},
        {"phosphor=false\nphosphor_intensity=30\n", false, 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        PrefsWorld world;
        testkit::writeSettingsText("[ui]\n" + QByteArray(row.file));
        SettingsDialog dialog;
        EXPECT_EQ(child<QCheckBox>(dialog, "appearanceGlow")->isChecked(), row.glow);
        EXPECT_EQ(child<QSlider>(dialog, "appearanceGlowStrength")->value(), row.strength);
        dialog.onAccept();
        EXPECT_EQ(QSettings().value(QStringLiteral("ui/phosphor_intensity")).toInt(), row.strength);
    }
}

TEST(AppearanceTab, ApplyTwiceThenCancelShowsTheThemeStoredBeforeTheFirst) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("chartV3/theme"), QStringLiteral("crt"));
    SettingsDialog dialog;
    QSignalSpy shown(&dialog, &SettingsDialog::chartThemeChanged);
    pick(editorOf(dialog), "Classic");
    child<QPushButton>(dialog, "themeApply")->click();
    pick(editorOf(dialog), "Monochrome");
    child<QPushButton>(dialog, "themeApply")->click();
    dialog.reject();
    EXPECT_EQ(shownIds(shown), (QStringList{"classic", "monochrome", "crt"}));
    EXPECT_EQ(QSettings().value(QStringLiteral("chartV3/theme")).toString(), "crt");
}

TEST(AppearanceTab, SaveAsDefaultThenCancelKeepsTheSavedTheme) {
    PrefsWorld world;
    SettingsDialog dialog;
    QSignalSpy shown(&dialog, &SettingsDialog::chartThemeChanged);
    pick(editorOf(dialog), "Classic");
    child<QPushButton>(dialog, "themeApply")->click();
    ChartThemeEditor::setColourChooser([](QWidget*, const QColor&, const QString&, bool) {
        return std::optional<QColor>(QColor(1, 2, 3));
    });
    editorOf(dialog)->onSwatchClicked(0);
    ChartThemeEditor::setColourChooser({});
    child<QPushButton>(dialog, "themeSaveDefault")->click();
    QSettings s;
    EXPECT_EQ(s.value(QStringLiteral("chartV3/theme")).toString(), "custom");
    const QJsonObject custom = QJsonDocument::fromJson(s.value(QStringLiteral("chartV3/themeCustom")).toByteArray()).object();
    EXPECT_EQ(custom.value("bg").toString(), "#FF010203");
    dialog.reject();
    EXPECT_EQ(shownIds(shown), (QStringList{"classic", "custom"})) << "Cancel shows nothing after a save";
    EXPECT_EQ(SettingsDialog::globalChartTheme().bg, 0xFF010203u);
    // A preset saved as the default drops the stored custom theme.
    SettingsDialog again;
    pick(editorOf(again), "CRT Phosphor");
    child<QPushButton>(again, "themeSaveDefault")->click();
    EXPECT_FALSE(s.contains(QStringLiteral("chartV3/themeCustom")));
}

TEST(AppearanceTab, CancelWithoutAPreviewShowsNothingAndResetLoadsTheDefault) {
    PrefsWorld world;
    QSettings().setValue(QStringLiteral("chartV3/theme"), QStringLiteral("classic"));
    SettingsDialog dialog;
    EXPECT_EQ(editorOf(dialog)->theme().id, "classic");
    QSignalSpy shown(&dialog, &SettingsDialog::chartThemeChanged);
    child<QPushButton>(dialog, "themeReset")->click();
    EXPECT_EQ(editorOf(dialog)->theme().id, "quorvane");
    dialog.reject();
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("chartV3/theme")).toString(), "classic");
}

TEST(AppearanceTab, OkUnderTheLightInterfaceStoresTheLightTheme) {
    PrefsWorld world;
    applyTheme(Theme::Light);
    {
        SettingsDialog dialog;
        EXPECT_EQ(child<QComboBox>(dialog, "appearanceTheme")->currentText(), "Light");
        dialog.onAccept();
        EXPECT_EQ(dialog.chosenThemeName(), "Light");
    }
    applyTheme(Theme::Dark);
    EXPECT_EQ(QSettings().value(QStringLiteral("chartV3/theme")).toString(), "quorvane-light");
}

TEST(AppearanceTab, AnExportWritesTheFileATraderCanImportAgain) {
    PrefsWorld world;
    SettingsDialog dialog;
    pick(editorOf(dialog), "Monochrome");
    const QString path = world.sandbox.path(QStringLiteral("mono.quorvtheme"));
    dialog.exportChartThemeTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, chartThemeFileBytes(editorOf(dialog)->theme()));
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object().value("kind").toString(), "quorvane.chart-theme");

    QString said;
    acceptNext(QStringLiteral("OK"), &said);
    const QString nowhere = world.sandbox.path(QStringLiteral("no/such/folder/x.quorvtheme"));
    dialog.exportChartThemeTo(nowhere);
    EXPECT_EQ(said, QStringLiteral("Could not write %1").arg(nowhere));
}

// An export over a theme file the trader already has, on a disk that fills part way: the trader is
// told, and the file there stays whole rather than cut at the point the disk gave out.
TEST(AppearanceTab, AnExportTheDiskCutsShortKeepsTheFileThatWasThere) {
    PrefsWorld world;
    SettingsDialog dialog;
    const QByteArray before = chartThemeFileBytes(editorOf(dialog)->theme());
    const QString path = world.sandbox.writeFile(QStringLiteral("desk.quorvtheme"), before);
    pick(editorOf(dialog), "Monochrome");
    ASSERT_GT(chartThemeFileBytes(editorOf(dialog)->theme()).size(), 64);
    QString said;
    acceptNext(QStringLiteral("OK"), &said);
    {
        quorvane::testkit::FileSizeLimit full(64);
        ASSERT_TRUE(full.set());
        dialog.exportChartThemeTo(path);
    }
    EXPECT_EQ(said, QStringLiteral("Write to %1 failed: File too large").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(AppearanceTab, AnImportIsShownNotStoredAndARefusalChangesNothing) {
    PrefsWorld world;
    SettingsDialog dialog;
    QSignalSpy shown(&dialog, &SettingsDialog::chartThemeChanged);
    const ChartTheme before = editorOf(dialog)->theme();
    const struct {
        QByteArray bytes;
        const char* said;
    } refused[] = {
        {"[1,2]", "Not a chart-theme JSON file: top level is not an object"},
        {R"({"schema":1,"bg":"#FF000000"})", "Missing/kind mismatch \u2014 expected quorvane.chart-theme"},
        {R"({"kind":"quorvane.chart-theme","schema":2})",
         "This theme uses schema 2 \u2014 made by a newer Quorvane. Update the terminal to import it."},
        {R"({"kind":"quorvane.chart-theme","bg":"red"})",
         "A color value failed to parse (expected #AARRGGBB): \"bg\" is \"red\""},
    };
    for (const auto& row : refused) {
        const QString path = world.sandbox.writeFile(QStringLiteral("bad.quorvtheme"), row.bytes);
        QString said;
        acceptNext(QStringLiteral("OK"), &said);
        dialog.importChartThemeFrom(path);
        EXPECT_EQ(said, QString::fromUtf8(row.said)) << row.bytes.constData();
        EXPECT_EQ(editorOf(dialog)->theme(), before);
    }
    QString said;
    acceptNext(QStringLiteral("OK"), &said);
    const QString missing = world.sandbox.path(QStringLiteral("gone.quorvtheme"));
    dialog.importChartThemeFrom(missing);
    EXPECT_EQ(said, QStringLiteral("Could not read %1").arg(missing));
    EXPECT_EQ(shown.count(), 0);

    // A file whose "schema" is the text 2 is an old one and comes in, renamed custom for its colours.
    QJsonObject theme = ChartTheme::preset(QStringLiteral("classic"))->toJson();
    theme.insert("kind", "quorvane.chart-theme");
    theme.insert("schema", "2");
    theme.insert("down", "#FF123456");
    const QString good = world.sandbox.writeFile(QStringLiteral("good.json"), QJsonDocument(theme).toJson());
    dialog.importChartThemeFrom(good);
    EXPECT_EQ(editorOf(dialog)->theme().id, "custom");
    EXPECT_EQ(editorOf(dialog)->theme().down, 0xFF123456u);
    EXPECT_EQ(shownIds(shown), (QStringList{"custom"}));
    dialog.reject();
    // Cancel takes the import back: the charts show the stored theme again, not one the next
    // start would not bring back.
    EXPECT_EQ(shownIds(shown), (QStringList{"custom", "quorvane"}));
    EXPECT_EQ(shown.last().at(0).value<ChartTheme>(), SettingsDialog::globalChartTheme());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("chartV3/theme")));
}

} // namespace

// On a German desk the interface theme's choices read in German, and the theme the dialog hands
// on is still the one the terminal stores by its own name.
TEST(AppearanceTab, TheInterfaceThemesChoicesReadInTheTradersLanguage) {
    PrefsWorld world;
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    applyTheme(Theme::Dark);
    SettingsDialog dialog;
    auto* theme = child<QComboBox>(dialog, "appearanceTheme");
    EXPECT_EQ(theme->itemText(0), tr_("Dark"));
    EXPECT_EQ(theme->itemText(1), tr_("Light"));
    EXPECT_NE(theme->itemText(1), QStringLiteral("Light"));
    theme->setCurrentIndex(1);
    dialog.onAccept();
    EXPECT_EQ(dialog.chosenThemeName(), "Light");
    applyTheme(Theme::Dark);
}
