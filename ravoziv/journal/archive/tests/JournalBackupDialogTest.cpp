// The backup and export dialog offscreen over a real journal, its pickers and confirmation
// bypassed: the book panel, an export proven on disk, the generations listed, verified and
// taken by hand, and the restore planned, refused, staged (the safety copy listed first) and
// cancelled, each outcome in its own words and colour.
#include <gtest/gtest.h>

#include "ArchiveTestKit.h"
#include "core/Theme.h"
#include "journal/archive/JournalBackup.h"
#include "journal/archive/JournalBackupDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace quorvane;
using namespace quorvane::archivetest;

namespace {

struct DialogWorld : BookWorld {
    JournalBackup backup{*db, *store};
    bool answer = true;
    int asked = 0;
    DialogWorld() {
        roundTrip("ESM26", 5000, 5010);
        roundTrip("NQM26", 18000, 18020);
        JournalBackupDialog::setConfirmForTest([this](QWidget*, const QString&, const QString&, const QString&) {
            ++asked;
            return answer;
        });
    }
    ~DialogWorld() {
        JournalBackupDialog::setConfirmForTest(nullptr);
        JournalArchive::cancelPendingRestore();
    }
};

QLabel* label(JournalBackupDialog& d, const char* name) { return d.findChild<QLabel*>(QString::fromLatin1(name)); }
QPushButton* button(JournalBackupDialog& d, const char* name) {
    return d.findChild<QPushButton*>(QString::fromLatin1(name));
}
QTableWidget* table(JournalBackupDialog& d) { return d.findChild<QTableWidget*>(QStringLiteral("generations")); }
QColor colour(QLabel* l) { return l->palette().color(QPalette::WindowText); }

} // namespace

TEST(JournalBackupDialog, AFreshBookAndNoGenerations) {
    DialogWorld w;
    JournalBackupDialog d(*w.db, *w.store, w.backup, nullptr);
    EXPECT_TRUE(
        label(d, "bookSummary")
            ->text()
            .startsWith(QStringLiteral("2 closed round trips · 0 images in the capture folder (0 B) · database ")))
        << label(d, "bookSummary")->text().toStdString();
    EXPECT_EQ(label(d, "dbPath")->text(), QDir::toNativeSeparators(w.path));
    EXPECT_TRUE(label(d, "bookWarning")->isHidden());
    auto* captures = d.findChild<QCheckBox*>(QStringLiteral("captures"));
    EXPECT_EQ(captures->text(), QStringLiteral("Include the capture images (there are none yet)"));
    EXPECT_FALSE(captures->isEnabled());
    EXPECT_TRUE(captures->isChecked());
    EXPECT_EQ(label(d, "policy")->text(), QStringLiteral("Every 6h · keep 10 · drop past 45 days or 384.0 MB · images "
                                                         "only while they fit 96.0 MB"));
    EXPECT_EQ(table(d)->rowCount(), 0);
    EXPECT_FALSE(button(d, "verify")->isEnabled());
    EXPECT_FALSE(button(d, "restoreSelected")->isEnabled());
    EXPECT_TRUE(button(d, "resume")->isHidden());
    EXPECT_TRUE(label(d, "backupsStatus")
                    ->text()
                    .startsWith(QStringLiteral("No generations yet — the first is due 90s after launch")));
    EXPECT_EQ(label(d, "planText")->text(), QStringLiteral("Nothing selected. Pick an archive and I will tell you "
                                                           "exactly what restoring it would do — before it does "
                                                           "anything."));
    EXPECT_FALSE(button(d, "apply")->isEnabled());
    EXPECT_TRUE(button(d, "cancelStaged")->isHidden());
    EXPECT_TRUE(label(d, "restoreStatus")->text().isEmpty());
}

TEST(JournalBackupDialog, ExportGenerationsAndVerification) {
    DialogWorld w;
    const QString image = JournalArchive::captureDir() + QStringLiteral("/shot.png");
    writeAll(image, png(3));
    w.attach(w.closed().first().id, {image});
    JournalBackupDialog d(*w.db, *w.store, w.backup, nullptr);
    EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("captures"))->isEnabled());

    const QString dest = w.box.path(QStringLiteral("docs/journal.zip"));
    d.exportToFile(dest);
    EXPECT_TRUE(label(d, "exportStatus")->text().startsWith(QStringLiteral("Verified in ")))
        << label(d, "exportStatus")->text().toStdString();
    EXPECT_TRUE(label(d, "exportStatus")->text().contains(QDir::toNativeSeparators(dest)));
    EXPECT_EQ(colour(label(d, "exportStatus")), kSuccess);
    EXPECT_TRUE(JournalArchive::verify(dest).ok);
    // A folder is no archive: the failure is said and the good archive stays.
    const QByteArray before = readAll(dest);
    d.exportToFile(w.box.path(QStringLiteral("docs")));
    EXPECT_EQ(colour(label(d, "exportStatus")), kError);
    EXPECT_FALSE(label(d, "exportStatus")->text().isEmpty());
    EXPECT_EQ(readAll(dest), before);
    EXPECT_TRUE(button(d, "export")->isEnabled());

    button(d, "backupNow")->click();
    const QString wrote = label(d, "backupsStatus")->text();
    EXPECT_TRUE(wrote.startsWith(QStringLiteral("Wrote journal-backup-"))) << wrote.toStdString();
    EXPECT_TRUE(wrote.endsWith(QStringLiteral("s. The timer is off in this session — this one was by hand.")))
        << wrote.toStdString();
    EXPECT_EQ(colour(label(d, "backupsStatus")), kSuccess);
    // A file that is not one of the journal's, listed all the same.
    writeAll(JournalBackup::backupDir() + QStringLiteral("/notes.zip"), "not an archive");
    d.refreshBackups();
    ASSERT_EQ(table(d)->rowCount(), 2);
    EXPECT_TRUE(label(d, "backupsStatus")->text().startsWith(QStringLiteral("2 archive(s), ")));
    int generation = -1, notes = -1;
    for (int r = 0; r < 2; ++r) {
        const QString kind = table(d)->item(r, 4)->text();
        (kind == QLatin1String("backup") ? generation : notes) = r;
        EXPECT_EQ(table(d)->item(r, 2)->text(), QStringLiteral("—"));
    }
    ASSERT_GE(generation, 0);
    ASSERT_GE(notes, 0);
    EXPECT_EQ(table(d)->item(notes, 4)->text(), QStringLiteral("(not mine)"));
    EXPECT_TRUE(button(d, "verify")->isEnabled());

    table(d)->selectRow(generation);
    button(d, "verify")->click();
    EXPECT_EQ(table(d)->item(generation, 2)->text(), QStringLiteral("2"));
    EXPECT_EQ(table(d)->item(generation, 3)->text(), QStringLiteral("1"));
    EXPECT_TRUE(label(d, "backupsStatus")->text().startsWith(QStringLiteral("Verified · ")));
    table(d)->selectRow(notes);
    button(d, "verify")->click();
    EXPECT_EQ(table(d)->item(notes, 2)->text(), QStringLiteral("BAD"));
    EXPECT_EQ(table(d)->item(notes, 3)->foreground().color(), kError);
    EXPECT_EQ(colour(label(d, "backupsStatus")), kError);
    // A refresh puts the dashes back.
    d.refreshBackups();
    EXPECT_EQ(table(d)->item(notes, 2)->text(), QStringLiteral("—"));
}

TEST(JournalBackupDialog, RestorePlannedRefusedStagedAndCancelled) {
    DialogWorld w;
    const QString good = w.box.path(QStringLiteral("docs/good.zip"));
    ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, good, {QStringLiteral("export"), true, -1}).ok);
    QByteArray bytes = readAll(good);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    const QString bad = w.box.path(QStringLiteral("docs/bad.zip"));
    writeAll(bad, bytes);

    JournalBackupDialog d(*w.db, *w.store, w.backup, nullptr);
    d.loadPlan(bad);
    EXPECT_TRUE(label(d, "planText")->text().isEmpty());
    EXPECT_EQ(colour(label(d, "restoreStatus")), kError);
    EXPECT_FALSE(label(d, "restoreStatus")->text().isEmpty());
    EXPECT_FALSE(button(d, "apply")->isEnabled());

    d.loadPlan(good);
    const QString plan = label(d, "planText")->text();
    EXPECT_TRUE(plan.startsWith(QStringLiteral("good.zip\n  · "))) << plan.toStdString();
    EXPECT_TRUE(plan.contains(QStringLiteral("\n\n  » This REPLACES your journal."))) << plan.toStdString();
    EXPECT_EQ(label(d, "restoreStatus")->text(), QStringLiteral("Read the plan above. Nothing has been touched."));
    EXPECT_TRUE(button(d, "apply")->isEnabled());

    // Cancel in the question: nothing happens.
    w.answer = false;
    button(d, "apply")->click();
    EXPECT_EQ(w.asked, 1);
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
    EXPECT_TRUE(button(d, "apply")->isEnabled());
    EXPECT_EQ(table(d)->rowCount(), 0);

    w.answer = true;
    button(d, "apply")->click();
    EXPECT_TRUE(JournalArchive::hasPendingRestore());
    EXPECT_FALSE(button(d, "apply")->isEnabled());
    EXPECT_FALSE(button(d, "cancelStaged")->isHidden());
    ASSERT_EQ(table(d)->rowCount(), 1);
    EXPECT_EQ(table(d)->item(0, 4)->text(), QStringLiteral("pre-restore"));
    EXPECT_EQ(table(d)->item(0, 4)->foreground().color(), kAccentDim);
    const QString safety = table(d)->item(0, 0)->data(Qt::UserRole).toString();
    EXPECT_TRUE(QFileInfo(safety).fileName().startsWith(QStringLiteral("journal-before-restore-")));
    EXPECT_EQ(label(d, "restoreStatus")->text(),
              QStringLiteral("Staged. Your current book was archived to %1 first. The swap happens the next time you "
                             "launch — close and reopen when you are ready.")
                  .arg(QDir::toNativeSeparators(safety)));
    EXPECT_EQ(colour(label(d, "restoreStatus")), kSuccess);
    // The open book was not touched.
    EXPECT_EQ(w.closed().size(), 2);

    {
        // Reopened while staged: the notice at once.
        JournalBackupDialog again(*w.db, *w.store, w.backup, nullptr);
        EXPECT_TRUE(label(again, "restoreStatus")->text().startsWith(QStringLiteral("A restore is STAGED.")));
        EXPECT_EQ(colour(label(again, "restoreStatus")), kWarning);
        EXPECT_FALSE(button(again, "cancelStaged")->isHidden());
        // RESTORE SELECTED with no row says so on the restore line.
        again.findChild<QTableWidget*>(QStringLiteral("generations"))->setCurrentCell(-1, -1);
        button(again, "restoreSelected")->click();
        EXPECT_EQ(label(again, "restoreStatus")->text(), QStringLiteral("Pick an archive in the list first."));
    }

    button(d, "cancelStaged")->click();
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
    EXPECT_TRUE(button(d, "cancelStaged")->isHidden());
    EXPECT_FALSE(button(d, "apply")->isEnabled());
    EXPECT_EQ(
        label(d, "restoreStatus")->text(),
        QStringLiteral("Staged restore cancelled — your journal was never touched. The safety archive of your book "
                       "stays in the backup folder."));
    EXPECT_EQ(table(d)->rowCount(), 1);
}

TEST(JournalBackupDialog, TheBookWarnsOfTradesNotYetInTheFile) {
    DialogWorld w;
    // The file refuses round trips: the next close waits in memory for its write.
    ASSERT_TRUE(w.refuse(QStringLiteral("no_trades"), QStringLiteral("trades"), QStringLiteral("1")));
    w.roundTrip("CLM26", 70, 71);
    ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
    JournalBackupDialog d(*w.db, *w.store, w.backup, nullptr);
    EXPECT_FALSE(label(d, "bookWarning")->isHidden());
    EXPECT_EQ(label(d, "bookWarning")->text(),
              QStringLiteral("1 just-closed trade(s) have not reached the database yet "
                             "— an archive taken right now would be missing them."));
    EXPECT_TRUE(label(d, "backupsStatus")
                    ->text()
                    .contains(QStringLiteral("Holding: 1 just-closed trade(s) have not reached the database yet.")));
    button(d, "backupNow")->click();
    EXPECT_EQ(colour(label(d, "backupsStatus")), kWarning);
    EXPECT_TRUE(label(d, "backupsStatus")->text().startsWith(QStringLiteral("Waiting for a safe moment")));
    w.allow(QStringLiteral("no_trades"));
}
