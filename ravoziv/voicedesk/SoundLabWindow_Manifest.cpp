// The sound lab's import of a sound-pack manifest: every proposed mapping is staged with what
// it writes and whether it can, the trader unchecks rows in a dialog, and the accepted ones are
// written with freshly measured gains before the engine reloads.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "core/prompt.h"
#include "voicedesk/SoundLabWindow.h"

namespace quorvane {

namespace {

// Turns a sound-pack manifest into settings in three steps: stage, choose, apply. stageManifest
// reads the JSON and sends each entry's path through smResolve to appendStaged, which judges the
// file and adds a row to `staged`. onImportManifestClicked lists those rows with the words of
// smStatus, copies the check marks back by row index and calls applyStaged. That measures a gain
// for each accepted row, writes file and gain, and reloads the engine. `packFolders` must be
// filled before the first row is staged, because appendStaged tests each file against it. Staging
// by itself writes no setting.
bool smIsOgg(const QString& path) { return path.endsWith(QLatin1String(".ogg"), Qt::CaseInsensitive); }

// A manifest's file value: absolute as it is; relative first under the library root when a
// file is there, else beside the manifest, whether or not a file is there.
QString smResolve(const QString& value, const QString& libraryRoot, const QString& manifestFolder) {
    // An empty value stays empty, otherwise it would be joined into the folder's own path and
    // listed under that folder's name. An absolute path is not judged here; appendStaged does
    // that.
    if (value.isEmpty() || QDir::isAbsolutePath(value))
        return value;
    if (!libraryRoot.isEmpty()) {
        // cleanPath folds ".." as text only: "cues/../a.wav" under "/pack/lib" becomes
        // "/pack/lib/a.wav". A value that climbs out of the folder still resolves, and is caught
        // later by smInsidePack.
        const QString inLibrary = QDir::cleanPath(QDir(libraryRoot).filePath(value));
        if (QFileInfo(inLibrary).isFile())
            return inLibrary;
    }
    // The path is returned even when no file is there, so that the row can show where the file was
    // expected.
    return QDir::cleanPath(QDir(manifestFolder).filePath(value));
}

bool smKnownKey(const QString& key) { return SoundEngine::eventForKey(key, nullptr); }

// A manifest is a small text; a larger file is not one, and must not be held whole.
constexpr qint64 kSmMaxManifestBytes = 4 * 1024 * 1024;

// The folder with its links resolved, or nothing when it does not exist.
void smAddPackFolder(QStringList* folders, const QString& folder) {
    // canonicalFilePath is empty for a path that does not exist, so a missing library folder adds
    // nothing to the list and lets no file in.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty() && QFileInfo(canonical).isDir())
        folders->append(canonical);
}

// Whether the file, its links resolved, lies inside one of the pack's folders.
bool smInsidePack(const QString& file, const QStringList& folders) {
    // The folders were stored with their links resolved, so the file must be resolved the same way
    // before the two can be compared as text.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    // The slash closes the folder's name: without it "/packs/a" would also accept
    // "/packs/ab/x.wav". A folder that already ends in one, such as "/", is used as it is.
    for (const QString& folder : folders)
        if (canonical.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')))
            return true;
    return false;
}

// The order of the tests decides which reason is shown when several apply. An unknown key hides
// the state of the file, and an .ogg name is reported before the folder test, even when no such
// file exists. "MISSING" is what remains when no other flag is set.
QString smStatus(const SoundLabWindow::StagedRow& row) {
    if (!row.keyKnown)
        return tr_("UNKNOWN KEY");
    if (row.fileOk)
        return tr_("OK");
    if (row.ogg)
        return tr_("OGG (not decodable)");
    if (row.outsidePack)
        return tr_("OUTSIDE THE PACK");
    return row.undecodable ? tr_("NOT DECODABLE") : tr_("MISSING");
}

} // namespace

// Looks first at the environment variable, which counts only when it names an existing file, and
// then for the manifest in the resource folder and its parents. An empty result makes the import
// ask the trader for a file.
QString SoundLabWindow::defaultManifestPath() {
    const QString named = qEnvironmentVariable("QUORVANE_DIVARUV_MANIFEST");
    if (!named.isEmpty() && QFileInfo(named).isFile())
        return named;
    QDir folder(appResourceDir());
    // Seven folders at most are tried: the resource folder and six above it. cdUp fails at the top
    // of the file system and ends the climb early.
    for (int i = 0; i < 7; ++i) {
        const QString candidate = folder.filePath(QStringLiteral("docs/ravoziv/divaruv_sound_manifest.json"));
        if (QFileInfo(candidate).isFile())
            return candidate;
        if (!folder.cdUp())
            return QString();
    }
    return QString();
}

// Judges one mapping and appends it, rejected or not, so that the dialog can show the reason. The
// flags build on each other, so their order matters.
void SoundLabWindow::appendStaged(const QString& kind, const QString& key, const QString& label, const QString& file,
                                  const QString& note, bool defaultAccept, bool keyKnown) {
    StagedRow row;
    row.kind = kind;
    row.key = key;
    row.label = label;
    row.file = file;
    row.note = note;
    row.ogg = smIsOgg(file);
    const bool present = !file.isEmpty() && QFileInfo(file).isFile();
    // Decided before the decoder is asked: the next line skips fileDecodes for a file outside the
    // pack, so such a file is not opened.
    row.outsidePack = present && !smInsidePack(file, packFolders);
    row.undecodable = present && !row.ogg && !row.outsidePack && !SoundEngine::fileDecodes(file);
    row.fileOk = present && !row.ogg && !row.outsidePack && !row.undecodable;
    row.keyKnown = keyKnown;
    // The caller's default is only a wish. A row starts checked only if its key is known and its
    // file is usable as well.
    row.accepted = defaultAccept && keyKnown && row.fileOk;
    staged.append(row);
}

// Sets the mark without looking at the row's state; an index outside the list is ignored. Marking
// a rejected file writes nothing, since applyStaged tests fileOk again.
void SoundLabWindow::setStagedAccepted(int index, bool accepted) {
    if (index >= 0 && index < staged.size())
        staged[index].accepted = accepted;
}

// Replaces the staged rows with those of the manifest at `path`. False means that it could not be
// read or is not a JSON object; true can still leave no rows, when the object has none of the
// three lists.
bool SoundLabWindow::stageManifest(const QString& path) {
    // Cleared before anything can fail, so a failed import leaves an empty list and not the rows
    // of the manifest before it.
    staged.clear();
    packFolders.clear();
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    QString readError;
    if (readStoredFile(path, kSmMaxManifestBytes, &bytes, &readError) != StoredFileRead::Ok) {
        if (!readError.isEmpty())
            logFormatted(LogLevel::Warn, "SoundLab: manifest not read — {}", readError.toStdString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        logFormatted(LogLevel::Warn, "SoundLab: manifest parse failed — {}",
                     (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not an object"))
                         .toStdString());
        return false;
    }
    const QJsonObject top = doc.object();
    const QString manifestFolder = QFileInfo(path).absolutePath();
    QString root = top.value(QStringLiteral("libraryRoot")).toString();
    // A relative library root is taken from the manifest's folder and not from the process's
    // working directory, so a pack can be moved as a whole.
    if (!root.isEmpty() && QDir::isRelativePath(root))
        root = QDir::cleanPath(QDir(manifestFolder).filePath(root));
    // Both folders must be known before the first appendStaged call. With an empty list every file
    // that is present would be marked as outside the pack.
    smAddPackFolder(&packFolders, manifestFolder);
    if (!root.isEmpty())
        smAddPackFolder(&packFolders, root);

    // A missing or mistyped "events" value reads as an empty array, so the loop simply does not
    // run. The two lists below behave the same way.
    for (const QJsonValue& v : top.value(QStringLiteral("events")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString key = e.value(QStringLiteral("key")).toString();
        const bool known = smKnownKey(key);
        // The starting value only keeps `event` initialized. For an unknown key the label is built
        // from the key's own text and `event` is not used.
        SoundEngine::Event event = SoundEngine::AlertTriggered;
        SoundEngine::eventForKey(key, &event);
        const QString label = known ? tr_(SoundEngine::eventLabel(event)) : tr_("%1 (unknown key)").arg(key);
        appendStaged(QStringLiteral("event"), key, label,
                     smResolve(e.value(QStringLiteral("file")).toString(), root, manifestFolder),
                     e.value(QStringLiteral("note")).toString(), known, known);
        // Alternates carry the same key as their main row and start unchecked. If the trader
        // checks both, both are written in list order and the later row's file is the one that
        // stays.
        for (const QJsonValue& alt : e.value(QStringLiteral("alternates")).toArray())
            appendStaged(QStringLiteral("event"), key, label + QLatin1Char(' ') + tr_("(alt)"),
                         smResolve(alt.toString(), root, manifestFolder), QString(), false, known);
    }
    const QJsonArray ambient = top.value(QStringLiteral("ambient")).toArray();
    for (int i = 0; i < ambient.size(); ++i) {
        const QJsonValue v = ambient.at(i);
        // An ambient entry may be an object with "file" and "note" or just a string holding the
        // path.
        const QString fileValue = v.isObject() ? v.toObject().value(QStringLiteral("file")).toString() : v.toString();
        const QString note = v.isObject() ? v.toObject().value(QStringLiteral("note")).toString() : QString();
        // There is a single ambient setting, so only the first entry starts checked. The empty key
        // is expected here: applyStaged goes by the kind and not by the key.
        appendStaged(QStringLiteral("ambient"), QString(),
                     i == 0 ? tr_("Ambient bed") : tr_("Ambient bed") + QLatin1Char(' ') + tr_("(alt)"),
                     smResolve(fileValue, root, manifestFolder), note, i == 0, true);
    }
    for (const QJsonValue& v : top.value(QStringLiteral("boot")).toArray()) {
        const QJsonObject b = v.toObject();
        const QJsonValue stageValue = b.value(QStringLiteral("stage"));
        // Only a whole JSON number counts as a stage. 3 gives 3, while 2.5 or the text "3" gives
        // 0, which has no key below.
        const int stage = stageValue.isDouble() && stageValue.toDouble() == double(stageValue.toInt())
                              ? stageValue.toInt()
                              : 0;
        // Stage 2 becomes "boot_stage2" and stage 5 "session_open". Stage 0 or 6 gets an empty
        // key, so its row is staged as unknown and cannot be checked.
        const QString key = stage >= 1 && stage <= 4 ? QStringLiteral("boot_stage%1").arg(stage)
                            : stage == 5              ? QStringLiteral("session_open")
                                                      : QString();
        appendStaged(QStringLiteral("boot"), key,
                     stage == 5 ? tr_("Boot stage %1 (session bell)").arg(stage) : tr_("Boot stage %1").arg(stage),
                     smResolve(b.value(QStringLiteral("file")).toString(), root, manifestFolder),
                     b.value(QStringLiteral("note")).toString(), !key.isEmpty(), !key.isEmpty());
    }
    logFormatted(LogLevel::Info, "SoundLab: staged {} manifest row(s) from {}", staged.size(), path.toStdString());
    return true;
}

// Writes the accepted rows and returns how many were written. Two rows with the same key count as
// two, though only the last one's values remain.
int SoundLabWindow::applyStaged() {
    // The indexes are gathered first because the progress dialog needs its total before the
    // measuring begins.
    QList<int> rows;
    for (int i = 0; i < staged.size(); ++i)
        if (staged[i].accepted && staged[i].fileOk)
            rows.append(i);
    const int n = int(rows.size());
    QProgressDialog progress(trCountArg("Normalizing %1 cue…", "Normalizing %1 cues…", n), tr_("Stop"), 0, n, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    QSettings settings;
    int written = 0;
    for (int position = 0; position < n; ++position) {
        // For a modal progress dialog setValue also processes pending events. This is what lets a
        // click on Stop reach the check that follows.
        progress.setValue(position);
        // Stopping keeps the rows already written. The code after the loop still runs, so the
        // engine and the table take up that part of the import.
        if (progress.wasCanceled())
            break;
        const StagedRow& row = staged[rows[position]];
        const float gain = SoundEngine::computeNormalizedGain(row.file);
        // The ambient bed has one fixed pair of settings, while every other kind is written under
        // its event key, which is checked once more here.
        if (row.kind == QLatin1String("ambient")) {
            settings.setValue(QStringLiteral("audio/ambient/file"), row.file);
            settings.setValue(QStringLiteral("audio/ambient/gain"), gain);
            ++written;
        } else if (smKnownKey(row.key)) {
            const QString prefix = QStringLiteral("audio/event/%1/").arg(row.key);
            settings.setValue(prefix + QStringLiteral("file"), row.file);
            settings.setValue(prefix + QStringLiteral("gain"), gain);
            ++written;
        }
    }
    progress.setValue(n);
    settings.sync();
    // Comes after the last write, so that the reload picks up the imported cues; the table is
    // rebuilt after that.
    SoundEngine::instance().reloadConfig();
    rebuildFabric();
    return written;
}

void SoundLabWindow::onImportManifestClicked() {
    QString path = defaultManifestPath();
    // The file dialog appears only when no manifest was found in the known places. Canceling it
    // ends the import with nothing staged.
    if (path.isEmpty()) {
        path = QFileDialog::getOpenFileName(this, tr_("Choose sound manifest"), QString(), tr_("JSON (*.json)"));
        if (path.isEmpty()) {
            setStatus(tr_("No sound pack found yet."));
            return;
        }
    }
    if (!stageManifest(path)) {
        prompt::alert(this, tr_("Import manifest"), tr_("Could not read %1.").arg(path));
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(tr_("Import sound pack"));
    dialog.setMinimumSize(640, 420);
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel(trCountArg("%1 proposed mapping. Missing/undecodable files are rejected automatically; "
                                        "uncheck any row to skip it.",
                                        "%1 proposed mappings. Missing/undecodable files are rejected automatically; "
                                        "uncheck any row to skip it.",
                                        qint64(staged.size())),
                             &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* list = new QTreeWidget(&dialog);
    list->setRootIsDecorated(false);
    list->setColumnCount(3);
    setWordHeaders(list, {"Target", "File", "Status"});
    // The target and the status are what the trader decides by: they keep their whole words,
    // and the file name takes the room left.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    for (int i = 0; i < staged.size(); ++i) {
        const StagedRow& row = staged[i];
        auto* item = new QTreeWidgetItem(list, {row.label, QFileInfo(row.file).fileName(), smStatus(row)});
        item->setToolTip(1, row.file);
        if (!row.note.isEmpty())
            item->setToolTip(0, row.note);
        if (row.ogg)
            item->setToolTip(2, tr_("The audio engine has no vorbis decoder — convert to wav/flac/mp3 and re-import."));
        else if (row.outsidePack)
            item->setToolTip(2, tr_("Only files inside the sound pack's folder or its library are imported."));
        else if (row.undecodable)
            item->setToolTip(2, tr_("The file is damaged or not in a format the audio engine reads (wav, flac, mp3)."));
        // The row's index in `staged` travels with the item, so the check marks can be copied back
        // without relying on the item's position.
        item->setData(0, Qt::UserRole, i);
        if (row.fileOk && row.keyKnown) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        } else {
            // Leaves out the checkable flag, so a rejected row shows an empty box that cannot be
            // ticked.
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(2, row.ogg && row.keyKnown ? QColor(0xf5, 0x9e, 0x0b) : QColor(0xef, 0x44, 0x44));
        }
        item->setCheckState(0, row.accepted ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list, 1);
    // Wide enough for both decisive columns and a file name beside them, within the screen.
    const QAbstractItemView& view = *list; // the tree keeps the measure of a column protected
    // The file column counts for at most 240 px, so one long name cannot widen the dialog; the
    // name can be read in full in its tooltip.
    const int columnsWidth = std::max(view.sizeHintForColumn(0), list->header()->sectionSizeHint(0)) +
                             std::min(view.sizeHintForColumn(1), 240) +
                             std::max(view.sizeHintForColumn(2), list->header()->sectionSizeHint(2));
    const int listWidth = columnsWidth +
                          2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const QMargins margins = layout->contentsMargins();
    const QScreen* screen = this->screen();
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : listWidth;
    // std::clamp needs an upper bound no smaller than the lower one, hence the inner max. A screen
    // 1920 px wide allows 1728 px; one of 600 px would allow 540, so the bound is raised to 640.
    dialog.resize(std::clamp(listWidth + margins.left() + margins.right(), 640, std::max(widest, 640)), 420);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(tr_("Apply checked"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        setStatus(tr_("Import canceled — nothing applied."));
        return;
    }
    // Marks are copied back only after the dialog was accepted, so canceling leaves the staged
    // rows with their default marks.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < staged.size())
            staged[index].accepted = item->checkState(0) == Qt::Checked;
    }
    const int written = applyStaged();
    // The second count is everything not written: rejected, unchecked, or left over after Stop.
    // With 12 rows staged and 9 written it shows 3.
    setStatus(
        tr_("Manifest applied: %1, %2.")
            .arg(trCountArg("%1 mapping written", "%1 mappings written", written),
                 trCountArg("%1 skipped or rejected", "%1 skipped or rejected", qint64(staged.size()) - written)));
}

} // namespace quorvane
