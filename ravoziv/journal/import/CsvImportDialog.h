// Another platform's fill export, or any CSV of fills, brought into the journal by hand: the
// file is split, its preset recognised (or the export refused with the one to use instead),
// the trader may change the source, the file's zone, the date format and the six columns, sees
// the first rows and what an import would give, and Import books the fills once — however
// often the same file is imported.
#pragma once

#include "journal/import/journal_import.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvane {

class TradeStore;

class CsvImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CsvImportDialog(QWidget* parent = nullptr);
    // Over a store of the caller's (tests); the journal window uses the process one.
    CsvImportDialog(TradeStore& store, QWidget* parent);

    // Loads a file as "Choose File…" does after its picker.
    void loadFile(const QString& path);

    // The parse step for the current source and choices.
    journal_import::ParsedRows parseAll() const;
    QList<TradeStore::ImportedFill> parseGenericFills(int* skipped) const;
    qint64 parseTime(const QString& text) const;
    QTimeZone promptTimeZone() const;

    const journal_import::ImportPreset* currentPreset() const { return preset_; }
    QString statusText() const;
    // Where the outcome of an import is shown; prompt::alert unless a test replaces it.
    using AlertSink = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    static void setAlertSinkForTest(AlertSink sink);

public slots:
    void onChooseFile();
    void onSourceChanged();
    void onMappingChanged();
    void onImport();

private:
    void build();
    void rebuildMappingCombos();
    void applyPreset(bool detected, const QString& rejectReason);
    void rebuildPreview();
    void setStatus(const QString& text, const QColor& color);
    QStringList headerRow() const;
    int widestRow() const;
    int chosenColumn(int combo) const;
    journal_import::GenericColumns genericColumns() const;
    QString importSource() const;
    // The parsed fills without those the journal already booked from this source and without
    // repeats of a key within the file; `dropped` counts both.
    QList<TradeStore::ImportedFill> notYetImported(const QList<TradeStore::ImportedFill>& fills, int* dropped) const;

    TradeStore& store_;
    QString path_;
    journal_import::CsvRows rows_;
    QChar delimiter_ = QLatin1Char(',');
    const journal_import::ImportPreset* preset_ = nullptr;
    journal_import::ColumnMap columns_;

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
};

} // namespace quorvane
