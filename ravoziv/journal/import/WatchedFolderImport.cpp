// The watched import folder; see WatchedFolderImport.h.
#include "journal/import/WatchedFolderImport.h"

#include "core/Logging.h"
#include "journal/import/journal_import.h"
#include "market/WallClockZone.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QTimer>

namespace quorvane {

namespace {

constexpr char kFolderKey[] = "journal/watchedImportFolder";

std::string wfStd(const QString& s) { return s.toStdString(); }

} // namespace

WatchedFolderImport::WatchedFolderImport(TradeStore& store, QObject* parent)
    : QObject(parent), store_(store), watcher_(new QFileSystemWatcher(this)), debounce_(new QTimer(this)) {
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

bool WatchedFolderImport::scanPending() const { return debounce_->isActive(); }

void WatchedFolderImport::scanNow() {
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir())
        return;
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString lower = info.fileName().toLower();
        if (!lower.endsWith(QLatin1String(".csv")) && !lower.endsWith(QLatin1String(".txt")))
            continue;
        const QString path = info.absoluteFilePath();
        const QPair<qint64, qint64> stamp(info.size(), info.lastModified().toMSecsSinceEpoch());
        if (seen_.value(path, {-1, -1}) == stamp)
            continue;
        const FileResult r = importFile(path);
        // Whatever the outcome: a file that is not an export is not read again until it changes.
        seen_.insert(path, stamp);
        if (r.counts.imported > 0) {
            logFormatted(LogLevel::Info, "Watched-folder import: {} — {} fill(s), {} trip(s), {} dup(s)",
                         wfStd(info.fileName()), r.counts.imported, r.counts.roundTrips, r.counts.duplicates);
            emit filesImported(r.counts.imported, r.counts.roundTrips, r.counts.duplicates, info.fileName());
        } else if (r.recognized && !r.error.isEmpty()) {
            logFormatted(LogLevel::Warn, "Watched-folder import: {} ({}) not imported — {}", wfStd(info.fileName()),
                         wfStd(r.presetId), wfStd(r.error));
            emit importFailed(info.fileName(), r.error);
        }
    }
}

WatchedFolderImport::FileResult WatchedFolderImport::importFile(const QString& path) {
    using namespace journal_import;
    FileResult out;
    QString text;
    if (!readExportText(path, &text, nullptr) || text.trimmed().isEmpty())
        return out;
    const QChar delimiter = detectDelimiter(text);
    const CsvRows rows = parseCsvText(text, delimiter);
    if (rows.isEmpty() || !looksLikeHeader(rows.first()) || detectReject(rows.first()))
        return out;
    const ImportPreset* preset = detectPreset(rows.first());
    if (!preset)
        return out;
    out.recognized = true;
    out.presetId = preset->id;
    // The zone the trader chose for this platform in the import dialog, else the preset's own.
    const QString zoneId = QSettings()
                               .value(QStringLiteral("journal/importTz/%1").arg(preset->id), preset->defaultTimeZone)
                               .toString();
    const ParsedRows parsed = parsePresetRows(rows, 1, *preset, resolveColumns(*preset, rows.first()),
                                              zoneForId(zoneId), delimiter == QLatin1Char(';'));
    if (parsed.fills.isEmpty()) {
        if (parsed.bad > 0)
            out.error = parsed.fractionalRows.isEmpty()
                            ? QStringLiteral("none of its %1 fill row(s) could be read.").arg(parsed.bad)
                            : QStringLiteral("none of its %1 fill row(s) could be read (%2 with a fractional "
                                             "quantity).")
                                  .arg(parsed.bad)
                                  .arg(parsed.fractionalRows.size());
        return out;
    }
    out.counts = store_.importFills(parsed.fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), preset->id);
    if (!out.counts.ok)
        out.error = out.counts.error;
    return out;
}

} // namespace quorvane
