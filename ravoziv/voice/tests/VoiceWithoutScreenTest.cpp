// The voice layer on a platform without a screen, as every test and harness runs it: it decides
// as on a trader's screen (the helper programs start, the voices offer themselves); only the
// sound device stays shut, as on a machine without one.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "voice/AsrEngine.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/LlmEngine.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"

using namespace quorvane;

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(VoiceWithoutScreen, TheRecogniserStartsItsHelper) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ASSERT_FALSE(qEnvironmentVariableIsSet("QUORVANE_SILENT"));
    EXPECT_FALSE(SoundEngine::headlessAudioSilenced());
    EXPECT_TRUE(SoundEngine::soundDeviceWithheld());
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("model"));
    ASSERT_TRUE(QDir().mkpath(model));
    AsrEngine engine;
    engine.setHelperForTest(QStringLiteral(QUORVANE_FAKE_ASR_HELPER),
                            {QStringLiteral("--script"), QStringLiteral("normal")}, model);
    ASSERT_TRUE(engine.warmUp());
    ASSERT_NE(engine.helperProcessForTest(), nullptr);
    EXPECT_TRUE(waitFor([&] { return engine.helperReady(); }, 60000)) << "the helper started and said it is ready";
}

// Where a voice or helper is not there, the reason is the machine's (no program, no model),
// never the platform's.
TEST(VoiceWithoutScreen, NoVoiceOrHelperIsRefusedForWantOfAScreen) {
    NeuralTtsVoice neural;
    ConcatTtsVoice clips;
    const struct {
        const char* what;
        std::function<bool(QString*)> available;
    } rows[] = {
        {"recogniser", [](QString* why) { return AsrEngine::runtimeAvailable(why); }},
        {"language model", [](QString* why) { return LlmEngine::runtimeAvailable(why); }},
        {"speech voice", [&](QString* why) { return neural.available(why); }},
        {"clip voice", [&](QString* why) { return clips.available(why); }},
    };
    for (const auto& row : rows) {
        QString why;
        const bool available = row.available(&why);
        EXPECT_FALSE(why.contains(QLatin1String("headless"))) << row.what << ": " << why.toStdString();
        if (!available)
            EXPECT_FALSE(why.isEmpty()) << row.what;
    }
    EXPECT_TRUE(clips.available(nullptr)) << "the clip voice needs no program";
}
