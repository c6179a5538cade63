// The download of an offered build against the test kit's loopback service: digests in any
// case and padding, refusals before any request, a mismatch that leaves nothing and never asks
// for the signature, a stalled server, the trader's cancel, and the signature by the release
// key (the test's own key pair stands in for it), and a download the server cuts short.
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "FileSizeLimit.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "TestSigningKey.h"
#include "services/UpdateChecker.h"
#include "services/UpdateInstaller.h"
#include "services/UpdateSignature.h"

using namespace quorvane;
using quorvane::testkit::FileSizeLimit;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;
using quorvane::testkit::TestSigningKey;

namespace {

// Gives 64 lower-case hex digits; the tests change case and padding from there.
QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A loopback service serving one build and its signature; the program trusts the test's key and
// its bundle route ends at a recorded "open" instead of the system's.
struct DownloadWorld {
    // Declared first, so it is built before the other members and destroyed after them.
    Sandbox sandbox;
    HttpService service;
    TestSigningKey key;
    QTemporaryDir tools;
    BundleTools bundleTools;
    // Counts how often the updater asked the program to quit. The quit hook writes to it through
    // this object, so the hook must not outlive it.
    int quits = 0;
    QByteArray build = QByteArray(300 * 1024, 'b');

    // Installs the hooks before any checker exists: the trusted key, the tools of the bundle
    // route, the quit call and the program's own path. They are set through static functions and
    // reach every checker in the process, not just one.
    DownloadWorld() {
        service.start();
        update::setTrustedPublicKeyForTesting(key.publicKeyPem());
        bundleTools.open = tools.filePath("open");
        // Names a file that is never created, so the disk image tool can't be run from here.
        bundleTools.hdiutil = tools.filePath("missing-hdiutil");
        QFile script(bundleTools.open);
        script.open(QIODevice::WriteOnly);
        // Appends its arguments to a log named after the script itself, so tools/open writes
        // tools/open.log. The tests read there which path was handed over.
        script.write("#!/bin/sh\necho \"$@\" >> \"$0.log\"\n");
        script.close();
        // Without the owner's execute bit the script could not be started as a program.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        UpdateChecker::setBundleToolsForTesting(&bundleTools);
        UpdateChecker::setQuitForTesting([this] { ++quits; });
        // Not inside a bundle: the bundle route fails at once, after verification has passed.
        UpdateChecker::setExecutablePathForTesting(sandbox.path("bin/quorvane-ravoziv"));
        serve(build, key.sign(build));
    }
    // Takes every hook back. They hold pointers to this object and its tools, which would dangle
    // for the next test if they stayed installed.
    ~DownloadWorld() {
        update::setTrustedPublicKeyForTesting({});
        UpdateChecker::setBundleToolsForTesting(nullptr);
        UpdateChecker::setQuitForTesting(nullptr);
        UpdateChecker::setExecutablePathForTesting({});
    }
    // Puts the build and its detached signature in place together. The signature's address is the
    // build's with .sig added, and an empty signature stands for one the server doesn't have,
    // answered with 404.
    void serve(const QByteArray& bytes, const QByteArray& signature) {
        service.setReply("/dl/build", HttpReply::json(bytes));
        if (signature.isEmpty())
            service.setReply("/dl/build.sig", HttpReply::withStatus(404));
        else
            service.setReply("/dl/build.sig", HttpReply::json(signature));
    }
    // An offer as a manifest check would deliver it. The digest is passed on untouched so tests
    // can hand in padded, blank or wrong ones.
    UpdateInfo info(const QString& digest, const QString& version = QStringLiteral("2.0.0")) const {
        UpdateInfo i;
        i.version = version;
        i.url = service.baseUrl() + "/dl/build";
        i.sha256 = digest;
        return i;
    }
    int requestsFor(const char* path) const { return int(service.requestsFor(path).size()); }
};

// Records what one checker signals during a download. It must be made before the download is asked
// for, because refusals are signalled inside that call. The handlers write into this object, so
// the checker must not signal after it is gone.
struct Attempt {
    QStringList statuses;
    QStringList failures;
    int aboutToApply = 0;
    int cancelled = 0;
    qint64 lastTotal = 0;
    explicit Attempt(UpdateChecker& c) {
        QObject::connect(&c, &UpdateChecker::updateStatus, [this](const QString& s) { statuses << s; });
        QObject::connect(&c, &UpdateChecker::applyFailed, [this](const QString& s) { failures << s; });
        QObject::connect(&c, &UpdateChecker::aboutToApplyUpdate, [this] { ++aboutToApply; });
        QObject::connect(&c, &UpdateChecker::downloadCancelled, [this] { ++cancelled; });
        QObject::connect(&c, &UpdateChecker::downloadProgress, [this](qint64, qint64 total) { lastTotal = total; });
    }
    // Passing verification is not an end by itself. Here even a verified build ends in a failure
    // signal, since the program doesn't run from a bundle, so waiting on this covers good and bad
    // downloads alike.
    bool ended() const { return !failures.isEmpty() || cancelled > 0; }
};

// Both messages are compared whole, so the tests tell a checksum refusal from a signature refusal.
constexpr char kChecksumFailure[] = "Update verification failed (checksum mismatch). Nothing was installed.";
constexpr char kSignatureFailure[] = "Update signature could not be verified. Nothing was installed.";

} // namespace

TEST(UpdateDownload, ADigestInUpperCaseOrPaddedMatchesAndVerificationPasses) {
    DownloadWorld world;
    const QString hex = QString::fromLatin1(sha256Hex(world.build));
    // The last form mixes cases within one digest, ten digits in upper case and the rest in lower,
    // so comparing against an all-upper or all-lower copy would not be enough.
    for (const QString& digest : {hex, hex.toUpper(), "  " + hex + " \n", hex.left(10).toUpper() + hex.mid(10)}) {
        UpdateChecker checker("1.0.0");
        Attempt attempt(checker);
        checker.downloadAndApply(world.info(digest));
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 20000)) << digest.toStdString();
        EXPECT_EQ(attempt.aboutToApply, 1) << "verified: " << digest.toStdString();
        // Only the first three are pinned: what follows depends on the bundle route, which gives
        // up in this setup.
        EXPECT_EQ(attempt.statuses.mid(0, 3),
                  QStringList({"Downloading update…", "Verifying…", "Installing the update…"}));
        // 300 * 1024 = 307200 bytes, the full size of the build.
        EXPECT_EQ(attempt.lastTotal, world.build.size());
        // Outside a bundle the bundle route gives up and hands the download to the system.
        ASSERT_EQ(attempt.failures.size(), 1);
        EXPECT_TRUE(attempt.failures.first().startsWith("I couldn't replace the app in place (not running from an "
                                                        "app bundle)."));
        const QString artifact = UpdateChecker::artifactPath("2.0.0");
        EXPECT_TRUE(QFile::exists(artifact)) << "kept for the trader";
        // The stand-in opener makes its log and then writes the path into it: wait for the line.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !testkit::readWholeFile(world.bundleTools.open + ".log").trimmed().isEmpty(); }, 10000));
        EXPECT_EQ(testkit::readWholeFile(world.bundleTools.open + ".log").trimmed(), artifact.toUtf8());
        // The opener appends, so an old line would end the next round's wait at once and leave two
        // paths in the log.
        QFile::remove(world.bundleTools.open + ".log");
        EXPECT_FALSE(checker.downloadInFlight());
    }
    // Handing the download to the system is not an install, so the program was never asked to quit
    // in any round.
    EXPECT_EQ(world.quits, 0);
}

TEST(UpdateDownload, AMismatchLeavesNoFileAndNeverAsksForTheSignature) {
    DownloadWorld world;
    UpdateChecker checker("1.0.0");
    Attempt attempt(checker);
    // A well-formed digest of the right length that doesn't match, so the download runs to its end
    // and fails at the comparison, not at the check for a missing digest.
    checker.downloadAndApply(world.info(QString(64, 'a')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 20000));
    EXPECT_EQ(attempt.failures, QStringList{kChecksumFailure});
    EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("2.0.0")));
    // Shows the order of verification: the checksum is settled first, and the signature is fetched
    // only for a build that passed it.
    EXPECT_EQ(world.requestsFor("/dl/build.sig"), 0);
    EXPECT_EQ(attempt.aboutToApply, 0);
    // Hidden files are listed too, so a partial download under a dotted name would be noticed.
    const QStringList left = QDir(UpdateChecker::tempDir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
}

TEST(UpdateDownload, RefusalsBeforeAnyRequest) {
    DownloadWorld world;
    struct Case {
        const char* name;
        UpdateInfo info;
        const char* failure;
    };
    // Keeps a usable digest, so the missing address is the only reason left to refuse it.
    UpdateInfo noUrl = world.info(QString(64, 'a'));
    noUrl.url.clear();
    // A digest of spaces counts as none at all. The last row has an address and a digest, so it
    // gets as far as the file, where a version with path parts in it can't be used to name one.
    const Case cases[] = {
        {"empty digest", world.info(QString()),
         "This update has no integrity checksum — refusing to install it.\n"
         "Please download it manually from the website."},
        {"blank digest", world.info("   "),
         "This update has no integrity checksum — refusing to install it.\n"
         "Please download it manually from the website."},
        {"no address", noUrl, "No download URL."},
        {"a version that leaves the folder", world.info(QString(64, 'a'), "../../outside"),
         "Couldn't create the download file."},
    };
    for (const Case& c : cases) {
        UpdateChecker checker("1.0.0");
        Attempt attempt(checker);
        // No wait follows: the failure must already have been signalled when the call returns, and
        // nothing may be left in flight.
        checker.downloadAndApply(c.info);
        EXPECT_EQ(attempt.failures, QStringList{QString::fromUtf8(c.failure)}) << c.name;
        EXPECT_FALSE(checker.downloadInFlight()) << c.name;
        // Refused before anything is asked: a request would be a reply under the checker now.
        EXPECT_TRUE(checker.findChildren<QNetworkReply*>().isEmpty()) << c.name;
    }
    EXPECT_EQ(world.service.requestCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(world.sandbox.path("outside.dmg")));
}

TEST(UpdateDownload, AStalledServerEndsTheDownloadAndTheTraderCanCancel) {
    DownloadWorld world;
    HttpReply stalled = HttpReply::json(world.build);
    // Far longer than the 300 ms limit of the first part, and long enough to leave the second part
    // time to cancel.
    stalled.delayMs = 4000;
    world.service.setReply("/dl/build", stalled);
    const QString digest = QString::fromLatin1(sha256Hex(world.build));
    {
        UpdateChecker checker("1.0.0");
        // The limit also appears in the message, in seconds: 300 ms reads as 0.3 s.
        checker.setStallTimeoutForTesting(300);
        Attempt attempt(checker);
        checker.downloadAndApply(world.info(digest));
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 20000));
        ASSERT_EQ(attempt.failures.size(), 1);
        EXPECT_EQ(attempt.failures.first(), "Download failed: the server sent nothing for 0.3 s");
        EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("2.0.0")));
        EXPECT_FALSE(checker.downloadInFlight());
    }
    {
        UpdateChecker checker("1.0.0");
        Attempt attempt(checker);
        checker.downloadAndApply(world.info(digest));
        // The first part already made one request, so the second to arrive is this download's.
        // Waiting for it makes sure the cancel meets a transfer the server has seen.
        ASSERT_TRUE(world.service.waitForRequests(2, 10000));
        EXPECT_TRUE(checker.downloadInFlight());
        // A second request while one runs is ignored without a signal.
        checker.downloadAndApply(world.info(digest));
        // A cancel ends in its own signal, exactly once, and leaves neither a failure message nor
        // a file behind.
        checker.cancelDownload();
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 10000));
        EXPECT_EQ(attempt.cancelled, 1);
        EXPECT_TRUE(attempt.failures.isEmpty()) << "a cancel is not a failure to report";
        EXPECT_FALSE(checker.downloadInFlight());
        EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("2.0.0")));
        // One request from each part, so the ignored second call sent nothing.
        EXPECT_EQ(world.requestsFor("/dl/build"), 2);
    }
}

TEST(UpdateDownload, OnlyTheReleaseKeysSignaturePasses) {
    DownloadWorld world;
    // Makes well-formed signatures of the same kind, so only the key behind them is wrong.
    TestSigningKey stranger;
    const QString digest = QString::fromLatin1(sha256Hex(world.build));
    struct Case {
        const char* name;
        QByteArray signature;
        bool passes;
    };
    QByteArray flipped = world.key.sign(world.build);
    // XOR with a value other than zero changes the byte whatever it was, so the signature is
    // damaged for certain while its length stays the same.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    // The build and its digest are right in every row, so each one gets past the checksum and the
    // signature alone decides. The oversized row is 65536 bytes, where a real P-256 signature
    // takes about 70.
    const Case cases[] = {
        {"good", world.key.sign(world.build), true},
        {"another key", stranger.sign(world.build), false},
        {"damaged", flipped, false},
        {"of other bytes", world.key.sign("other bytes"), false},
        {"missing", QByteArray(), false},
        {"oversized", QByteArray(64 * 1024, 's'), false},
    };
    for (const Case& c : cases) {
        world.serve(world.build, c.signature);
        UpdateChecker checker("1.0.0");
        Attempt attempt(checker);
        checker.downloadAndApply(world.info(digest));
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 20000)) << c.name;
        // This signal comes only after verification, so its count is the verdict for the row.
        EXPECT_EQ(attempt.aboutToApply, c.passes ? 1 : 0) << c.name;
        if (!c.passes) {
            EXPECT_EQ(attempt.failures, QStringList{kSignatureFailure}) << c.name;
            EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("2.0.0"))) << c.name;
        }
        // The good row leaves its build in place; without this the next row would find that file
        // and fail its own check for a leftover.
        QFile::remove(UpdateChecker::artifactPath("2.0.0"));
    }
    // The same rule for a file on disk, with its signature beside it.
    const QString file = world.sandbox.writeFile("artifact.bin", world.build);
    EXPECT_FALSE(UpdateChecker::verifyAuthenticode(file)) << "no signature beside it";
    world.sandbox.writeFile("artifact.bin.sig", world.key.sign(world.build));
    EXPECT_TRUE(UpdateChecker::verifyAuthenticode(file));
    world.sandbox.writeFile("artifact.bin.sig", stranger.sign(world.build));
    EXPECT_FALSE(UpdateChecker::verifyAuthenticode(file));
    // The file is unchanged and the signature comes from the same key that passed above. Only the
    // trusted key differs, so the result must turn.
    update::setTrustedPublicKeyForTesting({});
    world.sandbox.writeFile("artifact.bin.sig", world.key.sign(world.build));
    EXPECT_FALSE(UpdateChecker::verifyAuthenticode(file)) << "the built-in release key did not sign it";
}

TEST(UpdateDownload, ADiskThatFillsWhileStagingEndsTheDownloadAtOnceAndSaysWhy) {
    DownloadWorld world;
    // A server that would send without end: only the refused write can end this download.
    HttpReply endless = HttpReply::generated({}, QByteArray(4096, 'u'), -1);
    // The body comes in small pieces with pauses, so the limit is reached in the middle of a
    // running transfer.
    endless.trickleMs = 5;
    world.service.setReply("/dl/build", endless);
    UpdateChecker checker("1.0.0");
    Attempt attempt(checker);
    {
        // Caps file size at 512 KiB, or 128 pieces of 4096 bytes. The block bounds the cap's
        // lifetime, so the second download further down runs without it.
        const FileSizeLimit full(512 * 1024);
        ASSERT_TRUE(full.set());
        // The digest never comes into play, because a body without end is never complete.
        checker.downloadAndApply(world.info(QString(64, 'a')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 30000))
            << "still downloading after " << world.service.generatedBytesSent() << " bytes";
    }
    ASSERT_EQ(attempt.failures.size(), 1);
    // EFBIG is the error for a write past the file size limit. The expected text is taken from the
    // system, so the check doesn't depend on how a platform words it.
    EXPECT_EQ(attempt.failures.first(),
              QStringLiteral("Download failed: couldn't save the file (%1)").arg(QString::fromLocal8Bit(strerror(EFBIG))));
    EXPECT_EQ(attempt.aboutToApply, 0);
    EXPECT_EQ(world.requestsFor("/dl/build.sig"), 0);
    EXPECT_FALSE(checker.downloadInFlight());
    const QStringList left = QDir(UpdateChecker::tempDir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();

    // With room again the same checker downloads the build whole.
    world.serve(world.build, world.key.sign(world.build));
    // A fresh record on the same checker, which starts from zero. The first record stays connected
    // and receives these signals as well, so only the new one can tell when this download ends.
    Attempt again(checker);
    checker.downloadAndApply(world.info(QString::fromLatin1(sha256Hex(world.build))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.ended(); }, 20000));
    EXPECT_EQ(again.aboutToApply, 1);
}

TEST(UpdateDownload, ADownloadCutShortIsNeverInstalledAndSaysSo) {
    DownloadWorld world;
    // A server that announces the whole build, sends a third of it and drops the connection.
    QTcpServer cut;
    ASSERT_TRUE(cut.listen(QHostAddress::LocalHost));
    QObject::connect(&cut, &QTcpServer::newConnection, &cut, [&] {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left. Each handler is bound to its own socket and goes away with it.
        while (QTcpSocket* s = cut.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, &world] {
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         QByteArray::number(world.build.size()) + "\r\n\r\n");
                // Announces 307200 bytes and sends 102400. The disconnect below lets the written
                // bytes go out first, so the client sees a started body that breaks off.
                s->write(world.build.left(world.build.size() / 3));
                s->flush();
                s->disconnectFromHost();
            });
    });
    // The digest is that of the whole build, so nothing in the offer itself is wrong; only the
    // address is changed to lead to the cutting server.
    UpdateInfo info = world.info(QString::fromLatin1(sha256Hex(world.build)));
    info.url = QStringLiteral("http://127.0.0.1:%1/dl/build").arg(cut.serverPort());
    UpdateChecker checker("1.0.0");
    Attempt attempt(checker);
    checker.downloadAndApply(info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.ended(); }, 20000));
    ASSERT_EQ(attempt.failures.size(), 1);
    // The network layer's own words follow; the build never reaches verification.
    EXPECT_TRUE(attempt.failures.first().startsWith(QLatin1String("Download failed: "))) << attempt.failures.first().toStdString();
    // The missing status shows that the break is caught as a failed transfer, before any digest is
    // compared, so the message tells the trader about the download and not about a mismatch.
    EXPECT_FALSE(attempt.statuses.contains(QStringLiteral("Verifying…")));
    EXPECT_EQ(attempt.aboutToApply, 0);
    EXPECT_EQ(world.quits, 0);
    EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("2.0.0")));
    EXPECT_FALSE(checker.downloadInFlight());
}
