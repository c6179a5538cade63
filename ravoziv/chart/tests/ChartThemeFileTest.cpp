// Chart theme files: the name an export proposes, the file's form, and every refusal of an
// import, with the id kept only when the colours are the preset's own.
#include "chart/ChartThemeFile.h"
#include "core/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Exports themes to bytes and reads them back to check the file form. Most inputs start here: the
// classic preset is exported, parsed into an object, changed by the given edit and serialised
// again, so a refusal can be traced to that edit. The reader's answer carries a theme and an error
// text, and the refusal table checks both. The preset lookup depends on the interface theme in
// force, because under the light one the classic name yields a theme with another id.
QByteArray fileWith(const std::function<void(QJsonObject&)>& edit) {
    QJsonObject o = QJsonDocument::fromJson(chartThemeFileBytes(*ChartTheme::preset(QStringLiteral("classic")))).object();
    edit(o);
    return QJsonDocument(o).toJson();
}

TEST(ChartThemeFile, AnExportIsTheThemePlusItsKindIndented) {
    ChartTheme theme = ChartTheme::quorvane();
    theme.name = QStringLiteral("My Theme");
    EXPECT_EQ(chartThemeFileName(theme), "my-theme.quorvtheme");
    theme.name = QStringLiteral("Night  Shift 2");
    // Each space becomes its own hyphen and runs are not merged, so the two spaces here give two
    // hyphens.
    EXPECT_EQ(chartThemeFileName(theme), "night--shift-2.quorvtheme");
    const QByteArray bytes = chartThemeFileBytes(theme);
    // A line break, four spaces and a quote belong to QJsonDocument's indented form; the compact
    // form would hold no line break.
    EXPECT_TRUE(bytes.contains("\n    \"")) << "indented";
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(o.value("kind").toString(), "quorvane.chart-theme");
    EXPECT_EQ(o.value("schema").toInt(), 1);
    // The loop walks the theme's own members, not the file's, so the file may hold extras such as
    // the kind but may not drop or alter a member.
    QJsonObject members = theme.toJson();
    for (auto it = members.begin(); it != members.end(); ++it)
        EXPECT_EQ(o.value(it.key()), it.value()) << it.key().toStdString();
    const ChartThemeFileRead back = readChartThemeFile(bytes);
    ASSERT_TRUE(back.theme);
    // The signature leaves out id and name, so this compares what is drawn and says nothing about
    // the name.
    EXPECT_EQ(back.theme->signature(), theme.signature());
}

// Of the schemas tried, only numbers above 1 are refused: 2 is, and 7.9 is reported by its whole
// part, 7. The text "2", 0, -3 and a missing schema all pass.
TEST(ChartThemeFile, AnImportRefusesWithOneSentenceEach) {
    const struct {
        QByteArray bytes;
        const char* error; // empty: accepted
    } rows[] = {
        {"[1, 2, 3]", "Not a chart-theme JSON file: top level is not an object"},
        {"[]", "Not a chart-theme JSON file: top level is not an object"},
        {fileWith([](QJsonObject& o) { o.remove("kind"); }), "Missing/kind mismatch \u2014 expected quorvane.chart-theme"},
        {fileWith([](QJsonObject& o) { o.insert("kind", "quorvane.layout"); }),
         "Missing/kind mismatch \u2014 expected quorvane.chart-theme"},
        {fileWith([](QJsonObject& o) { o.insert("kind", 7); }), "Missing/kind mismatch \u2014 expected quorvane.chart-theme"},
        {fileWith([](QJsonObject& o) { o.insert("schema", 2); }),
         "This theme uses schema 2 \u2014 made by a newer Quorvane. Update the terminal to import it."},
        {fileWith([](QJsonObject& o) { o.insert("schema", 7.9); }),
         "This theme uses schema 7 \u2014 made by a newer Quorvane. Update the terminal to import it."},
        {fileWith([](QJsonObject& o) { o.insert("schema", "2"); }), ""},
        {fileWith([](QJsonObject& o) { o.insert("schema", 0); }), ""},
        {fileWith([](QJsonObject& o) { o.insert("schema", -3); }), ""},
        {fileWith([](QJsonObject& o) { o.remove("schema"); }), ""},
        // The member that did not read is named, with what it holds when that is a text, cut short.
        {fileWith([](QJsonObject& o) { o.insert("bg", "#12345"); }),
         "A color value failed to parse (expected #AARRGGBB): \"bg\" is \"#12345\""},
        {fileWith([](QJsonObject& o) { o.insert("heatRamp", 3); }),
         "A color value failed to parse (expected #AARRGGBB): \"heatRamp\""},
        {fileWith([](QJsonObject& o) { o.insert("climax", QJsonArray{"#FF000000"}); }),
         "A color value failed to parse (expected #AARRGGBB): \"climax\""},
        {fileWith([](QJsonObject& o) { o.insert("heatRefLine", QString(5000, QLatin1Char('z'))); }),
         "A color value failed to parse (expected #AARRGGBB): \"heatRefLine\" is \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\u2026\""},
    };
    for (const auto& row : rows) {
        const ChartThemeFileRead read = readChartThemeFile(row.bytes);
        // An empty expected text begins with its terminator, so this is false for the rows that
        // must be accepted.
        if (*row.error) {
            EXPECT_FALSE(read.theme) << row.bytes.constData();
            EXPECT_EQ(read.error, QString::fromUtf8(row.error)) << row.bytes.constData();
        } else {
            EXPECT_TRUE(read.theme) << row.bytes.constData();
            EXPECT_TRUE(read.error.isEmpty());
        }
    }
    const ChartThemeFileRead broken = readChartThemeFile("{ not json");
    EXPECT_FALSE(broken.theme);
    EXPECT_TRUE(broken.error.startsWith("Not a chart-theme JSON file: ")) << broken.error.toStdString();
    EXPECT_GT(broken.error.size(), QString("Not a chart-theme JSON file: ").size()) << "the parser's own words";
}

TEST(ChartThemeFile, APresetsIdIsKeptOnlyWithThePresetsColours) {
    const ChartThemeFileRead same = readChartThemeFile(fileWith([](QJsonObject&) {}));
    ASSERT_TRUE(same.theme);
    EXPECT_EQ(same.theme->id, "classic");
    // The file still says classic, but up no longer matches that preset, so the id becomes custom
    // while the given name is kept.
    const ChartThemeFileRead changed = readChartThemeFile(fileWith([](QJsonObject& o) {
        o.insert("up", "#FF00FF00");
        o.insert("name", "Mine");
    }));
    ASSERT_TRUE(changed.theme);
    EXPECT_EQ(changed.theme->id, "custom");
    EXPECT_EQ(changed.theme->name, "Mine");
    EXPECT_EQ(changed.theme->up, 0xFF00FF00u);
    // The name is present but empty here, and the reader puts Custom in its place.
    const ChartThemeFileRead nameless = readChartThemeFile(fileWith([](QJsonObject& o) {
        o.insert("up", "#FF00FF00");
        o.insert("name", "");
    }));
    ASSERT_TRUE(nameless.theme);
    EXPECT_EQ(nameless.theme->name, "Custom");
    // The colours are still those of classic; an id that matches no preset is enough to turn it
    // into custom.
    const ChartThemeFileRead unknown =
        readChartThemeFile(fileWith([](QJsonObject& o) { o.insert("id", "sunset-by-a-friend"); }));
    ASSERT_TRUE(unknown.theme);
    EXPECT_EQ(unknown.theme->id, "custom");
}

} // namespace
