// The sim gym's picker; see SimGymDialog.h. The library is DrillScenarioStore's; this dialog
// only shows it, edits it through the store and writes a row into the form.
#include "film/SimGymDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/DeskDay.h"
#include "core/DisplayClock.h"
#include "core/FigureSpinBox.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "film/DrillMetaDialog.h"
#include "film/FilmKit.h"
#include "market/SessionClock.h"
#include "selftest/FixedClock.h"
#include "shell/commands/DrillScenarioStore.h"

namespace quorvane {

namespace {

// Offers a form for symbol, date, start and length above a list of saved and suggested windows,
// and keeps the choice for the caller to read after acceptance. Selecting a row copies it into the
// form, which stays the source of the window unless a blind drill swaps in a hidden one at start.
// Rows carry their scenario in item data roles, and the selection and library handlers read it
// back from there. Library changes go to the store first; the tree is then rebuilt from it and,
// except after a delete, the affected row is found again by id.
constexpr int64_t kMinuteMs = 60000;
constexpr int64_t kDayMs = 86400000;
// Caps both the duration field and the length of a row loaded into it. The duration tooltip and
// the adjustment note spell out 390 in their text, so a change here has to reach those words too.
constexpr int kMaxDrillMinutes = kRegularSessionMinutes; // a full cash session
constexpr int kHistoryDays = 365;

// The form is on the desk's clock, as the library's WINDOW column and every time of the film
// are: its today is the desk's (still yesterday in New York for an hour or five after UTC's
// midnight), and a row loads into it as that column shows it.
QDateTime deskTimeOf(int64_t ms) { return displayDateTime(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())); }

QDate todayByNow() { return deskDateOf(fixedOrWallNowMs()); }

// Values the switch does not name fall through to grey, so a row still gets a readable colour.
const char* availabilityColour(DrillScenarioStore::Availability a) {
    switch (a) {
    case DrillScenarioStore::TapeAndDepth:
        return film::kBlue;
    case DrillScenarioStore::DepthGone:
        return film::kOrange;
    case DrillScenarioStore::TapeGone:
        return film::kRed;
    }
    return film::kGrey;
}

// Whole days, rounded down, up to two weeks, then whole weeks, also rounded down: 13 days gives
// "13d", 14 days "2w", and 20 days still "2w". A negative age, from a window that starts later
// than now, also reads as today.
QString ageText(int64_t ageMs) {
    if (ageMs < kDayMs)
        return tr_("today");
    const int64_t days = ageMs / kDayMs;
    if (ageMs < 14 * kDayMs)
        return QStringLiteral("%1d").arg(days);
    return QStringLiteral("%1w").arg(days / 7);
}

void addGroupRow(QTreeWidget* tree, const QString& text) {
    auto* group = new QTreeWidgetItem(tree);
    group->setText(0, text);
    // Enabled but not selectable, so a heading cannot be picked as a drill. It also carries no
    // role data: its id reads as empty and its start as 0, which is how the handlers tell it from
    // a scenario.
    group->setFlags(Qt::ItemIsEnabled);
    group->setForeground(0, QColor(QLatin1String(film::kGrey)));
    // Spanning works only on an item that already belongs to a tree, which the constructor call
    // above has seen to.
    group->setFirstColumnSpanned(true);
}

void addScenarioRow(QTreeWidget* tree, QTreeWidgetItem* parent, const DrillScenario& s, int64_t now) {
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    // Rounds to the nearest minute and never shows less than one: 89 s gives 119000 / 60000 = 1,
    // 90 s gives 120000 / 60000 = 2, and 20 s would give 0 but is raised to 1.
    const int64_t minutes = std::max<int64_t>(1, (s.toMs - s.fromMs + 30000) / kMinuteMs);
    const auto availability = DrillScenarioStore::classify(s.fromMs, now);
    row->setText(0, s.name);
    row->setText(1, s.symbol);
    row->setText(
        2,
        QStringLiteral("%1 · %2m")
            .arg(deskTimeOf(s.fromMs).toString(QStringLiteral("yyyy-MM-dd HH:mm")))
            .arg(minutes));
    row->setText(3, ageText(now - s.fromMs));
    row->setText(4, DrillScenarioStore::availabilityLabel(availability));
    row->setForeground(4, QColor(QLatin1String(availabilityColour(availability))));
    const QString tip = (s.note.isEmpty() ? QString() : s.note + QStringLiteral("\n\n")) +
                        DrillScenarioStore::availabilityTip(availability);
    // Sets the tip on all five columns, since an item's tooltip belongs to a single column. The
    // plain text is converted to escaped rich text, so markup typed in a note shows as characters
    // and its line breaks survive.
    for (int c = 0; c < 5; ++c)
        row->setToolTip(c, Qt::convertFromPlainText(tip, Qt::WhiteSpacePre));
    // The exact milliseconds are kept beside the shown text, which is rounded to minutes.
    // scenarioOfRow reads the same roles back, so a field added here needs its counterpart there.
    row->setData(0, SimGymDialog::IdRole, s.id);
    row->setData(0, SimGymDialog::SymbolRole, s.symbol);
    row->setData(0, SimGymDialog::FromRole, qlonglong(s.fromMs));
    row->setData(0, SimGymDialog::ToRole, qlonglong(s.toMs));
    row->setData(0, SimGymDialog::NameRole, s.name);
}

// Rebuilds the scenario from the roles alone, so the note stays empty: it lives only in the row's
// tooltip. The result is good for filling the form, not for writing back to the store.
DrillScenario scenarioOfRow(const QTreeWidgetItem* row) {
    DrillScenario s;
    s.id = row->data(0, SimGymDialog::IdRole).toString();
    s.symbol = row->data(0, SimGymDialog::SymbolRole).toString();
    s.fromMs = row->data(0, SimGymDialog::FromRole).toLongLong();
    s.toMs = row->data(0, SimGymDialog::ToRole).toLongLong();
    s.name = row->data(0, SimGymDialog::NameRole).toString();
    return s;
}

} // namespace

SimGymDialog::SimGymDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Sim Gym — Trade a Past Session"));
    setMinimumWidth(620);
    auto* column = new QVBoxLayout(this);
    auto* intro = new QLabel(tr_("Replay a recorded session tick-by-tick and TRADE it.\nFills journal to account SIM "
                                 "(kept out of your live analytics)."),
                             this);
    intro->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(QLatin1String(film::kGrey)));
    intro->setWordWrap(true);
    column->addWidget(intro);

    const QDate today = todayByNow();
    auto* form = new QFormLayout;
    m_symbolEdit = new QLineEdit(QStringLiteral("ES"), this);
    m_symbolEdit->setMaxLength(12);
    m_dateEdit = new QDateEdit(today, this);
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDateRange(today.addDays(-kHistoryDays), today);
    const QTime start = deskTimeOf(fixedOrWallNowMs() - 30 * kMinuteMs).time();
    m_timeEdit = new QTimeEdit(QTime(start.hour(), start.minute()), this);
    m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_durationSpin = new CountSpinBox(this);
    m_durationSpin->setRange(1, kMaxDrillMinutes);
    m_durationSpin->setValue(10);
    m_durationSpin->setSuffix(QStringLiteral(" ") + tr_("min"));
    m_durationSpin->setToolTip(tr_("Up to a full session (390 min). Past 15 min the tape STREAMS in chunks "
                                   "behind the clock, so a whole day plays without loading it all at once."));
    m_blindCheck = new QCheckBox(
        tr_("Blind drill — random recent session, date hidden, no peeking (grade on the scorecard)"), this);
    m_blindCheck->setToolTip(tr_(
        "Trade a recorded session with NO hindsight: the date is hidden, you cannot scrub ahead, and a random recent "
        "day is chosen so you can't recall what happened. Your fills are graded per attempt."));
    form->addRow(tr_("Symbol"), m_symbolEdit);
    form->addRow(tr_("Date"), m_dateEdit);
    form->addRow(tr_("Start (%1)").arg(displaySuffixQ(long(fixedOrWallNowMs() / 1000))), m_timeEdit);
    form->addRow(tr_("Duration"), m_durationSpin);
    form->addRow(m_blindCheck);
    column->addLayout(form);

    auto* libraryTitle = new QLabel(tr_("SCENARIO LIBRARY"), this);
    libraryTitle->setStyleSheet(
        QStringLiteral("color:%1; font-size:9px; font-weight:700;").arg(QLatin1String(film::kOrange)));
    column->addWidget(libraryTitle);
    m_libraryTree = new QTreeWidget(this);
    setWordHeaders(m_libraryTree, {"NAME", "SYM", "WINDOW", "AGE", "TAPE"});
    m_libraryTree->setRootIsDecorated(false);
    m_libraryTree->setUniformRowHeights(true);
    m_libraryTree->setAllColumnsShowFocus(true);
    m_libraryTree->setMinimumHeight(180);
    // Each column at least as wide as its head in the desk's language ("ANTIGÜEDAD" for AGE).
    const int widths[4] = {230, 50, 150, 50};
    // The size hints below depend on the header's font and style, which are settled only once it
    // is polished; without this they could be measured with the wrong font.
    m_libraryTree->header()->ensurePolished();
    for (int c = 0; c < 4; ++c)
        m_libraryTree->setColumnWidth(c, std::max(widths[c], m_libraryTree->header()->sectionSizeHint(c)));
    column->addWidget(m_libraryTree, 1);

    m_honestyLabel = new QLabel(this);
    m_honestyLabel->setWordWrap(true);
    m_honestyLabel->setTextFormat(Qt::PlainText);
    m_honestyLabel->hide();
    column->addWidget(m_honestyLabel);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(tr_("Save current as…"), this);
    save->setToolTip(tr_("Save the symbol + window above as a named drill (one shareable JSON file in your "
                         "library)."));
    auto* import = new QPushButton(tr_("Import…"), this);
    import->setToolTip(tr_("Add a shared drill file to your library (from another trader)."));
    m_exportButton = new QPushButton(tr_("Export…"), this);
    m_renameButton = new QPushButton(tr_("Rename…"), this);
    m_deleteButton = new QPushButton(tr_("Delete"), this);
    // These three act on a saved drill, and nothing is selected yet; onTreeSelection enables them.
    for (QPushButton* b : {m_exportButton, m_renameButton, m_deleteButton})
        b->setEnabled(false);
    for (QPushButton* b : {save, import, m_exportButton, m_renameButton, m_deleteButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    showLocaleText(box->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Start Drill"));
    column->addWidget(box);

    connect(save, &QPushButton::clicked, this, &SimGymDialog::onSaveCurrent);
    connect(import, &QPushButton::clicked, this, &SimGymDialog::onImport);
    connect(m_exportButton, &QPushButton::clicked, this, &SimGymDialog::onExport);
    connect(m_renameButton, &QPushButton::clicked, this, &SimGymDialog::onRename);
    connect(m_deleteButton, &QPushButton::clicked, this, &SimGymDialog::onDelete);
    // OK goes through startDrill rather than straight to accept, so an empty symbol keeps the
    // dialog open and a blind window is drawn before the caller can read it.
    connect(box, &QDialogButtonBox::accepted, this, &SimGymDialog::startDrill);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited fires for typing only, not for setText. The date, time and duration signals below
    // also fire when code sets the value, which is why loading a row needs the m_loadingForm
    // guard. Connecting after the initial values are set keeps construction from triggering the
    // handler.
    connect(m_symbolEdit, &QLineEdit::textEdited, this, &SimGymDialog::onFormChanged);
    connect(m_dateEdit, &QDateEdit::dateChanged, this, &SimGymDialog::onFormChanged);
    connect(m_timeEdit, &QTimeEdit::timeChanged, this, &SimGymDialog::onFormChanged);
    connect(m_durationSpin, &QSpinBox::valueChanged, this, &SimGymDialog::onFormChanged);
    connect(m_libraryTree, &QTreeWidget::itemSelectionChanged, this, &SimGymDialog::onTreeSelection);
    connect(m_libraryTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { onRowActivated(item); });
    reloadLibrary();
}

QString SimGymDialog::symbol() const { return m_symbolEdit->text().trimmed().toUpper(); }

// Reads the date and time fields as desk clock time and turns them back into epoch milliseconds,
// the reverse of what deskTimeOf does when a row is loaded.
int64_t SimGymDialog::formStartMs() const {
    return deskMsOf(m_dateEdit->date(), m_timeEdit->time());
}

// In a blind drill the hidden start replaces the form's, and the form itself is left untouched, so
// the drawn date never appears on screen.
int64_t SimGymDialog::fromMs() const {
    if (m_blind && m_hiddenFromMs > 0)
        return m_hiddenFromMs;
    return formStartMs();
}

int64_t SimGymDialog::toMs() const {
    const int64_t length = int64_t(m_durationSpin->value()) * kMinuteMs;
    if (m_blind) {
        // A hidden end counts only when it lies after the hidden start; otherwise the form's
        // duration is added to that start. With no hidden start either, the form's window is used,
        // in step with fromMs.
        if (m_hiddenToMs > m_hiddenFromMs)
            return m_hiddenToMs;
        if (m_hiddenFromMs > 0)
            return m_hiddenFromMs + length;
    }
    return formStartMs() + length;
}

QString SimGymDialog::contextLine() const {
    // Blind is tested before the name: a row chosen earlier may have left its name behind, and the
    // line must not carry it into a blind drill.
    if (m_blind)
        return tr_("BLIND DRILL");
    if (!m_chosenName.isEmpty())
        return tr_("DRILL · %1").arg(m_chosenName);
    return tr_("SIM DRILL");
}

void SimGymDialog::reloadLibrary() {
    // Deletes every item, so a row pointer taken before a reload must not be used after it.
    // Handlers that reselect keep the id instead.
    m_libraryTree->clear();
    // One reading of the clock serves both lists, so ages and availability are judged against the
    // same moment.
    const int64_t now = fixedOrWallNowMs();
    const QList<DrillScenario> saved = DrillScenarioStore::list();
    addGroupRow(m_libraryTree, saved.isEmpty() ? tr_("SAVED DRILLS — none yet (Save current as…, or SAVE "
                                                     "DRILL inside a Sim Gym window)")
                                               : tr_("SAVED DRILLS (%1)").arg(saved.size()));
    // Rows are added at the top level, as siblings of their heading. selectRowById searches that
    // level only and would miss nested rows.
    for (const DrillScenario& s : saved)
        addScenarioRow(m_libraryTree, nullptr, s, now);
    const QList<DrillScenario> suggested = DrillScenarioStore::suggestions(now);
    if (!suggested.isEmpty()) {
        addGroupRow(m_libraryTree,
                    tr_("SUGGESTED — session opens + FOMC statements (inside tape retention)"));
        for (const DrillScenario& s : suggested)
            addScenarioRow(m_libraryTree, nullptr, s, now);
    }
    m_libraryTree->expandAll();
    // A window's length is the end of its WINDOW text: the column widens rather than cut it off.
    const int least = m_libraryTree->columnWidth(2);
    m_libraryTree->resizeColumnToContents(2);
    m_libraryTree->setColumnWidth(2, std::max(least, m_libraryTree->columnWidth(2)));
}

// Making the row current also changes the selection, which runs onTreeSelection and loads the row
// into the form. An unknown id leaves the selection as it is.
void SimGymDialog::selectRowById(const QString& id) {
    // Headings have no id and read as empty, so without this check an empty id would match the
    // first heading.
    if (id.isEmpty())
        return;
    for (int i = 0; i < m_libraryTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_libraryTree->topLevelItem(i);
        if (row->data(0, IdRole).toString() == id) {
            m_libraryTree->setCurrentItem(row);
            return;
        }
    }
}

void SimGymDialog::onTreeSelection() {
    QTreeWidgetItem* row = m_libraryTree->currentItem();
    // An empty id marks a row that is not a saved drill, such as a heading, so there is nothing in
    // the library to export, rename or delete.
    const bool saved = row && !row->data(0, IdRole).toString().isEmpty();
    for (QPushButton* b : {m_exportButton, m_renameButton, m_deleteButton})
        b->setEnabled(saved);
    // A missing start reads as 0, which keeps headings out of the form.
    if (row && row->data(0, FromRole).toLongLong() > 0)
        loadScenarioIntoForm(scenarioOfRow(row));
}

void SimGymDialog::loadScenarioIntoForm(const DrillScenario& s) {
    // The setters below fire the form's change signals one at a time. Without the guard each would
    // run onFormChanged on a half-filled form, clearing the name and judging a mix of old and new
    // values.
    m_loadingForm = true;
    m_symbolEdit->setText(s.symbol);
    const QDateTime start = deskTimeOf(s.fromMs);
    const QDate today = todayByNow();
    // The range widens for the row only: a later manual pick is held to the usual year again.
    m_dateEdit->setDateRange(std::min(today.addDays(-kHistoryDays), start.date()), std::max(today, start.date()));
    m_dateEdit->setDate(start.date());
    m_timeEdit->setTime(start.time());
    const int64_t length = s.toMs - s.fromMs;
    // Nearest whole minute, held to 1–390: a 95 s drill gives 125000 / 60000 = 2, and a 400 min
    // one gives 390. The cap is applied in 64 bits before the cast, so a very long window cannot
    // overflow the int.
    m_durationSpin->setValue(length < 30000 ? 1
                                            : int(std::min<int64_t>((length + 30000) / kMinuteMs, kMaxDrillMinutes)));
    m_loadingForm = false;
    m_chosenName = s.name;
    // Reads the form back to see what survived. A start less than a second off passes, but the
    // length must match to the millisecond: the 95 s drill now shows 2 min, 120000 against 95000,
    // and earns the note.
    const bool exact =
        std::llabs(formStartMs() - s.fromMs) < 1000 && length == int64_t(m_durationSpin->value()) * kMinuteMs;
    m_adjustNote = exact ? QString()
                         : tr_("Note: the form is second/whole-minute granular (1–390 min) — this drill's "
                               "window was adjusted to fit. The saved file keeps the exact window.");
    // Runs last because the label includes m_adjustNote. It judges the row's exact start, not the
    // form's copy of it.
    updateHonestyLabel(s.fromMs);
}

// A change by hand means the form no longer stands for the chosen row, so its name and adjustment
// note go, and contextLine falls back to the plain label.
void SimGymDialog::onFormChanged() {
    if (m_loadingForm)
        return;
    m_chosenName.clear();
    m_adjustNote.clear();
    updateHonestyLabel(formStartMs());
}

void SimGymDialog::updateHonestyLabel(int64_t startMs) {
    if (!m_honestyLabel)
        return;
    const int64_t now = fixedOrWallNowMs();
    QStringList lines;
    const char* colour = film::kOrange;
    // The future is tested first because availability speaks of how old data is, and a window that
    // has not begun has none. A start equal to now counts as past.
    if (startMs > now) {
        lines << tr_("⚠ This window is in the FUTURE — nothing has been recorded yet. Starting it loads the "
                     "honest NO TAPE state.");
        colour = film::kRed;
    } else {
        const auto availability = DrillScenarioStore::classify(startMs, now);
        if (availability == DrillScenarioStore::DepthGone) {
            lines << DrillScenarioStore::availabilityTip(availability);
        } else if (availability == DrillScenarioStore::TapeGone) {
            lines << QStringLiteral("⚠ ") + DrillScenarioStore::availabilityTip(availability);
            colour = film::kRed;
        }
    }
    // Added below the availability warning, so both can show. It leaves the colour alone: on its
    // own it is orange, under a red warning it turns red too.
    if (!m_adjustNote.isEmpty())
        lines << m_adjustNote;
    if (lines.isEmpty()) {
        m_honestyLabel->hide();
        return;
    }
    m_honestyLabel->setText(lines.join(QLatin1Char('\n')));
    m_honestyLabel->setStyleSheet(QStringLiteral("color:%1; font-size:9px;").arg(QLatin1String(colour)));
    m_honestyLabel->show();
}

void SimGymDialog::startDrill() {
    if (m_symbolEdit->text().trimmed().isEmpty())
        return;
    // Records the checkbox at the moment of starting; the getters look at this flag, not at the
    // box.
    m_blind = m_blindCheck->isChecked();
    if (m_blind) {
        const QList<DrillScenario> pool = DrillScenarioStore::suggestions(fixedOrWallNowMs());
        if (!pool.isEmpty()) {
            // Uniform over the pool: a draw masked to the smallest covering power of two,
            // drawn again until it falls inside.
            const quint64 n = quint64(pool.size());
            // The loop copies the top bit of n - 1 into every lower bit. For six windows n - 1 is
            // 5 (binary 101) and the mask becomes 7; draws of 6 and 7 are thrown away, leaving 0
            // to 5 equally likely. Taking a remainder instead would favour the low indexes. A
            // single window gives mask 0 and is picked at once.
            quint64 mask = n - 1;
            for (int shift = 1; shift < 64; shift <<= 1)
                mask |= mask >> shift;
            quint64 pick = 0;
            do
                pick = QRandomGenerator::global()->generate64() & mask;
            while (pick >= n);
            // Only the window is taken from the drawn suggestion; the symbol stays the one in the
            // form.
            m_hiddenFromMs = pool.at(qsizetype(pick)).fromMs;
            m_hiddenToMs = pool.at(qsizetype(pick)).toMs;
        } else {
            // With nothing to draw from, the form's own window is used, still flagged as blind.
            m_hiddenFromMs = formStartMs();
            m_hiddenToMs = m_hiddenFromMs + int64_t(m_durationSpin->value()) * kMinuteMs;
        }
    }
    accept();
}

// A double click starts a drill without going through startDrill, so the checks are repeated here:
// headings are refused by their missing start, and an empty symbol keeps the dialog open.
void SimGymDialog::onRowActivated(QTreeWidgetItem* item) {
    if (!item || item->data(0, FromRole).toLongLong() < 1 || m_symbolEdit->text().trimmed().isEmpty())
        return;
    // Starting from a row names a known window, so the drill is not blind even when the box is
    // ticked.
    m_blind = false;
    accept();
}

// The handlers ask here again rather than rely on their button's state; null means the current row
// is not a saved drill.
QTreeWidgetItem* SimGymDialog::currentSavedRow() const {
    QTreeWidgetItem* row = m_libraryTree->currentItem();
    return row && !row->data(0, IdRole).toString().isEmpty() ? row : nullptr;
}

void SimGymDialog::onSaveCurrent() {
    if (symbol().isEmpty())
        return;
    // The three values go in through one arg call, so a "%2" typed into the symbol is not mistaken
    // for a placeholder, as it could be with chained calls.
    QString name = QStringLiteral("%1 %2 %3")
                       .arg(symbol(), m_dateEdit->date().toString(QStringLiteral("yyyy-MM-dd")),
                            m_timeEdit->time().toString(QStringLiteral("HH:mm")));
    QString note;
    if (!promptDrillMeta(this, tr_("Save Drill Scenario"), &name, &note))
        return;
    DrillScenario s;
    s.name = name;
    s.symbol = symbol();
    s.fromMs = fromMs();
    s.toMs = toMs();
    s.note = note;
    QString error;
    if (!DrillScenarioStore::save(&s, &error)) {
        prompt::alert(this, tr_("Save Drill Scenario"), error);
        return;
    }
    reloadLibrary();
    // The id is read only after the save, which was given s by pointer. Reselecting reloads the
    // form from the stored drill and gives the choice its name.
    selectRowById(s.id);
}

void SimGymDialog::onImport() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr_("Import Drill Scenario"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("JSON (*.json);;All files (*)"));
    if (path.isEmpty())
        return;
    DrillScenario s;
    QString error;
    if (!DrillScenarioStore::importFile(path, &s, &error)) {
        prompt::alert(this, tr_("Import Drill Scenario"), tr_("Not a valid drill scenario file.\n%1").arg(error));
        return;
    }
    reloadLibrary();
    selectRowById(s.id);
}

void SimGymDialog::onExport() {
    const QTreeWidgetItem* row = currentSavedRow();
    if (!row)
        return;
    // Names proposed by onSaveCurrent contain a colon from the time, which Windows does not allow
    // in file names, so the name goes through fileNameBaseFor before it becomes part of a path.
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
                             fileNameBaseFor(row->data(0, NameRole).toString(), QStringLiteral("drill")) +
                             QStringLiteral(".json");
    const QString path =
        QFileDialog::getSaveFileName(this, tr_("Export Drill Scenario"), proposed, QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!DrillScenarioStore::exportFile(row->data(0, IdRole).toString(), path, &error))
        prompt::alert(this, tr_("Export Drill Scenario"), error);
}

void SimGymDialog::onRename() {
    const QTreeWidgetItem* row = currentSavedRow();
    if (!row)
        return;
    // Copied out before the reload deletes the row; the same id finds the drill again under its
    // new name.
    const QString id = row->data(0, IdRole).toString();
    bool ok = false;
    const QString name = prompt::getText(this, tr_("Rename Drill"), tr_("Name"), QLineEdit::Normal,
                                         row->data(0, NameRole).toString(), &ok)
                             .trimmed();
    // Cancelling, or a name of nothing but spaces, leaves the drill as it was.
    if (!ok || name.isEmpty())
        return;
    QString error;
    if (!DrillScenarioStore::rename(id, name, &error)) {
        prompt::alert(this, tr_("Rename Drill"), error);
        return;
    }
    reloadLibrary();
    selectRowById(id);
}

void SimGymDialog::onDelete() {
    const QTreeWidgetItem* row = currentSavedRow();
    if (!row)
        return;
    // Taken before the question is asked, so the removal concerns the drill named in it.
    const QString id = row->data(0, IdRole).toString();
    if (!prompt::confirm(this, tr_("Delete Drill"),
                         tr_("Delete \"%1\" from the library?\nThe library file is removed; exported copies "
                             "are unaffected.")
                             .arg(row->data(0, NameRole).toString()),
                         tr_("DELETE"), QString()))
        return;
    QString error;
    if (!DrillScenarioStore::remove(id, &error)) {
        prompt::alert(this, tr_("Delete Drill"), error);
        return;
    }
    reloadLibrary();
}

} // namespace quorvane
