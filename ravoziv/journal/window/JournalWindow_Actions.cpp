// See JournalWindow.h: what the trader does to the blotter's trades — the context menu and its
// tag submenu, copying tags from the row above, bulk tagging, delete with a 30 s undo, and the
// replay, re-trade and chart requests.
#include "journal/window/JournalWindow.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/JournalTagNames.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalCards.h"
#include "market/SessionClock.h"
#include "market/PriceText.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace quorvane {

namespace {

// Reads the trade id from column 0 of a row, whichever column was clicked. A missing model or an
// invalid index gives 0, which the callers treat as "no trade".
qint64 rowId(const QAbstractItemModel* model, int row) {
    return model ? model->index(row, 0).data(JournalBlotterModel::TradeIdRole).toLongLong() : 0;
}

// Smallest selected row in the view's current sort and filter order, or -1 with nothing selected.
// It scans them all because selectedRows() promises no order: rows 5 and 3 selected give 3.
int topSelectedProxyRow(const QAbstractItemView* view) {
    if (!view || !view->selectionModel())
        return -1;
    int top = -1;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        top = top < 0 ? i.row() : std::min(top, i.row());
    return top;
}

// Any direction that is not above zero, 0 included, reads as SHORT.
QString sideWord(const RoundTripTrade& t) { return t.direction > 0 ? tr_("LONG") : tr_("SHORT"); }

// The text a disabled entry stands with: never a click that does nothing.
constexpr const char* kNotYet = "Not available yet";
// Name of the dynamic property in which updateFilmButtons() keeps a button's own tooltip while
// another one stands in for it.
constexpr const char* kOwnTip = "filmButtonTip";

} // namespace

// Follows the current index, not the selection, so with several rows selected it names the one
// that has the focus. 0 when there is none.
qint64 JournalWindow::selectedTradeId() const {
    const QModelIndex current = view_->selectionModel() ? view_->selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? rowId(current.model(), current.row()) : 0;
}

// Ids of the selected trades from top to bottom as the trader sees them. Zero ids and repeats are
// dropped, so the size of the list can serve as the trade count in menu texts.
QList<qint64> JournalWindow::selectedTradeIdsInViewOrder() const {
    QList<qint64> ids;
    if (!view_ || !view_->selectionModel())
        return ids;
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows) {
        const qint64 id = i.data(JournalBlotterModel::TradeIdRole).toLongLong();
        if (id != 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Adds the tags of the row just above the topmost selected row to every selected trade and returns
// the status text for the caller to show. With rows 3 and 5 selected the source is row 2; row 4
// plays no part.
QString JournalWindow::copyTagsFromRowAbove() {
    const QList<qint64> ids = selectedTradeIdsInViewOrder();
    if (ids.isEmpty())
        return tr_("Select a trade first.");
    const int r = topSelectedProxyRow(view_);
    RoundTripTrade above;
    // Row 0 has nothing above it and -1 means no selection, so both stop here before r - 1 could
    // become a negative row.
    if (r < 1 || !view_->model() || !store_.trade(rowId(view_->model(), r - 1), &above))
        return tr_("Nothing above the selection to copy tags from.");
    if (above.tagIds.isEmpty())
        return tr_("The trade above has no tags to copy.");
    // The empty remove list makes this a merge: tags the selected trades already carry stay. A
    // negative result means the store refused the write, 0 that nothing changed, and a positive
    // one is the count used in the message.
    const int k = store_.applyTagsToTrades(ids, above.tagIds, {});
    if (k < 0)
        return tr_("Journal write refused — no tags were changed.");
    if (k == 0)
        return tr_("Already carries those tags — nothing to copy.");
    const int n = int(above.tagIds.size());
    // One pattern per count form, so a language can inflect each on its own.
    const QString copied = trCountArg("Copied %1 tag from the trade above", "Copied %1 tags from the trade above", n);
    const QString onto = trCountArg("onto %1 trade.", "onto %1 trades.", k);
    return copied + QLatin1Char(' ') + onto;
}

// Shared by the tag entries of the context menu. It only returns the status text; showing it is up
// to the caller. A call with nothing to add is worded as clearing, any other as tagging, even if
// it also removes.
QString JournalWindow::applyBulkTags(const QList<qint64>& ids, const QList<int>& add, const QList<int>& remove) {
    if (ids.isEmpty())
        return tr_("Select a trade first.");
    const int k = store_.applyTagsToTrades(ids, add, remove);
    if (k < 0)
        return tr_("Journal write refused — no tags were changed.");
    if (k == 0)
        return tr_("No change — tags already as asked.");
    if (add.isEmpty())
        return trCountArg("Cleared tags on %1 trade.", "Cleared tags on %1 trades.", k);
    return trCountArg("Tagged %1 trade.", "Tagged %1 trades.", k);
}

// Builds the menu without running it. The tag entries act on the whole selection, while chart,
// replay, re-trade and delete act on the clicked trade alone. Returns null for a row without a
// stored trade. The menu is a child of the window, so a caller that does not delete it leaves it
// alive until the window goes.
QMenu* JournalWindow::buildContextMenu(int row) {
    const QModelIndex first = proxy_->index(row, 0);
    if (!first.isValid())
        return nullptr;
    QItemSelectionModel* sel = view_->selectionModel();
    // A click outside the selection moves the selection to that row; a click inside keeps it, so
    // several trades can be tagged at once. This must come before the ids are read.
    if (!sel->isRowSelected(row, QModelIndex()))
        sel->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QList<qint64> ids = selectedTradeIdsInViewOrder();
    const int n = int(ids.size());
    const qint64 clicked = first.data(JournalBlotterModel::TradeIdRole).toLongLong();
    RoundTripTrade trade;
    if (clicked == 0 || !store_.trade(clicked, &trade))
        return nullptr;
    // Tag id to the number of selected trades carrying it; compared with n below to tell all, some
    // and none apart.
    QHash<int, int> counts;
    for (const qint64 id : ids) {
        RoundTripTrade t;
        if (store_.trade(id, &t))
            for (const int tag : std::as_const(t.tagIds))
                ++counts[tag];
    }
    const QString noun = n == 1 ? tr_("this trade") : trCountArg("this trade", "%1 trades", n);

    auto* menu = new QMenu(this);
    // QMenu hides action tooltips by default, and the submenu needs the same call for itself.
    // Without it the reasons on disabled entries would not appear.
    menu->setToolTipsVisible(true);
    QMenu* tagMenu = menu->addMenu(tr_("Tag %1").arg(noun));
    tagMenu->setToolTipsVisible(true);
    static const char* const kSections[4] = {"SETUPS", "MISTAKES", "EMOTIONS", "CONTEXT"};
    bool any = false;
    for (int kind = 0; kind < 4; ++kind) {
        bool header = false;
        for (const JournalTag& tag : store_.tags()) {
            if (int(tag.kind) != kind)
                continue;
            // The heading is added with the first tag of its kind, so a kind without tags leaves
            // no empty section.
            if (!header) {
                tagMenu->addSection(tr_(kSections[kind]));
                header = true;
            }
            any = true;
            const int c = counts.value(tag.id);
            // A single ampersand in a menu text marks a mnemonic and would vanish; doubling it
            // shows the tag name as written.
            QString text = shownTagName(tag.name).replace(QLatin1Char('&'), QStringLiteral("&&"));
            // With three trades selected and two carrying the tag, the entry reads "(2 of 3)" and
            // stays unchecked. Clicking it then adds the tag to all three; only a tag on all three
            // is checked and gets removed.
            if (c > 0 && c < n)
                text += QStringLiteral("   (%1)").arg(tr_("%1 of %2").arg(c).arg(n));
            QAction* a = tagMenu->addAction(text);
            a->setCheckable(true);
            a->setChecked(c == n);
            a->setToolTip((c == n ? tr_("Remove from %1") : tr_("Apply to %1")).arg(noun));
            const int tagId = tag.id;
            // The ids and the all flag are captured by value, so the click does what the entry
            // showed even if the selection has changed since.
            connect(a, &QAction::triggered, this, [this, ids, tagId, all = c == n] {
                showStatus(all ? applyBulkTags(ids, {}, {tagId}) : applyBulkTags(ids, {tagId}, {}));
            });
        }
    }
    if (!any)
        tagMenu->addAction(QStringLiteral("no tags yet — MANAGE TAGS…"))->setEnabled(false);

    // The part after the tab is only drawn in the menu's shortcut column; it binds no key.
    QAction* copy = menu->addAction(QStringLiteral("Copy tags from the trade above\tCtrl+D"));
    const int top = topSelectedProxyRow(view_);
    RoundTripTrade above;
    if (top < 1 || !store_.trade(rowId(proxy_, top - 1), &above)) {
        copy->setEnabled(false);
        copy->setToolTip(tr_("Nothing above the selection to copy from"));
    } else if (above.tagIds.isEmpty()) {
        copy->setEnabled(false);
        copy->setToolTip(tr_("The trade above carries no tags"));
    } else {
        QStringList names;
        for (const int id : std::as_const(above.tagIds))
            if (const JournalTag* t = store_.tagById(id))
                names << t->name;
        copy->setToolTip(tr_("Apply to %1: %2").arg(noun, names.join(QStringLiteral(", "))));
        // Unlike the tag entries, this one reads the selection again when triggered, as
        // copyTagsFromRowAbove() takes no ids.
        connect(copy, &QAction::triggered, this, [this] { showStatus(copyTagsFromRowAbove()); });
    }
    QAction* clear = menu->addAction(tr_("Clear tags from %1").arg(noun));
    clear->setEnabled(!counts.isEmpty());
    // The keys are the union of tags over the selection, so each trade loses all it has, not just
    // the tags they share.
    connect(clear, &QAction::triggered, this,
            [this, ids, tags = counts.keys()] { showStatus(applyBulkTags(ids, {}, tags)); });
    menu->addSeparator();

    QAction* chart = menu->addAction(QStringLiteral("Show this trade on Chart"));
    chart->setToolTip(tr_("Jump the chart to this trade and draw the entry/exit arrows + the MFE/MAE "
                          "excursion. Recent trades only — older trades open in the Film Room."));
    connect(chart, &QAction::triggered, this, [this, clicked] { emit showTradeOnChartRequested(clicked); });
    // Only a chart that listens can be jumped to.
    if (!isSignalConnected(QMetaMethod::fromSignal(&JournalWindow::showTradeOnChartRequested))) {
        chart->setEnabled(false);
        chart->setToolTip(tr_(kNotYet));
    }
    // Replay and re-trade wait for the game film and the sim gym: disabled and saying so.
    QAction* replay = menu->addAction(QStringLiteral("REPLAY this trade (Game Film)"));
    replay->setEnabled(filmAvailable_);
    if (!filmAvailable_)
        replay->setToolTip(tr_(kNotYet));
    connect(replay, &QAction::triggered, this, [this, clicked] { requestReplayForTrade(clicked); });
    QAction* retrade = menu->addAction(tr_("RE-TRADE this trade (Sim Gym)"));
    retrade->setEnabled(filmAvailable_ && trade.closeMs >= 1);
    // The open trade is tested first because that reason holds whether or not the film is
    // available.
    if (trade.closeMs < 1)
        retrade->setToolTip(tr_("Open trades can't be re-traded — the tape isn't finished"));
    else if (!filmAvailable_)
        retrade->setToolTip(tr_(kNotYet));
    connect(retrade, &QAction::triggered, this, [this, clicked] { requestRetradeForTrade(clicked); });
    menu->addSeparator();
    QAction* del = menu->addAction(QStringLiteral("Delete this trade"));
    del->setObjectName(QStringLiteral("deleteTrade"));
    del->setEnabled(trade.closeMs >= 1);
    if (trade.closeMs < 1)
        del->setToolTip(tr_("Open trades can't be deleted — close the position first"));
    connect(del, &QAction::triggered, this, [this, clicked] { deleteTradeWithUndo(clicked); });
    return menu;
}

void JournalWindow::onBlotterContextMenu(const QPoint& pos) {
    const QModelIndex at = view_->indexAt(pos);
    if (at.row() < 0 || at.column() < 0 || !at.model())
        return;
    QMenu* menu = buildContextMenu(at.row());
    if (!menu)
        return;
    // exec() blocks until the menu closes, so the menu can be released right after it. The
    // position goes through the viewport because indexAt() works in viewport coordinates.
    menu->exec(view_->viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

// Removes a closed trade and offers the undo; an unknown or open trade is ignored without a
// message.
void JournalWindow::deleteTradeWithUndo(qint64 id) {
    RoundTripTrade trade;
    if (id == 0 || !store_.trade(id, &trade) || trade.closeMs < 1)
        return;
    // Typed text is flushed while editorTradeId_ still names the trade and the trade is still in
    // the store. Clearing the id first would leave the pending note without its trade.
    if (id == editorTradeId_) {
        flushPendingTextSaves();
        editorTradeId_ = 0;
        loadEditor(nullptr);
    }
    const QString summary =
        QStringLiteral("%1 %2 · %3").arg(trade.symbol, sideWord(trade), fmtSignedMoney(tripNetMoney(trade)));
    if (!store_.removeTrade(id))
        return;
    showStatus(tr_("Deleted %1.").arg(summary));
    undo_->show();
    // Starting a running timer restarts it, so a second delete gets the full undo time again.
    undoTimer_.start();
}

// Tells three outcomes apart: restored, refused by the store, and nothing left to restore. Only a
// refusal with the undo still armed keeps the button and its timer running, so the trader can try
// again.
void JournalWindow::undoDelete() {
    if (store_.restoreLastDeleted() != 0) {
        undo_->hide();
        undoTimer_.stop();
        showStatus(tr_("Trade restored."));
    } else if (store_.undoArmed()) {
        showStatus(tr_("Restore FAILED — the journal database refused the write. Try again."));
    } else {
        undo_->hide();
        undoTimer_.stop();
        showStatus(tr_("Nothing to restore."));
    }
}

void JournalWindow::requestReplayForTrade(qint64 id) {
    RoundTripTrade t;
    if (id == 0 || !store_.trade(id, &t))
        return;
    const bool open = t.closeMs < 1;
    const QString line =
        QStringLiteral("%1 %2 · %3 → %4 · %5")
            .arg(sideWord(t), numtext::number(t.qtyMax, 'f', 0), priceStrForSymbol(t.avgEntryPx(), t.symbol),
                 open ? tr_("open") : priceStrForSymbol(t.avgExitPx(), t.symbol), fmtSignedMoney(tripNetMoney(t)));
    // One minute of lead-in and one after the exit: a trade held five minutes gives a seven-minute
    // window. An open trade has no exit, so its window is the two minutes around its entry.
    emit replayRequested(t.symbol, t.openMs - 60000, (open ? t.openMs : t.closeMs) + 60000, line);
}

bool JournalWindow::retradeWindowOf(const RoundTripTrade& t, RetradeWindow* out) {
    if (t.openMs < 1 || t.closeMs < 1 || t.closeMs < t.openMs)
        return false;
    RetradeWindow w;
    w.fromMs = t.openMs - 120000;
    w.toMs = t.closeMs + 600000;
    // A drill runs one full cash session at most.
    const qint64 drillMs = qint64(kRegularSessionMinutes) * 60000;
    // 720000 is the two minutes before plus the ten after. With a 390-minute drill the cut starts
    // at trades held longer than 378 minutes, and the window then ends 388 minutes after entry. A
    // trade held 380 minutes is cut but still has its exit inside; one held 400 sets exitPast.
    if (t.closeMs - t.openMs + 720000 > drillMs)
        w.toMs = w.fromMs + drillMs;
    w.exitPast = t.closeMs > w.toMs;
    if (out)
        *out = w;
    return true;
}

// Does nothing for an open trade, since retradeWindowOf() rejects it. The context line shows gross
// money, where the replay line shows net.
void JournalWindow::requestRetradeForTrade(qint64 id) {
    RoundTripTrade t;
    RetradeWindow w;
    if (id == 0 || !store_.trade(id, &t) || !retradeWindowOf(t, &w))
        return;
    QString line = tr_("RE-TRADE · %1 %2 · %3 → %4 · %5")
                       .arg(sideWord(t), numtext::number(t.qtyMax, 'f', 0), priceStrForSymbol(t.avgEntryPx(), t.symbol),
                            priceStrForSymbol(t.avgExitPx(), t.symbol), fmtSignedMoney(tripGrossMoney(t, t.grossPnl)));
    if (w.exitPast)
        line += QStringLiteral(" · ") + tr_("exit after the drill ends");
    emit retradeRequested(t.symbol, w.fromMs, w.toMs, line, id);
}

void JournalWindow::setGameFilmAvailable(bool available) {
    filmAvailable_ = available;
    // The context menu reads the flag whenever it is built, but these standing buttons must be
    // refreshed at once.
    updateFilmButtons();
}

// replay_ follows the blotter's current row, the other two the trade loaded in the editor, which
// can differ. It has to run again after either one changes.
void JournalWindow::updateFilmButtons() {
    RoundTripTrade t;
    const bool editorTrade = editorTradeId_ != 0 && store_.trade(editorTradeId_, &t);
    replay_->setEnabled(filmAvailable_ && selectedTradeId() != 0);
    editorReplay_->setEnabled(filmAvailable_ && editorTrade);
    editorRetrade_->setEnabled(filmAvailable_ && editorTrade && t.closeMs > 0);
    // Each button keeps the tip it was built with, so the film arriving after the first
    // refresh gives it back instead of leaving "not available" on a live button.
    for (QPushButton* b : {replay_, editorReplay_, editorRetrade_}) {
        if (!b->property(kOwnTip).isValid())
            b->setProperty(kOwnTip, b->toolTip());
        b->setToolTip(filmAvailable_ ? b->property(kOwnTip).toString() : tr_(kNotYet));
    }
}

bool JournalWindow::selectTradeForTest(qint64 tradeId) {
    const int row = model_->rowForTradeId(tradeId);
    if (row < 0)
        return false;
    // Model rows and view rows differ once sorted or filtered; a trade hidden by the filter maps
    // to an invalid index and gives false.
    const QModelIndex at = proxy_->mapFromSource(model_->index(row, 0));
    if (!at.isValid())
        return false;
    // Sets the current index along with the selection, because selectedTradeId() reads the former
    // and the tag actions the latter.
    view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

} // namespace quorvane
