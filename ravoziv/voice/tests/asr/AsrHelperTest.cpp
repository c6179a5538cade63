// The project's own recogniser, pocketsphinx with its US English model, through the engine: a
// recording fed as the microphone's float chunks comes back as its words; a folder of another
// layout gets an error frame that names what it holds.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "AsrKit.h"
#include "voice/AsrEngine.h"

using namespace quorvane;
using namespace quorvane::asrkit;

#if defined(QUORVANE_ASR_HELPER) && defined(QUORVANE_ASR_RECORDING)

TEST(AsrHelper, DecodesARecordingFedAsMicrophoneChunks) {
    ASSERT_TRUE(AsrEngine::modelFolderValid(QStringLiteral(QUORVANE_ASR_MODEL))) << "the build lays the model out";
    AsrEngine engine;
    engine.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, QStringLiteral(QUORVANE_ASR_MODEL));
    engine.setHotwords({"go", "forward", "quorvane"});
    QSignalSpy partial(&engine, &AsrEngine::partialTranscript);
    QSignalSpy final(&engine, &AsrEngine::finalTranscript);
    ASSERT_TRUE(engine.warmUp());
    ASSERT_TRUE(waitFor([&] { return engine.helperReady(); }, 60000)) << "the model loads";

    QFile raw(QStringLiteral(QUORVANE_ASR_RECORDING)); // 16 kHz, 16-bit, mono
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray pcm16 = raw.readAll();
    ASSERT_TRUE(engine.beginUtterance());
    const auto* s16 = reinterpret_cast<const qint16*>(pcm16.constData());
    const qsizetype samples = pcm16.size() / 2;
    for (qsizetype at = 0; at < samples; at += 1600) {
        const qsizetype n = std::min<qsizetype>(1600, samples - at);
        QByteArray chunk(n * 4, Qt::Uninitialized);
        auto* f = reinterpret_cast<float*>(chunk.data());
        for (qsizetype i = 0; i < n; ++i)
            f[i] = float(s16[at + i]) / 32768.0f;
        engine.pushPcm(chunk);
    }
    engine.endUtterance();
    ASSERT_TRUE(waitFor([&] { return final.size() == 1; }, 60000));
    EXPECT_EQ(final.at(0).at(0).toString(), "go forward ten meters");
    EXPECT_GE(partial.size(), 1) << "interim words while the audio arrives";

    // An utterance without audio is answered too, so nothing waits on it.
    ASSERT_TRUE(engine.beginUtterance());
    engine.endUtterance();
    ASSERT_TRUE(waitFor([&] { return final.size() == 2; }, 20000));
    EXPECT_EQ(final.at(1).at(0).toString(), "");
}

// Words no pronouncing dictionary holds (the names of quant and indicator panels) are said by the
// speech synthesiser in the recogniser's phones: no phrase of the table is left out.
TEST(AsrHelper, EveryWordOfTheTableIsPronounced) {
    QTemporaryDir dir;
    QFile words(dir.filePath("asr-hotwords.txt"));
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("open cointegration\nperiodogram\nclassifier\nalerter\nichimoku cloud\ndonchian channel\nderibit\n"
                "capex\ncusum\nviterbi\nisometric\nperps\n");
    words.close();
    QProcess helper;
    helper.start(QStringLiteral(QUORVANE_ASR_HELPER),
                 {"--model-dir", QStringLiteral(QUORVANE_ASR_MODEL), "--hotwords-file", words.fileName()});
    ASSERT_TRUE(helper.waitForStarted(20000));
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += helper.readAllStandardError();
        return said.contains("words of free speech");
    }, 60000)) << said.toStdString();
    helper.closeWriteChannel(); // the end of input ends it
    EXPECT_TRUE(helper.waitForFinished(20000));
    EXPECT_TRUE(said.contains("12 phrases in the command search, 0 left out")) << said.toStdString();
}

TEST(AsrHelper, AnotherLayoutGetsAnErrorFrameNamingIt) {
    QTemporaryDir dir;
    const QString sherpa = dir.filePath("sherpa");
    QDir().mkpath(sherpa);
    for (const char* name : {"tokens.txt", "encoder.onnx", "decoder.onnx", "joiner.onnx"}) {
        QFile f(sherpa + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(AsrEngine::modelFolderValid(sherpa)) << "the resolver accepts the streaming layout";
    AsrEngine engine;
    engine.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, sherpa);
    QSignalSpy failed(&engine, &AsrEngine::failed);
    ASSERT_TRUE(engine.warmUp());
    ASSERT_TRUE(waitFor([&] { return engine.failedHard(); }, 20000));
    EXPECT_TRUE(engine.lastError().contains("sherpa-onnx streaming model")) << engine.lastError().toStdString();
    EXPECT_TRUE(engine.lastError().contains(sherpa));
    EXPECT_FALSE(engine.beginUtterance());
}

#endif
