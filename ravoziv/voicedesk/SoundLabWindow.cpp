// See SoundLabWindow.h. The manifest import lives in SoundLabWindow_Manifest.cpp.
#include "voicedesk/SoundLabWindow.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/InlineStyleSheets.h"
#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/WrapRowLayout.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Builds a window that pairs a library of sound files on the left with the sound engine's events
// on the right, so that a file can be heard, assigned to an event and levelled. A worker thread
// walks the library folder and measures mp3 lengths, then posts results back to the window's
// thread, which fills the tree. A generation number, raised by each rescan, lets late results be
// recognised and dropped. Assignments go to QSettings first, the engine then reloads its
// configuration, and the event table is rebuilt from both.
constexpr int kSlPathRole = Qt::UserRole;
// Has the same value as kSlPathRole without a clash: paths are stored on libraryTree items, event
// numbers on fabricTree rows.
constexpr int kSlEventRole = Qt::UserRole;
// Marks the rows that stand for a real event. Category headers and the ambient bed row carry
// false, so they can be selected without being taken for one.
constexpr int kSlIsEventRole = Qt::UserRole + 1;
constexpr const char* kSlOggText = "OGG is not decodable by the audio engine — convert to wav/flac/mp3.";

// Goes by the file's ending alone and never opens the file, so "Beep.OGG" counts too.
bool slIsOgg(const QString& path) { return path.endsWith(QLatin1String(".ogg"), Qt::CaseInsensitive); }

// The button belongs to the parent it is given. An empty tip leaves the button without a tooltip.
QPushButton* slButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

} // namespace

namespace soundlab {

// Rounds to whole seconds before choosing the format, so 59.4 gives "59s" while 59.5 becomes 60
// and gives "1:00". 125 gives "2:05", the seconds padded to two digits.
QString fmtDuration(double seconds) {
    // Written as a negated comparison so that NaN gets the dash as well as zero and negative
    // lengths.
    if (!(seconds > 0))
        return QStringLiteral("—");
    const long long s = static_cast<long long>(seconds + 0.5);
    if (s > 59)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1s").arg(s);
}

// Integer arithmetic throughout, so sizes are cut off and not rounded: 1536 bytes read "1 KB" and
// 1048575 bytes read "1023 KB".
QString sizeText(qint64 bytes) {
    if (bytes <= 1023)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes <= 1048575)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    // The single decimal comes from the remainder: 1572864 bytes leave 524288 after one whole
    // megabyte, times 10 over 1048576 is 5, hence "1.5 MB".
    return QStringLiteral("%1.%2 MB").arg(bytes / 1048576).arg((bytes % 1048576) * 10 / 1048576);
}

} // namespace soundlab

// The two atomics are held by shared pointers because jobs on the worker thread keep copies of
// them. A job can therefore read them without going through the window.
SoundLabWindow::SoundLabWindow(QWidget* parent)
    : QWidget(parent), liveGeneration(std::make_shared<std::atomic<quint64>>(0)),
      closing(std::make_shared<std::atomic<bool>>(false)) {
    workerThread = new QThread(this);
    workerThread->setObjectName(QStringLiteral("soundlab-worker"));
    // Has no parent, since Qt refuses to move an object with a parent to another thread. The
    // destructor has to delete it by hand for the same reason.
    worker = new QObject;
    worker->moveToThread(workerThread);
    workerThread->start(QThread::InheritPriority);
    // Has to come before the rest: the lines below write to rootEdit and fabricTree, which are
    // created here.
    buildUi();
    QSettings settings;
    libraryRoot = settings.value(QStringLiteral("audio/library_root")).toString();
    // Without a library root of its own, the lab starts in the general audio folder. That fallback
    // is not written back to the settings.
    if (libraryRoot.isEmpty())
        libraryRoot = settings.value(QStringLiteral("audio/folder")).toString();
    rootEdit->setText(libraryRoot);
    // The event table is filled at once, but the library is not walked here; the first showEvent
    // starts that.
    rebuildFabric();
}

SoundLabWindow::~SoundLabWindow() {
    // A walk of a huge tree (a root of "/") must not hold the window or the quit: it gives up
    // at its next entry, and the thread then ends.
    closing->store(true);
    // quit() takes effect once the job in hand returns, and wait() blocks until the thread has
    // ended. The worker is deleted after that, when no job can still be running on it.
    workerThread->quit();
    workerThread->wait();
    delete worker;
    worker = nullptr;
}

// Creates the widgets and then connects them. Qt's parent chain owns them, so the member pointers
// are plain references into that tree.
void SoundLabWindow::buildUi() {
    // The lab paints its own ground, so it reads the same floating, docked or rendered alone.
    setObjectName(QStringLiteral("soundLabWindow"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    setAuthoredStyleSheet(this, QStringLiteral("#soundLabWindow { background: #0a0a0c; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(4);
    auto* title = new QLabel(tr_("SOUND LAB"), this);
    setAuthoredStyleSheet(title, QStringLiteral("color:#ff6b35; font-weight:700; letter-spacing:1px;"));
    outer->addWidget(title);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Keeps the handle from being dragged until one pane vanishes.
    splitter->setChildrenCollapsible(false);
    // minimumSizeHint and resizeEvent work on the panes through this pointer, and expect the
    // library at index 0 and the events at index 1, the order in which they are created below.
    panes = splitter;
    outer->addWidget(splitter, 1);

    auto* libraryPane = new QWidget(splitter);
    auto* lib = new QVBoxLayout(libraryPane);
    lib->setContentsMargins(0, 0, 0, 0);
    lib->setSpacing(4);
    auto* rootRow = new QHBoxLayout;
    rootRow->setContentsMargins(0, 0, 0, 0);
    rootEdit = new QLineEdit(libraryPane);
    rootEdit->setReadOnly(true);
    rootEdit->setPlaceholderText(tr_("library root — choose your sound-pack folder"));
    rootRow->addWidget(rootEdit, 1);
    auto* change = slButton(tr_("Change…"), QString(), libraryPane);
    rootRow->addWidget(change);
    lib->addLayout(rootRow);
    searchEdit = new QLineEdit(libraryPane);
    searchEdit->setPlaceholderText(tr_("search…"));
    searchEdit->setClearButtonEnabled(true);
    lib->addWidget(searchEdit);
    libraryTree = new QTreeWidget(libraryPane);
    libraryTree->setColumnCount(3);
    setWordHeaders(libraryTree, {"Name", "Dur", "Size"});
    // The library is a flat list of relative paths, so there is nothing to expand and no room is
    // kept for branch marks.
    libraryTree->setRootIsDecorated(false);
    libraryTree->setAlternatingRowColors(true);
    libraryTree->header()->setStretchLastSection(false);
    libraryTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    libraryTree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    libraryTree->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    libraryTree->setColumnWidth(1, 52);
    libraryTree->setColumnWidth(2, 70);
    lib->addWidget(libraryTree, 1);
    // The button rows wrap: the lab docks into a column narrower than its rows in one line, and
    // a German or French row is wider still ("Normalisieren", "Manifest importieren…").
    auto* libButtons = new WrapRowLayout(6, 4);
    auto* audition =
        slButton(tr_("▶ Audition"), tr_("Play the selected library file (loudness-normalized, master volume applies)"),
                 libraryPane);
    auto* stop = slButton(tr_("■ Stop"),
                          tr_("Stop everything playing right now — auditions included. A double-clicked 6-minute bed "
                              "must have an off switch."),
                          libraryPane);
    auto* assign = slButton(tr_("Assign → event"), tr_("Assign the selected file to the event selected on the right"),
                            libraryPane);
    libButtons->addWidget(audition);
    libButtons->addWidget(stop);
    libButtons->addWidget(assign);
    lib->addLayout(libButtons);

    auto* fabricPane = new QWidget(splitter);
    auto* fab = new QVBoxLayout(fabricPane);
    fab->setContentsMargins(0, 0, 0, 0);
    fab->setSpacing(4);
    fabricTree = new QTreeWidget(fabricPane);
    fabricTree->setColumnCount(4);
    setWordHeaders(fabricTree, {"Event", "Cue", "Source", "Gain"});
    fabricTree->setAlternatingRowColors(true);
    fabricTree->header()->setStretchLastSection(false);
    // Event and Cue share what Source and Gain leave: a fixed 180 px Cue squeezed the Event
    // column to 23 px in a narrow dock, its head "Ereignis" cut to a few letters.
    for (int c = 0; c < 4; ++c)
        fabricTree->header()->setSectionResizeMode(c, c < 2 ? QHeaderView::Stretch : QHeaderView::Fixed);
    // Columns 2 and 3 take their words' widths (fitNamedColumns, once the rows are in).
    fab->addWidget(fabricTree, 1);
    auto* fabButtons = new WrapRowLayout(6, 4);
    fabButtons->pinLastRight = true;
    auto* playA = slButton(tr_("▶ A (current)"), tr_("Play the selected event's CURRENT cue"), fabricPane);
    auto* playB = slButton(tr_("▶ B (candidate)"),
                           tr_("Play the library file selected on the left — A/B against the current cue"), fabricPane);
    auto* clear = slButton(tr_("Clear"), tr_("Clear the selected event's assignment (back to folder/hosted/built-in)"),
                           fabricPane);
    auto* normalize =
        slButton(tr_("Normalize"),
                 tr_("Recompute the selected event's loudness makeup gain (decode + RMS — no playback)"), fabricPane);
    auto* import =
        slButton(tr_("Import manifest…"),
                 tr_("Load the bundled sound manifest and stage every proposed mapping for bulk accept"), fabricPane);
    fabButtons->addWidget(playA);
    fabButtons->addWidget(playB);
    fabButtons->addWidget(clear);
    fabButtons->addWidget(normalize);
    fabButtons->addWidget(import);
    fab->addLayout(fabButtons);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    statusLabel = new QLabel(tr_("Audition is the only thing that makes noise here — and only when you click it."), this);
    setAuthoredStyleSheet(statusLabel, QStringLiteral("color:#8a8a92;"));
    statusLabel->setWordWrap(true);
    outer->addWidget(statusLabel, 0);

    connect(change, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr_("Sound library root"), libraryRoot,
                                                                 QFileDialog::ShowDirsOnly);
        // A cancelled dialog returns an empty string, which leaves the present root and its
        // listing alone.
        if (!folder.isEmpty())
            setLibraryRoot(folder);
    });
    connect(searchEdit, &QLineEdit::textChanged, this, [this] { applySearchFilter(); });
    // The current item is null when the tree has been emptied; measureCurrentItem accepts that.
    connect(libraryTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { measureCurrentItem(current); });
    connect(libraryTree, &QTreeWidget::itemDoubleClicked, this, [this] { onAuditionLibraryFile(); });
    connect(audition, &QPushButton::clicked, this, [this] { onAuditionLibraryFile(); });
    // B is the same action as Audition. The selected library file is the candidate, and it stays
    // unassigned until Assign is clicked.
    connect(playB, &QPushButton::clicked, this, [this] { onAuditionLibraryFile(); });
    connect(stop, &QPushButton::clicked, this, [this] {
        SoundEngine::instance().stopAllVoices();
        setStatus(tr_("Stopped."));
    });
    connect(assign, &QPushButton::clicked, this, [this] { onAssignClicked(); });
    connect(playA, &QPushButton::clicked, this, [this] { onPlayCurrentCue(); });
    connect(clear, &QPushButton::clicked, this, [this] { onClearClicked(); });
    connect(normalize, &QPushButton::clicked, this, [this] { onNormalizeClicked(); });
    connect(import, &QPushButton::clicked, this, [this] { onImportManifestClicked(); });
}

void SoundLabWindow::setStatus(const QString& text) { statusLabel->setText(text); }

QString SoundLabWindow::statusText() const { return statusLabel->text(); }

// Runs at each showing, so the columns are fitted again, while the library is walked just the
// first time. Later walks come from setLibraryRoot.
void SoundLabWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a shown tree has its style's font and padding to measure by.
    fitNamedColumns();
    if (!scannedOnce)
        rescanLibrary();
}

namespace {

// The panes side by side, each as wide as it asks to be (its buttons in one row), with the
// handle between and the lab's margins.
int sideBySideWidth(const QSplitter& panes, const QMargins& margins) {
    return panes.widget(0)->sizeHint().width() + panes.widget(1)->sizeHint().width() + panes.handleWidth() +
           margins.left() + margins.right();
}

} // namespace

// Reports the width of the wider pane instead of the sum of both, even while they stand side by
// side. Otherwise a dock could not be made narrow enough for resizeEvent to stack them. With panes
// needing 200 and 260 px and margins of 6 px on both sides, the result is 272.
QSize SoundLabWindow::minimumSizeHint() const {
    const QSize laidOut = QWidget::minimumSizeHint();
    // Layout code may ask for this before buildUi has created the panes.
    if (!panes || !layout())
        return laidOut;
    const QMargins m = layout()->contentsMargins();
    const int stacked =
        std::max(panes->widget(0)->minimumSizeHint().width(), panes->widget(1)->minimumSizeHint().width()) + m.left() +
        m.right();
    return {stacked, laidOut.height()};
}

// Chooses the orientation from the window's width: side by side when both panes fit at their
// preferred widths, stacked otherwise. The panes' own hints are compared, not their current sizes,
// so the choice does not depend on the orientation in force.
void SoundLabWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Qt::Orientation fits =
        width() >= sideBySideWidth(*panes, layout()->contentsMargins()) ? Qt::Horizontal : Qt::Vertical;
    if (panes->orientation() != fits)
        panes->setOrientation(fits);
}

// Stores the folder before scanning and does not check it; rescanLibrary reports a path that is
// not a folder.
void SoundLabWindow::setLibraryRoot(const QString& folder) {
    libraryRoot = folder;
    QSettings().setValue(QStringLiteral("audio/library_root"), folder);
    rootEdit->setText(folder);
    rescanLibrary();
}

// Counts the rows the search filter has hidden as well.
int SoundLabWindow::libraryFileCount() const { return libraryTree->topLevelItemCount(); }

// Counts by the event flag, so the ambient bed row, a child of its header like the events, is left
// out.
int SoundLabWindow::fabricEventRowCount() const {
    int n = 0;
    for (int i = 0; i < fabricTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* header = fabricTree->topLevelItem(i);
        for (int c = 0; c < header->childCount(); ++c)
            n += header->child(c)->data(0, kSlIsEventRole).toBool() ? 1 : 0;
    }
    return n;
}

// Returns false when nothing, a category header or the ambient bed is selected, and then leaves
// *out as it was. A null out asks only whether an event is selected.
bool SoundLabWindow::selectedFabricEvent(SoundEngine::Event* out) const {
    const QTreeWidgetItem* item = fabricTree->currentItem();
    if (!item || !item->data(0, kSlIsEventRole).toBool())
        return false;
    if (out)
        *out = SoundEngine::Event(item->data(0, kSlEventRole).toInt());
    return true;
}

// Runs on the worker thread and touches no widget. When stop says so, the result is an empty list
// and not the part found so far; reaching cap keeps what was found, in the order the file system
// gave it.
QList<SoundLabWindow::Row> SoundLabWindow::walkLibrary(const QString& root, int cap,
                                                       const std::function<bool()>& stop) {
    QList<Row> rows;
    const QDir base(root);
    // Every entry comes back, folders included, and the sound files are picked here: with name
    // filters the iterator would search on to the next sound file inside one call, and a walk
    // of "/" past folders with none could not be stopped for minutes. Dirs, not AllDirs: the
    // latter would lead the iterator into hidden folders too.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (stop && stop())
            return {};
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile())
            continue;
        const QString suffix = info.suffix();
        if (suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0 &&
            suffix.compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0 &&
            suffix.compare(QLatin1String("flac"), Qt::CaseInsensitive) != 0 &&
            suffix.compare(QLatin1String("ogg"), Qt::CaseInsensitive) != 0)
            continue;
        // The relative path is for display, sorting and searching; the absolute one is what gets
        // played and assigned.
        rows.append(Row{base.relativeFilePath(info.absoluteFilePath()), info.absoluteFilePath(), info.size()});
        if (rows.size() >= cap)
            break;
    }
    return rows;
}

// Empties the list, then queues a walk on the worker thread and returns at once; deliverRows fills
// the list later. Called again during a walk, it makes that walk obsolete.
void SoundLabWindow::rescanLibrary() {
    scannedOnce = true;
    // Raised on the window's thread as the items are about to be deleted, so an mp3 length or a
    // file list still on its way carries an old number and is ignored. The atomic copy below tells
    // a running walk the same thing.
    ++scanGeneration;
    liveGeneration->store(scanGeneration);
    libraryTree->clear();
    if (libraryRoot.isEmpty() || !QFileInfo(libraryRoot).isDir()) {
        setStatus(tr_("No sound folder selected — click Change… to choose one."));
        return;
    }
    setStatus(tr_("Scanning library…"));
    // The job gets its own copies, because the members may change on the window's thread while the
    // walk is running.
    const quint64 generation = scanGeneration;
    const QString root = libraryRoot;
    const auto live = liveGeneration;
    const auto gone = closing;
    QPointer<SoundLabWindow> self(this);
    // The worker object lives on the other thread, so the queued lambda runs there, one job after
    // the other.
    QMetaObject::invokeMethod(
        worker,
        [self, generation, root, live, gone] {
            // A walk that a newer scan or the window's end has overtaken stops at once.
            const QList<Row> rows = walkLibrary(root, kMaxLibraryFiles, [&] {
                return gone->load(std::memory_order_relaxed) || live->load(std::memory_order_relaxed) != generation;
            });
            // Only the closing of the window ends the job here. A walk overtaken by a newer scan
            // still posts its empty list, which deliverRows drops by its number.
            if (gone->load())
                return;
            // Goes back to the window's thread, since widgets may be touched only there.
            QMetaObject::invokeMethod(
                self.data(), [self, generation, rows] {
                    if (self)
                        self->deliverRows(generation, rows);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Accepts rows from the latest scan alone: a list numbered 3 that arrives when scanGeneration is 4
// is dropped, so it can neither mix with nor replace the newer one.
void SoundLabWindow::deliverRows(quint64 generation, const QList<Row>& rows) {
    if (generation != scanGeneration)
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const Row& r : rows) {
        // The "…" in the duration column means not measured yet, and measureCurrentItem looks for
        // exactly this text. Opening thousands of files up front for their length is avoided that
        // way.
        auto* item = new QTreeWidgetItem({r.relativePath, QStringLiteral("…"), soundlab::sizeText(r.size)});
        item->setData(0, kSlPathRole, r.absolutePath);
        if (slIsOgg(r.relativePath))
            item->setToolTip(0, tr_("OGG — not decodable by the audio engine; convert to wav/flac/mp3 to assign."));
        items.append(item);
    }
    // The tree takes ownership of the items here, in one insertion instead of one per row.
    libraryTree->addTopLevelItems(items);
    libraryTree->sortItems(0, Qt::AscendingOrder);
    setStatus(trCount("%1 file in the library%2.", "%1 files in the library%2.", qint64(rows.size()))
                  .arg(rows.size())
                  .arg(rows.size() == kMaxLibraryFiles ? QStringLiteral(" ") + tr_("(capped)") : QString()));
    // New rows start out visible, so a search text typed before or during the scan has to be
    // applied to them.
    applySearchFilter();
}

// Fills in a duration when its row is first selected. Replacing the "…" also marks the row as
// done, so selecting it again measures nothing.
void SoundLabWindow::measureCurrentItem(QTreeWidgetItem* item) {
    if (!item || item->text(1) != QStringLiteral("…"))
        return;
    const QString path = item->data(0, kSlPathRole).toString();
    if (slIsOgg(path)) {
        item->setText(1, QStringLiteral("ogg!"));
        return;
    }
    // An mp3 is measured on the worker thread, so the window stays responsive meanwhile; wav and
    // flac are measured directly at the end of this method.
    if (path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
        // Differs from the plain "…", so moving away and back while the job is pending does not
        // queue a second one.
        item->setText(1, QStringLiteral("…⏱"));
        const quint64 generation = scanGeneration;
        QPointer<SoundLabWindow> self(this);
        // The worker merely carries the item pointer along and never follows it; it is used again
        // on the window's thread, after the generation check.
        QMetaObject::invokeMethod(
            worker,
            [self, path, item, generation] {
                const double seconds = SoundEngine::fileDurationSecs(path);
                QMetaObject::invokeMethod(
                    self.data(), [self, item, generation, seconds] {
                        // The item is only trusted while no rescan has happened since.
                        if (self && generation == self->scanGeneration)
                            item->setText(1, soundlab::fmtDuration(seconds));
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return;
    }
    item->setText(1, soundlab::fmtDuration(SoundEngine::fileDurationSecs(path)));
}

// Hides rows instead of removing them, so clearing the text brings them back without a new scan.
// The match is against the relative path, so "alarm" also finds "Alarms/bell.wav" by its folder.
void SoundLabWindow::applySearchFilter() {
    const QString needle = searchEdit->text().trimmed();
    for (int i = 0; i < libraryTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = libraryTree->topLevelItem(i);
        item->setHidden(!needle.isEmpty() && !item->text(0).contains(needle, Qt::CaseInsensitive));
    }
}

// Rebuilds the whole table from the settings and the engine. The selection is lost with the old
// rows, so the click handlers read their event before calling this and keep it in a local
// variable.
void SoundLabWindow::rebuildFabric() {
    fabricTree->clear();
    QSettings settings;
    SoundEngine& engine = SoundEngine::instance();
    for (const QString& category : SoundEngine::categoryKeys()) {
        QList<SoundEngine::Event> events;
        for (int i = 0; i < SoundEngine::kEventCount; ++i) {
            const auto e = SoundEngine::Event(i);
            if (SoundEngine::eventWired(e) && category == QLatin1String(SoundEngine::eventCategory(e)))
                events.append(e);
        }
        // The ambient category is shown even without wired events, because its looping bed is a
        // setting of its own and gets a row below.
        const bool ambient = category == QLatin1String("ambient");
        if (events.isEmpty() && !ambient)
            continue;
        const float volume = float(
            prefs::storedFigureWithin(settings.value(QStringLiteral("audio/category/%1/volume").arg(category)), 1.0, 0.0, 1.0));
        // Passing the parent to the constructor inserts the row. The stored volume is a fraction,
        // so 0.5 is shown as "vol 50%".
        auto* header = new QTreeWidgetItem(
            fabricTree,
            {tr_("%1  ·  vol %2%").arg(tr_(SoundEngine::categoryLabel(category)).toUpper()).arg(int(volume * 100)),
             QString(), QString(), QString()});
        header->setData(0, kSlIsEventRole, false);
        header->setForeground(0, QColor(0xff, 0x6b, 0x35));
        if (ambient) {
            const QString bed = settings.value(QStringLiteral("audio/ambient/file")).toString();
            auto* row = new QTreeWidgetItem(header, {tr_("Looping bed"),
                                                     bed.isEmpty() ? tr_("(none)") : QFileInfo(bed).fileName(),
                                                     bed.isEmpty() ? tr_("silent") : tr_("your pick"), QString()});
            row->setData(0, kSlIsEventRole, false);
            row->setToolTip(0, tr_("Assign via Import manifest… (ambient section) or Settings; toggle via the "
                                   "♪ chip's right-click menu."));
        }
        for (SoundEngine::Event e : events) {
            SoundEngine::SourceTier tier = SoundEngine::Silent;
            // One call gives both the file in use and the tier it came from, so the Cue and Source
            // columns agree.
            const QString file = engine.cueFilePath(e, &tier);
            const float gain = float(prefs::storedFigureWithin(
                settings.value(QStringLiteral("audio/event/%1/gain").arg(QLatin1String(SoundEngine::eventKey(e)))), 1.0,
                0.25, 4.0));
            auto* row = new QTreeWidgetItem(header, {tr_(SoundEngine::eventLabel(e)),
                                                     file.isEmpty() ? tr_("(silent)") : QFileInfo(file).fileName(),
                                                     tr_(SoundEngine::sourceTierName(tier)),
                                                     QStringLiteral("×%1").arg(numtext::number(gain, 'f', 2))});
            // The event's number is what selectedFabricEvent turns back into an Event, so a row
            // works whatever language its label is in.
            row->setData(0, kSlEventRole, int(e));
            row->setData(0, kSlIsEventRole, true);
            // The column shows the bare file name; the tooltip holds the full path.
            row->setToolTip(1, file);
        }
        header->setExpanded(true);
    }
    fitNamedColumns();
}

// Runs after each rebuild, as the words may have changed, and at each showing.
void SoundLabWindow::fitNamedColumns() {
    // Their words are the trader's language's: at a fixed 90 px Italian's "cartella suoni" and
    // Spanish's "carpeta de sonidos" lost their ends, at 52 px the header "Guadagno". The
    // delegate's and the header's own hints hold the style's padding and margins.
    struct Fixed {
        int column;
        int leastPx;
    };
    fabricTree->ensurePolished();
    // Through the base class because QTreeView declares sizeHintForColumn protected, while
    // QAbstractItemView has it public.
    const QAbstractItemView* view = fabricTree;
    // The widest of three wins: with a least width of 90, rows asking for 120 and a header asking
    // for 70, the column becomes 120 px.
    for (const Fixed f : {Fixed{2, 90}, Fixed{3, 52}})
        fabricTree->setColumnWidth(f.column, std::max({f.leastPx, view->sizeHintForColumn(f.column),
                                                       fabricTree->header()->sectionSizeHint(f.column)}));
}

// Empty when no row is current, which callers use as their test for a missing selection.
QString SoundLabWindow::currentLibraryPath() const {
    const QTreeWidgetItem* item = libraryTree->currentItem();
    return item ? item->data(0, kSlPathRole).toString() : QString();
}

// Plays the selected file at a gain computed afresh and stores nothing. With an event selected on
// the right, that event's category is passed along, so the candidate is heard at the level of the
// mixer it would play through.
void SoundLabWindow::onAuditionLibraryFile() {
    const QString path = currentLibraryPath();
    if (path.isEmpty()) {
        setStatus(tr_("Pick a library file first."));
        return;
    }
    if (slIsOgg(path)) {
        setStatus(tr_(kSlOggText));
        return;
    }
    const float gain = SoundEngine::computeNormalizedGain(path);
    SoundEngine::Event event;
    const QString category =
        selectedFabricEvent(&event) ? QString::fromLatin1(SoundEngine::eventCategory(event)) : QString();
    if (SoundEngine::instance().auditionFile(path, gain, category)) {
        // The three values go in through one arg() call, so a file name that itself contains "%2"
        // is not taken for a placeholder.
        setStatus(tr_("Audition: %1 (×%2%3)")
                      .arg(QFileInfo(path).fileName(), numtext::number(gain, 'f', 2),
                           category.isEmpty()
                               ? QString()
                               : tr_(", via the %1 mixer").arg(tr_(SoundEngine::categoryLabel(category)))));
    } else {
        setStatus(tr_("No audio — terminal sounds are disabled (Settings → Audio) or the audio device is "
                      "unavailable."));
    }
}

// All refusals come before the first write, so false means the settings are unchanged. The table
// is not refreshed here; onAssignClicked does that.
bool SoundLabWindow::assignFileToEvent(SoundEngine::Event event, const QString& path) {
    if (int(event) < 0 || int(event) >= SoundEngine::kEventCount || path.isEmpty() || !QFileInfo::exists(path) ||
        slIsOgg(path))
        return false;
    // A file the decoder cannot open (damaged, or no sound at all) would bind a cue that never
    // sounds; the event keeps what it had.
    if (!(SoundEngine::fileDurationSecs(path) > 0))
        return false;
    const QString prefix = QStringLiteral("audio/event/%1/").arg(QLatin1String(SoundEngine::eventKey(event)));
    QSettings settings;
    settings.setValue(prefix + QStringLiteral("file"), path);
    // The gain belongs to this particular file and is stored with it, replacing the one measured
    // for the previous file.
    settings.setValue(prefix + QStringLiteral("gain"), SoundEngine::computeNormalizedGain(path));
    // The engine has to be told after both values are written, so that it reads the new pair.
    SoundEngine::instance().reloadConfig();
    return true;
}

// Removes the gain along with the file. A gain left behind would still be read by rebuildFabric
// and shown beside whatever cue the event falls back to.
void SoundLabWindow::clearEventAssignment(SoundEngine::Event event) {
    const QString prefix = QStringLiteral("audio/event/%1/").arg(QLatin1String(SoundEngine::eventKey(event)));
    QSettings settings;
    settings.remove(prefix + QStringLiteral("file"));
    settings.remove(prefix + QStringLiteral("gain"));
    SoundEngine::instance().reloadConfig();
}

// Checks the event, then the file, then the format, so that the status names the first thing
// missing. assignFileToEvent refuses an OGG too, but its plain false could not give the reason.
void SoundLabWindow::onAssignClicked() {
    SoundEngine::Event event;
    if (!selectedFabricEvent(&event)) {
        setStatus(tr_("Pick the target EVENT on the right first."));
        return;
    }
    const QString path = currentLibraryPath();
    if (path.isEmpty()) {
        setStatus(tr_("Pick a library file on the left first."));
        return;
    }
    if (slIsOgg(path)) {
        setStatus(tr_(kSlOggText));
        return;
    }
    if (assignFileToEvent(event, path)) {
        rebuildFabric();
        setStatus(tr_("%1 → %2 (normalized).").arg(QFileInfo(path).fileName(), tr_(SoundEngine::eventLabel(event))));
    } else {
        setStatus(tr_("Assignment failed — file unreadable?"));
    }
}

// Plays the cue through the engine's own preview, without computing a gain here as the audition of
// a candidate does.
void SoundLabWindow::onPlayCurrentCue() {
    SoundEngine::Event event;
    if (!selectedFabricEvent(&event)) {
        setStatus(tr_("Pick an event on the right first."));
        return;
    }
    if (SoundEngine::instance().preview(event))
        setStatus(tr_("A: current \"%1\" cue.").arg(tr_(SoundEngine::eventLabel(event))));
    else
        setStatus(tr_("Nothing audible — no cue assigned, or terminal sounds are disabled (Settings → Audio)."));
}

void SoundLabWindow::onClearClicked() {
    SoundEngine::Event event;
    if (!selectedFabricEvent(&event)) {
        setStatus(tr_("Pick an event on the right first."));
        return;
    }
    clearEventAssignment(event);
    // The rows are read anew, so Cue and Source show what the event resolves to now that its own
    // file is gone.
    rebuildFabric();
    setStatus(tr_("\"%1\" cleared — back to %2.")
                  .arg(tr_(SoundEngine::eventLabel(event)),
                       SoundEngine::eventHasFactoryCue(event) ? tr_("the built-in cue") : tr_("silent")));
}

// Measures the cue the event resolves to at present, which need not be a file assigned in this
// window. The file stays as it is; only the gain changes.
void SoundLabWindow::onNormalizeClicked() {
    SoundEngine::Event event;
    if (!selectedFabricEvent(&event)) {
        setStatus(tr_("Pick an event on the right first."));
        return;
    }
    const QString file = SoundEngine::instance().cueFilePath(event);
    if (file.isEmpty()) {
        setStatus(tr_("Nothing assigned — nothing to normalize."));
        return;
    }
    bool ok = false;
    const float measured = SoundEngine::computeNormalizedGain(file, &ok);
    // A file that could not be measured gets the neutral gain of 1.0, so a figure from a failed
    // decode is never used.
    const float gain = ok ? measured : 1.0f;
    SoundEngine::instance().setCueGain(event, gain);
    rebuildFabric();
    setStatus(tr_("\"%1\" gain → ×%2.").arg(tr_(SoundEngine::eventLabel(event))).arg(numtext::number(gain, 'f', 2)));
}

} // namespace quorvane
