// The playbook editor window; see PlaybookTreeWindow.h.
#include "journal/playbook/PlaybookTreeWindow.h"

#include "core/DisplayClock.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/StoredFile.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "journal/JournalTagPalette.h"
#include "journal/TradeStore.h"
#include "journal/playbook/PlaybookCanvas.h"
#include "journal/playbook/PlaybookDraft.h"
#include "journal/playbook/PlaybookStore.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// A playbook file is a few kilobytes; anything past this is not one.
constexpr qint64 kMaxPlaybookFileBytes = 16 * 1024 * 1024;
// Unsaved edits are written as the draft this long after the last one.
constexpr int kDraftDelayMs = 1000;

// The authored sheets are the dark look; the light theme recolours them as every window's.
// The light grey of the title and the connection text is not in the theme's table and would
// vanish on the light background: it takes the light theme's primary text colour there.
void pbStyle(QWidget* widget, const QString& sheet) {
    // Theme colours are swapped first and the grey afterwards. The replacement is case-sensitive,
    // so a sheet that uses this grey must spell it in lower case as #d0d0d0, or it keeps the dark
    // theme's colour on the light background.
    QString themed = themeStyleSheet(sheet);
    if (currentThemeRef() == Theme::Light)
        themed.replace(QLatin1String("#d0d0d0"), kTextPrimary.name());
    widget->setStyleSheet(themed);
}

// Raw authored colours: both style constants must go through pbStyle, since setting one directly
// on a widget would skip the light theme.
const char* const kHeadingStyle = "color: #ff6b35; font-weight: 700; letter-spacing: 1px;";
const char* const kDeleteStyle =
    "QPushButton { background: #14141a; border: none;  color: #ef4444; padding: 4px 11px; font-weight: 600; "
    "}QPushButton:hover { background: #200c0c; }QPushButton:pressed { background: #0e1014; }";

// The button comes back without a parent; the caller must give it one or add it to a layout that
// belongs to a widget. It takes no focus, so a click on it leaves the keyboard in the field being
// edited.
QPushButton* makeToolButton(const QString& text) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    pbStyle(
        b, QStringLiteral(
               "QPushButton { background: #14141a; border: none;  color: #ff6b35; padding: 4px 11px; font-weight: 600; "
               "}QPushButton:hover { background: #1e1e25; }QPushButton:pressed { background: #0e1014; "
               "}QPushButton:disabled { background: #0e1014; color: #555a60; }"));
    return b;
}

// Kept with its English word, so a language switch writes it from that word: read back from
// German, "NOTE" came up as BEWERTUNG (a rating) and "LABEL" stayed English.
QLabel* makeFieldLabel(const char* english) {
    auto* l = new QLabel;
    showLocaleText(l, LocaleText::fromEnglish(english));
    pbStyle(l, QStringLiteral("color: #a0a5aa; font-size: 8pt; font-weight: 600;"));
    return l;
}

// Unlike makeToolButton this leaves the default focus policy in place, so the button can take the
// keyboard focus.
QPushButton* makeDeleteButton(const QString& text) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    pbStyle(b, QString::fromLatin1(kDeleteStyle));
    return b;
}

// The kind combo lists Decision, Condition, Outcome, Group.
PlaybookNode::Kind kindOfComboIndex(int index) {
    // The first three entries sit one below their enum value, so index 1 gives Kind(2); Group is
    // mapped by hand. The clamp turns the -1 of a combo without a current entry into 0, the first
    // kind.
    const int i = std::clamp(index, 0, 3);
    return i == 3 ? PlaybookNode::Group : PlaybookNode::Kind(i + 1);
}

// The inverse of kindOfComboIndex. The two must change together, and with the order in which
// buildLayout fills the combo.
int comboIndexOfKind(PlaybookNode::Kind kind) { return kind == PlaybookNode::Group ? 3 : int(kind) - 1; }

// A page of the properties stack with a vertical layout already installed, which callers fetch
// with a static_cast. A negative spacing leaves the style's own spacing in place.
QWidget* makePage(const char* name, int spacing) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // The sheet selects by object name, so the background applies to the page itself and is not
    // inherited by the labels and fields inside it.
    pbStyle(page, QStringLiteral("#%1 { background: #0a0a0c; }").arg(QString::fromLatin1(name)));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 8, 0, 0);
    if (spacing >= 0)
        lay->setSpacing(spacing);
    return page;
}

} // namespace

// Start-up picks a playbook in steps: the newest snapshot, else the built-in example, and then an
// unsaved draft replaces either one. Without a trade store journal_ is null, which PlaybookStore
// takes as the process journal.
PlaybookTreeWindow::PlaybookTreeWindow(QWidget* parent, TradeStore* trades)
    : QWidget(parent), trades_(trades), journal_(trades ? &trades->database() : nullptr) {
    // Comes first because the steps below use the canvas, the title label and the three store
    // buttons it creates.
    buildLayout();
    draftTimer_ = new QTimer(this);
    // Single shot and restarted by setDirty on an edit, so a burst of typing ends in one draft
    // write instead of one per key.
    draftTimer_->setSingleShot(true);
    draftTimer_->setInterval(kDraftDelayMs);
    connect(draftTimer_, &QTimer::timeout, this, &PlaybookTreeWindow::keepDraft);
    storeAvailable_ = PlaybookStore::available(journal_);
    PlaybookModel model;
    qint64 id = -1;
    bool chosen = false;
    if (!storeAvailable_) {
        // Without a store nothing is saved: the example is shown with id -1, and the three buttons
        // that need the store are disabled with the reason as their tooltip.
        const QString why = tr_("Snapshot store unavailable (SQLite driver missing) — Import/Export JSON still works.");
        for (QPushButton* b : {saveButton_, saveAsButton_, loadButton_}) {
            b->setEnabled(false);
            b->setToolTip(why);
        }
        model = PlaybookModel::seedExample();
        chosen = true;
    } else {
        const QList<PlaybookSnapshot> rows = PlaybookStore::snapshots(journal_);
        QString name;
        QString json;
        // The list is newest first, so the first row is the last one saved. Reading and parsing
        // must both succeed; if either fails, chosen stays false and the example below is used.
        if (!rows.isEmpty() && PlaybookStore::load(rows.first().id, &name, &json, journal_) &&
            PlaybookModel::fromJsonText(json, &model)) {
            // The name column wins over a name held inside the JSON; onLoad does the same.
            model.name = name;
            id = rows.first().id;
            snapshotUpdatedMs_ = rows.first().updatedMs;
            chosen = true;
        }
    }
    if (!chosen) {
        // The newest row, when unreadable, stays where it is: a new example is saved beside it.
        model = PlaybookModel::seedExample();
        // The id -1 asks for a new row. If that save fails, the example still opens, but
        // unattached, and savedMsOf(-1) then gives 0.
        id = PlaybookStore::save(-1, model.name, model.toJsonText(), journal_);
        if (id < 1)
            id = -1;
        snapshotUpdatedMs_ = savedMsOf(id);
    }
    snapshotId_ = id;
    dirty_ = false;
    canvas_->setModel(std::move(model));
    canvas_->setStatsSnapshotId(snapshotId_);
    // Must follow setModel and the id assignments above, because a draft overwrites the model, the
    // id, the saved time and the dirty flag.
    adoptDraft();
    refreshTitle();
    // Deferred to the event loop because the viewport has no laid-out size while the constructor
    // runs; zoomToFit tries again if it is still too small.
    QTimer::singleShot(0, this, &PlaybookTreeWindow::zoomToFit);
}

// Closing within a second of the last edit would otherwise lose it, as the timer dies with the
// window. The canvas is still alive here: child widgets are deleted after this body has run.
PlaybookTreeWindow::~PlaybookTreeWindow() {
    if (dirty_)
        keepDraft();
}

// Returns true when a draft was found and now fills the canvas. The draft itself stays stored
// until forgetDraft, so a second abrupt end still finds it.
bool PlaybookTreeWindow::adoptDraft() {
    PlaybookDraft draft;
    if (!readPlaybookDraft(&draft))
        return false;
    // A row saved since (another journal restored in its place, say) is not the one these edits
    // started from: the draft opens unattached, so a save asks for a name instead of overwriting.
    const bool sameRow = draft.snapshotId > 0 && storeAvailable_ && draft.snapshotUpdatedMs > 0 &&
                         savedMsOf(draft.snapshotId) == draft.snapshotUpdatedMs;
    // A draft started from row 4 saved at 5000 stays attached while row 4 still reads 5000. If the
    // row now reads 7000, or is gone and reads 0, the draft opens with id -1.
    snapshotId_ = sameRow ? draft.snapshotId : -1;
    snapshotUpdatedMs_ = sameRow ? draft.snapshotUpdatedMs : 0;
    // A draft is unsaved work by definition, attached or not, so closing the window writes it
    // again and replacing it asks first.
    dirty_ = true;
    canvas_->setModel(std::move(draft.model));
    canvas_->setStatsSnapshotId(snapshotId_);
    return true;
}

// Stops the timer so that a direct call, as from the destructor, is not followed by a second
// write. A clean playbook writes nothing.
void PlaybookTreeWindow::keepDraft() {
    draftTimer_->stop();
    // The row id and its saved time are stored as a pair because adoptDraft compares them later;
    // an unattached playbook stores 0 as its time.
    if (dirty_)
        writePlaybookDraft({canvas_->model(), snapshotId_, snapshotId_ > 0 ? snapshotUpdatedMs_ : 0});
}

// Called once the edits are saved or given up. The timer is stopped as well, so no pending write
// is left over from them.
void PlaybookTreeWindow::forgetDraft() {
    draftTimer_->stop();
    dropPlaybookDraft();
}

// Reads the list afresh on each call, which is how a save or delete made by another window is
// noticed. The result 0 stands for no such row, an invalid id or no store.
qint64 PlaybookTreeWindow::savedMsOf(qint64 id) const {
    if (id < 1 || !storeAvailable_)
        return 0;
    for (const PlaybookSnapshot& s : PlaybookStore::snapshots(journal_))
        if (s.id == id)
            return s.updatedMs;
    return 0;
}

// Builds the toolbar above a fixed-width properties column and the scrolling canvas. The pages of
// propsStack_ are addressed by number elsewhere, so the order in which they are added is fixed: 0
// nothing selected, 1 node, 2 connection.
void PlaybookTreeWindow::buildLayout() {
    setObjectName(QStringLiteral("playbookTreeWindow"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("pbToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    pbStyle(toolbar, QStringLiteral("#pbToolbar { background: #0a0a0c; border-bottom: 1px solid #1a1a1e; }"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("PLAYBOOK TREE"), toolbar);
    pbStyle(heading, QString::fromLatin1(kHeadingStyle));
    bar->addWidget(heading);
    titleLabel_ = new QLabel(toolbar);
    titleLabel_->setObjectName(QStringLiteral("pbTitle"));
    pbStyle(titleLabel_, QStringLiteral("color: #d0d0d0;"));
    bar->addWidget(titleLabel_);
    bar->addStretch();
    struct Command {
        QString text;
        void (PlaybookTreeWindow::*slot)();
        // Where to store the button for later use, or null when nothing needs it again. The
        // constructor disables the three kept ones when there is no store.
        QPushButton** keep;
    };
    const Command commands[] = {{tr_("NEW"), &PlaybookTreeWindow::onNew, nullptr},
                                {tr_("SAVE"), &PlaybookTreeWindow::onSave, &saveButton_},
                                {tr_("SAVE AS…"), &PlaybookTreeWindow::onSaveAs, &saveAsButton_},
                                {tr_("LOAD…"), &PlaybookTreeWindow::onLoad, &loadButton_},
                                {tr_("IMPORT JSON…"), &PlaybookTreeWindow::onImportJson, nullptr},
                                {tr_("EXPORT JSON…"), &PlaybookTreeWindow::onExportJson, nullptr},
                                {tr_("FIT"), &PlaybookTreeWindow::zoomToFit, nullptr}};
    for (const Command& c : commands) {
        QPushButton* b = makeToolButton(c.text);
        b->setParent(toolbar);
        connect(b, &QPushButton::clicked, this, c.slot);
        if (c.keep)
            *c.keep = b;
        bar->addWidget(b);
    }
    main->addWidget(toolbar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* props = new QWidget(this);
    props->setObjectName(QStringLiteral("pbProps"));
    props->setAttribute(Qt::WA_StyledBackground);
    // The column keeps this width and the canvas, added with stretch 1, takes what is left.
    props->setFixedWidth(248);
    pbStyle(props, QStringLiteral("#pbProps { background: #0a0a0c; border-right: 1px solid #1a1a1e; }"));
    auto* propsLayout = new QVBoxLayout(props);
    propsLayout->setContentsMargins(10, 8, 10, 10);
    propsLayout->setSpacing(6);
    auto* propsHeading = new QLabel(QStringLiteral("PROPERTIES"), props);
    pbStyle(propsHeading, QString::fromLatin1(kHeadingStyle));
    propsLayout->addWidget(propsHeading);
    propsStack_ = new QStackedWidget(props);
    propsLayout->addWidget(propsStack_, 1);

    QWidget* none = makePage("pbPageNone", -1);
    auto* noneLayout = static_cast<QVBoxLayout*>(none->layout());
    auto* hint = new QLabel(QStringLiteral("Select a node or connection to see its properties."), none);
    hint->setWordWrap(true);
    pbStyle(hint, QStringLiteral("color: #707780;"));
    noneLayout->addWidget(hint);
    noneLayout->addSpacing(14);
    auto* help =
        new QLabel(QStringLiteral("Right-click the canvas to add nodes.\n\nDrag from a node's bottom port onto "
                                  "another node to connect them.\n\nDrop a node inside a group frame to file "
                                  "it under that setup.\n\nMiddle-drag or Space+drag pans. Wheel zooms."),
                   none);
    help->setWordWrap(true);
    pbStyle(help, QStringLiteral("color: #555a60; font-size: 8pt;"));
    noneLayout->addWidget(help);
    noneLayout->addStretch();
    propsStack_->addWidget(none);

    QWidget* nodePage = makePage("pbPageNode", 4);
    auto* nodeLayout = static_cast<QVBoxLayout*>(nodePage->layout());
    nodeLayout->addWidget(makeFieldLabel("LABEL"));
    labelEdit_ = new QLineEdit(nodePage);
    labelEdit_->setObjectName(QStringLiteral("pbLabelEdit"));
    nodeLayout->addWidget(labelEdit_);
    nodeLayout->addSpacing(6);
    nodeLayout->addWidget(makeFieldLabel("KIND"));
    kindCombo_ = new QComboBox(nodePage);
    kindCombo_->setObjectName(QStringLiteral("pbKindCombo"));
    addWordChoice(kindCombo_, "Decision");
    addWordChoice(kindCombo_, "Condition");
    addWordChoice(kindCombo_, "Outcome");
    addWordChoice(kindCombo_, "Group");
    nodeLayout->addWidget(kindCombo_);
    nodeLayout->addSpacing(6);
    nodeLayout->addWidget(makeFieldLabel("ACCENT"));
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    // Six swatches to a row: colour 7 lands in row 1, column 1. The position in swatches_ is the
    // colour number stored in a node, so refreshProps can find the chosen one by index.
    for (int i = 0; i < kJournalTagPaletteSize; ++i) {
        auto* swatch = new QToolButton(nodePage);
        swatch->setFixedSize(20, 20);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setToolTip(tr_(kJournalTagPaletteName[i]));
        // The index is captured by value, as the loop variable is gone by the time the swatch is
        // clicked.
        connect(swatch, &QToolButton::clicked, this, [this, i] { onColorPicked(i); });
        grid->addWidget(swatch, i / 6, i % 6);
        swatches_.append(swatch);
    }
    nodeLayout->addLayout(grid);
    nodeLayout->addSpacing(6);
    nodeLayout->addWidget(makeFieldLabel("NOTE"));
    noteEdit_ = new QPlainTextEdit(nodePage);
    noteEdit_->setObjectName(QStringLiteral("pbNoteEdit"));
    noteEdit_->setFixedHeight(110);
    noteEdit_->setPlaceholderText(tr_("What must be true / what to do…"));
    nodeLayout->addWidget(noteEdit_);
    nodeLayout->addStretch();
    QPushButton* deleteNode = makeDeleteButton(tr_("DELETE"));
    nodeLayout->addWidget(deleteNode);
    propsStack_->addWidget(nodePage);

    QWidget* edgePage = makePage("pbPageEdge", 8);
    auto* edgeLayout = static_cast<QVBoxLayout*>(edgePage->layout());
    edgeLayout->addWidget(makeFieldLabel("CONNECTION"));
    edgeLabel_ = new QLabel(edgePage);
    edgeLabel_->setObjectName(QStringLiteral("pbEdgeLabel"));
    edgeLabel_->setWordWrap(true);
    pbStyle(edgeLabel_, QStringLiteral("color: #d0d0d0;"));
    edgeLayout->addWidget(edgeLabel_);
    edgeLayout->addStretch();
    QPushButton* deleteEdge = makeDeleteButton(tr_("DELETE CONNECTION"));
    edgeLayout->addWidget(deleteEdge);
    propsStack_->addWidget(edgePage);
    body->addWidget(props);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas keeps its own size instead of being stretched to the viewport; a zoomed playbook
    // larger than the viewport is reached by scrolling.
    scroll_->setWidgetResizable(false);
    // A drawing plane: its scroll positions are canvas coordinates, which a scroll area mirrored
    // for Arabic would count from the right edge and so show an empty stretch of the canvas.
    scroll_->setLayoutDirection(Qt::LeftToRight);
    pbStyle(scroll_, QStringLiteral("QScrollArea { background: #0a0a0c; border: 0; }"));
    // Created without a parent because setWidget below hands its ownership to the scroll area.
    canvas_ = new PlaybookCanvas(nullptr, trades_);
    scroll_->setWidget(canvas_);
    canvas_->setScrollArea(scroll_);
    body->addWidget(scroll_, 1);
    main->addLayout(body, 1);

    connect(canvas_, &PlaybookCanvas::selectionChanged, this, &PlaybookTreeWindow::onSelectionChanged);
    connect(canvas_, &PlaybookCanvas::modelEdited, this, &PlaybookTreeWindow::onModelEdited);
    connect(canvas_, &PlaybookCanvas::nodeDoubleClicked, this, [this] {
        // The label field is on page 1; with another page showing, the focus would go to a hidden
        // field.
        if (propsStack_->currentIndex() != 1)
            return;
        labelEdit_->setFocus(Qt::OtherFocusReason);
        labelEdit_->selectAll();
    });
    // textEdited and activated fire for the user's own input and not when refreshProps fills the
    // fields.
    connect(labelEdit_, &QLineEdit::textEdited, this, &PlaybookTreeWindow::onLabelEdited);
    connect(kindCombo_, &QComboBox::activated, this, &PlaybookTreeWindow::onKindChanged);
    // A plain text edit has no signal for user input alone: textChanged also fires on
    // setPlainText, so onNoteEdited depends on the refreshing_ flag to ignore a refill.
    connect(noteEdit_, &QPlainTextEdit::textChanged, this, &PlaybookTreeWindow::onNoteEdited);
    connect(deleteNode, &QPushButton::clicked, this, &PlaybookTreeWindow::onDeleteSelected);
    connect(deleteEdge, &QPushButton::clicked, this, &PlaybookTreeWindow::onDeleteSelected);
}

QString PlaybookTreeWindow::titleText() const { return titleLabel_->text(); }

// 0 when nothing is selected, 1 for a node, 2 for a connection.
int PlaybookTreeWindow::propsPage() const { return propsStack_->currentIndex(); }

// The text is built from copies of the name and the dirty flag, so this must be called again after
// either changes, and after setModel when the model is replaced.
void PlaybookTreeWindow::refreshTitle() {
    // Composed again on a language switch: the example's name reads in the new language too.
    showLocaleText(titleLabel_, LocaleText([stored = canvas_->model().name, dirty = dirty_] {
                       const QString name = stored.isEmpty() ? tr_("Untitled") : PlaybookModel::shownLabel(stored);
                       // Both values go into one arg call, so a name that itself contains %2 is
                       // shown as typed. An unsaved playbook named Opening reads "· Opening •".
                       return QStringLiteral("· %1%2").arg(name, dirty ? QStringLiteral(" •") : QString());
                   }));
}

// The single entry point for marking an edit. Starting a running timer restarts it: edits at 0,
// 400 and 900 ms lead to one draft write at about 1900 ms.
void PlaybookTreeWindow::setDirty() {
    draftTimer_->start();
    // The title changes on the first edit alone, so later ones skip the rebuild; the timer above
    // must still restart for them.
    if (dirty_)
        return;
    dirty_ = true;
    refreshTitle();
}

// True when there is nothing to lose or the user agreed. It changes no state, so the caller still
// has to replace the playbook and drop the draft.
bool PlaybookTreeWindow::confirmDiscard() {
    if (!dirty_)
        return true;
    return prompt::confirm(this, tr_("Unsaved changes"), tr_("Discard unsaved changes to the current playbook?"),
                           tr_("DISCARD"));
}

// Makes a stored snapshot the current playbook. The row's time is noted now as the baseline onSave
// compares with, and the title comes last because it reads the canvas's model and the dirty flag.
void PlaybookTreeWindow::adoptModel(PlaybookModel model, qint64 id) {
    snapshotId_ = id;
    snapshotUpdatedMs_ = savedMsOf(id);
    dirty_ = false;
    forgetDraft();
    canvas_->setModel(std::move(model));
    canvas_->setStatsSnapshotId(id);
    refreshTitle();
}

void PlaybookTreeWindow::onNew() {
    if (!confirmDiscard())
        return;
    // Id -1 leaves the new playbook unattached, so its first save asks for a name. It is not dirty
    // until edited, and the stored draft of the old one goes.
    snapshotId_ = -1;
    snapshotUpdatedMs_ = 0;
    dirty_ = false;
    forgetDraft();
    PlaybookModel empty;
    empty.name = QStringLiteral("Untitled");
    empty.nextNodeId = 0;
    canvas_->setModel(std::move(empty));
    canvas_->setStatsSnapshotId(-1);
    refreshTitle();
    // An empty playbook has nothing to fit, so the view returns to full size at the canvas origin.
    canvas_->setZoom(1.0);
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
}

void PlaybookTreeWindow::onSave() {
    if (!storeAvailable_)
        return;
    // No row to overwrite: a new or imported playbook, an unattached draft, or one whose row was
    // deleted in the load dialog.
    if (snapshotId_ < 0) {
        onSaveAs();
        return;
    }
    // The row was written or deleted since these edits started from it (another editor window
    // saved it, the load dialog of one deleted it): a plain save would drop that work unseen,
    // so a gone row asks for a name and a changed one asks before it is overwritten.
    const qint64 savedMs = savedMsOf(snapshotId_);
    // If the row read 1000 when the edits began and reads 2000 now, someone else saved it. Equal
    // times mean the row is as it was and is overwritten without a question.
    if (savedMs != snapshotUpdatedMs_) {
        // A gone row reads 0 and skips the question, since there is nothing to overwrite.
        // Declining the question also leads to the name prompt, where the user can still cancel.
        if (savedMs == 0 ||
            !prompt::confirm(
                this, tr_("Save Playbook"),
                tr_("This snapshot was saved from another window since you opened it. Overwrite that save with yours?"),
                tr_("OVERWRITE"), tr_("SAVE AS NEW"))) {
            onSaveAs();
            return;
        }
    }
    const PlaybookModel& m = canvas_->model();
    // Written under the model's current name. On failure the window stays dirty and its draft is
    // kept, so nothing is lost.
    const qint64 id = PlaybookStore::save(snapshotId_, m.name, m.toJsonText(), journal_);
    if (id < 1) {
        prompt::alert(this, tr_("Save Playbook"), tr_("The snapshot could not be saved."));
        return;
    }
    // The id is taken from the result because the store makes a new row when the old one has
    // vanished, and further saves must go to that row.
    snapshotId_ = id;
    // The new time becomes the baseline; without it the next save would take this window's own
    // save for a foreign one.
    snapshotUpdatedMs_ = savedMsOf(id);
    canvas_->setStatsSnapshotId(id);
    forgetDraft();
    if (dirty_) {
        dirty_ = false;
        refreshTitle();
    }
}

// Writes a new row and attaches the window to it, leaving the row the edits started from as it
// was. A cancelled prompt or a name of blanks changes nothing.
void PlaybookTreeWindow::onSaveAs() {
    if (!storeAvailable_)
        return;
    PlaybookModel& m = canvas_->model();
    const QString proposed = m.name.isEmpty() ? QStringLiteral("My Playbook") : m.name;
    bool ok = false;
    const QString name =
        prompt::getText(this, tr_("Save Playbook As"), tr_("Snapshot name:"), QLineEdit::Normal, proposed, &ok)
            .trimmed();
    if (!ok || name.isEmpty())
        return;
    const QString oldName = m.name;
    // Set before toJsonText so the JSON is made from the renamed model; the old name is put back
    // if the save fails.
    m.name = name;
    const qint64 id = PlaybookStore::save(-1, name, m.toJsonText(), journal_);
    if (id < 1) {
        m.name = oldName;
        prompt::alert(this, tr_("Save Playbook"), tr_("The snapshot could not be saved."));
        return;
    }
    snapshotId_ = id;
    snapshotUpdatedMs_ = savedMsOf(id);
    canvas_->setStatsSnapshotId(id);
    dirty_ = false;
    forgetDraft();
    refreshTitle();
}

// The choice is made in a modal dialog that can also delete snapshots. The current playbook is
// replaced at the very end, after the chosen one has been read in full.
void PlaybookTreeWindow::onLoad() {
    if (!storeAvailable_)
        return;
    const QList<PlaybookSnapshot> rows = PlaybookStore::snapshots(journal_);
    if (rows.isEmpty()) {
        prompt::alert(this, tr_("Load Playbook"), tr_("No saved playbooks yet."));
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(tr_("Load Playbook"));
    dialog.resize(380, 320);
    auto* lay = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    lay->addWidget(list, 1);
    // Captures just the list pointer, so the delete handler can hold its own copy and refill the
    // list after a removal.
    auto fill = [list](const QList<PlaybookSnapshot>& snapshots) {
        list->clear();
        for (const PlaybookSnapshot& s : snapshots) {
            const QString when = displayDateTime(QDateTime::fromMSecsSinceEpoch(s.updatedMs))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            auto* item = new QListWidgetItem(QStringLiteral("%1    %2").arg(s.name, when), list);
            // The row id travels with the item, since the visible text is a name and a time and
            // does not identify a row.
            item->setData(Qt::UserRole, s.id);
        }
        if (list->count() > 0)
            list->setCurrentRow(0);
    };
    fill(rows);
    auto* buttons = new QHBoxLayout;
    QPushButton* loadButton = makeToolButton(tr_("LOAD"));
    QPushButton* deleteButton = makeToolButton(tr_("DELETE"));
    QPushButton* cancelButton = makeToolButton(tr_("CANCEL"));
    for (QPushButton* b : {loadButton, deleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons);
    // Load and a double click both accept the dialog; the selection is read after exec returns,
    // while the list still exists.
    connect(loadButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    connect(deleteButton, &QPushButton::clicked, &dialog, [this, list, fill] {
        QListWidgetItem* current = list->currentItem();
        if (!current)
            return;
        const qint64 id = current->data(Qt::UserRole).toLongLong();
        if (!PlaybookStore::remove(id, journal_))
            return;
        // The open playbook has just lost its row. It stays on the canvas as unsaved work, so the
        // next save asks for a name and a draft is kept meanwhile.
        if (id == snapshotId_) {
            snapshotId_ = -1;
            setDirty();
        }
        fill(PlaybookStore::snapshots(journal_));
    });
    // The list can be empty here if the last snapshot was deleted before the dialog was accepted.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return;
    const qint64 id = list->currentItem()->data(Qt::UserRole).toLongLong();
    // Asked after the choice, so cancelling the dialog never raises the question.
    if (!confirmDiscard())
        return;
    QString name;
    QString json;
    PlaybookModel model;
    // Reads into locals, so a row that is gone or unreadable leaves the open playbook and its
    // edits as they were.
    if (!PlaybookStore::load(id, &name, &json, journal_) || !PlaybookModel::fromJsonText(json, &model)) {
        prompt::alert(this, tr_("Load Playbook"), tr_("That snapshot could not be read."));
        return;
    }
    model.name = name;
    adoptModel(std::move(model), id);
    zoomToFit();
}

// Asks about unsaved changes before the file is chosen; importJsonFile does not ask, so another
// caller must do so itself.
void PlaybookTreeWindow::onImportJson() {
    if (!confirmDiscard())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr_("Import Playbook JSON"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        tr_("JSON (*.json);;All files (*)"));
    if (path.isEmpty())
        return;
    importJsonFile(path);
}

void PlaybookTreeWindow::importJsonFile(const QString& path) {
    QByteArray bytes;
    QString error;
    // The size limit goes to the reader, and any result but Ok ends in the same message with the
    // open playbook unchanged.
    if (readStoredFile(path, kMaxPlaybookFileBytes, &bytes, &error) != StoredFileRead::Ok) {
        prompt::alert(this, tr_("Import Playbook"), tr_("Could not open the file."));
        return;
    }
    PlaybookModel model;
    if (!PlaybookModel::fromJsonText(QString::fromUtf8(bytes), &model)) {
        prompt::alert(this, tr_("Import Playbook"), tr_("Not a valid playbook JSON document."));
        return;
    }
    // A file named ES.open.json gives the name ES.open: only the last suffix is dropped.
    if (model.name.isEmpty())
        model.name = QFileInfo(path).completeBaseName();
    // An import belongs to no row, so a save cannot overwrite the snapshot that was open before.
    snapshotId_ = -1;
    canvas_->setModel(std::move(model));
    canvas_->setStatsSnapshotId(-1);
    // Cleared so that setDirty does not return early: it has to rebuild the title with the
    // imported name as well as start the draft timer. The model must already be on the canvas by
    // then.
    dirty_ = false;
    setDirty();
    zoomToFit();
}

// Exporting is not saving: the dirty flag, the draft and the snapshot id are left alone.
void PlaybookTreeWindow::onExportJson() {
    const QString path = QFileDialog::getSaveFileName(this, tr_("Export Playbook JSON"), proposedExportPath(),
                                                      QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        return;
    exportJsonFile(path);
}

QString PlaybookTreeWindow::proposedExportPath() const {
    // The playbook's name, which may hold a "/" ("ES/NQ opening") or run long, is only a
    // suggestion: the file dialog must not open in a folder that does not exist.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           fileNameBaseFor(canvas_->model().name, QStringLiteral("playbook")) + QStringLiteral(".json");
}

void PlaybookTreeWindow::exportJsonFile(const QString& path) {
    // Written beside and renamed over: a failed export never leaves half a file where a good
    // one was.
    QString error;
    if (!writeStoredFileDurably(path, canvas_->model().toJsonText().toUtf8(), &error))
        prompt::alert(this, tr_("Export Playbook"), tr_("Could not write the file."));
}

// Scales the content to the viewport and centres it. Before the window is laid out the viewport
// has no useful size, so the call repeats itself for a short while.
void PlaybookTreeWindow::zoomToFit() {
    if (!scroll_ || !canvas_)
        return;
    const int w = scroll_->viewport()->width();
    const int h = scroll_->viewport()->height();
    if (w >= 60 && h >= 60) {
        fitRetries_ = 0;
        const QRectF b = canvas_->contentBounds();
        // The tighter direction decides, less 4 percent for a margin. Content of 1000 by 500 in a
        // viewport of 600 by 400 gives min(0.6, 0.8) * 0.96 = 0.576; a small playbook stops at
        // 1.25 and a huge one at 0.3.
        const double zoom = std::clamp(std::min(w / b.width(), h / b.height()) * 0.96, 0.3, 1.25);
        canvas_->setZoom(zoom);
        // Read back from the canvas, so the scroll positions follow the zoom in effect rather than
        // the one requested.
        const double z = canvas_->zoom();
        // Puts the scaled centre in the middle of the viewport. The scroll bar limits the value to
        // its range, so a negative one becomes its minimum.
        scroll_->horizontalScrollBar()->setValue(int(b.center().x() * z - w / 2.0));
        scroll_->verticalScrollBar()->setValue(int(b.center().y() * z - h / 2.0));
        return;
    }
    // Five retries at most, 80 ms apart, about 0.4 s in total. The count returns to 0 at the next
    // fit that succeeds.
    if (fitRetries_ <= 4) {
        ++fitRetries_;
        QTimer::singleShot(80, this, &PlaybookTreeWindow::zoomToFit);
    }
}

void PlaybookTreeWindow::onSelectionChanged() { refreshProps(); }

void PlaybookTreeWindow::onModelEdited() { setDirty(); }

// Shared by both delete buttons; the canvas decides from its own selection what goes.
void PlaybookTreeWindow::onDeleteSelected() { canvas_->deleteSelection(); }

// Id 0 means no node is selected. The pointer leads into the canvas's model, so it should not be
// held while nodes are added or removed or the model is replaced.
PlaybookNode* PlaybookTreeWindow::selectedNode() const {
    const int id = canvas_->selectedNodeId();
    return id != 0 ? canvas_->model().node(id) : nullptr;
}

// Fills the page that matches the selection. While refreshing_ is set the edit handlers return at
// once, so filling the fields is not taken for an edit and does not mark the playbook dirty.
void PlaybookTreeWindow::refreshProps() {
    refreshing_ = true;
    const int selected = canvas_->selectedNodeId();
    const int edge = canvas_->selectedEdgeIndex();
    const PlaybookModel& m = canvas_->model();
    if (selected != 0) {
        if (const PlaybookNode* n = m.node(selected)) {
            propsStack_->setCurrentIndex(1);
            labelEdit_->setText(n->label);
            kindCombo_->setCurrentIndex(comboIndexOfKind(n->kind));
            // The swatches are all restyled, not just the chosen one, so the orange frame also
            // leaves the colour picked before.
            for (int i = 0; i < swatches_.size(); ++i)
                pbStyle(swatches_[i], QStringLiteral("QToolButton { background: %1; border: %2; }")
                                          .arg(QColor::fromRgb(kJournalTagPalette[i]).name(),
                                               i == n->color ? QStringLiteral("2px solid #ff6b35")
                                                             : QStringLiteral("1px solid #2a2a32")));
            noteEdit_->setPlainText(n->note);
        }
    } else if (edge >= 0 && edge < m.edges.size()) {
        propsStack_->setCurrentIndex(2);
        // Either end may be missing from the model. The text then gets kind -1 and an empty label
        // instead of following a null pointer.
        const PlaybookNode* upper = m.node(m.edges[edge].from);
        const PlaybookNode* lower = m.node(m.edges[edge].to);
        // Composed again on a language switch (the kinds' names), the example's labels read as
        // the canvas shows them.
        const int none = -1;
        // Kinds and labels are captured as copies because the text may be composed again at a
        // later language switch, when these node pointers may no longer be valid.
        showLocaleText(edgeLabel_, LocaleText([upperKind = upper ? int(upper->kind) : none,
                                               upperLabel = upper ? upper->label : QString(),
                                               lowerKind = lower ? int(lower->kind) : none,
                                               lowerLabel = lower ? lower->label : QString()] {
                           return QStringLiteral("%1 “%2”\n   ↓\n%3 “%4”")
                               .arg(PlaybookNode::kindName(upperKind), PlaybookModel::shownLabel(upperLabel),
                                    PlaybookNode::kindName(lowerKind), PlaybookModel::shownLabel(lowerLabel));
                       }));
    } else {
        propsStack_->setCurrentIndex(0);
    }
    refreshing_ = false;
}

void PlaybookTreeWindow::onLabelEdited() {
    PlaybookNode* n = refreshing_ ? nullptr : selectedNode();
    if (!n)
        return;
    // Writes straight into the canvas's model, so the canvas sends no edit signal of its own: the
    // handler has to mark the playbook dirty and ask for a repaint.
    n->label = labelEdit_->text();
    setDirty();
    canvas_->update();
}

void PlaybookTreeWindow::onNoteEdited() {
    PlaybookNode* n = refreshing_ ? nullptr : selectedNode();
    if (!n)
        return;
    n->note = noteEdit_->toPlainText();
    setDirty();
    canvas_->update();
}

void PlaybookTreeWindow::onColorPicked(int index) {
    PlaybookNode* n = refreshing_ ? nullptr : selectedNode();
    if (!n)
        return;
    // Keeps the stored colour within 0 to 11.
    n->color = std::clamp(index, 0, 11);
    setDirty();
    // Moves the frame to the new swatch; the canvas selection has not changed, so nothing else
    // would refresh the page.
    refreshProps();
    canvas_->update();
}

// Changing to or from a group affects other parts of the model too: a former group releases its
// members, and a new group loses its connections and its own membership.
void PlaybookTreeWindow::onKindChanged(int index) {
    PlaybookNode* n = refreshing_ ? nullptr : selectedNode();
    if (!n)
        return;
    const PlaybookNode::Kind kind = kindOfComboIndex(index);
    // Choosing the kind the node already has is not an edit and must not mark the playbook dirty.
    if (kind == n->kind)
        return;
    PlaybookModel& m = canvas_->model();
    const int id = n->id;
    if (kind != PlaybookNode::Group) {
        // Noted before the kind is overwritten. If node 7 was a group, the nodes whose group is 7
        // go back to 0, no group, and do not point at a node that can no longer hold them.
        const bool wasGroup = n->kind == PlaybookNode::Group;
        n->kind = kind;
        if (wasGroup)
            for (PlaybookNode& member : m.nodes)
                if (member.group == id)
                    member.group = 0;
    } else {
        // Counts the connections at either end of the node. The test is the same as in the removal
        // below, so the number shown is the number removed.
        const auto touching = std::count_if(m.edges.cbegin(), m.edges.cend(),
                                            [id](const PlaybookEdge& e) { return e.from == id || e.to == id; });
        if (touching > 0 && !prompt::confirm(this, tr_("Convert To Group"),
                                             trCountArg("Group frames are containers, not graph nodes — converting "
                                                        "removes this node's %1 connection. Continue?",
                                                        "Group frames are containers, not graph nodes — converting "
                                                        "removes this node's %1 connections. Continue?",
                                                        touching),
                                             tr_("CONVERT"))) {
            // The combo already shows Group; refilling the page sets it back to the kind the node
            // still has.
            refreshProps();
            return;
        }
        // Looked up again by id rather than reusing the pointer taken before the prompt, which may
        // have let other events run.
        n = m.node(id);
        n->kind = PlaybookNode::Group;
        // A group is not itself kept inside another group, so any membership it had as a node ends
        // here.
        n->group = 0;
        m.edges.removeIf([id](const PlaybookEdge& e) { return e.from == id || e.to == id; });
    }
    setDirty();
    canvas_->update();
}

} // namespace quorvane
