// The built-in catalog's order and names, protection of built-in entries, in-place
// replacement of plug-in entries, and creation while another thread registers.
#include "studies/Study.h"
#include "studies/StudyRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <thread>

namespace quorvane::studies {
namespace {

// Checks the process-wide study registry through what it lists, refuses and creates. Plug-in rows
// come from pluginMeta, whose factory builds a PluginStudy that shows its generation in label(),
// so a label tells which registered factory really ran. The tests share one registry and take
// nothing out of it, so each adds rows under type ids of its own. For the same reason built-in
// rows are counted by their replaceable flag and not by the size of the catalog.
class PluginStudy final : public Study {
public:
    explicit PluginStudy(int generation) : m_generation(generation) {}
    const char* typeId() const override { return "test.plugin"; }
    const char* displayName() const override { return "Plugin"; }
    int defaultTarget() const override { return 1; }
    std::vector<InputSpec> inputs() const override { return {}; }
    void compute(const BarSeries&, size_t, StudyOutput& out) override { out.clear(); }
    std::string label() const override { return "Plugin v" + std::to_string(m_generation); }

private:
    int m_generation;
};

// The lambda copies generation, so each row's factory keeps the number it was registered with. The
// closing true is the replaceable flag, which lets a later registration take the row over.
StudyMeta pluginMeta(const std::string& id, int generation) {
    return {id, "Plugin", "Custom", [generation] { return std::make_unique<PluginStudy>(generation); }, true};
}

TEST(StudyRegistryTest, CatalogListsTheBuiltInTypesInMenuOrder) {
    struct Row {
        const char* id;
        const char* name;
        const char* category;
    };
    // Rows are compared by index, so a built-in that is added or moved must take the same place in
    // this table.
    const Row expected[] = {
        {"sma", "SMA \u2014 Simple MA", "Trend"},
        {"ema", "EMA \u2014 Exponential MA", "Trend"},
        {"rsi", "RSI (Wilder)", "Momentum"},
        {"delta", "Bar Delta", "Order Flow"},
        {"cvd", "Cumulative Delta", "Order Flow"},
        {"climaxrsi", "Climax RSI", "Order Flow"},
        {"cone", "Vol Cone", "Volatility"},
        {"algocone", "Forecast Cone", "Volatility"},
        {"sigma", "Sigma Bands", "Volatility"},
        {"rr", "R:R Planner", "Trade"},
        {"greeks", "Greeks Profile", "Options"},
        {"payoff", "Option Payoff", "Options"},
        {"deltacone", "Delta Cone", "Options"},
        {"vegacone", "Vega Cone", "Options"},
        {"bb", "Bollinger Bands", "Volatility"},
        {"keltner", "Keltner Channels", "Volatility"},
        {"atr", "ATR", "Volatility"},
        {"vwap", "VWAP", "Trend"},
        {"macd", "MACD", "Momentum"},
        {"stoch", "Stochastic", "Momentum"},
        {"swings", "Swing Structure", "Auto TA"},
        {"srzones", "Auto S/R Zones", "Auto TA"},
        {"sessions", "Session Levels", "Auto TA"},
        {"vwapbands", "Session VWAP Bands", "Auto TA"},
        {"trendarchitect", "Trend Architect", "Trend"},
        {"volume", "Volume", "Volume"},
        {"obv", "OBV", "Volume"},
        {"mfi", "MFI", "Momentum"},
        {"cci", "CCI", "Momentum"},
        {"willr", "Williams %R", "Momentum"},
        {"donchian", "Donchian Channels", "Volatility"},
        {"adx", "ADX / DMI", "Trend"},
        {"supertrend", "Supertrend", "Trend"},
        {"psar", "Parabolic SAR", "Trend"},
        {"htfma", "HTF Moving Average", "Derived"},
        {"studyma", "MA of Another Study", "Derived"},
    };
    const std::vector<StudyMeta> catalog = StudyRegistry::instance().catalog();
    // More rows are allowed because other tests may have added plug-ins. The check is fatal so
    // that the loop cannot index past the end of a shorter catalog.
    ASSERT_GE(catalog.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(catalog[i].typeId, expected[i].id);
        EXPECT_EQ(catalog[i].displayName, expected[i].name);
        EXPECT_EQ(catalog[i].category, expected[i].category);
        EXPECT_FALSE(catalog[i].replaceable);
        EXPECT_TRUE(bool(catalog[i].factory));
    }
    // Exactly these 36 built-in types; anything after them is a plug-in.
    EXPECT_EQ(std::size(expected), 36u);
    // Catches a built-in that sits after the listed rows, which the loop above never reaches: a
    // 37th would pass the loop but make this count 37.
    EXPECT_EQ(std::count_if(catalog.begin(), catalog.end(), [](const StudyMeta& m) { return !m.replaceable; }), 36);
}

// The id list leaves out swings, srzones and trendarchitect. Those three are reached only by the
// catalog loop at the end, which checks the type id but not the dirty flag or the stored inputs.
TEST(StudyRegistryTest, BuiltInClassesCreateWithTheirOwnTypeIdAndDefaults) {
    for (const char* id :
         {"sma",    "ema",    "rsi",       "delta",    "cvd",        "climaxrsi", "macd",     "stoch", "sessions",
          "mfi",    "cci",    "willr",     "htfma",    "studyma",    "cone",      "algocone", "sigma", "rr",
          "greeks", "payoff", "deltacone", "vegacone", "bb",         "keltner",   "atr",      "vwap",  "vwapbands",
          "volume", "obv",    "donchian",  "adx",      "supertrend", "psar"}) {
        SCOPED_TRACE(id);
        auto study = createStudy(id);
        ASSERT_TRUE(study);
        EXPECT_STREQ(study->typeId(), id);
        EXPECT_TRUE(study->dirty);
        // Each declared input must already have a stored value, so createStudy has to fill in the
        // defaults and not just call the factory.
        for (const InputSpec& spec : study->inputs())
            EXPECT_EQ(study->inputValues.count(spec.key), 1u) << spec.key;
    }
    auto sma = createStudy("sma");
    EXPECT_EQ(sma->input("period").intValue, 20);
    EXPECT_EQ(createStudy("no-such-study"), nullptr);
    // A listed type whose factory makes nothing is reported as missing.
    StudyRegistry::instance().registerStudy(
        {"test.makesnothing", "x", "y", [] { return std::unique_ptr<Study>(); }, true}, false);
    EXPECT_EQ(createStudy("test.makesnothing"), nullptr);
    // Every built-in row makes its own class.
    for (const StudyMeta& meta : StudyRegistry::instance().catalog()) {
        // Plug-in rows must be skipped: test.makesnothing, registered above, yields no study and
        // would fail the assertion.
        if (meta.replaceable)
            continue;
        auto study = createStudy(meta.typeId);
        ASSERT_TRUE(study) << meta.typeId;
        EXPECT_EQ(study->typeId(), meta.typeId);
    }
}

TEST(StudyRegistryTest, BuiltInEntriesAreNeverReplaced) {
    StudyMeta fake = pluginMeta("sma", 1);
    EXPECT_FALSE(StudyRegistry::instance().registerStudy(fake, false));
    // Asking for replacement does not help, since the existing row's own flag decides. The fake is
    // itself replaceable, but the sma row is not.
    EXPECT_FALSE(StudyRegistry::instance().registerStudy(fake, true));
    const auto catalog = StudyRegistry::instance().catalog();
    EXPECT_EQ(catalog[0].displayName, "SMA \u2014 Simple MA");
    // The class calls itself "SMA" while the catalog row has a longer name, so this text comes
    // from the created object. Had the fake's factory got in, it would read "Plugin".
    EXPECT_STREQ(createStudy("sma")->displayName(), "SMA");
    // Everything but the id is valid here, so the refusal can only come from the empty id. The
    // next call does the same for an empty factory.
    EXPECT_FALSE(StudyRegistry::instance().registerStudy({"", "x", "y", fake.factory, true}, false));
    EXPECT_FALSE(StudyRegistry::instance().registerStudy({"test.nofactory", "x", "y", {}, true}, false));
}

TEST(StudyRegistryTest, PluginReplacementKeepsItsPlaceAndUsesTheNewFactory) {
    StudyRegistry& registry = StudyRegistry::instance();
    ASSERT_TRUE(registry.registerStudy(pluginMeta("test.replace.a", 1), false));
    ASSERT_TRUE(registry.registerStudy(pluginMeta("test.replace.b", 1), false));
    const auto before = registry.catalog();
    const auto position = [](const std::vector<StudyMeta>& list, const std::string& id) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].typeId == id)
                return i;
        }
        // The cast is needed because both returns of the lambda must deduce the same type.
        return size_t(-1);
    };
    // Without the replace argument a taken id is refused, and the first factory stays in use.
    EXPECT_FALSE(registry.registerStudy(pluginMeta("test.replace.a", 2), false));
    EXPECT_EQ(registry.create("test.replace.a")->label(), "Plugin v1");
    EXPECT_TRUE(registry.registerStudy(pluginMeta("test.replace.a", 2), true));
    const auto after = registry.catalog();
    // An equal size shows that the row was overwritten and not added a second time.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(position(after, "test.replace.a"), position(before, "test.replace.a"));
    // This also proves that the row was found: a missing id gives the largest size_t, which is
    // less than nothing.
    EXPECT_LT(position(after, "test.replace.a"), position(after, "test.replace.b"));
    EXPECT_EQ(registry.create("test.replace.a")->label(), "Plugin v2");
    // A replaceable entry cannot be overwritten by one that is not.
    StudyMeta fixed = pluginMeta("test.replace.a", 3);
    fixed.replaceable = false;
    EXPECT_FALSE(registry.registerStudy(fixed, true));
}

TEST(StudyRegistryTest, CreateOnManyThreadsWhileTypesAreRegistered) {
    std::atomic<int> created{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                // Counted only when a study was made and its period has the default 21, so any
                // failed or half-built creation leaves the total short of 8 * 300 = 2400.
                if (auto s = createStudy("ema"); s && s->input("period").intValue == 21)
                    created.fetch_add(1);
                // Each thread copies the whole catalog 30 times while the main thread is adding
                // rows to it.
                if (i % 10 == 0)
                    (void)StudyRegistry::instance().catalog();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // The first call adds a new id. The second replaces id i / 2, which is never above i and
        // so already exists; id k is replaced in rounds 2k and 2k + 1.
        StudyRegistry::instance().registerStudy(pluginMeta("test.concurrent." + std::to_string(i), i), false);
        StudyRegistry::instance().registerStudy(pluginMeta("test.concurrent." + std::to_string(i / 2), i), true);
    }
    // Joining comes before the total is read, and a std::thread destroyed while still joinable
    // would end the process.
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(created.load(), 8 * 300);
    // Id 199 is never replaced, as i / 2 stops at 99, so it keeps generation 199 from its only
    // registration. Id 99 was last replaced in round 199.
    EXPECT_EQ(StudyRegistry::instance().create("test.concurrent.199")->label(), "Plugin v199");
    EXPECT_EQ(StudyRegistry::instance().create("test.concurrent.99")->label(), "Plugin v199");
}

} // namespace
} // namespace quorvane::studies
