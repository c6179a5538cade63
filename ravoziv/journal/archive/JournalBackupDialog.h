// The one window that looks after the journal's safety: what the book holds, an archive
// exported to a file of the trader's choice, the automatic generations (verified on request,
// one taken by hand, a stopped schedule lifted), and a restore planned, staged for the next
// launch or cancelled. Every figure is read again at each refresh; nothing is kept but the
// widgets and the last plan.
#pragma once

#include "core/LocaleText.h"
#include "journal/archive/JournalArchive.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvane {

class JournalBackup;
class JournalDb;
class TradeStore;

class JournalBackupDialog : public QDialog {
    Q_OBJECT
public:
    explicit JournalBackupDialog(QWidget* parent = nullptr);
    // Over a journal, store and schedule of the caller's (tests); the menu uses the process ones.
    JournalBackupDialog(JournalDb& db, TradeStore& store, JournalBackup& backup, QWidget* parent);
    ~JournalBackupDialog() override;

    // The one backup dialog of the application: raised when it is open, else made (non-modal,
    // deleted when closed) over the given store's journal, or the process one for none.
    static JournalBackupDialog* showOne(QWidget* parent, TradeStore* store = nullptr);

    // What "EXPORT ARCHIVE…" does once its file is chosen.
    void exportToFile(const QString& path);
    void loadPlan(const QString& path);
    void refreshBook();
    void refreshBackups();
    void refreshStaged();

    // The confirmation before a restore is staged; a modal question unless a test answers it.
    using Confirm =
        std::function<bool(QWidget* parent, const QString& title, const QString& question, const QString& details)>;
    static void setConfirmForTest(Confirm confirm);

public slots:
    void onExport();
    void onBackupNow();
    void onVerifySelected();
    void onResumeAutomatic();
    void onChooseArchive();
    void onRestoreSelectedBackup();
    void onApplyRestore();
    void onCancelStaged();

private:
    void build();
    void setStatus(QLabel* label, const QString& text, const QColor& color);
    // A status composed with what it is about: a language switch composes it again.
    void setStatus(QLabel* label, const LocaleText& text, const QColor& color);
    QString selectedPath() const;

    JournalDb* db_ = nullptr; // null: the process journal, reached when used
    TradeStore* store_ = nullptr;
    JournalBackup* backup_ = nullptr;

    QLabel* bookSummary_ = nullptr;
    QLabel* dbPathLine_ = nullptr;
    QLabel* bookWarning_ = nullptr;
    QCheckBox* captures_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* exportStatus_ = nullptr;
    QLabel* policy_ = nullptr;
    QLabel* backupsStatus_ = nullptr;
    QTableWidget* generations_ = nullptr;
    QPushButton* backupNow_ = nullptr;
    QPushButton* verify_ = nullptr;
    QPushButton* restoreSelected_ = nullptr;
    QPushButton* resume_ = nullptr;
    QLabel* planText_ = nullptr;
    QLabel* restoreStatus_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancelStaged_ = nullptr;
    RestorePlan plan_;
};

} // namespace quorvane
