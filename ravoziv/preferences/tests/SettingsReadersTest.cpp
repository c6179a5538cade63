// The general preference readers behind the dialog's statics: the marquee list, the display
// clock's token, the global chart theme under either interface theme, and the registry of
// defaults a read leaves behind.
#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

#include "Sandbox.h"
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

} // namespace
