// The hosted pack against the test kit's HTTP service: what is fetched, kept, pruned and
// left alone, and when the pack reports a change.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "Sandbox.h"
#include "voice/SfxSync.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

// Gives lowercase hex, the form a manifest entry carries. It hashes the bytes a test promises,
// which need not be the bytes it serves.
QString sha(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// A sandboxed pack folder plus a fake server. list() only fills the events object in memory, so
// publish() has to follow the last list() before a run. serve() is separate, and a test can leave
// a file unserved or serve different bytes.
struct SfxWorld {
    testkit::Sandbox sandbox;
    testkit::HttpService http;
    QJsonObject events;
    // The server starts first because its base URL is needed for the environment variable, which
    // is set before a test builds its SfxSync. Removing the hosted folder makes each world begin
    // with an empty pack.
    SfxWorld() {
        EXPECT_TRUE(http.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
        QDir(SfxSync::hostedDir()).removeRecursively();
    }
    // The key decides the local name and the file decides the remote path. Listing the same key
    // twice replaces the first entry.
    void list(const QString& key, const QString& file, const QString& digest) {
        events.insert(key, QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("sha256"), digest}});
    }
    // The body goes out as given, audio bytes included; the JSON helper is just the carrier. The
    // file may hold a subfolder: "packs/fill-v2.wav" is answered at /sfx/packs/fill-v2.wav.
    void serve(const QString& file, const QByteArray& body) {
        http.setReply(QStringLiteral("/sfx/") + file, HttpReply::json(body));
    }
    void publish() {
        // This is a snapshot of the entries so far. QJsonObject keeps its keys sorted, so the
        // manifest lists them alphabetically whatever order list() was called in.
        http.setReply(QStringLiteral("/sfx/manifest.json"),
                      HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson()));
    }
    QString hosted(const QString& name) const { return SfxSync::hostedDir() + QLatin1Char('/') + name; }
    // The folder has to be made again because the constructor removed it. A failed ASSERT leaves
    // just this helper, not the calling test. The file is closed on return, so a sync started next
    // sees all the bytes.
    void putLocal(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(SfxSync::hostedDir());
        QFile f(hosted(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray local(const QString& name) const { return testkit::Sandbox::readFile(hosted(name)); }
    // Runs one sync to its end; returns the counts it reported.
    QList<int> run(SfxSync& sync) {
        // The spy is attached before start() so that no early signal is missed, and being local it
        // counts this run alone.
        QSignalSpy spy(&sync, &SfxSync::packUpdated);
        sync.start();
        // The wait turns the event loop, which the network replies need. After 20 s it records a
        // failure and still returns the counts gathered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sync.running(); }, 20000));
        QList<int> counts;
        for (const auto& args : spy)
            counts << args.at(0).toInt();
        // An empty list means the signal was never emitted, which differs from one emission
        // carrying 0.
        return counts;
    }
    // Adds one for each request whose path is not the manifest's, so a request for an unexpected
    // file counts too.
    int fileRequests() const {
        int n = 0;
        for (const auto& r : http.requests())
            n += r.path != QLatin1String("/sfx/manifest.json");
        return n;
    }
};

} // namespace

// The local names come from the keys while the listed files are named differently, so the match
// rests on key and digest. An uppercase digest must still equal the local one, or the bell would
// be fetched again.
TEST(SfxSync, UpToDatePackFetchesNothingAndReportsNothing) {
    SfxWorld w;
    const QByteArray fill("fill-bytes"), bell("bell-bytes");
    w.putLocal(QStringLiteral("order_fill.wav"), fill);
    w.putLocal(QStringLiteral("session_open.wav"), bell);
    w.list(QStringLiteral("order_fill"), QStringLiteral("fill.wav"), sha(fill));
    w.list(QStringLiteral("session_open"), QStringLiteral("bell.wav"), sha(bell).toUpper()); // either case
    w.publish();
    SfxSync sync;
    EXPECT_EQ(w.run(sync), QList<int>());
    EXPECT_EQ(w.fileRequests(), 0);
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/sfx/manifest.json")).size(), 1);
    EXPECT_TRUE(w.http.requestsFor(QStringLiteral("/sfx/manifest.json")).first().header("authorization").isEmpty())
        << "fetched anonymously";
}

// Covers one stale cue, one missing cue, one delisted cue and one file that is no cue, all in a
// single run.
TEST(SfxSync, MissingAndStaleCuesAreFetchedAndDelistedOnesPruned) {
    SfxWorld w;
    const QByteArray fresh("new fill cue"), alert("mp3 alert bytes");
    w.putLocal(QStringLiteral("order_fill.wav"), "old fill cue");
    w.putLocal(QStringLiteral("retired_cue.wav"), "gone");
    w.putLocal(QStringLiteral("notes.txt"), "not a cue");
    w.list(QStringLiteral("order_fill"), QStringLiteral("packs/fill-v2.wav"), sha(fresh));
    w.list(QStringLiteral("alert"), QStringLiteral("alert.mp3"), sha(alert));
    w.serve(QStringLiteral("packs/fill-v2.wav"), fresh);
    w.serve(QStringLiteral("alert.mp3"), alert);
    w.publish();
    SfxSync sync;
    // One signal for the whole run: order_fill replaced, alert added and retired_cue removed make
    // 3. notes.txt is neither counted nor deleted, as it is not a .wav.
    EXPECT_EQ(w.run(sync), QList<int>{3});
    EXPECT_EQ(w.local(QStringLiteral("order_fill.wav")), fresh);
    EXPECT_EQ(w.local(QStringLiteral("alert.wav")), alert) << "stored under the key's .wav name";
    EXPECT_FALSE(QFile::exists(w.hosted(QStringLiteral("retired_cue.wav"))));
    EXPECT_TRUE(QFile::exists(w.hosted(QStringLiteral("notes.txt"))));
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/sfx/packs/fill-v2.wav")).size(), 1);
    // Downloads run one after another: the second file is asked after the first answered.
    QStringList order;
    for (const auto& r : w.http.requests())
        order << r.path;
    // alert comes before order_fill although it was listed second, because the manifest's keys are
    // sorted.
    EXPECT_EQ(order, (QStringList{QStringLiteral("/sfx/manifest.json"), QStringLiteral("/sfx/alert.mp3"),
                                  QStringLiteral("/sfx/packs/fill-v2.wav")}));
}

// Nothing is downloaded here, so the count of 1 is the removed stray.wav. A run without downloads
// must still report when it deletes something.
TEST(SfxSync, PruningAloneReportsAfterUpToDate) {
    SfxWorld w;
    const QByteArray fill("fill");
    w.putLocal(QStringLiteral("order_fill.wav"), fill);
    w.putLocal(QStringLiteral("stray.wav"), "x");
    w.list(QStringLiteral("order_fill"), QStringLiteral("f.wav"), sha(fill));
    w.publish();
    SfxSync sync;
    EXPECT_EQ(w.run(sync), QList<int>{1});
}

// The bad file comes first, since "alert" sorts before "connect"; its failure must not end the
// queue. The old alert survives because the digest is checked before the local copy is replaced,
// and the count of 1 is connect alone.
TEST(SfxSync, AMismatchedDownloadIsDroppedAndTheNextGoesOn) {
    SfxWorld w;
    w.putLocal(QStringLiteral("alert.wav"), "the old alert");
    w.list(QStringLiteral("alert"), QStringLiteral("a.wav"), sha("the promised alert"));
    w.list(QStringLiteral("connect"), QStringLiteral("c.wav"), sha("connect"));
    w.serve(QStringLiteral("a.wav"), "something else entirely");
    w.serve(QStringLiteral("c.wav"), "connect");
    w.publish();
    SfxSync sync;
    EXPECT_EQ(w.run(sync), QList<int>{1});
    EXPECT_EQ(w.local(QStringLiteral("alert.wav")), QByteArray("the old alert"));
    EXPECT_EQ(w.local(QStringLiteral("connect.wav")), QByteArray("connect"));
}

// If a manifest without usable events were taken as an empty list, pruning would delete the whole
// pack. The bodies cover a missing, empty and wrongly typed events value, a root that is an array,
// and text that does not parse.
TEST(SfxSync, UnusableManifestsDeleteNothing) {
    for (const QByteArray& body : {QByteArray("{}"), QByteArray("{\"events\":{}}"), QByteArray("not json"),
                                   QByteArray("[1,2]"), QByteArray("{\"events\":[]}")}) {
        SfxWorld w;
        w.putLocal(QStringLiteral("order_fill.wav"), "keep me");
        // The reply is set directly because publish() can only build a well-formed events object.
        w.http.setReply(QStringLiteral("/sfx/manifest.json"), HttpReply::json(body));
        SfxSync sync;
        EXPECT_EQ(w.run(sync), QList<int>()) << body.constData();
        EXPECT_EQ(w.local(QStringLiteral("order_fill.wav")), QByteArray("keep me")) << body.constData();
    }
    SfxWorld w;
    w.putLocal(QStringLiteral("order_fill.wav"), "keep me");
    // Here the request itself fails, and an error status must leave the pack alone just as a bad
    // body does.
    w.http.setReply(QStringLiteral("/sfx/manifest.json"), HttpReply::withStatus(503));
    SfxSync sync;
    EXPECT_EQ(w.run(sync), QList<int>());
    EXPECT_EQ(w.local(QStringLiteral("order_fill.wav")), QByteArray("keep me"));
}

// The three bad keys carry a correct digest and a file that is served, so the key is the one
// reason to refuse them.
TEST(SfxSync, NamesThatAreNotPlainFilesAreNeverWritten) {
    SfxWorld w;
    const QByteArray evil("evil");
    w.list(QStringLiteral("../escape"), QStringLiteral("e.wav"), sha(evil));
    w.list(QStringLiteral("a\\b"), QStringLiteral("e.wav"), sha(evil));
    w.list(QStringLiteral(".."), QStringLiteral("e.wav"), sha(evil));
    w.list(QStringLiteral("flatten"), QStringLiteral("flat.wav"), sha("flat"));
    // Inserted by hand, since list() always writes an object with both fields. Such entries cannot
    // be fetched, yet their keys still count as listed and protect the local files from pruning.
    w.events.insert(QStringLiteral("error"), QStringLiteral("not an object"));
    w.events.insert(QStringLiteral("order_cancel"), QJsonObject{{QStringLiteral("file"), QStringLiteral("x.wav")}});
    w.serve(QStringLiteral("e.wav"), evil);
    w.serve(QStringLiteral("flat.wav"), "flat");
    w.putLocal(QStringLiteral("order_cancel.wav"), "listed without a digest: kept");
    w.putLocal(QStringLiteral("error.wav"), "listed as a non-object: kept");
    w.publish();
    SfxSync sync;
    EXPECT_EQ(w.run(sync), QList<int>{1});
    // No request at all shows that the key is refused before the download, not when the file is
    // written.
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/sfx/e.wav")).size(), 0);
    EXPECT_FALSE(QFile::exists(SfxSync::hostedDir() + QStringLiteral("/../escape.wav")));
    EXPECT_EQ(w.local(QStringLiteral("flatten.wav")), QByteArray("flat"));
    EXPECT_TRUE(QFile::exists(w.hosted(QStringLiteral("order_cancel.wav"))));
    EXPECT_TRUE(QFile::exists(w.hosted(QStringLiteral("error.wav"))));
}

TEST(SfxSync, ASecondStartDuringARunIsIgnoredAndALaterOneRunsAgain) {
    SfxWorld w;
    w.list(QStringLiteral("alert"), QStringLiteral("a.wav"), sha("a"));
    HttpReply slow = HttpReply::json("a");
    // The delay keeps the download open long enough for the second start() to fall inside the run.
    slow.delayMs = 300;
    w.http.setReply(QStringLiteral("/sfx/a.wav"), slow);
    w.publish();
    SfxSync sync;
    QSignalSpy spy(&sync, &SfxSync::packUpdated);
    sync.start();
    // Once the server has seen the file request, the manifest has been handled and the run is in
    // its download phase.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.http.requestsFor(QStringLiteral("/sfx/a.wav")).size() == 1; }, 10000));
    sync.start(); // downloads pending: nothing happens
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync.running(); }, 10000));
    // A single manifest request after the run has ended shows that the second start() was not
    // queued for later either.
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/sfx/manifest.json")).size(), 1);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(w.run(sync), QList<int>()) << "the second run finds the pack current";
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/sfx/manifest.json")).size(), 2);
}

// The digest matches the full body, so size is the one thing wrong with it. Neither a signal nor a
// partial alert.wav may result.
TEST(SfxSync, AnOversizedCueIsCutOff) {
    SfxWorld w;
    const QByteArray huge(int(SfxSync::kMaxCueBytes) + 4096, 'x');
    w.list(QStringLiteral("alert"), QStringLiteral("big.wav"), sha(huge));
    w.serve(QStringLiteral("big.wav"), huge);
    w.publish();
    SfxSync sync;
    EXPECT_EQ(w.run(sync), QList<int>());
    EXPECT_FALSE(QFile::exists(w.hosted(QStringLiteral("alert.wav"))));
}
