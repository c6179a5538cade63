// The workspace commit guard on real INI stores: commits torn by a dying process heal at the
// next start, backups come back, and the desk document moves a store without losing the old one.
#include "core/workspace.h"

#include "Sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using workspace::HealOutcome;

struct GuardStore {
    testkit::Sandbox box;
    QString path = box.path(QStringLiteral("store.ini"));
    QSettings open() const { return QSettings(path, QSettings::IniFormat); }
};

QMap<QString, QVariant> oldDesk() {
    return {{QStringLiteral("shell/dockState"), QByteArray("old\0dock", 8)},
            {QStringLiteral("shell/workspaceVersion"), 3},
            {QStringLiteral("workspace/bus_symbol"), QStringLiteral("ES")}};
}

TEST(WorkspaceGuard, ACommitKilledAfterAnyStepHealsAtTheNextStart) {
    struct Case {
        int dieAfter;
        HealOutcome heal;
        const char* dock; // what the store holds after the heal
        const char* symbol;
    };
    const Case cases[] = {
        {1, HealOutcome::Healed, "old", "ES"}, // generation bumped, nothing else on disk
        {2, HealOutcome::Healed, "old", "ES"}, // keys written but never synced
        {3, HealOutcome::Healed, "new", "NQ"}, // snapshot on disk: the heal completes the commit
        {4, HealOutcome::Clean, "new", "NQ"},  // the commit finished
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dieAfter);
        GuardStore g;
        {
            QSettings s = g.open();
            workspace::commitAtomic(s, oldDesk(), workspace::serializeMap(oldDesk()));
        }
        QProcess child;
        child.start(QStringLiteral(QUORVANE_COMMIT_CHILD_PATH), {g.path, QString::number(c.dieAfter)});
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitCode(), 7) << "the child died where it was told";

        QSettings s = g.open();
        EXPECT_EQ(workspace::healIfTorn(s), c.heal);
        EXPECT_EQ(s.value(QStringLiteral("shell/dockState")).toByteArray().left(3), QByteArray(c.dock));
        EXPECT_EQ(s.value(QStringLiteral("workspace/bus_symbol")).toString(), QLatin1String(c.symbol));
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean) << "a second heal finds nothing to do";
    }
}

// The first commit of a new trader's store, whose folder no write has made yet: it is written,
// and the room it looked for before writing leaves nothing behind.
TEST(WorkspaceGuard, TheFirstCommitOfAStoreInAFolderNotMadeYetIsWritten) {
    testkit::Sandbox box;
    const QString path = box.path(QStringLiteral("new trader/desk/store.ini"));
    ASSERT_FALSE(QFile::exists(QFileInfo(path).absolutePath()));
    {
        QSettings s(path, QSettings::IniFormat);
        EXPECT_TRUE(workspace::commitAtomic(s, oldDesk(), workspace::serializeMap(oldDesk())));
    }
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean);
    EXPECT_EQ(s.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("ES"));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"store.ini", "store.ini.committed"}));
}

TEST(WorkspaceGuard, TornWithoutAUsableSnapshotFallsBackToTheDefaultLayout) {
    GuardStore g;
    QSettings s = g.open();
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean);
    EXPECT_TRUE(s.allKeys().isEmpty()) << "a clean heal writes nothing";

    // An interrupted first commit.
    s.setValue(QStringLiteral("shell/wsWriteGen"), 1);
    s.setValue(QStringLiteral("shell/dockState"), QByteArray("half"));
    s.setValue(QStringLiteral("shell/workspaceVersion"), 3);
    s.setValue(QStringLiteral("ui/minimal_mode"), true);
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::ResetToDefault);
    EXPECT_FALSE(s.contains(QStringLiteral("shell/dockState")));
    EXPECT_FALSE(s.contains(QStringLiteral("shell/workspaceVersion")));
    EXPECT_TRUE(s.value(QStringLiteral("ui/minimal_mode")).toBool()) << "only the layout keys are reset";
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean);

    // A corrupt snapshot (a hostile count) is not a snapshot.
    s.setValue(QStringLiteral("shell/wsCommittedSnapshot"), QByteArray("\x7f\xff\xff\xff\x00", 5));
    s.setValue(QStringLiteral("shell/wsWriteGen"), 5);
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::ResetToDefault);
}

TEST(WorkspaceGuard, BackupsComeBackAndAClearedGuardNeverResurrectsTheResetDesk) {
    GuardStore g;
    QSettings s = g.open();
    EXPECT_FALSE(workspace::backupForRollback(s, QStringLiteral("workspacebak"), 3, 3)) << "nothing committed yet";
    EXPECT_EQ(workspace::restoreBackup(s, QStringLiteral("workspacebak")), 0);
    EXPECT_FALSE(s.contains(QStringLiteral("shell/wsWriteGen")));

    workspace::commitAtomic(s, oldDesk(), workspace::serializeMap(oldDesk()));
    ASSERT_TRUE(workspace::backupForRollback(s, QStringLiteral("workspacebak"), 2, 3));
    EXPECT_TRUE(workspace::hasBackup(s, QStringLiteral("workspacebak")));
    EXPECT_EQ(s.value(QStringLiteral("workspacebak/fromVersion")).toInt(), 2);

    for (const QString& key : workspace::tornResetKeys())
        s.remove(key);
    workspace::clearGuard(s);
    EXPECT_EQ(workspace::restoreBackup(s, QStringLiteral("workspacebak")), 3);
    EXPECT_EQ(s.value(QStringLiteral("shell/dockState")).toByteArray(), QByteArray("old\0dock", 8));
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean) << "the guard is re-armed on the restored keys";
    EXPECT_EQ(workspace::restoreBackup(s, QStringLiteral("workspacebak")), 3) << "the slot stays for another restore";

    workspace::clearGuard(s);
    s.setValue(QStringLiteral("shell/wsWriteGen"), 1);
    EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::ResetToDefault);
}

// The keys a commit writes, as a real desk holds them.
QMap<QString, QVariant> fullDesk(const char* symbol, const QByteArray& dock) {
    return {{QStringLiteral("shell/workspaceVersion"), 3},
            {QStringLiteral("shell/mainGeometry"), QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6)},
            {QStringLiteral("shell/mainState"), QByteArray("\x00\x00\x00\xff", 4)},
            {QStringLiteral("shell/dockState"), dock},
            {QStringLiteral("shell/floatScreens"), QStringLiteral("[]")},
            {QStringLiteral("workspace/open_panels"), QStringList{QStringLiteral("journal"), QStringLiteral("domV2")}},
            {QStringLiteral("workspace/open_panels_visible"), QStringList{QStringLiteral("domV2")}},
            {QStringLiteral("workspace/extra_panels"), QStringLiteral("[]")},
            {QStringLiteral("workspace/bus_symbol"), QLatin1String(symbol)}};
}

void commitDesk(QSettings& s, const QMap<QString, QVariant>& desk) {
    workspace::commitAtomic(s, desk, workspace::serializeMap(desk));
}

// A settings file cut short (a crash while the system wrote it, a full disk) loses the desk
// its last commit wrote, guard and all. The second copy beside it brings that desk back; a
// copy that is stale, damaged or forgotten never overrides the store.
TEST(WorkspaceGuard, ASettingsFileCutShortComesBackFromTheSecondCopy) {
    const QMap<QString, QVariant> older = fullDesk("ES", QByteArray("older\0dock", 10));
    const QMap<QString, QVariant> latest = fullDesk("NQ", QByteArray(3000, 'L'));
    GuardStore g;
    QByteArray whole;
    QByteArray olderCopy;
    {
        QSettings s = g.open();
        s.setValue(QStringLiteral("ui/minimal_mode"), true);
        commitDesk(s, older);
        olderCopy = testkit::Sandbox::readFile(workspace::secondCopyPath(s));
        commitDesk(s, latest);
        s.sync();
        EXPECT_EQ(workspace::secondCopyPath(s), g.path + QStringLiteral(".committed"));
    }
    whole = testkit::Sandbox::readFile(g.path);
    ASSERT_GT(whole.size(), 3000);
    const auto cutTo = [&](qsizetype size) {
        QFile f(g.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(size));
    };
    for (const qsizetype size : {qsizetype(0), whole.size() / 4, whole.size() / 2, whole.size() - 40}) {
        SCOPED_TRACE(size);
        cutTo(size);
        QSettings s = g.open();
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::RecoveredFromCopy);
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            EXPECT_EQ(s.value(it.key()).toString() + s.value(it.key()).toByteArray().toHex(),
                      it.value().toString() + it.value().toByteArray().toHex())
                << it.key().toStdString();
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean) << "a second heal finds nothing to do";
    }

    // A whole store is left alone, and so is one newer than its copy (the copy's write failed).
    {
        QFile f(g.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole);
    }
    {
        QSettings s = g.open();
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean);
    }
    {
        QFile copy(g.path + QStringLiteral(".committed"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(olderCopy);
    }
    {
        QSettings s = g.open();
        s.setValue(QStringLiteral("workspace/open_panels_visible"), QStringList{QStringLiteral("journal")});
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean) << "the store is newer than its copy";
        EXPECT_EQ(s.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("NQ"));
    }

    // A damaged copy is no copy: a cut store then heals as it would without one.
    {
        QFile copy(g.path + QStringLiteral(".committed"));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        copy.seek(copy.size() - 5);
        copy.write("XXXXX");
    }
    cutTo(0);
    {
        QSettings s = g.open();
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean);
        EXPECT_FALSE(s.contains(QStringLiteral("shell/dockState")));
    }

    // What the trader reset, or a crash loop dropped, stays gone.
    {
        QSettings s = g.open();
        commitDesk(s, latest);
        workspace::clearGuard(s);
        EXPECT_FALSE(QFile::exists(workspace::secondCopyPath(s)));
        commitDesk(s, latest);
        s.remove(QStringLiteral("shell/dockState"));
        workspace::forgetSecondCopy(s);
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean);
        EXPECT_FALSE(s.contains(QStringLiteral("shell/dockState")));
    }
}

// The keys whose loss undoes a safety decision, as a trader's store holds them.
const QMap<QString, QVariant>& safetyKeys() {
    static const QMap<QString, QVariant> keys{
        {QStringLiteral("eula/acceptedVersion"), 5},
        {QStringLiteral("risk/daily_loss_limit"), 750.0},
        {QStringLiteral("risk/max_order_qty"), 3},
        {QStringLiteral("risk/lockout_trade_day"), QStringLiteral("2026-08-12")},
        {QStringLiteral("risk/lockout_breached_at_ms"), qint64(1786492800000)},
        {QStringLiteral("brokerHosts/tastytrade"), QStringLiteral("api.cert.tastyworks.com")},
        {QStringLiteral("brokerConnections/ibkr/gateway"), QStringLiteral("https://127.0.0.1:5000/v1/api")},
        {QStringLiteral("cryptoVenues/bybit_ws"), QStringLiteral("wss://stream-testnet.bybit.com")},
        {QStringLiteral("cryptoTrade/deribit_rest_test"), QStringLiteral("https://test.deribit.com")}};
    return keys;
}

void expectSafetyKeys(QSettings& s) {
    for (auto it = safetyKeys().cbegin(); it != safetyKeys().cend(); ++it)
        EXPECT_EQ(s.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
}

// The second copy keeps the agreement, the risk limits and lock-out and the broker choices:
// a settings file that was set aside, cut short or lost gets them back before anything reads
// them. A store that still has its own never takes the copy's, sign-in material never goes
// into the copy, a change between commits reaches it, and a copy of the older kind still heals.
TEST(WorkspaceGuard, TheSecondCopyKeepsTheSafetyKeysOfALostSettingsFile) {
    const QMap<QString, QVariant> desk = fullDesk("NQ", QByteArray(3000, 'L'));
    GuardStore g;
    {
        QSettings s = g.open();
        for (auto it = safetyKeys().cbegin(); it != safetyKeys().cend(); ++it)
            s.setValue(it.key(), it.value());
        s.setValue(QStringLiteral("brokerConnections/tasty/session_token"), QStringLiteral("tok-1"));
        commitDesk(s, desk);
        s.sync();
        EXPECT_TRUE(workspace::restoreSafetyKeys(s).isEmpty()) << "a whole store takes nothing from its copy";
    }
    const QByteArray copyBytes = testkit::Sandbox::readFile(g.path + QStringLiteral(".committed"));
    EXPECT_FALSE(copyBytes.contains("tok-1")) << "sign-in material stays out of the copy";
    const QByteArray whole = testkit::Sandbox::readFile(g.path);

    // The ways a settings file goes: set aside (gone), cut short at any point.
    for (const qsizetype size : {qsizetype(-1), qsizetype(0), whole.size() / 3, whole.size() - 30}) {
        SCOPED_TRACE(size);
        QFile::remove(g.path);
        if (size >= 0) {
            QFile f(g.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(whole.left(size));
        }
        QSettings s = g.open();
        workspace::restoreSafetyKeys(s);
        expectSafetyKeys(s);
        if (size <= 0)
            EXPECT_FALSE(s.contains(QStringLiteral("brokerConnections/tasty/session_token")));
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::RecoveredFromCopy) << "and the desk comes back as before";
        EXPECT_TRUE(workspace::restoreSafetyKeys(s).isEmpty()) << "once back, the store is whole";
    }

    // What the trader changed between commits: a lock-out ended, a new limit.
    {
        QSettings s = g.open();
        s.remove(QStringLiteral("risk/lockout_trade_day"));
        s.setValue(QStringLiteral("risk/daily_loss_limit"), 900.0);
        workspace::keepSafetyKeys(s);
        s.sync();
        EXPECT_TRUE(workspace::restoreSafetyKeys(s).isEmpty()) << "a removal on a whole store stays";
        EXPECT_FALSE(s.contains(QStringLiteral("risk/lockout_trade_day")));
    }
    QFile::remove(g.path);
    {
        QSettings s = g.open();
        const QStringList back = workspace::restoreSafetyKeys(s);
        EXPECT_EQ(s.value(QStringLiteral("risk/daily_loss_limit")).toDouble(), 900.0);
        EXPECT_FALSE(s.contains(QStringLiteral("risk/lockout_trade_day"))) << "the ended lock-out stays ended";
        EXPECT_TRUE(back.contains(QStringLiteral("eula/acceptedVersion")));
        // An import (behind the guard) forgets the desk half, not the safety half.
        workspace::forgetSecondCopy(s);
        s.sync();
    }
    QFile::remove(g.path);
    {
        QSettings s = g.open();
        workspace::restoreSafetyKeys(s);
        EXPECT_EQ(s.value(QStringLiteral("eula/acceptedVersion")).toInt(), 5);
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::Clean) << "the forgotten desk stays forgotten";
    }

    // A damaged safety half is no safety half, and takes the desk half with it not at all.
    {
        QSettings s = g.open();
        commitDesk(s, desk);
        s.sync();
    }
    {
        QFile copy(g.path + QStringLiteral(".committed"));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        copy.seek(copy.size() - 3);
        copy.write("XXX");
    }
    QFile::remove(g.path);
    {
        QSettings s = g.open();
        EXPECT_TRUE(workspace::restoreSafetyKeys(s).isEmpty());
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::RecoveredFromCopy);
    }

    // A copy written before it kept safety keys ("... copy 1") still brings the desk back.
    const QByteArray snapshot = workspace::serializeMap(desk);
    {
        QFile copy(g.path + QStringLiteral(".committed"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write("quorvane-workspace-copy 1\n7\n" +
                   QCryptographicHash::hash(snapshot, QCryptographicHash::Sha1).toHex() + "\n" + snapshot);
    }
    QFile::remove(g.path);
    {
        QSettings s = g.open();
        EXPECT_TRUE(workspace::restoreSafetyKeys(s).isEmpty());
        EXPECT_EQ(workspace::healIfTorn(s), HealOutcome::RecoveredFromCopy);
        EXPECT_EQ(s.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("NQ"));
    }
}

// A store with every kind of value the desk keeps, plus the machine-bound keys.
void fillDesk(QSettings& s) {
    s.setValue(QStringLiteral("shell/dockState"), QByteArray("\x00\x01\xfe\xff<?xml", 9));
    s.setValue(QStringLiteral("workspace/open_panels"),
               QStringList{QStringLiteral("journal"), QStringLiteral("domV2")});
    s.setValue(QStringLiteral("ui/minimal_mode"), false);
    s.setValue(QStringLiteral("sound/volume"), 0.625);
    s.setValue(QStringLiteral("risk/max_order_qty"), 4);
    s.setValue(QStringLiteral("authfallback/user"), QStringLiteral("me"));
    s.setValue(QStringLiteral("auth/refresh_token"), QStringLiteral("secret"));
    s.setValue(QStringLiteral("boot/dirty"), 1);
    s.setValue(QStringLiteral("shell/wsWriteGen"), 9);
}

QMap<QString, QVariant> portable(QSettings& s) {
    QMap<QString, QVariant> m;
    for (const QString& k : s.allKeys())
        if (workspace::isPortableWorkspaceKey(k))
            m.insert(k, s.value(k));
    return m;
}

TEST(WorkspaceDocument, RoundTripIsByteIdenticalAndLeavesMachineKeysAlone) {
    testkit::Sandbox box;
    QSettings src(box.path(QStringLiteral("a.ini")), QSettings::IniFormat);
    QSettings dst(box.path(QStringLiteral("b.ini")), QSettings::IniFormat);
    fillDesk(src);
    dst.setValue(QStringLiteral("only/here"), 1);
    dst.setValue(QStringLiteral("render/verdict"), QStringLiteral("gpu"));
    dst.setValue(QStringLiteral("auth/refresh_token"), QStringLiteral("mine"));

    const QJsonObject doc = workspace::exportToJson(src, QStringLiteral("1.10.241"));
    const QByteArray text = QJsonDocument(doc).toJson();
    EXPECT_FALSE(text.contains("authfallback")) << text.constData();
    EXPECT_FALSE(text.contains("token"));
    EXPECT_FALSE(text.contains("wsWriteGen"));
    EXPECT_FALSE(text.contains("boot/"));

    const QJsonObject back = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(workspace::importFromJson(dst, back), back.value(QStringLiteral("_keyCount")).toInt());
    // Through the files on disk, not the stores' caches.
    src.sync();
    dst.sync();
    QSettings srcDisk(box.path(QStringLiteral("a.ini")), QSettings::IniFormat);
    QSettings dstDisk(box.path(QStringLiteral("b.ini")), QSettings::IniFormat);
    EXPECT_EQ(workspace::serializeMap(portable(dstDisk)), workspace::serializeMap(portable(srcDisk)));
    EXPECT_FALSE(dstDisk.contains(QStringLiteral("only/here")));
    EXPECT_EQ(dstDisk.value(QStringLiteral("render/verdict")).toString(), QStringLiteral("gpu"));
    EXPECT_EQ(dstDisk.value(QStringLiteral("auth/refresh_token")).toString(), QStringLiteral("mine"));
    EXPECT_EQ(dstDisk.value(QStringLiteral("ui/minimal_mode")).typeId(), QMetaType::Bool);
}

TEST(WorkspaceDocument, DocumentsOfWhichNothingDecodesChangeNothing) {
    testkit::Sandbox box;
    QSettings s(box.path(QStringLiteral("a.ini")), QSettings::IniFormat);
    fillDesk(s);
    const QByteArray before = workspace::serializeMap(portable(s));
    const char* refused[] = {
        "{}",
        R"({"_format":"quorvane-workspace-v2","keys":{"a/b":"not qv","c/d":"qv:!!!!"}})",
        R"({"keys":"a string"})",
        R"({"_only":"underscore","x/y":[1,2]})",
    };
    for (const char* text : refused) {
        EXPECT_EQ(workspace::importFromJson(s, QJsonDocument::fromJson(text).object()), 0) << text;
        EXPECT_EQ(workspace::serializeMap(portable(s)), before) << text;
    }
    // A newer format's values may mean something else here, however well they decode.
    const QJsonObject newer{{QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v3")},
                            {QStringLiteral("keys"), QJsonObject{{QStringLiteral("a/b"), workspace::encodeVariant(7)}}}};
    EXPECT_EQ(workspace::documentFormat(newer), 3);
    EXPECT_EQ(workspace::importFromJson(s, newer), 0);
    EXPECT_EQ(workspace::serializeMap(portable(s)), before);
}

// What a damaged document holds but cannot be read is named, key by key, so that the import
// can refuse it whole; machine-bound keys are no part of it.
TEST(WorkspaceDocument, UnreadableSettingsAreNamed) {
    const QString good = workspace::encodeVariant(QStringList{QStringLiteral("ES")});
    QStringList unreadable;
    const QJsonObject v2{{QStringLiteral("keys"), QJsonObject{{QStringLiteral("w/good"), good},
                                                               {QStringLiteral("w/cut"), good.left(good.size() - 6)},
                                                               {QStringLiteral("w/number"), 12},
                                                               {QStringLiteral("eula/accepted"), QStringLiteral("x")}}}};
    EXPECT_EQ(workspace::decodeDocument(v2, &unreadable).keys(), QStringList{QStringLiteral("w/good")});
    EXPECT_EQ(unreadable, (QStringList{QStringLiteral("w/cut"), QStringLiteral("w/number")}));
    unreadable.clear();
    const QJsonObject flat{{QStringLiteral("w/plain"), QStringLiteral("text")}, {QStringLiteral("w/bad"), QStringLiteral("qv:!!")}};
    EXPECT_EQ(workspace::decodeDocument(flat, &unreadable).keys(), QStringList{QStringLiteral("w/plain")});
    EXPECT_EQ(unreadable, QStringList{QStringLiteral("w/bad")});
}

TEST(WorkspaceDocument, LegacyFlatDocumentsAndVersionTwoWithoutFormat) {
    const QJsonObject legacy =
        QJsonDocument::fromJson(
            R"({"a/flag":true,"a/n":2.7,"a/bytes":"base64:AP8=","a/s":"plain","_meta":"x","a/huge":1e300})")
            .object();
    const QMap<QString, QVariant> m = workspace::decodeDocument(legacy);
    EXPECT_EQ(m.value(QStringLiteral("a/flag")), QVariant(true));
    EXPECT_EQ(m.value(QStringLiteral("a/n")).toLongLong(), 2);
    EXPECT_EQ(m.value(QStringLiteral("a/bytes")).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(m.value(QStringLiteral("a/s")).toString(), QStringLiteral("plain"));
    EXPECT_FALSE(m.contains(QStringLiteral("_meta")));
    EXPECT_FALSE(m.contains(QStringLiteral("a/huge"))) << "a number no integer holds is skipped";

    QJsonObject keys{{QStringLiteral("x/y"), workspace::encodeVariant(5)}, {QStringLiteral("x/z"), 12}};
    const QMap<QString, QVariant> v2 = workspace::decodeDocument(QJsonObject{{QStringLiteral("keys"), keys}});
    EXPECT_EQ(v2.keys(), QStringList{QStringLiteral("x/y")}) << "a non-string member of keys is skipped";
    EXPECT_EQ(workspace::replacedGroups(m), (QStringList{QStringLiteral("a")}));
}

} // namespace
} // namespace quorvane
