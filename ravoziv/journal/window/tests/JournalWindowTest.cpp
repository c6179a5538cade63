// The journal window as the trader uses it, offscreen over a real journal file in a sandbox:
// the filter bar, selection and editor kept across store changes, header state, delete with
// undo, typed notes that land on their own trade across a switch and a restart, the context
// menu's tag actions, the CSV export read back strictly and the GUI thread left free meanwhile.
#include "Deadlines.h"
#include "GlyphRuns.h"
#include "journal/window/JournalPeriod.h"
#include "LocaleScope.h"
#include "LocalZone.h"
#include "TraderLook.h"
#include "journal/playbook/tests/PlaybookTestKit.h"
#include "journal/tests/JournalTestKit.h"
#include "render/tests/TextRecorder.h"

#include "core/Theme.h"

#include "journal/archive/JournalBackupDialog.h"
#include "journal/import/AddTradeDialog.h"
#include "journal/import/CsvImportDialog.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalWindow.h"
#include "journal/window/DayRitualCard.h"
#include "journal/window/FittingButton.h"
#include "journal/window/TradeCsvExport.h"
#include "voice/SquawkEngine.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/analytics/JournalDebriefView.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "LanguageSwitch.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;

namespace {

constexpr qint64 kDay = 86400000;
const qint64 kBase = QDateTime(QDate(2024, 6, 3), QTime(14, 30)).toMSecsSinceEpoch();

// A closed round trip: buy then sell (or the reverse) one minute apart.
void trip(StoreWorld& w, const char* symbol, qint64 at, double entry, double exit, int dir = 1,
          const char* account = "LIVE", int qty = 1) {
    ASSERT_TRUE(w.fill(symbol, dir > 0 ? "BUY" : "SELL", qty, entry, at, account, 0, QStringLiteral("e%1").arg(at)));
    ASSERT_TRUE(
        w.fill(symbol, dir > 0 ? "SELL" : "BUY", qty, exit, at + 60000, account, 0, QStringLiteral("x%1").arg(at)));
}

// An ES trip of +1 point ($50, no fees) at kBase, then an FDAX trip bought at 18000 and sold at
// `daxExit` ten minutes later (25 euros a point), each of its fills paying `daxFee` dollars.
void esAndDax(StoreWorld& w, double daxExit, double daxFee) {
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, kBase, "LIVE", 0, QStringLiteral("es-in")));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5001, kBase + 60000, "LIVE", 0, QStringLiteral("es-out")));
    ASSERT_TRUE(w.fill("FDAX", "BUY", 1, 18000, kBase + 600000, "LIVE", daxFee, QStringLiteral("dax-in")));
    ASSERT_TRUE(w.fill("FDAX", "SELL", 1, daxExit, kBase + 660000, "LIVE", daxFee, QStringLiteral("dax-out")));
}

QList<qint64> closedIds(StoreWorld& w) {
    QList<qint64> ids;
    for (const RoundTripTrade& t : w.closed())
        ids << t.id;
    return ids;
}

struct WindowWorld {
    StoreWorld w;
    std::unique_ptr<JournalWindow> window;
    void open() {
        window = std::make_unique<JournalWindow>(*w.store, nullptr);
        window->resize(1200, 700);
        window->selectAllRange();
    }
    void restart() {
        window.reset();
        w.reopen();
        open();
    }
    QString note(qint64 id) {
        RoundTripTrade t;
        return w.store->trade(id, &t) ? t.note : QStringLiteral("<gone>");
    }
};

// A strict reader of the journal's CSV: quoted fields may hold commas, doubled quotes and
// carriage returns; an unquoted field may hold none of them; every row has the header's width.
bool strictCsv(const QString& text, QList<QStringList>* rows, QString* why) {
    QStringList row;
    QString field;
    bool quoted = false, inQuotes = false, fieldStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (c == QLatin1Char('\n')) {
                *why = QStringLiteral("line break inside quotes");
                return false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!fieldStart) {
                *why = QStringLiteral("quote inside an unquoted field");
                return false;
            }
            inQuotes = quoted = true;
            fieldStart = false;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('\n')) {
            row << field;
            field.clear();
            quoted = false;
            fieldStart = true;
            if (c == QLatin1Char('\n')) {
                *rows << row;
                row.clear();
            }
        } else {
            if (quoted) {
                *why = QStringLiteral("text after a closing quote");
                return false;
            }
            if (c == QLatin1Char('\r')) {
                *why = QStringLiteral("carriage return outside quotes");
                return false;
            }
            field += c;
            fieldStart = false;
        }
    }
    if (inQuotes || !row.isEmpty() || !field.isEmpty()) {
        *why = QStringLiteral("file does not end with a whole line");
        return false;
    }
    for (const QStringList& r : *rows)
        if (r.size() != rows->first().size()) {
            *why = QStringLiteral("a row of %1 fields").arg(r.size());
            return false;
        }
    return true;
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(JournalWindow, TheFilterBarBecomesTheTradeFilter) {
    WindowWorld ww;
    ww.open();
    JournalWindow& win = *ww.window;
    struct Case {
        const char* name;
        int range;
        int direction;
        int account; // combo index
        const char* symbol;
        int wantDirection;
        const char* wantExclude;
    };
    const Case cases[] = {
        {"today short no-sim", 0, 2, 0, " es ", -1, "SIM"},
        {"seven days long all", 1, 1, 1, "", 1, ""},
        {"thirty days any", 2, 0, 0, "NQ", 0, "SIM"},
        {"all time", 3, 0, 1, "", 0, ""},
    };
    for (const Case& c : cases) {
        win.rangeCombo()->setCurrentIndex(c.range);
        win.directionCombo()->setCurrentIndex(c.direction);
        win.accountCombo()->setCurrentIndex(c.account);
        win.symbolField()->setText(QString::fromLatin1(c.symbol));
        const QDateTime before = QDateTime::currentDateTime();
        const TradeFilter f = win.currentFilter();
        EXPECT_EQ(f.symbol, QString::fromLatin1(c.symbol).trimmed()) << c.name;
        EXPECT_EQ(f.direction, c.wantDirection) << c.name;
        EXPECT_EQ(f.excludeAccount, QString::fromLatin1(c.wantExclude)) << c.name;
        EXPECT_TRUE(f.account.isEmpty()) << c.name;
        EXPECT_TRUE(f.includeOpen) << c.name;
        EXPECT_FALSE(f.requireAllTags) << c.name;
        EXPECT_FALSE(f.to.isValid()) << c.name;
        switch (c.range) {
        case 0:
            EXPECT_EQ(f.from, journaltest::newYorkAt(journaltest::newYorkToday())) << c.name;
            break;
        case 1:
        case 2: {
            const int days = c.range == 1 ? 7 : 30;
            EXPECT_LE(std::llabs(f.from.msecsTo(before.addDays(-days))), 5000) << c.name << ": not at midnight";
            break;
        }
        default:
            EXPECT_FALSE(f.from.isValid()) << c.name;
        }
    }
    // An account that trades joins the combo; choosing it scopes the filter to it alone.
    trip(ww.w, "ES", kBase, 100, 101, 1, "ACME,LLC");
    const int at = win.accountCombo()->findText(QStringLiteral("ACME,LLC"));
    ASSERT_GE(at, 0) << "a traded account appears at the next refresh";
    win.accountCombo()->setCurrentIndex(at);
    EXPECT_EQ(win.currentFilter().account, QStringLiteral("ACME,LLC"));
    EXPECT_TRUE(win.currentFilter().excludeAccount.isEmpty());
}

TEST(JournalWindow, SelectionAndEditorAreKeptByIdAcrossResets) {
    WindowWorld ww;
    for (int i = 0; i < 4; ++i)
        trip(ww.w, "ES", kBase + i * kDay, 100, 100 + i);
    ww.open();
    JournalWindow& win = *ww.window;
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_TRUE(win.selectTradeForTest(ids[1]));
    EXPECT_EQ(win.editorTradeId(), ids[1]);
    EXPECT_TRUE(win.factsCard()->hasTrade);
    // Until a game film takes them, replay and re-trade stand disabled and say so.
    for (const char* name : {"replay", "editorReplay", "editorRetrade"}) {
        QPushButton* b = win.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
        EXPECT_EQ(b->toolTip(), QStringLiteral("Not available yet")) << name;
    }
    win.setGameFilmAvailable(true);
    EXPECT_TRUE(win.findChild<QPushButton*>(QStringLiteral("editorRetrade"))->isEnabled());
    QSignalSpy replays(&win, &JournalWindow::replayRequested);
    win.findChild<QPushButton*>(QStringLiteral("editorReplay"))->click();
    ASSERT_EQ(replays.count(), 1);
    EXPECT_EQ(replays.first().at(1).toLongLong(), kBase + kDay - 60000) << "a minute before the entry";
    win.setGameFilmAvailable(false);

    // A new trade resets the model; the editor's trade stays current and selected.
    QSignalSpy resets(win.blotterProxy(), &QAbstractItemModel::modelReset);
    trip(ww.w, "NQ", kBase + 5 * kDay, 200, 201);
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(win.selectedTradeId(), ids[1]);
    EXPECT_EQ(win.editorTradeId(), ids[1]);

    // Three rows selected survive a reset by their ids.
    QItemSelectionModel* sel = win.blotterView()->selectionModel();
    QItemSelection three;
    for (const qint64 id : {ids[0], ids[2], ids[3]}) {
        const QModelIndex at =
            win.blotterProxy()->mapFromSource(win.blotterModel()->index(win.blotterModel()->rowForTradeId(id), 0));
        three.select(at, at.siblingAtColumn(JournalBlotterModel::kColumns - 1));
    }
    sel->select(three, QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(win.statusLabel()->text().startsWith(QStringLiteral("3 trades selected")))
        << win.statusLabel()->text().toStdString();
    trip(ww.w, "CL", kBase + 6 * kDay, 70, 71);
    QList<qint64> kept = win.selectedTradeIdsInViewOrder();
    std::sort(kept.begin(), kept.end());
    QList<qint64> want{ids[0], ids[2], ids[3]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kept, want);

    // An open trip in the editor keeps the editor when it receives its database id.
    ASSERT_TRUE(ww.w.fill("GC", "BUY", 1, 2000, kBase + 7 * kDay, "PAPER", 0, QStringLiteral("g1")));
    qint64 openId = 0;
    for (const RoundTripTrade& t : ww.w.store->trades(TradeFilter()))
        if (t.closeMs <= 0)
            openId = t.id;
    ASSERT_LT(openId, 0);
    ASSERT_TRUE(win.selectTradeForTest(openId));
    ASSERT_EQ(win.editorTradeId(), openId);
    ASSERT_TRUE(ww.w.fill("GC", "SELL", 1, 2001, kBase + 7 * kDay + 1000, "PAPER", 0, QStringLiteral("g2")));
    EXPECT_GT(win.editorTradeId(), 0) << "the closed trade's new id follows into the editor";
    EXPECT_EQ(win.selectedTradeId(), win.editorTradeId());
}

TEST(JournalWindow, HeaderStateIsSavedOncePerBurstAndRestored) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 101);
    ww.open();
    QHeaderView* header = ww.window->blotterView()->horizontalHeader();
    for (int i = 0; i < 5; ++i)
        header->resizeSection(1, 100 + i);
    header->setSortIndicator(7, Qt::DescendingOrder);
    EXPECT_TRUE(ww.window->headerTimer()->isActive()) << "a burst waits for its quiet half second";
    EXPECT_FALSE(QSettings().contains(QStringLiteral("journal/blotter_header_v2"))) << "nothing written mid-burst";
    QSignalSpy fired(ww.window->headerTimer(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_TRUE(QSettings().contains(QStringLiteral("journal/blotter_header_v2")));

    ww.restart();
    QHeaderView* again = ww.window->blotterView()->horizontalHeader();
    EXPECT_EQ(again->sectionSize(1), 104);
    EXPECT_EQ(again->sortIndicatorSection(), 7);
    EXPECT_EQ(again->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST(JournalWindow, DeleteOffersUndoForThirtySecondsThenItIsGone) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 102.5);
    trip(ww.w, "NQ", kBase + kDay, 200, 199);
    ww.open();
    JournalWindow& win = *ww.window;
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_TRUE(win.selectTradeForTest(ids[0]));
    win.deleteTradeWithUndo(ids[0]);
    EXPECT_EQ(win.editorTradeId(), 0) << "deleting the edited trade empties the editor";
    EXPECT_FALSE(win.factsCard()->hasTrade);
    EXPECT_FALSE(win.undoButton()->isHidden());
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Deleted ES LONG · +$125.00."));
    EXPECT_EQ(win.undoTimer()->interval(), 30000);
    EXPECT_TRUE(win.undoTimer()->isActive());
    EXPECT_EQ(win.blotterModel()->rowForTradeId(ids[0]), -1);

    win.undoButton()->click();
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Trade restored."));
    EXPECT_TRUE(win.undoButton()->isHidden());
    EXPECT_EQ(ww.w.closed().size(), 2);

    // Past the window: the offer is gone, and the deletion stands across a restart.
    const qint64 second = closedIds(ww.w).last();
    win.deleteTradeWithUndo(second);
    ASSERT_FALSE(win.undoButton()->isHidden());
    QMetaObject::invokeMethod(win.undoTimer(), "timeout");
    EXPECT_TRUE(win.undoButton()->isHidden());
    ww.w.store->runPendingDelete();
    ww.restart();
    EXPECT_EQ(ww.w.closed().size(), 1);
    EXPECT_EQ(ww.window->blotterModel()->rowCount(), 1);
}

TEST(JournalWindow, ANoteTypedThenAnotherTradeSelectedStaysOnTheFirst) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 101);
    trip(ww.w, "NQ", kBase + kDay, 200, 201);
    ww.open();
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_TRUE(ww.window->selectTradeForTest(ids[0]));
    ww.window->noteEditor()->setPlainText(QStringLiteral("chased the open"));
    ww.window->dayNoteEditor()->setPlainText(QStringLiteral("Monday plan"));
    ASSERT_TRUE(ww.window->noteTimer()->isActive()) << "typing waits 600 ms";
    ASSERT_TRUE(ww.window->selectTradeForTest(ids[1])); // within the 600 ms
    EXPECT_EQ(ww.window->noteEditor()->toPlainText(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(ww.note(ids[0]), QStringLiteral("chased the open"));
    EXPECT_EQ(ww.note(ids[1]), QString()) << "the second trade never got the first one's note";
    EXPECT_EQ(ww.w.store->day(QDateTime::fromMSecsSinceEpoch(kBase).date()).note, QStringLiteral("Monday plan"));

    // The next note on the second trade, then a real quit before its timer: kept too.
    ww.window->noteEditor()->setPlainText(QStringLiteral("clean"));
    ww.restart();
    EXPECT_EQ(ww.note(ids[0]), QStringLiteral("chased the open"));
    EXPECT_EQ(ww.note(ids[1]), QStringLiteral("clean"));

    // Loading a trade writes nothing.
    ASSERT_TRUE(ww.window->selectTradeForTest(ids[0]));
    EXPECT_FALSE(ww.window->noteTimer()->isActive());
}

// A tag carried by part of the selection says how many of it, in the trader's language.
TEST(JournalWindow, TheContextMenusPartCountReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    WindowWorld ww;
    for (int i = 0; i < 3; ++i)
        trip(ww.w, "ES", kBase + i * kDay, 100, 101);
    TradeStore& store = *ww.w.store;
    const int a = store.createTag(QStringLiteral("Bravo"), JournalTag::Setup, 0, 1);
    ASSERT_GT(a, 0);
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_EQ(store.applyTagsToTrades({ids[0]}, {a}, {}), 1);
    ww.open();
    JournalWindow& win = *ww.window;
    win.blotterView()->selectAll();
    for (const auto& [code, part] :
         {std::pair{"de", "(1 von 3)"}, std::pair{"fr", "(1 sur 3)"}, std::pair{"ja", "(1 / 3)"}}) {
        setCurrentLocale(QString::fromLatin1(code));
        std::unique_ptr<QMenu> menu(win.buildContextMenu(0));
        ASSERT_TRUE(menu);
        QAction* bravo = nullptr;
        for (QAction* x : menu->actions().first()->menu()->actions())
            if (x->text().startsWith(QStringLiteral("Bravo")))
                bravo = x;
        ASSERT_NE(bravo, nullptr) << code;
        EXPECT_EQ(bravo->text(), QStringLiteral("Bravo   ") + QString::fromUtf8(part)) << code;
    }
}

TEST(JournalWindow, TheContextMenuTagsTheSelectionAllOrNothing) {
    WindowWorld ww;
    for (int i = 0; i < 3; ++i)
        trip(ww.w, "ES", kBase + i * kDay, 100, 101);
    TradeStore& store = *ww.w.store;
    const int a = store.createTag(QStringLiteral("P&L"), JournalTag::Mistake, 1, -1);
    const int b = store.createTag(QStringLiteral("Bravo"), JournalTag::Setup, 0, 1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_EQ(store.applyTagsToTrades({ids[0]}, {a}, {}), 1);
    ASSERT_EQ(store.applyTagsToTrades(ids, {b}, {}), 3);
    ww.open();
    JournalWindow& win = *ww.window;
    win.blotterView()->sortByColumn(0, Qt::AscendingOrder);
    win.blotterView()->selectAll();

    std::unique_ptr<QMenu> menu(win.buildContextMenu(0));
    ASSERT_TRUE(menu);
    QMenu* tags = menu->actions().first()->menu();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Tag 3 trades"));
    auto entry = [&](const QString& prefix) -> QAction* {
        for (QAction* x : tags->actions())
            if (x->text().startsWith(prefix))
                return x;
        return nullptr;
    };
    QAction* ampersand = entry(QStringLiteral("P&&L"));
    QAction* bravo = entry(QStringLiteral("Bravo"));
    ASSERT_NE(ampersand, nullptr) << "an & is doubled, never a mnemonic";
    ASSERT_NE(bravo, nullptr);
    EXPECT_EQ(ampersand->text(), QStringLiteral("P&&L   (1 of 3)"));
    EXPECT_FALSE(ampersand->isChecked());
    EXPECT_EQ(ampersand->toolTip(), QStringLiteral("Apply to 3 trades"));
    EXPECT_TRUE(bravo->isChecked());
    EXPECT_EQ(bravo->toolTip(), QStringLiteral("Remove from 3 trades"));
    QAction* copy = menu->actions().at(1);
    EXPECT_FALSE(copy->isEnabled()) << "the top row has nothing above it";
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Nothing above the selection to copy from"));
    QAction* del = menu->findChild<QAction*>(QStringLiteral("deleteTrade"));
    for (QAction* x : menu->actions())
        if (x->text() == QStringLiteral("Delete this trade"))
            del = x;
    ASSERT_NE(del, nullptr);
    EXPECT_TRUE(del->isEnabled());
    for (QAction* x : menu->actions())
        if (x->text().startsWith(QStringLiteral("REPLAY")) || x->text().startsWith(QStringLiteral("RE-TRADE"))) {
            EXPECT_FALSE(x->isEnabled()) << "waits for the game film";
            EXPECT_EQ(x->toolTip(), QStringLiteral("Not available yet"));
        }

    ampersand->trigger();
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Tagged 2 trades."));
    for (const qint64 id : ids) {
        RoundTripTrade t;
        ASSERT_TRUE(store.trade(id, &t));
        EXPECT_TRUE(t.tagIds.contains(a));
    }
    menu.reset(win.buildContextMenu(0));
    QAction* bravoAgain = nullptr;
    for (QAction* x : menu->actions().first()->menu()->actions())
        if (x->text().startsWith(QStringLiteral("Bravo")))
            bravoAgain = x;
    ASSERT_NE(bravoAgain, nullptr);
    bravoAgain->trigger();
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Cleared tags on 3 trades."));

    // Copy from above: the lower two rows take the top row's tags.
    win.blotterView()->clearSelection();
    QItemSelection lower;
    lower.select(win.blotterProxy()->index(1, 0), win.blotterProxy()->index(2, 11));
    win.blotterView()->selectionModel()->select(lower, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(win.copyTagsFromRowAbove(), QStringLiteral("Already carries those tags — nothing to copy."));
    ASSERT_EQ(store.applyTagsToTrades(
                  {win.blotterProxy()->index(0, 0).data(JournalBlotterModel::TradeIdRole).toLongLong()}, {b}, {}),
              1);
    EXPECT_EQ(win.copyTagsFromRowAbove(), QStringLiteral("Copied 2 tags from the trade above onto 2 trades."));

    // The file refuses the last trade's tag: no trade changes at all.
    ASSERT_TRUE(ww.w.refuse(QStringLiteral("noTagWrites"), QStringLiteral("trade_tags"),
                            QStringLiteral("NEW.trade_id = %1").arg(ids[2])));
    const int c = store.createTag(QStringLiteral("Charlie"), JournalTag::Context, 2, 0);
    ASSERT_GT(c, 0);
    EXPECT_EQ(win.applyBulkTags(ids, {c}, {}), QStringLiteral("Journal write refused — no tags were changed."));
    for (const qint64 id : ids) {
        RoundTripTrade t;
        ASSERT_TRUE(store.trade(id, &t));
        EXPECT_FALSE(t.tagIds.contains(c));
    }
    EXPECT_EQ(win.applyBulkTags({}, {c}, {}), QStringLiteral("Select a trade first."));
}

TEST(JournalWindow, TheActionRowOpensTheIntakeAndBackupDialogsOnceEach) {
    WindowWorld ww;
    ww.open();
    JournalWindow& win = *ww.window;
    for (const char* button : {"addTrade", "importCsv", "backupExport"}) {
        SCOPED_TRACE(button);
        QPushButton* b = win.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr);
        b->click();
        b->click();
    }
    const QList<AddTradeDialog*> adds = win.findChildren<AddTradeDialog*>();
    const QList<CsvImportDialog*> imports = win.findChildren<CsvImportDialog*>();
    const QList<JournalBackupDialog*> backups = win.findChildren<JournalBackupDialog*>();
    ASSERT_EQ(adds.size(), 1) << "a second click brings the open one forward";
    ASSERT_EQ(imports.size(), 1);
    ASSERT_EQ(backups.size(), 1);
    for (QDialog* d : std::initializer_list<QDialog*>{adds.first(), imports.first(), backups.first()}) {
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isModal());
    }
    EXPECT_EQ(win.addTradeDialog(), adds.first());
    EXPECT_EQ(win.importDialog(), imports.first());
    // Closed, each is gone, and the next click makes a new one.
    QPointer<QDialog> closed = adds.first();
    closed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    win.findChild<QPushButton*>(QStringLiteral("addTrade"))->click();
    EXPECT_NE(win.addTradeDialog(), nullptr);
    backups.first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The empty journal's page offers the same two intake doors.
    EXPECT_EQ(win.emptyStack()->currentIndex(), 1);
    win.findChild<QPushButton*>(QStringLiteral("emptyImportCsv"))->click();
    EXPECT_EQ(win.findChildren<CsvImportDialog*>().size(), 1);
}

TEST(JournalWindow, TheAutoJournalStripFollowsTheBrokerSession) {
    WindowWorld ww;
    ww.open();
    JournalWindow& win = *ww.window;
    auto strip = [&] { return QTextDocumentFragment::fromHtml(win.autoJournalLabel()->text()).toPlainText(); };
    EXPECT_EQ(strip(), QStringLiteral("AUTO-JOURNAL offline — connect a broker in Broker Connections"));
    win.setBrokerSessionLive(true);
    EXPECT_EQ(strip(), QStringLiteral("AUTO-JOURNAL armed — waiting for your first live fill"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(ww.w.fill("ES", "BUY", 1, 100, now - 2000, "LIVE", 0, QStringLiteral("l1")));
    ASSERT_TRUE(ww.w.fill("ES", "SELL", 1, 101, now - 1000, "LIVE", 0, QStringLiteral("l2")));
    EXPECT_EQ(strip(), QStringLiteral("AUTO-JOURNAL · 1 trade auto-logged today (LIVE) · 1 this week"));
    QSettings().setValue(QStringLiteral("ui/hide_trade_mode_labels"), true);
    win.applyStreamMask();
    EXPECT_EQ(strip(), QStringLiteral("AUTO-JOURNAL · 1 trade auto-logged today · 1 this week"));
    EXPECT_TRUE(win.accountCombo()->isHidden()) << "the mask hides the account scope";
    win.setBrokerSessionLive(false);
    EXPECT_EQ(strip(),
              QStringLiteral("AUTO-JOURNAL offline — session dropped; reconnect your broker in Broker Connections"));
}

TEST(JournalWindow, ViewsTodaysReviewTheBellAndTheReportCardScope) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 101);
    TradeStore& store = *ww.w.store;
    const int tag = store.createTag(QStringLiteral("Opening Drive"), JournalTag::Setup, 6, 1);
    ASSERT_EQ(store.applyTagsToTrades(closedIds(ww.w), {tag}, {}), 1);
    ww.open();
    JournalWindow& win = *ww.window;
    win.show();
    const struct {
        int mode;
        int page;
        int board; // -1: not an analytics board
    } modes[] = {{9, 0, -1}, {-1, 0, -1}, {5, 2, -1}, {6, 1, 4}, {1, 1, 0}, {8, 1, 6}, {0, 0, -1}};
    for (const auto& m : modes) {
        win.setViewMode(m.mode);
        EXPECT_EQ(win.viewStack()->currentIndex(), m.page) << m.mode;
        if (m.board >= 0)
            EXPECT_EQ(win.analyticsView()->boardMode(), m.board) << m.mode;
        int checked = 0;
        for (QPushButton* tab : win.findChildren<QPushButton*>())
            if (tab->objectName().startsWith(QLatin1String("tab")) && tab->isChecked())
                ++checked;
        EXPECT_EQ(checked, 1) << m.mode;
    }
    EXPECT_TRUE(win.findChild<QPushButton*>(QStringLiteral("tabBLOTTER"))->isChecked());
    // Entering the fill board builds its jobs once, for the window's filter.
    const int builds = win.analyticsView()->fillGeneration();
    win.setViewMode(7);
    EXPECT_EQ(win.analyticsView()->fillGeneration(), builds + 1);

    // Today's review: typing for another day lands there first, then today shows.
    const QDate monday = QDateTime::fromMSecsSinceEpoch(kBase).date();
    win.dayCard()->setDate(monday);
    win.dayCard()->field(4)->setText(QStringLiteral("sized up after a loss"));
    emit win.dayCard()->field(4)->textEdited(QStringLiteral("sized up after a loss"));
    win.focusTodayReview();
    EXPECT_EQ(store.day(monday).reviewMistake, QStringLiteral("sized up after a loss"));
    EXPECT_EQ(win.dayCard()->date(), journaltest::newYorkToday());
    EXPECT_EQ(win.rangeCombo()->currentIndex(), 0);
    EXPECT_EQ(win.viewStack()->currentIndex(), 2);
    EXPECT_TRUE(win.findChild<QPushButton*>(QStringLiteral("tabDAY"))->isChecked());

    // The bell: the debrief and the day card go to today and the trader is told.
    win.dayCard()->setDate(monday);
    emit SquawkEngine::instance()->sessionMarkReached(QStringLiteral("LUNCH"));
    EXPECT_EQ(win.dayCard()->date(), monday) << "other marks change nothing";
    emit SquawkEngine::instance()->sessionMarkReached(QStringLiteral("POST"));
    EXPECT_EQ(win.dayCard()->date(), journaltest::newYorkToday());
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Session closed — your debrief is on the DAY board."));

    // The report card's scope: a tag by its code, all trades, and a setup with no trade.
    win.selectAllRange();
    const ReportCardRequest byTag = win.reportCardRequest(0, QStringLiteral("tag:%1").arg(tag), false);
    EXPECT_EQ(byTag.scope, 2);
    EXPECT_EQ(byTag.scopeLabel, QStringLiteral("Opening Drive"));
    EXPECT_EQ(byTag.scopeColor, QColor::fromRgb(0xffec4899));
    EXPECT_EQ(byTag.title, QStringLiteral("ALL TIME"));
    const ReportCardRequest all = win.reportCardRequest(2, QStringLiteral("all"), true);
    EXPECT_EQ(all.scope, 0);
    EXPECT_EQ(all.scopeLabel, QStringLiteral("ALL TRADES"));
    EXPECT_TRUE(all.showDollars);
    const QDate today = journaltest::newYorkToday();
    EXPECT_EQ(all.filter.from, journaltest::newYorkAt(QDate(today.year(), today.month(), 1)));
    const ReportCardRequest setup = win.reportCardRequest(5, QStringLiteral("pb:4:2"), false);
    EXPECT_EQ(setup.scope, 1);
    EXPECT_EQ(setup.playbookSnapshotId, 4);
    EXPECT_TRUE(setup.scopeLabel.isEmpty()) << "no trade of that setup in the period";
    EXPECT_EQ(win.renderReportCard(0, QStringLiteral("all"), false).size(), QSize(880, 660));
}

// A tag's name is the trader's own text. Picked on the filter wall, its figures line names it as
// typed beside its own count, and the report card's scope offers it so, even where the name holds
// a percent sign before a digit, markup or another script.
TEST(JournalWindow, ATagsNameReadsAsTypedInItsFiguresAndTheReportCardsScope) {
    WindowWorld ww;
    const struct {
        const char* name;
        int trades;
    } tags[] = {{"Took 50%1R", 3}, {"<b>%2</b> & fade", 1}, {"押し目買い %1%2", 2}};
    TradeStore& store = *ww.w.store;
    qint64 at = kBase;
    for (const auto& t : tags) {
        const int id = store.createTag(QString::fromUtf8(t.name), JournalTag::Setup, 3, 0);
        for (int i = 0; i < t.trades; ++i, at += 600000) {
            trip(ww.w, "ES", at, 100, 101);
            ASSERT_EQ(store.applyTagsToTrades({ww.w.closed().last().id}, {id}, {}), 1);
        }
    }
    ww.open();
    JournalWindow& win = *ww.window;
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    for (const JournalTag& tag : store.tags()) {
        if (!tag.name.contains(QLatin1Char('%')))
            continue;
        const auto hit = std::find_if(win.filterWall()->hits.cbegin(), win.filterWall()->hits.cend(),
                                      [&](const TagChipWall::ChipHit& h) { return h.tagId == tag.id; });
        ASSERT_NE(hit, win.filterWall()->hits.cend()) << tag.name.toStdString();
        QTest::mouseClick(win.filterWall(), Qt::LeftButton, {}, hit->rect.center());
    }
    ASSERT_EQ(win.filterWall()->selectedTagIds.size(), 3);
    ASSERT_TRUE(win.tagStatsLabel()->isVisible());
    const QString figures = QTextDocumentFragment::fromHtml(win.tagStatsLabel()->text()).toPlainText();
    const QStringList parts = figures.split(QStringLiteral("·"));
    ASSERT_EQ(parts.size(), 3) << figures.toStdString();
    for (const auto& t : tags) {
        const QString name = QString::fromUtf8(t.name);
        const auto part = std::find_if(parts.cbegin(), parts.cend(), [&](const QString& p) {
            return p.trimmed().startsWith(name + QLatin1Char(' '));
        });
        ASSERT_NE(part, parts.cend()) << name.toStdString() << " in " << figures.toStdString();
        EXPECT_TRUE(part->trimmed().endsWith(QStringLiteral("(%1)").arg(t.trades))) << part->toStdString();
    }

    QStringList offered;
    auto seen = playbooktest::answerNextModal([&offered](QDialog* d) {
        for (const QComboBox* combo : d->findChildren<QComboBox*>())
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
        d->reject();
    });
    win.findChild<QPushButton*>(QStringLiteral("exportReportCard"))->click();
    ASSERT_EQ(seen->count, 1);
    for (const auto& t : tags) {
        const QString want = QStringLiteral("Tag · %1  (%2)").arg(QString::fromUtf8(t.name), QString::number(t.trades));
        EXPECT_TRUE(offered.contains(want)) << want.toStdString() << " in " << offered.join('|').toStdString();
    }
}

// An FDAX trip earns euros (25 a point) and pays its fees in the account's dollars. Beside an ES
// trip, every total the window shows keeps the euros apart: never "+$545.50", a sum of the two.
TEST(JournalWindow, EurosStayApartFromDollarsInTheStripTheBlotterTheCardAndTheTagFigures) {
    WindowWorld ww;
    TradeStore& store = *ww.w.store;
    const int tag = store.createTag(QStringLiteral("Open drive"), JournalTag::Setup, 3, 0);
    esAndDax(ww.w, 18020, 2.25);
    const QList<RoundTripTrade> closed = ww.w.closed();
    ASSERT_EQ(closed.size(), 2);
    ASSERT_EQ(store.applyTagsToTrades({closed[0].id, closed[1].id}, {tag}, {}), 2);
    const qint64 daxId = closed[1].symbol == QLatin1String("FDAX") ? closed[1].id : closed[0].id;

    const QString total = QStringLiteral("+$45.50 +€500.00");
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "first start");
        if (restarted)
            ww.restart();
        else
            ww.open();
        JournalWindow& win = *ww.window;
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        const testing_support::RecordedTexts strip = testing_support::renderedTexts(*win.summaryStrip());
        EXPECT_TRUE(strip.says(total)) << strip.all().join('|').toStdString();

        QStringList cells;
        const QAbstractItemModel* rows = win.blotterView()->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            cells << rows->index(r, 1).data().toString() + QLatin1Char('=') + rows->index(r, 7).data().toString();
        cells.sort();
        EXPECT_EQ(cells.join(QLatin1Char('|')).toStdString(), "ES=+$50.00|FDAX=-$4.50 +€500.00");

        // The trader clicks the FDAX row: its card reads the trip's own money.
        const QModelIndex daxCell =
            rows->index(rows->index(0, 1).data().toString() == QLatin1String("FDAX") ? 0 : 1, 1);
        win.blotterView()->scrollTo(daxCell);
        QTest::mouseClick(win.blotterView()->viewport(), Qt::LeftButton, {},
                          win.blotterView()->visualRect(daxCell).center());
        ASSERT_EQ(win.editorTradeId(), daxId);
        const testing_support::RecordedTexts card = testing_support::renderedTexts(*win.factsCard());
        EXPECT_TRUE(card.says(QStringLiteral("-$4.50 +€500.00"))) << card.all().join('|').toStdString();
        EXPECT_FALSE(card.says(QStringLiteral("+$495.50"))) << card.all().join('|').toStdString();

        const auto hit = std::find_if(win.filterWall()->hits.cbegin(), win.filterWall()->hits.cend(),
                                      [&](const TagChipWall::ChipHit& h) { return h.tagId == tag; });
        ASSERT_NE(hit, win.filterWall()->hits.cend());
        QTest::mouseClick(win.filterWall(), Qt::LeftButton, {}, hit->rect.center());
        const QString figures = QTextDocumentFragment::fromHtml(win.tagStatsLabel()->text()).toPlainText();
        EXPECT_TRUE(figures.contains(total + QStringLiteral(" (2)"))) << figures.toStdString();
    }
}

// A day of ES +$50 and FDAX -€50 is no flat day: the day card, the debrief's tiles and its best and
// worst trades read each currency apart, and the spoken line is the plain close of the session,
// never "Flat day. No harm done." A day whose parts all gain is green.
TEST(JournalWindow, TheDayBoardReadsEurosApartAndSpeaksNoFlatDayOfAEuroLoss) {
    const QDate day = QDateTime::fromMSecsSinceEpoch(kBase).date();
    const struct {
        double daxExit;
        const char* facts;
        const char* tiles; // NET, GROSS
        const char* best;
        const char* worst;
        const char* clip;
    } days[] = {
        {17998, "2 trades · +$50 -€50 net · 1-1 · from your fills", "+$50 -€50", "ES %1 +$50", "FDAX %2 -€50",
         "brief_close_1"},
        {18004, "2 trades · +$50 +€100 net · 2-0 · from your fills", "+$50 +€100", "FDAX %2 +€100", "ES %1 +$50",
         "mile_green_day"},
    };
    // On the desk's clock, New York's by default, as the blotter beside it.
    const auto hhmm = [](qint64 ms) { return newYorkClockTime(ms).toString("HH:mm"); };
    for (const auto& c : days) {
        SCOPED_TRACE(c.facts);
        WindowWorld ww;
        esAndDax(ww.w, c.daxExit, 0);
        ww.open();
        JournalWindow& win = *ww.window;
        win.setViewMode(5);
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        win.debriefView()->setDay(day);
        ASSERT_EQ(win.dayCard()->date(), day);
        EXPECT_EQ(win.dayCard()->factsLabel()->text().toStdString(), c.facts);

        const testing_support::RecordedTexts drawn = testing_support::renderedTexts(*win.debriefView());
        const QStringList texts = drawn.all();
        EXPECT_EQ(texts.count(QString::fromUtf8(c.tiles)), 2) << texts.join('|').toStdString();
        for (const char* trade : {c.best, c.worst}) {
            const QString line = QString::fromUtf8(trade)
                                     .replace("%1", hhmm(kBase + 60000))
                                     .replace("%2", hhmm(kBase + 660000))
                                     .replace(' ', "  ");
            EXPECT_TRUE(texts.contains(line)) << line.toStdString() << " in " << texts.join('|').toStdString();
        }
        EXPECT_FALSE(drawn.says(QStringLiteral("$0"))) << texts.join('|').toStdString();
        EXPECT_EQ(win.debriefView()->spokenLine().clipKey.toStdString(), c.clip);
        EXPECT_EQ(drawn.says(QStringLiteral("That session finished flat.")), false) << texts.join('|').toStdString();
        EXPECT_EQ(drawn.says(QStringLiteral("That session finished green.")), std::string(c.clip) == "mile_green_day");
    }
}

// Opens the real window on the analytics view's overview board and reads what it painted.
static void overviewTexts(WindowWorld& ww, QStringList* texts) {
    ww.open();
    JournalWindow& win = *ww.window;
    win.setViewMode(1);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    ASSERT_EQ(win.analyticsView()->boardMode(), 0);
    *texts = testing_support::renderedTexts(*win.analyticsView()).all();
}

// The P&L calendar adds a day's trades, its week and its month: with ES +$50 and FDAX -€50 on one
// day, the day's cell, the week and the month's line each read the two currencies apart, never "$0";
// the edge table's net is in each row's own currencies.
TEST(JournalWindow, ThePnlCalendarTheEdgeTableAndTheDrawdownReadEurosApart) {
    WindowWorld ww;
    esAndDax(ww.w, 17998, 0);
    QStringList texts;
    ASSERT_NO_FATAL_FAILURE(overviewTexts(ww, &texts));
    ASSERT_EQ(ww.window->analyticsView()->calendarMonth().month(), 6);
    EXPECT_EQ(texts.count(QStringLiteral("+$50 -€50")), 2) << "the day and its week: " << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("+$50 -€50 · 2 TRD"))) << texts.join('|').toStdString();
    // The edge table's FDAX row is the trip's own euros.
    const qsizetype dax = texts.indexOf(QStringLiteral("FDAX"));
    ASSERT_GE(dax, 0) << texts.join('|').toStdString();
    EXPECT_EQ(texts.mid(dax, 4).join('|').toStdString(), "FDAX|1|0%|-€50");
    // The book made $50 and then lost €50: its dollars never fell, its euros fell by 50.
    const qsizetype fall = texts.indexOf(QStringLiteral("MAX DRAWDOWN"));
    ASSERT_GE(fall, 0) << texts.join('|').toStdString();
    EXPECT_EQ(texts.value(fall + 1).toStdString(), "-€50") << texts.join('|').toStdString();
}

// ES lost $12.50 and FDAX made €500 on one day, both trips tagged "Breakout". The day, its week
// and the month read "-$13 +€500" but were painted green by the sum at par ($487.50), and the
// tag's profit factor read 40.00: euros divided by dollars. No rate says which way the two lean,
// so those totals are painted neither way, and the profit factor is each currency's own.
TEST(JournalWindow, ATotalOfTwoCurrenciesIsPaintedNeitherWayAndItsProfitFactorIsEachCurrencys) {
    WindowWorld ww;
    ASSERT_TRUE(ww.w.fill("ES", "BUY", 1, 5000, kBase, "LIVE", 0, QStringLiteral("es-in")));
    ASSERT_TRUE(ww.w.fill("ES", "SELL", 1, 4999.75, kBase + 60000, "LIVE", 0, QStringLiteral("es-out")));
    ASSERT_TRUE(ww.w.fill("FDAX", "BUY", 1, 18000, kBase + 600000, "LIVE", 0, QStringLiteral("dax-in")));
    ASSERT_TRUE(ww.w.fill("FDAX", "SELL", 1, 18020, kBase + 660000, "LIVE", 0, QStringLiteral("dax-out")));
    TradeStore& store = *ww.w.store;
    const int tag = store.createTag(QStringLiteral("Breakout"), JournalTag::Setup, 3, 0);
    ASSERT_EQ(store.applyTagsToTrades(closedIds(ww.w), {tag}, {}), 2);
    ww.open();
    JournalWindow& win = *ww.window;
    win.setViewMode(1);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QWidget& view = *win.analyticsView();
    const QList<testing_support::RecordedText> texts = testing_support::renderedTexts(view).texts();
    QStringList all;
    for (const auto& t : texts)
        all << t.text;
    const auto colourOf = [&](const QString& text, int nth) -> QColor {
        for (const auto& t : texts)
            if (t.text == text && nth-- == 0)
                return t.colour;
        return {};
    };
    // The day cell (painted by its tint, the figure in the text colour), its week, the tag's net.
    ASSERT_EQ(all.count(QStringLiteral("-$13 +€500")), 3) << all.join('|').toStdString();
    EXPECT_EQ(colourOf(QStringLiteral("-$13 +€500"), 1), kTextPrimary) << "the week";
    EXPECT_EQ(colourOf(QStringLiteral("-$13 +€500"), 2), kTextPrimary) << "the tag's net";
    ASSERT_TRUE(all.contains(QStringLiteral("-$13 +€500 · 2 TRD"))) << all.join('|').toStdString();
    EXPECT_EQ(colourOf(QStringLiteral("-$13 +€500 · 2 TRD"), 0), kTextPrimary) << "the month";
    const QImage shot = view.grab().toImage();
    const auto day = std::find_if(texts.cbegin(), texts.cend(),
                                  [](const auto& t) { return t.text == QStringLiteral("-$13 +€500"); });
    const QColor tint = shot.pixelColor(QPoint(int(day->pos.x()) - 2, int(day->pos.y()) - 3));
    const auto blend = [](QColor c) {
        const double a = 125 / 255.0;
        return QColor(int(c.red() * a + kBgCard.red() * (1 - a)), int(c.green() * a + kBgCard.green() * (1 - a)),
                      int(c.blue() * a + kBgCard.blue() * (1 - a)));
    };
    const auto distance = [&](const QColor& c) {
        return std::abs(c.red() - tint.red()) + std::abs(c.green() - tint.green()) + std::abs(c.blue() - tint.blue());
    };
    EXPECT_LT(distance(blend(kTextMuted)), distance(blend(kLong))) << tint.name().toStdString();
    EXPECT_LT(distance(blend(kTextMuted)), distance(blend(kShort))) << tint.name().toStdString();
    // The tag's row: no dollar won ($ 0.00), the euros lost nothing (€ ∞), painted neither way.
    const qsizetype row = all.indexOf(QStringLiteral("Breakout"));
    ASSERT_GE(row, 0) << all.join('|').toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("40.00"))) << all.join('|').toStdString();
    const QString pf = QStringLiteral("$ 0.00 · € ∞");
    ASSERT_TRUE(all.mid(row).contains(pf)) << all.join('|').toStdString();
    EXPECT_EQ(colourOf(pf, 0), kTextMuted);
}

// A day of ES +$50 and an FDAX trip of +€500 tagged a mistake: the equity curve is the dollars
// (it ends at $50, not at a "$550" of euros and dollars), the euros are said beside it, and the
// mistake's cost is its own euros.
TEST(JournalWindow, TheEquityCurveIsTheDollarsAndSaysTheEurosAndTheMistakeCostApart) {
    WindowWorld ww;
    esAndDax(ww.w, 18020, 0);
    TradeStore& store = *ww.w.store;
    const int mistake = store.createTag(QStringLiteral("Chased"), JournalTag::Mistake, 1, -1);
    qint64 daxId = 0;
    for (const RoundTripTrade& t : ww.w.closed())
        if (t.symbol == QLatin1String("FDAX"))
            daxId = t.id;
    ASSERT_EQ(store.applyTagsToTrades({daxId}, {mistake}, {}), 1);
    QStringList texts;
    ASSERT_NO_FATAL_FAILURE(overviewTexts(ww, &texts));
    EXPECT_TRUE(texts.contains(QStringLiteral("+€500 NOT IN CURVES  ·  MISTAKES +€500 · 1 TRD")))
        << texts.join('|').toStdString();
    // The chart's legend (the second row of series names) is followed by the figures its axis
    // and ends read: dollars only, so nothing reaches the $500 the euros made.
    const qsizetype legend = texts.indexOf(QStringLiteral("Chased"), texts.indexOf(QStringLiteral("Chased")) + 1);
    ASSERT_GE(legend, 0) << texts.join('|').toStdString();
    EXPECT_EQ(texts.mid(legend + 1, 3).join('|').toStdString(), "$50|$50|$0") << texts.join('|').toStdString();
}

// The journal docked on its day board overnight: the plan typed before midnight stays on the day
// it was typed for, and the next morning's plan goes on the next day's card, not on yesterday's.
TEST(JournalWindow, TheDayBoardTurnsAtMidnightAndEachPlanKeepsItsDay) {
    WindowWorld ww;
    ww.open();
    JournalWindow& win = *ww.window;
    TradeStore& store = *ww.w.store;
    win.setViewMode(5);
    win.show();
    const QDate monday(2027, 1, 4);
    // The desk's midnight: New York's, whatever the machine's zone.
    qint64 now = newYorkMs(monday, QTime(23, 59, 58, 500));
    win.debriefView()->setClock([&now] { return now; });
    ASSERT_EQ(win.dayCard()->date(), monday);

    QSignalSpy saved(win.dayCard(), &DayRitualCard::edited);
    win.dayCard()->field(0)->setText(QStringLiteral("fade the gap"));
    emit win.dayCard()->field(0)->textEdited(QStringLiteral("fade the gap"));
    QSignalSpy turned(win.debriefView(), &JournalDebriefView::dayChanged);
    now = newYorkMs(monday.addDays(1), QTime(0, 0, 1));
    ASSERT_TRUE(turned.wait(testkit::kMustHappenMs));
    EXPECT_EQ(win.dayCard()->date(), monday.addDays(1));
    EXPECT_EQ(store.day(monday).planBias, QStringLiteral("fade the gap"));
    EXPECT_TRUE(win.dayCard()->field(0)->text().isEmpty()) << "the new day's card starts empty";

    saved.clear();
    win.dayCard()->field(0)->setText(QStringLiteral("trend day"));
    emit win.dayCard()->field(0)->textEdited(QStringLiteral("trend day"));
    ASSERT_TRUE(saved.wait(testkit::kMustHappenMs));
    EXPECT_EQ(store.day(monday.addDays(1)).planBias, QStringLiteral("trend day"));
    EXPECT_EQ(store.day(monday).planBias, QStringLiteral("fade the gap"));
}

// A New York desk's Monday on machines far from New York: five ES trips of +$50 opened at 04:30,
// 09:45, 11:00, 15:30 and 19:30 New York time, and the journal looked at at 19:45 that evening,
// when Tokyo's clock is on Tuesday from 10:00 New York and Auckland's from 06:00. The blotter's
// TODAY, the P&L calendar's day and the day board all hold the whole session, and the blotter
// stamps each trip on the desk's clock.
TEST(JournalWindow, TheDesksMondayIsOneDayInEveryMachineZone) {
    const QDate monday(2040, 1, 9);
    const struct PinBack {
        ~PinBack() { fixedNowMsRef() = 0; }
    } unpin;
    for (const char* zone : {"Asia/Tokyo", "Pacific/Auckland", "UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        const testkit::LocalZone machine(zone);
        fixedNowMsRef() = newYorkMs(monday, QTime(19, 45));
        WindowWorld ww;
        for (const QTime open : {QTime(4, 30), QTime(9, 45), QTime(11, 0), QTime(15, 30), QTime(19, 30)})
            trip(ww.w, "ES", newYorkMs(monday, open), 5000, 5001);
        trip(ww.w, "ES", newYorkMs(monday.addDays(-3), QTime(15, 0)), 5000, 5002); // last Friday's
        ww.open();
        JournalWindow& win = *ww.window;
        win.rangeCombo()->setCurrentIndex(0);
        EXPECT_EQ(win.blotterProxy()->rowCount(), 5) << "TODAY lists the whole New York session, not Friday's";
        QStringList stamps;
        for (int row = 0; row < win.blotterProxy()->rowCount(); ++row)
            stamps << win.blotterProxy()->index(row, 0).data().toString();
        stamps.sort();
        EXPECT_EQ(stamps.join(' ').toStdString(),
                  "01-09 04:30:00 01-09 09:45:00 01-09 11:00:00 01-09 15:30:00 01-09 19:30:00");

        win.setViewMode(1);
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        ASSERT_EQ(win.analyticsView()->calendarMonth(), QDate(2040, 1, 1));
        const QStringList calendar = testing_support::renderedTexts(*win.analyticsView()).all();
        // Monday's cell and its week each read the five trips; Tuesday the 10th holds none of them.
        const qsizetype day = calendar.indexOf(QStringLiteral("9"));
        ASSERT_GE(day, 0) << calendar.join('|').toStdString();
        EXPECT_EQ(calendar.mid(day, 10).join('|').toStdString(), "9|+$250|5 TRD|10|11|12|13|W3|+$250|5 TRD")
            << calendar.join('|').toStdString();
        EXPECT_TRUE(calendar.contains(QStringLiteral("+$250 · 5 TRD"))) << "the month's line";

        win.setViewMode(5);
        EXPECT_EQ(win.debriefView()->day(), monday);
        EXPECT_EQ(win.dayCard()->date(), monday);
        EXPECT_EQ(win.dayCard()->factsLabel()->text().toStdString(), "5 trades · +$250 net · 5-0 · from your fills");
        const QStringList board = testing_support::renderedTexts(*win.debriefView()).all();
        const qsizetype trades = board.indexOf(QStringLiteral("TRADES"));
        ASSERT_GE(trades, 0) << board.join('|').toStdString();
        EXPECT_EQ(board.value(trades + 1), QStringLiteral("5")) << board.join('|').toStdString();
    }
}

namespace {

// The window open over every account with the first trip tagged `tag`; the path EXPORT CSV is
// given, in a folder of its own.
QString showAllWithFirstTagged(WindowWorld& ww, qint64 first, const QString& tag) {
    TradeStore& store = *ww.w.store;
    const int id = store.createTag(tag, JournalTag::Setup, 0, 0);
    EXPECT_EQ(store.applyTagsToTrades({first}, {id}, {}), 1);
    ww.open();
    ww.window->accountCombo()->setCurrentIndex(1); // ALL
    const QString path = ww.w.box.path(QStringLiteral("out/trades.csv"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

TEST(JournalWindow, TheCsvExportReadsBackStrictly) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 101, 1, "ACME, \"MAIN\" LLC");
    trip(ww.w, "NQ", kBase + kDay, 200, 199, -1);
    TradeStore& store = *ww.w.store;
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_TRUE(store.setNote(ids[0], QStringLiteral("saw \"size\", took it\nthen left")));
    const QString path = showAllWithFirstTagged(ww, ids[0], QStringLiteral("Break|out"));
    JournalWindow& win = *ww.window;
    QSignalSpy done(&win, &JournalWindow::csvExportFinished);
    win.exportCsvTo(path);
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Exporting 2 trades…"));
    EXPECT_FALSE(win.findChild<QPushButton*>(QStringLiteral("exportCsv"))->isEnabled());
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Exported 2 trades → trades.csv"));
    EXPECT_TRUE(win.findChild<QPushButton*>(QStringLiteral("exportCsv"))->isEnabled());

    QList<QStringList> rows;
    QString why;
    ASSERT_TRUE(strictCsv(readAll(path), &rows, &why)) << why.toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].join(QLatin1Char(',')) + QLatin1Char('\n'), QString::fromLatin1(trade_csv::kHeader));
    const QStringList& header = rows[0];
    auto col = [&](const QStringList& r, const char* name) { return r.at(header.indexOf(QLatin1String(name))); };
    const QStringList* es = nullptr;
    const QStringList* nq = nullptr;
    for (int i = 1; i < rows.size(); ++i)
        (col(rows[i], "symbol") == QStringLiteral("ES") ? es : nq) = &rows[i];
    ASSERT_TRUE(es && nq);
    EXPECT_EQ(col(*es, "account"), QStringLiteral("ACME, \"MAIN\" LLC")) << "a typed account never shifts a column";
    EXPECT_EQ(col(*es, "note"), QStringLiteral("saw \"size\", took it then left"));
    EXPECT_EQ(col(*es, "tags"), QStringLiteral("Break|out"));
    EXPECT_EQ(col(*nq, "tags"), QString());
    EXPECT_EQ(col(*es, "r_multiple"), QString()) << "no stop, no R";
    EXPECT_EQ(col(*es, "side"), QStringLiteral("LONG"));
    EXPECT_EQ(col(*nq, "side"), QStringLiteral("SHORT"));
    EXPECT_EQ(col(*es, "hold_s"), QStringLiteral("60"));
    EXPECT_EQ(col(*es, "avg_entry"), QStringLiteral("100.0000"));
    EXPECT_EQ(col(*es, "fee_source"), QStringLiteral("broker_reported"));

    // A failed write says so and leaves what stood there as it was (a folder in the way: even
    // a privileged process cannot rename a file over it).
    const QString blocked = ww.w.box.path(QStringLiteral("out/blocked.csv"));
    ww.w.box.writeFile(QStringLiteral("out/blocked.csv/keep.txt"), "kept");
    QSignalSpy failed(&win, &JournalWindow::csvExportFinished);
    win.exportCsvTo(blocked);
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_FALSE(failed.first().first().toBool());
    EXPECT_EQ(win.statusLabel()->text(), QStringLiteral("Export FAILED — could not write %1").arg(blocked));
    EXPECT_TRUE(win.findChild<QPushButton*>(QStringLiteral("exportCsv"))->isEnabled());
    EXPECT_EQ(testkit::Sandbox::readFile(blocked + QStringLiteral("/keep.txt")), QByteArray("kept"));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("trades.csv")})
        << "no partial file beside it";
}

// A spreadsheet runs a cell that begins with "=", "+", "-" or "@" as a formula: a note pasted
// from a chat or a tag named by the trader must open as the text it is, and a plain negative
// number in a text cell stays a number.
TEST(JournalWindow, TheCsvExportOpensFormulaLikeTextAsText) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 101, 1, "@ACME");
    trip(ww.w, "NQ", kBase + kDay, 200, 201, -1, "-12.5");
    TradeStore& store = *ww.w.store;
    const QList<qint64> ids = closedIds(ww.w);
    ASSERT_TRUE(store.setNote(ids[0], QStringLiteral("=HYPERLINK(\"http://x.example/?\"&A1,\"chart\")")));
    ASSERT_TRUE(store.setNote(ids[1], QStringLiteral("-5 ticks, stop too tight")));
    const QString path = showAllWithFirstTagged(ww, ids[0], QStringLiteral("+EV"));
    JournalWindow& win = *ww.window;
    QSignalSpy done(&win, &JournalWindow::csvExportFinished);
    win.exportCsvTo(path);
    ASSERT_TRUE(done.wait(10000));
    ASSERT_TRUE(done.first().first().toBool());
    QList<QStringList> rows;
    QString why;
    ASSERT_TRUE(strictCsv(readAll(path), &rows, &why)) << why.toStdString();
    ASSERT_EQ(rows.size(), 3);
    const QStringList& header = rows[0];
    auto col = [&](const QStringList& r, const char* name) { return r.at(header.indexOf(QLatin1String(name))); };
    const QStringList& es = col(rows[1], "symbol") == QLatin1String("ES") ? rows[1] : rows[2];
    const QStringList& nq = col(rows[1], "symbol") == QLatin1String("ES") ? rows[2] : rows[1];
    EXPECT_EQ(col(es, "note"), QStringLiteral("'=HYPERLINK(\"http://x.example/?\"&A1,\"chart\")"));
    EXPECT_EQ(col(es, "tags"), QStringLiteral("'+EV"));
    EXPECT_EQ(col(es, "account"), QStringLiteral("'@ACME"));
    EXPECT_EQ(col(nq, "note"), QStringLiteral("'-5 ticks, stop too tight"));
    EXPECT_EQ(col(nq, "account"), QStringLiteral("-12.5")) << "a number is no formula";
    EXPECT_TRUE(col(nq, "net_pnl").startsWith(QLatin1Char('-'))) << "a figure keeps its sign";
}

TEST(JournalWindow, TenThousandTradesExportWhileTheGuiThreadStaysFree) {
    WindowWorld ww;
    QList<TradeStore::ImportedFill> fills;
    for (int i = 0; i < 10000; ++i) {
        const qint64 at = kBase + qint64(i) * 120000;
        fills << TradeStore::ImportedFill{
            at,  QStringLiteral("ES"),   QStringLiteral("BUY"),        1,        100.0 + i % 7,
            0.5, QStringLiteral("ACME"), QStringLiteral("b%1").arg(i), QString()};
        fills << TradeStore::ImportedFill{
            at + 60000, QStringLiteral("ES"),   QStringLiteral("SELL"),       1,        101.0 + i % 5,
            0.5,        QStringLiteral("ACME"), QStringLiteral("s%1").arg(i), QString()};
    }
    ASSERT_TRUE(ww.w.store->importFills(fills, QStringLiteral("IMPORT"), QString(), QStringLiteral("bench")).ok);
    ww.open();
    JournalWindow& win = *ww.window;
    const QString path = ww.w.box.path(QStringLiteral("big.csv"));
    QSignalSpy done(&win, &JournalWindow::csvExportFinished);
    int ticks = 0;
    int ticksBeforeDone = -1;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(&win, &JournalWindow::csvExportFinished, [&] { ticksBeforeDone = ticks; });
    win.exportCsvTo(path);
    beat.start();
    EXPECT_EQ(done.count(), 0) << "the click returns before the file is written";
    ASSERT_TRUE(done.wait(60000));
    EXPECT_GE(ticksBeforeDone, 1) << "the GUI thread kept turning while the file was written";
    EXPECT_TRUE(done.first().first().toBool());
    QList<QStringList> rows;
    QString why;
    ASSERT_TRUE(strictCsv(readAll(path), &rows, &why)) << why.toStdString();
    EXPECT_EQ(rows.size(), 10001);
}

namespace {

// The columns of ink that differ from the colour at the rectangle's top-left corner.
int inkSpan(const QImage& image, const QRect& rect) {
    const QRgb ground = image.pixel(rect.topLeft());
    int left = -1, right = -1;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) >
                90) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    return left < 0 ? 0 : right - left + 1;
}

} // namespace

// The start-up look asks for Tahoma (then Verdana, Segoe UI, Arial) in the blotter: none of
// them is on this platform, and the face it falls back to is wider than the one the listed
// widths were chosen for. At 1700 px the blotter's prices and money still read whole (each
// cell's ink as wide as its whole text drawn alone), no column is narrower than listed, and
// a bigger trip booked later widens its column too.
TEST(JournalBlotterLook, NumberColumnsShowWholeValuesInTheFallbackFontAt1700Px) {
    // The look is the application's: what this test sets is put back for the cases after it.
    const struct LookBack {
        QString style = QApplication::style()->name();
        QFont font = QApplication::font();
        QPalette palette = QApplication::palette();
        QString sheet = qApp->styleSheet();
        ~LookBack() {
            qApp->setStyleSheet(sheet);
            QApplication::setStyle(QStyleFactory::create(style));
            QApplication::setPalette(palette);
            QApplication::setFont(font);
        }
    } restore;
    applyDarkTheme(qApp);

    WindowWorld ww;
    trip(ww.w, "YMM26", kBase, 42003.25, 42107.75, 1, "LIVE", 3);
    trip(ww.w, "NQM26", kBase + kDay, 21003.50, 21186.25, 1, "LIVE", 4);
    trip(ww.w, "ESM26", kBase + 2 * kDay, 5403.25, 5381.50, 1, "LIVE", 9);
    // A crypto perpetual's name, and a euro future's prices by its tick: +$225 on one lot.
    trip(ww.w, "BTC-PERP", kBase + 2 * kDay + 3600000, 96250.5, 96310.25, 1, "LIVE", 1);
    trip(ww.w, "6EM26", kBase + 2 * kDay + 7200000, 1.08, 1.0818, 1, "LIVE", 1);
    ww.window = std::make_unique<JournalWindow>(*ww.w.store, nullptr);
    ww.window->resize(1700, 900);
    ww.window->selectAllRange();
    ww.window->show();
    JournalBlotterView* view = ww.window->blotterView();
    QHeaderView* header = view->horizontalHeader();
    static const int kListed[11] = {110, 64, 58, 40, 70, 70, 64, 80, 34, 56, 44};
    for (int c = 0; c < 11; ++c)
        EXPECT_GE(header->sectionSize(c), kListed[c]) << "column " << c;

    const auto everyValueWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        const QFontMetrics fm(view->font());
        QAbstractItemModel* model = view->model();
        ASSERT_GT(model->rowCount(), 0);
        for (int r = 0; r < model->rowCount(); ++r)
            for (const int c : {1, 3, 4, 5, 7, 9}) {
                const QModelIndex index = model->index(r, c);
                const QString text = index.data().toString();
                const QRect cell = view->visualRect(index);
                SCOPED_TRACE(text.toStdString());
                // The same text drawn alone, unbounded: a cut value leaves less ink.
                QImage alone(fm.horizontalAdvance(text) + 8, cell.height(), QImage::Format_RGB32);
                alone.fill(Qt::black);
                {
                    QPainter p(&alone);
                    p.setFont(view->font());
                    p.setPen(Qt::white);
                    p.drawText(alone.rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
                }
                EXPECT_GE(inkSpan(shot, cell.adjusted(1, 1, -1, -1)), inkSpan(alone, alone.rect()) - 1);
            }
    };
    everyValueWhole("the journal as opened");
    {
        // Prices as the instrument's tick writes them, in the rows and in the replay's line.
        QAbstractItemModel* model = view->model();
        int euro = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == QLatin1String("6EM26"))
                euro = r;
        ASSERT_GE(euro, 0);
        EXPECT_EQ(model->index(euro, 4).data().toString(), QStringLiteral("1.08000"));
        EXPECT_EQ(model->index(euro, 5).data().toString(), QStringLiteral("1.08180"));
        EXPECT_EQ(model->index(euro, 7).data().toString(), QStringLiteral("+$225.00"));
        qint64 euroId = 0;
        for (const RoundTripTrade& t : ww.w.closed())
            if (t.symbol == QLatin1String("6EM26"))
                euroId = t.id;
        QSignalSpy replay(ww.window.get(), &JournalWindow::replayRequested);
        ww.window->requestReplayForTrade(euroId);
        ASSERT_EQ(replay.size(), 1);
        EXPECT_TRUE(replay.first().at(3).toString().contains(QStringLiteral("1.08000 → 1.08180")))
            << replay.first().at(3).toString().toStdString();
    }
    // A larger trip booked while the window is open.
    trip(ww.w, "NQM26", kBase + 3 * kDay, 21003.50, 21886.25, 1, "LIVE", 12);
    everyValueWhole("after a bigger trip");
}

// The journal open while the trader switches language from English to German, to Arabic and
// home: its own choices (sim scope, direction, range) read as in a journal opened on that desk
// and keep the trader's pick; an account the trader named "ALL" is his data and stays "ALL" beside
// the journal's own ALL, which reads in the desk's language.
TEST(JournalWindow, ItsChoicesFollowALanguageSwitchAndTheAccountsStay) {
    WindowWorld ww;
    trip(ww.w, "ES", kBase, 100, 101, 1, "ALL");
    trip(ww.w, "NQ", kBase + kDay, 100, 101, 1, "LIVE");
    const auto open = [&ww] {
        auto* window = new JournalWindow(*ww.w.store, nullptr);
        window->resize(1200, 700);
        window->selectAllRange();
        return std::unique_ptr<QWidget>(window);
    };
    const auto pick = [](QWidget* panel) {
        auto* journal = static_cast<JournalWindow*>(panel);
        QComboBox* accounts = journal->accountCombo();
        accounts->setCurrentIndex(accounts->findData(QStringLiteral("ALL"), Qt::UserRole + 1));
    };
    EXPECT_TRUE(testkit::choicesFollowEachSwitch(
        open, {QStringLiteral("de"), QStringLiteral("ar"), QStringLiteral("en")}, pick));

    struct English {
        ~English() { setCurrentLocale(QStringLiteral("en")); }
    } english;
    const std::unique_ptr<QWidget> kept = open();
    QComboBox* accounts = static_cast<JournalWindow*>(kept.get())->accountCombo();
    const int traders = accounts->findData(QStringLiteral("ALL"), Qt::UserRole + 1);
    ASSERT_GE(traders, 0);
    accounts->setCurrentIndex(traders);
    for (const char* code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        retranslateWidgetTree();
        EXPECT_EQ(accounts->itemText(accounts->findData(1)), tr_("ALL"));
        EXPECT_EQ(accounts->itemText(traders), QStringLiteral("ALL"));
        EXPECT_EQ(accounts->currentIndex(), traders);
        EXPECT_EQ(static_cast<JournalWindow*>(kept.get())->currentFilter().account, QStringLiteral("ALL"));
    }
}

// A journal with no trade yet shows the auto-journal's empty state; each of its two sentences is
// read whole at the sizes the window meets in the trader's look (a floating panel, a docked one,
// a wide one, a side column): the column once laid each wrapped sentence one line
// high at a narrower width, so "Route your orders through a" was all a trader could read.
TEST(JournalWindow, TheEmptyStatesSentencesShowWholeAtEverySize) {
    testkit::TraderLook look;
    for (const QSize size : {QSize(1000, 610), QSize(1200, 700), QSize(1700, 900), QSize(320, 600)}) {
        SCOPED_TRACE(size.width());
        WindowWorld ww;
        ww.open();
        ww.window->resize(size);
        ww.window->show();
        QApplication::processEvents();
        int sentences = 0;
        for (QLabel* label : ww.window->findChildren<QLabel*>()) {
            if (!label->text().startsWith(QLatin1String("Route your orders")) &&
                !label->text().startsWith(QLatin1String("Order routing today")))
                continue;
            ++sentences;
            ASSERT_TRUE(label->isVisible()) << label->text().toStdString();
            ASSERT_TRUE(label->wordWrap());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString() << " is cut short at " << label->width() << " px";
            const QRect at(label->mapTo(ww.window.get(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(ww.window->rect().contains(at)) << label->text().toStdString();
        }
        EXPECT_EQ(sentences, 2);
    }
}

// The journal window open when the trader switches language reads as one opened on that desk:
// on the blotter, the overview and the DAY board, with the broker offline and connected. The
// AUTO-JOURNAL strip once kept the old desk's words until the next trade or broker change, and
// the debrief's mirror its English sentences. A wide window: the splitters keep the trader's
// sizes across a switch, so only where both windows give the trade pane room for its whole
// wording do the two paint alike.
TEST(JournalWindow, AnOpenJournalFollowsALanguageSwitchOnItsBoards) {
    StoreWorld w;
    // A trip of the desk's today, an hour into it: the day's strip and the boards' dates carry it.
    trip(w, "ES", journalDayStart(journalToday()).addSecs(3600).toMSecsSinceEpoch(), 5000, 5004);
    for (const bool broker : {false, true})
        for (const int board : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(testing::Message() << "board " << board << (broker ? " connected" : " offline"));
            const auto open = [&w, board, broker]() -> std::unique_ptr<QWidget> {
                auto window = std::make_unique<JournalWindow>(*w.store, nullptr);
                window->resize(2400, 900);
                window->setBrokerSessionLive(broker);
                window->setViewMode(board);
                return window;
            };
            EXPECT_TRUE(testkit::followsEachSwitch(open, {QStringLiteral("de"), QStringLiteral("ja")}, false));
        }
}

// The DAY board at the sizes the journal opens at: the debrief takes its three fifths beside the
// day card and shows whole, never scrolling sideways. The day card once took two thirds, so at
// 1500 pixels the debrief's fifth tile (EXPECTANCY R), the amounts of its best and worst trade
// and the end of every row lay past a sideways scroll bar.
TEST(JournalWindow, TheDayBoardShowsTheWholeDebriefBesideTheDayCard) {
    testkit::TraderLook look;
    for (const QSize size : {QSize(1000, 600), QSize(1200, 700), QSize(1500, 860), QSize(1900, 900)}) {
        SCOPED_TRACE(size.width());
        WindowWorld ww;
        trip(ww.w, "ES", journalDayStart(journalToday()).addSecs(300).toMSecsSinceEpoch(), 5000, 5010);
        ww.open();
        JournalWindow& win = *ww.window;
        win.resize(size);
        win.show();
        QPushButton* dayTab = nullptr;
        for (QPushButton* b : win.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("DAY"))
                dayTab = b;
        ASSERT_NE(dayTab, nullptr);
        dayTab->click();
        QApplication::processEvents();
        JournalDebriefView* debrief = win.debriefView();
        ASSERT_TRUE(debrief->isVisible());
        auto* area = qobject_cast<QScrollArea*>(debrief->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        auto* split = qobject_cast<QSplitter*>(area->parentWidget());
        ASSERT_NE(split, nullptr);
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the debrief scrolls sideways";
        EXPECT_EQ(debrief->width(), area->viewport()->width());
        const QList<int> shares = split->sizes();
        ASSERT_EQ(shares.size(), 2);
        EXPECT_NEAR(double(shares[0]) / (shares[0] + shares[1]), 0.6, 0.02);
        EXPECT_GE(shares[1], split->widget(1)->minimumSizeHint().width());
    }
}

// The trade pane beside the blotter at the sizes the journal opens at (the catalog's 1000 x 600,
// the desk's bottom dock, a wide floating window): it never scrolls sideways, each button shows
// its wording whole (the whole one wherever it fits) and the tag wall lies inside the pane.
TEST(JournalWindow, TheTradePaneReadsWholeAtTheSizesTheJournalOpensAt) {
    testkit::TraderLook look;
    struct SizeCase {
        QSize size;
        bool wholeWording;
    };
    for (const SizeCase& c : {SizeCase{QSize(1000, 600), false}, SizeCase{QSize(1400, 250), true},
                              SizeCase{QSize(800, 600), false}, SizeCase{QSize(1900, 900), true}}) {
        SCOPED_TRACE(c.size.width());
        WindowWorld ww;
        trip(ww.w, "ES", kBase, 100, 101);
        ww.open();
        JournalWindow& win = *ww.window;
        win.resize(c.size);
        win.show();
        QApplication::processEvents();
        ASSERT_TRUE(win.selectTradeForTest(closedIds(ww.w).first()));
        QApplication::processEvents();
        auto* wall = win.findChild<QWidget*>(QStringLiteral("editorWall"));
        ASSERT_NE(wall, nullptr);
        QScrollArea* pane = nullptr;
        for (QWidget* w = wall; w && !pane; w = w->parentWidget())
            pane = qobject_cast<QScrollArea*>(w);
        ASSERT_NE(pane, nullptr);
        QWidget* viewport = pane->viewport();
        EXPECT_EQ(pane->horizontalScrollBar()->maximum(), 0) << "the pane scrolls sideways";
        EXPECT_LE(pane->widget()->width(), viewport->width());
        const auto inside = [&](QWidget* w) {
            return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()).right() < viewport->width();
        };
        EXPECT_TRUE(inside(wall));
        for (const char* name : {"editorReplay", "editorRetrade"}) {
            auto* b = win.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(b, nullptr) << name;
            EXPECT_TRUE(inside(b)) << name;
            // A plain button of the same wording and look asks for no more than this one has.
            QPushButton plain(b->text());
            plain.setStyleSheet(b->styleSheet());
            plain.setFont(b->font());
            plain.ensurePolished();
            EXPECT_LE(plain.sizeHint().width(), b->width()) << name << ": " << b->text().toStdString();
            // The whole wording wherever the button holds it, and at the wide sizes it does.
            auto* fitting = qobject_cast<FittingButton*>(b);
            ASSERT_NE(fitting, nullptr) << name;
            const QString whole = fitting->shownWordings().first();
            EXPECT_EQ(b->text() == whole, fitting->hintFor(whole).width() <= b->width()) << b->text().toStdString();
            if (c.wholeWording)
                EXPECT_EQ(b->text(), whole);
        }
    }
}

// A journal with a damaged page opens to the trades that can still be read, not to an empty
// blotter under a notice that says they are shown.
TEST(JournalWindow, ADamagedJournalListsTheTradesThatCanStillBeRead) {
    WindowWorld ww;
    constexpr int kTrips = 300;
    const qint64 t0 = 1765900800000;
    for (int i = 0; i < kTrips; ++i) {
        ASSERT_TRUE(ww.w.fill("ES", "BUY", 1, 5000, t0 + i * 10000));
        ASSERT_TRUE(ww.w.fill("ES", "SELL", 1, 5004, t0 + i * 10000 + 5000));
        ASSERT_TRUE(ww.w.store->setNote(ww.w.closed().last().id, QString(200, QLatin1Char('n'))));
    }
    ww.w.store.reset();
    ww.w.db.reset();
    ASSERT_TRUE(journaltest::damagePageTwoThirdsIn(ww.w.path));
    ww.w.reopen();
    ASSERT_FALSE(ww.w.store->saving());
    ww.open();
    ww.window->show();
    const int rows = ww.window->blotterModel()->rowCount();
    EXPECT_GT(rows, kTrips / 2) << "the damage takes a page, not the book";
    EXPECT_LT(rows, kTrips);
}

// The blotter's column of stars is headed by the word the trade pane's stars carry, on every
// desk: the short English head "RATE" was looked up alone and read as an interest rate ("ZINS",
// "金利", "Taux") over a column of a trader's ratings.
TEST(JournalWindow, TheStarsColumnIsHeadedAsTheTradesRatingOnEveryDesk) {
    i18n_testing::EnglishAfterScope english;
    for (int i = 1; i < kLocaleCount; ++i) {
        const QString code = QString::fromLatin1(kLocales[i].code);
        SCOPED_TRACE(code.toStdString());
        setCurrentLocale(code);
        WindowWorld ww;
        trip(ww.w, "ES", kBase, 100, 101);
        ww.open();
        ww.window->show();
        QApplication::processEvents();
        ASSERT_TRUE(ww.window->selectTradeForTest(closedIds(ww.w).first()));
        QApplication::processEvents();
        const QTableView* blotter = nullptr;
        for (QTableView* v : ww.window->findChildren<QTableView*>())
            if (v->objectName() == QLatin1String("blotter"))
                blotter = v;
        ASSERT_NE(blotter, nullptr);
        const QAbstractItemModel* model = blotter->model();
        int stars = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->data(model->index(0, c)).toString().contains(QStringLiteral("·")))
                stars = c;
        ASSERT_GE(stars, 0) << "no column shows the trade's (empty) rating";
        const QString head = model->headerData(stars, Qt::Horizontal).toString();
        // The trade pane's caption on the stars' row, before them as the desk reads.
        auto* wall = ww.window->findChild<QWidget*>(QStringLiteral("editorWall"));
        ASSERT_NE(wall, nullptr);
        StarRater* rater = wall->parentWidget()->findChild<StarRater*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(rater, nullptr);
        QString caption;
        for (QLabel* l : rater->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->geometry().center().y() > rater->geometry().top() &&
                l->geometry().center().y() < rater->geometry().bottom() && !l->geometry().intersects(rater->geometry()))
                caption = l->text();
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_EQ(head.toUpper().toStdString(), caption.toUpper().toStdString());
        EXPECT_NE(head.toUpper(), tr_(QStringLiteral("Rate")).toUpper()) << "headed as an interest rate";
        // The whole head is shown over its column.
        const QFontMetrics fm(blotter->horizontalHeader()->font());
        EXPECT_LE(fm.horizontalAdvance(head), blotter->horizontalHeader()->sectionSize(stars));
    }
}

namespace {

// Whether a figure a right-to-left desk paints shows its minus sign in front of (left of) its
// digits, as a trader reads a signed figure on every desk; a bare "-0.50R" among Arabic words is
// drawn "0.50R-". Read by pixels: the minus is a short run of ink, a digit a tall one.
bool minusDrawnInFront(const QString& text, const QFont& font) {
    QImage picture(240, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setLayoutDirection(Qt::RightToLeft);
        QFont big(font);
        big.setPixelSize(24);
        p.setFont(big);
        p.setPen(Qt::black);
        p.drawText(picture.rect(), Qt::AlignCenter, text);
    }
    const std::vector<QRect> runs = testkit::glyphRuns(picture, qRgb(255, 255, 255));
    if (runs.size() < 2)
        return false;
    int tallest = 0;
    for (const QRect& r : runs)
        tallest = std::max(tallest, r.height());
    return runs.front().height() * 2 < tallest;
}

} // namespace

// On an Arabic desk a trade's R keeps its minus in front, as its money does: the blotter's R
// column, the trade pane, the boards' R figures and the R distribution's buckets once read
// "0.50R-" and "3-" beside "-$50.00", and the exit efficiency's buckets "10%>".
TEST(JournalWindow, AnArabicDeskReadsANegativeRWithItsSignInFront) {
    i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("ar"));
    WindowWorld ww;
    // Long 1 ES at 100 with its stop at 98, up to 101, out at 99: a loss of half the risk.
    ww.w.store->recordBracket(QStringLiteral("ES"), 98, 104, QStringLiteral("LIVE"), QString());
    ASSERT_TRUE(ww.w.fill("ES", "BUY", 1, 100, kBase));
    ww.w.store->onTick(QStringLiteral("ES"), 101);
    ASSERT_TRUE(ww.w.fill("ES", "SELL", 1, 99, kBase + 60000));
    ww.open();
    ww.window->show();
    QApplication::processEvents();
    const QFont font = ww.window->font();
    ASSERT_NEAR(ww.w.closed().first().rMultiple, -0.5, 1e-9);

    const QAbstractItemModel* model = nullptr;
    for (QTableView* v : ww.window->findChildren<QTableView*>())
        if (v->objectName() == QLatin1String("blotter"))
            model = v->model();
    ASSERT_NE(model, nullptr);
    const QString cell = model->data(model->index(0, 9)).toString();
    EXPECT_TRUE(minusDrawnInFront(cell, font)) << cell.toStdString();
    EXPECT_TRUE(minusDrawnInFront(fmtR(-0.5), font)) << fmtR(-0.5).toStdString();

    ww.window->setViewMode(1);
    ww.window->grab();
    const testing_support::RecordedTexts shown = testing_support::renderedTexts(*ww.window->analyticsView());
    // The R board's figures and the distribution's negative buckets are painted as figures of
    // their own, each a left-to-right run (the painter receives the run's opening mark first).
    QList<testing_support::RecordedText> items = shown.texts();
    // The exits board's efficiency buckets, whose ends read "10%>" and "+90%".
    ww.window->setViewMode(4);
    ww.window->grab();
    items << testing_support::renderedTexts(*ww.window->analyticsView()).texts();
    for (const QString& figure : {QStringLiteral("-0.50R"), QStringLiteral("<-3"), QStringLiteral("-3"),
                                  QStringLiteral("-1"), QStringLiteral("<10%"), QStringLiteral("90%+")}) {
        SCOPED_TRACE(figure.toStdString());
        int found = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].text != figure)
                continue;
            ++found;
            EXPECT_TRUE(i > 0 && items[i - 1].text == QString(QChar(0x2066))) << "painted as Arabic text";
        }
        EXPECT_GE(found, 1);
    }
}
