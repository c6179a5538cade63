// The watched import folder; see WatchedFolderImport.h.
#include "journal/import/WatchedFolderImport.h"

#include "core/Logging.h"
#include "journal/import/BackgroundImport.h"
#include "journal/import/journal_import.h"
#include "market/WallClockZone.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace quorvane {

namespace {

constexpr char kFolderKey[] = "journal/watchedImportFolder";

std::string wfStd(const QString& s) { return s.toStdString(); }

} // namespace

WatchedFolderImport::WatchedFolderImport(TradeStore& store, QObject* parent)
    : QObject(parent), store_(store), booking_(new BackgroundImport(store, this)),
      watcher_(new QFileSystemWatcher(this)), debounce_(new QTimer(this)) {
    connect(booking_, &BackgroundImport::finished, this, [this](const TradeStore::ImportSummary& counts) {
        currentResult_.counts = counts;
        if (!counts.ok)
            currentResult_.error = counts.error;
        report(current_, currentResult_);
        working_ = false;
        next();
    });
    debounce_->setSingleShot(true);
    debounce_->setInterval(kDebounceMs);
    connect(debounce_, &QTimer::timeout, this, &WatchedFolderImport::scanNow);
    // A burst of saves leads to one scan after the last of them.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) {
        if (!folder_.isEmpty())
            debounce_->start();
    });
}

WatchedFolderImport::~WatchedFolderImport() = default;

WatchedFolderImport* WatchedFolderImport::instance() {
    static WatchedFolderImport* importer = new WatchedFolderImport(TradeStore::instance());
    return importer;
}

void WatchedFolderImport::loadPersisted() {
    const QString stored = QSettings().value(QLatin1String(kFolderKey)).toString();
    if (stored.isEmpty())
        return;
    folder_ = stored;
    rewatch();
    debounce_->start();
}

void WatchedFolderImport::setFolder(const QString& path) {
    const QString folder = path.trimmed();
    if (folder == folder_)
        return;
    folder_ = folder;
    seen_.clear();
    queue_.clear();
    QSettings().setValue(QLatin1String(kFolderKey), folder_);
    rewatch();
    emit folderChanged(folder_);
    if (!folder_.isEmpty())
        debounce_->start();
    else
        debounce_->stop();
}

void WatchedFolderImport::rewatch() {
    const QStringList dirs = watcher_->directories();
    if (!dirs.isEmpty())
        watcher_->removePaths(dirs);
    if (!folder_.isEmpty() && QFileInfo(folder_).isDir())
        watcher_->addPath(folder_);
}

bool WatchedFolderImport::scanPending() const { return debounce_->isActive() || working_ || !queue_.isEmpty(); }

void WatchedFolderImport::scanNow() {
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) {
        next();
        return;
    }
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString lower = info.fileName().toLower();
        if (!lower.endsWith(QLatin1String(".csv")) && !lower.endsWith(QLatin1String(".txt")))
            continue;
        const QString path = info.absoluteFilePath();
        const QPair<qint64, qint64> stamp(info.size(), info.lastModified().toMSecsSinceEpoch());
        if (seen_.value(path, {-1, -1}) == stamp ||
            std::any_of(queue_.cbegin(), queue_.cend(), [&](const auto& q) { return q.first == path; }))
            continue;
        // Whatever the outcome: a file that is not an export is not read again until it changes.
        seen_.insert(path, stamp);
        queue_.append({path, stamp});
    }
    next();
}

void WatchedFolderImport::next() {
    if (working_)
        return;
    if (queue_.isEmpty()) {
        emit scanFinished();
        return;
    }
    working_ = true;
    const QString path = queue_.takeFirst().first;
    auto prepared = std::make_shared<PreparedFile>();
    QThread* reader = QThread::create([path, prepared] { *prepared = prepareFile(path); });
    reader->setObjectName(QStringLiteral("journal-folder-read"));
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    connect(reader, &QThread::finished, this, [this, path, prepared] {
        current_ = QFileInfo(path).fileName();
        currentResult_ = prepared->result;
        if (prepared->fills.isEmpty() || !booking_->start(std::move(prepared->fills), QStringLiteral("IMPORT"),
                                                          QStringLiteral("Imported"), prepared->result.presetId)) {
            report(current_, currentResult_);
            working_ = false;
            next();
        }
    });
    reader->start();
}

void WatchedFolderImport::report(const QString& fileName, const FileResult& r) {
    if (r.counts.imported > 0) {
        logFormatted(LogLevel::Info, "Watched-folder import: {} — {} fill(s), {} trip(s), {} dup(s)", wfStd(fileName),
                     r.counts.imported, r.counts.roundTrips, r.counts.duplicates);
        emit filesImported(r.counts.imported, r.counts.roundTrips, r.counts.duplicates, fileName);
    } else if (r.recognized && !r.error.isEmpty()) {
        logFormatted(LogLevel::Warn, "Watched-folder import: {} ({}) not imported — {}", wfStd(fileName),
                     wfStd(r.presetId), wfStd(r.error));
        emit importFailed(fileName, r.error);
    }
}

WatchedFolderImport::FileResult WatchedFolderImport::importFile(const QString& path) {
    PreparedFile prepared = prepareFile(path);
    FileResult out = prepared.result;
    if (prepared.fills.isEmpty())
        return out;
    out.counts = store_.importFills(std::move(prepared.fills), QStringLiteral("IMPORT"), QStringLiteral("Imported"),
                                    out.presetId);
    if (!out.counts.ok)
        out.error = out.counts.error;
    return out;
}

WatchedFolderImport::PreparedFile WatchedFolderImport::prepareFile(const QString& path) {
    using namespace journal_import;
    PreparedFile prepared;
    FileResult& out = prepared.result;
    QString text;
    QString why;
    bool refusedText = false;
    if (!readExportText(path, &text, &why, &refusedText)) {
        // Bytes that are no export's text are said, with the row that holds them.
        if (refusedText) {
            out.recognized = true;
            out.error = why;
        }
        return prepared;
    }
    if (text.trimmed().isEmpty())
        return prepared;
    // The rows are parsed as they are split: a large export is held as its text and its
    // fills, never as a list of rows besides.
    const QChar delimiter = detectDelimiter(text);
    CsvRowSplitter split(text, delimiter);
    QStringList header;
    if (!split.next(&header) || !looksLikeHeader(header) || detectReject(header))
        return prepared;
    const ImportPreset* preset = detectPreset(header);
    if (!preset)
        return prepared;
    out.recognized = true;
    out.presetId = preset->id;
    // The zone the trader chose for this platform in the import dialog, else the preset's own.
    const QString zoneId =
        QSettings().value(QStringLiteral("journal/importTz/%1").arg(preset->id), preset->defaultTimeZone).toString();
    PresetRowParser parser(*preset, resolveColumns(*preset, header), zoneForId(zoneId), delimiter == QLatin1Char(';'));
    parser.reserve(text.count(QLatin1Char('\n')));
    QStringList row;
    for (int r = 1; split.next(&row); ++r)
        parser.add(row, r);
    text = QString();
    ParsedRows parsed = parser.finish();
    if (parsed.fills.isEmpty()) {
        if (parsed.bad > 0)
            out.error = parsed.fractionalRows.isEmpty()
                            ? QStringLiteral("none of its %1 fill row(s) could be read.").arg(parsed.bad)
                            : QStringLiteral("none of its %1 fill row(s) could be read (%2 with a fractional "
                                             "quantity).")
                                  .arg(parsed.bad)
                                  .arg(parsed.fractionalRows.size());
        return prepared;
    }
    prepared.fills = std::move(parsed.fills);
    return prepared;
}

} // namespace quorvane
