// See ExportFills.h.
#include "journal/import/ExportFills.h"

#include "journal/import/ImportStage.h"
#include "market/WallClockZone.h"

#include <QSettings>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quorvane {

using namespace journal_import;

struct ExportFills::State {
    QString path;
    Reading reading;
    bool detect = false; // the preset is told by the header (the watched folder)
    int window = kWindow;
    ExportTextReader text;
    bool opened = false;
    bool openFailed = false;
    bool refusedText = false;
    QString error;

    QChar delimiter = QLatin1Char(',');
    std::unique_ptr<CsvRowSplitter> rows;
    int rowIndex = 0;
    bool rowsEnded = false;
    std::unique_ptr<FillRowParser> parser;
    QStringList header;
    // The watched folder's file ended in a row cut short: left for the read after it is done.
    bool lastRowCut = false;
    qsizetype widestRow = 0;
    // Once a row proved the file writes its dates day first: read so from then on, a preset
    // through its day-first twin.
    bool readDayFirst = false;
    std::optional<journal_import::ImportPreset> dayFirst;
    bool decimalCommaProved = false;

    // Handing over in time order.
    qint64 lastTime = 0;
    qsizetype handedOver = 0;
    SyntheticKeys keys{true};
    std::unique_ptr<ImportStage> stage;
    int expected = -1;
    Footprint footprint;

    // Reading ahead: the next windows are parsed on a thread of their own while the last one is
    // booked. The parse (rows, parser, text) belongs to that thread while it runs.
    std::thread ahead;
    std::mutex aheadLock;
    std::condition_variable aheadChanged;
    std::deque<QList<TradeStore::ImportedFill>> ready;
    bool aheadEnded = false;
    bool stopAhead = false;
    mutable std::mutex parseLock; // the parser's counts while the thread reads

    State(const QString& p, qsizetype chunk) : path(p), text(chunk) {}
    ~State() { stopReadingAhead(); }

    void readAhead();
    void stopReadingAhead();
    // The next window in the file's order; an empty one at the end.
    void nextWindow(QList<TradeStore::ImportedFill>* out);

    bool startRows();
    void makeParser();
    // Up to `most` fills in the file's order; an empty `out` at the end of the rows.
    void readRows(QList<TradeStore::ImportedFill>* out, int most);
    // The rest of the rows into the stage.
    bool stageRest();
    bool stageFrom(QList<TradeStore::ImportedFill>& fills);
    void numberKeys(QList<TradeStore::ImportedFill>& fills);
    Pull serveStaged(QList<TradeStore::ImportedFill>* out);
    // When the rows read so far prove the file's dates day first, or its decimal mark a comma
    // where a figure reads either way: the file is read again from its first row so (a preset's
    // dates through its day-first twin), and true. `hadLeft` says whether fills read the other
    // way had been handed over already.
    bool readAgainIfProved(bool* hadLeft);
};

bool ExportFills::State::readAgainIfProved(bool* hadLeft) {
    *hadLeft = false;
    if (!parser)
        return false;
    bool dayFirstNow = false;
    bool commaNow = false;
    {
        const std::lock_guard<std::mutex> parsing(parseLock);
        dayFirstNow = !readDayFirst && parser->dayFirstSeen();
        commaNow = !decimalCommaProved && delimiter != QLatin1Char(';') && !reading.generic.decimalComma &&
                   parser->decimalCommaSeen();
    }
    std::optional<ImportPreset> twin;
    if (dayFirstNow && reading.preset) {
        twin = dayFirstTwin(*reading.preset);
        dayFirstNow = twin.has_value();
    } else if (dayFirstNow) {
        dayFirstNow = reading.generic.dateFormat == GenericDateFormat::AutoDetect;
    }
    if (!dayFirstNow && !commaNow)
        return false;
    stopReadingAhead();
    ready.clear();
    aheadEnded = false;
    stage.reset();
    if (dayFirstNow) {
        readDayFirst = true;
        if (twin) {
            dayFirst = std::move(twin);
            reading.preset = &*dayFirst;
        } else {
            reading.generic.dateFormat = GenericDateFormat::AutoDetectDayFirst;
        }
    }
    decimalCommaProved = decimalCommaProved || commaNow;
    if (!startRows())
        return true; // the error is the next pull's
    rowIndex = 0;
    makeParser();
    keys.clear();
    lastTime = 0;
    *hadLeft = handedOver > 0;
    handedOver = 0;
    return true;
}

bool ExportFills::State::startRows() {
    if (rows)
        footprint.textHeld = std::max(footprint.textHeld, rows->heldHighWater());
    rows.reset();
    rowIndex = 0;
    rowsEnded = false;
    lastRowCut = false;
    widestRow = 0;
    if (opened && !text.rewind()) {
        error = text.error();
        return false;
    }
    rows = splitExportRows(text, &delimiter);
    if (!text.error().isEmpty()) {
        error = text.error();
        return false;
    }
    return true;
}

void ExportFills::State::makeParser() {
    const bool decimalComma = delimiter == QLatin1Char(';') || decimalCommaProved;
    // Keys are numbered as the fills leave in time order, where identical fills meet.
    if (reading.preset)
        parser = std::make_unique<PresetRowParser>(*reading.preset, reading.columns, reading.zone, decimalComma, false);
    else {
        GenericColumns generic = reading.generic;
        generic.decimalComma = generic.decimalComma || decimalComma;
        parser = std::make_unique<GenericRowParser>(generic, false);
    }
}

void ExportFills::State::readRows(QList<TradeStore::ImportedFill>* out, int most) {
    out->clear();
    QStringList row;
    while (!rowsEnded && parser->pendingFills() < most) {
        if (!rows->next(&row)) {
            rowsEnded = true;
            break;
        }
        // A file the watched folder finds while its platform still writes it ends in a row cut
        // short (no line end, and shorter than the rows before it, or than the header when it is
        // the first): "...,SLD,1,50" of "...,SLD,1,5010.00,2.10" would book a fill at 50 that the
        // whole row, under the same execution id, could never put right.
        if (detect && !rows->lastRowEnded() && row.size() < (widestRow > 0 ? widestRow : header.size())) {
            lastRowCut = true;
            rowsEnded = true;
            break;
        }
        if (rowIndex >= reading.firstRow) {
            widestRow = std::max(widestRow, row.size());
            parser->add(row, rowIndex);
        } else if (rowIndex == reading.firstRow - 1) {
            parser->setHeader(row);
        }
        ++rowIndex;
    }
    parser->takeFills(out);
    footprint.fillsHeld = std::max(footprint.fillsHeld, out->size());
    footprint.textHeld = std::max(footprint.textHeld, rows->heldHighWater());
}

void ExportFills::State::readAhead() {
    for (;;) {
        {
            std::unique_lock<std::mutex> wait(aheadLock);
            aheadChanged.wait(wait, [this] { return stopAhead || qsizetype(ready.size()) < kWindowsAhead; });
            if (stopAhead)
                return;
        }
        QList<TradeStore::ImportedFill> fills;
        {
            const std::lock_guard<std::mutex> parsing(parseLock);
            readRows(&fills, window);
        }
        const bool end = fills.isEmpty();
        {
            const std::lock_guard<std::mutex> hold(aheadLock);
            ready.push_back(std::move(fills));
            qsizetype held = 0;
            for (const auto& w : ready)
                held += w.size();
            footprint.fillsHeld = std::max(footprint.fillsHeld, held);
            aheadEnded = end;
        }
        aheadChanged.notify_all();
        if (end)
            return;
    }
}

void ExportFills::State::stopReadingAhead() {
    if (!ahead.joinable())
        return;
    {
        const std::lock_guard<std::mutex> hold(aheadLock);
        stopAhead = true;
    }
    aheadChanged.notify_all();
    ahead.join();
    stopAhead = false;
}

void ExportFills::State::nextWindow(QList<TradeStore::ImportedFill>* out) {
    out->clear();
    if (!ahead.joinable()) {
        if (aheadEnded && ready.empty())
            return;
        if (!aheadEnded)
            ahead = std::thread([this] { readAhead(); });
    }
    std::unique_lock<std::mutex> wait(aheadLock);
    aheadChanged.wait(wait, [this] { return !ready.empty(); });
    *out = std::move(ready.front());
    ready.pop_front();
    const bool end = out->isEmpty();
    wait.unlock();
    aheadChanged.notify_all();
    if (end)
        stopReadingAhead();
}

bool ExportFills::State::stageFrom(QList<TradeStore::ImportedFill>& fills) {
    for (const TradeStore::ImportedFill& f : std::as_const(fills))
        if (!stage->add(f)) {
            error = stage->error();
            return false;
        }
    return true;
}

bool ExportFills::State::stageRest() {
    footprint.staged = true;
    QList<TradeStore::ImportedFill> fills;
    for (;;) {
        readRows(&fills, window);
        if (fills.isEmpty())
            break;
        if (!stageFrom(fills))
            return false;
    }
    if (!text.error().isEmpty()) {
        error = text.error();
        return false;
    }
    return true;
}

void ExportFills::State::numberKeys(QList<TradeStore::ImportedFill>& fills) {
    for (TradeStore::ImportedFill& f : fills) {
        keys.assign(&f);
        footprint.keyCountsHeld = std::max(footprint.keyCountsHeld, keys.held());
    }
}

ExportFills::Pull ExportFills::State::serveStaged(QList<TradeStore::ImportedFill>* out) {
    if (!stage->read(out, window)) {
        if (!stage->ok()) {
            error = stage->error();
            return Pull::Failed;
        }
        return Pull::End;
    }
    numberKeys(*out);
    handedOver += out->size();
    return Pull::Fills;
}

ExportFills::ExportFills(const QString& path, const Reading& reading, int window, qsizetype chunkBytes)
    : s_(std::make_unique<State>(path, chunkBytes)) {
    s_->reading = reading;
    s_->window = std::max(1, window);
}

ExportFills::ExportFills(std::unique_ptr<State> state) : s_(std::move(state)) {}

ExportFills::~ExportFills() = default;

bool ExportFills::open(QString* error, bool* refusedText) {
    State& s = *s_;
    if (!s.opened && !s.openFailed) {
        if (!s.text.open(s.path, &s.error, &s.refusedText) || !s.startRows()) {
            s.openFailed = true;
        } else {
            s.opened = true;
            if (!s.detect)
                s.makeParser();
        }
    }
    if (error)
        *error = s.error;
    if (refusedText)
        *refusedText = s.refusedText;
    return s.opened;
}

std::unique_ptr<ExportFills> ExportFills::recognise(const QString& path, Recognition* out) {
    *out = Recognition();
    auto state = std::make_unique<State>(path, ExportTextReader::kDefaultChunkBytes);
    state->detect = true;
    std::unique_ptr<ExportFills> fills(new ExportFills(std::move(state)));
    State& s = *fills->s_;
    QString why;
    bool refusedText = false;
    if (!fills->open(&why, &refusedText)) {
        // Bytes that are no export's text are said, with the row that holds them.
        if (refusedText) {
            out->recognized = true;
            out->error = why;
        }
        return nullptr;
    }
    if (!s.rows->next(&s.header) || !looksLikeHeader(s.header) || detectReject(s.header))
        return nullptr;
    const ImportPreset* preset = detectPreset(s.header);
    if (!preset)
        return nullptr;
    s.rowIndex = 1;
    out->recognized = true;
    out->presetId = preset->id;
    s.reading.preset = preset;
    s.reading.columns = resolveColumns(*preset, s.header);
    // The zone the trader chose for this platform in the import dialog, else the preset's own.
    const QString zoneId =
        QSettings().value(QStringLiteral("journal/importTz/%1").arg(preset->id), preset->defaultTimeZone).toString();
    s.reading.zone = zoneForId(zoneId);
    s.reading.firstRow = 1;
    s.makeParser();
    s.parser->setHeader(s.header);
    return fills;
}

ExportFills::Pull ExportFills::next(QList<TradeStore::ImportedFill>* out) {
    State& s = *s_;
    out->clear();
    if (!open() || !s.parser)
        return Pull::Failed;
    if (s.stage)
        return s.serveStaged(out);
    QList<TradeStore::ImportedFill> fills;
    s.nextWindow(&fills);
    if (bool hadLeft = false; s.readAgainIfProved(&hadLeft))
        return hadLeft ? Pull::Restart : next(out);
    if (fills.isEmpty()) {
        if (!s.text.error().isEmpty()) {
            s.error = s.text.error();
            return Pull::Failed;
        }
        return Pull::End;
    }
    qint64 last = s.lastTime;
    const bool inOrder = std::all_of(fills.cbegin(), fills.cend(), [&last](const TradeStore::ImportedFill& f) {
        const bool later = f.timeMs >= last;
        last = f.timeMs;
        return later;
    });
    if (!inOrder) {
        // The parse comes back to this thread, with what was read ahead.
        s.stopReadingAhead();
        std::deque<QList<TradeStore::ImportedFill>> readAhead = std::exchange(s.ready, {});
        s.aheadEnded = false;
        s.stage = std::make_unique<ImportStage>();
        if (!s.stage->ok()) {
            s.error = s.stage->error();
            return Pull::Failed;
        }
        if (s.handedOver == 0) {
            // Nothing has left yet: these fills and the rest go into the stage as they are.
            if (!s.stageFrom(fills))
                return Pull::Failed;
            for (QList<TradeStore::ImportedFill>& w : readAhead)
                if (!s.stageFrom(w))
                    return Pull::Failed;
            if (!s.stageRest())
                return Pull::Failed;
            // A file read month first is out of order where its dates are day first.
            if (bool hadLeft = false; s.readAgainIfProved(&hadLeft))
                return next(out);
            return s.serveStaged(out);
        }
        // Some fills have left in the file's order: all of them are read again into the stage,
        // and whoever took them starts over.
        if (!s.startRows())
            return Pull::Failed;
        s.rowIndex = 0;
        s.makeParser();
        s.keys.clear();
        s.handedOver = 0;
        if (!s.stageRest())
            return Pull::Failed;
        // A reading proved otherwise lets the stage go: the rows are read afresh after the restart.
        bool hadLeft = false;
        s.readAgainIfProved(&hadLeft);
        return Pull::Restart;
    }
    s.lastTime = last;
    s.numberKeys(fills);
    s.handedOver += fills.size();
    *out = std::move(fills);
    return Pull::Fills;
}

int ExportFills::expected() const { return s_->expected; }

void ExportFills::setExpected(int fills) { s_->expected = fills; }

QString ExportFills::error() const { return s_->error; }

ParsedRows ExportFills::counts() const {
    const std::lock_guard<std::mutex> parsing(s_->parseLock);
    ParsedRows c = s_->parser ? s_->parser->counts() : ParsedRows();
    c.dayFirst = s_->readDayFirst;
    c.decimalComma = s_->decimalCommaProved || s_->delimiter == QLatin1Char(';');
    return c;
}

bool ExportFills::lastRowCut() const {
    const std::lock_guard<std::mutex> parsing(s_->parseLock);
    return s_->lastRowCut;
}

ExportFills::Footprint ExportFills::footprint() const {
    const std::lock_guard<std::mutex> parsing(s_->parseLock);
    const std::lock_guard<std::mutex> hold(s_->aheadLock);
    Footprint f = s_->footprint;
    if (s_->rows)
        f.textHeld = std::max(f.textHeld, s_->rows->heldHighWater());
    return f;
}

} // namespace quorvane
