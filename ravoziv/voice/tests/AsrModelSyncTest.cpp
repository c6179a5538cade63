// The recogniser's model sync against the kit's HTTP service: the file-by-file and archive forms,
// the size floor to the byte, hostile archives written by Python's zipfile (an escaping entry, a
// link), a swap that cannot be made, a quit during an install, and models refused over plain HTTP
// from another machine.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtGui/private/qzipwriter_p.h>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "Sandbox.h"
#include "voice/AsrModelSync.h"
#include "voice/ModelInstall.h"

using namespace quorvane;

namespace {

// Must equal the sync's own default folder name: the archive test expects the model installed
// under it, and currentUnpackDir() must return it when the recorded folder name is unusable.
const QString kModel = QStringLiteral("sherpa-onnx-streaming-zipformer-en-2023-06-26");

// Builds the archive in memory. Compression matters for speed: the encoder is one repeated byte,
// so a model of some 40 MB travels as a far smaller body.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    zip.setCompressionPolicy(QZipWriter::AlwaysCompress);
    for (const auto& [path, data] : entries)
        zip.addFile(path, data);
    // Closing writes the zip's central directory, so `bytes` is a complete archive only after
    // this.
    zip.close();
    return bytes;
}

// toHex() gives lower-case digits, the form the marker is compared in.
QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A streaming model of `bytes` in all, its encoder making up the size.
QList<std::pair<QString, QByteArray>> modelFiles(qint64 bytes, const QString& prefix = kModel + "/") {
    // The three small files take 16 + 3 + 4 = 23 bytes, so for 1000 bytes the encoder gets 977.
    // `bytes` must be at least 23, or the total cannot be met.
    const QByteArray tokens = "<blk> 0\na 1\nb 2\n", decoder = "DEC", joiner = "JOIN";
    const qint64 encoder = bytes - tokens.size() - decoder.size() - joiner.size();
    return {{prefix + "tokens.txt", tokens},
            {prefix + "encoder.onnx", QByteArray(encoder, 'e')},
            {prefix + "decoder.onnx", decoder},
            {prefix + "joiner.onnx", joiner}};
}

// `bytes` here is the size of the compressed archive, not of the model inside it. The digest is
// sent in upper case, so an install succeeds only if the sync compares it without regard to case.
QByteArray archiveManifest(const QByteArray& archive, const QString& hash = QString()) {
    return QJsonDocument(QJsonObject{{"archive", kModel + ".zip"},
                                     {"sha256", (hash.isEmpty() ? digestOf(archive) : hash).toUpper()},
                                     {"bytes", double(archive.size())}})
        .toJson();
}

// Points the sync at a local HTTP service inside a sandbox. The sandbox is declared first, so it
// is built before the service and destroyed after it.
struct Rig {
    testkit::Sandbox box;
    testkit::HttpService http;
    Rig() {
        // A fatal ASSERT returns from its function and cannot be used in a constructor, so a
        // failed start is recorded and the test goes on.
        EXPECT_TRUE(http.start());
        box.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
        // Clears models and the marker together. A marker left from an earlier case could make a
        // sync report itself up to date without downloading.
        QDir(AsrModelSync::hostedModelDir()).removeRecursively();
    }
    // One run of the sync, to its end.
    void run(AsrModelSync& sync) {
        // The sync works through the event loop, so this thread must keep pumping it until the run
        // ends. After 30 seconds the loop gives up and the check below fails, rather than the test
        // hanging. A start that is refused leaves running() false and returns at once.
        sync.start();
        QElapsedTimer t;
        t.start();
        while (sync.running() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(sync.running());
    }
    // Puts into the current model folder a file that no test archive contains. If it is still
    // there after an install attempt, the folder was not replaced.
    void writeWitness() const {
        QDir().mkpath(AsrModelSync::syncedModelDir());
        QFile f(AsrModelSync::syncedModelDir() + "/.prior-witness");
        f.open(QIODevice::WriteOnly);
        f.write("prior");
    }
    // Looks under the folder name in force now, so it speaks for the prior model only while the
    // recorded name is unchanged.
    static bool witness() { return QFile::exists(AsrModelSync::syncedModelDir() + "/.prior-witness"); }
    // Staging folders begin with a dot, so QDir::Hidden is needed to see them; without it this
    // would report true whatever was left behind. A missing hosted folder also counts as no
    // staging.
    static bool noStaging() {
        return QDir(AsrModelSync::hostedModelDir())
            .entryList({".tmp-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
            .isEmpty();
    }
};

} // namespace

TEST(AsrModelSync, ArchiveFormThenUpToDateWithoutADownload) {
    Rig rig;
    // The extracted files add up to exactly the floor, which must be accepted: the limit is
    // inclusive.
    const QByteArray archive = zipOf(modelFiles(AsrModelSync::kMinimumModelBytes));
    rig.http.setReply("/models/asr/manifest.json", testkit::HttpReply::json(archiveManifest(archive)));
    rig.http.setReply("/models/asr/" + kModel + ".zip", testkit::HttpReply::json(archive));
    AsrModelSync sync;
    // The spies must be attached before the run, as they record only signals emitted after they
    // are made.
    QSignalSpy ready(&sync, &AsrModelSync::modelReady);
    QSignalSpy errors(&sync, &AsrModelSync::error);
    rig.run(sync);
    ASSERT_EQ(ready.size(), 1) << (errors.isEmpty() ? "" : errors.at(0).at(0).toString().toStdString());
    EXPECT_EQ(ready.at(0).at(0).toString(), AsrModelSync::syncedModelDir());
    EXPECT_EQ(AsrModelSync::syncedModelDir(), AsrModelSync::hostedModelDir() + "/" + kModel);
    EXPECT_TRUE(AsrModelSync::modelQualifies(AsrModelSync::syncedModelDir()));
    EXPECT_EQ(AsrModelSync::readMarker(), digestOf(archive)) << "stored lower-case";
    EXPECT_TRUE(Rig::noStaging());
    const int downloads = int(rig.http.requestsFor("/models/asr/" + kModel + ".zip").size());
    EXPECT_EQ(downloads, 1);

    // A new object carries nothing over from the first run, so its decision to skip the download
    // has to come from what is on disk.
    AsrModelSync again;
    QSignalSpy readyAgain(&again, &AsrModelSync::modelReady);
    rig.run(again);
    EXPECT_EQ(readyAgain.size(), 1);
    EXPECT_EQ(int(rig.http.requestsFor("/models/asr/" + kModel + ".zip").size()), downloads) << "the marker matched";

    // Only the marker goes and the model stays whole. Without the marker the sync cannot tell
    // which version it has, so it downloads once more, two in all.
    QFile::remove(AsrModelSync::hostedModelDir() + "/.synced-sha256");
    AsrModelSync third;
    QSignalSpy readyThird(&third, &AsrModelSync::modelReady);
    rig.run(third);
    EXPECT_EQ(readyThird.size(), 1);
    EXPECT_EQ(int(rig.http.requestsFor("/models/asr/" + kModel + ".zip").size()), downloads + 1);
    for (const auto& r : rig.http.requestsFor("/models/asr/manifest.json"))
        EXPECT_FALSE(r.hasHeader("authorization")) << "no credentials";
}

TEST(AsrModelSync, TheFloorToTheByteThroughTheWorker) {
    Rig rig;
    // One byte under the floor, with a correct archive digest, so size is the only ground for
    // refusal.
    const QByteArray small = zipOf(modelFiles(AsrModelSync::kMinimumModelBytes - 1));
    rig.http.setReply("/models/asr/manifest.json", testkit::HttpReply::json(archiveManifest(small)));
    rig.http.setReply("/models/asr/" + kModel + ".zip", testkit::HttpReply::json(small));
    AsrModelSync sync;
    QSignalSpy errors(&sync, &AsrModelSync::error);
    rig.run(sync);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              "extracted model too small (41943039 < 41943040 bytes) — truncated extraction rejected");
    // The rig began with an empty hosted folder, so an existing model folder here could only come
    // from this refused archive.
    EXPECT_FALSE(QFileInfo::exists(AsrModelSync::syncedModelDir()));
    EXPECT_TRUE(Rig::noStaging());
    // The offline path has no floor.
    AsrModelSync fixture;
    QString why;
    EXPECT_TRUE(fixture.syncFromFixture(archiveManifest(small), small, &why)) << why.toStdString();
}

TEST(AsrModelSync, FileByFileFormInstallsAndClearsOtherFolders) {
    Rig rig;
    // The empty prefix gives bare file names, since in this form the folder comes from the
    // manifest's `unpackDir` and also forms part of each URL.
    const auto files = modelFiles(AsrModelSync::kMinimumModelBytes, QString());
    QJsonArray list;
    for (const auto& [name, data] : files) {
        list.append(QJsonObject{{"name", name}, {"sha256", digestOf(data)}, {"bytes", double(data.size())}});
        rig.http.setReply("/models/asr/custom-model/" + name, testkit::HttpReply::json(data));
    }
    // Three entries that cannot be used: one climbs out of the folder, one is absolute and one has
    // no name. The run must still end in modelReady, so they are passed over rather than failing
    // the model.
    list.append(QJsonObject{{"name", "../x"}, {"sha256", "00"}});
    list.append(QJsonObject{{"name", "/x"}, {"sha256", "00"}});
    list.append(QJsonObject{{"sha256", "00"}});
    // With a file list, the top-level `sha256` serves as a version label and not as a digest of
    // anything: "VERSION-7" is stored lower-cased as the marker, while each file is checked
    // against its own digest.
    const QByteArray manifest = QJsonDocument(QJsonObject{{"sha256", "VERSION-7"},
                                                          {"archive", "ignored.zip"},
                                                          {"unpackDir", "custom-model"},
                                                          {"bytes", 41943040.0},
                                                          {"files", list}})
                                    .toJson();
    rig.http.setReply("/models/asr/manifest.json", testkit::HttpReply::json(manifest));
    // One visible and one hidden folder, to show which the install clears away. Hidden ones must
    // survive.
    QDir().mkpath(AsrModelSync::hostedModelDir() + "/old-model");
    QDir().mkpath(AsrModelSync::hostedModelDir() + "/.keep-hidden");
    AsrModelSync sync;
    QSignalSpy ready(&sync, &AsrModelSync::modelReady);
    QSignalSpy errors(&sync, &AsrModelSync::error);
    rig.run(sync);
    ASSERT_EQ(ready.size(), 1) << (errors.isEmpty() ? "" : errors.at(0).at(0).toString().toStdString());
    EXPECT_EQ(AsrModelSync::currentUnpackDir(), "custom-model");
    EXPECT_EQ(ready.at(0).at(0).toString(), AsrModelSync::hostedModelDir() + "/custom-model");
    EXPECT_EQ(AsrModelSync::readMarker(), "version-7");
    EXPECT_FALSE(QFileInfo::exists(AsrModelSync::hostedModelDir() + "/old-model")) << "other visible folders go";
    EXPECT_TRUE(QFileInfo::exists(AsrModelSync::hostedModelDir() + "/.keep-hidden"));
    EXPECT_TRUE(rig.http.requestsFor("/models/asr/ignored.zip").isEmpty()) << "files win over the archive";
    EXPECT_TRUE(Rig::noStaging());

    // A file whose digest is wrong (of the size the manifest gives it): rejected, nothing swapped.
    rig.http.setReply("/models/asr/manifest.json",
                      testkit::HttpReply::json(QByteArray(manifest).replace("VERSION-7", "VERSION-8")));
    // "JOIX" is four bytes like "JOIN", so a size check cannot catch it and the digest has to. The
    // manifest's new label differs from the stored "version-7", so the run cannot count as up to
    // date.
    rig.http.setReply("/models/asr/custom-model/joiner.onnx", testkit::HttpReply::json("JOIX"));
    AsrModelSync bad;
    QSignalSpy badErrors(&bad, &AsrModelSync::error);
    rig.run(bad);
    ASSERT_EQ(badErrors.size(), 1);
    EXPECT_EQ(badErrors.at(0).at(0).toString(), "model file sha256 mismatch: joiner.onnx");
    EXPECT_EQ(AsrModelSync::readMarker(), "version-7");
    EXPECT_TRUE(Rig::noStaging());

    // A file far past the size the manifest gives it, even one that comes in a single piece, is
    // cut off at its ceiling: nothing of it is written, nothing swapped.
    rig.http.setReply("/models/asr/manifest.json",
                      testkit::HttpReply::json(QByteArray(manifest).replace("VERSION-7", "VERSION-9")));
    // The manifest still gives this file 4 bytes, while the body is 19. The other three files are
    // unchanged, so this one alone must stop the install.
    rig.http.setReply("/models/asr/custom-model/joiner.onnx", testkit::HttpReply::json("TAMPERED AND LONGER"));
    AsrModelSync oversized;
    QSignalSpy oversizedReady(&oversized, &AsrModelSync::modelReady);
    rig.run(oversized);
    EXPECT_TRUE(oversizedReady.isEmpty());
    EXPECT_EQ(AsrModelSync::readMarker(), "version-7");
    EXPECT_TRUE(Rig::noStaging());

    // A marker naming an unusable folder reads as the default name.
    modelinstall::writeSyncedDir(AsrModelSync::hostedModelDir(), "a/b");
    EXPECT_EQ(AsrModelSync::currentUnpackDir(), kModel);
    // ".." holds no separator, so a check for slashes alone would let it through and the model
    // folder would become the parent of the hosted one.
    modelinstall::writeSyncedDir(AsrModelSync::hostedModelDir(), "..");
    EXPECT_EQ(AsrModelSync::currentUnpackDir(), kModel);
}

// Writes the archives with another tool, because the entries needed here include a symbolic link
// and paths that leave the folder. Each is passed straight to verifyAndInstall, without HTTP.
TEST(AsrModelSync, HostileArchivesFromPythonsZipfile) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    testkit::Sandbox box;
    QDir(AsrModelSync::hostedModelDir()).removeRecursively();
    // Takes the output path and a kind. Each kind starts from the same four valid model files, so
    // only the added entry can cause a refusal. For 'link' the file type goes in the upper 16 bits
    // of external_attr, where zip keeps Unix modes; a later entry then tries to write through that
    // link. 'deep' reduces to "../evil.txt" and is refused, while 'inside' reduces to "b.txt" and
    // is allowed.
    const QString script = box.writeFile("make.py", R"(
import sys, zipfile, stat
out, kind = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w') as z:
    z.writestr('tokens.txt', 'a 0\n')
    z.writestr('encoder.onnx', 'E')
    z.writestr('decoder.onnx', 'D')
    z.writestr('joiner.onnx', 'J')
    if kind == 'slip':
        z.writestr('../evil.txt', 'PWNED')
    elif kind == 'deep':
        z.writestr('a/../../evil.txt', 'PWNED')
    elif kind == 'absolute':
        z.writestr('/etc/evil.txt', 'PWNED')
    elif kind == 'drive':
        z.writestr('C:evil.txt', 'PWNED')
    elif kind == 'inside':
        z.writestr('a/../b.txt', 'fine')
    elif kind == 'link':
        info = zipfile.ZipInfo('outside')
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
        z.writestr(info, '/tmp')
        z.writestr('outside/evil.txt', 'PWNED')
)");
    // "inside" has to stay last: it is the one row that installs, and doing so removes the witness
    // and marker that the refused rows check for.
    const struct {
        const char* kind;
        const char* reason; // empty: installs
    } rows[] = {{"slip", "zip-slip: traversal entry '../evil.txt'"},
                {"deep", "zip-slip: traversal entry 'a/../../evil.txt'"},
                {"absolute", "zip-slip: absolute path entry '/etc/evil.txt'"},
                {"drive", "zip-slip: absolute path entry 'C:evil.txt'"},
                {"link", "zip-slip: link entry 'outside'"},
                {"inside", ""}};
    // A previous model and its marker, which every refusal must leave alone.
    AsrModelSync::writeMarker("prior");
    QDir().mkpath(AsrModelSync::syncedModelDir());
    for (const char* f : {"tokens.txt", "encoder.onnx", "decoder.onnx", "joiner.onnx", ".prior-witness"}) {
        QFile file(AsrModelSync::syncedModelDir() + "/" + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    for (const auto& r : rows) {
        const QString zipPath = box.path(QStringLiteral("%1.zip").arg(r.kind));
        // execute() returns the script's exit code, or a negative value if python could not be
        // run, so 0 means the archive was written.
        ASSERT_EQ(QProcess::execute(python, {script, zipPath, r.kind}), 0) << r.kind;
        QFile f(zipPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray archive = f.readAll();
        QString why;
        // The digest is computed from the archive itself and so matches; the refusal must come
        // from the entries. The "inside" model is only a few bytes and still installs, so
        // kMinimumModelBytes is not enforced on this call. The null last argument means no quit
        // flag is watched.
        const bool ok = AsrModelSync::verifyAndInstall(archive, digestOf(archive), 0, &why, nullptr);
        // `*r.reason` is the first character of the text, which is zero for the empty reason, so
        // success is expected for that row alone.
        EXPECT_EQ(ok, !*r.reason) << r.kind << ": " << why.toStdString();
        if (*r.reason) {
            EXPECT_EQ(why.toStdString(), r.reason);
            EXPECT_EQ(AsrModelSync::readMarker(), "prior") << r.kind;
            EXPECT_TRUE(Rig::witness()) << r.kind;
        }
        EXPECT_TRUE(Rig::noStaging()) << r.kind;
        EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(AsrModelSync::hostedModelDir() + "/../evil.txt"))) << r.kind;
        EXPECT_FALSE(QFileInfo::exists("/etc/evil.txt"));
        // The place "outside/evil.txt" would land if the link to /tmp were followed.
        EXPECT_FALSE(QFileInfo::exists("/tmp/evil.txt"));
    }
    EXPECT_TRUE(QFileInfo::exists(AsrModelSync::syncedModelDir() + "/b.txt")) << "a path that stays inside installs";
    EXPECT_FALSE(Rig::witness()) << "the new model replaced the old";
}

TEST(AsrModelSync, AFailedSwapAndAQuitLeaveThePriorModel) {
    Rig rig;
    const QByteArray archive = zipOf(modelFiles(1000));
    AsrModelSync::writeMarker("prior");
    // Also creates the model folder, so the install has something to set aside before it can swap.
    rig.writeWitness();
    // The name the old folder would be set aside under is taken: the swap cannot be made.
    modelinstall::setClockForTest([] { return qint64(1'800'000'000'000); });
    // The set-aside name ends in the clock's milliseconds, so fixing the clock lets the test know
    // the name in advance and occupy it.
    const QString aside = AsrModelSync::syncedModelDir() + ".old-1800000000000";
    // The subfolder keeps the target from being empty: a POSIX rename may replace an empty
    // directory but not one with contents.
    QDir().mkpath(aside + "/occupied");
    QString why;
    EXPECT_FALSE(AsrModelSync::verifyAndInstall(archive, digestOf(archive), 0, &why, nullptr));
    EXPECT_EQ(why, "cannot replace existing model dir");
    EXPECT_TRUE(Rig::witness());
    EXPECT_EQ(AsrModelSync::readMarker(), "prior");
    EXPECT_TRUE(Rig::noStaging());
    // The fixed clock is not part of the rig and would otherwise outlive this test.
    modelinstall::setClockForTest({});
    QDir(aside).removeRecursively();

    // A quit before the routine's first cancellation point.
    std::atomic<bool> quit{true};
    // The archive is the same valid one and the set-aside name is free again, so the raised flag
    // is the only thing that can stop the install.
    EXPECT_FALSE(AsrModelSync::verifyAndInstall(archive, digestOf(archive), 0, &why, &quit));
    EXPECT_EQ(why, "install cancelled (quit)");
    EXPECT_TRUE(Rig::witness());
    EXPECT_TRUE(Rig::noStaging());

    // A quit while the worker extracts thousands of entries: it stops at the next one, the
    // quit waits for it, and its staging folder goes.
    QList<std::pair<QString, QByteArray>> many = modelFiles(AsrModelSync::kMinimumModelBytes);
    // Adds 4000 × 4096 = 16,384,000 bytes on top of a model already at the floor. The size check
    // therefore cannot be what ends the run, and the many entries give the quit time to arrive
    // between two of them.
    for (int i = 0; i < 4000; ++i)
        many.append({kModel + QStringLiteral("/extra/%1.bin").arg(i), QByteArray(4096, char('a' + i % 26))});
    const QByteArray big = zipOf(many);
    rig.http.setReply("/models/asr/manifest.json", testkit::HttpReply::json(archiveManifest(big)));
    rig.http.setReply("/models/asr/" + kModel + ".zip", testkit::HttpReply::json(big));
    AsrModelSync sync;
    QSignalSpy errors(&sync, &AsrModelSync::error);
    QSignalSpy ready(&sync, &AsrModelSync::modelReady);
    sync.start();
    QElapsedTimer t;
    t.start();
    // The appearance of a staging folder is the sign that the install has begun. The slices are 1
    // ms so that the quit follows soon after it.
    while (Rig::noStaging() && sync.running() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Had the install already finished, the quit would have nothing to interrupt and the checks
    // below would prove nothing.
    ASSERT_TRUE(sync.running()) << "the install was still under way";
    // aboutToQuit is a private signal that outside code cannot emit directly, so it is invoked by
    // name. The application itself does not quit, and the event loop can still be pumped below.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    // The timer is not restarted, so 30 seconds cover both waits together.
    while (sync.running() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "install cancelled (quit)");
    EXPECT_EQ(ready.size(), 0);
    EXPECT_TRUE(Rig::witness());
    EXPECT_EQ(AsrModelSync::readMarker(), "prior");
    EXPECT_TRUE(Rig::noStaging());
}

TEST(AsrModelSync, ModelsTravelOnlyOverTlsOrFromThisMachine) {
    testkit::Sandbox box;
    // A non-loopback address over plain HTTP. No events are pumped, because start() itself has to
    // refuse.
    box.setEnv("QUORVANE_BACKEND_URL", "http://203.0.113.7:8080");
    AsrModelSync sync;
    sync.start();
    EXPECT_FALSE(sync.running()) << "refused before any request is made";
    // Still plain HTTP, so the host alone makes the difference. Nothing has to answer on that
    // port, as only the state right after start() is checked.
    box.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:1");
    AsrModelSync local;
    local.start();
    EXPECT_TRUE(local.running()) << "loopback is allowed";
    // With no declared size the cap itself is the ceiling. A declared size gets a quarter more, so
    // 1000 gives 1250, and the result is held to the cap: 1,000,000,000 would give 1,250,000,000
    // but stops at 943,718,400.
    EXPECT_EQ(AsrModelSync::ceilingFor(0, AsrModelSync::kMaxArchiveBytes), 419430400);
    EXPECT_EQ(AsrModelSync::ceilingFor(1000, AsrModelSync::kMaxArchiveBytes), 1250);
    EXPECT_EQ(AsrModelSync::ceilingFor(1000000000, AsrModelSync::kMaxFileBytes), 943718400);
}
