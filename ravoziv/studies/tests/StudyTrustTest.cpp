// The trust list on real files: content binding, the manifest's shape and its survival of a
// failed write, owner-only permissions, and the sentinel that quarantines a load that never
// finished.
#include "studies/StudyTrust.h"

#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace quorvane::studies {
namespace {

class StudyTrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        StudyTrust::instance().resetForTest();
        dir = box.path(QStringLiteral("appdata"));
        QDir().mkpath(dir);
    }
    void TearDown() override { StudyTrust::instance().resetForTest(); }
    QString lib(const QString& name, const QByteArray& bytes) { return box.writeFile("libs/" + name, bytes); }
    QJsonObject manifest() {
        return QJsonDocument::fromJson(::quorvane::testkit::Sandbox::readFile(dir + "/trusted.json")).object();
    }

    ::quorvane::testkit::Sandbox box;
    QString dir;
};

TEST_F(StudyTrustTest, DigestIsLowerCaseHexOfTheBytesAndEmptyForAMissingFile) {
    const QString p = lib("a.so", "abc");
    EXPECT_EQ(StudyTrust::fileSha256(p), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(StudyTrust::fileSha256(box.path("nothing.so")), QString());
}

TEST_F(StudyTrustTest, TrustIsBoundToContentNotToThePath) {
    StudyTrust& t = StudyTrust::instance();
    t.setManifestDir(dir);
    const QString a = lib("a.so", "library bytes");
    EXPECT_FALSE(t.isTrusted(a)) << "nothing is trusted without a manifest";
    EXPECT_FALSE(QFileInfo::exists(dir + "/trusted.json"));

    const TrustResult first = t.trust(a);
    EXPECT_TRUE(first.added);
    EXPECT_EQ(first.digest, StudyTrust::fileSha256(a));
    EXPECT_TRUE(QFileInfo::exists(dir + "/trusted.json")) << "the first trust creates the manifest";
    EXPECT_TRUE(t.isTrusted(a));

    // Renamed: still trusted. A byte appended: not trusted. A copy elsewhere: trusted.
    const QString renamed = box.path("libs/renamed.so");
    ASSERT_TRUE(QFile::rename(a, renamed));
    EXPECT_TRUE(t.isTrusted(renamed));
    const QString copy = lib("other.so", "library bytes");
    EXPECT_TRUE(t.isTrusted(copy));
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    EXPECT_FALSE(t.isTrusted(copy));
    // Revoking the changed file removes nothing; the renamed original stays trusted.
    t.revoke(copy);
    EXPECT_TRUE(t.isTrusted(renamed));

    // Trusting again reports that nothing was added and leaves the file untouched.
    const QDateTime before = QFileInfo(dir + "/trusted.json").lastModified();
    QFile::remove(dir + "/trusted.json");
    const TrustResult again = t.trust(renamed);
    EXPECT_FALSE(again.added);
    EXPECT_FALSE(QFileInfo::exists(dir + "/trusted.json")) << "an unchanged set is not rewritten";
    (void)before;

    t.revoke(renamed);
    EXPECT_FALSE(t.isTrusted(renamed));
    EXPECT_EQ(manifest().value("trusted").toArray().size(), 0) << "removing the last entry writes an empty array";
}

TEST_F(StudyTrustTest, ManifestReadingIsStrictAboutCaseAndDropsForeignMembers) {
    const QString a = lib("a.so", "abc");
    const QString digest = StudyTrust::fileSha256(a);
    QJsonObject doc;
    doc.insert("trusted", QJsonArray{digest.toUpper(), 7});
    doc.insert("comment", "kept by nobody");
    box.writeFile("appdata/trusted.json", QJsonDocument(doc).toJson());

    StudyTrust& t = StudyTrust::instance();
    t.setManifestDir(dir);
    EXPECT_FALSE(t.isTrusted(a)) << "upper-case hex matches no file";
    t.trust(a);
    const QJsonObject saved = manifest();
    EXPECT_FALSE(saved.contains("comment"));
    const QJsonArray list = saved.value("trusted").toArray();
    EXPECT_EQ(list.size(), 3);
    EXPECT_TRUE(list.contains(QString())) << "a non-string element is written back as an empty string";
    EXPECT_TRUE(list.contains(digest));
}

// A manifest torn or edited into something else trusts nothing, says why, and keeps its bytes
// beside it, where the next trust (which writes a fresh list) does not reach them.
TEST_F(StudyTrustTest, AnUnreadableManifestSaysWhyAndKeepsItsBytes) {
    const QString a = lib("a.so", "abc");
    const QString digest = StudyTrust::fileSha256(a);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool unreadable;
    };
    const Case cases[] = {
        {"torn mid-write", "{\n    \"trusted\": [\n        \"" + digest.left(20).toLatin1(), true},
        {"not an object", "[\"" + digest.toLatin1() + "\"]", true},
        {"no list", "{\"trusted\": \"" + digest.toLatin1() + "\"}", true},
        {"a good list", "{\"trusted\": [\"" + digest.toLatin1() + "\"]}", false},
    };
    StudyTrust& t = StudyTrust::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir + "/trusted.json.unreadable");
        box.writeFile("appdata/trusted.json", c.bytes);
        t.setManifestDir(dir);
        EXPECT_EQ(t.isTrusted(a), !c.unreadable);
        EXPECT_EQ(!t.unreadableReason().isEmpty(), c.unreadable) << t.unreadableReason().toStdString();
        EXPECT_EQ(QFileInfo::exists(t.unreadableCopyPath()), c.unreadable);
        if (!c.unreadable)
            continue;
        EXPECT_TRUE(t.trust(a).written);
        EXPECT_TRUE(t.isTrusted(a));
        EXPECT_EQ(::quorvane::testkit::Sandbox::readFile(t.unreadableCopyPath()), c.bytes);
    }
    QFile::remove(dir + "/trusted.json");
    t.setManifestDir(dir);
    EXPECT_TRUE(t.unreadableReason().isEmpty()) << "no list at all is the first start, not damage";
}

// The quarantine list is what keeps a library that crashed the terminal from loading again: one
// that cannot be read (torn, another version's shape) lets nothing load on the old trust, and its
// bytes and the trust list's outlive the next write of either.
TEST_F(StudyTrustTest, AnUnreadableQuarantineListTrustsNothingAndKeepsBothLists) {
    const QString a = lib("a.so", "abc");
    const QString digest = StudyTrust::fileSha256(a);
    const QByteArray trusted = "{\"trusted\": [\"" + digest.toLatin1() + "\"]}";
    struct Case {
        const char* what;
        QByteArray bytes;
        bool unreadable;
        // The trust list beside it: the two are written together, so both may be torn.
        QByteArray trustList;
    };
    const QByteArray tornTrust = "{\"trusted\": [\"" + digest.left(12).toLatin1();
    const Case cases[] = {
        {"torn mid-write", "{\"" + digest.left(20).toLatin1(), true, trusted},
        {"not an object", "[\"" + digest.toLatin1() + "\"]", true, trusted},
        {"another version's shape", "{\"version\": 2, \"entries\": [{\"digest\": \"" + digest.toLatin1() + "\"}]}",
         true, trusted},
        {"torn, and the trust list torn too", "{\"" + digest.left(20).toLatin1(), true, tornTrust},
        {"a good list of another file", "{\"" + QByteArray(64, 'f') + "\": \"its last load never finished\"}", false,
         trusted},
    };
    StudyTrust& t = StudyTrust::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir + "/trusted.json.unreadable");
        QFile::remove(dir + "/quarantined.json.unreadable");
        box.writeFile("appdata/trusted.json", c.trustList);
        box.writeFile("appdata/quarantined.json", c.bytes);
        t.setManifestDir(dir);
        EXPECT_EQ(t.isTrusted(a), !c.unreadable);
        EXPECT_EQ(!t.unreadableReason().isEmpty(), c.unreadable) << t.unreadableReason().toStdString();
        if (!c.unreadable)
            continue;
        if (c.trustList == trusted)
            EXPECT_TRUE(t.unreadableReason().contains(QStringLiteral("quarantined.json")))
                << t.unreadableReason().toStdString();
        EXPECT_TRUE(t.trust(a).written);
        EXPECT_TRUE(t.isTrusted(a));
        EXPECT_EQ(::quorvane::testkit::Sandbox::readFile(dir + "/quarantined.json.unreadable"), c.bytes);
        EXPECT_EQ(::quorvane::testkit::Sandbox::readFile(t.unreadableCopyPath()), c.trustList);
    }
}

TEST_F(StudyTrustTest, ManifestIsOwnerOnlyAndAFailedWriteKeepsTheOldOne) {
    StudyTrust& t = StudyTrust::instance();
    t.setManifestDir(dir);
    const QString a = lib("a.so", "first");
    EXPECT_TRUE(t.trust(a).written);
    EXPECT_TRUE(t.trust(a).written) << "already on the list on disk";
    const QFileDevice::Permissions perms = QFileInfo(dir + "/trusted.json").permissions();
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    const QByteArray good = ::quorvane::testkit::Sandbox::readFile(dir + "/trusted.json");

    // The write is cut short (the file-size limit stands in for a full disk or a crash in the
    // middle of it, and works for root too): the manifest on disk is still the complete old one.
    const QString b = lib("b.so", "second");
    {
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(good.size() + 8);
        setrlimit(RLIMIT_FSIZE, &tight);
        const TrustResult first = t.trust(b);
        const TrustResult again = t.trust(b);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(first.added);
        EXPECT_FALSE(first.written) << "the caller must not call it trusted for good";
        EXPECT_FALSE(again.written) << "held in memory only, whoever asks again";
        ::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(::quorvane::testkit::Sandbox::readFile(dir + "/trusted.json"), good);
    EXPECT_TRUE(t.isTrusted(b)) << "the change stays in memory for this run";
    t.load();
    EXPECT_FALSE(t.isTrusted(b));
    EXPECT_TRUE(t.isTrusted(a));
}

TEST_F(StudyTrustTest, ASentinelLeftByADeadLoadQuarantinesThatFileWithItsReason) {
    StudyTrust& t = StudyTrust::instance();
    t.setManifestDir(dir);
    const QString a = lib("a.so", "crashes while describing");
    const TrustResult r = t.trust(a);
    t.beginLoad(r.digest, a);
    // The process dies here; the next start reads the folder again.
    t.resetForTest();
    t.setManifestDir(dir);
    EXPECT_FALSE(QFileInfo::exists(dir + "/plugin-load.sentinel"));
    EXPECT_FALSE(t.isTrusted(a));
    EXPECT_TRUE(t.quarantineReason(r.digest).contains("never finished"));
    EXPECT_TRUE(t.quarantineReason(r.digest).contains(a));
    // The quarantine outlives another restart until the user admits the file again.
    t.resetForTest();
    t.setManifestDir(dir);
    EXPECT_FALSE(t.quarantineReason(r.digest).isEmpty());
    t.trust(a);
    EXPECT_TRUE(t.isTrusted(a));
    EXPECT_TRUE(t.quarantineReason(r.digest).isEmpty());

    // A load that finished leaves no sentinel behind.
    t.beginLoad(r.digest, a);
    t.endLoad();
    t.resetForTest();
    t.setManifestDir(dir);
    EXPECT_TRUE(t.isTrusted(a));
}

} // namespace
} // namespace quorvane::studies
