// The watched import folder; see WatchedFolderImport.h.
#include "journal/import/WatchedFolderImport.h"

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/import/BackgroundImport.h"
#include "journal/import/ExportFills.h"
#include "journal/import/journal_import.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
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

// Why a recognised file booked nothing: none of its fill rows could be read.
QString unreadRows(const journal_import::ParsedRows& counts) {
    if (counts.accepted > 0 || counts.bad == 0)
        return QString();
    if (counts.shortenedIds > 0)
        return tr_("its execution ids were shortened by a spreadsheet (row %1 reads %2) — save the export again "
                   "from the platform, not from the spreadsheet.")
            .arg(counts.shortenedIdRows.value(0))
            .arg(counts.firstShortenedId);
    return counts.fractional == 0
               ? trCountArg("its %1 fill row could not be read.", "none of its %1 fill rows could be read.", counts.bad)
               : trCount("its %1 fill row could not be read (%2 with a fractional quantity).",
                         "none of its %1 fill rows could be read (%2 with a fractional quantity).", counts.bad)
                     .arg(counts.bad)
                     .arg(counts.fractional);
}

// The rows of a file that booked fills and left some rows out; empty when it left none.
QString leftOutRows(const journal_import::ParsedRows& counts) {
    if (counts.accepted == 0 || counts.bad == 0)
        return QString();
    const QList<int> rows = journal_import::refusedRows(counts);
    const QString named = journal_import::rowNumbers(rows) +
                          (counts.bad > rows.size() ? QStringLiteral(", …") : QString());
    return tr_("a fill that could not be read was left out (row %1).").arg(named);
}

QString parentOf(const QString& folder) { return QFileInfo(QDir::cleanPath(folder)).absolutePath(); }

// Why the chosen folder cannot be scanned; empty when it can.
QString folderProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return tr_("the folder is gone (moved, renamed or its drive not connected); imports resume once it is back.");
    if (!info.isReadable() || !info.isExecutable())
        return tr_("the folder cannot be read (check its permissions); imports resume once it can be.");
    return QString();
}

} // namespace

WatchedFolderImport::WatchedFolderImport(TradeStore& store, QObject* parent)
    : QObject(parent), store_(store), booking_(new BackgroundImport(store, this)),
      debounce_(new QTimer(this)), recheck_(new QTimer(this)) {
    connect(booking_, &BackgroundImport::finished, this, [this](const TradeStore::ImportSummary& counts) {
        currentResult_.counts = counts;
        if (!counts.ok)
            currentResult_.error = counts.error;
        else if (currentFills_) {
            currentResult_.error = unreadRows(currentFills_->counts());
            currentResult_.leftOut = leftOutRows(currentFills_->counts());
        }
        if (currentFills_ && currentFills_->counts().shortenedIds > 0)
            logFormatted(LogLevel::Warn,
                         "Watched-folder import: {} — {} row(s) left out, their execution ids shortened by a "
                         "spreadsheet (row {} reads {})",
                         wfStd(current_), currentFills_->counts().shortenedIds,
                         currentFills_->counts().shortenedIdRows.value(0),
                         wfStd(currentFills_->counts().firstShortenedId));
        if (currentFills_ && currentFills_->lastRowCut())
            logFormatted(LogLevel::Info,
                         "Watched-folder import: {} ends in a row cut short — read again once the file is written",
                         wfStd(current_));
        currentFills_.reset();
        report(current_, currentResult_);
        working_ = false;
        next();
    });
    debounce_->setSingleShot(true);
    debounce_->setInterval(kDebounceMs);
    connect(debounce_, &QTimer::timeout, this, &WatchedFolderImport::scanNow);
    recheck_->setInterval(kRecheckMs);
    connect(recheck_, &QTimer::timeout, this, &WatchedFolderImport::scanNow);
}

WatchedFolderImport::~WatchedFolderImport() = default;

WatchedFolderImport* WatchedFolderImport::instance() {
    static WatchedFolderImport* importer = new WatchedFolderImport(TradeStore::instance());
    return importer;
}

void WatchedFolderImport::loadPersisted() {
    const QString stored = livesettings::value(QLatin1String(kFolderKey)).toString();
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
    unavailable_ = false;
    recheck_->stop();
    QSettings().setValue(QLatin1String(kFolderKey), folder_);
    rewatch();
    emit folderChanged(folder_);
    if (!folder_.isEmpty())
        debounce_->start();
    else
        debounce_->stop();
}

// The watcher exists only while there is a folder to watch: it holds a descriptor that the
// window thread's event loop polls on every turn, tens of times a second, and most traders never
// choose a folder.
void WatchedFolderImport::rewatch() {
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) {
        delete watcher_;
        watcher_ = nullptr;
        return;
    }
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        // A burst of saves leads to one scan after the last of them. The folder tells of files
        // that come and go; a file that its platform goes on writing after the scan found it is
        // told only by the file's own watch.
        const auto changed = [this](const QString&) {
            if (!folder_.isEmpty())
                debounce_->start();
        };
        // The folder's own watch follows it when it is renamed away and tells nothing; its
        // parent tells of the folder's name coming and going. Other changes there are none of
        // the folder's business.
        const auto parentChanged = [this](const QString& path) {
            if (folder_.isEmpty())
                return;
            if (path != parentOf(folder_) || folderProblem(folder_).isEmpty() == unavailable_)
                debounce_->start();
        };
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, parentChanged);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    }
    const QStringList held = watcher_->directories() + watcher_->files();
    if (!held.isEmpty())
        watcher_->removePaths(held);
    watcher_->addPath(folder_);
    if (const QString parent = parentOf(folder_); parent != folder_ && QFileInfo(parent).isDir())
        watcher_->addPath(parent);
}

bool WatchedFolderImport::scanPending() const { return debounce_->isActive() || working_ || !queue_.isEmpty(); }

void WatchedFolderImport::scanNow() {
    if (folder_.isEmpty()) {
        next();
        return;
    }
    // A folder that went away is said once, not on every look; the watch it held went with it.
    if (const QString why = folderProblem(folder_); !why.isEmpty()) {
        if (!unavailable_) {
            unavailable_ = true;
            logFormatted(LogLevel::Warn, "Watched-folder import: {} cannot be read — {}",
                         wfStd(QDir::toNativeSeparators(folder_)), wfStd(why));
            emit folderUnavailable(folder_, why);
        }
        recheck_->start();
        next();
        return;
    }
    // A folder back at its path may be another one than the watch still names: watch it anew.
    const bool back = unavailable_;
    if (back) {
        unavailable_ = false;
        recheck_->stop();
        logFormatted(LogLevel::Info, "Watched-folder import: {} can be read again — watching it",
                     wfStd(QDir::toNativeSeparators(folder_)));
    }
    if (back || !watcher_ || !watcher_->directories().contains(folder_) ||
        !watcher_->directories().contains(parentOf(folder_)))
        rewatch();
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    const QStringList watchedFiles = watcher_ ? watcher_->files() : QStringList();
    const QSet<QString> watched(watchedFiles.cbegin(), watchedFiles.cend());
    for (const QFileInfo& info : files) {
        const QString lower = info.fileName().toLower();
        if (!lower.endsWith(QLatin1String(".csv")) && !lower.endsWith(QLatin1String(".txt")))
            continue;
        const QString path = info.absoluteFilePath();
        // The watch goes with the file: a removed file leaves the watcher's list by itself.
        if (watcher_ && !watched.contains(path))
            watcher_->addPath(path);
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
    // The reader tells what the file is (its encoding, a refusal, its preset); the booking then
    // reads its rows as it books them, so a file of any length is never held whole.
    struct Opened {
        std::shared_ptr<ExportFills> fills;
        ExportFills::Recognition recognition;
    };
    auto opened = std::make_shared<Opened>();
    QThread* reader =
        QThread::create([path, opened] { opened->fills = ExportFills::recognise(path, &opened->recognition); });
    reader->setObjectName(QStringLiteral("journal-folder-read"));
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    connect(reader, &QThread::finished, this, [this, path, opened] {
        current_ = QFileInfo(path).fileName();
        currentResult_ = FileResult();
        currentResult_.recognized = opened->recognition.recognized;
        currentResult_.presetId = opened->recognition.presetId;
        currentResult_.error = opened->recognition.error;
        currentFills_ = opened->fills;
        if (!currentFills_ || !booking_->start(currentFills_, QStringLiteral("IMPORT"), QStringLiteral("Imported"),
                                               currentResult_.presetId)) {
            currentFills_.reset();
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
        // Said with what the file booked: a file read again books nothing and says nothing.
        if (!r.leftOut.isEmpty()) {
            logFormatted(LogLevel::Warn, "Watched-folder import: {} — {}", wfStd(fileName), wfStd(r.leftOut));
            emit rowsLeftOut(fileName, r.leftOut);
        }
    } else if (r.recognized && !r.error.isEmpty()) {
        logFormatted(LogLevel::Warn, "Watched-folder import: {} ({}) not imported — {}", wfStd(fileName),
                     wfStd(r.presetId), wfStd(r.error));
        emit importFailed(fileName, r.error);
    }
}

WatchedFolderImport::FileResult WatchedFolderImport::importFile(const QString& path) {
    FileResult out;
    ExportFills::Recognition recognition;
    const std::unique_ptr<ExportFills> fills = ExportFills::recognise(path, &recognition);
    out.recognized = recognition.recognized;
    out.presetId = recognition.presetId;
    out.error = recognition.error;
    if (!fills)
        return out;
    out.counts = store_.importFills(*fills, QStringLiteral("IMPORT"), QStringLiteral("Imported"), out.presetId);
    out.error = out.counts.ok ? unreadRows(fills->counts()) : out.counts.error;
    if (out.counts.ok)
        out.leftOut = leftOutRows(fills->counts());
    return out;
}

WatchedFolderImport::PreparedFile WatchedFolderImport::prepareFile(const QString& path) {
    PreparedFile prepared;
    ExportFills::Recognition recognition;
    const std::unique_ptr<ExportFills> fills = ExportFills::recognise(path, &recognition);
    prepared.result.recognized = recognition.recognized;
    prepared.result.presetId = recognition.presetId;
    prepared.result.error = recognition.error;
    if (!fills)
        return prepared;
    QList<TradeStore::ImportedFill> window;
    for (ExportFills::Pull p = fills->next(&window); p != ExportFills::Pull::End; p = fills->next(&window)) {
        if (p == ExportFills::Pull::Failed) {
            prepared.result.error = fills->error();
            prepared.fills.clear();
            return prepared;
        }
        if (p == ExportFills::Pull::Restart)
            prepared.fills.clear();
        prepared.fills.append(std::move(window));
    }
    if (prepared.fills.isEmpty())
        prepared.result.error = unreadRows(fills->counts());
    return prepared;
}

} // namespace quorvane
