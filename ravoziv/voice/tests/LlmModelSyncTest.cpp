// The language model's sync against the kit's HTTP service, with sparse files for bodies: the
// size floor to the byte, the file a manifest may name, leftovers of an interrupted download
// swept, a digest that differs, a stall and a body past its ceiling (each said with its reason), a
// model folder that cannot be written, the installed name recorded and
// the earlier model removed, an up-to-date model kept without a download, and no request at all
// while the assistant is off or a capture runs.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "FileSizeLimit.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "services/StreamSha256.h"
#include "voice/LlmEngine.h"
#include "voice/LlmModelSync.h"

using namespace quorvane;

namespace {

// A file of zeros that takes no room on the disk until something is written to it.
QString sparseFile(const testkit::Sandbox& box, const QString& name, qint64 size) {
    const QString path = box.path(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_TRUE(f.resize(size));
    return path;
}

QString digestOfFile(const QString& path) {
    QFile f(path);
    StreamSha256 hash;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    while (!f.atEnd())
        hash.add(f.read(4 * 1048576));
    return hash.hex();
}

QByteArray llmManifest(const QString& file, const QString& sha, qint64 bytes) {
    return QJsonDocument(QJsonObject{{"file", file}, {"sha256", sha.toUpper()}, {"bytes", double(bytes)}}).toJson();
}

struct LlmRig {
    testkit::Sandbox box;
    testkit::HttpService http;
    LlmRig() {
        EXPECT_TRUE(http.start());
        box.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
        box.setEnv("QUORVANE_CAPTURE", QByteArray());
        QSettings().setValue("voice/assistant_enabled", true);
        QDir(LlmModelSync::hostedModelDir()).removeRecursively();
    }
    void serve(const QString& file, const QString& sha, qint64 declared, const QString& bodyPath, qint64 stall = -1) {
        http.setReply("/models/llm/manifest.json", testkit::HttpReply::json(llmManifest(file, sha, declared)));
        testkit::HttpReply body;
        body.bodyFile = bodyPath;
        body.stallAfterBytes = stall;
        body.headers = {{"Content-Type", "application/octet-stream"}};
        http.setReply("/models/llm/" + file, body);
    }
    void run(LlmModelSync& sync, int ms = 60000) {
        sync.start();
        QElapsedTimer t;
        t.start();
        while (sync.running() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(sync.running());
    }
    // An earlier model in place, for the cases that must leave it where it is.
    static void placePriorModel() {
        QDir().mkpath(LlmModelSync::hostedModelDir());
        QFile prior(LlmModelSync::hostedModelDir() + "/model.gguf");
        EXPECT_TRUE(prior.open(QIODevice::WriteOnly));
        prior.write("prior");
    }
    static QByteArray installedBytes() {
        QFile kept(LlmModelSync::hostedModelDir() + "/model.gguf");
        return kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
    }
    static QStringList hostedFiles() {
        return QDir(LlmModelSync::hostedModelDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

TEST(LlmModelSync, TheNamesAManifestMayGive) {
    const struct {
        const char* file;
        bool usable;
    } rows[] = {{"model.gguf", true},   {"qwen3-4b.Q4.gguf", true}, {"../model.gguf", false}, {"sub/model.gguf", false},
                {"a\\\\b.gguf", false}, {".hidden.gguf", false},    {"model.bin", false},     {"", false},
                {"..gguf", false},      {"model.gguf/", false},     {"x.GGUF", false}};
    for (const auto& r : rows) {
        const LlmModelSync::Manifest m = LlmModelSync::readManifest(llmManifest(QString::fromUtf8(r.file), "AB", 5));
        EXPECT_EQ(!m.file.isEmpty(), r.usable) << r.file;
        EXPECT_EQ(m.sha256, "ab") << "lower-cased";
    }
    EXPECT_EQ(LlmModelSync::ceilingFor(0), LlmModelSync::kMaxModelBytes);
    EXPECT_EQ(LlmModelSync::ceilingFor(1000), 1100);
    EXPECT_EQ(LlmModelSync::ceilingFor(9000000000LL), LlmModelSync::kMaxModelBytes);

    LlmRig rig;
    for (const char* bad : {"../model.gguf", "sub/model.gguf"}) {
        rig.http.setReply("/models/llm/manifest.json", testkit::HttpReply::json(llmManifest(bad, "ab", 5)));
        LlmModelSync sync;
        rig.run(sync);
    }
    EXPECT_EQ(rig.http.requestCount(), 2) << "only the manifests were asked for";
}

TEST(LlmModelSync, NothingIsAskedWhileTheAssistantIsOffOrACaptureRuns) {
    LlmRig rig;
    QSettings().setValue("voice/assistant_enabled", false);
    LlmModelSync off;
    off.start();
    EXPECT_FALSE(off.running());
    QSettings().setValue("voice/assistant_enabled", true);
    rig.box.setEnv("QUORVANE_CAPTURE", "1");
    LlmModelSync capturing;
    capturing.start();
    EXPECT_FALSE(capturing.running());
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.http.requestCount(), 0);
    // Plain HTTP to another machine is refused before anything is sent.
    rig.box.setEnv("QUORVANE_CAPTURE", QByteArray());
    rig.box.setEnv("QUORVANE_BACKEND_URL", "http://192.0.2.7:9");
    LlmModelSync remote;
    remote.start();
    EXPECT_FALSE(remote.running());
}

TEST(LlmModelSync, TheSizeFloorToTheByteAndTheInstall) {
    LlmRig rig;
    const QString hosted = LlmModelSync::hostedModelDir();
    QDir().mkpath(hosted);
    QFile(hosted + "/.tmp-123.gguf").open(QIODevice::WriteOnly);
    QFile older(hosted + "/older.gguf");
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an earlier model");
    older.close();

    const QString small = sparseFile(rig.box, "small.bin", LlmModelSync::kMinimumModelBytes - 1);
    // Refused for its size before any digest is compared.
    rig.serve("model.gguf", QString(64, QLatin1Char('a')), LlmModelSync::kMinimumModelBytes, small);
    LlmModelSync tooSmall;
    QSignalSpy errors(&tooSmall, &LlmModelSync::error);
    QSignalSpy ready(&tooSmall, &LlmModelSync::modelReady);
    rig.run(tooSmall);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "downloaded model too small (209715199 bytes)");
    EXPECT_EQ(errors.at(0).at(1).value<LlmModelSync::Refusal>(), LlmModelSync::Refusal::TooSmall);
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_EQ(LlmRig::hostedFiles(), QStringList{"older.gguf"}) << "the leftover swept, the refused file gone";

    const QString exact = sparseFile(rig.box, "exact.bin", LlmModelSync::kMinimumModelBytes);
    const QString sha = digestOfFile(exact);
    rig.serve("model.gguf", "00" + sha.mid(2), LlmModelSync::kMinimumModelBytes, exact);
    LlmModelSync mismatch;
    QSignalSpy mismatchErrors(&mismatch, &LlmModelSync::error);
    rig.run(mismatch);
    ASSERT_EQ(mismatchErrors.size(), 1);
    EXPECT_EQ(mismatchErrors.at(0).at(0).toString(),
              QStringLiteral("model sha256 mismatch (got %1, expected %2) — rejected").arg(sha, "00" + sha.mid(2)));
    EXPECT_EQ(mismatchErrors.at(0).at(1).value<LlmModelSync::Refusal>(), LlmModelSync::Refusal::DigestMismatch);
    EXPECT_EQ(LlmRig::hostedFiles(), QStringList{"older.gguf"});

    rig.serve("model.gguf", sha, LlmModelSync::kMinimumModelBytes, exact);
    LlmModelSync kept;
    QSignalSpy keptReady(&kept, &LlmModelSync::modelReady);
    QSignalSpy progress(&kept, &LlmModelSync::progress);
    rig.run(kept);
    ASSERT_EQ(keptReady.size(), 1);
    EXPECT_EQ(keptReady.at(0).at(0).toString(), hosted + "/model.gguf");
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(QFileInfo(hosted + "/model.gguf").size(), LlmModelSync::kMinimumModelBytes);
    EXPECT_EQ(LlmModelSync::readMarker(), sha);
    EXPECT_EQ(LlmModelSync::installedName(), "model.gguf");
    EXPECT_TRUE(LlmModelSync::modelPresent());
    EXPECT_EQ(LlmRig::hostedFiles(), (QStringList{".synced-file", ".synced-sha256", "model.gguf"}))
        << "the earlier model is removed once the new one is in";
    EXPECT_EQ(LlmEngine::resolveModelPath(), hosted + "/model.gguf") << "the engine loads exactly the installed file";

    // Up to date: the marker and the recorded file; nothing is downloaded again.
    const int downloads = int(rig.http.requestsFor("/models/llm/model.gguf").size());
    LlmModelSync again;
    QSignalSpy againReady(&again, &LlmModelSync::modelReady);
    rig.run(again);
    ASSERT_EQ(againReady.size(), 1);
    EXPECT_EQ(againReady.at(0).at(0).toString(), hosted + "/model.gguf");
    EXPECT_EQ(int(rig.http.requestsFor("/models/llm/model.gguf").size()), downloads);
    for (const auto& r : rig.http.requests())
        EXPECT_FALSE(r.hasHeader("authorization")) << "no credentials";
}

TEST(LlmModelSync, AStallOrABodyPastItsCeilingKeepsThePriorModel) {
    LlmRig rig;
    LlmRig::placePriorModel();
    const QString body = sparseFile(rig.box, "body.bin", 8 * 1048576);

    rig.serve("model.gguf", digestOfFile(body), 8 * 1048576, body, 1048576);
    LlmModelSync stalled;
    stalled.setIdleTimeoutForTest(300);
    QSignalSpy errors(&stalled, &LlmModelSync::error);
    QSignalSpy ready(&stalled, &LlmModelSync::modelReady);
    QSignalSpy stallFailed(&stalled, &LlmModelSync::failed);
    rig.run(stalled, 10000);
    EXPECT_TRUE(errors.isEmpty() && ready.isEmpty()) << "a failed download is only logged";
    ASSERT_EQ(stallFailed.size(), 1) << "the stall is said";
    EXPECT_EQ(stallFailed.at(0).at(0).value<LlmModelSync::Failure>(), LlmModelSync::Failure::Stalled);
    EXPECT_EQ(LlmRig::hostedFiles(), QStringList{"model.gguf"}) << "the temporary file goes, the prior model stays";

    rig.serve("model.gguf", digestOfFile(body), 1000, body);
    LlmModelSync oversized;
    QSignalSpy oversizedFailed(&oversized, &LlmModelSync::failed);
    rig.run(oversized, 10000);
    ASSERT_EQ(oversizedFailed.size(), 1);
    EXPECT_EQ(oversizedFailed.at(0).at(0).value<LlmModelSync::Failure>(), LlmModelSync::Failure::LargerThanAnnounced);
    EXPECT_EQ(LlmRig::hostedFiles(), QStringList{"model.gguf"});
    EXPECT_EQ(LlmRig::installedBytes(), "prior");
}

// A model folder that cannot be written (a file stands where the folder goes): the run ends with
// its reason, no model and no `error`, and nothing is put in the folder's place.
TEST(LlmModelSync, AFolderThatCannotBeWrittenIsSaid) {
    LlmRig rig;
    const QString body = sparseFile(rig.box, "body.bin", 8 * 1048576);
    rig.serve("model.gguf", digestOfFile(body), 8 * 1048576, body);
    QDir().mkpath(QFileInfo(LlmModelSync::hostedModelDir()).absolutePath());
    QFile blocker(LlmModelSync::hostedModelDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LlmModelSync sync;
    QSignalSpy errors(&sync, &LlmModelSync::error);
    QSignalSpy ready(&sync, &LlmModelSync::modelReady);
    QSignalSpy failed(&sync, &LlmModelSync::failed);
    rig.run(sync);
    EXPECT_TRUE(errors.isEmpty() && ready.isEmpty());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<LlmModelSync::Failure>(), LlmModelSync::Failure::FolderNotWritable);
    EXPECT_TRUE(QFileInfo(LlmModelSync::hostedModelDir()).isFile()) << "nothing was put in its place";
    QFile::remove(LlmModelSync::hostedModelDir());
}

// A disk that fills while the model comes: the digest of what arrived matches the manifest and
// what reached the file passes the size floor, yet the file is cut short. It is never installed,
// the prior model stays, the trader is told why, and the rest of the body is not fetched.
TEST(LlmModelSync, AModelCutShortByAFullDiskIsNeverInstalled) {
    LlmRig rig;
    LlmRig::placePriorModel();
    const qint64 whole = LlmModelSync::kMinimumModelBytes + 64 * 1048576;
    const QString body = sparseFile(rig.box, "body.bin", whole);
    rig.serve("model.gguf", digestOfFile(body), whole, body);

    LlmModelSync sync;
    QSignalSpy errors(&sync, &LlmModelSync::error);
    QSignalSpy ready(&sync, &LlmModelSync::modelReady);
    {
        const testkit::FileSizeLimit full(LlmModelSync::kMinimumModelBytes + 8 * 1048576);
        ASSERT_TRUE(full.set());
        rig.run(sync);
    }
    EXPECT_TRUE(ready.isEmpty()) << "a model cut short was installed";
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("cannot write the model (%1)").arg(QString::fromLocal8Bit(strerror(EFBIG))));
    EXPECT_EQ(errors.at(0).at(1).value<LlmModelSync::Refusal>(), LlmModelSync::Refusal::CannotWrite);
    EXPECT_EQ(LlmRig::hostedFiles(), QStringList{"model.gguf"}) << "the part written goes, the prior model stays";
    EXPECT_EQ(LlmRig::installedBytes(), "prior");
}
