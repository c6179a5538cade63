// The cue table's fixed facts and the pure functions that read it.
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

#include "voice/SoundCueTable.h"
#include "voice/SoundEngine.h"

using namespace quorvane;

// Walks the cue numbers from 0 and holds number and key to a two-way mapping: eventKey turns a
// number into a key, and eventForKey must turn that key back into the same number. Keys also form
// settings paths, so a repeated key would make two cues share their settings.
TEST(SoundCueTable, KeysAreUniqueAndCategoriesHaveMixers) {
    QSet<QString> keys;
    const QStringList categories = SoundEngine::categoryKeys();
    ASSERT_EQ(categories.size(), 13);
    for (int i = 0; i < SoundEngine::kEventCount; ++i) {
        const QString key = QString::fromLatin1(SoundEngine::eventKey(SoundEngine::Event(i)));
        EXPECT_FALSE(key.isEmpty());
        EXPECT_NE(key, QLatin1String("unknown"));
        keys.insert(key);
        EXPECT_TRUE(categories.contains(QString::fromLatin1(SoundEngine::eventCategory(SoundEngine::Event(i))))) << i;
        SoundEngine::Event back;
        // The lookup is asserted because back has no value until eventForKey fills it; carrying on
        // after a miss would compare an indeterminate number.
        ASSERT_TRUE(SoundEngine::eventForKey(key, &back));
        EXPECT_EQ(int(back), i);
    }
    // The set keeps one copy of a repeated key, so two cues sharing a key would leave fewer
    // entries than cues.
    EXPECT_EQ(keys.size(), 50);
    // The lookup is case-sensitive: order_fill is a key, Order_Fill is not. The out pointer is
    // null here, so a miss has to return without writing through it.
    EXPECT_FALSE(SoundEngine::eventForKey(QStringLiteral("Order_Fill"), nullptr));
}

TEST(SoundCueTable, NumbersTheCallersUse) {
    const struct {
        SoundEngine::Event event;
        const char* key;
    } rows[] = {{SoundEngine::AlertTriggered, "alert"},      {SoundEngine::OrderFilled, "order_fill"},
                {SoundEngine::UiClick, "ui_click"},          {SoundEngine::UiTab, "ui_tab"},
                {SoundEngine::UiMenu, "ui_menu"},            {SoundEngine::Error, "error"},
                {SoundEngine::SessionSettle, "session_settle"}, {SoundEngine::WallLayout, "wall_layout"},
                {SoundEngine::BootStage1, "boot_stage1"},    {SoundEngine::CommsIncoming, "comms_incoming"}};
    for (const auto& r : rows)
        EXPECT_STREQ(SoundEngine::eventKey(r.event), r.key);
    // These two are pinned as plain integers too, so inserting a cue ahead of them in the enum
    // fails here even when the keys still match.
    EXPECT_EQ(int(SoundEngine::UiClick), 11);
    EXPECT_EQ(int(SoundEngine::UiTab), 12);
}

TEST(SoundCueTable, OutOfRangeNumbersGetTheUnknownAnswers) {
    // 50 is the first number past the end and -1 lies just below the start, so both bounds are
    // checked as well as a far value.
    for (int n : {50, 51, 1000, -1}) {
        const auto e = SoundEngine::Event(n);
        EXPECT_STREQ(SoundEngine::eventKey(e), "unknown");
        EXPECT_STREQ(SoundEngine::eventLabel(e), "unknown");
        EXPECT_STREQ(SoundEngine::eventCategory(e), "ui");
        EXPECT_FALSE(SoundEngine::eventIsCritical(e));
        EXPECT_FALSE(SoundEngine::eventHasFactoryCue(e));
        // Wired is the one flag that answers true for an unknown number; critical and factory cue
        // both answer false.
        EXPECT_TRUE(SoundEngine::eventWired(e));
        EXPECT_EQ(eventSpec(n), nullptr);
    }
}

TEST(SoundCueTable, CriticalFactoryAndWiredSets) {
    int critical = 0, factory = 0, wired = 0;
    for (int i = 0; i < SoundEngine::kEventCount; ++i) {
        const auto e = SoundEngine::Event(i);
        critical += SoundEngine::eventIsCritical(e);
        factory += SoundEngine::eventHasFactoryCue(e);
        wired += SoundEngine::eventWired(e);
        // Reading toneMs without a null check is fine here because i stays in range; eventSpec
        // gives null outside it. The comparison ties the factory flag to a positive tone length
        // row by row, which the total below could not do.
        EXPECT_EQ(SoundEngine::eventHasFactoryCue(e), eventSpec(i)->toneMs > 0) << i;
    }
    // The ranges give 10 + 7 + 2 = 19. Number 48 is also in the unwired list further down, so
    // critical does not imply wired.
    EXPECT_EQ(critical, 19); // 0-9, 17-23, 48, 49
    EXPECT_EQ(factory, 18);
    EXPECT_EQ(wired, 44);
    for (auto e : {SoundEngine::OrderFilled, SoundEngine::OrderStopHit, SoundEngine::Flatten,
                   SoundEngine::AlertCritical, SoundEngine::AlertTriggered, SoundEngine::Disconnected})
        EXPECT_TRUE(SoundEngine::eventIsCritical(e)) << SoundEngine::eventKey(e);
    for (auto e : {SoundEngine::UiClick, SoundEngine::UiTab, SoundEngine::SessionOpen})
        EXPECT_FALSE(SoundEngine::eventIsCritical(e)) << SoundEngine::eventKey(e);
    // With 44 of 50 cues wired, these six are the whole unwired set; wiring one up means changing
    // both this list and the total.
    for (int n : {41, 42, 45, 46, 47, 48})
        EXPECT_FALSE(SoundEngine::eventWired(SoundEngine::Event(n))) << n;
}

TEST(SoundCueTable, CategoryLookups) {
    EXPECT_EQ(SoundEngine::categoryLabel(QStringLiteral("market")), QStringLiteral("Market tape (tick ticker)"));
    // An unknown category key comes back unchanged as its own label, and the match is
    // case-sensitive. An empty key therefore gives an empty label.
    EXPECT_EQ(SoundEngine::categoryLabel(QStringLiteral("Market")), QStringLiteral("Market"));
    EXPECT_EQ(SoundEngine::categoryLabel(QString()), QString());
    EXPECT_EQ(categoryIndexOf("ambient"), 12);
    EXPECT_EQ(categoryIndexOf("Ambient"), -1);
    EXPECT_EQ(categoryIndexOf("ui"), 0);
    EXPECT_EQ(categoryIndexOf(nullptr), -1);
    EXPECT_STREQ(SoundEngine::eventLabel(SoundEngine::BootStage2), "Boot \u00b7 restore begins");
}

TEST(SoundCueTable, BackoffDoublesToTheMinuteCap) {
    const struct {
        int attempt;
        // Attempts below 1 count as the first. From there the wait is 2000 ms doubled per attempt:
        // attempt 5 gives 32000, and attempt 6 would give 64000 but is cut to 60000. Attempt 1000
        // shows that the doubling must not overflow before the cap applies.
        qint64 wait;
    } rows[] = {{-5, 2000}, {0, 2000}, {1, 2000}, {2, 4000}, {3, 8000}, {4, 16000},
                {5, 32000}, {6, 60000}, {7, 60000}, {1000, 60000}};
    for (const auto& r : rows)
        EXPECT_EQ(SoundEngine::initBackoffMs(r.attempt), r.wait) << r.attempt;
    qint64 previous = 0;
    for (int a = 1; a <= 12; ++a) {
        EXPECT_GE(SoundEngine::initBackoffMs(a), previous);
        EXPECT_LE(SoundEngine::initBackoffMs(a), 60000);
        previous = SoundEngine::initBackoffMs(a);
    }
}

TEST(SoundCueTable, TierNames) {
    const char* names[] = {"your pick", "sound folder", "ship palette", "hosted pack", "built-in", "silent"};
    // The array index is the tier number, so the names follow the enum's order; a number beyond it
    // is named like the last tier, silent.
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(SoundEngine::sourceTierName(SoundEngine::SourceTier(t)), QString::fromLatin1(names[t]));
    EXPECT_EQ(SoundEngine::sourceTierName(SoundEngine::SourceTier(9)), QStringLiteral("silent"));
}

// The headless guard is the explicit switches' (a silent run, a screenshot run); a platform
// without a screen only keeps the device shut, as on a machine without one.
TEST(SoundCueTable, HeadlessGuardRule) {
    // For the silent switch presence counts, not value: both an empty string and "0" silence the
    // engine. Names must match in full and in case, while the platform's value matches in mixed
    // case and with options after it.
    const struct {
        const char* name;
        const char* value;
        bool silenced;
        bool deviceWithheld;
    } rows[] = {
        {"QUORVANE_SILENT", "", true, false},
        {"QUORVANE_SILENT", "0", true, false},
        {"QT_QPA_PLATFORM", "offscreen", false, true},
        {"QT_QPA_PLATFORM", "OffScreen:size=800x600", false, true},
        {"QT_QPA_PLATFORM", "xcb", false, false},
        {"QUORVANE_DOMSHOT", "/tmp/x.png", true, false},
        {"QUORVANE_SOUNDLABSHOT", "1", true, false},
        {"QUORVANE_SHOTS", "1", false, false},
        {"quorvane_domshot", "1", false, false},
        {"QUORVANE_DOMSHOTX", "1", false, false},
        {"HOME", "/root", false, false},
    };
    for (const auto& r : rows) {
        // Each row gets an empty environment holding just its own variable, so nothing set for the
        // test process can sway the answer.
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(r.name), QString::fromLatin1(r.value));
        EXPECT_EQ(SoundEngine::headlessGuardFrom(env), r.silenced) << r.name << "=" << r.value;
        EXPECT_EQ(SoundEngine::deviceWithheldFrom(env), r.deviceWithheld) << r.name << "=" << r.value;
    }
    EXPECT_FALSE(SoundEngine::headlessAudioSilenced()) << "this test program runs offscreen, without a switch";
    EXPECT_TRUE(SoundEngine::soundDeviceWithheld()) << "this test program runs offscreen";
}
