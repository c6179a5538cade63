// The stand-in's hosted cue pack and "de" voice pack, fetched by the terminal's own sync and
// pack manager over loopback; the hosted voice model and yesterday's call card.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "Sandbox.h"
#include "StandinServer.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SfxSync.h"
#include "voice/AsrModelSync.h"
#include "voice/VoiceModelSync.h"
#include "voicedesk/VeylorYesterdayCard.h"
#include "voice/VoicePackManager.h"
#include "voice/voicepacks.h"

using namespace quorvane;
using namespace quorvane::standin;

TEST(StandinSound, TheHostedPackAndTheGermanVoicePackInstall) {
    testkit::Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());

    // Files left from an earlier run would satisfy the existence checks below, so the folder is
    // emptied before the sync starts.
    QDir(SfxSync::hostedDir()).removeRecursively();
    SfxSync sync;
    QSignalSpy updated(&sync, &SfxSync::packUpdated);
    sync.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.running(); }, 20000));
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0][0].toInt(), 4);
    for (const char* key : {"order_fill", "connect", "drill_start", "regime_flip"})
        EXPECT_TRUE(QFile::exists(SfxSync::hostedDir() + QStringLiteral("/%1.wav").arg(QLatin1String(key)))) << key;

    voicepacks::Manager& manager = voicepacks::Manager::instance();
    // The manager is a process-wide singleton, so its state is reset here and again at the end.
    // The pack folder and the remembered availability of "de" are cleared as well, which makes
    // ensure() start from nothing.
    manager.resetForTest();
    QDir(voicepacks::packRoot()).removeRecursively();
    voicepacks::forgetAvailability(QStringLiteral("de"));
    QSignalSpy ready(&manager, &voicepacks::Manager::packReady);
    QSignalSpy failed(&manager, &voicepacks::Manager::packFailed);
    manager.ensure(QStringLiteral("de"));
    // Waiting for either signal lets a failed install end the wait at once, and the next check
    // then prints the reason instead of a bare timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() + failed.size() > 0; }, 20000));
    ASSERT_EQ(failed.size(), 0) << failed.value(0).value(1).toString().toStdString();
    EXPECT_EQ(ready[0][0].toString(), QStringLiteral("de"));
    EXPECT_EQ(QDir(voicepacks::packRoot()).entryList({QStringLiteral("de_*.mp3")}, QDir::Files).size(), 3);
    EXPECT_TRUE(voicepacks::clipsAvailable(QStringLiteral("de")));
    manager.resetForTest();
}

TEST(StandinSound, TheHostedVoiceModelInstallsAndYesterdaysCardArrives) {
    testkit::Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    sandbox.setEnv("QUORVANE_SQUAWK_MODEL_DIR", QByteArray());

    VoiceModelSync sync;
    QSignalSpy ready(&sync, &VoiceModelSync::modelReady);
    QSignalSpy failed(&sync, &VoiceModelSync::error);
    sync.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.inProgress(); }, 60000));
    ASSERT_EQ(failed.size(), 0) << failed.value(0).value(0).toString().toStdString();
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(NeuralTtsVoice::resolveModelDir(), VoiceModelSync::syncedLibrittsDir());
    // The expected size is exactly 100 MiB (100 × 1024 × 1024 bytes), so a truncated download
    // fails here even though the file exists.
    EXPECT_EQ(QFileInfo(VoiceModelSync::syncedLibrittsDir() + QStringLiteral("/en_US-libritts-high.onnx")).size(),
              104857600);
    // The same object and spies are used for a second run, so the counts add up: one modelReady
    // from the first run and one from this run make 2.
    sync.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.inProgress(); }, 20000));
    EXPECT_EQ(ready.size(), 2) << "up to date: nothing fetched again";

    // The recogniser's model is the bundled one: the service hosts none and the sync keeps what is there.
    AsrModelSync asr;
    // Neither signal is expected, so the wait has to rest on running(); waiting on a spy would
    // only time out.
    QSignalSpy asrReady(&asr, &AsrModelSync::modelReady);
    QSignalSpy asrFailed(&asr, &AsrModelSync::error);
    asr.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asr.running(); }, 20000));
    EXPECT_EQ(asrReady.size(), 0);
    EXPECT_EQ(asrFailed.size(), 0) << "a 404 manifest is not an error";

    // The setting is written before the card is constructed, and the test starts playback itself
    // with play() further down.
    QSettings().setValue(QStringLiteral("veylor/yesterday_autoplayed"), true);
    VeylorYesterdayCard card;
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.completeForTest() && card.chartLoadedForTest(); }, 20000));
    EXPECT_EQ(card.receiptForTest().symbol, QStringLiteral("ES"));
    EXPECT_TRUE(card.receiptForTest().held);
    card.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.cachedAudioForTest().isEmpty(); }, 20000));
    // Only the end of the path is compared, because the cache folder in front of it depends on the
    // environment.
    EXPECT_TRUE(card.cachedAudioForTest().endsWith(QStringLiteral("/veylor-yesterday/2026-12-17.mp3")));
}
