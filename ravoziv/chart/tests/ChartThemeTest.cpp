// The chart theme's JSON form (what is refused, exact round trip), its signature and presets.
#include "chart/ChartTheme.h"
#include "core/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Reads themes from JSON, writes them back and compares the results, then checks which edits
// change the signature and which theme a preset name yields. Rows of JSON text pass through this
// helper into ChartTheme::fromJson, which gives an empty optional on refusal. Text that does not
// parse becomes an empty object here, and that reads as the default theme, so a mistyped row meant
// to be refused fails its check. The preset test also depends on the shared interface theme, which
// it sets through a scope.
QJsonObject themeJson(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Sets the interface theme for one block and puts the old one back at its end, also when an ASSERT
// returns early, so that later tests in the same process do not inherit it.
struct UiThemeScope {
    explicit UiThemeScope(Theme t) : saved(currentThemeRef()) { currentThemeRef() = t; }
    ~UiThemeScope() { currentThemeRef() = saved; }
    Theme saved;
};

} // namespace

TEST(ChartTheme, EmptyObjectIsTheDefault) {
    const auto t = ChartTheme::fromJson(QJsonObject());
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->id, "quorvane");
    EXPECT_EQ(t->name, "Quorvane");
    EXPECT_EQ(*t, ChartTheme::quorvane());
}

TEST(ChartTheme, ReaderAcceptsAndRefuses) {
    struct Row {
        const char* json;
        bool accepted;
        uint32_t bg; // expected when accepted
    };
    const Row rows[] = {
        {R"({"bg":"  #123456  "})", true, 0xFF123456},
        {R"({"bg":"12345678"})", true, 0x12345678},
        {R"({"bg":"#aBcDeF"})", true, 0xFFABCDEF},
        {R"({"bg":"#12345"})", false, 0},
        {R"({"bg":"#1234567"})", false, 0},
        {R"({"bg":"#12345G"})", false, 0},
        {R"({"bg":"#12345\u00e9"})", false, 0},
        {R"({"bg":5})", false, 0},
        {R"({"bg":null})", false, 0},
        {R"({"bubbleRimA":255})", true, 0xFF020202},
        {R"({"bubbleRimA":256})", false, 0},
        {R"({"bubbleRimA":-1})", false, 0},
        {R"({"bubbleRimA":12.5})", false, 0},
        {R"({"bubbleRimA":"12"})", false, 0},
        {R"({"climax":["#0","#1","#2","#3","#4","#5"]})", false, 0},
        {R"({"climax":["#00000000","#FF005680","#FF0080C0","#FF7DD5FF","#FF800000","#FFFF0000",7]})", false, 0},
        {R"({"climax":"#FF000000"})", false, 0},
        {R"({"heatRamp":[{"p":0,"r":1,"g":1,"b":1},{"p":0.5,"r":1,"g":1,"b":1},{"p":0.5,"r":1,"g":1,"b":1},{"p":1,"r":1,"g":1,"b":1}]})",
         false, 0},
        {R"({"heatRamp":[{"p":0.1,"r":1,"g":1,"b":1},{"p":0.5,"r":1,"g":1,"b":1},{"p":0.8,"r":1,"g":1,"b":1},{"p":1,"r":1,"g":1,"b":1}]})",
         false, 0},
        {R"({"heatRamp":[{"p":0,"r":1,"g":1,"b":1},{"p":0.5,"r":1,"g":1,"b":1},{"p":0.8,"r":1,"g":1},{"p":1,"r":1,"g":1,"b":1}]})",
         false, 0},
        {R"({"heatRamp":[{"p":0,"r":1,"g":1,"b":1},{"p":0.5,"r":300,"g":1,"b":1},{"p":0.8,"r":1,"g":1,"b":1},{"p":1,"r":1,"g":1,"b":1}]})",
         false, 0},
        {R"({"heatRamp":[{"p":0,"r":1,"g":1,"b":1},{"p":0.25,"r":2,"g":3,"b":4},{"p":0.75,"r":1,"g":1,"b":1},{"p":1,"r":1,"g":1,"b":1}]})",
         true, 0xFF020202},
        {R"({"schema":99,"id":7,"name":["x"]})", true, 0xFF020202},
        {R"({"bg":"#FF111111","heatRefLine":"nope"})", false, 0},
    };
    for (const Row& r : rows) {
        const auto t = ChartTheme::fromJson(themeJson(r.json));
        EXPECT_EQ(t.has_value(), r.accepted) << r.json;
        // EXPECT lets the loop go on after a mismatch, so the optional is tested again before it
        // is read.
        if (t && r.accepted) {
            EXPECT_EQ(t->bg, r.bg) << r.json;
            EXPECT_EQ(t->id, "quorvane") << r.json;
        }
    }
}

TEST(ChartTheme, JsonRoundTripIsExact) {
    ChartTheme t = *ChartTheme::preset(QStringLiteral("crt"));
    t.id = QStringLiteral("custom");
    t.name = QStringLiteral("Mine \u00B7 night");
    t.climax[0] = 0x00000000;
    t.climax[6] = 0x01020304;
    t.bubbleLabelA = 0;
    t.ethShadeAlpha = 255;
    t.heatRamp[1].p = 0.1f;
    t.heatRamp[2].p = 0.8f;
    t.heatRamp[2].b = 255;
    // Seven leading zeros show whether the writer pads to eight digits: the text must be
    // #0000000F.
    t.heatRefLine = 0x0000000F;
    const QJsonObject o = t.toJson();
    EXPECT_EQ(o.value("schema").toInt(), 1);
    EXPECT_EQ(o.value("heatRefLine").toString(), "#0000000F");
    EXPECT_EQ(o.value("bg").toString(), "#FF020202");
    // The position is written as the widened float, about 0.800000012, not as 0.8.
    EXPECT_DOUBLE_EQ(ChartTheme().toJson().value("heatRamp").toArray().at(2).toObject().value("p").toDouble(),
                     double(0.8f));
    // Through the text form too, as theme files and settings hold it.
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const auto back = ChartTheme::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, t);
    EXPECT_EQ(back->signature(), t.signature());
}

TEST(ChartTheme, SignatureCoversColoursAlphasAndRampButNotNames) {
    const ChartTheme base;
    ChartTheme renamed = base;
    renamed.id = QStringLiteral("other");
    renamed.name = QStringLiteral("Other");
    EXPECT_EQ(renamed.signature(), base.signature());
    EXPECT_EQ(base.signature(), ChartTheme::quorvane().signature());

    // Several edits flip a single bit, such as bg from 0xFF020202 to 0xFF020203, so a signature
    // that dropped low bits or alpha would fail.
    const std::function<void(ChartTheme&)> edits[] = {
        [](ChartTheme& t) { t.bg ^= 1; },
        [](ChartTheme& t) { t.haNeutralDownWick ^= 0x100; },
        [](ChartTheme& t) { t.climax[0] = 0x01000000; },
        [](ChartTheme& t) { t.bubbleSellRim ^= 1; },
        [](ChartTheme& t) { t.bubbleHaloOuterA += 1; },
        [](ChartTheme& t) { t.ethShadeAlpha += 1; },
        [](ChartTheme& t) { t.heatRamp[1].p = 0.4f; },
        [](ChartTheme& t) { t.heatRamp[3].g ^= 1; },
        [](ChartTheme& t) { t.heatRefLine ^= 0x01000000; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // A fresh copy for each edit keeps one change from hiding another.
        ChartTheme t = base;
        edits[i](t);
        EXPECT_NE(t.signature(), base.signature()) << i;
    }
}

TEST(ChartTheme, PresetsFollowTheInterfaceTheme) {
    {
        UiThemeScope dark(Theme::Dark);
        EXPECT_EQ(ChartTheme::preset("classic")->up, 0xFF16A34Au);
        EXPECT_EQ(ChartTheme::preset("crt")->name, "CRT Phosphor");
        EXPECT_EQ(*ChartTheme::preset("quorvane"), ChartTheme::quorvane());
        // Names match by exact case, and the light theme's id is not found as a preset while the
        // interface is dark.
        EXPECT_FALSE(ChartTheme::preset("Classic").has_value());
        EXPECT_FALSE(ChartTheme::preset("quorvane-light").has_value());
    }
    {
        UiThemeScope light(Theme::Light);
        // Under the light interface a real preset name and an unknown one both give the light
        // theme, so the result is never empty for these two.
        for (const char* id : {"classic", "nothing"}) {
            const auto t = ChartTheme::preset(id);
            ASSERT_TRUE(t.has_value()) << id;
            EXPECT_EQ(t->id, "quorvane-light");
            EXPECT_EQ(t->bg, 0xFFFFFFFFu);
        }
    }
}
