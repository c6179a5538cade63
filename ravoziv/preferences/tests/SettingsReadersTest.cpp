// The general preference readers behind the dialog's statics: the marquee list, the display
// clock's token, the global chart theme under either interface theme, and the registry of
// defaults a read leaves behind.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "SettingsText.h"
#include "chart/ChartTheme.h"
#include "core/PreferenceReaders.h"
#include "core/Theme.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;

namespace {

struct ThemeGuard {
    explicit ThemeGuard(Theme t) { applyTheme(t); }
    ~ThemeGuard() { applyTheme(Theme::Dark); }
};

TEST(SettingsReaders, MarqueeListsParseAsTheStripShowsThem) {
    testkit::Sandbox sandbox;
    EXPECT_EQ(SettingsDialog::marqueeSymbols(), (QStringList{"ES", "NQ", "RTY", "YM", "BTC", "VIX"}));
    const struct {
        const char* stored;
        QStringList expected;
    } rows[] = {
        {" es , nq,,rty ", {"ES", "NQ", "RTY"}},
        {"ES,ES,nq", {"ES", "ES", "NQ"}},
        {"", {}},
        {" , ,", {}},
        {"btc-perp,6e", {"BTC-PERP", "6E"}},
    };
    for (const auto& row : rows) {
        QSettings().setValue(QStringLiteral("prefs/marquee_symbols"), QString::fromLatin1(row.stored));
        EXPECT_EQ(SettingsDialog::marqueeSymbols(), row.expected) << row.stored;
        EXPECT_EQ(parseSymbolCsv(QString::fromLatin1(row.stored)), row.expected) << row.stored;
    }
}

TEST(SettingsReaders, DisplayClockTokensAreReturnedAsStoredAndMappedSafely) {
    testkit::Sandbox sandbox;
    EXPECT_EQ(SettingsDialog::displayTzModeToken(), "exchange");
    EXPECT_EQ(SettingsDialog::displayTzIana(), "America/New_York");
    QSettings().setValue(QStringLiteral("prefs/display_tz_mode"), QStringLiteral("mars"));
    EXPECT_EQ(SettingsDialog::displayTzModeToken(), "mars");
    EXPECT_EQ(prefs::displayTzModeFor(QStringLiteral("mars")), DisplayTzMode::Exchange);
    EXPECT_EQ(prefs::displayTzModeFor(QStringLiteral("local")), DisplayTzMode::Local);
    EXPECT_EQ(prefs::displayTzModeFor(QStringLiteral("custom")), DisplayTzMode::Custom);
    EXPECT_EQ(prefs::displayTzModeFor(QStringLiteral("Custom")), DisplayTzMode::Exchange);
}

TEST(SettingsReaders, GlobalChartThemeFollowsTheInterfaceOnlyForTheDefault) {
    testkit::Sandbox sandbox;
    QSettings s;
    const auto idOf = [] { return SettingsDialog::globalChartTheme().id; };
    {
        ThemeGuard light(Theme::Light);
        EXPECT_EQ(idOf(), "quorvane-light");
        s.setValue(QStringLiteral("chartV3/theme"), QStringLiteral("quorvane"));
        EXPECT_EQ(idOf(), "quorvane-light");
        // Any other choice is kept under the light interface (the presets themselves answer the
        // light theme there).
        s.setValue(QStringLiteral("chartV3/theme"), QStringLiteral("custom"));
        ChartTheme custom = ChartTheme::quorvane();
        custom.id = QStringLiteral("custom");
        custom.bg = 0xFF112233;
        s.setValue(QStringLiteral("chartV3/themeCustom"), QJsonDocument(custom.toJson()).toJson(QJsonDocument::Compact));
        EXPECT_EQ(SettingsDialog::globalChartTheme().bg, 0xFF112233u);
    }
    s.clear();
    EXPECT_EQ(idOf(), "quorvane");
    const struct {
        const char* id;
        const char* custom;
        const char* expected;
    } rows[] = {
        {"classic", nullptr, "classic"},
        {"crt", nullptr, "crt"},
        {"no-such-theme", nullptr, "quorvane"},
        {"custom", "[1,2,3]", "quorvane"},
        {"custom", "not json", "quorvane"},
        {"custom", nullptr, "quorvane"},
    };
    for (const auto& row : rows) {
        s.clear();
        s.setValue(QStringLiteral("chartV3/theme"), QString::fromLatin1(row.id));
        if (row.custom)
            s.setValue(QStringLiteral("chartV3/themeCustom"), QByteArray(row.custom));
        EXPECT_EQ(idOf(), row.expected) << row.id;
        ThemeGuard light(Theme::Light);
        if (QLatin1String(row.id) == QLatin1String("custom")) {
            EXPECT_EQ(idOf(), "quorvane") << "a broken custom theme is the default under either interface";
        }
    }
}

TEST(SettingsReaders, AReadRegistersItsDefaultAndTheThemeNameRegistersNothing) {
    testkit::Sandbox sandbox;
    const qsizetype before = registeredDefaults().size();
    EXPECT_EQ(SettingsDialog::themeName(), "Dark");
    {
        ThemeGuard light(Theme::Light);
        EXPECT_EQ(SettingsDialog::themeName(), "Light");
    }
    EXPECT_EQ(SettingsDialog::stylesheetFor(QStringLiteral("Dark")), SettingsDialog::stylesheetFor(QStringLiteral("x")));
    EXPECT_EQ(registeredDefaults().size(), before);
    QSettings().setValue(QStringLiteral("prefs/alert_audio"), false);
    EXPECT_FALSE(SettingsDialog::alertAudioEnabled());
    ASSERT_TRUE(registeredDefaults().contains(QStringLiteral("prefs/alert_audio")));
    EXPECT_EQ(registeredDefaults().value(QStringLiteral("prefs/alert_audio")), QVariant(true));
    EXPECT_EQ(SettingsDialog::newsRefreshSecs(), 60);
    EXPECT_EQ(registeredDefaults().value(QStringLiteral("prefs/news_refresh_secs")), QVariant(60));
}

// The loss limit as a hand-edited or older settings file holds it: a figure the trader wrote is
// read as meant, and anything else is the default limit, never 0 (which switches the lock-out
// off). The file is written as text before the first read, the way the terminal meets it.
TEST(SettingsReaders, ADailyLossLimitThatIsNoAmountReadsAsTheDefaultNeverAsZero) {
    const struct {
        const char* line; // the [risk] section's line, or none
        double expected;
    } rows[] = {
        {nullptr, 500.0},
        {"daily_loss_limit=750", 750.0},
        {"daily_loss_limit= 750.5 ", 750.5},
        {"daily_loss_limit=0", 0.0},
        {"daily_loss_limit=1,000", 1000.0},
        {"daily_loss_limit=\"1,250.50\"", 1250.5},
        {"daily_loss_limit=12,500,000", 12500000.0},
        {"daily_loss_limit=1,5", 500.0},
        {"daily_loss_limit=$500", 500.0},
        {"daily_loss_limit=five hundred", 500.0},
        {"daily_loss_limit=", 500.0},
        {"daily_loss_limit=-250", 500.0},
        {"daily_loss_limit=nan", 500.0},
        {"daily_loss_limit=inf", 500.0},
        {"daily_loss_limit=true", 500.0},
        {"daily_loss_limit=1000.0", 1000.0},
    };
    for (const auto& row : rows) {
        testkit::Sandbox sandbox;
        testkit::writeSettingsText("[risk]\n" + QByteArray(row.line ? row.line : "") + "\n");
        EXPECT_DOUBLE_EQ(prefs::dailyLossLimit(), row.expected) << (row.line ? row.line : "absent");
        EXPECT_EQ(registeredDefaults().value(QStringLiteral("risk/daily_loss_limit")), QVariant(500.0));
    }
}

// A switch as a hand-edited or older settings file holds it: the usual words read as meant, and
// text that is no switch is the default, not "on" as Qt reads every text but "false" and "0".
TEST(SettingsReaders, ASwitchWrittenInWordsReadsAsMeantAndAnUnknownWordAsTheDefault) {
    const struct {
        const char* value;
        bool expected;
    } rows[] = {
        {"false", false}, {"False", false}, {"no", false},  {"OFF", false},  {"0", false},
        {" no ", false},  {"true", true},   {"yes", true},  {"on", true},    {"1", true},
        {"maybe", true},  {"", true},       {"2", true},
    };
    for (const auto& row : rows) {
        testkit::Sandbox sandbox;
        testkit::writeSettingsText("[prefs]\nauto_open_chart=" + QByteArray(row.value) +
                                            "\nalert_audio=" + QByteArray(row.value) + "\n[risk]\nvitals_enabled=" +
                                            QByteArray(row.value) + "\n");
        EXPECT_EQ(SettingsDialog::autoOpenChartOnLaunch(), row.expected) << row.value;
        EXPECT_EQ(SettingsDialog::alertAudioEnabled(), row.expected) << row.value;
        EXPECT_EQ(prefs::vitalsEnabled(), row.expected) << row.value;
    }
    EXPECT_FALSE(prefs::storedFlag(QVariant(), false));
    EXPECT_FALSE(prefs::storedFlag(QStringList{"a", "b"}, false)) << "a list the file's comma made is no switch";
}

// The order and position caps as the file holds them: a figure the trader wrote ("5.0", "1,000")
// is the cap, where Qt's own reading made it 0 and switched the cap off.
TEST(SettingsReaders, AQuantityCapWrittenAsAFigureIsTheCapNotNone) {
    const struct {
        const char* value;
        int expected;
    } rows[] = {{"5", 5}, {"5.0", 5}, {" 12 ", 12}, {"1,000", 1000}, {"0", 0}, {"", 0},
                {"five", 0}, {"-3", 0}, {"0.5", 0}, {"nan", 0}};
    for (const auto& row : rows) {
        testkit::Sandbox sandbox;
        testkit::writeSettingsText("[risk]\nmax_order_qty=" + QByteArray(row.value) +
                                   "\nmax_position_qty=" + QByteArray(row.value) + "\n");
        EXPECT_EQ(prefs::riskQuantityCap("risk/max_order_qty"), row.expected) << row.value;
        EXPECT_EQ(prefs::riskQuantityCap("risk/max_position_qty"), row.expected) << row.value;
    }
}

// The news interval as the file holds it: text that is no figure is the default 60, not 0.
TEST(SettingsReaders, ANewsIntervalThatIsNoFigureReadsAsTheDefault) {
    const struct {
        const char* value;
        int expected;
    } rows[] = {{"90", 90}, {"90.0", 90}, {" 120 ", 120}, {"abc", 60}, {"", 60}, {"1,5", 60}, {"nan", 60}};
    for (const auto& row : rows) {
        testkit::Sandbox sandbox;
        testkit::writeSettingsText("[prefs]\nnews_refresh_secs=" + QByteArray(row.value) + "\n");
        EXPECT_EQ(SettingsDialog::newsRefreshSecs(), row.expected) << row.value;
    }
}

} // namespace
