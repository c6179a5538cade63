// The "audio/" settings as the engine loads them, the source tiers as files come and go, the
// factory cues written once and decoded back, and what the first load must not start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "SettingsText.h"
#include "SoundTestKit.h"
#include "voice/SoundCueTable.h"
#include "voice/SoundEngine.h"
#include "voice/SoundManager.h"

using namespace quorvane;
using namespace quorvane::soundtest;

// Master volume is held to 0..1 and a cue's gain to 0.25..4. A clamped value replaces the stored
// one in use, so a gain of 0.1 plays at 0.25 and a gain of 9 at 4.
TEST(SoundConfig, ValuesOutsideTheirRangesAreClamped) {
    OfflineEngine t;
    // This object and the engine's own settings share one store within the process, so a value set
    // here is visible to the next reloadConfig().
    QSettings s;
    s.setValue(QStringLiteral("audio/master_volume"), 1.7);
    s.setValue(QStringLiteral("audio/event/alert/gain"), 0.1);
    s.setValue(QStringLiteral("audio/event/order_fill/gain"), 9);
    s.setValue(QStringLiteral("audio/category/order/volume"), -1);
    s.setValue(QStringLiteral("audio/market_ticker_volume"), 3);
    t->reloadConfig();
    EXPECT_FLOAT_EQ(t->probeForTest().masterVolume, 1.0f);
    EXPECT_FLOAT_EQ(t->effectiveCueGain(SoundEngine::AlertTriggered), 0.25f);
    // The category volume is raised from the stored -1 to 1 so that the product shows the clamped
    // cue gain by itself.
    s.setValue(QStringLiteral("audio/category/order/volume"), 1);
    t->reloadConfig();
    EXPECT_FLOAT_EQ(t->effectiveCueGain(SoundEngine::OrderFilled), 4.0f);
    s.setValue(QStringLiteral("audio/master_volume"), -2);
    t->reloadConfig();
    EXPECT_FLOAT_EQ(t->probeForTest().masterVolume, 0.0f);

    s.setValue(QStringLiteral("audio/category/order/volume"), 0.5);
    s.setValue(QStringLiteral("audio/event/order_fill/gain"), 2.0);
    t->reloadConfig();
    // The effective gain is cue gain times category volume, 2.0 * 0.5 = 1.0. The master volume is
    // 0 at this point, so it plainly has no part in the product.
    EXPECT_NEAR(t->effectiveCueGain(SoundEngine::OrderFilled), 1.0f, 1e-4);
    // The setter clamps before it stores, 7 becoming 4, and works without a reload: 4 * 0.5 = 2.
    t->setCueGain(SoundEngine::OrderFilled, 7.0f);
    EXPECT_FLOAT_EQ(QSettings().value(QStringLiteral("audio/event/order_fill/gain")).toFloat(), 4.0f);
    EXPECT_FLOAT_EQ(t->effectiveCueGain(SoundEngine::OrderFilled), 2.0f);
    // A number that stands for no event gets gain 0, so callers need not check the range first.
    EXPECT_FLOAT_EQ(t->effectiveCueGain(SoundEngine::Event(50)), 0.0f);
}

// The [audio] section as a trader leaves it after editing the file by hand: a level that is no
// figure is the level's default, never 0 (silence), and a switch written in words reads as meant.
TEST(SoundConfig, AHandWrittenSoundSectionReadsAsWritten) {
    // Backslashes in the file separate key parts, so category\order\volume is
    // audio/category/order/volume. An unquoted comma makes QSettings read a list, which is no
    // figure. Junk falls back to the default while a figure out of range is clamped: "loud" gives
    // 0.8 but 7 gives 1.0. A bad value spoils itself alone, as the row with volume 0,5 still keeps
    // its gain of 2.0.
    const struct {
        const char* lines;
        float master;
        float fillGain; // the fill cue's gain times its category's volume
        bool muted;
    } rows[] = {
        {"", 0.8f, 1.0f, false},
        {"master_volume= 0.5 ", 0.5f, 1.0f, false},
        {"master_volume=0,5", 0.8f, 1.0f, false},
        {"master_volume=50%", 0.8f, 1.0f, false},
        {"master_volume=loud", 0.8f, 1.0f, false},
        {"master_volume=7", 1.0f, 1.0f, false},
        {"category\\order\\volume=0,5\nevent\\order_fill\\gain=2.0", 0.8f, 2.0f, false},
        {"category\\order\\volume=0.5\nevent\\order_fill\\gain=double", 0.8f, 0.5f, false},
        {"category\\order\\enabled=off", 0.8f, 0.0f, false},
        {"category\\order\\enabled=maybe", 0.8f, 1.0f, false},
        {"enabled=off", 0.8f, 1.0f, true},
        {"enabled=No", 0.8f, 1.0f, true},
        {"enabled=yes", 0.8f, 1.0f, false},
    };
    for (const auto& row : rows) {
        // A new engine for each row keeps a value loaded for one row from standing in for a
        // default in the next.
        OfflineEngine t;
        testkit::writeSettingsText("[audio]\n" + QByteArray(row.lines) + "\n");
        t->reloadConfig();
        EXPECT_FLOAT_EQ(t->probeForTest().masterVolume, row.master) << row.lines;
        EXPECT_FLOAT_EQ(t->effectiveCueGain(SoundEngine::OrderFilled), row.fillGain) << row.lines;
        // The top switch shows up as muted and leaves the cue's gain untouched, whereas a category
        // switched off brings the gain to 0.
        EXPECT_EQ(t->muted(), row.muted) << row.lines;
    }
}

// A pick is removed when its file name is a retired one for that same event. Case matters, the
// path may be relative, and a retired fill name chosen for the alert stays.
TEST(SoundConfig, RetiredFilePicksAreRemovedOnLoad) {
    OfflineEngine t;
    const struct {
        const char* key;
        const char* stored;
        bool removed;
    } rows[] = {
        {"order_fill", "/old/app/sfx/pro-trade-fill.wav", true},
        {"order_fill", "sfx/order-filled.mp3", true},
        {"order_fill", "/home/me/sounds/my-fill.wav", false},
        {"order_fill", "/x/SFX/PRO-TRADE-FILL.WAV", false},
        {"flatten", "/a/sfx/trade-flatten.wav", true},
        {"order_cancel", "/a/sfx/pro-trade-cancel.wav", true},
        {"alert", "/a/sfx/pro-trade-fill.wav", false},
    };
    QSettings s;
    for (const auto& r : rows) {
        const QString key = QStringLiteral("audio/event/%1/file").arg(QLatin1String(r.key));
        s.setValue(key, QString::fromLatin1(r.stored));
        t->reloadConfig();
        // The key itself must be gone from the settings, not merely ignored by the engine, so the
        // store is read afresh.
        EXPECT_EQ(!QSettings().contains(key), r.removed) << r.key << " " << r.stored;
        // Clears a pick that was rightly kept, so that the following rows load with their own pick
        // alone.
        s.remove(key);
    }
}

// The order is user pick, sound folder, shipped palette, hosted pack, built-in tone, silence. All
// file tiers are filled at the start and removed from the top down, so each lookup must fall to
// the next one.
TEST(SoundConfig, TiersFollowFilesAsTheyComeAndGo) {
    OfflineEngine t;
    const QByteArray wav = sineToneWav(700, 0.1, 100, 44100);
    ResourceFile palette(t, QStringLiteral("sfx/trade-fill-anime.wav"), wav);
    const QString folder = t.sandbox.path(QStringLiteral("folder"));
    const QString hosted = t.sandbox.path(QStringLiteral("hosted"));
    const QString pickPath = t.sandbox.writeFile(QStringLiteral("pick/mine.wav"), wav);
    t.sandbox.writeFile(QStringLiteral("folder/order_fill.wav"), wav);
    t.sandbox.writeFile(QStringLiteral("hosted/order_fill.wav"), wav);
    t.sandbox.writeFile(QStringLiteral("hosted/boot_stage1.wav"), wav);
    QSettings s;
    s.setValue(QStringLiteral("audio/event/order_fill/file"), pickPath);
    s.setValue(QStringLiteral("audio/folder"), folder);
    // The hosted folder is set on the engine directly, before the load, to point at the sandbox.
    t->hostedDir = hosted;
    t->reloadConfig();

    // Starts from a tier no check here expects first, so a lookup that fails to write its result
    // is noticed.
    SoundEngine::SourceTier tier = SoundEngine::Silent;
    EXPECT_EQ(t->cueFilePath(SoundEngine::OrderFilled, &tier), pickPath);
    EXPECT_EQ(tier, SoundEngine::UserPick);
    QFile::remove(pickPath); // tested again at every call
    EXPECT_EQ(t->cueFilePath(SoundEngine::OrderFilled, &tier), folder + QStringLiteral("/order_fill.wav"));
    EXPECT_EQ(tier, SoundEngine::SoundFolder);
    QFile::remove(folder + QStringLiteral("/order_fill.wav"));
    EXPECT_EQ(t->cueFilePath(SoundEngine::OrderFilled, &tier), palette.path());
    EXPECT_EQ(tier, SoundEngine::ShipPalette);
    // The tier argument is optional; a caller that wants just the path leaves it out.
    EXPECT_TRUE(t->cueFilePath(SoundEngine::OrderFilled).endsWith(QLatin1String("trade-fill-anime.wav")));
    QFile::remove(palette.path());
    EXPECT_EQ(t->cueFilePath(SoundEngine::OrderFilled, &tier), hosted + QStringLiteral("/order_fill.wav"));
    EXPECT_EQ(tier, SoundEngine::HostedPack);
    QFile::remove(hosted + QStringLiteral("/order_fill.wav"));
    const QString builtIn = t->cueFilePath(SoundEngine::OrderFilled, &tier);
    EXPECT_EQ(tier, SoundEngine::BuiltIn);
    // The built-in path is composed from the factory folder and the event's key.
    EXPECT_EQ(builtIn, t->probeForTest().factoryDir + QStringLiteral("/order_fill.wav"));

    // No palette file and no tone: hosted or silent.
    EXPECT_EQ(t->cueFilePath(SoundEngine::BootStage1, &tier), hosted + QStringLiteral("/boot_stage1.wav"));
    EXPECT_EQ(tier, SoundEngine::HostedPack);
    QFile::remove(hosted + QStringLiteral("/boot_stage1.wav"));
    // The variable is set to a wrong value on purpose: Silent must be written even when the path
    // comes back empty.
    tier = SoundEngine::UserPick;
    EXPECT_TRUE(t->cueFilePath(SoundEngine::BootStage1, &tier).isEmpty());
    EXPECT_EQ(tier, SoundEngine::Silent);
    // play() reports false when no tier has a source, so a caller can tell that nothing sounded.
    EXPECT_FALSE(t->play(SoundEngine::BootStage1));
    // A tone but no palette file: built-in.
    t->cueFilePath(SoundEngine::PriceCross, &tier);
    EXPECT_EQ(tier, SoundEngine::BuiltIn);
    tier = SoundEngine::UserPick;
    EXPECT_TRUE(t->cueFilePath(SoundEngine::Event(50), &tier).isEmpty());
    EXPECT_EQ(tier, SoundEngine::Silent);
}

TEST(SoundConfig, PaletteNamesOfTheTradeCues) {
    OfflineEngine t;
    const QByteArray wav = sineToneWav(700, 0.1, 100, 44100);
    const struct {
        SoundEngine::Event event;
        const char* file;
    } rows[] = {{SoundEngine::OrderFilled, "trade-fill-anime.wav"},   {SoundEngine::OrderTargetHit, "trade-target-chime.wav"},
                {SoundEngine::OrderPartial, "trade-partial-anime.wav"}, {SoundEngine::OrderStopHit, "trade-stop-anime.wav"},
                {SoundEngine::Flatten, "trade-flatten-anime.wav"},      {SoundEngine::OrderCanceled, "trade-cancel-anime.wav"}};
    // The files are kept in a vector so that all six exist together during the lookups. A cue
    // mapped to another's file would then return the wrong name instead of falling through to a
    // lower tier.
    std::vector<std::unique_ptr<ResourceFile>> files;
    for (const auto& r : rows)
        files.push_back(std::make_unique<ResourceFile>(t, QStringLiteral("sfx/") + QLatin1String(r.file), wav));
    for (const auto& r : rows) {
        SoundEngine::SourceTier tier = SoundEngine::Silent;
        EXPECT_TRUE(t->cueFilePath(r.event, &tier).endsWith(QLatin1String(r.file))) << r.file;
        EXPECT_EQ(tier, SoundEngine::ShipPalette);
    }
}

// A first start on a disk that fills: the cues it could not write whole are written at the next
// start, not left cut short behind a marker that says they are there.
TEST(SoundConfig, FactoryCuesADiskRefusedAreWrittenAtTheNextStart) {
    OfflineEngine t;
    {
        // With files limited to 2048 bytes the click still fits, 44 + 2 * 793 = 1630, but the
        // alert needs 24740. The limit lives in its own block and ends before the next start is
        // played.
        testkit::FileSizeLimit full(2048);
        ASSERT_TRUE(full.set());
        t->ensureFactoryCues();
    }
    const QString folder = t->probeForTest().factoryDir;
    const QString alert = folder + QStringLiteral("/alert.wav");
    // The marker means that the whole set was written, so one refused cue has to hold it back;
    // otherwise the next start would skip the missing ones.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/.v3")));
    EXPECT_FALSE(QFile::exists(alert)) << "a cue the disk cut short stands as written";

    // A second engine in the same sandbox plays the next start and finds the same factory folder.
    auto next = SoundEngine::createOfflineForTest();
    next->ensureFactoryCues();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.v3")));
    EXPECT_EQ(QFileInfo(alert).size(), 44 + 2 * 12348);
}

// Each cue is checked at three levels: the file's header, the decoded samples against the tone
// formula, and the reported duration.
TEST(SoundConfig, FactoryCuesAreWrittenOnceAndDecodeBack) {
    OfflineEngine t;
    t->ensureFactoryCues();
    const QString folder = t->probeForTest().factoryDir;
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sfx-factory"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/.v3")));
    int files = 0;
    for (int i = 0; i < SoundEngine::kEventCount; ++i)
        files += QFile::exists(folder + QLatin1Char('/') + QLatin1String(SoundEngine::eventKey(SoundEngine::Event(i))) +
                               QStringLiteral(".wav"));
    // Fewer than all events have a tone, so the loop runs over the full range and counts the files
    // that exist. BootStage1 is one without.
    EXPECT_EQ(files, 18);

    const struct {
        SoundEngine::Event event;
        int samples;
    } rows[] = {{SoundEngine::UiClick, 793}, {SoundEngine::AlertTriggered, 12348}};
    for (const auto& r : rows) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(SoundEngine::eventKey(r.event)) + QStringLiteral(".wav");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The header takes 44 bytes and a mono sample 2, so the click's file is 1630 bytes.
        EXPECT_EQ(bytes.size(), 44 + 2 * r.samples);
        EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
        // The RIFF size field leaves out its own first 8 bytes: 1630 - 8 = 1622, the same as 2 *
        // 793 + 36. The sample rate stands at offset 24.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(2 * r.samples + 36));
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 44100u);
        int rate = 0;
        const std::vector<float> decoded = SoundEngine::decodeMonoFloat(path, &rate);
        EXPECT_EQ(rate, 44100);
        // This has to stop the test on a mismatch, because the loop below indexes the decoded
        // samples up to the expected count.
        ASSERT_EQ(int(decoded.size()), r.samples);
        // The decoder's floats are the stored samples over 32768.
        const EventSpec* spec = eventSpec(int(r.event));
        double phase = 0;
        double worst = 0;
        for (int j = 0; j < r.samples; ++j) {
            const double p = double(j) / r.samples;
            // A cue without a second frequency keeps its first, so the sweep below becomes a
            // steady pitch.
            const double f2 = spec->toneHz2 > 0 ? spec->toneHz2 : spec->toneHz1;
            // The phase is summed step by step, since the frequency changes along the cue;
            // multiplying the current frequency by the time would bend the sweep. The step comes
            // before the sine, so sample 0 already has a phase.
            phase += 2 * M_PI * (spec->toneHz1 + (f2 - spec->toneHz1) * p) / 44100.0;
            // The attack rises over 352.8 samples, 8 ms at 44100 Hz, so sample 0 is exactly 0. The
            // decay ends near exp(-2.2) = 0.11 of the peak, and 0.55 leaves headroom. The cast
            // cuts toward zero.
            const int expected = int(std::min(j / 352.8, 1.0) * std::sin(phase) * std::exp(-2.2 * p) * 0.55 * 32767.0);
            worst = std::max(worst, std::abs(double(decoded[size_t(j)]) * 32768.0 - expected));
        }
        // Leaves room for one step of the 16-bit scale, plus a little for float error.
        EXPECT_LT(worst, 1.01) << SoundEngine::eventKey(r.event);
        EXPECT_NEAR(SoundEngine::fileDurationSecs(path), r.samples / 44100.0, 1e-6);
    }

    // The marker makes it once per installation: a deleted cue is not brought back.
    QFile::remove(folder + QStringLiteral("/ui_click.wav"));
    // The new engine sees the marker and skips the writing, even though one file is gone.
    auto again = SoundEngine::createOfflineForTest();
    again->ensureFactoryCues();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ui_click.wav")));
    SoundEngine::SourceTier tier = SoundEngine::Silent;
    EXPECT_EQ(again->cueFilePath(SoundEngine::UiClick, &tier), folder + QStringLiteral("/ui_click.wav"));
    EXPECT_EQ(tier, SoundEngine::BuiltIn) << "the path is still named, and fails to play";
}

// The settings ask for both sounds, yet the first load just takes them in; from the second load on
// the same settings start and stop them at once.
TEST(SoundConfig, TheFirstLoadStartsNeitherTickerNorBed) {
    OfflineEngine t;
    QSettings s;
    s.setValue(QStringLiteral("audio/market_ticker"), true);
    s.setValue(QStringLiteral("audio/ambient/enabled"), true);
    s.setValue(QStringLiteral("audio/ambient/file"), t.writeTone(QStringLiteral("bed.wav"), 200, 0.2, 1000));
    t->reloadConfig();
    EXPECT_FALSE(t->marketTickerRunning());
    EXPECT_FALSE(t->ambientRunning()) << "the bed waits 6.5 s after the first load";
    // Nothing in the settings changed, so being a later load is what starts them.
    t->reloadConfig();
    EXPECT_TRUE(t->marketTickerRunning());
    EXPECT_TRUE(t->ambientRunning());

    // A changed bed file restarts the bed; the same file leaves it undisturbed.
    const float before = t->probeForTest().ambientVolume;
    t->reloadConfig();
    EXPECT_TRUE(t->ambientRunning());
    EXPECT_FLOAT_EQ(t->probeForTest().ambientVolume, before);
    s.setValue(QStringLiteral("audio/ambient/file"), t.writeTone(QStringLiteral("bed2.wav"), 300, 0.2, 1000));
    t->reloadConfig();
    EXPECT_TRUE(t->ambientRunning());
    s.setValue(QStringLiteral("audio/market_ticker"), false);
    s.setValue(QStringLiteral("audio/ambient/enabled"), false);
    // Clearing the wishes must also stop what is already running, not just prevent the next start.
    t->reloadConfig();
    EXPECT_FALSE(t->marketTickerRunning());
    EXPECT_FALSE(t->ambientRunning());
}

TEST(SoundConfig, InterfaceClicksSwitchTogether) {
    OfflineEngine t;
    t->setUiClicksEnabled(false);
    // The call concerns clicks in general, but the tab's own switch is checked, which shows that
    // the whole group is written.
    EXPECT_FALSE(QSettings().value(QStringLiteral("audio/event/ui_tab/enabled")).toBool());
    EXPECT_FALSE(t->uiClicksEnabled());
    // After a load the answer comes from the stored switches, so this proves that the choice
    // survives.
    t->reloadConfig();
    EXPECT_FALSE(t->uiClicksEnabled());
    // Taken while the clicks are off, so that the one added request below comes from switching
    // them on.
    const int clicks = t->requestCount(SoundEngine::UiClick);
    t->setUiClicksEnabled(true);
    EXPECT_TRUE(t->uiClicksEnabled());
    EXPECT_EQ(t->requestCount(SoundEngine::UiClick), clicks + 1) << "switching on confirms with a click";
}

// The switch is turned both ways and read back from the settings each time, so a stored value left
// from before cannot pass for a write.
TEST(SoundConfig, TheToneTierPersistsTheSoundSwitch) {
    OfflineEngine t;
    SoundManager::instance().setEnabled(false);
    EXPECT_FALSE(QSettings().value(QStringLiteral("audio/enabled")).toBool());
    SoundManager::instance().setEnabled(true);
    EXPECT_TRUE(QSettings().value(QStringLiteral("audio/enabled")).toBool());
    EXPECT_FALSE(SoundManager::instance().play(SoundManager::Alert));
    // With the key removed, the load has to write it back itself, so the setting exists even if
    // nobody ever touched the switch.
    QSettings().remove(QStringLiteral("audio/enabled"));
    t->reloadConfig();
    EXPECT_TRUE(QSettings().contains(QStringLiteral("audio/enabled"))) << "written by the first load";
}
