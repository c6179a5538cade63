// The language model's engine over real pipes to the scripted helper: the generate payload, ids
// that are written at once (before the ready frame too), replies by id, the 8 MiB payload limit to
// the byte, error frames, the refusal after a model that would not load until a restart, the
// stop frame, and where the model file comes from.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include "LlmKit.h"
#include "Sandbox.h"
#include "voice/LlmEngine.h"
#include "voice/LlmModelSync.h"

using namespace quorvane;
using llmkit::waitFor;

TEST(LlmEngine, GeneratePayloadIsThreeCountedStrings) {
    // Each string goes out as a 32-bit little-endian byte count followed by its text, so three
    // empty strings come to 3 × 4 = 12 zero bytes.
    EXPECT_EQ(LlmEngine::generatePayload(QString(), QString(), QString()), QByteArray(12, '\0'));
    const QByteArray p = LlmEngine::generatePayload(QStringLiteral("sys"), QStringLiteral("é"), QStringLiteral("g"));
    // Eighteen bytes: the first count sits at 0 and its text at 4, the second count at 4 + 3 = 7
    // and its text at 11, the third count at 13 and its one byte at 17.
    ASSERT_EQ(p.size(), 4 + 3 + 4 + 2 + 4 + 1);
    EXPECT_EQ(qFromLittleEndian<quint32>(p.constData()), 3u);
    EXPECT_EQ(p.mid(4, 3), "sys");
    EXPECT_EQ(qFromLittleEndian<quint32>(p.constData() + 7), 2u) << "UTF-8 bytes, not characters";
    EXPECT_EQ(p.mid(11, 2), QStringLiteral("é").toUtf8());
}

TEST(LlmEngine, RequestsGoOutAtOnceAndRepliesComeBackById) {
    llmkit::Peer peer;
    LlmEngine engine;
    // The first piece ends in a blank because the final text is the pieces joined as they are: "ES
    // " and "is up" give "ES is up". The delayed ready frame leaves time for both requests to be
    // written before it.
    peer.use(engine, {"pieces\tES \tis up", "final\tsecond"}, {"--ready-after", "300"});
    QSignalSpy partials(&engine, &LlmEngine::partial);
    QSignalSpy finals(&engine, &LlmEngine::finalText);
    QSignalSpy ready(&engine, &LlmEngine::ready);
    EXPECT_EQ(engine.generate(QString(), QString(), QString()), 1u);
    EXPECT_EQ(engine.generate(QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("g")), 2u);
    // Has to be read before the event loop runs again, since the wait below is what lets the ready
    // frame in.
    EXPECT_FALSE(engine.helperReady()) << "both were written before the model loaded";
    ASSERT_TRUE(waitFor([&] { return finals.size() == 2; }));
    EXPECT_EQ(ready.size(), 1);
    ASSERT_EQ(partials.size(), 2);
    EXPECT_EQ(partials.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(partials.at(1).at(1).toString(), "is up") << "each partial is the next piece";
    EXPECT_EQ(finals.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(finals.at(0).at(1).toString(), "ES is up");
    EXPECT_EQ(finals.at(1).at(0).toUInt(), 2u);
    const QStringList trace = peer.traceLines();
    // Each request's header line gives frame type, id and payload length, and the next header
    // comes three lines later, at index 4. The second payload is 12 bytes of counts plus one byte
    // for each of "s", "u" and "g", hence 15.
    ASSERT_GE(trace.size(), 6);
    EXPECT_EQ(trace.at(0), "start");
    EXPECT_EQ(trace.at(1), "1 1 12") << "an empty generate is 12 bytes of counts";
    EXPECT_EQ(trace.at(2), "  strings 0 0 0");
    EXPECT_EQ(trace.at(4), "1 2 15");
    EXPECT_EQ(trace.count("start"), 1) << "one helper for both";

    // A partial for an id that is not the latest is still reported with its id.
    engine.feedHelperBytesForTest(helperframe::encode(LlmEngine::kMagic, LlmEngine::Partial, 1, "late"));
    EXPECT_EQ(partials.last().at(0).toUInt(), 1u);

    QSignalSpy died(&engine, &LlmEngine::failed);
    engine.shutdown();
    // The trace is read only after the helper has gone, so its line for the stop frame (type 3, id
    // 0, no payload) is already written.
    ASSERT_TRUE(engine.waitForHelperExitForTest(3000));
    EXPECT_TRUE(peer.traceLines().contains("3 0 0")) << "a stop frame";
}

TEST(LlmEngine, EightMebibytesToTheByte) {
    // 8388608 is 8 × 1024 × 1024. With extra 0 the payload is exactly at the limit and arrives
    // whole; with 1 it is a single byte over and no final text may come out.
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        llmkit::Peer peer;
        LlmEngine engine;
        peer.use(engine, {QStringLiteral("big\t%1").arg(8388608 + extra)});
        QSignalSpy finals(&engine, &LlmEngine::finalText);
        QSignalSpy failed(&engine, &LlmEngine::failed);
        ASSERT_NE(engine.generate(QString(), QString(), QString()), 0u);
        // Either signal ends the wait, so a wrong outcome shows up in the checks below and not as
        // a timeout.
        ASSERT_TRUE(waitFor([&] { return !finals.isEmpty() || !failed.isEmpty(); }, 10000));
        if (extra == 0) {
            ASSERT_EQ(finals.size(), 1);
            EXPECT_EQ(finals.at(0).at(1).toString().size(), 8388608);
        } else {
            EXPECT_TRUE(finals.isEmpty());
            EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("LLM helper exited")) << "the stream is reset and "
                                                                                          "the helper killed";
        }
    }
}

TEST(LlmEngine, AnErrorFrameKeepsTheHelperAndExitTwoRefusesUntilRestart) {
    llmkit::Peer peer;
    LlmEngine engine;
    // Replies are used in order, one a request: the first generate gets the error, the second the
    // final text.
    peer.use(engine, {"error\tcontext overflow", "final\tafter the error"});
    QSignalSpy failed(&engine, &LlmEngine::failed);
    QSignalSpy finals(&engine, &LlmEngine::finalText);
    engine.generate(QString(), QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "context overflow");
    // An error frame fails its own request only; the lasting refusal is kept for a helper that
    // exits with code 2.
    EXPECT_FALSE(engine.failedHard());
    EXPECT_EQ(engine.generate(QString(), QString(), QString()), 2u) << "the helper keeps running";
    ASSERT_TRUE(waitFor([&] { return !finals.isEmpty(); }));
    EXPECT_EQ(finals.at(0).at(1).toString(), "after the error");
    engine.shutdown();
    engine.waitForHelperExitForTest(3000);

    llmkit::Peer broken;
    LlmEngine hard;
    broken.use(hard, {}, {"--exit-at-start", "2"});
    QSignalSpy hardFailed(&hard, &LlmEngine::failed);
    // The exit is learnt through the event loop, which has not run yet, so this request still gets
    // an id.
    ASSERT_NE(hard.generate(QString(), QString(), QString()), 0u) << "sent to a helper that is starting";
    ASSERT_TRUE(waitFor([&] { return !hardFailed.isEmpty(); }));
    EXPECT_EQ(hardFailed.at(0).at(0).toString(), "LLM helper exited (code 2)");
    EXPECT_TRUE(hard.failedHard());
    // A refused request returns 0 and uses up no id, which is why the first one after the restart
    // is 2 and not 3.
    EXPECT_EQ(hard.generate(QString(), QString(), QString()), 0u) << "refused: LLM model failed to load";
    QString reason;
    EXPECT_FALSE(hard.ensureHelper(&reason));
    EXPECT_EQ(reason, "LLM model failed to load");
    hard.warmUp();
    EXPECT_EQ(broken.traceLines().count("start"), 0) << "never started again";
    hard.restart();
    EXPECT_FALSE(hard.failedHard());
    // Set before the next generate: the options given earlier still hold the exit at start, and a
    // helper launched with them would fail again.
    broken.use(hard, {"final\tloaded now"});
    QSignalSpy finals2(&hard, &LlmEngine::finalText);
    EXPECT_EQ(hard.generate(QString(), QString(), QString()), 2u) << "ids keep counting after a restart";
    ASSERT_TRUE(waitFor([&] { return !finals2.isEmpty(); }));
    EXPECT_EQ(finals2.at(0).at(1).toString(), "loaded now");
}

TEST(LlmEngine, WithoutAHelperTheReasonNamesItsPath) {
    QString reason;
    // Needs a machine with no helper installed at helperPath(), as no scripted one is set here.
    EXPECT_FALSE(LlmEngine::runtimeAvailable(&reason));
    EXPECT_EQ(reason, QStringLiteral("LLM helper not found at %1").arg(LlmEngine::helperPath()));
    LlmEngine engine;
    EXPECT_EQ(engine.generate(QString(), QString(), QString()), 0u);
    engine.warmUp(); // logs and does nothing
    EXPECT_EQ(engine.helperProcessForTest(), nullptr);
}

TEST(LlmEngine, WhereTheModelFileComesFrom) {
    EXPECT_EQ(LlmEngine::firstNonTempGguf({".tmp-1781611404286.gguf", "qwen3.gguf"}), "qwen3.gguf");
    EXPECT_EQ(LlmEngine::firstNonTempGguf({".tmp-1.gguf"}), "");
    EXPECT_EQ(LlmEngine::firstNonTempGguf({"model-a.gguf", "model-b.gguf"}), "model-a.gguf");

    testkit::Sandbox sandbox;
    // The sources are tried from weakest to strongest: download folder, setting, environment
    // variable. Earlier ones stay in place as the next is added, so each result also shows which
    // one wins.
    EXPECT_TRUE(LlmEngine::resolveModelPath().isEmpty());
    // The download's folder: the file its install recorded, never another one beside it.
    const QString hosted = LlmModelSync::hostedModelDir();
    QDir().mkpath(hosted);
    for (const char* name : {"a-old.gguf", "b-new.gguf", ".tmp-5.gguf"})
        QFile(hosted + '/' + name).open(QIODevice::WriteOnly);
    EXPECT_EQ(LlmEngine::resolveModelPath(), hosted + "/a-old.gguf") << "without a record: the first visible one";
    QFile record(hosted + "/.synced-file");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("b-new.gguf");
    // Closing flushes the buffered name to disk; without it the lookup could read an empty record.
    record.close();
    EXPECT_EQ(LlmEngine::resolveModelPath(), hosted + "/b-new.gguf");
    // a-old.gguf is still in the folder, so an empty result shows there is no fallback to the
    // first visible file once a record exists.
    QFile::remove(hosted + "/b-new.gguf");
    EXPECT_TRUE(LlmEngine::resolveModelPath().isEmpty()) << "the recorded file gone: nothing else is loaded";

    const QString own = sandbox.writeFile("mine.gguf", "x");
    QSettings().setValue("voice/llm_model_path", own);
    EXPECT_EQ(LlmEngine::resolveModelPath(), own);
    // The setting still points to an existing file here, yet a variable naming a missing one gives
    // an empty path.
    sandbox.setEnv("QUORVANE_LLM_MODEL", sandbox.path("missing.gguf").toUtf8());
    EXPECT_TRUE(LlmEngine::resolveModelPath().isEmpty()) << "the variable alone decides when it is set";
    sandbox.setEnv("QUORVANE_LLM_MODEL", own.toUtf8());
    EXPECT_EQ(LlmEngine::resolveModelPath(), own);
}
