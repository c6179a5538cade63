// Another platform's fill export, or any CSV of fills, brought into the journal by hand: the
// file is split, its preset recognised (or the export refused with the one to use instead),
// the trader may change the source, the file's zone, the date format and the six columns, sees
// the first rows and what an import would give, and Import books the fills once — however
// often the same file is imported. Reading, splitting and parsing a file run on a worker and
// come back by signal, so a large export never freezes the window.
#pragma once

#include "journal/import/ExportFills.h"
#include "journal/import/journal_import.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvane {

class BackgroundImport;

class CsvImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CsvImportDialog(QWidget* parent = nullptr);
    // Over a store of the caller's (tests); the journal window uses the process one.
    CsvImportDialog(TradeStore& store, QWidget* parent);

    // Loads a file as "Choose File…" does after its picker. The file is read and split on a
    // worker; the dialog shows it when it arrives (settled).
    void loadFile(const QString& path);
    // True while a file is read or the summary is worked out on a worker.
    bool busy() const { return loading_ || analysing_ || booking(); }
    // True while Import's fills are booked on a worker.
    bool booking() const;

    // Every fill of the loaded file with the current source and choices, read again from the
    // file (tests). The dialog itself never holds them: its summary and Import read the file
    // as they go.
    journal_import::ParsedRows parseAll() const;
    qint64 parseTime(const QString& text) const;
    QTimeZone promptTimeZone() const;

    const journal_import::ImportPreset* currentPreset() const { return preset_; }
    QString statusText() const;
    // Where the outcome of an import is shown; prompt::alert unless a test replaces it.
    using AlertSink = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    static void setAlertSinkForTest(AlertSink sink);

signals:
    // The dialog caught up with the last file and the last change of a choice.
    void settled();
    // Import's booking ended: all of the batch is in the journal, or (ok false) none of it.
    void booked(const TradeStore::ImportSummary& summary);

public slots:
    void onChooseFile();
    void onSourceChanged();
    void onMappingChanged();
    void onImport();
    void reject() override;

private:
    void build();
    void onBookingProgress(int done, int total);
    void onBooked(const TradeStore::ImportSummary& counts);
    void rebuildMappingCombos();
    void applyPreset(bool detected, const QString& rejectReason);
    void rebuildPreview();
    void setStatus(const QString& text, const QColor& color);
    QStringList headerRow() const;
    int chosenColumn(int combo) const;
    // The preset's columns with the trader's choices over them.
    journal_import::ColumnMap chosenPresetColumns() const;
    journal_import::GenericColumns genericColumns() const;
    QString importSource() const;
    // How the file's rows become fills with the current source and choices.
    ExportFills::Reading reading() const;
    // The summary of the current choices, worked out on a worker; a newer change drops an older answer.
    void startAnalysis();
    void showAnalysis(const journal_import::ParsedRows& parsed, int dropped, const journal_import::FifoPreview& sim);
    struct LoadedFile;
    void applyLoadedFile(const QString& path, const LoadedFile& loaded);

    TradeStore& store_;
    QString path_;
    // What the dialog holds of the file: its first rows (the preview, the header guess), how
    // many rows it has and the widest of them; and its size and time when it was read, so
    // Import books the file the summary was worked out on.
    journal_import::CsvRows firstRows_;
    int rowCount_ = 0;
    int widest_ = 0;
    qint64 fileSize_ = -1;
    qint64 fileTime_ = -1;
    QChar delimiter_ = QLatin1Char(',');
    const journal_import::ImportPreset* preset_ = nullptr;
    journal_import::ColumnMap columns_;
    bool loading_ = false;
    bool analysing_ = false;
    quint64 loadGeneration_ = 0;
    quint64 analysisGeneration_ = 0;
    // The counts of the last summary shown: Import books the file under the same choices.
    journal_import::ParsedRows lastCounts_;
    bool importable_ = false;

    QLabel* fileLabel_ = nullptr;
    QCheckBox* header_ = nullptr;
    QComboBox* source_ = nullptr;
    QLabel* tzLabel_ = nullptr;
    QComboBox* tz_ = nullptr;
    QLabel* banner_ = nullptr;
    QComboBox* mapping_[6] = {};
    QComboBox* dateFormat_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* import_ = nullptr;
    BackgroundImport* booking_ = nullptr;
};

} // namespace quorvane
