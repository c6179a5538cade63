// See CsvImportDialog.h.
#include "journal/import/CsvImportDialog.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "journal/ImportKeyLookup.h"
#include "journal/TradeStore.h"
#include "journal/import/BackgroundImport.h"
#include "market/WallClockZone.h"
#include "core/ShownWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quorvane {

using namespace journal_import;

namespace {

// Takes a CSV export from file to journal in three passes: loadFile counts the rows and keeps a
// sample, startAnalysis weighs what an import would do, and onImport hands a fresh reader to
// BackgroundImport. The first two passes run on workers, and a generation number lets the window
// drop the result of one that has been overtaken. A change of source, header, mapping, zone or
// date format ends in onMappingChanged, which discards the last verdict and starts a new analysis.
// reading() gathers those choices, so analysis and booking read the file alike. The six mapped
// fields share one order, the order of this array.
const char* const kFieldNames[6] = {"TIME", "SYMBOL", "SIDE", "QTY", "PRICE", "FEE"};

// One list of aliases per field, in the order of kFieldNames. rebuildMappingCombos looks for them
// anywhere inside a lower-cased header cell, so they must be lower case themselves: "Trade Price
// (USD)" matches through "price".
const QList<QStringList>& fieldAliases() {
    static const QList<QStringList> aliases{
        {QStringLiteral("time"), QStringLiteral("date"), QStringLiteral("timestamp"), QStringLiteral("filled at")},
        {QStringLiteral("symbol"), QStringLiteral("ticker"), QStringLiteral("instrument"), QStringLiteral("contract")},
        {QStringLiteral("side"), QStringLiteral("action"), QStringLiteral("direction"), QStringLiteral("b/s")},
        {QStringLiteral("qty"), QStringLiteral("quantity"), QStringLiteral("size"), QStringLiteral("shares"),
         QStringLiteral("contracts")},
        {QStringLiteral("price"), QStringLiteral("px"), QStringLiteral("fill")},
        {QStringLiteral("fee"), QStringLiteral("commission"), QStringLiteral("comm")},
    };
    return aliases;
}

// `shown` is the text in the combo, `stored` the id kept as the item's data. The id is what the
// settings remember and what promptTimeZone resolves, so a label can change without losing a saved
// choice, while a changed id can no longer be found.
struct ZoneItem {
    const char* shown;
    const char* stored; // null: New York, whose id the market rules own
};
// The first entry doubles as the fallback: applyPreset selects index 0 when a saved or default id
// is not in this list.
const ZoneItem kZones[] = {
    {"My local timezone", ""},
    {"UTC", "UTC"},
    {"US/Eastern", nullptr},
    {"US/Central", "America/Chicago"},
    {"US/Pacific", "America/Los_Angeles"},
    {"Europe/Brussels", "Europe/Brussels"},
    {"Europe/London", "Europe/London"},
    {"Asia/Tokyo", "Asia/Tokyo"},
    {"Australia/Sydney", "Australia/Sydney"},
};

// The position in this list is the value: genericColumns and parseTime cast the combo's index
// straight to GenericDateFormat. A new or moved entry needs the same change in that enum, or the
// files are read with another format than the one shown.
const char* const kDateFormats[] = {
    "auto-detect",
    "ISO 8601 (2026-06-10T14:30:00)",
    "yyyy-MM-dd HH:mm[:ss]",
    "MM/dd/yyyy HH:mm[:ss]  (US)",
    "dd/MM/yyyy HH:mm[:ss]  (EU)",
    "dd.MM.yyyy HH:mm[:ss]",
    "unix epoch (s or ms)",
};

// The zone is remembered per preset, so exports from two platforms can each keep their own; a
// preset with id "abc" uses "journal/importTz/abc".
QString tzSettingKey(const ImportPreset& p) { return QStringLiteral("journal/importTz/%1").arg(p.id); }

// The side every fill was read as, in the trader's words; the side a fill is stored with stays "BUY"/"SELL".
QString sideWord(const QString& side) {
    // For display only. Any text other than the two stored sides comes back unchanged, such as the
    // "?" showAnalysis passes when no first side is known.
    if (side == QLatin1String("BUY"))
        return trSense(QStringLiteral("BUY"), QStringLiteral("BUY (the side a fill was read as)"));
    if (side == QLatin1String("SELL"))
        return trSense(QStringLiteral("SELL"), QStringLiteral("SELL (the side a fill was read as)"));
    return side;
}

// A function-local static, so one sink serves every dialog in the process. While it is empty,
// onBooked shows a real prompt.
CsvImportDialog::AlertSink& alertSink() {
    static CsvImportDialog::AlertSink sink;
    return sink;
}

} // namespace

// The sink outlives the dialog it was set for; a test that wants the prompt back has to set an
// empty one.
void CsvImportDialog::setAlertSinkForTest(AlertSink sink) { alertSink() = std::move(sink); }

CsvImportDialog::CsvImportDialog(QWidget* parent) : CsvImportDialog(TradeStore::instance(), parent) {}

// The store is held by reference and is also given to the BackgroundImport child, which uses it in
// its destructor, so it must outlive the dialog.
CsvImportDialog::CsvImportDialog(TradeStore& store, QWidget* parent) : QDialog(parent), store_(store) { build(); }

// The widgets are filled before any signal is connected. Adding the first item to a combo already
// emits currentIndexChanged, and the slots touch widgets that are made further down.
void CsvImportDialog::build() {
    setWindowTitle(tr_("Import Trades from CSV"));
    resize(760, 540);
    auto* layout = new QVBoxLayout(this);

    auto* row1 = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("Choose File…"), this);
    choose->setObjectName(QStringLiteral("chooseFile"));
    fileLabel_ = new QLabel(QStringLiteral("no file selected"), this);
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    fileLabel_->setStyleSheet(QStringLiteral("color:%1").arg(kTextMuted.name()));
    header_ = new QCheckBox(QStringLiteral("first row is a header"), this);
    header_->setObjectName(QStringLiteral("header"));
    row1->addWidget(choose);
    row1->addWidget(fileLabel_, 1);
    row1->addWidget(header_);
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("SOURCE"), this));
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("source"));
    addWordChoice(source_, "Generic CSV", QString());
    // The generic entry stays at index 0, where applyLoadedFile falls back when no preset fits.
    // The presets carry their id as item data, the key for both findData and presetById.
    for (const ImportPreset& p : presets())
        source_->addItem(p.label, p.id);
    row2->addWidget(source_, 2);
    tzLabel_ = new QLabel(QStringLiteral("FILE TIMEZONE"), this);
    tz_ = new QComboBox(this);
    tz_->setObjectName(QStringLiteral("timezone"));
    // A null `stored` is replaced by the New York id here, so the combo's data holds an id for
    // each entry and the market rules stay the one place that spells that one.
    for (const ZoneItem& z : kZones)
        tz_->addItem(QString::fromUtf8(z.shown),
                     z.stored ? QString::fromLatin1(z.stored) : QString::fromLatin1(newYorkZoneId()));
    row2->addWidget(tzLabel_);
    row2->addWidget(tz_, 1);
    // Shown again by applyPreset when the preset leaves the zone to the trader.
    tzLabel_->hide();
    tz_->hide();
    layout->addLayout(row2);

    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setWordWrap(true);
    banner_->setTextFormat(Qt::RichText);
    banner_->hide();
    layout->addWidget(banner_);

    auto* row4 = new QHBoxLayout;
    // A mapping combo's index is its field's index in kFieldNames; chosenColumn(3) is QTY
    // everywhere below.
    for (int i = 0; i < 6; ++i) {
        row4->addWidget(new QLabel(tr_(kFieldNames[i]), this), 0);
        mapping_[i] = new QComboBox(this);
        mapping_[i]->setObjectName(QStringLiteral("map%1").arg(QString::fromLatin1(kFieldNames[i])));
        mapping_[i]->setMinimumWidth(80);
        // The dash at index 0 stands for "no column", which shifts the file's columns by one:
        // column 0 sits at index 1. chosenColumn takes the shift off again.
        mapping_[i]->addItem(QStringLiteral("—"));
        row4->addWidget(mapping_[i], 1);
    }
    layout->addLayout(row4);

    auto* row5 = new QHBoxLayout;
    row5->addWidget(new QLabel(QStringLiteral("DATE FORMAT"), this));
    dateFormat_ = new QComboBox(this);
    dateFormat_->setObjectName(QStringLiteral("dateFormat"));
    for (const char* f : kDateFormats)
        dateFormat_->addItem(QString::fromUtf8(f));
    row5->addWidget(dateFormat_, 1);
    row5->addStretch(2);
    layout->addLayout(row5);

    preview_ = new QTableWidget(this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionMode(QAbstractItemView::NoSelection);
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(preview_, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    setStatus(tr_("choose a file to import"), kTextMuted);
    layout->addWidget(status_);

    auto* row8 = new QHBoxLayout;
    row8->addStretch();
    import_ = new QPushButton(QStringLiteral("Import"), this);
    import_->setObjectName(QStringLiteral("import"));
    // Enabled only after an analysis has found at least one round trip; see showAnalysis.
    import_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    row8->addWidget(import_);
    row8->addWidget(cancel);
    layout->addLayout(row8);

    connect(choose, &QPushButton::clicked, this, &CsvImportDialog::onChooseFile);
    // The order matters: the alias guesses come first, then the preset's columns, resolved against
    // the new header row, overwrite them. Both steps block the combos' signals, so the analysis
    // has to be started by hand at the end. The preset itself is kept, not detected again.
    connect(header_, &QCheckBox::toggled, this, [this] {
        rebuildMappingCombos();
        if (preset_)
            applyPreset(false, QString());
        rebuildPreview();
        onMappingChanged();
    });
    connect(source_, &QComboBox::currentIndexChanged, this, &CsvImportDialog::onSourceChanged);
    // Reached only by the trader's own choice, since applyPreset blocks the signal when it
    // restores a zone. Without that, restoring would write the setting back and start an extra
    // analysis.
    connect(tz_, &QComboBox::currentIndexChanged, this, [this] {
        if (preset_)
            QSettings().setValue(tzSettingKey(*preset_), tz_->currentData().toString());
        onMappingChanged();
    });
    connect(dateFormat_, &QComboBox::currentIndexChanged, this, &CsvImportDialog::onMappingChanged);
    for (QComboBox* combo : mapping_)
        connect(combo, &QComboBox::currentIndexChanged, this, &CsvImportDialog::onMappingChanged);
    connect(import_, &QPushButton::clicked, this, &CsvImportDialog::onImport);
    // A child of the dialog, so destroying the dialog cancels a running batch and waits for it in
    // BackgroundImport's destructor.
    booking_ = new BackgroundImport(store_, this);
    connect(booking_, &BackgroundImport::progress, this, &CsvImportDialog::onBookingProgress);
    connect(booking_, &BackgroundImport::finished, this, &CsvImportDialog::onBooked);
    // reject() is virtual, so the button reaches the override below, as Escape and the window's
    // close button do; a batch being booked is cancelled on each of these ways out.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CsvImportDialog::statusText() const { return status_->text(); }

void CsvImportDialog::setStatus(const QString& text, const QColor& color) {
    status_->setText(text);
    status_->setStyleSheet(QStringLiteral("color:%1").arg(color.name()));
}

// Empty when the box is unticked or no file is loaded. Callers read that as "no names": the
// columns become "col 1", "col 2" and no alias can match.
QStringList CsvImportDialog::headerRow() const {
    return header_->isChecked() && !firstRows_.isEmpty() ? firstRows_.first() : QStringList();
}

// Index 0, the dash, gives -1 for "not mapped"; index 3 gives column 2.
int CsvImportDialog::chosenColumn(int combo) const { return mapping_[combo]->currentIndex() - 1; }

// The source is part of a fill's identity: import keys are looked up together with it. The same
// file read under another SOURCE is therefore compared with that source's fills, and keys booked
// under the first one do not count as duplicates.
QString CsvImportDialog::importSource() const { return preset_ ? preset_->id : QString::fromLatin1(kGenericCsvSource); }

void CsvImportDialog::onChooseFile() {
    const QString path = QFileDialog::getOpenFileName(this, tr_("Import fills"), QString(),
                                                      tr_("CSV files (*.csv *.txt);;All files (*)"));
    if (!path.isEmpty())
        loadFile(path);
}

// Filled by the worker and read by the window's thread only after the worker has finished, so it
// needs no lock. `rows` counts the whole file, header included, while `firstRows` holds the
// sample; size and time are the stamp onImport compares later.
struct CsvImportDialog::LoadedFile {
    CsvRows firstRows;
    int rows = 0;
    int widest = 0;
    qint64 size = -1;
    qint64 time = -1;
    QChar delimiter = QLatin1Char(',');
    bool ok = false;
    QString error;
};

namespace {

// The rows the preview shows, with the header row before them.
constexpr int kFirstRowsHeld = 21;

} // namespace

// Each call takes a new generation. If file A is still being read when B is chosen, A finishes
// with generation 1 against a current 2 and its result is dropped. While loading_ is set,
// onMappingChanged starts no analysis, because the combos still describe the file before.
void CsvImportDialog::loadFile(const QString& path) {
    const quint64 generation = ++loadGeneration_;
    loading_ = true;
    import_->setEnabled(false);
    setStatus(tr_("reading %1…").arg(QFileInfo(path).fileName()), kTextMuted);
    auto loaded = std::make_shared<LoadedFile>();
    // The worker captures the path and the shared result, never the dialog, so the dialog may be
    // closed during a long read. The thread has no parent and deletes itself when finished.
    QThread* worker = QThread::create([path, loaded] {
        const QFileInfo info(path);
        // Stamped before the first row is read, so a file written to during the read no longer
        // matches its stamp when onImport checks it.
        loaded->size = info.size();
        loaded->time = info.lastModified().toMSecsSinceEpoch();
        // Refuses folders, devices, pipes and files too large to be an export. The rows are
        // counted as they are split; only the first few are kept.
        ExportTextReader text;
        bool refusedText = false;
        loaded->ok = text.open(path, &loaded->error, &refusedText);
        // Only a refusal has words worth showing. For other failures the text is cleared, which
        // sends the result on to applyLoadedFile and its "could not open" message.
        if (!refusedText)
            loaded->error.clear();
        if (!loaded->ok)
            return;
        const std::unique_ptr<CsvRowSplitter> split = splitExportRows(text, &loaded->delimiter);
        QStringList row;
        // The whole file is walked although little is kept: a file of 1000 rows ends with rows =
        // 1000 and 21 rows held. `widest` covers every row, so a column that first appears in row
        // 500 can still be mapped.
        while (split->next(&row)) {
            loaded->widest = std::max(loaded->widest, int(row.size()));
            if (loaded->rows++ < kFirstRowsHeld)
                loaded->firstRows.append(std::move(row));
        }
        // The splitter's end may also be a read error. Without this check a file broken off
        // halfway would pass for a shorter one.
        if (!text.error().isEmpty()) {
            loaded->ok = false;
            loaded->error = text.error();
        }
    });
    worker->setObjectName(QStringLiteral("journal-csv-read"));
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, generation, path, loaded] {
        // Left before anything is touched: loading_ and the status line belong to the newer load
        // by now.
        if (generation != loadGeneration_)
            return;
        loading_ = false;
        // Why the file was not read, when the reader says (a NUL byte names its row); the
        // file already loaded stays loaded.
        if (!loaded->ok && !loaded->error.isEmpty()) {
            setStatus(loaded->error, kError);
            // importable_ still holds the verdict on the file loaded before, so the button returns
            // to the state that file had earned.
            import_->setEnabled(importable_ && !booking());
            emit settled();
            return;
        }
        applyLoadedFile(path, *loaded);
    });
    worker->start();
}

// Takes a finished read into the dialog. The header guess comes first because detection needs it,
// then the source, the mapping, the preset and the preview. Signals are blocked on the way, so a
// single analysis starts, at the last line, with everything in place.
void CsvImportDialog::applyLoadedFile(const QString& path, const LoadedFile& loaded) {
    if (!loaded.ok) {
        // The file already loaded stays loaded; its summary stands again.
        setStatus(tr_("could not open %1").arg(path), kError);
        import_->setEnabled(importable_ && !booking());
        emit settled();
        return;
    }
    path_ = path;
    delimiter_ = loaded.delimiter;
    firstRows_ = loaded.firstRows;
    rowCount_ = loaded.rows;
    widest_ = loaded.widest;
    fileSize_ = loaded.size;
    fileTime_ = loaded.time;
    fileLabel_->setText(trCount("%1  (%2 row)", "%1  (%2 rows)", rowCount_)
                            .arg(QFileInfo(path).fileName(), QString::number(rowCount_)));
    {
        // Unblocked, the toggle would run its handler while preset_ still belongs to the file
        // before.
        const QSignalBlocker block(header_);
        header_->setChecked(!firstRows_.isEmpty() && looksLikeHeader(firstRows_.first()));
    }
    preset_ = nullptr;
    QString rejectReason;
    // Sources are recognised by their header names, so a file without a header is read as generic.
    // A reject rule wins over a preset: preset_ stays null and the reason goes to the banner, but
    // the columns can still be mapped by hand.
    if (!firstRows_.isEmpty() && header_->isChecked()) {
        if (const RejectRule* rule = detectReject(firstRows_.first()))
            rejectReason = rule->message;
        else
            preset_ = detectPreset(firstRows_.first());
    }
    {
        const QSignalBlocker block(source_);
        // findData gives -1 for an id the combo does not hold; both that and "no preset" select
        // the generic entry.
        const int at = preset_ ? source_->findData(preset_->id) : 0;
        source_->setCurrentIndex(at < 0 ? 0 : at);
    }
    rebuildMappingCombos();
    applyPreset(true, rejectReason);
    rebuildPreview();
    onMappingChanged();
}

// Choosing a source rebuilds the mapping, so columns picked by hand are replaced, and a reject
// warning is taken down. The preview depends only on the rows and the header box and is left
// alone.
void CsvImportDialog::onSourceChanged() {
    preset_ = presetById(source_->currentData().toString());
    rebuildMappingCombos();
    applyPreset(false, QString());
    onMappingChanged();
}

// Lists the file's columns in each combo and guesses the six fields from the header. A field
// without a match goes back to the dash.
void CsvImportDialog::rebuildMappingCombos() {
    const QStringList head = headerRow();
    QStringList items{QStringLiteral("—")};
    // Runs to the widest row, not to the header's end: with 6 header cells and rows of 8, the last
    // two are offered as "col 7" and "col 8".
    for (int c = 0; c < widest_; ++c) {
        const QString cell = c < head.size() ? head.at(c).trimmed() : QString();
        items << (cell.isEmpty() ? QStringLiteral("col %1").arg(c + 1) : cell);
    }
    // A column serves one field, and the fields choose in order. With "Filled At, Symbol, Side,
    // Qty, Fill Price", TIME takes column 0; PRICE would match it too through "fill", but finds it
    // claimed and goes on to column 4.
    QSet<int> claimed;
    for (int i = 0; i < 6; ++i) {
        const QSignalBlocker block(mapping_[i]);
        mapping_[i]->clear();
        mapping_[i]->addItems(items);
        int pick = -1;
        // The leftmost free column wins; the order of the aliases within a field makes no
        // difference.
        for (int c = 0; c < head.size() && pick < 0; ++c) {
            if (claimed.contains(c))
                continue;
            const QString cell = head.at(c).trimmed().toLower();
            for (const QString& alias : fieldAliases().at(i))
                if (cell.contains(alias)) {
                    pick = c;
                    break;
                }
        }
        if (pick >= 0)
            claimed.insert(pick);
        mapping_[i]->setCurrentIndex(pick + 1);
    }
}

// Brings banner, mapping, date format and zone in line with preset_. `detected` only picks the
// banner's first word. It expects the combos to be filled already, so rebuildMappingCombos has to
// run before it.
void CsvImportDialog::applyPreset(bool detected, const QString& rejectReason) {
    if (!rejectReason.isEmpty()) {
        // The banner is rich text, so the message is escaped; a "<" in it would otherwise be read
        // as markup.
        banner_->setText(
            QStringLiteral("<span style=\"color:%1\">⚠ %2</span>").arg(kShort.name(), rejectReason.toHtmlEscaped()));
        banner_->show();
    } else {
        banner_->hide();
    }
    if (!preset_) {
        tzLabel_->hide();
        tz_->hide();
        source_->setToolTip(QString());
        dateFormat_->setEnabled(true);
        dateFormat_->setToolTip(QString());
        return;
    }
    const ImportPreset& p = *preset_;
    // Keeps more than the combos can show: the account and the fallback time column have no combo
    // and live only here.
    columns_ = resolveColumns(p, headerRow());
    // Must follow the order of kFieldNames, since picks[i] goes into mapping_[i].
    const int picks[6] = {columns_.time,     columns_.symbol, columns_.side,
                          columns_.quantity, columns_.price,  columns_.commission};
    for (int i = 0; i < 6; ++i) {
        const QSignalBlocker block(mapping_[i]);
        // A column the preset did not find is -1 and lands on the dash. So does one beyond the
        // file: column 7 needs index 8, which a combo with six columns and the dash does not have.
        mapping_[i]->setCurrentIndex(picks[i] + 1 < mapping_[i]->count() ? picks[i] + 1 : 0);
    }
    {
        const QSignalBlocker block(dateFormat_);
        dateFormat_->setCurrentIndex(0);
    }
    dateFormat_->setEnabled(false);
    dateFormat_->setToolTip(tr_("the source preset's own datetime formats apply — switch SOURCE to Generic CSV to pick "
                                "a format manually"));
    const bool chosen = p.timeZoneRule == TimeZoneRule::UserChosen;
    tzLabel_->setVisible(chosen);
    tz_->setVisible(chosen);
    if (chosen) {
        // The zone last chosen for this preset comes before the preset's own default.
        const QString stored = QSettings().value(tzSettingKey(p), p.defaultTimeZone).toString();
        const int at = tz_->findData(stored);
        const QSignalBlocker block(tz_);
        tz_->setCurrentIndex(at < 0 ? 0 : at);
    }
    source_->setToolTip(p.hint);
    // All the values go through one arg() call, which fills the places in a single pass; a "%1"
    // inside a label or hint is then left as text.
    banner_->setText(QStringLiteral("<span style=\"color:%1\">%2 <b>%3</b></span><span style=\"color:%4\"> — mapping, "
                                    "row filter and date format applied (override below). %5</span>")
                         .arg(kAccent.name(), detected ? tr_("Detected:") : tr_("Source:"), p.label.toHtmlEscaped(),
                              kTextMuted.name(), p.hint.toHtmlEscaped()));
    banner_->show();
}

void CsvImportDialog::rebuildPreview() {
    preview_->clear();
    const int columns = widest_;
    const int first = header_->isChecked() && !firstRows_.isEmpty() ? 1 : 0;
    // Never more than 20 data rows. With a header, 21 held rows less 1 give 20; without one, the
    // 21st is cut off by the clamp; an empty file gives 0.
    const int shown = std::clamp(int(firstRows_.size()) - first, 0, 20);
    preview_->setColumnCount(columns);
    preview_->setRowCount(shown);
    const QStringList head = headerRow();
    QStringList headings;
    for (int c = 0; c < columns; ++c) {
        const QString cell = c < head.size() ? head.at(c).trimmed() : QString();
        headings << (cell.isEmpty() ? QStringLiteral("col %1").arg(c + 1) : cell);
    }
    preview_->setHorizontalHeaderLabels(headings);
    for (int r = 0; r < shown; ++r) {
        const QStringList& row = firstRows_.at(first + r);
        // Short rows leave their last cells empty; no row is wider than widest_, which set the
        // column count. The table owns the items.
        for (int c = 0; c < row.size(); ++c)
            preview_->setItem(r, c, new QTableWidgetItem(row.at(c)));
    }
    preview_->resizeColumnsToContents();
}

QTimeZone CsvImportDialog::promptTimeZone() const { return zoneForId(tz_->currentData().toString()); }

qint64 CsvImportDialog::parseTime(const QString& text) const {
    return parseGenericTime(text, GenericDateFormat(dateFormat_->currentIndex()));
}

GenericColumns CsvImportDialog::genericColumns() const {
    GenericColumns c;
    c.time = chosenColumn(0);
    c.symbol = chosenColumn(1);
    c.side = chosenColumn(2);
    c.quantity = chosenColumn(3);
    c.price = chosenColumn(4);
    c.fee = chosenColumn(5);
    c.dateFormat = GenericDateFormat(dateFormat_->currentIndex());
    // In a file separated by semicolons the comma is free to be the decimal mark: "21450,25" is
    // one price there, while in a comma file it would be two cells.
    c.decimalComma = delimiter_ == QLatin1Char(';');
    return c;
}

// Starts from the preset's own map so that the columns without a combo survive, then lets the six
// combos override the rest. This is how a mapping changed by hand takes effect under a preset.
ColumnMap CsvImportDialog::chosenPresetColumns() const {
    ColumnMap map = columns_;
    map.time = chosenColumn(0);
    map.symbol = chosenColumn(1);
    map.side = chosenColumn(2);
    map.quantity = chosenColumn(3);
    map.price = chosenColumn(4);
    map.commission = chosenColumn(5);
    // A fallback equal to the time column could add nothing. If the preset reads time from column
    // 0 with column 3 behind it, and the trader maps TIME to 3, the fallback is dropped.
    if (map.timeFallback == map.time)
        map.timeFallback = -1;
    return map;
}

// A copy of the choices at this moment, which a worker can use without touching a widget. Both the
// preset's and the generic columns are filled in, whichever applies. firstRow = 1 steps over the
// header.
ExportFills::Reading CsvImportDialog::reading() const {
    ExportFills::Reading r;
    r.preset = preset_;
    r.columns = chosenPresetColumns();
    r.zone = promptTimeZone();
    r.generic = genericColumns();
    r.firstRow = header_->isChecked() ? 1 : 0;
    return r;
}

ParsedRows CsvImportDialog::parseAll() const {
    ExportFills fills(path_, reading());
    ParsedRows all;
    QList<TradeStore::ImportedFill> window;
    for (auto p = fills.next(&window); p != ExportFills::Pull::End && p != ExportFills::Pull::Failed;
         p = fills.next(&window)) {
        // The reader starts over, so what was collected so far would come a second time.
        if (p == ExportFills::Pull::Restart)
            all.fills.clear();
        all.fills.append(std::move(window));
    }
    // Set aside because the next line replaces the whole struct with the reader's counts, fills
    // included.
    QList<TradeStore::ImportedFill> kept = std::move(all.fills);
    all = fills.counts();
    all.fills = std::move(kept);
    return all;
}

// The generation moves on before anything is decided, so a running analysis is disowned even when
// no new one follows. During a load it stops there; applyLoadedFile calls again at its end.
void CsvImportDialog::onMappingChanged() {
    ++analysisGeneration_;
    analysing_ = false;
    if (loading_)
        return;
    // Clearing the counts matters as much as disabling the button: onImport also refuses when no
    // fill was accepted.
    const auto nothingToImport = [this](const QString& why, const QColor& colour) {
        setStatus(why, colour);
        import_->setEnabled(false);
        lastCounts_ = ParsedRows();
        importable_ = false;
        emit settled();
    };
    if (rowCount_ == 0)
        nothingToImport(tr_("choose a file to import"), kTextMuted);
    else if (chosenColumn(0) < 0 || chosenColumn(1) < 0 || chosenColumn(3) < 0 || chosenColumn(4) < 0)
        nothingToImport(tr_("map the TIME, SYMBOL, QTY and PRICE columns to continue (SIDE falls back to the qty "
                            "sign; FEE is optional)"),
                        kWarning);
    else
        startAnalysis();
}

// Works out on a worker what booking would do: fills the journal already holds are dropped, the
// rest go through a FIFO tally, and showAnalysis puts the outcome into words. Nothing is written
// to the journal.
void CsvImportDialog::startAnalysis() {
    const quint64 generation = analysisGeneration_;
    analysing_ = true;
    import_->setEnabled(false);
    setStatus(tr_("reading the rows…"), kTextMuted);
    // Everything the worker reads is a copy: the choices, the keys already booked. The file is
    // read again as it is summed up, a window of fills at a time.
    auto fills = std::make_shared<ExportFills>(path_, reading());
    const QString source = importSource();
    // Known keys live in two places: those the journal file does not hold yet, copied here on the
    // window's thread, and those in the file, which the worker looks up itself. Leaving out either
    // would count booked fills as new.
    const QSet<TradeStore::ImportKeyId> unfiled = store_.keysNotInFileSnapshot();
    const QString journalPath = store_.database().dbPath();
    // The positions the journal holds open, which the file's fills net against when booked.
    QHash<QString, qint64> held;
    // Only trips with an empty scope are taken. With such a position held long 2, a file that
    // begins by selling 2 closes it rather than opening a short.
    for (auto it = store_.openTrips().cbegin(); it != store_.openTrips().cend(); ++it)
        if (it->scope.isEmpty())
            held.insert(it.key(), it->posQty);
    struct Result {
        ParsedRows parsed;
        int dropped = 0;
        FifoPreview sim;
        QString error;
    };
    auto result = std::make_shared<Result>();
    QThread* worker = QThread::create([=] {
        // The keys of the closed history are in the file, read here on a connection of its own.
        ImportKeyLookup filed(journalPath);
        // A journal that cannot be read (another program holding it locked) would count every
        // fill as new: the preview would promise trips the journal already has.
        const auto unreadable = [&] {
            if (filed.unreadable().isEmpty())
                return false;
            result->error = QStringLiteral("journal.db could not be read (%1), so the fills it already holds cannot "
                                           "be told apart; nothing was weighed. Try again once it is free")
                                .arg(filed.unreadable());
            return true;
        };
        // The set in memory is asked first, so a key found there costs no lookup in the file.
        const auto booked = [&](const QString& key) {
            return unfiled.contains(TradeStore::importKeyId(source, key)) || filed.has(source, key);
        };
        FifoTally tally(held, QStringLiteral("IMPORT"));
        // A key repeated within the file is the same fill told twice, at its one time: the
        // keys of the time being read are what is remembered.
        QSet<QString> seenAtTime;
        qint64 seenTime = 0;
        QList<TradeStore::ImportedFill> window;
        for (;;) {
            const ExportFills::Pull p = fills->next(&window);
            if (p == ExportFills::Pull::End)
                break;
            if (p == ExportFills::Pull::Failed) {
                result->error = fills->error();
                break;
            }
            // The fills come again from the beginning, so the tally, the remembered keys and the
            // dropped count all start from nothing; otherwise each fill would be weighed twice.
            if (p == ExportFills::Pull::Restart) {
                tally.clear();
                seenAtTime.clear();
                result->dropped = 0;
                continue;
            }
            // Checked for each window before its keys are looked up, so a long file is given up
            // early.
            if (unreadable())
                break;
            for (const TradeStore::ImportedFill& f : std::as_const(window)) {
                // Keeps the memory small in a long file. With A at 1000, A again at 1000 and B at
                // 2000, the second A is dropped as a repeat; at 2000 the set is emptied and starts
                // again with B.
                if (f.timeMs != seenTime) {
                    seenAtTime.clear();
                    seenTime = f.timeMs;
                }
                // A fill without a key cannot be told apart from another, so it is never dropped
                // here, even if two look the same.
                if (!f.importKey.isEmpty() && (seenAtTime.contains(f.importKey) || booked(f.importKey))) {
                    ++result->dropped;
                    continue;
                }
                seenAtTime.insert(f.importKey);
                tally.add(f);
            }
        }
        // A lookup in the last window may have failed after that window's check. An error already
        // noted is kept.
        if (result->error.isEmpty())
            unreadable();
        result->parsed = fills->counts();
        result->sim = tally.preview();
    });
    worker->setObjectName(QStringLiteral("journal-csv-parse"));
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, generation, result] {
        // The choices have changed since this worker started. analysing_ may already belong to its
        // successor, so it is not cleared.
        if (generation != analysisGeneration_)
            return;
        analysing_ = false;
        if (!result->error.isEmpty()) {
            setStatus(result->error, kError);
            lastCounts_ = ParsedRows();
            importable_ = false;
            import_->setEnabled(false);
            emit settled();
            return;
        }
        showAnalysis(result->parsed, result->dropped, result->sim);
    });
    worker->start();
}

void CsvImportDialog::showAnalysis(const ParsedRows& parsed, int dropped, const FifoPreview& sim) {
    lastCounts_ = parsed;
    QStringList parts;
    const int n = parsed.accepted;
    // All four signs are needed: at least 8 fills, fewer than two distinct sides, no round trip
    // and a position left open. Forty fills all read as BUY are warned about; five are not, since
    // a few fills on one side can simply be an entry.
    if (n >= 8 && parsed.distinctSides < 2 && sim.roundTrips == 0 && sim.neverFlat > 0) {
        const QString side = parsed.firstSide.isEmpty() ? QStringLiteral("?") : parsed.firstSide;
        const QString words = parsed.sideWords.isEmpty()
                                  ? tr_("(blank)")
                                  : QStringLiteral("'%1'").arg(parsed.sideWords.join(QStringLiteral("', '")));
        const char* const oneSidedText = "⚠ ALL %1 fills read as %2 — the Buy/Sell column may not be recognized, so "
                                     "nothing pairs into a trade. Raw side values we read: %3. Check the SIDE mapping.";
        // One text serves as singular and plural because n is at least 8 here. arg(n) fills %1,
        // and the second call fills %2 and %3.
        parts << trCount(oneSidedText, oneSidedText, n).arg(n).arg(sideWord(side), words);
    }
    parts << trCountArg("%1 fill parsed", "%1 fills parsed", n);
    // The platform's locale wrote 02/01 for the second of January, and a 13th proved it.
    if (parsed.dayFirst)
        parts << tr_("dates read day first, as the file writes them");
    if (parsed.filtered > 0)
        parts << trCountArg("%1 non-fill row filtered", "%1 non-fill rows filtered", parsed.filtered);
    if (dropped > 0)
        parts << trCountArg("%1 already imported — skipped", "%1 already imported — skipped", dropped);
    // The warning is for new fills that form nothing. When all 12 of 12 fills are already
    // imported, the plain "0 round trips" is shown instead.
    if (n - dropped > 0 && sim.roundTrips == 0)
        parts << tr_("→ 0 round trips ⚠ (nothing will show)");
    else
        parts << trCountArg("→ %1 round trip", "→ %1 round trips", sim.roundTrips);
    if (sim.neverFlat > 0)
        parts << trCountArg("%1 position never flattens — kept open in the journal until a later export closes it",
                            "%1 positions never flatten — kept open in the journal until a later export closes them",
                            sim.neverFlat);
    if (parsed.bad > 0) {
        QString bad = trCountArg("%1 row skipped", "%1 rows skipped", parsed.bad);
        // Each row is named, so the fill a trip lacks can be found in the file and mended.
        if (!parsed.unreadableRows.isEmpty())
            bad += tr_(" (a fill that could not be read in row %1)").arg(rowNumbers(parsed.unreadableRows));
        if (!parsed.fractionalRows.isEmpty())
            bad += tr_(" (a fractional quantity in row %1 — never rounded)").arg(rowNumbers(parsed.fractionalRows));
        if (!parsed.shortenedIdRows.isEmpty())
            bad += tr_(" (an execution id a spreadsheet shortened to %1 in row %2 — export the file again from the "
                       "platform)")
                       .arg(parsed.firstShortenedId, rowNumbers(parsed.shortenedIdRows));
        parts << bad;
    }
    if (parsed.multiplierMismatches > 0)
        parts << trCountArg(
            "⚠ %1 row: source multiplier ≠ the built-in contract table — check the prices in the preview",
            "⚠ %1 rows: source multiplier ≠ the built-in contract table — check the prices in the preview",
            parsed.multiplierMismatches);
    // preset_ is asked first because columns_ keeps the last preset's map after a switch to
    // generic, and its account column would then be out of date.
    if (preset_ && columns_.account >= 0)
        parts << tr_("account labels from the file, \"Imported\" tag");
    else
        parts << tr_("imported under account IMPORT with an \"Imported\" tag");
    // New fills alone are not enough: a file that only opens positions keeps the button off. The
    // verdict is kept in importable_ so that a failed load or a refused batch can restore the
    // button.
    const bool importable = sim.roundTrips >= 1;
    importable_ = importable;
    setStatus(parts.join(QStringLiteral("  ·  ")), importable ? kTextMuted : kWarning);
    import_->setEnabled(importable && !booking());
    emit settled();
}

void CsvImportDialog::onImport() {
    if (busy() || lastCounts_.accepted == 0)
        return;
    // The summary was worked out on the file as it was read: a file changed since is read
    // again, and shown, before anything of it is booked.
    const QFileInfo now(path_);
    if (now.size() != fileSize_ || now.lastModified().toMSecsSinceEpoch() != fileTime_) {
        loadFile(path_);
        // Set after loadFile, which writes its own "reading…" line and would overwrite this one.
        setStatus(tr_("%1 changed since it was read — reading it again…").arg(now.fileName()), kWarning);
        return;
    }
    // The fills are read and booked on a worker; the window keeps turning and shows how far it is.
    import_->setEnabled(false);
    setStatus(trCountArg("booking %1 fill…", "booking %1 fills…", lastCounts_.accepted), kTextMuted);
    // A new reader, since the one from the analysis has run to its end.
    auto fills = std::make_shared<ExportFills>(path_, reading());
    // The accepted count includes fills that are already in the journal; the analysis counts those
    // separately as dropped.
    fills->setExpected(lastCounts_.accepted);
    // The outcome comes through onBooked in either case: when the store has to book in place,
    // BackgroundImport queues `finished`, so it still arrives after this method has returned.
    booking_->start(std::move(fills), QStringLiteral("IMPORT"), QStringLiteral("Imported"), importSource());
}

void CsvImportDialog::onBookingProgress(int done, int total) {
    // The noun agrees with the total ("1 of 2 fills"); both numbers stay figures in every form.
    setStatus(trCount("booking… %1 of %2 fill", "booking… %1 of %2 fills", total)
                  .arg(QString::number(done), QString::number(total)),
              kTextMuted);
}

void CsvImportDialog::reject() {
    // Closing while the fills are booked stops the batch: nothing of it is kept.
    if (booking_->running()) {
        // Only a request. The dialog stays open until onBooked hears how the batch ended, and if
        // the commit came first, it reports a finished import as usual.
        booking_->cancel();
        setStatus(tr_("cancelling…"), kWarning);
        return;
    }
    QDialog::reject();
}

void CsvImportDialog::onBooked(const TradeStore::ImportSummary& counts) {
    if (!counts.ok) {
        // booking() is already false here, because BackgroundImport lets go of its worker before
        // it emits `finished`.
        import_->setEnabled(importable_ && !booking());
        // A refused batch changed nothing; the dialog stays open with the file loaded.
        setStatus(tr_("Nothing was imported — %1 Your journal is untouched.").arg(counts.error), kError);
        // Sent for a refused batch too, so a listener has to look at counts.ok before it relies on
        // the numbers.
        emit booked(counts);
        return;
    }
    QString title = tr_("Import complete");
    QString body = tr_("%1 · %2 · %3 · %4.")
                       .arg(trCountArg("%1 fill imported", "%1 fills imported", counts.imported),
                            trCountArg("%1 duplicate skipped", "%1 duplicates skipped", counts.duplicates),
                            trCountArg("%1 round trip formed", "%1 round trips formed", counts.roundTrips),
                            trCountArg("%1 open position", "%1 open positions", counts.openPositions));
    // Asks for imported fills as well: a file made up only of duplicates forms no trips either,
    // but says nothing about the SIDE column.
    if (counts.imported > 0 && counts.roundTrips == 0) {
        title = tr_("Import finished — but nothing to show");
        body +=
            QStringLiteral("\n\n⚠ No round trips formed, so nothing will show in the blotter. This usually means "
                           "the Buy/Sell (side) column wasn't recognized, so every fill read as the same direction "
                           "and the position never returned to flat. Re-check the SIDE mapping in the preview, then "
                           "re-import.");
    } else if (counts.openPositions > 0) {
        body += QStringLiteral("\n\n") +
                trCountArg("Note: %1 position never flattens in this file and is kept open in the journal until a "
                           "later export closes it.",
                           "Note: %1 positions never flatten in this file and are kept open in the journal until a "
                           "later export closes them.",
                           counts.openPositions);
    }
    // The message comes before the signal and accept(), while the dialog is still open to be its
    // parent.
    if (alertSink())
        alertSink()(this, title, body);
    else
        prompt::alert(this, title, body);
    emit booked(counts);
    accept();
}

// True from the worker's start until its result is taken into the store. A batch booked in place
// has no worker and never shows here.
bool CsvImportDialog::booking() const { return booking_ && booking_->running(); }

} // namespace quorvane
