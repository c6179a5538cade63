// See JournalBackupDialog.h.
#include "journal/archive/JournalBackupDialog.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/archive/JournalBackup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QPointer>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Builds the journal's backup window and carries out its export, backup, verify and restore
// actions on the thread that draws it. build() lays out the widgets, connects the buttons and
// fills the sections through the refresh methods, which read the journal, the store, the backup
// folder and the staging state anew on each call. A restore passes through two gates: loadPlan()
// reads an archive into plan_ and enables the replace button, then onApplyRestore() asks for
// consent and stages that plan. Null db_, store_ and backup_ pointers stand for the process-wide
// objects. Several refresh methods also write status labels, so a handler's own result has to be
// set after them.
void paint(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    // Sets one role for all colour groups, so the text keeps its colour when the window loses
    // focus or the widget is disabled. The other roles keep what the copied palette held.
    p.setBrush(QPalette::All, QPalette::WindowText, color);
    w->setPalette(p);
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(monoFont(9, true));
    paint(l, kSpark);
    return l;
}

QLabel* dataLabel(QWidget* parent, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setFont(monoFont(9, false));
    l->setWordWrap(true);
    // Lets the trader select and copy paths, error texts and figures with the mouse.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    paint(l, color);
    return l;
}

QLabel* noteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(monoFont(8, false));
    l->setWordWrap(true);
    paint(l, kTextDimmed);
    return l;
}

// Zero or a negative time means that no time is known and shows as a dash rather than as a date at
// the epoch. Other values are shown in local time, to the minute.
QString whenText(qint64 ms) {
    return ms <= 0 ? QStringLiteral("—")
                   : QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Divides as double so the fraction survives: 2340 ms becomes 2.34 and is shown with one decimal
// as 2.3s.
QString seconds(qint64 ms) { return QStringLiteral("%1s").arg(numtext::number(double(ms) / 1000.0, 'f', 1)); }

// The item is returned without an owner. The caller has to hand it to a table with setItem, which
// takes ownership and deletes the item it replaces.
QTableWidgetItem* cell(const QString& text, const QColor& color, bool right) {
    auto* item = new QTableWidgetItem(text);
    item->setForeground(color);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// One slot for the whole process, returned by reference so that setConfirmForTest can assign to
// it. It starts empty, and onApplyRestore then shows the real question.
JournalBackupDialog::Confirm& confirmHook() {
    static JournalBackupDialog::Confirm hook;
    return hook;
}

// A restore is a one-way door: the question's default answer is Cancel.
bool askToReplace(QWidget* parent, const QString& title, const QString& question, const QString& details) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(question);
    box.setInformativeText(details);
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Compares the clicked button itself, so Cancel, Escape and closing the box all count as a
    // refusal.
    return box.clickedButton() == replace;
}

// Ties the wait cursor to a scope. Qt keeps override cursors on a stack, so each set needs exactly
// one restore; the destructor gives it on every way out of the block, including an early return or
// an exception.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The hook outlives any one dialog, so a test that sets it affects later dialogs too until it
// passes an empty function.
void JournalBackupDialog::setConfirmForTest(Confirm confirm) { confirmHook() = std::move(confirm); }

JournalBackupDialog::JournalBackupDialog(QWidget* parent) : QDialog(parent) { build(); }

// Keeps at most one window made through this call. If one is already open it is brought to the
// front and returned as it is, and the parent and store passed this time are not used. Without a
// store the dialog works on the process-wide journal.
JournalBackupDialog* JournalBackupDialog::showOne(QWidget* parent, TradeStore* store) {
    // A QPointer turns null by itself when the dialog is deleted, so the test below never sees a
    // dangling pointer.
    static QPointer<JournalBackupDialog> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    open = store ? new JournalBackupDialog(store->database(), *store, *JournalBackup::instance(), parent)
                 : new JournalBackupDialog(parent);
    open->setWindowModality(Qt::NonModal);
    // Closing the window deletes it, which empties the pointer above; the next call then builds a
    // new dialog with fresh figures.
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->show();
    return open;
}

// Keeps plain pointers and owns none of the three objects, so they have to outlive the dialog. The
// pointers are set in the initialiser list because build() already reads through them.
JournalBackupDialog::JournalBackupDialog(JournalDb& db, TradeStore& store, JournalBackup& backup, QWidget* parent)
    : QDialog(parent), db_(&db), store_(&store), backup_(&backup) {
    build();
}

JournalBackupDialog::~JournalBackupDialog() = default;

void JournalBackupDialog::build() {
    JournalBackup& backup = backup_ ? *backup_ : *JournalBackup::instance();
    setWindowTitle(tr_("Journal · Backup & Export"));
    setSizeGripEnabled(true);
    resize(720, 720);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(6);

    auto* header = new QLabel(tr_("JOURNAL · BACKUP & EXPORT"), this);
    header->setFont(monoFont(9, true));
    paint(header, kAccent);
    v->addWidget(header);
    v->addSpacing(4);

    v->addWidget(sectionLabel(tr_("THIS BOOK"), this));
    bookSummary_ = dataLabel(this, kTextPrimary);
    bookSummary_->setObjectName(QStringLiteral("bookSummary"));
    dbPathLine_ = dataLabel(this, kTextMuted);
    dbPathLine_->setFont(monoFont(8, false));
    dbPathLine_->setObjectName(QStringLiteral("dbPath"));
    bookWarning_ = dataLabel(this, kWarning);
    bookWarning_->setFont(monoFont(8, false));
    bookWarning_->setObjectName(QStringLiteral("bookWarning"));
    // Starts hidden; refreshBook() shows it only while there is a warning to print.
    bookWarning_->hide();
    v->addWidget(bookSummary_);
    v->addWidget(dbPathLine_);
    v->addWidget(bookWarning_);
    v->addSpacing(8);

    v->addWidget(sectionLabel(tr_("EXPORT — the copy you take with you"), this));
    captures_ = new QCheckBox(tr_("Include the capture images"), this);
    captures_->setObjectName(QStringLiteral("captures"));
    captures_->setFont(monoFont(9, false));
    captures_->setChecked(true);
    v->addWidget(captures_);
    auto* exportRow = new QHBoxLayout;
    exportRow->setSpacing(6);
    exportButton_ = new QPushButton(tr_("EXPORT ARCHIVE…"), this);
    exportButton_->setObjectName(QStringLiteral("export"));
    exportStatus_ = dataLabel(this, kTextMuted);
    exportStatus_->setFont(monoFont(8, false));
    exportStatus_->setObjectName(QStringLiteral("exportStatus"));
    exportRow->addWidget(exportButton_);
    exportRow->addWidget(exportStatus_, 1);
    v->addLayout(exportRow);
    v->addWidget(
        noteLabel(tr_("One .zip you own: the journal database, a trades.csv any spreadsheet opens, and the chart "
                      "captures. It carries a manifest with counts and a checksum for every file, and I read the "
                      "whole thing back and verify it before I hand it to you — if anything fails, the archive is "
                      "discarded and nothing you already had is touched. Put it somewhere that isn't this drive."),
                  this));
    v->addSpacing(8);

    v->addWidget(sectionLabel(tr_("AUTOMATIC BACKUPS — same drive, so not a substitute"), this));
    policy_ = dataLabel(this, kTextMuted);
    policy_->setFont(monoFont(8, false));
    policy_->setObjectName(QStringLiteral("policy"));
    backupsStatus_ = dataLabel(this, kTextMuted);
    backupsStatus_->setFont(monoFont(8, false));
    backupsStatus_->setObjectName(QStringLiteral("backupsStatus"));
    v->addWidget(policy_);
    v->addWidget(backupsStatus_);
    // Five fixed columns that other methods address by number: refreshBackups() fills 0 to 4,
    // onVerifySelected() rewrites 2 and 3, and selectedPath() reads the path kept on column 0.
    // Reordering the columns means changing all three.
    generations_ = new QTableWidget(0, 5, this);
    generations_->setObjectName(QStringLiteral("generations"));
    setWordHeaders(generations_, {"TAKEN", "SIZE", "TRADES", "IMAGES", "KIND"});
    generations_->verticalHeader()->hide();
    generations_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since verify and restore each act on the single path that selectedPath()
    // returns.
    generations_->setSelectionMode(QAbstractItemView::SingleSelection);
    generations_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    generations_->setAlternatingRowColors(true);
    generations_->setShowGrid(false);
    generations_->horizontalHeader()->setStretchLastSection(true);
    generations_->setMinimumHeight(120);
    // The table is the only widget given a stretch factor, so it takes the extra height when the
    // window grows.
    v->addWidget(generations_, 1);
    auto* backupRow = new QHBoxLayout;
    backupRow->setSpacing(6);
    backupNow_ = new QPushButton(tr_("BACK UP NOW"), this);
    backupNow_->setObjectName(QStringLiteral("backupNow"));
    verify_ = new QPushButton(tr_("VERIFY SELECTED"), this);
    verify_->setObjectName(QStringLiteral("verify"));
    restoreSelected_ = new QPushButton(tr_("RESTORE SELECTED…"), this);
    restoreSelected_->setObjectName(QStringLiteral("restoreSelected"));
    resume_ = new QPushButton(tr_("RESUME AUTOMATIC BACKUPS"), this);
    resume_->setObjectName(QStringLiteral("resume"));
    // Shown by refreshBackups() only while automatic backups are stopped.
    resume_->hide();
    auto* openFolder = new QPushButton(tr_("OPEN FOLDER"), this);
    for (QPushButton* b : {backupNow_, verify_, restoreSelected_, resume_, openFolder})
        backupRow->addWidget(b);
    backupRow->addStretch();
    v->addLayout(backupRow);
    v->addWidget(noteLabel(
        tr_("TRADES and IMAGES read \"—\" until a row has been verified — verifying reads every byte back and "
            "checks it against the manifest, so a number there means the archive was proven, not that its filename "
            "looked right. These generations live on this machine: they survive a corrupted book, a bad import and a "
            "mis-click. They do not survive the disk. Safety copies written before a restore are never pruned. Taking "
            "one snapshots and re-reads the whole book on the same thread that draws the ladder and the chart, so the "
            "terminal pauses while it runs — how long depends entirely on the size of your book, so I time every "
            "generation and print the measured figure in the line above rather than guess at one here. It holds off "
            "while a position is open, but not forever."),
        this));
    v->addSpacing(8);

    v->addWidget(sectionLabel(tr_("RESTORE — this REPLACES your journal"), this));
    auto* restoreRow = new QHBoxLayout;
    restoreRow->setSpacing(6);
    auto* choose = new QPushButton(tr_("CHOOSE ARCHIVE…"), this);
    apply_ = new QPushButton(tr_("REPLACE MY JOURNAL WITH THIS ARCHIVE"), this);
    apply_->setObjectName(QStringLiteral("apply"));
    // Stays disabled until loadPlan() has accepted an archive, so there is no way to press it
    // without a plan on screen.
    apply_->setEnabled(false);
    cancelStaged_ = new QPushButton(tr_("CANCEL THE STAGED RESTORE"), this);
    cancelStaged_->setObjectName(QStringLiteral("cancelStaged"));
    // refreshStaged() decides whether this is visible.
    cancelStaged_->hide();
    restoreRow->addWidget(choose);
    restoreRow->addWidget(apply_);
    restoreRow->addWidget(cancelStaged_);
    restoreRow->addStretch();
    v->addLayout(restoreRow);
    planText_ = dataLabel(this, kTextSecondary);
    planText_->setFont(monoFont(8, false));
    planText_->setObjectName(QStringLiteral("planText"));
    restoreStatus_ = dataLabel(this, kTextMuted);
    restoreStatus_->setFont(monoFont(8, false));
    restoreStatus_->setObjectName(QStringLiteral("restoreStatus"));
    v->addWidget(planText_);
    v->addWidget(restoreStatus_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    v->addWidget(box);

    // The Close button of a QDialogButtonBox has the reject role, so it arrives here as rejected
    // and not as accepted.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(exportButton_, &QPushButton::clicked, this, &JournalBackupDialog::onExport);
    connect(backupNow_, &QPushButton::clicked, this, &JournalBackupDialog::onBackupNow);
    connect(verify_, &QPushButton::clicked, this, &JournalBackupDialog::onVerifySelected);
    connect(restoreSelected_, &QPushButton::clicked, this, &JournalBackupDialog::onRestoreSelectedBackup);
    connect(resume_, &QPushButton::clicked, this, &JournalBackupDialog::onResumeAutomatic);
    connect(openFolder, &QPushButton::clicked, this, [] {
        // The folder may not exist before the first generation is written; creating it first gives
        // the file manager something to open. mkpath succeeds when the folder is already there.
        QDir().mkpath(JournalBackup::backupDir());
        QDesktopServices::openUrl(QUrl::fromLocalFile(JournalBackup::backupDir()));
    });
    connect(choose, &QPushButton::clicked, this, &JournalBackupDialog::onChooseArchive);
    connect(apply_, &QPushButton::clicked, this, &JournalBackupDialog::onApplyRestore);
    connect(cancelStaged_, &QPushButton::clicked, this, &JournalBackupDialog::onCancelStaged);
    // Backups made by the timer while the window is open reach the list this way. Passing the
    // dialog as context drops the connection when it is deleted, which matters because the backup
    // object can live longer than the window.
    connect(&backup, &JournalBackup::backupCompleted, this, [this] {
        refreshBackups();
        refreshBook();
    });
    connect(&backup, &JournalBackup::backupFailed, this,
            [this](const QString& reason) { setStatus(backupsStatus_, reason, kError); });

    // The order counts for the restore section: refreshStaged() may put its warning in
    // restoreStatus_, and loadPlan() with an empty path writes only planText_, so the warning is
    // still there when the window appears.
    refreshBook();
    refreshBackups();
    refreshStaged();
    loadPlan(QString());
}

// For text that is already final, such as an error reason. Text and colour are set together so
// that a label never keeps the colour of its previous message.
void JournalBackupDialog::setStatus(QLabel* label, const QString& text, const QColor& color) {
    if (!label)
        return;
    label->setText(text);
    paint(label, color);
}

// For sentences built by a function. Callers capture their values by copy, so the function stays
// valid after the handler that made it has returned.
void JournalBackupDialog::setStatus(QLabel* label, const LocaleText& text, const QColor& color) {
    if (!label)
        return;
    showLocaleText(label, text);
    paint(label, color);
}

// Recounts everything from the store and the disk, so it can be called after any action that may
// have changed the book. It writes the summary, the path, the captures box and the warning line,
// and no status label.
void JournalBackupDialog::refreshBook() {
    JournalDb& db = db_ ? *db_ : *JournalDb::instance();
    TradeStore& store = store_ ? *store_ : TradeStore::instance();
    TradeFilter closedOnly;
    // Open trades are left out so that the figure matches its wording of closed round trips.
    closedOnly.includeOpen = false;
    const int closed = store.countTrades(closedOnly);
    int images = 0;
    qint64 imageBytes = 0;
    // Counts each file directly in the folder without looking at its type or at whether a trade
    // refers to it. The number can therefore be higher than what an archive carries, which is why
    // the checkbox text says "up to".
    const QDir captures(JournalArchive::captureDir());
    if (captures.exists())
        for (const QFileInfo& f : captures.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            ++images;
            imageBytes += f.size();
        }
    // QFileInfo gives a size of 0 when the file does not exist, so a missing database reads as
    // zero bytes and is not an error here.
    const qint64 dbBytes = QFileInfo(db.dbPath()).size();
    showLocaleText(bookSummary_, LocaleText([closed, images, imageBytes, dbBytes] {
                       return tr_("%1 · %2 in the capture folder (%3) · database %4")
                           .arg(trCountArg("%1 closed round trip", "%1 closed round trips", closed),
                                trCountArg("%1 image", "%1 images", images), JournalArchive::humanBytes(imageBytes),
                                JournalArchive::humanBytes(dbBytes));
                   }));
    dbPathLine_->setText(QDir::toNativeSeparators(db.dbPath()));
    if (images < 1) {
        captures_->setText(tr_("Include the capture images (there are none yet)"));
        // Only the text and the enabled state change. The tick is left alone, so the trader's
        // choice survives a refresh.
        captures_->setEnabled(false);
    } else {
        showLocaleText(captures_, LocaleText([images, imageBytes] {
                           return tr_("Include the capture images (up to %1 in the folder, %2 — an archive carries the "
                                      "ones a trade still points at)")
                               .arg(images)
                               .arg(JournalArchive::humanBytes(imageBytes));
                       }));
        captures_->setEnabled(true);
    }
    QStringList warnings;
    // Pending writes are asked for only while the database is open; otherwise the count is 0 and
    // the closed-database warning below speaks alone.
    const int pending = db.isOpen() ? int(store.pendingCloseWrites().size()) : 0;
    if (pending >= 1)
        warnings << trCountArg("%1 just-closed trade has not reached the database yet — an archive taken right now "
                               "would be missing it.",
                               "%1 just-closed trades have not reached the database yet — an archive taken right now "
                               "would be missing them.",
                               pending);
    // A closed database and a refused write exclude each other here, while the pending-trades
    // warning can stand beside a refusal. With two warnings the line holds both, joined by a
    // space.
    if (!db.isOpen())
        warnings << tr_("The journal database is not open this session, so there is nothing here I can "
                        "archive.");
    // A book that takes no write this session says so beside its count: a damaged one counts
    // only the trades that could still be read, and an archive of it is refused.
    else if (!db.writeRefusal().isEmpty())
        warnings << tr_("Journal not saving: %1").arg(db.writeRefusal());
    bookWarning_->setText(warnings.join(QLatin1Char(' ')));
    bookWarning_->setVisible(!warnings.isEmpty());
}

// Only picks the target: it suggests a name with today's date in the documents folder and passes
// the choice on. Cancelling the file dialog gives an empty path, and nothing is written.
void JournalBackupDialog::onExport() {
    const QString suggested = QStringLiteral("%1/quorvane-journal-%2.%3")
                                  .arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                       QLatin1String(JournalArchive::kExportSuffix));
    const QString path = QFileDialog::getSaveFileName(this, tr_("Export the journal"), suggested,
                                                      tr_("Journal archive (*.zip *.quorvanebak)"));
    if (!path.isEmpty())
        exportToFile(path);
}

// Runs the whole export before returning, so the window does not react meanwhile. Success shows
// the measured time, the path, the size and the manifest; failure shows the archive's own error in
// exportStatus_.
void JournalBackupDialog::exportToFile(const QString& path) {
    JournalArchive::ExportOptions options;
    options.kind = QStringLiteral("export");
    options.includeCaptures = captures_->isChecked();
    options.captureBudgetBytes = -1;
    exportButton_->setEnabled(false);
    setStatus(exportStatus_, tr_("Writing and verifying…"), kTextMuted);
    ArchiveResult r;
    qint64 elapsedMs = 0;
    {
        // The inner block ends the wait cursor before the result is shown, and the timer covers
        // just the export call.
        const WaitCursor wait;
        QElapsedTimer elapsed;
        elapsed.start();
        if (db_) {
            TradeStore& store = store_ ? *store_ : TradeStore::instance();
            // With a journal given to the constructor, the count of closes not yet written has to
            // be passed along, as exportFrom takes it as an argument. A closed database counts as
            // 0 pending.
            r = JournalArchive::exportFrom(*db_, db_->isOpen() ? int(store.pendingCloseWrites().size()) : 0, path,
                                           options);
        } else {
            r = JournalArchive::exportTo(path, options);
        }
        elapsedMs = elapsed.elapsed();
    }
    exportButton_->setEnabled(true);
    if (r.ok) {
        // The path and size come from the result rather than from the request, so the line names
        // the file the export reports.
        setStatus(
            exportStatus_,
            LocaleText([elapsedMs, path = QDir::toNativeSeparators(r.path), bytes = r.bytes, manifest = r.manifest] {
                return tr_("Verified in %1 → %2 (%3). %4")
                    .arg(seconds(elapsedMs), path, JournalArchive::humanBytes(bytes),
                         manifest.describe().join(QStringLiteral(" · ")));
            }),
            kSuccess);
        refreshBook();
    } else {
        setStatus(exportStatus_, r.error, kError);
    }
}

// Rebuilds the policy line, the table and the status line from the backup object. It replaces
// whatever backupsStatus_ showed, so handlers set their own message after calling it.
void JournalBackupDialog::refreshBackups() {
    JournalBackup& b = backup_ ? *backup_ : *JournalBackup::instance();
    // With the defaults, 21600000 ms / 3600000 gives 6 hours, and 45 days picks the plural
    // wording. The hours use whole-number division, so an interval of 90 minutes would read as 1h.
    showLocaleText(policy_, LocaleText([hours = b.intervalMs / 3600000, keep = b.keepGenerations, days = b.maxAgeDays,
                                        budget = b.budgetBytes, imageBudget = b.imageBudgetBytes] {
                       return trCount("Every %1h · keep %2 · drop past %3 day or %4 · images only while they fit %5",
                                      "Every %1h · keep %2 · drop past %3 days or %4 · images only while they fit %5",
                                      days)
                           .arg(hours)
                           .arg(keep)
                           .arg(days)
                           .arg(JournalArchive::humanBytes(budget), JournalArchive::humanBytes(imageBudget));
                   }));
    // Asks for the list without verification, because proving archives means reading them in full.
    // That is why the TRADES and IMAGES cells start as dashes, and why figures from an earlier
    // verify vanish on a refresh.
    const QList<JournalBackup::Entry> entries = b.list(false);
    generations_->clearContents();
    generations_->setRowCount(int(entries.size()));
    qint64 total = 0;
    for (int row = 0; row < entries.size(); ++row) {
        const JournalBackup::Entry& e = entries.at(row);
        total += e.bytes;
        QTableWidgetItem* taken = cell(whenText(e.createdMs), kTextSecondary, false);
        // The path travels with the row's first cell, and selectedPath() reads it from there.
        // Without it a row could not be traced back to its file.
        taken->setData(Qt::UserRole, e.path);
        generations_->setItem(row, 0, taken);
        generations_->setItem(row, 1, cell(JournalArchive::humanBytes(e.bytes), kTextMuted, true));
        generations_->setItem(row, 2, cell(QStringLiteral("—"), kTextDimmed, true));
        generations_->setItem(row, 3, cell(QStringLiteral("—"), kTextDimmed, true));
        // An empty kind marks an archive that could not be attributed; it is still listed and
        // still counts towards the total size. Safety copies made before a restore get their own
        // colour.
        generations_->setItem(row, 4,
                              cell(e.kind.isEmpty() ? tr_("(not mine)") : e.kind,
                                   e.kind == QLatin1String("pre-restore") ? kAccentDim : kTextMuted, false));
    }
    generations_->resizeColumnsToContents();
    // Depends on the list having rows, not on a selection, so both handlers still have to cope
    // with an empty selectedPath().
    verify_->setEnabled(!entries.isEmpty());
    restoreSelected_->setEnabled(!entries.isEmpty());
    // A size above zero is the sign that automatic backups are stopped; the same test picks the
    // error colour below.
    resume_->setVisible(b.stoppedAtBytes > 0);
    // The backup's own reasons (why it holds, its last problem) come in words already and stay so.
    const LocaleText sentences([count = int(entries.size()), firstDelayS = b.firstDelayMs / 1000, total,
                                lastBackup = b.lastBackupUnixMs(), lastRun = b.lastRunMs(), unsafe = b.unsafeReason(),
                                problem = b.lastProblem] {
        QStringList said;
        if (count < 1)
            said << tr_("No generations yet — the first is due %1s after launch (later if this machine "
                        "already took one recently), once nothing is mid-write.")
                        .arg(firstDelayS);
        else
            said << tr_("%1, %2 on disk · last %3")
                        .arg(trCountArg("%1 archive", "%1 archives", count), JournalArchive::humanBytes(total),
                             whenText(lastBackup));
        // Skipped while no run has been measured, so the pause is never given as 0.0s.
        if (lastRun >= 1)
            said << tr_("The last one took %1 on this book, and it runs on the drawing thread, so that is "
                        "how long the terminal paused for.")
                        .arg(seconds(lastRun));
        if (!unsafe.isEmpty())
            said << tr_("Holding: %1.").arg(unsafe);
        if (!problem.isEmpty())
            said << problem;
        return said.join(QLatin1Char(' '));
    });
    // The most serious state wins: stopped shows as an error even when there is also a last
    // problem, a problem alone shows as a warning, and the rest is muted.
    setStatus(backupsStatus_, sentences,
              b.stoppedAtBytes > 0       ? kError
              : !b.lastProblem.isEmpty() ? kWarning
                                         : kTextMuted);
}

// Takes a generation by hand and waits for it. The button is disabled during the run and enabled
// again whatever the result.
void JournalBackupDialog::onBackupNow() {
    JournalBackup& b = backup_ ? *backup_ : *JournalBackup::instance();
    backupNow_->setEnabled(false);
    ArchiveResult r;
    {
        const WaitCursor wait;
        r = b.runNow(true);
    }
    backupNow_->setEnabled(true);
    // Both refreshes come before the final message, since refreshBackups() writes the same label
    // and would wipe out the result.
    refreshBackups();
    refreshBook();
    if (r.ok)
        setStatus(
            backupsStatus_,
            LocaleText([file = QFileInfo(r.path).fileName(), bytes = r.bytes, took = b.lastRunMs(), armed = b.armed] {
                // The fourth part brings its own leading space, as the pattern has none between
                // the full stop and %4. Passing all the texts in one arg call replaces them in one
                // pass, so a percent sign in a file name is not taken for a placeholder.
                return tr_("Wrote %1 (%2) in %3.%4")
                    .arg(file, JournalArchive::humanBytes(bytes), seconds(took),
                         QLatin1Char(' ') + (armed ? tr_("Automatic backups are running.")
                                                   : tr_("The timer is off in this session — this one was by hand.")));
            }),
            kSuccess);
    else
        setStatus(backupsStatus_, r.error, kWarning);
}

// Returns an empty string when no row is current (currentRow is -1) or the row has no first cell.
// Callers read that as nothing picked.
QString JournalBackupDialog::selectedPath() const {
    const int row = generations_->currentRow();
    const QTableWidgetItem* first = row >= 0 ? generations_->item(row, 0) : nullptr;
    return first ? first->data(Qt::UserRole).toString() : QString();
}

// Reads the selected archive back in full and writes the outcome into its row. The outcome lives
// only in those cells; the next refreshBackups() turns them into dashes again.
void JournalBackupDialog::onVerifySelected() {
    const QString path = selectedPath();
    if (path.isEmpty()) {
        setStatus(backupsStatus_, tr_("Pick an archive in the list first."), kTextMuted);
        return;
    }
    const int row = generations_->currentRow();
    ArchiveResult r;
    {
        const WaitCursor wait;
        r = JournalArchive::verify(path);
    }
    if (r.ok) {
        generations_->setItem(row, 2, cell(QString::number(r.manifest.closedTrades), kTextPrimary, true));
        // An archive made without images shows "none", which keeps it apart from one that was
        // meant to include images and holds 0.
        generations_->setItem(row, 3,
                              r.manifest.capturesIncluded
                                  ? cell(QString::number(r.manifest.captureFiles), kTextPrimary, true)
                                  : cell(QStringLiteral("none"), kTextDimmed, true));
        setStatus(backupsStatus_, LocaleText([manifest = r.manifest] {
                      return tr_("Verified · %1").arg(manifest.describe().join(QStringLiteral(" · ")));
                  }),
                  kSuccess);
    } else {
        // Both cells are overwritten, so figures from an earlier successful check cannot stay
        // beside a failed one.
        generations_->setItem(row, 2, cell(tr_("BAD"), kError, true));
        generations_->setItem(row, 3, cell(tr_("BAD"), kError, true));
        setStatus(backupsStatus_, r.error, kError);
    }
}

void JournalBackupDialog::onResumeAutomatic() {
    JournalBackup& b = backup_ ? *backup_ : *JournalBackup::instance();
    b.resumeAfterStop();
    // Redraws first, so the button's visibility follows the changed state and the message below is
    // not overwritten by the general status text.
    refreshBackups();
    setStatus(backupsStatus_,
              b.armed ? tr_("Lifted. The next run on the timer takes a real snapshot; if it still cannot be "
                            "read back and proved it stops again and says so in these words. BACK UP NOW "
                            "answers that now instead of later.")
                      : tr_("Lifted. The timer is not running this session, so BACK UP NOW is the only thing "
                            "that will take one."),
              kTextMuted);
}

void JournalBackupDialog::onChooseArchive() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr_("Choose a journal archive"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        tr_("Journal archive (*.zip *.quorvanebak);;All files (*)"));
    // Cancelling the file dialog leaves a plan that was loaded earlier in place, still ready to
    // apply.
    if (!path.isEmpty())
        loadPlan(path);
}

// Restores nothing by itself: it loads the plan for the selected generation, just as a chosen file
// would be, and the replace button still has to be pressed.
void JournalBackupDialog::onRestoreSelectedBackup() {
    const QString path = selectedPath();
    if (path.isEmpty()) {
        setStatus(restoreStatus_, tr_("Pick an archive in the list first."), kTextMuted);
        return;
    }
    loadPlan(path);
}

// Turns an archive into a plan the trader can read. An empty path returns the section to its
// starting text and leaves restoreStatus_ as it was.
void JournalBackupDialog::loadPlan(const QString& path) {
    // The old plan is dropped and the button disabled before anything can fail. Otherwise a bad
    // second archive would leave the first one ready to apply under the wrong text.
    plan_ = RestorePlan();
    apply_->setEnabled(false);
    if (path.isEmpty()) {
        planText_->setText(tr_("Nothing selected. Pick an archive and I will tell you exactly what restoring it would "
                               "do — before it does anything."));
        return;
    }
    {
        const WaitCursor wait;
        plan_ = db_ ? JournalArchive::planRestore(path, *db_, store_ ? *store_ : TradeStore::instance())
                    : JournalArchive::planRestore(path);
    }
    if (!plan_.ok) {
        planText_->clear();
        setStatus(restoreStatus_, plan_.error, kError);
        return;
    }
    // The text is the file name, the manifest's lines, an empty line, and then what the restore
    // would do. onApplyRestore() repeats that last part in its question.
    QStringList lines{QFileInfo(path).fileName()};
    for (const QString& l : plan_.manifest.describe())
        lines << QStringLiteral("  · ") + l;
    lines << QString();
    for (const QString& l : plan_.lines)
        lines << QStringLiteral("  » ") + l;
    planText_->setText(lines.join(QLatin1Char('\n')));
    setStatus(restoreStatus_, tr_("Read the plan above. Nothing has been touched."), kTextMuted);
    // The one place that enables the button, reached only with an accepted plan whose text is
    // already on screen.
    apply_->setEnabled(true);
}

// Stages the loaded plan after a yes. The journal is not swapped here: that waits for the next
// launch, and until then the restore can be cancelled. A refusal returns before anything is
// written or any label changes.
void JournalBackupDialog::onApplyRestore() {
    if (!plan_.ok)
        return;
    const QString title = tr_("Replace the journal");
    const QString question =
        tr_("Replace this machine's journal with %1?").arg(QFileInfo(plan_.archivePath).fileName());
    const QString details = plan_.lines.join(QStringLiteral("\n\n"));
    // A test's hook answers in place of the modal box and receives the same title, question and
    // details.
    const bool yes =
        confirmHook() ? confirmHook()(this, title, question, details) : askToReplace(this, title, question, details);
    if (!yes)
        return;
    ArchiveResult r;
    {
        const WaitCursor wait;
        r = db_ ? JournalArchive::stageRestore(plan_, *db_, store_ ? *store_ : TradeStore::instance())
                : JournalArchive::stageRestore(plan_);
    }
    if (r.ok) {
        // Keeps a second press from staging the same plan again; loading a plan enables the button
        // once more. The list is refreshed because staging has archived the current book.
        apply_->setEnabled(false);
        refreshBackups();
    }
    // Runs after a failure too, as an earlier staged restore may still be waiting. It has to come
    // before the messages below, because it writes its general warning into the same label.
    refreshStaged();
    // Staging worked, but parts of the damaged book could not be read into the safety copy. This
    // case is tested before plain success and shown as a warning, so the trader learns what that
    // copy lacks.
    if (r.ok && !r.unread.isEmpty())
        setStatus(restoreStatus_, LocaleText([path = QDir::toNativeSeparators(r.path), unread = r.unread] {
                      return tr_("Staged. Your current book was archived to %1 first, as far as it could be read: its "
                                 "journal.db is the book as it stands, but its trades.csv and images lack what the "
                                 "damaged book "
                                 "would not give (%2). The swap happens the next time you launch — close and reopen "
                                 "when you are ready.")
                          .arg(path, unread);
                  }),
                  kWarning);
    else if (r.ok)
        setStatus(restoreStatus_, LocaleText([path = QDir::toNativeSeparators(r.path)] {
                      return tr_("Staged. Your current book was archived to %1 first. The swap happens the next time "
                                 "you launch — close and reopen when you are ready.")
                          .arg(path);
                  }),
                  kSuccess);
    else
        setStatus(restoreStatus_, r.error, kError);
}

// Asks the archive code each time instead of remembering, so a restore staged through an earlier
// window is shown and can be cancelled too. With nothing staged, the status label is left
// untouched.
void JournalBackupDialog::refreshStaged() {
    const bool staged = JournalArchive::hasPendingRestore();
    cancelStaged_->setVisible(staged);
    if (staged)
        setStatus(restoreStatus_,
                  tr_("A restore is STAGED. It is applied the next time you launch, before the journal "
                      "opens. Nothing has changed yet — cancel it here if you have changed your mind."),
                  kWarning);
}

void JournalBackupDialog::onCancelStaged() {
    JournalArchive::cancelPendingRestore();
    setStatus(restoreStatus_,
              tr_("Staged restore cancelled — your journal was never touched. The safety archive of your "
                  "book stays in the backup folder."),
              kTextMuted);
    // Runs after the message on purpose: if no restore is staged any more the message stays, and
    // if one still is, the staged warning replaces it and the cancel button remains.
    refreshStaged();
    refreshBackups();
}

} // namespace quorvane
