// An export's fills handed to a booking (or to the import dialog's summary) a window at a time:
// the file read as it is used (ExportTextReader), split and parsed a row at a time, its fills
// handed over in time order with their keys. An export that is not in time order is found out
// as it is read; its fills are then read into an ImportStage and handed over from there, in
// order, after a Restart when some had been handed over already. What it holds at once is a
// piece of the text, a window of fills and the key counts of one time, however long the file.
// One thread at a time; it may be made on one thread and read on another.
#pragma once

#include "journal/TradeStore.h"
#include "journal/import/journal_import.h"

#include <QString>
#include <QTimeZone>

#include <memory>

namespace quorvane {

class ExportFills : public TradeStore::ImportFeed {
public:
    static constexpr int kWindow = 4096;
    // Windows parsed ahead of the one being booked, on a thread of their own.
    static constexpr int kWindowsAhead = 2;

    // How the rows become fills: a preset's columns or, without a preset, the generic six.
    struct Reading {
        const journal_import::ImportPreset* preset = nullptr;
        journal_import::ColumnMap columns;
        QTimeZone zone;
        journal_import::GenericColumns generic;
        int firstRow = 1; // 0 when the file has no header row
    };

    ExportFills(const QString& path, const Reading& reading, int window = kWindow,
                qsizetype chunkBytes = journal_import::ExportTextReader::kDefaultChunkBytes);
    ~ExportFills() override;

    // The watched folder's way: a built-in preset told by the file's header, its times in the
    // zone the trader chose for that platform. Null with `recognized` false when the file is
    // no export it books (no header, a refused or unknown export, a file it cannot read);
    // `error` says why a recognised file books nothing.
    struct Recognition {
        bool recognized = false;
        QString presetId;
        QString error;
    };
    static std::unique_ptr<ExportFills> recognise(const QString& path, Recognition* out);

    // Reads the file through once to tell its encoding (next() opens it when this was not
    // called); false with the reason, `refusedText` when its bytes are no export's text.
    bool open(QString* error = nullptr, bool* refusedText = nullptr);
    Pull next(QList<TradeStore::ImportedFill>* out) override;
    int expected() const override;
    void setExpected(int fills);
    QString error() const override;

    // The rows read so far: what the parse filtered, refused and accepted (no fills).
    journal_import::ParsedRows counts() const;
    // A file told by its header (recognise) that ended in a row with fewer cells than the
    // header and no line end: a file still being written. That row was not read.
    bool lastRowCut() const;
    // What it held at most at once.
    struct Footprint {
        qsizetype textHeld = 0;  // characters of the file's text
        qsizetype fillsHeld = 0; // fills parsed and not yet handed over
        qsizetype keyCountsHeld = 0;
        bool staged = false; // the file was not in time order
    };
    Footprint footprint() const;

private:
    struct State;
    explicit ExportFills(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

} // namespace quorvane
