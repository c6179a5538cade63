// The hosted voice model: installs from bytes and from the kit's loopback service, the hash in
// either case, the paths and links an archive may not use, the truncated-model floor, cancel at
// quit, leftovers of an interrupted run, and the old model kept whenever a new one is refused.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtGui/private/qzipwriter_p.h>

#include <gtest/gtest.h>

#include <atomic>

#include "HttpService.h"
#include "Sandbox.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceModelSync.h"

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

// One archive member. When link is set, data holds the link's target path as UTF-8 instead of file
// content.
struct Entry {
    QString path;
    QByteArray data;
    bool link = false;
};

// Builds a zip in memory with the entries in list order. The inner scope ends the writer and its
// buffer before bytes is returned, so nothing still refers to the array by then.
QByteArray zipOf(const QList<Entry>& entries) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter zip(&buffer);
        for (const Entry& e : entries) {
            if (e.link)
                zip.addSymLink(e.path, QString::fromUtf8(e.data));
            else
                zip.addFile(e.path, e.data);
        }
        // Closing writes the zip's central directory, without which the bytes would not be a
        // readable archive.
        zip.close();
    }
    return bytes;
}

// The zip writer cleans the names it is given; a hostile archive is written with a stand-in
// name of the same length, then its bytes carry the real one.
QByteArray renamed(QByteArray zip, const QByteArray& from, const QByteArray& to) {
    // A zip stores each name twice, in the entry's own header and in the central directory, and
    // replace changes both. Equal length matters because the recorded name lengths and offsets are
    // left as they were.
    zip.replace(from, to);
    return zip;
}

// The digest comes out as lower-case hex; tests that need the other case call toUpper on it.
QString shaOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// With size left at 0 the manifest carries no "bytes" field at all, so only callers that pass a
// size declare one.
QByteArray manifestFor(const QByteArray& archive, const QString& sha, double size = 0) {
    QJsonObject m{{"archive", "voice.zip"}, {"sha256", sha}, {"version", "1"}};
    if (size > 0)
        m.insert("bytes", size);
    return QJsonDocument(m).toJson();
}

// Top folder inside the model archives. Once installed, its content is found under
// syncedLibrittsDir().
const QString kDir = QStringLiteral("vits-piper-en_US-libritts-high");

// A complete model of only a few bytes. It installs where no size floor is applied, as through
// syncFromFixture here, and a different network argument gives an archive with a different hash.
QByteArray goodModel(const QByteArray& network = "onnx") {
    return zipOf({{kDir + "/tokens.txt", "a 1\n"},
                  {kDir + "/en_US-libritts-high.onnx", network},
                  {kDir + "/en_US-libritts-high.onnx.json", "{}"},
                  {kDir + "/espeak-ng-data/phontab", "x"}});
}

} // namespace

TEST(VoiceModelSync, FixtureInstallsOnceAndKeepsTheOldModelWhenRefused) {
    Sandbox sandbox;
    sandbox.setEnv("QUORVANE_SQUAWK_MODEL_DIR", QByteArray());
    VoiceModelSync sync;
    QSignalSpy ready(&sync, &VoiceModelSync::modelReady);
    const QByteArray archive = goodModel();
    QString reason;
    // The manifest gives the hash in upper case here, while the marker checked below is the
    // lower-case form, so the comparison must ignore case and the marker must not copy the
    // manifest's spelling.
    ASSERT_TRUE(sync.syncFromFixture(manifestFor(archive, shaOf(archive).toUpper()), archive, &reason)) << reason.toStdString();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), VoiceModelSync::syncedLibrittsDir());
    EXPECT_EQ(NeuralTtsVoice::resolveModelDir(), VoiceModelSync::syncedLibrittsDir());
    EXPECT_TRUE(QFile::exists(VoiceModelSync::syncedLibrittsDir() + "/espeak-ng-data/phontab"));
    EXPECT_EQ(VoiceModelSync::readMarker(), shaOf(archive));

    // Again with the same manifest: nothing is unpacked.
    sandbox.writeFile("placed.txt", "x");
    // This file is in no archive. An install that replaced the model folder would lose it, so its
    // presence shows here, and in every refusal below, that the old folder was left alone.
    QFile::copy(sandbox.path("placed.txt"), VoiceModelSync::syncedLibrittsDir() + "/placed.txt");
    ASSERT_TRUE(sync.syncFromFixture(manifestFor(archive, shaOf(archive)), archive, &reason));
    // The signal comes again even though nothing was unpacked. The count must still be 2 at the
    // end of the test, because a refused archive announces no model.
    EXPECT_EQ(ready.count(), 2);
    EXPECT_TRUE(QFile::exists(VoiceModelSync::syncedLibrittsDir() + "/placed.txt"));

    struct Case {
        const char* name;
        QByteArray archive;
        const char* reasonStart;
    };
    const QByteArray other = goodModel("another network");
    const Case cases[] = {
        {"escaping path",
         renamed(zipOf({{kDir + "/tokens.txt", "a"}, {"foo/xx/xx/evil.txt", "evil"}}), "foo/xx/xx/evil.txt", "foo/../../evil.txt"),
         "zip-slip: traversal entry"},
        {"absolute path", renamed(zipOf({{kDir + "/tokens.txt", "a"}, {"_evil.txt", "evil"}}), "_evil.txt", "/evil.txt"),
         "zip-slip: absolute path entry"},
        {"link", zipOf({{kDir + "/tokens.txt", "a"}, {kDir + "/espeak-ng-data", "/etc", true}}), "zip-slip: link entry"},
        {"no tokens", zipOf({{kDir + "/model.onnx", "x"}}), "extracted tree missing tokens.txt"},
        {"not a zip", QByteArray("PK not really"), "archive is not a readable zip"},
    };
    for (const Case& c : cases) {
        QString why;
        // Each manifest carries the true hash of its bad archive, so the refusal has to come from
        // the archive's content and not from the hash check.
        EXPECT_FALSE(sync.syncFromFixture(manifestFor(c.archive, shaOf(c.archive)), c.archive, &why)) << c.name;
        EXPECT_TRUE(why.startsWith(QLatin1String(c.reasonStart))) << c.name << ": " << why.toStdString();
        EXPECT_FALSE(QFile::exists(VoiceModelSync::hostedModelDir() + "/../evil.txt")) << c.name;
        EXPECT_FALSE(QFile::exists(sandbox.root() + "/evil.txt")) << c.name;
        // The temporary folders' names begin with a dot, so the listing needs QDir::Hidden;
        // without it the list could be empty while a folder was still there.
        EXPECT_TRUE(QDir(VoiceModelSync::hostedModelDir())
                        .entryList({".tmp-extract-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << c.name;
        EXPECT_EQ(VoiceModelSync::readMarker(), shaOf(archive)) << c.name << ": the old model's marker stays";
        EXPECT_TRUE(QFile::exists(VoiceModelSync::syncedLibrittsDir() + "/placed.txt")) << c.name;
    }
    QString why;
    const QString claimed = shaOf("what the manifest promised");
    // The archive itself is a good model, so the wrong hash is the only ground for refusing it.
    // The reason quotes the computed hash first and the manifest's second.
    EXPECT_FALSE(sync.syncFromFixture(manifestFor(other, claimed), other, &why));
    EXPECT_EQ(why, "archive sha256 mismatch (got " + shaOf(other) + ", expected " + claimed +
                       ") — archive rejected, not extracted");
    EXPECT_EQ(VoiceModelSync::readMarker(), shaOf(archive));
    EXPECT_FALSE(sync.syncFromFixture(QJsonDocument(QJsonObject{{"archive", "x.zip"}}).toJson(), other, &why));
    EXPECT_EQ(why, "manifest missing sha256");
    EXPECT_EQ(ready.count(), 2);
}

TEST(VoiceModelSync, FloorsCeilingsLeftoversAndCancel) {
    Sandbox sandbox;
    // A declared size gets some headroom, 400000000 becoming 500000000, up to a cap of 629145600
    // (600 MiB), which 600000000 reaches. Zero or a negative size gives the cap itself.
    EXPECT_EQ(VoiceModelSync::sizeCeiling(400000000), 500000000);
    EXPECT_EQ(VoiceModelSync::sizeCeiling(0), 629145600);
    EXPECT_EQ(VoiceModelSync::sizeCeiling(-3), 629145600);
    EXPECT_EQ(VoiceModelSync::sizeCeiling(600000000), 629145600);

    // The leftover has a folder inside it, so clearing it takes a recursive removal. It must go
    // even though the install that follows is refused.
    QDir().mkpath(VoiceModelSync::hostedModelDir() + "/.tmp-extract-123/deep");
    // One byte under the floor of 104857600 (100 MiB). The zeros pack into a small archive, so the
    // floor has to be measured on the extracted data, and tokens.txt is empty so that it adds
    // nothing to the size.
    const QByteArray truncated = zipOf({{kDir + "/tokens.txt", ""}, {kDir + "/model.onnx", QByteArray(104857599, '\0')}});
    QString why;
    EXPECT_FALSE(VoiceModelSync::verifyAndInstall(truncated, shaOf(truncated), VoiceModelSync::kMinimumModelBytes, &why, nullptr));
    EXPECT_EQ(why, "extracted model too small (104857599 < 104857600 bytes) — truncated extraction rejected");
    EXPECT_FALSE(QFile::exists(VoiceModelSync::hostedModelDir() + "/.tmp-extract-123")) << "the leftover is gone";

    // The flag is already set when the install begins. A floor of 0 keeps the small model from
    // being refused for its size, which leaves the cancel as the only reason.
    std::atomic<bool> cancel{true};
    const QByteArray archive = goodModel();
    EXPECT_FALSE(VoiceModelSync::verifyAndInstall(archive, shaOf(archive), 0, &why, &cancel));
    EXPECT_EQ(why, "install cancelled (quit)");
    EXPECT_TRUE(QDir(VoiceModelSync::hostedModelDir())
                    .entryList({".tmp-extract-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_FALSE(VoiceModelSync::modelQualifies(VoiceModelSync::syncedLibrittsDir()));
}

TEST(VoiceModelSync, HostedRunFromTheKitsServiceRefusesATruncatedModelAndKeepsTheOld) {
    Sandbox sandbox;
    HttpService http;
    ASSERT_TRUE(http.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
    VoiceModelSync sync;
    const QByteArray old = goodModel();
    QString why;
    ASSERT_TRUE(sync.syncFromFixture(manifestFor(old, shaOf(old)), old, &why));
    // Hash and declared size both match this archive, so only the floor can refuse it. The hosted
    // run applies that floor, while the fixture call above let an even smaller model in.
    const QByteArray truncated = zipOf({{kDir + "/tokens.txt", "a"}, {kDir + "/model.onnx", QByteArray(1000, '\0')}});
    http.setReply("/models/squawk/manifest.json", HttpReply::json(manifestFor(truncated, shaOf(truncated).toUpper(), truncated.size())));
    http.setReply("/models/squawk/voice.zip", HttpReply::json(truncated));
    // The spy is attached before start so that an error cannot be emitted unseen.
    QSignalSpy failed(&sync, &VoiceModelSync::error);
    sync.start();
    EXPECT_TRUE(sync.inProgress());
    sync.start(); // a second start while one runs does nothing
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("extracted model too small"));
    EXPECT_FALSE(sync.inProgress());
    // A single manifest request is the proof that the second start did not begin another run.
    EXPECT_EQ(http.requestsFor("/models/squawk/manifest.json").size(), 1);
    EXPECT_EQ(VoiceModelSync::readMarker(), shaOf(old));
    EXPECT_TRUE(VoiceModelSync::modelQualifies(VoiceModelSync::syncedLibrittsDir()));
    for (const HttpRequestRecord& r : http.requests())
        EXPECT_FALSE(r.hasHeader("authorization"));

    // A manifest naming a path instead of a file beside it is not followed.
    http.setReply("/models/squawk/manifest.json",
                  HttpReply::json(QJsonDocument(QJsonObject{{"archive", "../../secret.zip"}, {"sha256", "ab"}}).toJson()));
    sync.start();
    ASSERT_TRUE(http.waitForRequests(http.requestCount() + 1));
    QElapsedTimer t;
    t.start();
    // Events are pumped by hand until the run ends, since the network replies are handled on this
    // thread; the ten seconds only bound a run that hangs.
    while (sync.inProgress() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(sync.inProgress());
    // Both spellings are checked, the path as the manifest wrote it and the one left after the
    // dots are resolved.
    EXPECT_TRUE(http.requestsFor("/models/squawk/../../secret.zip").isEmpty());
    EXPECT_TRUE(http.requestsFor("/secret.zip").isEmpty());

    // The engine never fetches the model for a helper that cannot use it.
    SquawkEngine engine;
    // One pass of the event loop lets work the engine queued while being built run before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.modelSyncForTest()->inProgress());
}
