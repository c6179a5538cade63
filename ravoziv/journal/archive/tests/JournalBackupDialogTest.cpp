// The backup and export dialog offscreen over a real journal, its pickers and confirmation
// bypassed: the book panel, an export proven on disk, the generations listed, verified and
// taken by hand, and the restore planned, refused, staged (the safety copy listed first) and
// cancelled, each outcome in its own words and colour.
#include <gtest/gtest.h>

#include "ArchiveTestKit.h"
#include "LocaleScope.h"
#include "core/Theme.h"
#include "journal/archive/JournalBackup.h"
#include "journal/archive/JournalBackupDialog.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <string>
#include <vector>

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
    EXPECT_TRUE(label(d, "backupsStatus")->text().startsWith(QStringLiteral("2 archives, ")));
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
    EXPECT_EQ(label(d, "bookWarning")->text(), QStringLiteral("1 just-closed trade has not reached the database yet "
                                                              "— an archive taken right now would be missing it."));
    EXPECT_TRUE(label(d, "backupsStatus")
                    ->text()
                    .contains(QStringLiteral("Holding: 1 just-closed trade has not reached the database yet.")));
    button(d, "backupNow")->click();
    EXPECT_EQ(colour(label(d, "backupsStatus")), kWarning);
    EXPECT_TRUE(label(d, "backupsStatus")->text().startsWith(QStringLiteral("Waiting for a safe moment")));
    w.allow(QStringLiteral("no_trades"));
}

namespace {

// What the dialog says for a count in one language: the book's warning, the backups' hold and
// their generations, the archive's trips in the restore plan, the refused staging and the proof
// of an export taken now.
struct SaidForCount {
    const char* locale;
    int count;
    QString warning;
    QString holding;
    QString generations;
    QString planTrips;
    QString staging;
    QString exportTrips;   // the export's proof: the archive's closed trips
    QString exportPending; // and the trips still on their way to the file, left out
};

QString n(const char* text, int count) { return QString::fromUtf8(text).arg(count); }

std::vector<SaidForCount> saidForCounts() {
    std::vector<SaidForCount> out;
    for (const int c : {1, 2, 5, 11}) {
        const bool one = c == 1;
        out.push_back(
            {"de", c,
             one ? n("%1 gerade geschlossener Trade hat die Datenbank noch nicht erreicht — einem Archiv, das Sie "
                     "jetzt anlegen, würde er fehlen.",
                     c)
                 : n("%1 gerade geschlossene Trades haben die Datenbank noch nicht erreicht — einem Archiv, das Sie "
                     "jetzt anlegen, würden sie fehlen.",
                     c),
             one ? n("Angehalten: %1 gerade geschlossener Trade hat die Datenbank noch nicht erreicht.", c)
                 : n("Angehalten: %1 gerade geschlossene Trades haben die Datenbank noch nicht erreicht.", c),
             one ? n("%1 Archiv, ", c) : n("%1 Archive, ", c),
             one ? n("Im Archiv: %1 abgeschlossener Round Trip und ", c)
                 : n("Im Archiv: %1 abgeschlossene Round Trips und ", c),
             one ? n("Warte auf einen sicheren Moment — %1 gerade geschlossener Trade hat die Datenbank noch nicht "
                     "erreicht.",
                     c)
                 : n("Warte auf einen sicheren Moment — %1 gerade geschlossene Trades haben die Datenbank noch nicht "
                     "erreicht.",
                     c),
             one ? n("%1 abgeschlossener Round Trip · ", c) : n("%1 abgeschlossene Round Trips · ", c),
             one ? n("%1 gerade geschlossener Trade hatte die Datenbank noch nicht erreicht und ist hier NICHT "
                     "enthalten",
                     c)
                 : n("%1 gerade geschlossene Trades hatten die Datenbank noch nicht erreicht und sind hier NICHT "
                     "enthalten",
                     c)});
        out.push_back(
            {"ja", c,
             n("決済直後のトレード %1 件がまだデータベースに書き込まれていません — "
               "今アーカイブを作るとそれらが欠けます。",
               c),
             n("保留中: 決済直後のトレード %1 件がまだデータベースに書き込まれていません。", c),
             n("アーカイブ %1 件、", c), n("アーカイブ内: 決済済み往復トレード %1 件 と ", c),
             n("安全なタイミングを待っています — 決済直後のトレード %1 件がまだデータベースに書き込まれて"
               "いません。",
               c),
             n("決済済み往復トレード %1 件 · ", c),
             n("決済直後のトレード %1 件がまだデータベースに書き込まれておらず、ここには含まれていません", c)});
    }
    // Arabic says one and two in words and gives three to ten and eleven on forms of their own.
    out.push_back({"ar", 1,
                   QStringLiteral("صفقة واحدة أُغلقت للتو لم تصل إلى قاعدة البيانات بعد — الأرشيف المأخوذ الآن "
                                  "سيفتقدها."),
                   QStringLiteral("معلَّق: صفقة واحدة أُغلقت للتو لم تصل إلى قاعدة البيانات بعد."),
                   QStringLiteral("أرشيف واحد، "), QStringLiteral("في الأرشيف: صفقة ذهابًا وإيابًا مغلقة واحدة و"),
                   QStringLiteral("بانتظار لحظة آمنة — صفقة واحدة أُغلقت للتو لم تصل إلى قاعدة البيانات بعد."),
                   QStringLiteral("صفقة ذهابًا وإيابًا مغلقة واحدة · "),
                   QStringLiteral("صفقة واحدة أُغلقت للتو لم تكن قد وصلت إلى قاعدة البيانات وليست هنا")});
    out.push_back({"ar", 2,
                   QStringLiteral("صفقتان أُغلقتا للتو لم تصلا إلى قاعدة البيانات بعد — الأرشيف المأخوذ الآن "
                                  "سيفتقدهما."),
                   QStringLiteral("معلَّق: صفقتان أُغلقتا للتو لم تصلا إلى قاعدة البيانات بعد."),
                   QStringLiteral("أرشيفان، "), QStringLiteral("في الأرشيف: صفقتان ذهابًا وإيابًا مغلقتان و"),
                   QStringLiteral("بانتظار لحظة آمنة — صفقتان أُغلقتا للتو لم تصلا إلى قاعدة البيانات بعد."),
                   QStringLiteral("صفقتان ذهابًا وإيابًا مغلقتان · "),
                   QStringLiteral("صفقتان أُغلقتا للتو لم تكونا قد وصلتا إلى قاعدة البيانات وليستا هنا")});
    out.push_back({"ar", 5,
                   QStringLiteral("5 صفقات أُغلقت للتو لم تصل إلى قاعدة البيانات بعد — الأرشيف المأخوذ الآن "
                                  "سيفتقدها."),
                   QStringLiteral("معلَّق: 5 صفقات أُغلقت للتو لم تصل إلى قاعدة البيانات بعد."),
                   QStringLiteral("5 أرشيفات، "), QStringLiteral("في الأرشيف: 5 صفقات ذهابًا وإيابًا مغلقة و"),
                   QStringLiteral("بانتظار لحظة آمنة — 5 صفقات أُغلقت للتو لم تصل إلى قاعدة البيانات بعد."),
                   QStringLiteral("5 صفقات ذهابًا وإيابًا مغلقة · "),
                   QStringLiteral("5 صفقات أُغلقت للتو لم تكن قد وصلت إلى قاعدة البيانات وليست هنا")});
    out.push_back({"ar", 11,
                   QStringLiteral("11 صفقةً أُغلقت للتو لم تصل إلى قاعدة البيانات بعد — الأرشيف المأخوذ الآن "
                                  "سيفتقدها."),
                   QStringLiteral("معلَّق: 11 صفقةً أُغلقت للتو لم تصل إلى قاعدة البيانات بعد."),
                   QStringLiteral("11 أرشيفًا، "), QStringLiteral("في الأرشيف: 11 صفقةً ذهابًا وإيابًا مغلقة و"),
                   QStringLiteral("بانتظار لحظة آمنة — 11 صفقةً أُغلقت للتو لم تصل إلى قاعدة البيانات بعد."),
                   QStringLiteral("11 صفقةً ذهابًا وإيابًا مغلقة · "),
                   QStringLiteral("11 صفقةً أُغلقت للتو لم تكن قد وصلت إلى قاعدة البيانات وليست هنا")});
    return out;
}

} // namespace

// Every count the dialog shows reads in the trader's language, in the form that language gives
// the count: a book with that many closed trips archived, as many more closed since that the
// file refused, and as many files in the backup folder.
TEST(JournalBackupDialog, ItsCountsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    for (const SaidForCount& c : saidForCounts()) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.count));
        BookWorld w;
        JournalBackup backup{*w.db, *w.store};
        for (int i = 0; i < c.count; ++i)
            w.roundTrip("ESM26", 5000 + i, 5010 + i);
        const QString zip = w.box.path(QStringLiteral("docs/book.zip"));
        ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, zip, {QStringLiteral("export"), false, -1}).ok);
        for (int i = 0; i < c.count; ++i)
            ASSERT_TRUE(writeAll(JournalBackup::backupDir() + QStringLiteral("/notes-%1.zip").arg(i), "not mine"));
        ASSERT_TRUE(w.refuse(QStringLiteral("no_trades"), QStringLiteral("trades"), QStringLiteral("1")));
        for (int i = 0; i < c.count; ++i)
            w.roundTrip("CLM26", 70 + i, 71 + i);
        ASSERT_EQ(w.store->pendingCloseWrites().size(), c.count);
        JournalBackupDialog::setConfirmForTest(
            [](QWidget*, const QString&, const QString&, const QString&) { return true; });
        {
            setCurrentLocale(QString::fromLatin1(c.locale));
            JournalBackupDialog d(*w.db, *w.store, backup, nullptr);
            EXPECT_EQ(label(d, "bookWarning")->text(), c.warning);
            const QString status = label(d, "backupsStatus")->text();
            EXPECT_TRUE(status.startsWith(c.generations)) << status.toStdString();
            EXPECT_TRUE(status.contains(c.holding)) << status.toStdString();
            d.loadPlan(zip);
            EXPECT_TRUE(label(d, "planText")->text().contains(c.planTrips))
                << label(d, "planText")->text().toStdString();
            button(d, "apply")->click();
            EXPECT_TRUE(label(d, "restoreStatus")->text().startsWith(c.staging))
                << label(d, "restoreStatus")->text().toStdString();
            EXPECT_FALSE(JournalArchive::hasPendingRestore());
            d.exportToFile(w.box.path(QStringLiteral("docs/now.zip")));
            const QString proof = label(d, "exportStatus")->text();
            EXPECT_TRUE(proof.contains(c.exportTrips)) << proof.toStdString();
            EXPECT_TRUE(proof.contains(c.exportPending)) << proof.toStdString();
        }
        setCurrentLocale(QStringLiteral("en"));
        JournalBackupDialog::setConfirmForTest(nullptr);
        w.allow(QStringLiteral("no_trades"));
    }
}

namespace {

// What the dialog says without a count, in one language: the backup line of an empty folder,
// the plan's first and last sentences, the reason the archive carries no images, and the
// refusal of a file that is no archive at all.
struct SaidInLanguage {
    const char* locale;
    const char* noGenerations;
    const char* replaces;
    const char* swap;
    const char* noImagesWhy;
    const char* unreadable;
};

const SaidInLanguage kSaidInLanguage[] = {
    {"de", "Noch keine Generationen — die erste ist 90 s nach dem Start fällig",
     "Dies ERSETZT Ihr Journal. Es ist keine Zusammenführung",
     "Der Austausch geschieht beim nächsten Start — die Datenbank ist die ganze Sitzung über geöffnet",
     "dieses Buch hat noch keine Aufnahmebilder", "Diese Datei ist kein lesbares Archiv."},
    {"ja", "まだ世代がありません — 最初の世代は起動 90 秒後に作られます", "これは日誌を置き換えます。統合ではありません",
     "入れ替えは次回の起動時に行われます", "この帳簿にはまだキャプチャ画像がありません",
     "そのファイルは読み取れるアーカイブではありません。"},
    {"ar", "لا توجد أجيال بعد — الجيل الأول مستحق بعد 90 ث من التشغيل", "هذا يستبدل يوميتك. ليس دمجًا",
     "يتم التبديل عند التشغيل التالي", "لا توجد صور لقطات في هذا الدفتر بعد", "هذا الملف ليس أرشيفًا قابلًا للقراءة."},
    {"fr", "Aucune génération pour l'instant — la première est prévue 90 s après le lancement",
     "Cela REMPLACE votre journal. Ce n'est pas une fusion", "L'échange a lieu au prochain lancement",
     "ce livre n'a pas encore d'images de capture", "Ce fichier n'est pas une archive lisible."},
};

} // namespace

// The sentences around the counts read in the trader's language too: the backup line, the
// restore plan from its first warning to the restart it asks for (with the reason the archive
// stored in English for leaving its images out), and the refusal of a file that is no archive.
TEST(JournalBackupDialog, ItsPlanAndRefusalsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    for (const SaidInLanguage& c : kSaidInLanguage) {
        SCOPED_TRACE(c.locale);
        DialogWorld w;
        const QString zip = w.box.path(QStringLiteral("docs/book.zip"));
        ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, zip, {QStringLiteral("export"), true, -1}).ok);
        const QString junk = w.box.path(QStringLiteral("docs/notes.zip"));
        ASSERT_TRUE(writeAll(junk, "these are notes, not an archive"));
        setCurrentLocale(QString::fromLatin1(c.locale));
        JournalBackupDialog d(*w.db, *w.store, w.backup, nullptr);
        const QString status = label(d, "backupsStatus")->text();
        EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.noGenerations))) << status.toStdString();
        d.loadPlan(zip);
        const QString plan = label(d, "planText")->text();
        EXPECT_TRUE(plan.contains(QStringLiteral("\n\n  » ") + QString::fromUtf8(c.replaces))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QStringLiteral("\n  » ") + QString::fromUtf8(c.swap))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QString::fromUtf8(c.noImagesWhy))) << plan.toStdString();
        d.loadPlan(junk);
        EXPECT_EQ(label(d, "restoreStatus")->text(), QString::fromUtf8(c.unreadable));
        setCurrentLocale(QStringLiteral("en"));
    }
}

// The dialog stays open while the trader switches language from English to German, to Arabic and
// home: the book, the policy and the generations read as in a dialog opened on that desk, and the
// results of what was done (an export proven, a backup taken) are written again in the new
// language; a refusal the archive worded itself stays as it was said.
TEST(JournalBackupDialog, ItsStatusesFollowALanguageSwitch) {
    DialogWorld w;
    struct English {
        ~English() { setCurrentLocale(QStringLiteral("en")); }
    } english;
    JournalBackupDialog kept(*w.db, *w.store, w.backup, nullptr);
    const QString dest = w.box.path(QStringLiteral("docs/journal.zip"));
    kept.exportToFile(dest);
    const QString exported = label(kept, "exportStatus")->text();
    ASSERT_TRUE(exported.startsWith(QStringLiteral("Verified in "))) << exported.toStdString();
    button(kept, "backupNow")->click();
    const QString wrote = label(kept, "backupsStatus")->text();
    ASSERT_TRUE(wrote.startsWith(QStringLiteral("Wrote "))) << wrote.toStdString();
    table(kept)->selectRow(0);
    // A folder is no archive: the archive's own sentence, in the words it was made in.
    JournalBackupDialog refused(*w.db, *w.store, w.backup, nullptr);
    refused.exportToFile(w.box.path(QStringLiteral("docs")));
    const QString refusal = label(refused, "exportStatus")->text();
    ASSERT_FALSE(refusal.isEmpty());

    // The words a pattern begins with, before its first placeholder, in the desk's language.
    const auto opening = [](const char* pattern) {
        const QString shown = tr_(pattern);
        return shown.left(shown.indexOf(QLatin1String("%1")));
    };
    for (const char* code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        retranslateWidgetTree();
        const bool english = QLatin1String(code) == QLatin1String("en");
        const QString exportedNow = label(kept, "exportStatus")->text();
        const QString wroteNow = label(kept, "backupsStatus")->text();
        EXPECT_TRUE(exportedNow.startsWith(opening("Verified in %1 → %2 (%3). %4"))) << exportedNow.toStdString();
        EXPECT_TRUE(exportedNow.contains(QDir::toNativeSeparators(dest)));
        EXPECT_TRUE(wroteNow.startsWith(opening("Wrote %1 (%2) in %3.%4"))) << wroteNow.toStdString();
        EXPECT_EQ(exportedNow == exported, english);
        EXPECT_EQ(wroteNow == wrote, english);
        EXPECT_EQ(label(refused, "exportStatus")->text(), refusal);
    }
    // What the dialog shows of the book and its generations, as one opened on the desk shows it.
    kept.refreshBackups();
    for (const char* code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        retranslateWidgetTree();
        JournalBackupDialog fresh(*w.db, *w.store, w.backup, nullptr);
        for (const char* name : {"bookSummary", "policy", "backupsStatus"})
            EXPECT_EQ(label(kept, name)->text(), label(fresh, name)->text()) << name;
        EXPECT_EQ(kept.findChild<QCheckBox*>(QStringLiteral("captures"))->text(),
                  fresh.findChild<QCheckBox*>(QStringLiteral("captures"))->text());
    }
}

// A book whose pages are damaged opens for reading only: the panel counts the trades that can
// still be read, and says the count is of a damaged book that takes no write, not a whole one.
TEST(JournalBackupDialog, ADamagedBookSaysItIsDamagedBesideItsCount) {
    DialogWorld w;
    for (int i = 0; i < 300; ++i)
        w.roundTrip("ESM26", 5000, 5010 + i % 7);
    w.store.reset();
    w.db.reset();
    ASSERT_TRUE(journaltest::damagePageTwoThirdsIn(w.path));
    w.reopen();
    ASSERT_TRUE(w.db->isOpen());
    ASSERT_FALSE(w.store->saving());
    JournalBackup backup(*w.db, *w.store);
    JournalBackupDialog d(*w.db, *w.store, backup, nullptr);
    const QString summary = label(d, "bookSummary")->text();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("240 closed round trips · "))) << summary.toStdString();
    QLabel* warning = label(d, "bookWarning");
    EXPECT_FALSE(warning->isHidden());
    EXPECT_TRUE(warning->text().startsWith(QStringLiteral("Journal not saving: journal.db is damaged (")))
        << warning->text().toStdString();
    EXPECT_TRUE(warning->text().contains(QLatin1String("its trades are shown as far as they can be read")))
        << warning->text().toStdString();
    EXPECT_EQ(colour(warning), kWarning);
}
