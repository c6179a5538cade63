// Voice packs: the strict unpacker against good and hostile packs, clip lookup and
// availability, the index and its addresses, and the manager against the test kit's service.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "FileSizeLimit.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "voice/VoicePackManager.h"
#include "voice/voicepacks.h"

using namespace quorvane;
using namespace quorvane::voicepacks;
using testkit::HttpReply;

namespace {

// The two clips differ in length and content, so one written under the wrong name or cut short
// shows up in the comparison. Together they are 3345 bytes, which the download limits further down
// rely on.
const QByteArray kClipA(1000, 'a');
const QByteArray kClipB(2345, 'b');

QString writePack(const testkit::Sandbox& box, const QString& name, const QByteArray& bytes) {
    return box.writeFile(name, bytes);
}

// Builds a pack by hand: the magic line, one line of JSON, then the clip bytes. buildPack takes
// the sizes from the clips it is given, so the rows with a wrong or missing size need this way.
QByteArray packWithHeader(const QByteArray& headerJson, const QByteArray& body) {
    return QByteArray("QVPK1\n") + headerJson + '\n' + body;
}

// Hidden files are listed too, so a leftover whose name starts with a dot is seen; sorting by name
// lets the result be compared with a fixed list.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(VoicePackUnpack, GoodPackUnpacksByteExactAndLeavesNoPartFiles) {
    testkit::Sandbox box;
    const QString dest = box.path(QStringLiteral("frag"));
    const QString pack = writePack(box, QStringLiteral("good.qvpk"),
                                   buildPack(QStringLiteral("de"), {{QStringLiteral("de_num_50.mp3"), kClipA},
                                                                    {QStringLiteral("de_the_call_wall.mp3"), kClipB}}));
    QString lang, error;
    // The result is the number of clips written, or -1 on a refusal. The language is read from the
    // pack and is optional to the caller, as the null in the second unpack shows.
    EXPECT_EQ(unpackPack(pack, dest, &lang, &error), 2);
    EXPECT_EQ(lang, QStringLiteral("de"));
    EXPECT_EQ(testkit::Sandbox::readFile(dest + QStringLiteral("/de_num_50.mp3")), kClipA);
    EXPECT_EQ(testkit::Sandbox::readFile(dest + QStringLiteral("/de_the_call_wall.mp3")), kClipB);
    EXPECT_EQ(folderEntries(dest), (QStringList{QStringLiteral("de_num_50.mp3"), QStringLiteral("de_the_call_wall.mp3")}));
    // A second unpack replaces the clips in place.
    const QString again = writePack(box, QStringLiteral("again.qvpk"),
                                    buildPack(QStringLiteral("de"), {{QStringLiteral("de_num_50.mp3"), kClipB}}));
    EXPECT_EQ(unpackPack(again, dest, nullptr, &error), 1);
    EXPECT_EQ(testkit::Sandbox::readFile(dest + QStringLiteral("/de_num_50.mp3")), kClipB);
}

// A pack kept, and unpacked, under a home folder with blanks, quotes, accents and other scripts.
TEST(VoicePackUnpack, APackFromAndIntoFoldersWithOddCharactersUnpacks) {
    testkit::Sandbox box;
    // The quotes, % and # would change the path if it were passed through a shell or a URL, and
    // the other scripts could be lost in an 8-bit encoding.
    const QString dest = box.path(QStringLiteral("Mes sons \"d'été\" 100% #1/语音 frag"));
    const QString pack = writePack(box, QStringLiteral("Voix (de) ★ ü/le pack;1.qvpk"),
                                   buildPack(QStringLiteral("de"), {{QStringLiteral("de_num_50.mp3"), kClipA}}));
    QString lang, error;
    EXPECT_EQ(unpackPack(pack, dest, &lang, &error), 1) << error.toStdString();
    EXPECT_EQ(testkit::Sandbox::readFile(dest + QStringLiteral("/de_num_50.mp3")), kClipA);
    EXPECT_EQ(folderEntries(dest), QStringList{QStringLiteral("de_num_50.mp3")});
}

TEST(VoicePackUnpack, HostileAndDamagedPacksAreRefusedAndLeaveNothing) {
    const QByteArray good = buildPack(QStringLiteral("de"), {{QStringLiteral("de_z.mp3"), kClipA}});
    const QString longName = QStringLiteral("de_") + QString(100, QLatin1Char('x')) + QStringLiteral(".mp3");
    // Each row names the exact message, so a pack refused for another reason fails too. Among the
    // sizes, 16777217 is one byte over 16 MiB, 1e300 fits no integer, and 4294967396 is 2^32 +
    // 100, which cut to 32 bits would look like a clip of 100 bytes. An overlong name is quoted in
    // the message up to 80 characters.
    const struct {
        const char* what;
        QByteArray bytes;
        QString error;
    } rows[] = {
        {"path climb", buildPack(QStringLiteral("de"), {{QStringLiteral("../evil.mp3"), kClipA}}),
         QStringLiteral("bad entry ../evil.mp3")},
        {"other language", buildPack(QStringLiteral("de"), {{QStringLiteral("fr_x.mp3"), kClipA}}),
         QStringLiteral("bad entry fr_x.mp3")},
        {"truncated", buildPack(QStringLiteral("de"), {{QStringLiteral("de_y.mp3"), kClipB}}).chopped(10),
         QStringLiteral("truncated at de_y.mp3")},
        {"trailing", good + "junk", QStringLiteral("trailing bytes after the last clip")},
        {"english", buildPack(QStringLiteral("en"), {{QStringLiteral("en_x.mp3"), kClipA}}),
         QStringLiteral("unknown pack language")},
        {"no magic", QByteArray("QVPK2\n{}\n"), QStringLiteral("not a voice pack")},
        {"no header", QByteArray("QVPK1\n"), QStringLiteral("unknown pack language")},
        {"empty", packWithHeader(R"({"files":[],"lang":"de"})", {}), QStringLiteral("empty pack")},
        {"size too big", packWithHeader(R"({"files":[{"name":"de_a.mp3","size":16777217}],"lang":"de"})", {}),
         QStringLiteral("bad entry de_a.mp3")},
        {"size huge", packWithHeader(R"({"files":[{"name":"de_a.mp3","size":1e300}],"lang":"de"})", {}),
         QStringLiteral("bad entry de_a.mp3")},
        {"size wraps", packWithHeader(R"({"files":[{"name":"de_a.mp3","size":4294967396}],"lang":"de"})", {}),
         QStringLiteral("bad entry de_a.mp3")},
        {"size negative", packWithHeader(R"({"files":[{"name":"de_a.mp3","size":-1}],"lang":"de"})", {}),
         QStringLiteral("bad entry de_a.mp3")},
        {"size missing", packWithHeader(R"({"files":[{"name":"de_a.mp3"}],"lang":"de"})", {}),
         QStringLiteral("bad entry de_a.mp3")},
        {"size as text", packWithHeader(R"({"files":[{"name":"de_a.mp3","size":"10"}],"lang":"de"})", QByteArray(10, 'x')),
         QStringLiteral("bad entry de_a.mp3")},
        {"long name", buildPack(QStringLiteral("de"), {{longName + QStringLiteral("/"), kClipA}}),
         QStringLiteral("bad entry ") + longName.left(80)},
        {"duplicate", buildPack(QStringLiteral("de"), {{QStringLiteral("de_a.mp3"), kClipA}, {QStringLiteral("de_a.mp3"), kClipA}}),
         QStringLiteral("bad entry de_a.mp3")},
        // Good clips before a bad one are not left behind.
        {"good then bad", buildPack(QStringLiteral("de"), {{QStringLiteral("de_ok.mp3"), kClipA}, {QStringLiteral("x.mp3"), kClipA}}),
         QStringLiteral("bad entry x.mp3")},
        {"good then truncated", buildPack(QStringLiteral("de"), {{QStringLiteral("de_ok.mp3"), kClipA}, {QStringLiteral("de_y.mp3"), kClipB}}).chopped(1),
         QStringLiteral("truncated at de_y.mp3")},
    };
    for (const auto& r : rows) {
        // A fresh sandbox for each row, so the empty-folder check cannot see files from the row
        // before.
        testkit::Sandbox box;
        const QString dest = box.path(QStringLiteral("frag"));
        const QString pack = writePack(box, QStringLiteral("p.qvpk"), r.bytes);
        QString error;
        EXPECT_EQ(unpackPack(pack, dest, nullptr, &error), -1) << r.what;
        EXPECT_EQ(error, r.error) << r.what;
        EXPECT_TRUE(folderEntries(dest).isEmpty()) << r.what << ": " << folderEntries(dest).join(',').toStdString();
        // The destination is the folder frag inside the sandbox, so an entry ../evil.mp3 taken
        // literally would land in the sandbox root, where this looks.
        EXPECT_FALSE(QFile::exists(box.path(QStringLiteral("evil.mp3")))) << r.what;
    }
    QString error;
    EXPECT_EQ(unpackPack(QStringLiteral("/nonexistent/p.qvpk"), QStringLiteral("/tmp"), nullptr, &error), -1);
    EXPECT_EQ(error, QStringLiteral("cannot open the pack"));
}

TEST(VoicePackUnpack, TheLargestClipIsAccepted) {
    testkit::Sandbox box;
    // The accepting side of the size limit: a clip of exactly kMaxClipBytes goes through, so the
    // unpacker has to refuse sizes greater than the limit, not those equal to it.
    const QByteArray big(int(kMaxClipBytes), 'q');
    const QString pack = writePack(box, QStringLiteral("big.qvpk"), buildPack(QStringLiteral("ja"), {{QStringLiteral("ja_big.mp3"), big}}));
    QString error;
    EXPECT_EQ(unpackPack(pack, box.path(QStringLiteral("frag")), nullptr, &error), 1) << error.toStdString();
}

TEST(VoicePacks, AvailabilityLookupAndIndex) {
    testkit::Sandbox box;
    // English has no pack, and neither does a code outside the pack languages, so there is nothing
    // to wait for and both count as available.
    EXPECT_TRUE(clipsAvailable(QStringLiteral("en")));
    EXPECT_TRUE(clipsAvailable(QStringLiteral("xx")));
    forgetAvailability(QStringLiteral("ko"));
    EXPECT_FALSE(clipsAvailable(QStringLiteral("ko")));
    // writeFile takes a path inside the sandbox, so the sandbox root and its slash are cut off the
    // front of packRoot().
    box.writeFile(packRoot().mid(box.root().size() + 1) + QStringLiteral("/.pack-ko"), "x");
    EXPECT_TRUE(QFile::exists(packRoot() + QStringLiteral("/.pack-ko")));
    // The marker file is on disk, but the first question stored its answer. Whatever adds a pack
    // has to lead to forgetAvailability(), or the new clips go unnoticed until the next run.
    EXPECT_FALSE(clipsAvailable(QStringLiteral("ko"))) << "cached for the run";
    forgetAvailability(QStringLiteral("ko"));
    EXPECT_TRUE(clipsAvailable(QStringLiteral("ko")));
    EXPECT_EQ(packLanguages().size(), 9);
    EXPECT_FALSE(packLanguages().contains(QStringLiteral("en")));

    const QString builtIn = box.path(QStringLiteral("builtin"));
    box.writeFile(QStringLiteral("builtin/en_hello.mp3"), "x");
    QDir().mkpath(packRoot());
    QFile f(packRoot() + QStringLiteral("/de_hallo.mp3"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A clip is found in the built-in folder or in the pack folder. One that is in neither still
    // yields the built-in path, so a returned path is no proof that the file exists.
    EXPECT_EQ(resolveClip(builtIn, QStringLiteral("en_hello")), builtIn + QStringLiteral("/en_hello.mp3"));
    EXPECT_EQ(resolveClip(builtIn, QStringLiteral("de_hallo")), packRoot() + QStringLiteral("/de_hallo.mp3"));
    EXPECT_EQ(resolveClip(builtIn, QStringLiteral("de_nope")), builtIn + QStringLiteral("/de_nope.mp3"));

    const QString sha64(64, QLatin1Char('a'));
    // Wraps one German entry in the shape of the index, so that each refusal below changes one
    // thing: a digest of 63 or 65 characters, an empty address, a language without an entry. The
    // last call passes text that is not JSON.
    const auto index = [](const QString& sha, const QString& url) {
        return QJsonDocument(QJsonObject{{QStringLiteral("packs"),
                                          QJsonObject{{QStringLiteral("de"), QJsonObject{{QStringLiteral("sha256"), sha},
                                                                                         {QStringLiteral("url"), url}}}}}})
            .toJson();
    };
    QString sha, url;
    EXPECT_TRUE(parseIndexEntry(index(sha64, QStringLiteral("/p/de.qvpk")), QStringLiteral("de"), &sha, &url));
    EXPECT_EQ(url, QStringLiteral("/p/de.qvpk"));
    EXPECT_FALSE(parseIndexEntry(index(sha64.left(63), QStringLiteral("/p")), QStringLiteral("de"), &sha, &url));
    EXPECT_FALSE(parseIndexEntry(index(sha64 + QLatin1Char('a'), QStringLiteral("/p")), QStringLiteral("de"), &sha, &url));
    EXPECT_FALSE(parseIndexEntry(index(sha64, QString()), QStringLiteral("de"), &sha, &url));
    EXPECT_FALSE(parseIndexEntry(index(sha64, QStringLiteral("/p")), QStringLiteral("fr"), &sha, &url));
    EXPECT_FALSE(parseIndexEntry("garbage", QStringLiteral("de"), &sha, &url));

    const QString base = QStringLiteral("https://svc.example");
    // A path with a leading slash is put behind the base, and a full https address is taken as it
    // is. Plain http passes in the loopback rows, while a private network address is refused like
    // a public host. The empty string stands for refused. The scheme has to match exactly: httpx,
    // or http with a single slash, does not pass.
    const struct {
        const char* url;
        const char* address;
    } addresses[] = {
        {"/packs/de.qvpk", "https://svc.example/packs/de.qvpk"},
        {"packs/de.qvpk", "https://svc.examplepacks/de.qvpk"},
        {"https://cdn.example/de.qvpk", "https://cdn.example/de.qvpk"},
        {"http://127.0.0.1:8080/de.qvpk", "http://127.0.0.1:8080/de.qvpk"},
        {"http://localhost/de.qvpk", "http://localhost/de.qvpk"},
        {"http://[::1]/de.qvpk", "http://[::1]/de.qvpk"},
        {"http://cdn.example/de.qvpk", ""},
        {"http://10.0.0.1/de.qvpk", ""},
        {"httpx://cdn.example/de.qvpk", ""},
        {"http:/de.qvpk", ""},
    };
    for (const auto& a : addresses)
        EXPECT_EQ(packDownloadAddress(QString::fromLatin1(a.url), base), QString::fromLatin1(a.address)) << a.url;
}

namespace {

// Runs the process-wide manager against a local HTTP service and a private home folder, and
// records its signals in order. The sandbox is declared first and so is destroyed last, after the
// service.
struct PackWorld {
    testkit::Sandbox sandbox;
    testkit::HttpService http;
    QJsonObject packs;
    Manager& manager = Manager::instance();
    QList<QStringList> events;
    PackWorld() {
        EXPECT_TRUE(http.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
        // The manager and the availability cache outlive a test. The manager is reset, the pack
        // folder emptied and each cached answer dropped; otherwise a result would depend on the
        // tests that ran earlier.
        manager.resetForTest();
        QDir(packRoot()).removeRecursively();
        for (const QString& l : packLanguages())
            forgetAvailability(l);
        // The service is the context object of both connections: when it is destroyed Qt drops
        // them, so the long-lived manager cannot call a lambda whose PackWorld is gone.
        QObject::connect(&manager, &Manager::packReady, &http, [this](const QString& l) { events << QStringList{QStringLiteral("ready"), l}; });
        QObject::connect(&manager, &Manager::packFailed, &http,
                         [this](const QString& l, const QString& e) { events << QStringList{QStringLiteral("failed"), l, e}; });
    }
    ~PackWorld() { manager.resetForTest(); }
    // Publishes one pack and a new index. packs keeps the earlier offers, so the index lists them
    // as well. Without sha the true SHA-256 is used; a test passes its own to get a mismatch or
    // another spelling. path replaces the usual address.
    void offer(const QString& lang, const QByteArray& pack, const QString& sha = QString(), const QString& path = QString()) {
        const QString where = path.isEmpty() ? QStringLiteral("/packs/%1.qvpk").arg(lang) : path;
        const QString digest =
            sha.isEmpty() ? QString::fromLatin1(QCryptographicHash::hash(pack, QCryptographicHash::Sha256).toHex()) : sha;
        packs.insert(lang, QJsonObject{{QStringLiteral("sha256"), digest}, {QStringLiteral("url"), where}});
        http.setReply(where, HttpReply::json(pack));
        http.setReply(QStringLiteral("/ravoziv/voice/packs.json"),
                      HttpReply::json(QJsonDocument(QJsonObject{{QStringLiteral("packs"), packs}}).toJson()));
    }
    bool settle(int count) {
        // Enough signals must have come and the manager must be idle; the count alone could be met
        // while a language is still being worked on. After 20 seconds it gives up and returns
        // false.
        return QTest::qWaitFor([&] { return events.size() >= count && manager.currentLanguage().isEmpty(); }, 20000);
    }
};

QByteArray dePack() {
    return buildPack(QStringLiteral("de"), {{QStringLiteral("de_num_50.mp3"), kClipA}, {QStringLiteral("de_the_call_wall.mp3"), kClipB}});
}

} // namespace

TEST(VoicePackManager, InstallsAPackAndKnowsItIsCurrent) {
    PackWorld w;
    const QByteArray pack = dePack();
    // Hex digits in capitals: the comparison with the digest computed from the download has to
    // ignore case, or this install would end in a checksum mismatch.
    const QString upper = QString::fromLatin1(QCryptographicHash::hash(pack, QCryptographicHash::Sha256).toHex()).toUpper();
    w.offer(QStringLiteral("de"), pack, upper);
    EXPECT_FALSE(clipsAvailable(QStringLiteral("de")));
    w.manager.ensure(QStringLiteral("de"));
    ASSERT_TRUE(w.settle(1));
    EXPECT_EQ(w.events, (QList<QStringList>{{QStringLiteral("ready"), QStringLiteral("de")}}));
    EXPECT_EQ(testkit::Sandbox::readFile(packRoot() + QStringLiteral("/de_the_call_wall.mp3")), kClipB);
    EXPECT_EQ(testkit::Sandbox::readFile(packRoot() + QStringLiteral("/.pack-de")), upper.toLatin1())
        << "the record keeps the index's own text";
    EXPECT_FALSE(QFile::exists(packRoot() + QStringLiteral("/.download-de.qvpk")));
    EXPECT_TRUE(clipsAvailable(QStringLiteral("de")));
    const auto indexRequests = w.http.requestsFor(QStringLiteral("/ravoziv/voice/packs.json"));
    ASSERT_EQ(indexRequests.size(), 1);
    EXPECT_TRUE(indexRequests.first().header("user-agent").startsWith("QuorvaneRavoziv/"));
    EXPECT_TRUE(indexRequests.first().header("authorization").isEmpty());

    w.manager.ensure(QStringLiteral("de")); // once per run
    w.manager.ensure(QStringLiteral("en"));
    w.manager.ensure(QStringLiteral("xx"));
    // Nothing may be in flight before the requests are counted, or a second index request could
    // still arrive after the check.
    EXPECT_EQ(testkit::requestsOut(w.manager), 0) << "the index is asked once per run";
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/ravoziv/voice/packs.json")).size(), 1);

    // A later run with the same index text finds the pack current and downloads nothing.
    w.manager.resetForTest();
    w.manager.ensure(QStringLiteral("de"));
    // The ready signal of the first run is still in events, so settle(1) could return before the
    // new check has begun. Waiting for the second index request prevents that. The unchanged
    // counts of events and pack requests then show that a current pack is neither fetched again
    // nor announced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.http.requestsFor(QStringLiteral("/ravoziv/voice/packs.json")).size() == 2; }, 10000));
    ASSERT_TRUE(w.settle(1));
    EXPECT_EQ(w.events.size(), 1);
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/packs/de.qvpk")).size(), 1);
}

TEST(VoicePackManager, LanguagesAreCheckedOneAfterAnotherInOrder) {
    PackWorld w;
    w.offer(QStringLiteral("de"), dePack());
    w.offer(QStringLiteral("fr"), buildPack(QStringLiteral("fr"), {{QStringLiteral("fr_un.mp3"), kClipA}}));
    w.manager.ensure(QStringLiteral("de"));
    w.manager.ensure(QStringLiteral("fr"));
    ASSERT_TRUE(w.settle(2));
    EXPECT_EQ(w.events, (QList<QStringList>{{QStringLiteral("ready"), QStringLiteral("de")},
                                            {QStringLiteral("ready"), QStringLiteral("fr")}}));
    QStringList order;
    for (const auto& r : w.http.requests())
        order << r.path;
    // The index is fetched again for each language, and the French check starts after the German
    // pack has been fetched, not beside it.
    EXPECT_EQ(order, (QStringList{QStringLiteral("/ravoziv/voice/packs.json"), QStringLiteral("/packs/de.qvpk"),
                                  QStringLiteral("/ravoziv/voice/packs.json"), QStringLiteral("/packs/fr.qvpk")}));
}

TEST(VoicePackManager, FailuresAreReportedAndTheNextLanguageGoesOn) {
    PackWorld w;
    const QByteArray de = dePack();
    // 64 characters pass the length check of the index, so the refusal comes from comparing the
    // digest with the downloaded bytes.
    w.offer(QStringLiteral("de"), de, QString(64, QLatin1Char('0')));                              // wrong digest
    // The digest is right for these bytes, so this pack gets past the checksum and is refused for
    // its language.
    w.offer(QStringLiteral("fr"), dePack());                                                       // a "de" pack
    w.offer(QStringLiteral("es"), buildPack(QStringLiteral("es"), {{QStringLiteral("x.mp3"), kClipA}})); // bad entry
    w.offer(QStringLiteral("it"), de, QString(), QStringLiteral("http://203.0.113.9/it.qvpk"));   // refused address
    w.offer(QStringLiteral("pt"), buildPack(QStringLiteral("pt"), {{QStringLiteral("pt_ok.mp3"), kClipA}}));
    // ja was not offered and has no entry in the index. pt comes last to show that the five
    // failures before it do not stop the queue.
    for (const char* l : {"de", "fr", "es", "it", "ja", "pt"})
        w.manager.ensure(QString::fromLatin1(l));
    ASSERT_TRUE(w.settle(6));
    const QList<QStringList> expected{
        {QStringLiteral("failed"), QStringLiteral("de"), QStringLiteral("checksum mismatch")},
        {QStringLiteral("failed"), QStringLiteral("fr"), QStringLiteral("pack is for de")},
        {QStringLiteral("failed"), QStringLiteral("es"), QStringLiteral("bad entry x.mp3")},
        {QStringLiteral("failed"), QStringLiteral("it"), QStringLiteral("pack address refused")},
        {QStringLiteral("failed"), QStringLiteral("ja"), QStringLiteral("no pack published")},
        {QStringLiteral("ready"), QStringLiteral("pt")},
    };
    EXPECT_EQ(w.events, expected);
    // A marker left by a failed install would make clipsAvailable() report clips that are not
    // there.
    EXPECT_FALSE(QFile::exists(packRoot() + QStringLiteral("/.pack-de")));
    EXPECT_FALSE(QFile::exists(packRoot() + QStringLiteral("/.pack-fr")));
    EXPECT_EQ(w.http.requestsFor(QStringLiteral("/it.qvpk")).size(), 0);
    for (const QString& f : folderEntries(packRoot()))
        EXPECT_FALSE(f.startsWith(QLatin1String(".download-"))) << f.toStdString();
}

TEST(VoicePackManager, AStalledOrOversizedDownloadIsDropped) {
    {
        PackWorld w;
        // Allows 300 ms, a tenth of the reply's delay, so the test need not wait for the normal
        // limit. The French pack behind it shows that the queue moves on.
        w.manager.setLimitsForTest(300, Manager::kMaxPackBytes);
        const QByteArray de = dePack();
        w.offer(QStringLiteral("de"), de);
        HttpReply silent = HttpReply::json(de);
        silent.delayMs = 3000; // answers, but far too late
        w.http.setReply(QStringLiteral("/packs/de.qvpk"), silent);
        w.offer(QStringLiteral("fr"), buildPack(QStringLiteral("fr"), {{QStringLiteral("fr_un.mp3"), kClipA}}));
        w.manager.ensure(QStringLiteral("de"));
        w.manager.ensure(QStringLiteral("fr"));
        ASSERT_TRUE(w.settle(2));
        EXPECT_EQ(w.events.value(0), (QStringList{QStringLiteral("failed"), QStringLiteral("de"), QStringLiteral("download stalled")}));
        EXPECT_EQ(w.events.value(1), (QStringList{QStringLiteral("ready"), QStringLiteral("fr")}));
    }
    {
        PackWorld w;
        // The clips alone are 3345 bytes, so a limit of 2000 is passed whatever the header adds.
        // The digest in the index is right, which leaves the size as the reason to refuse.
        w.manager.setLimitsForTest(Manager::kStallMs, 2000);
        w.offer(QStringLiteral("de"), dePack()); // 3345 bytes of clips
        w.manager.ensure(QStringLiteral("de"));
        ASSERT_TRUE(w.settle(1));
        EXPECT_EQ(w.events.value(0),
                  (QStringList{QStringLiteral("failed"), QStringLiteral("de"), QStringLiteral("download larger than any pack")}));
        EXPECT_FALSE(QFile::exists(packRoot() + QStringLiteral("/.download-de.qvpk")));
    }
    {
        // A disk that fills under the download: said as such, not as a pack whose checksum is
        // wrong, and nothing of it left behind.
        PackWorld w;
        w.offer(QStringLiteral("de"), dePack());
        w.manager.ensure(QStringLiteral("de"));
        // A write that takes a file beyond 1024 bytes now fails with EFBIG, and the pack is more
        // than three times as long. The limit is set before settle() runs the event loop in which
        // the replies arrive. Declared after w, it is destroyed before w cleans up.
        const testkit::FileSizeLimit full(1024);
        ASSERT_TRUE(full.set());
        ASSERT_TRUE(w.settle(1));
        // The system's own words are part of the message, hence strerror(EFBIG) instead of a fixed
        // text, which would differ between platforms.
        EXPECT_EQ(w.events.value(0),
                  (QStringList{QStringLiteral("failed"), QStringLiteral("de"),
                               QStringLiteral("cannot write the download (%1)").arg(QString::fromLocal8Bit(strerror(EFBIG)))}));
        EXPECT_FALSE(QFile::exists(packRoot() + QStringLiteral("/.download-de.qvpk")));
        EXPECT_FALSE(QFile::exists(packRoot() + QStringLiteral("/.pack-de")));
    }
}
