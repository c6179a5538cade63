// See JournalWindow.h: construction, filters, selection, the window-wide refresh and the editor.
#include "journal/window/JournalWindow.h"

#include "core/DeskDay.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "core/WidgetRetranslation.h"
#include "core/WrapRowLayout.h"
#include "core/numtext.h"
#include "journal/JournalTagNames.h"
#include "journal/JournalTagPalette.h"
#include "journal/TradeStatsOf.h"
#include "journal/TradeStore.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/analytics/JournalDebriefView.h"
#include "journal/archive/JournalBackupDialog.h"
#include "journal/import/WatchedFolderImport.h"
#include "journal/playbook/PlaybookPickerChip.h"
#include "journal/window/BlotterColumnFit.h"
#include "journal/window/DayRitualCard.h"
#include "journal/window/FittingButton.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/TagChipDelegate.h"
#include "voice/SquawkEngine.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "shell/KeptSplitter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// One key serves the write in saveHeaderState and the read in build. The value is the opaque blob
// of QHeaderView::saveState, which knows columns by number only, so a stored state is applied to
// whatever columns now carry those numbers.
const QString kHeaderKey = QStringLiteral("journal/blotter_header_v2");

// A tab keeps its width whether its text is bold (checked) or not.
class ViewTabButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The base hint is measured in the font the button has now, so the extra is the difference
    // between the demi-bold width and the present one. A word 60 px wide in the regular face and
    // 66 in demi-bold gives d = 6 and a hint 8 px wider. When the text is already that wide, d is
    // 0 and the hint is left as it is.
    QSize sizeHint() const override {
        QSize hint = QPushButton::sizeHint();
        QFont bold(font());
        bold.setWeight(QFont::DemiBold);
        const int d = QFontMetrics(bold).horizontalAdvance(text()) - QFontMetrics(font()).horizontalAdvance(text());
        if (d > 0)
            hint.rwidth() += d + 2;
        return hint;
    }
    // The same width as the hint, so a tight layout cannot squeeze a tab below the room its bold
    // wording needs.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// An inline sheet in the theme's colours (the dark sheet's literals recoloured in light).
void styled(QWidget* widget, const QString& sheet) { widget->setStyleSheet(themeStyleSheet(sheet)); }

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    styled(label, QStringLiteral("color:%1;font-size:10px;font-weight:600;").arg(kTextDimmed.name()));
    return label;
}

// Returns the widget and hands its layout back through the pointer, which is written without a
// check and so must not be null. The widget owns the layout.
QWidget* rowWidget(QWidget* parent, QHBoxLayout** layout) {
    auto* w = new QWidget(parent);
    *layout = new QHBoxLayout(w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(4);
    return w;
}

// QScrollArea::setWidget takes ownership of the inner widget, which is why callers can create it
// without a parent. With widgetResizable on, the inner widget follows the size of the viewport
// instead of staying at its own hint.
QScrollArea* hosting(QScrollArea* area, QWidget* inner) {
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(inner);
    return area;
}

QScrollArea* scrollOf(QWidget* inner, QWidget* parent) { return hosting(new QScrollArea(parent), inner); }

// The trade pane scrolls down, never sideways: its splitter gives it at least the width its
// contents need. A plain scroll area asks for almost none, and on a German desk the pane was
// given 242 px where its replay button's shortest wording needs 291.
class ColumnScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The scroll bar's width is added even while the bar is hidden, so its appearing later does
    // not take room from the contents. Contents needing 291 px with a 14 px bar and no frame ask
    // for 305. The height stays that of a plain scroll area, because downwards the pane may
    // scroll.
    QSize minimumSizeHint() const override {
        const QSize least = QScrollArea::minimumSizeHint();
        if (!widget())
            return least;
        const int bar = verticalScrollBar()->sizeHint().width();
        return {std::max(least.width(), widget()->minimumSizeHint().width() + bar + 2 * frameWidth()), least.height()};
    }
};

QScrollArea* columnOf(QWidget* inner, QWidget* parent) { return hosting(new ColumnScroll(parent), inner); }

} // namespace

// Brings the account list in line with the accounts the store has in use, keeping the choice.
// Qt::UserRole holds the kind of an entry (0 NO SIM, 1 ALL, 2 one account) and the role after it
// the account's name. It returns true only when the chosen account is gone and the choice fell
// back to NO SIM. The combo's signals are blocked during the rebuild, so on true the caller has to
// apply the new filter itself.
bool syncAccountScopeCombo(QComboBox* combo, const TradeStore& store) {
    const QStringList accounts = store.accountsInUse();
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, Qt::UserRole).toInt() == 2)
            shown << combo->itemData(i, Qt::UserRole + 1).toString();
    // The lists are compared in order, so a changed order also rebuilds. The count test matters on
    // first use: with no accounts both lists are empty and equal, yet NO SIM and ALL still have to
    // be added.
    if (shown == accounts && combo->count() > 0)
        return false;
    // An open popup is left alone, since a rebuild would clear the list under the pointer. The
    // names still differ afterwards, so a later call with the popup closed does the work.
    if (combo->count() > 0 && combo->view() && combo->view()->isVisible())
        return false;
    // The choice is kept as kind and name, not as an index, because indexes shift when accounts
    // come or go. An empty combo counts as kind 0.
    const int kind = combo->currentIndex() >= 0 ? combo->currentData(Qt::UserRole).toInt() : 0;
    const QString name = combo->currentData(Qt::UserRole + 1).toString();
    // clear, addItem and setCurrentIndex would each announce a new index, and that signal leads
    // through onFilterChanged and refreshAll back into this function.
    const QSignalBlocker block(combo);
    combo->clear();
    addWordChoice(combo, "NO SIM", 0);
    addWordChoice(combo, "ALL", 1);
    if (!accounts.isEmpty()) {
        // The separator takes index 2, so accounts start at 3. It carries no kind, reads as 0 and
        // is not mistaken for an account by the loops that look for kind 2.
        combo->insertSeparator(2);
        for (const QString& account : accounts) {
            combo->addItem(account, 2);
            combo->setItemData(combo->count() - 1, account, Qt::UserRole + 1);
        }
    }
    bool fellBack = false;
    // With account A1 chosen and still in use, the loop finds its new index and the result is
    // false. With A1 gone, at stays -1, index 0 is chosen and the result is true.
    if (kind == 2) {
        int at = -1;
        for (int i = 0; i < combo->count() && at < 0; ++i)
            if (combo->itemData(i, Qt::UserRole).toInt() == 2 &&
                combo->itemData(i, Qt::UserRole + 1).toString() == name)
                at = i;
        fellBack = at < 0;
        combo->setCurrentIndex(at < 0 ? 0 : at);
    } else {
        // Kinds 0 and 1 sit at the indexes of the same number, which holds as long as NO SIM and
        // ALL are added first and in that order.
        combo->setCurrentIndex(kind == 1 ? 1 : 0);
    }
    return fellBack;
}

JournalWindow::JournalWindow(QWidget* parent) : JournalWindow(TradeStore::instance(), parent) {}

// build has to finish before connectAll: the first item put into a combo already changes its
// index, and a connected onFilterChanged would then use a model that does not exist yet. The model
// gets its filter before refreshAll because the summary strip takes its figures from the model.
// loadEditor(nullptr) leaves the trade fields empty and disabled and shows today's note. The store
// is kept by reference and written to by the destructor, so it must outlive the window.
JournalWindow::JournalWindow(TradeStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("journalWindow"));
    build();
    connectAll();
    model_->setFilter(currentFilter());
    refreshAll();
    loadEditor(nullptr);
    updateFilmButtons();
}

JournalWindow::~JournalWindow() {
    // Typing still waiting for its timer is the trader's work: it is written, not dropped.
    flushPendingTextSaves();
    // Saved whether or not headerTimer_ is running, so a column resized in the last half second is
    // kept too. The view still exists here: child widgets are deleted after this body, by the base
    // class.
    saveHeaderState();
}

QPushButton* JournalWindow::actionButton(const QString& text, const QString& objectName) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(objectName);
    return b;
}

// Makes the widget tree from top to bottom and sets the timers' intervals. Signals are connected
// later in connectAll, apart from the playbook chip and the buttons of the empty page. Nothing in
// here may call currentFilter or refreshAll, since both read widgets from several parts of the
// tree.
void JournalWindow::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    strip_ = new JournalSummaryStrip(this);
    root->addWidget(strip_);

    QHBoxLayout *tabRow = nullptr, *filterRow = nullptr, *actionRow = nullptr;
    QWidget* tabs = rowWidget(this, &tabRow);
    QWidget* filters = rowWidget(this, &filterRow);
    QWidget* actions = rowWidget(this, &actionRow);

    // The position in this list is the number connectAll passes to setViewMode, and tips runs
    // parallel to it, so an entry moves in both or in neither. The English word also forms the
    // object name, such as tabBLOTTER, which therefore stays the same in every language.
    static const char* const kTabs[9] = {"BLOTTER", "ANALYTICS", "SETUPS", "LEVELS", "EXITS",
                                         "DAY",     "REGIME",    "FILLS",  "PLAN"};
    const QString tips[9] = {
        QString(),
        QString(),
        tr_("By Playbook Setup — your linked setups scored by your fills"),
        tr_("Analysis Scorecard — are your drawn levels actually any good?"),
        tr_("Exit Efficiency — what you leave on the table, from the MFE/MAE\nthis terminal marks per "
            "tick. Imported trades carry no excursion,\nso they are excluded and counted, never scored."),
        tr_("The Day — the debrief the ship reads back off your own record,\nbeside the day card: rate "
            "it, tag it, plan in the morning,\nreview at the bell."),
        tr_("By Dealer Regime — expectancy split by the gamma state frozen at\nENTRY on each trade. "
            "Trades opened without a gamma read say so;\nthe regime is never re-derived from today's "
            "book."),
        tr_("Fill Quality - every live fill against the recorded book: what I\npaid against the mid when "
            "I traded, by hour, and where the market\nwent in the minute after. Sim, replay and the "
            "Veylor desk are not\ngraded; a fill with no recorded book at its time says so."),
        tr_("Held to Plan - each live trade's bracket (the TP/SL at entry)\nreplayed on the recorded "
            "tape after the entry: what holding to my\nown plan would have made, trade by trade. A "
            "model: the target needs\na tick through it, a minute that reached both levels is ambiguous.")};
    for (int i = 0; i < 9; ++i) {
        auto* tab = new ViewTabButton(tabs);
        // Kept with its English word: a switch writes it from that word, not by reading the
        // shown one back (German "TAG" is also the English caption TAG, so a switch on to
        // Japanese read the DAY tab as one word or another by chance).
        showLocaleText(tab, LocaleText::fromEnglish(kTabs[i]));
        tab->setObjectName(QStringLiteral("tab%1").arg(QString::fromLatin1(kTabs[i])));
        if (!tips[i].isEmpty())
            tab->setToolTip(tips[i]);
        tab->setCheckable(true);
        // The checked tab is the one marked; a focus frame would mark a second.
        tab->setFocusPolicy(Qt::NoFocus);
        // Auto-exclusive buttons form a group by their parent, so the tabs exclude one another
        // because they are all children of the tabs widget. Under different parents several could
        // be checked at once.
        tab->setAutoExclusive(true);
        styled(tab, QStringLiteral("QPushButton:checked { background-color: #14141a; color: #ff6b35; border: "
                                   "1px solid #ff6b35; font-weight: 600; }"));
        tabRow->addWidget(tab);
        tabs_ << tab;
    }
    // Checked before any signal is connected, so setViewMode does not run. It need not: the view
    // stack starts on its first page, the blotter.
    tabs_.first()->setChecked(true);

    symbol_ = new QLineEdit(filters);
    symbol_->setPlaceholderText(tr_("SYMBOL"));
    symbol_->setMinimumWidth(76);
    symbol_->setMaximumWidth(90);
    direction_ = new QComboBox(filters);
    // The order is part of the filter: currentFilter reads index 1 as long, 2 as short and
    // anything else as both.
    addWordChoice(direction_, "ALL");
    addWordChoice(direction_, "LONG");
    addWordChoice(direction_, "SHORT");
    range_ = new QComboBox(filters);
    // The index goes straight to journalPeriodStart, so the order of these entries has to agree
    // with that function. Index 0, TODAY, is the starting choice and the one clearFilters returns
    // to.
    addWordChoice(range_, "TODAY");
    addWordChoice(range_, "7D");
    addWordChoice(range_, "30D");
    addWordChoice(range_, "ALL");
    account_ = new QComboBox(filters);
    account_->setMaximumWidth(150);
    syncAccountScopeCombo(account_, store_);
    account_->setToolTip(QStringLiteral(
        "Account scope — NO SIM (default) keeps Sim Gym drill trades out of\nevery stat; ALL mixes everything. Pick an "
        "account to scope the\nblotter, the analytics AND the Report Card to it alone.\nAccounts appear here once they "
        "have traded."));
    // Hiding the box only hides it: currentFilter still reads its choice, so the account scope
    // stays in force while the labels are masked.
    account_->setVisible(!hideTradeModeLabels());
    clear_ = new QPushButton(tr_("CLEAR"), filters);
    replay_ = new QPushButton(tr_("▶ REPLAY"), filters);
    replay_->setObjectName(QStringLiteral("replay"));
    replay_->setEnabled(false);
    replay_->setToolTip(tr_("Game Film — replay the selected trade's tape [open−60s → close+60s]"));
    filterRow->addWidget(symbol_);
    filterRow->addWidget(direction_);
    filterRow->addWidget(range_);
    filterRow->addWidget(account_);
    filterRow->addWidget(clear_);
    filterRow->addSpacing(6);
    filterRow->addWidget(replay_);

    addTrade_ = actionButton(tr_("ADD TRADE…"), QStringLiteral("addTrade"));
    importCsv_ = actionButton(tr_("IMPORT CSV…"), QStringLiteral("importCsv"));
    autoImport_ = actionButton(tr_("AUTO-IMPORT…"), QStringLiteral("autoImport"));
    const QString watched = WatchedFolderImport::instance()->folder();
    autoImport_->setToolTip(watched.isEmpty()
                                ? QStringLiteral("Watch a folder and auto-import broker export files as they land "
                                                 "(re-importing the same file never double-counts).")
                                : tr_("Auto-importing from %1").arg(watched));
    exportCsv_ = actionButton(tr_("EXPORT CSV"), QStringLiteral("exportCsv"));
    manageTags_ = actionButton(tr_("MANAGE TAGS…"), QStringLiteral("manageTags"));
    exportCard_ = actionButton(tr_("EXPORT REPORT CARD…"), QStringLiteral("exportReportCard"));
    exportCard_->setToolTip(QStringLiteral(
        "Issue a branded edge profile (PNG) — verified by your Quorvane journal. Percent/R only; $ is opt-in."));
    // The journal's safety copies sit beside its intake and export, as in the Journal menu.
    backup_ = actionButton(tr_("BACKUP && EXPORT…"), QStringLiteral("backupExport"));
    backup_->setToolTip(tr_("Archive the journal, check its backups, restore one at the next start."));
    for (QPushButton* b : {addTrade_, importCsv_, autoImport_, exportCsv_, exportCard_, manageTags_, backup_}) {
        b->setParent(actions);
        actionRow->addWidget(b);
    }

    auto* wrap = new WrapRowLayout(14, 3);
    wrap->setContentsMargins(4, 0, 4, 0);
    wrap->pinLastRight = true;
    wrap->addWidget(tabs);
    wrap->addWidget(filters);
    wrap->addWidget(actions);
    root->addLayout(wrap);

    filterWall_ = new TagChipWall(false, this, &store_);
    filterWall_->setObjectName(QStringLiteral("filterWall"));
    root->addWidget(filterWall_);
    tagStats_ = new QLabel(this);
    tagStats_->setTextFormat(Qt::RichText);
    tagStats_->setWordWrap(true);
    tagStats_->setContentsMargins(6, 0, 6, 0);
    tagStats_->hide();
    root->addWidget(tagStats_);
    autoJournal_ = new QLabel(this);
    autoJournal_->setTextFormat(Qt::RichText);
    autoJournal_->setContentsMargins(6, 1, 6, 1);
    styled(autoJournal_, QStringLiteral("font-size:11px;"));
    root->addWidget(autoJournal_);

    // The blotter page: the table (or the empty journal's page) beside the editor column.
    auto* blotterSplit = new QSplitter(Qt::Horizontal, this);
    blotterSplit->setChildrenCollapsible(false);
    emptyStack_ = new QStackedWidget(blotterSplit);
    // The view shows the proxy's rows, not the model's. A row number from model_ has to pass
    // through mapFromSource before it is used on the view or its selection model, as in
    // restoreSelection.
    model_ = new JournalBlotterModel(store_, this);
    proxy_ = new JournalBlotterProxy(this);
    proxy_->setSourceModel(model_);
    view_ = new JournalBlotterView(emptyStack_);
    view_->setObjectName(QStringLiteral("blotter"));
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setShowGrid(false);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->hide();
    // One line a trade: a narrow column elides, it never doubles the row.
    view_->setWordWrap(false);
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = view_->horizontalHeader();
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->setItemDelegateForColumn(11, new TagChipDelegate(&store_, view_));
    // Default widths for columns 0 to 10. Column 11, painted by the tag delegate, has no entry
    // here.
    static const int kWidths[11] = {110, 64, 58, 40, 70, 70, 64, 80, 34, 56, 44};
    for (int c = 0; c < 11; ++c)
        header->resizeSection(c, kWidths[c]);
    // Translated headings can be longer than the widths above, so a column grows to its bold
    // heading plus 24 px and never shrinks. A 40 px column whose heading measures 30 goes to 54;
    // with a heading of 12 it needs 36 and stays at 40. This comes before the saved state is
    // restored, so widths set by hand win.
    if (currentLocale() != QLatin1String("en")) {
        QFont bold = header->font();
        bold.setWeight(QFont::Bold);
        const QFontMetrics fm(bold);
        for (int c = 0; c < 11; ++c) {
            const int need = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 24;
            if (header->sectionSize(c) < need)
                header->resizeSection(c, need);
        }
    }
    // Enabling sorting sorts at once by the column of the indicator. With the indicator at -1
    // beforehand, the rows keep the model's order until a heading is clicked, and the clearable
    // indicator lets further clicks return to that order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    view_->setSortingEnabled(true);
    // The saved state comes after the defaults so that it replaces them; without one, as on a
    // first run, the defaults stand. As connectAll has not run yet, restoring does not start
    // headerTimer_ and write the same state back.
    const QByteArray saved = QSettings().value(kHeaderKey).toByteArray();
    if (!saved.isEmpty())
        header->restoreState(saved);
    blotter_columns::keepValuesWhole(view_, *model_);
    // Page 0 is the table and page 1 the empty journal's page; refreshAll switches between them by
    // these numbers.
    emptyStack_->addWidget(view_);
    emptyStack_->addWidget(buildAutoJournalEmptyState(emptyStack_));
    blotterSplit->addWidget(emptyStack_);

    // Made without a parent: the scroll area from columnOf takes it over once the column is
    // filled.
    auto* editor = new QWidget;
    auto* col = new QVBoxLayout(editor);
    col->setContentsMargins(4, 0, 4, 4);
    col->setSpacing(4);
    facts_ = new TradeFactsCard(editor);
    col->addWidget(facts_);
    // The pane beside the blotter is a quarter of the journal (about 250 px at 1000): each button
    // shortens its wording to that width rather than hold the pane wider than its room.
    editorReplay_ = new FittingButton({QStringLiteral("▶  REPLAY THIS TRADE — GAME FILM"),
                                       QStringLiteral("▶  REPLAY THIS TRADE"), QStringLiteral("▶  REPLAY")},
                                      editor);
    editorReplay_->setObjectName(QStringLiteral("editorReplay"));
    editorReplay_->setEnabled(false);
    editorReplay_->setToolTip(tr_("Replay the tape around this trade [open−60s → close+60s]"));
    styled(
        editorReplay_,
        QStringLiteral(
            "QPushButton { color: #ff6b35; border: none; background-color: #14141a; font-weight: 600; padding: 5px; "
            "}QPushButton:hover { background-color: #1e1e25; }QPushButton:disabled { color: #555a60; background-color: "
            "#0e1014; }"));
    editorRetrade_ =
        new FittingButton({QStringLiteral("↻  RE-TRADE IT — SIM GYM"), QStringLiteral("↻  RE-TRADE IT")}, editor);
    editorRetrade_->setObjectName(QStringLiteral("editorRetrade"));
    editorRetrade_->setEnabled(false);
    editorRetrade_->setToolTip(QStringLiteral(
        "Trade this tape again in the Sim Gym, from 2 min before my entry to 10 min after my exit. My real fills "
        "appear as ghosts when the clock reaches them, and the scorecard puts this trade above every attempt."));
    styled(
        editorRetrade_,
        QStringLiteral(
            "QPushButton { color: #c9ccd1; border: none; background-color: #14141a; padding: 4px; }QPushButton:hover { "
            "background-color: #1e1e25; }QPushButton:disabled { color: #555a60; background-color: #0e1014; }"));
    col->addWidget(editorReplay_);
    col->addWidget(editorRetrade_);

    blackBox_ = new QFrame(editor);
    blackBox_->setObjectName(QStringLiteral("blackBoxCard"));
    styled(blackBox_, QStringLiteral("#blackBoxCard{background:#0a0a0c;border:1px solid "
                                     "#1a1a1e;border-radius:0;}#blackBoxCard QLabel{background:transparent;}"));
    auto* bb = new QVBoxLayout(blackBox_);
    bb->setContentsMargins(6, 5, 6, 6);
    bb->setSpacing(4);
    auto* bbTitle = new QLabel(tr_("BLACK BOX · TAPE AT FILL"), blackBox_);
    styled(bbTitle, QStringLiteral("color:#ff6b35;font-weight:600;letter-spacing:1px;font-size:10px;"));
    bb->addWidget(bbTitle);
    blackBoxPicture_ = new QLabel(blackBox_);
    blackBoxPicture_->setMinimumHeight(80);
    blackBoxPicture_->setMaximumHeight(150);
    blackBoxPicture_->setAlignment(Qt::AlignCenter);
    blackBoxPicture_->setScaledContents(false);
    styled(blackBoxPicture_, QStringLiteral("border:1px solid #14141a;background:#050508;"));
    bb->addWidget(blackBoxPicture_);
    blackBoxText_ = new QLabel(blackBox_);
    blackBoxText_->setTextFormat(Qt::RichText);
    blackBoxText_->setWordWrap(true);
    styled(blackBoxText_, QStringLiteral("color:#a0a5aa;font-size:11px;"));
    bb->addWidget(blackBoxText_);
    blackBox_->hide();
    col->addWidget(blackBox_);

    col->addWidget(captionLabel(tr_("TAGS"), editor));
    editorWall_ = new TagChipWall(true, editor, &store_);
    editorWall_->setObjectName(QStringLiteral("editorWall"));
    col->addWidget(editorWall_);
    col->addWidget(captionLabel(tr_("SETUP · PLAYBOOK"), editor));
    playbookChip_ = new PlaybookPickerChip(editor);
    playbookChip_->setJournal(&store_.database());
    playbookChip_->setEnabled(false);
    connect(playbookChip_, &PlaybookPickerChip::playbookChanged, this, &JournalWindow::onPlaybookChanged);
    col->addWidget(playbookChip_);
    auto* ratingRow = new QHBoxLayout;
    auto* ratingLabel = captionLabel(QString(), editor);
    setSensedText(ratingLabel, QStringLiteral("RATING"), QStringLiteral("TRADE RATING"));
    ratingRow->addWidget(ratingLabel);
    rater_ = new StarRater(editor);
    ratingRow->addWidget(rater_);
    ratingRow->addStretch();
    col->addLayout(ratingRow);
    col->addWidget(captionLabel(tr_("TRADE NOTE"), editor));
    note_ = new QTextEdit(editor);
    note_->setObjectName(QStringLiteral("tradeNote"));
    note_->setPlaceholderText(tr_("what you saw, why you took it…"));
    note_->setMinimumHeight(70);
    // The only item in the column with a stretch factor, so spare height goes to the trade note.
    col->addWidget(note_, 1);
    col->addWidget(captionLabel(tr_("DAY NOTE"), editor));
    dayNote_ = new QTextEdit(editor);
    dayNote_->setObjectName(QStringLiteral("dayNote"));
    dayNote_->setPlaceholderText(tr_("session plan / review for the day…"));
    dayNote_->setMinimumHeight(56);
    col->addWidget(dayNote_);
    blotterSplit->addWidget(columnOf(editor, blotterSplit));
    blotterSplit->setStretchFactor(0, 3);
    blotterSplit->setStretchFactor(1, 1);
    blotterSplit->setObjectName(QStringLiteral("blotterSplit"));
    keepSplitterSizes(blotterSplit, QStringLiteral("journal/blotterSplit"));

    // Pages are added in the order blotter 0, analytics 1, day 2. Nine tabs share these three
    // pages, so a tab's number is not a page number.
    viewStack_ = new QStackedWidget(this);
    viewStack_->addWidget(blotterSplit);
    analytics_ = new JournalAnalyticsView(store_);
    viewStack_->addWidget(scrollOf(analytics_, viewStack_));
    auto* daySplit = new QSplitter(Qt::Horizontal, viewStack_);
    debrief_ = new JournalDebriefView(store_);
    dayCard_ = new DayRitualCard(nullptr, &store_);
    daySplit->addWidget(scrollOf(debrief_, daySplit));
    daySplit->addWidget(scrollOf(dayCard_, daySplit));
    daySplit->setStretchFactor(0, 3);
    daySplit->setStretchFactor(1, 2);
    // The stretch shares out only the room beyond what each side asks; the debrief, which paints
    // itself, asks for nothing, so the day card took two thirds and the debrief scrolled sideways
    // at 1500 pixels. Its three fifths are set as the starting shares.
    daySplit->setSizes({3000, 2000});
    daySplit->setObjectName(QStringLiteral("daySplit"));
    keepSplitterSizes(daySplit, QStringLiteral("journal/daySplit"));
    viewStack_->addWidget(daySplit);
    root->addWidget(viewStack_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 0, 6, 2);
    bottom->setSpacing(6);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    styled(status_, QStringLiteral("color: #a0a5aa; font-size: 11px;"));
    status_->hide();
    bottom->addWidget(status_, 1);
    undo_ = new QPushButton(tr_("UNDO DELETE"), this);
    undo_->setObjectName(QStringLiteral("undoDelete"));
    undo_->setToolTip(tr_("Restore the trade just deleted (30s window)"));
    styled(undo_, QStringLiteral("QPushButton { color: #ff6b35; border: none; background-color: #14141a; "
                                 "font-weight: 600; padding: 3px 10px; }QPushButton:hover { background-color: "
                                 "#1e1e25; }"));
    undo_->hide();
    bottom->addWidget(undo_);
    root->addLayout(bottom);

    // Starting a single-shot timer that is already running begins its interval again, so a burst
    // of changes ends in one action after the last of them. Keys pressed at 0, 200 and 400 ms lead
    // to one note save at 1000 ms. The 30 seconds of undoTimer_ are the time the undo button stays
    // on screen and match its tooltip.
    headerTimer_.setSingleShot(true);
    headerTimer_.setInterval(500);
    undoTimer_.setSingleShot(true);
    undoTimer_.setInterval(30000);
    statusTimer_.setSingleShot(true);
    statusTimer_.setInterval(8000);
    noteTimer_.setSingleShot(true);
    noteTimer_.setInterval(600);
    dayNoteTimer_.setSingleShot(true);
    dayNoteTimer_.setInterval(600);
}

// Run once, after build. A second run would double the connections, and each event would then be
// handled twice.
void JournalWindow::connectAll() {
    connect(&undoTimer_, &QTimer::timeout, undo_, &QWidget::hide);
    connect(&statusTimer_, &QTimer::timeout, status_, &QWidget::hide);
    connect(undo_, &QPushButton::clicked, this, &JournalWindow::undoDelete);
    connect(&headerTimer_, &QTimer::timeout, this, &JournalWindow::saveHeaderState);
    QHeaderView* header = view_->horizontalHeader();
    // These two signals share the signature of three ints, so one list can hold both.
    // sortIndicatorChanged has another signature and is connected on its own.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(header, signal, this, [this] { headerTimer_.start(); });
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { headerTimer_.start(); });
    connect(symbol_, &QLineEdit::textChanged, this, &JournalWindow::onFilterChanged);
    for (QComboBox* combo : {direction_, range_, account_})
        connect(combo, &QComboBox::currentIndexChanged, this, &JournalWindow::onFilterChanged);
    connect(clear_, &QPushButton::clicked, this, &JournalWindow::clearFilters);
    connect(filterWall_, &TagChipWall::tagToggled, this, &JournalWindow::onFilterTagToggled);
    // clicked is sent for the user's click but not for setChecked, so code that marks a tab does
    // not switch the view by doing so.
    for (int i = 0; i < tabs_.size(); ++i)
        connect(tabs_[i], &QPushButton::clicked, this, [this, i] { setViewMode(i); });
    // The two halves of the DAY page follow each other: a new day in the debrief moves the card,
    // and an edit on the card makes the debrief read again.
    connect(debrief_, &JournalDebriefView::dayChanged, dayCard_, &DayRitualCard::setDate);
    connect(dayCard_, &DayRitualCard::edited, debrief_, &JournalDebriefView::refresh);
    connect(addTrade_, &QPushButton::clicked, this, &JournalWindow::onAddTrade);
    connect(importCsv_, &QPushButton::clicked, this, &JournalWindow::onImportCsv);
    connect(autoImport_, &QPushButton::clicked, this, &JournalWindow::onWatchFolder);
    connect(exportCsv_, &QPushButton::clicked, this, &JournalWindow::onExportCsv);
    connect(exportCard_, &QPushButton::clicked, this, &JournalWindow::onExportReportCard);
    connect(manageTags_, &QPushButton::clicked, this, &JournalWindow::onManageTags);
    connect(backup_, &QPushButton::clicked, this, [this] { JournalBackupDialog::showOne(this, &store_); });
    // The editor follows the current row, not the set of selected rows, so extending a selection
    // does not blend trades in it. This selection model was created by setModel in build; giving
    // the view another model would replace it and leave these connections behind.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &JournalWindow::onSelectionChanged);
    connect(replay_, &QPushButton::clicked, this, [this] { requestReplayForTrade(selectedTradeId()); });
    // The id is read at the moment of the click, not when the connection is made, so it follows
    // both a change of row and a trade that was given a new id.
    connect(editorReplay_, &QPushButton::clicked, this, [this] { requestReplayForTrade(editorTradeId_); });
    connect(editorRetrade_, &QPushButton::clicked, this, [this] { requestRetradeForTrade(editorTradeId_); });
    connect(view_, &QWidget::customContextMenuRequested, this, &JournalWindow::onBlotterContextMenu);
    // A model reset clears the selection, so the trade ids are noted before it and looked up again
    // after it. Qt calls slots in the order they were connected: the view connected to modelReset
    // in build, clears first, and the restored selection is not wiped.
    connect(proxy_, &QAbstractItemModel::modelAboutToBeReset, this, &JournalWindow::rememberSelection);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &JournalWindow::restoreSelection);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int n = int(view_->selectionModel()->selectedRows().size());
        // Shown for two trades or more only, so the plural text stands for every count; the
        // languages whose plural changes with the count (Arabic) still take their forms.
        if (n >= 2) {
            showStatus(trCount("%1 trades selected — the editor edits the current row only. Right-click to tag "
                               "all %1, or Ctrl+D to copy the row above's tags.",
                               "%1 trades selected — the editor edits the current row only. Right-click to tag "
                               "all %1, or Ctrl+D to copy the row above's tags.",
                               n)
                           .arg(n));
        }
    });
    // With this context the shortcut works only while the table or one of its children has the
    // focus, so Ctrl+D pressed in a note field does not copy tags.
    auto* copyShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+D")), view_);
    copyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyShortcut, &QShortcut::activated, this, [this] { showStatus(copyTagsFromRowAbove()); });
    connect(editorWall_, &TagChipWall::tagToggled, this, &JournalWindow::onEditorTagToggled);
    connect(rater_, &StarRater::ratingChanged, this, &JournalWindow::onRatingChanged);
    // setPlainText in loadEditor also sends textChanged. Without the flag, each trade shown would
    // start the timer and have its own unchanged note written back. The day note is guarded in the
    // same way.
    connect(note_, &QTextEdit::textChanged, this, [this] {
        if (!loadingEditor_)
            noteTimer_.start();
    });
    connect(&noteTimer_, &QTimer::timeout, this, &JournalWindow::onNoteEdited);
    connect(dayNote_, &QTextEdit::textChanged, this, [this] {
        if (!loadingEditor_)
            dayNoteTimer_.start();
    });
    connect(&dayNoteTimer_, &QTimer::timeout, this, &JournalWindow::onDayNoteEdited);
    for (auto signal : {&TradeStore::tradeOpened, &TradeStore::tradeClosed})
        connect(&store_, signal, this, &JournalWindow::refreshAll);
    connect(&store_, &TradeStore::tradeUpdated, this, &JournalWindow::onTradeUpdated);
    // Without this, the editor would keep the old id, and its next note, tag or rating would be
    // written to an id the trade no longer has.
    connect(&store_, &TradeStore::tradeIdChanged, this, [this](qint64 oldId, qint64 newId) {
        if (oldId == editorTradeId_)
            editorTradeId_ = newId;
    });
    connect(&store_, &TradeStore::tagsChanged, this, &JournalWindow::pruneFilterTags);
    connect(&store_, &TradeStore::storeReset, this, &JournalWindow::refreshAll);
    connect(SquawkEngine::instance(), &SquawkEngine::sessionMarkReached, this, [this](const QString& mark) {
        if (mark == QLatin1String("POST"))
            closeSession();
    });
}

void JournalWindow::saveHeaderState() { QSettings().setValue(kHeaderKey, view_->horizontalHeader()->saveState()); }

// Starting the timer again gives each message its full 8 seconds, even if the previous one was
// about to disappear.
void JournalWindow::showStatus(const QString& text) {
    status_->setText(text);
    status_->show();
    statusTimer_.start();
}

// The model takes the filter first because refreshAll reads the strip's figures from the model;
// the other way round the strip would show the previous filter's sums.
void JournalWindow::onFilterChanged() {
    model_->setFilter(currentFilter());
    refreshAll();
}

// removeOne tells whether the tag was chosen: with 3 and 5 chosen, toggling 5 leaves 3, while
// toggling 7 gives 3, 5, 7. The list is put into the wall before onFilterChanged, since
// currentFilter reads it from there.
void JournalWindow::onFilterTagToggled(int tagId) {
    QList<int> ids = filterWall_->selectedTagIds;
    if (!ids.removeOne(tagId))
        ids.append(tagId);
    filterWall_->selectedTagIds = ids;
    filterWall_->update();
    onFilterChanged();
}

// Index 0 stands for both directions, TODAY and NO SIM, so clearing goes back to the starting
// filter and not to every trade. Each control that really changes already runs onFilterChanged
// through its signal; the call at the end is needed for the tags, whose list is emptied without
// one.
void JournalWindow::clearFilters() {
    symbol_->clear();
    direction_->setCurrentIndex(0);
    range_->setCurrentIndex(0);
    account_->setCurrentIndex(0);
    filterWall_->selectedTagIds.clear();
    filterWall_->update();
    onFilterChanged();
}

// Drops chosen tags the store no longer knows, keeping the order of the rest; otherwise their ids
// would stay in the filter. The walls are repainted and the figures renewed even when nothing was
// dropped, because a tag may have changed its name or colour.
void JournalWindow::pruneFilterTags() {
    QList<int> kept;
    for (const int id : std::as_const(filterWall_->selectedTagIds))
        if (store_.tagById(id))
            kept << id;
    if (kept.size() != filterWall_->selectedTagIds.size())
        filterWall_->selectedTagIds = kept;
    filterWall_->update();
    editorWall_->update();
    onFilterChanged();
}

// The film buttons are updated before the early return, so they are right even when the editor
// stays as it is. The return covers a trade the editor already shows, as when restoreSelection
// makes its row current again: reloading would replace the text being typed. An id of 0 does not
// return early, so losing the current row empties the editor.
void JournalWindow::onSelectionChanged() {
    const qint64 id = selectedTradeId();
    updateFilmButtons();
    if (id != 0 && id == editorTradeId_)
        return;
    // Pending typing belongs to the trade being left: written before the id moves on.
    flushPendingTextSaves();
    RoundTripTrade trade;
    // A trade the store cannot find is treated like no selection: the id becomes 0 and the editor
    // is emptied.
    const bool found = id != 0 && store_.trade(id, &trade);
    editorTradeId_ = found ? id : 0;
    loadEditor(found ? &trade : nullptr);
}

void JournalWindow::rememberSelection() { keptSelection_ = selectedTradeIdsInViewOrder(); }

// Selects again by trade id after a reset, since row numbers may have changed. First the editor's
// trade becomes the current row, then a selection of several rows is put back around it. The kept
// list is emptied at the start so that old ids do not reach a later reset.
void JournalWindow::restoreSelection() {
    const QList<qint64> kept = keptSelection_;
    keptSelection_.clear();
    QItemSelectionModel* sel = view_->selectionModel();
    if (editorTradeId_ != 0) {
        const int row = model_->rowForTradeId(editorTradeId_);
        if (row >= 0) {
            const QModelIndex at = proxy_->mapFromSource(model_->index(row, 0));
            // Invalid when the proxy does not show that row; then no row is made current, and the
            // editor keeps its trade.
            if (at.isValid())
                sel->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    // A single selected row needs nothing more than the step above. With trades 11, 12 and 13 kept
    // and 12 filtered out, rows 11 and 13 are selected again. select leaves the current row alone,
    // so the editor does not move to another trade.
    if (kept.size() > 1) {
        QItemSelection rows;
        for (int r = 0; r < proxy_->rowCount(); ++r) {
            const QModelIndex first = proxy_->index(r, 0);
            if (kept.contains(first.data(JournalBlotterModel::TradeIdRole).toLongLong()))
                rows.select(first, proxy_->index(r, JournalBlotterModel::kColumns - 1));
        }
        if (!rows.isEmpty())
            sel->select(rows, QItemSelectionModel::ClearAndSelect);
    }
}

void JournalWindow::closeSession() {
    // The date is read once for both boards, so they cannot land on different days if the date
    // turns between the calls.
    const QDate today = journalToday();
    debrief_->setDay(today);
    dayCard_->setDate(today);
    debrief_->refresh();
    showStatus(tr_("Session closed — your debrief is on the DAY board."));
}

// Builds the filter anew from the controls at each call, so there is no stored copy to fall out of
// step with them.
TradeFilter JournalWindow::currentFilter() const {
    TradeFilter f;
    f.tagIds = filterWall_->selectedTagIds;
    f.requireAllTags = false;
    f.symbol = symbol_->text().trimmed();
    // A named account limits the filter to itself, NO SIM excludes the SIM account, and ALL sets
    // neither field. If the combo has no current entry the kind reads as 0, so simulated trades
    // are left out in that case too.
    const int kind = account_->currentData(Qt::UserRole).toInt();
    if (kind == 2)
        f.account = account_->currentData(Qt::UserRole + 1).toString();
    else if (kind == 0)
        f.excludeAccount = QStringLiteral("SIM");
    f.direction = direction_->currentIndex() == 1 ? 1 : direction_->currentIndex() == 2 ? -1 : 0;
    f.from = journalPeriodStart(range_->currentIndex());
    f.includeOpen = true;
    return f;
}

// Renews what depends on the filter or the trades. It expects the model to hold the current filter
// already, because updateStrip takes its sums from there.
void JournalWindow::refreshAll() {
    // The chosen account has gone and the combo fell back with its signals blocked, so the model
    // still has the old filter. It is set here and the refresh starts again. On the second pass
    // the list already matches the store, the function returns false and the recursion ends.
    if (syncAccountScopeCombo(account_, store_)) {
        model_->setFilter(currentFilter());
        refreshAll();
        return;
    }
    const TradeFilter filter = currentFilter();
    updateStrip();
    updateTagStats();
    updateAutoJournalStrip();
    // Counted with an empty filter, not the current one: a filter that matches nothing shows an
    // empty table, and the empty journal's page is kept for a store with no trades at all.
    emptyStack_->setCurrentIndex(!store_.openTrips().isEmpty() || store_.countTrades(TradeFilter()) > 0 ? 0 : 1);
    analytics_->setFilter(filter, range_->currentText());
    debrief_->setFilter(filter);
    // The filter is handed over even while the card is hidden; only the work of updating its facts
    // is saved until it can be seen.
    dayCard_->filter = filter;
    if (dayCard_->isVisible())
        dayCard_->updateFacts();
    refreshEditorFacts();
}

void JournalWindow::updateStrip() {
    // The blotter summed the trades of this very filter as it read them: no second query.
    strip_->stats = model_->stats();
    strip_->periodLabel = range_->currentText();
    strip_->setFixedHeight(strip_->stats.trades > 0 ? 37 : 22);
    strip_->update();
}

// Renews the facts and the tag chips only. The notes, rating and playbook chip are left alone,
// because this runs with each refresh and would otherwise overwrite text being typed.
void JournalWindow::refreshEditorFacts() {
    RoundTripTrade trade;
    if (editorTradeId_ != 0 && store_.trade(editorTradeId_, &trade)) {
        facts_->hasTrade = true;
        facts_->trade = trade;
        facts_->update();
        editorWall_->selectedTagIds = trade.tagIds;
        editorWall_->update();
    }
}

void JournalWindow::onTradeUpdated(qint64 id) {
    RoundTripTrade trade;
    // closeMs above 0 marks a closed trade. A change to one can alter counts and figures on every
    // board, as can a trade that is no longer found, so both take the full refresh.
    if (!store_.trade(id, &trade) || trade.closeMs > 0) {
        refreshAll();
        return;
    }
    // A tick on an open trip moves its result only: its row (the model's), the strip, the tag
    // line when it carries a chosen tag, and the editor when it shows it. Accounts, counts and
    // the boards do not change with a price.
    updateStrip();
    for (const int tag : std::as_const(trade.tagIds))
        if (filterWall_->selectedTagIds.contains(tag)) {
            // One match is enough, since updateTagStats works out all the chosen tags anew; going
            // on would repeat the same queries.
            updateTagStats();
            break;
        }
    if (id == editorTradeId_)
        refreshEditorFacts();
}

// Writes one group of figures per chosen tag, each from its own store query: the current filter
// with its tags replaced by that single tag. A trade carrying two chosen tags therefore counts in
// both groups.
void JournalWindow::updateTagStats() {
    if (filterWall_->selectedTagIds.isEmpty()) {
        tagStats_->hide();
        return;
    }
    QStringList parts;
    for (const int id : std::as_const(filterWall_->selectedTagIds)) {
        const JournalTag* tag = store_.tagById(id);
        if (!tag)
            continue;
        TradeFilter f = currentFilter();
        f.tagIds = {id};
        const TradeStats s = store_.stats(f);
        // The percentage is taken over won and lost trades only: 3 wins and 2 losses give 60%, and
        // a trade that was neither does not lower it. With none decided a dash is shown, which
        // also avoids dividing by zero.
        const int decided = s.wins + s.losses;
        const QString win = decided < 1 ? QStringLiteral("—")
                                        : QStringLiteral("%1%").arg(numtext::number(100.0 * s.wins / decided, 'f', 0));
        const QColor pnl = s.net > 0 ? kLong : s.net < 0 ? kShort : kTextPrimary;
        // The label shows rich text, so the tag's name is escaped, or a name with < in it would be
        // read as markup. All values go into a single arg call, which fills the places in one
        // pass, so a name containing something like %3 is not itself filled in.
        parts << QStringLiteral("<span style=\"color:%1\">%2</span> <span style=\"color:%3\">%4</span> <span "
                                "style=\"color:%5\">%6</span> <span style=\"color:%7\">(%8)</span>")
                     .arg(QColor::fromRgb(journalTagColor(tag->colorIndex)).name(),
                          shownTagName(tag->name).toHtmlEscaped(), kTextMuted.name(), win, pnl.name(),
                          fmtSignedMoney(s.netMoney), kTextDimmed.name(), QString::number(s.trades));
    }
    tagStats_->setText(
        parts.join(QStringLiteral("<span style=\"color:%1\"> &nbsp;·&nbsp; </span>").arg(kTextDimmed.name())));
    // If the store knows none of the chosen tags, the line is hidden and leaves no empty row.
    tagStats_->setVisible(!parts.isEmpty());
}

// Picks one of three texts: offline, armed with no trade yet on the LIVE account, or the counts
// for today and this week. The counts use a filter of their own and so do not change with the
// window's symbol, tag or date filters.
void JournalWindow::updateAutoJournalStrip() {
    TradeFilter live;
    live.account = QStringLiteral("LIVE");
    TradeFilter today = live;
    const QDate date = journalToday();
    today.from = journalDayStart(date);
    TradeFilter week = live;
    // dayOfWeek is 1 on Monday, so the week starts there: on a Wednesday, day 3, two days are
    // taken off, and on a Monday none.
    week.from = journalDayStart(date.addDays(-(date.dayOfWeek() - 1)));
    const bool brokerLive = brokerSessionLive_;
    const bool masked = hideTradeModeLabels();
    const int liveCount = brokerLive ? store_.countTrades(live) : 0;
    // Armed (connected, no live trade yet) says nothing of today: no count to take.
    const int todayCount = brokerLive && liveCount == 0 ? 0 : store_.countTrades(today);
    const int weekCount = brokerLive && liveCount > 0 ? store_.countTrades(week) : 0;
    // Composed from its counts again on a language switch: the strip stayed in the words of the
    // desk it was written on until the next trade or broker change.
    const LocaleText strip([brokerLive, masked, todayCount, liveCount, weekCount] {
        const QString twoSpans =
            QStringLiteral("<span style=\"color:%1;font-weight:600;letter-spacing:1px;\">%2</span><span "
                           "style=\"color:%3\"> %4</span>");
        if (!brokerLive)
            return twoSpans.arg(
                kTextMuted.name(), tr_("AUTO-JOURNAL"), kTextDimmed.name(),
                tr_("offline — %1 in Broker Connections")
                    .arg(todayCount < 1 ? tr_("connect a broker") : tr_("session dropped; reconnect your broker")));
        if (liveCount == 0)
            return twoSpans.arg(kAccent.name(), tr_("AUTO-JOURNAL"), kTextMuted.name(),
                                masked ? tr_("armed — waiting for your first fill")
                                       : tr_("armed — waiting for your first live fill"));
        // The places are numbered by argument, not by position: %7, the LIVE suffix, stands right
        // after %5 and is empty while the labels are masked.
        return QStringLiteral("<span style=\"color:%1;font-weight:600;letter-spacing:1px;\">%4</span><span "
                              "style=\"color:%2\"> · </span><span style=\"color:%3\">%5%7</span><span "
                              "style=\"color:%2\"> · </span><span style=\"color:%3\">%6</span>")
            .arg(kAccent.name(), kTextDimmed.name(), kTextMuted.name(), tr_("AUTO-JOURNAL"),
                 trCountArg("%1 trade auto-logged today", "%1 trades auto-logged today", todayCount),
                 tr_("%1 this week").arg(weekCount), masked ? QString() : QStringLiteral(" (LIVE)"));
    });
    if (autoJournal_->text() != strip.text())
        showLocaleText(autoJournal_, strip);
}

// The strip's text holds the masking setting as it was when composed, so a change of the setting
// needs the strip built again, not just repainted.
void JournalWindow::applyStreamMask() {
    account_->setVisible(!hideTradeModeLabels());
    if (autoJournal_)
        updateAutoJournalStrip();
}

// A repeated report of the same state ends here and costs no store queries.
void JournalWindow::setBrokerSessionLive(bool live) {
    if (live == brokerSessionLive_)
        return;
    brokerSessionLive_ = live;
    updateAutoJournalStrip();
}

// Page 1 of emptyStack_. Its two buttons are local to this function, so they are connected here
// and not in connectAll, to the same slots as the ones in the action row. The stretches of 2 above
// and 3 below hold the block a little over the middle: of 500 spare pixels, 200 go above and 300
// below.
QWidget* JournalWindow::buildAutoJournalEmptyState(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(24, 12, 24, 12);
    box->setSpacing(8);
    box->addStretch(2);
    auto centred = [&](const QString& text, const QString& style, bool wrap) {
        auto* label = new QLabel(text, w);
        label->setAlignment(Qt::AlignHCenter);
        styled(label, style);
        if (wrap) {
            label->setWordWrap(true);
            label->setMaximumWidth(460);
            // Centred between two stretches of a row of its own rather than by the column's
            // alignment: the column asks a wrapped label its height at the column's whole width,
            // which holds the text on one line, and then lays the label at its own narrower width,
            // so every line after the first was cut away. The row asks at the label's width.
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addStretch(1);
            row->addWidget(label);
            row->addStretch(1);
            box->addLayout(row);
        } else {
            box->addWidget(label);
        }
    };
    centred(tr_("AUTO-JOURNAL"),
            QStringLiteral("color:%1;font-weight:600;letter-spacing:2px;font-size:10px;").arg(kAccent.name()), false);
    centred(tr_("Trades journal themselves."),
            QStringLiteral("color:%1;font-size:16px;font-weight:600;").arg(kTextPrimary.name()), false);
    centred(tr_("Route your orders through a connected broker and every live fill logs itself here. No "
                "typing."),
            QStringLiteral("color:%1;font-size:12px;").arg(kTextMuted.name()), true);
    centred(tr_("Order routing today: Rithmic and FIX brokers. Data-only connections don't journal fills "
                "yet — use IMPORT CSV."),
            QStringLiteral("color:%1;font-size:11px;").arg(kTextDimmed.name()), true);
    box->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    auto* add = new QPushButton(tr_("ADD A TRADE MANUALLY…"), w);
    add->setObjectName(QStringLiteral("emptyAddTrade"));
    auto* import = new QPushButton(tr_("IMPORT CSV…"), w);
    import->setObjectName(QStringLiteral("emptyImportCsv"));
    connect(add, &QPushButton::clicked, this, &JournalWindow::onAddTrade);
    connect(import, &QPushButton::clicked, this, &JournalWindow::onImportCsv);
    buttons->addWidget(add);
    buttons->addWidget(import);
    buttons->addStretch(1);
    box->addLayout(buttons);
    box->addStretch(3);
    return w;
}

// Does at once what the running timers would do later; a timer that is not running means nothing
// was typed since the last save. The saves go to editorTradeId_ and editorDay_ as they stand, so
// this has to be called before either one changes. Each timer is stopped first so that it does not
// save a second time.
void JournalWindow::flushPendingTextSaves() {
    if (noteTimer_.isActive()) {
        noteTimer_.stop();
        onNoteEdited();
    }
    if (dayNoteTimer_.isActive()) {
        dayNoteTimer_.stop();
        onDayNoteEdited();
    }
}

// Fills every editor field from the trade, or empties and disables the trade's fields when given
// null. It does not set editorTradeId_; callers do that first, and so must flush pending text
// before they change the id.
void JournalWindow::loadEditor(const RoundTripTrade* trade) {
    // Text typed for the trade or day being left lands there, not on the next one (the id the
    // timer would read has moved on by the time it fires).
    flushPendingTextSaves();
    // Stays set until the last field is filled, so the texts put in below do not count as typing.
    // A return added between here and the end would leave it set, and later typing would no longer
    // start the save timers.
    loadingEditor_ = true;
    facts_->hasTrade = trade != nullptr;
    if (trade)
        facts_->trade = *trade;
    facts_->update();
    updateFilmButtons();
    editorWall_->selectedTagIds = trade ? trade->tagIds : QList<int>();
    editorWall_->update();
    editorWall_->setEnabled(trade != nullptr);
    // Only the shown value is held to 0 to 3: a stored rating of 5 appears as 3, and the store
    // keeps its 5 until the user rates again.
    rater_->rating = trade ? std::clamp(trade->rating, 0, 3) : 0;
    rater_->update();
    rater_->setEnabled(trade != nullptr);
    note_->setPlainText(trade ? trade->note : QString());
    note_->setEnabled(trade != nullptr);
    playbookChip_->setEnabled(trade != nullptr);
    // A snapshot id of -1 or a node id of 0 means the trade has no playbook link, so both have to
    // be set before a link is shown.
    if (trade && trade->playbookSnapshotId != -1 && trade->playbookNodeId != 0)
        playbookChip_->setLink(trade->playbookSnapshotId, trade->playbookNodeId, trade->playbookLabel,
                               trade->playbookColorIndex);
    else
        playbookChip_->clearLink();
    // The day note belongs to the desk date on which the trade was opened, not closed: a trade
    // held over to the next day shows the note of the first. Without a trade it is today's note,
    // and the field stays usable. onDayNoteEdited writes to this date, so it is set together with
    // the text.
    editorDay_ = trade ? deskDateOf(trade->openMs) : journalToday();
    dayNote_->setPlainText(store_.day(editorDay_).note);
    loadBlackBox(trade);
    loadingEditor_ = false;
}

// After the toggle the trade is read back, so the chips show the tags the store holds and not a
// guess made here.
void JournalWindow::onEditorTagToggled(int tagId) {
    if (editorTradeId_ == 0)
        return;
    store_.toggleTag(editorTradeId_, tagId);
    RoundTripTrade trade;
    if (store_.trade(editorTradeId_, &trade)) {
        editorWall_->selectedTagIds = trade.tagIds;
        editorWall_->update();
    }
}

void JournalWindow::onPlaybookChanged(qint64 snapshotId, int nodeId, const QString& label, int colorIndex) {
    // An id of 0 means the editor shows no trade, so there is nothing to write to; the rating and
    // note slots below keep the same rule.
    if (editorTradeId_ != 0)
        store_.setPlaybookLink(editorTradeId_, snapshotId, nodeId, label, colorIndex);
}

void JournalWindow::onRatingChanged(int rating) {
    if (editorTradeId_ != 0)
        store_.setRating(editorTradeId_, rating);
}

void JournalWindow::onNoteEdited() {
    if (editorTradeId_ != 0)
        store_.setNote(editorTradeId_, note_->toPlainText());
}

// Does not depend on a trade, unlike the trade note, as a day can have a note without one. An
// invalid date, the state of a QDate that was never set, is replaced by today before saving.
void JournalWindow::onDayNoteEdited() {
    if (!editorDay_.isValid())
        editorDay_ = journalToday();
    store_.setDayNote(editorDay_, dayNote_->toPlainText());
}

} // namespace quorvane
