// A table's kept columns against what the store may hold: its own last arrangement, a torn
// value, or the arrangement of a table with other columns (an older build's).
#include "shell/KeptHeader.h"

#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "Sandbox.h"

using namespace quorvane;

namespace {

const QString kKey = QStringLiteral("test/header");

// A table of `columns` columns at the opening widths 80, sorted by nothing, its header kept.
struct KeptTable {
    QStandardItemModel model;
    QTableView view;
    explicit KeptTable(int columns, KeptColumns kept = KeptColumns::Arrangement) : model(3, columns) {
        view.setModel(&model);
        view.setSortingEnabled(true);
        view.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        for (int c = 0; c < columns; ++c)
            view.setColumnWidth(c, 80);
        keepHeaderLayout(view.horizontalHeader(), kKey, kept);
    }
    QHeaderView* header() { return view.horizontalHeader(); }
};

TEST(KeptHeader, TheLastArrangementComesBackAndAStoreItCannotReadLeavesTheOpeningOne) {
    testkit::Sandbox sandbox;
    {
        KeptTable first(4);
        first.header()->resizeSection(2, 150);
        first.header()->setSortIndicator(1, Qt::DescendingOrder);
    }
    {
        KeptTable second(4);
        EXPECT_EQ(second.header()->sectionSize(2), 150);
        EXPECT_EQ(second.header()->sortIndicatorSection(), 1);
        EXPECT_EQ(second.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
    QByteArray threeColumns;
    {
        QSettings().remove(kKey);
        KeptTable other(3);
        other.header()->resizeSection(0, 200);
        threeColumns = QSettings().value(kKey).toByteArray();
    }
    const struct {
        const char* what;
        QByteArray stored;
    } unreadable[] = {{"a torn value", QByteArray("\x00\x00\x00\xff torn", 9)}, {"empty", QByteArray()}};
    for (const auto& c : unreadable) {
        QSettings().setValue(kKey, c.stored);
        KeptTable table(4);
        EXPECT_EQ(table.header()->sectionSize(2), 80) << c.what;
        EXPECT_EQ(table.header()->sortIndicatorSection(), -1) << c.what;
    }
    // Another table's columns: whatever the header makes of them, every column is still there.
    QSettings().setValue(kKey, threeColumns);
    KeptTable table(4);
    EXPECT_EQ(table.header()->count(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_GT(table.header()->sectionSize(c), 0) << c;
}

// A table that sizes its own columns keeps the sort alone: widths it was given are not stored.
TEST(KeptHeader, ASortAloneComesBackAndAStoredSortItCannotTakeIsLeftOut) {
    testkit::Sandbox sandbox;
    {
        KeptTable first(4, KeptColumns::SortOnly);
        first.header()->resizeSection(2, 150);
        first.header()->setSortIndicator(3, Qt::DescendingOrder);
    }
    {
        KeptTable second(4, KeptColumns::SortOnly);
        EXPECT_EQ(second.header()->sectionSize(2), 80) << "the widths are the table's own";
        EXPECT_EQ(second.header()->sortIndicatorSection(), 3);
        EXPECT_EQ(second.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
    for (const char* stored : {"4 0", "-1 0", "1 2", "1", "one 0", "1 0 0", ""}) {
        QSettings().setValue(kKey, QString::fromLatin1(stored));
        KeptTable table(4, KeptColumns::SortOnly);
        EXPECT_EQ(table.header()->sortIndicatorSection(), -1) << stored;
    }
}

} // namespace
