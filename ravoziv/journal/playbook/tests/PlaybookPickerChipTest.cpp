// The trade editor's playbook chip in the real journal window over a real journal file: linking
// and clearing through the picker reaches the trade (and survives a restart), the cached label
// outlives a renamed or deleted node and a deleted snapshot, and two playbooks that share a node
// id are told apart by their snapshot.
#include <gtest/gtest.h>

#include "PlaybookTestKit.h"
#include "journal/tests/JournalTestKit.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "journal/JournalTagPalette.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookPickerChip.h"
#include "journal/playbook/PlaybookStore.h"
#include "journal/window/JournalWindow.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::playbooktest;
using quorvane::journaltest::StoreWorld;

namespace {

// Nodes get ids 1, 2, 3 and so on in the order listed, and colours from 5 upward, so the third has
// id 3 and colour 7. Passing -1 to save adds a new row, and its id is returned.
qint64 saveBook(JournalDb* db, const char* name,
                std::initializer_list<std::pair<PlaybookNode::Kind, const char*>> nodes) {
    PlaybookModel m;
    m.name = QString::fromLatin1(name);
    int colour = 5;
    for (const auto& [kind, label] : nodes) {
        PlaybookNode n;
        n.kind = kind;
        n.label = QString::fromLatin1(label);
        n.color = colour++;
        m.addNode(n);
    }
    return PlaybookStore::save(-1, m.name, m.toJsonText(), db);
}

// Member order matters: the window is declared after the world whose store it uses, so it is
// destroyed first. chip points at a child owned by the window and dangles after journal.reset()
// until openWindow finds the new one.
struct ChipWorld {
    StoreWorld w;
    qint64 trade = 0;
    std::unique_ptr<JournalWindow> journal;
    PlaybookPickerChip* chip = nullptr;

    ChipWorld() {
        // One contract bought and one sold two minutes later make a closed round trip, which gives
        // the tests a trade to link.
        EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1700000000000));
        EXPECT_TRUE(w.fill("ES", "SELL", 1, 5004, 1700000120000));
        trade = w.closed().last().id;
        openWindow();
    }
    void openWindow() {
        journal = std::make_unique<JournalWindow>(*w.store, nullptr);
        journal->resize(1300, 800);
        // The fills carry a fixed date in 2023, so the whole range is chosen to have the trade
        // listed whatever the day the test runs.
        journal->selectAllRange();
        journal->show();
        chip = journal->findChild<PlaybookPickerChip*>();
        QApplication::processEvents();
    }
    // Reading from the store instead of the chip shows that a link was really written and not just
    // displayed.
    RoundTripTrade stored() {
        RoundTripTrade t;
        EXPECT_TRUE(w.store->trade(trade, &t));
        return t;
    }
};

struct PickerState {
    QStringList snapshots;
    QStringList nodes;
    // currentRow answers -1 when no row is current, so -2 stands for "the picker was never read"
    // and cannot be mistaken for it.
    int currentSnapshot = -2;
    int currentNode = -2;
    bool hasClear = false;
};

// Opens the picker, reads it, then lets `act` choose and close it.
PickerState runPicker(PlaybookPickerChip* chip, std::function<void(QDialog*, QListWidget*, QListWidget*)> act) {
    PickerState s;
    // The answer has to be arranged before openPicker, which does not return until the dialog is
    // closed. That is also why s can be captured by reference, and why act must close the dialog
    // in every use.
    answerNextModal([&s, act](QDialog* d) {
        auto* snapshots = d->findChild<QListWidget*>(QStringLiteral("pickerSnapshots"));
        auto* nodes = d->findChild<QListWidget*>(QStringLiteral("pickerNodes"));
        for (int i = 0; i < snapshots->count(); ++i)
            s.snapshots << snapshots->item(i)->text();
        for (int i = 0; i < nodes->count(); ++i)
            s.nodes << nodes->item(i)->text();
        // The rows are noted before act runs, so they show what the picker chose by itself and not
        // what the test then selects.
        s.currentSnapshot = snapshots->currentRow();
        s.currentNode = nodes->currentRow();
        for (QPushButton* b : d->findChildren<QPushButton*>())
            s.hasClear |= b->text() == QStringLiteral("Clear link");
        act(d, snapshots, nodes);
    });
    chip->openPicker();
    return s;
}

} // namespace

TEST(PlaybookPickerChip, LinksAndClearsTheSelectedTradeThroughThePicker) {
    ChipWorld c;
    ASSERT_NE(c.chip, nullptr);
    EXPECT_FALSE(c.chip->isEnabled()) << "no trade selected";
    // A press on the disabled chip opens nothing; on the enabled one it opens the picker.
    const auto press = [&c] {
        // The event is sent straight to the chip, so whether the picker opens depends on the
        // chip's own enabled state and not on where the mouse or window happens to be.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(10, 10), c.chip->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c.chip, &e);
    };
    auto opened = answerNextModal([](QDialog* d) { d->reject(); }, 0);
    press();
    // Pending events are run before counting, so a dialog that was merely queued would still be
    // caught.
    QApplication::processEvents();
    EXPECT_EQ(opened->count, 0);
    // With no playbook saved the picker says so and Link changes nothing.
    QSignalSpy changed(c.chip, &PlaybookPickerChip::playbookChanged);
    ASSERT_TRUE(c.journal->selectTradeForTest(c.trade));
    EXPECT_TRUE(c.chip->isEnabled());
    opened = answerNextModal([](QDialog* d) { d->reject(); });
    press();
    EXPECT_EQ(opened->count, 1);
    EXPECT_EQ(opened->title, QStringLiteral("Link Playbook Setup"));
    // Accepting with only the hint row in the list is the same as pressing Link with nothing to
    // link; the signal count below must stay at zero.
    PickerState s = runPicker(c.chip, [](QDialog* d, QListWidget*, QListWidget*) { d->accept(); });
    EXPECT_EQ(s.snapshots,
              QStringList{QStringLiteral("No saved playbooks yet — build one in the Playbook window first.")});
    EXPECT_EQ(changed.count(), 0);

    // Of these four nodes the picker offers only the decision and the outcome; the condition and
    // the group are left out of its list.
    const qint64 book = saveBook(c.w.db.get(), "Opening",
                                 {{PlaybookNode::Decision, "ORB Long"},
                                  {PlaybookNode::Condition, "Above VWAP"},
                                  {PlaybookNode::Outcome, "Scale Out"},
                                  {PlaybookNode::Group, "Frame"}});
    // A book with no decision or outcome has nothing to link, yet its node list shows one
    // placeholder row. Selecting that row and accepting must not create a link.
    const qint64 conditions = saveBook(c.w.db.get(), "", {{PlaybookNode::Condition, "Only a condition"}});
    s = runPicker(c.chip, [](QDialog* d, QListWidget* snapshots, QListWidget* nodes) {
        snapshots->setCurrentRow(0); // the newest, the condition-only one
        EXPECT_EQ(nodes->count(), 1);
        nodes->setCurrentRow(0);
        d->accept();
    });
    // The later save comes first, so the unnamed book is row 0 and "Opening" row 1.
    EXPECT_EQ(s.snapshots, (QStringList{QStringLiteral("(unnamed snapshot)"), QStringLiteral("Opening")}));
    EXPECT_EQ(changed.count(), 0) << "the placeholder row links nothing";
    EXPECT_FALSE(c.chip->isLinked());
    // The trade has no link yet, so there is nothing to clear and the button is not there.
    EXPECT_FALSE(s.hasClear);

    // The snapshot is chosen first because its row decides what the node list holds. Node row 1 is
    // "Scale Out", whose id is 3 and colour 7: the row number and the id differ on purpose, so
    // storing the row by mistake would fail below.
    s = runPicker(c.chip, [](QDialog* d, QListWidget* snapshots, QListWidget* nodes) {
        snapshots->setCurrentRow(1);
        nodes->setCurrentRow(1);
        d->accept();
    });
    ASSERT_EQ(changed.count(), 1);
    const RoundTripTrade linked = c.stored();
    EXPECT_EQ(linked.playbookSnapshotId, book);
    EXPECT_EQ(linked.playbookNodeId, 3);
    EXPECT_EQ(linked.playbookLabel, QStringLiteral("Scale Out"));
    EXPECT_EQ(linked.playbookColorIndex, 7);
    EXPECT_NE(conditions, book);

    // Quit and start again: the window shows the stored link, and the picker reselects it.
    c.journal.reset();
    // The window holds a reference to the store, so it is destroyed before the file is reopened
    // and built again afterwards.
    c.w.reopen();
    c.openWindow();
    ASSERT_TRUE(c.journal->selectTradeForTest(c.trade));
    EXPECT_TRUE(c.chip->isLinked());
    EXPECT_EQ(c.chip->label(), QStringLiteral("Scale Out"));
    // The chip is a new object after the restart, so the first spy would hear nothing from it.
    QSignalSpy again(c.chip, &PlaybookPickerChip::playbookChanged);
    s = runPicker(c.chip, [](QDialog* d, QListWidget*, QListWidget*) { d->reject(); });
    // Both rows come from the stored ids: the snapshot leads to row 1, and node 3 is found at row
    // 1 of the filtered list.
    EXPECT_EQ(s.currentSnapshot, 1);
    EXPECT_EQ(s.nodes, (QStringList{QStringLiteral("◆ ORB Long"), QStringLiteral("● Scale Out")}));
    EXPECT_EQ(s.currentNode, 1);
    EXPECT_TRUE(s.hasClear);
    EXPECT_EQ(again.count(), 0) << "cancel emits nothing";

    runPicker(c.chip, [](QDialog* d, QListWidget*, QListWidget*) { pressButton(d, QStringLiteral("Clear link")); });
    ASSERT_EQ(again.count(), 1);
    // These are the values of "no link": snapshot -1, node 0, an empty label and colour -1. The
    // trade read back below must carry them too.
    EXPECT_EQ(again.first(), (QVariantList{qint64(-1), 0, QString(), -1}));
    const RoundTripTrade cleared = c.stored();
    EXPECT_EQ(cleared.playbookSnapshotId, -1);
    EXPECT_EQ(cleared.playbookNodeId, 0);
    EXPECT_FALSE(c.chip->isLinked());
}

// Two playbooks saved under one name are two rows the trader tells apart, by when each was saved
// (and by id when that is alike too), and the one picked is the one the trade links to.
TEST(PlaybookPickerChip, TwoPlaybooksOfOneNameAreToldApartAndTheOnePickedIsLinked) {
    ChipWorld c;
    ASSERT_TRUE(c.journal->selectTradeForTest(c.trade));
    // Two of the books saved after this one share its name, and "Opening" stands between them as a
    // name used once, which needs nothing added to tell it apart.
    const qint64 older = saveBook(c.w.db.get(), "Breakout", {{PlaybookNode::Outcome, "Enter Long"}});
    const qint64 other = saveBook(c.w.db.get(), "Opening", {{PlaybookNode::Outcome, "Fade"}});
    const qint64 newer = saveBook(c.w.db.get(), "Breakout", {{PlaybookNode::Outcome, "Half Size"}});
    const qint64 twin = saveBook(c.w.db.get(), "Breakout", {{PlaybookNode::Outcome, "Skip"}});
    const QDateTime olderAt(QDate(2026, 3, 2), QTime(9, 30));
    const QDateTime newerAt(QDate(2026, 3, 5), QTime(14, 0));
    // save takes no time, and several saves can fall in the same millisecond, so the times are
    // written straight into the rows to make the order certain.
    const auto stamp = [&c](qint64 id, const QDateTime& at) {
        QSqlQuery q(c.w.db->database());
        return q.exec(QStringLiteral("UPDATE playbook SET updated_ms = %1 WHERE id = %2")
                          .arg(QString::number(at.toMSecsSinceEpoch()), QString::number(id)));
    };
    // The first two books share one time and the last two another. This covers both a name told
    // apart by time and one where the time is equal and the id must decide.
    ASSERT_TRUE(stamp(older, olderAt) && stamp(other, olderAt) && stamp(newer, newerAt) && stamp(twin, newerAt));
    // The expected text goes through the same display clock as the picker, so the test does not
    // depend on the time zone of the machine.
    const auto when = [](const QDateTime& at) {
        return displayDateTime(at).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    QSignalSpy changed(c.chip, &PlaybookPickerChip::playbookChanged);
    qint64 picked = 0;
    const PickerState s = runPicker(c.chip, [&](QDialog* d, QListWidget* snapshots, QListWidget* nodes) {
        // The row is found by its visible text, as a trader would find it, and the id it carries
        // is noted. Comparing that id with the older book shows that text and link belong to the
        // same row.
        for (int i = 0; i < snapshots->count(); ++i)
            if (snapshots->item(i)->text().contains(when(olderAt)) &&
                snapshots->item(i)->text().startsWith(QLatin1String("Breakout"))) {
                snapshots->setCurrentRow(i);
                picked = snapshots->item(i)->data(Qt::UserRole).toLongLong();
            }
        // Choosing the snapshot has refilled the node list, so row 0 is now "Enter Long" from the
        // older book.
        nodes->setCurrentRow(0);
        d->accept();
    });
    // Newest first; on equal times the higher id first.
    const QStringList want{QStringLiteral("Breakout    %1").arg(when(newerAt)),
                           QStringLiteral("Breakout    %1  ·%2").arg(when(newerAt), QString::number(newer)),
                           QStringLiteral("Opening"), QStringLiteral("Breakout    %1").arg(when(olderAt))};
    // The twin has the highest id and comes first with just its time; the other book of that
    // minute gets its id added. Joining the rows into a plain string makes a mismatch readable in
    // the test output.
    EXPECT_EQ(s.snapshots.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(picked, older);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(c.stored().playbookSnapshotId, older);
    EXPECT_EQ(c.stored().playbookLabel, QStringLiteral("Enter Long"));
}

TEST(PlaybookPickerChip, TheCachedLabelOutlivesARenamedOrDeletedNodeAndADeletedSnapshot) {
    ChipWorld c;
    JournalDb* db = c.w.db.get();
    // Each book holds a single node, so both use node id 1 and only the snapshot id can tell the
    // links apart.
    const qint64 first = saveBook(db, "Book A", {{PlaybookNode::Decision, "Pullback"}});
    const qint64 second = saveBook(db, "Book B", {{PlaybookNode::Decision, "Reversal"}});
    // The link is written before the trade is selected, so the chip has to pick it up from the
    // stored trade.
    ASSERT_TRUE(c.w.store->setPlaybookLink(c.trade, second, 1, QStringLiteral("Reversal"), 5));
    ASSERT_TRUE(c.journal->selectTradeForTest(c.trade));

    // Both books have a node 1: the picker reselects the linked book's, not the other.
    PickerState s = runPicker(c.chip, [](QDialog* d, QListWidget*, QListWidget*) { d->reject(); });
    // value gives an empty string for an index of -1, so a picker with no current row fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(s.snapshots.value(s.currentSnapshot), QStringLiteral("Book B"));
    EXPECT_EQ(s.nodes, QStringList{QStringLiteral("◆ Reversal")});
    EXPECT_NE(first, second);

    // Rename the node, then delete it, then delete the snapshot: the trade keeps its label.
    PlaybookModel m;
    QString json;
    ASSERT_TRUE(PlaybookStore::load(second, nullptr, &json, db));
    ASSERT_TRUE(PlaybookModel::fromJsonText(json, &m));
    m.node(1)->label = QStringLiteral("Renamed");
    // The save must return the same id. A new row would leave the linked snapshot unchanged, and
    // the steps below would no longer test a rename or a deletion in it.
    ASSERT_EQ(PlaybookStore::save(second, QStringLiteral("Book B"), m.toJsonText(), db), second);
    m.removeNode(1);
    ASSERT_EQ(PlaybookStore::save(second, QStringLiteral("Book B"), m.toJsonText(), db), second);
    ASSERT_TRUE(PlaybookStore::remove(second, db));
    c.journal.reset();
    c.w.reopen();
    c.openWindow();
    ASSERT_TRUE(c.journal->selectTradeForTest(c.trade));
    // No playbook holds "Reversal" any more, so the text can only come from the trade itself.
    EXPECT_EQ(c.stored().playbookLabel, QStringLiteral("Reversal"));
    EXPECT_EQ(c.chip->label(), QStringLiteral("Reversal"));
    EXPECT_EQ(c.chip->snapshotId(), second);
    // The deleted snapshot: no row is current and the node list stays empty.
    s = runPicker(c.chip, [](QDialog* d, QListWidget*, QListWidget*) { d->reject(); });
    EXPECT_EQ(s.snapshots, QStringList{QStringLiteral("Book A")});
    // "Book A" is the only row left and also has a node 1. Selecting it by default would offer
    // "Pullback" as if it were the linked setup, so no row may be current.
    EXPECT_EQ(s.currentSnapshot, -1);
    EXPECT_TRUE(s.nodes.isEmpty());
}

TEST(PlaybookPickerChip, PaintsTheLinkInItsColourAndTheEmptyStatesDashed) {
    PlaybookPickerChip chip;
    chip.resize(200, 30);
    // Counts the pixels whose red, green and blue differences add up to less than 30. The margin
    // lets slightly blended pixels count; the comparison yields 0 or 1, which is added to n.
    const auto count = [&chip](QColor want) {
        const QImage img = chip.grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                         std::abs(c.blue() - want.blue()) <
                     30;
            }
        return n;
    };
    const QColor slate = QColor::fromRgb(kJournalTagPalette[3]);
    const QColor pink = QColor::fromRgb(kJournalTagPalette[11]);
    // The chip does not clamp as the document reader does: there colour 40 becomes 11, the last
    // entry, while here 14 falls back to entry 3.
    chip.setLink(4, 2, QStringLiteral("Setup"), 14);
    EXPECT_GT(count(slate), 10) << "an index outside the palette paints as entry 3";
    chip.setLink(4, 2, QStringLiteral("Setup"), 11);
    EXPECT_GT(count(pink), 10);
    // Zero slate pixels means that the earlier colour is fully gone and not just painted over in
    // part.
    EXPECT_EQ(count(slate), 0);
    chip.clearLink();
    EXPECT_EQ(count(pink), 0);
    EXPECT_GT(count(kBorderStrong), 10) << "the dashed outline of the empty chip";
    chip.setEnabled(false);
    EXPECT_GT(count(kTextDimmed), 0) << "disabled: the dimmer text";
    // The hint stays 160 by 26 although the chip was resized to 200 by 30 and is now empty and
    // disabled.
    EXPECT_EQ(chip.sizeHint(), QSize(160, 26));
}

// In the trade editor of an Arabic desk the chip stands at the column's right edge, under its
// caption, where the whole column reads from; it stood at the far left of the column.
TEST(PlaybookPickerChip, AnArabicDeskPaintsTheChipAtTheColumnsRightEdge) {
    const QColor pink = QColor::fromRgb(kJournalTagPalette[11]);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        PlaybookPickerChip chip;
        chip.setLayoutDirection(direction);
        // With a width of 300, 150 is the middle and 280 lies close to the right edge; the checks
        // below use both as limits.
        chip.resize(300, 30);
        // Gives the first and last pixel column that holds the wanted colour, or -1 for both when
        // there is none.
        const auto columnsWith = [&chip](const QColor& want) {
            const QImage img = chip.grab().toImage();
            int first = -1, last = -1;
            for (int x = 0; x < img.width(); ++x)
                for (int y = 0; y < img.height(); ++y) {
                    const QColor c = img.pixelColor(x, y);
                    if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                            std::abs(c.blue() - want.blue()) <
                        30) {
                        first = first < 0 ? x : first;
                        last = x;
                        // Leaves only the inner loop: one matching pixel settles a column, and the
                        // scan goes on with the next.
                        break;
                    }
                }
            return std::make_pair(first, last);
        };
        const bool fromRight = direction == Qt::RightToLeft;
        chip.setLink(4, 2, QStringLiteral("Opening Drive"), 11);
        const auto linked = columnsWith(pink);
        // Without this check a chip that painted nothing would pass the left to right case,
        // because -1 > 150 is false, just as expected there.
        ASSERT_GE(linked.first, 0);
        // One comparison serves both directions: the chip must start in the right half exactly
        // when the layout runs right to left.
        EXPECT_EQ(linked.first > 150, fromRight) << linked.first;
        // The far end is checked as well: from the right the chip must reach past column 280, and
        // from the left it must not stretch across the whole width.
        EXPECT_EQ(linked.second > 280, fromRight) << linked.second;
        chip.clearLink();
        // The empty chip is drawn with a dashed outline instead of the link colour, so its place
        // is measured again by the outline's colour.
        const auto empty = columnsWith(kBorderStrong);
        ASSERT_GE(empty.first, 0);
        EXPECT_EQ(empty.first > 150, fromRight) << "the dashed outline, " << empty.first;
    }
}
