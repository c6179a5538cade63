// The readout window: what "Copy" puts on the clipboard, how rows are coloured and spanned, and
// how the columns are laid out on the first show.
#include "Sandbox.h"
#include "chart/readouts/ChartReadoutDialog.h"
#include "core/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A cell without an item gives an invalid colour, so the comparison fails instead of the test
// crashing on a null item.
QColor readoutCellColor(const ChartReadoutDialog& d, int row, int col) {
    const QTableWidgetItem* item = d.table()->item(row, col);
    return item ? item->foreground().color() : QColor();
}

} // namespace

TEST(ChartReadoutDialog, CopyWritesHeadersRowsAndFooterAsTabSeparatedLines) {
    testkit::Sandbox sandbox;
    ChartReadoutDialog d(QStringLiteral("Candle Autopsy"), {"TIME", "PRICE", "SIZE", "SIDE"});
    d.addSection(QStringLiteral("BAR"));
    d.addKv(QStringLiteral("OPEN"), QStringLiteral("5000.25"), ChartReadoutDialog::Primary);
    d.addSection(QStringLiteral("PRINTS"));
    d.addRow({"09:30:00.125", "5000.50", "3", "BUY"}, ChartReadoutDialog::Long);
    d.addNote(QStringLiteral("a note"));
    // Rows are fitted to the four headers: two cells are padded with empty ones, which leaves
    // trailing tabs in the copy, and the fifth cell of the next row is dropped. Sections and notes
    // are copied as a single cell without tabs.
    d.addRow({"only", "two"}, ChartReadoutDialog::Short);
    d.addRow({"a", "b", "c", "d", "dropped"}, ChartReadoutDialog::Primary);
    d.setFooter(QStringLiteral("CHECKSUM \u00b7 ok\nLEDGER \u00b7 empty."));
    d.copyToClipboard();
    const QString expected = QStringLiteral("TIME\tPRICE\tSIZE\tSIDE\n"
                                            "BAR\n"
                                            "OPEN\t5000.25\t\t\n"
                                            "PRINTS\n"
                                            "09:30:00.125\t5000.50\t3\tBUY\n"
                                            "a note\n"
                                            "only\ttwo\t\t\n"
                                            "a\tb\tc\td\n"
                                            "CHECKSUM \u00b7 ok\nLEDGER \u00b7 empty.\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected.toStdString());
    // The clipboard and tsvText() are held to one expected string, where the footer keeps its own
    // line break and ends in one more.
    EXPECT_EQ(d.tsvText(), expected);
}

TEST(ChartReadoutDialog, TwoSectionsOfOneRowCopyAsSixLines) {
    testkit::Sandbox sandbox;
    ChartReadoutDialog d(QStringLiteral("t"), {"A", "B"});
    d.addSection("S1");
    d.addKv("K1", "V1", ChartReadoutDialog::Primary);
    d.addSection("S2");
    d.addKv("K2", "V2", ChartReadoutDialog::Primary);
    d.setFooter("F");
    // One header line, two lines for each section with its row, and the footer make six.
    EXPECT_EQ(d.tsvText(), QStringLiteral("A\tB\nS1\nK1\tV1\nS2\nK2\tV2\nF\n"));
}

TEST(ChartReadoutDialog, WithoutHeadersOneColumnHoldsKeyTwoSpacesValue) {
    testkit::Sandbox sandbox;
    ChartReadoutDialog d(QStringLiteral("t"), {});
    EXPECT_EQ(d.columnCount(), 1);
    d.addKv("RANGE", "4.50", ChartReadoutDialog::Long);
    d.setFooter("f");
    // The header line is still written when there are no headers, so the text starts with an empty
    // line.
    EXPECT_EQ(d.tsvText(), QStringLiteral("\nRANGE  4.50\nf\n"));
    EXPECT_EQ(readoutCellColor(d, 0, 0), kLong);
}

TEST(ChartReadoutDialog, TonesColourValuesAndTheFirstCellStaysSecondary) {
    testkit::Sandbox sandbox;
    ChartReadoutDialog d(QStringLiteral("t"), {"A", "B", "C"});
    struct ToneCase {
        // Kept as an int so that 9, which is none of the tones listed before it, can be cast too;
        // it falls back to the primary colour.
        int tone;
        QColor color;
    };
    const ToneCase cases[] = {{0, kTextPrimary}, {1, kTextMuted}, {2, kTextDimmed}, {3, kAccent},
                              {4, kLong},        {5, kShort},     {9, kTextPrimary}};
    // Follows the table's row count, since each addRow appends one row; after the loop it points
    // at the section row added next.
    int row = 0;
    for (const ToneCase& c : cases) {
        d.addRow({"x", "y"}, ChartReadoutDialog::Tone(c.tone));
        EXPECT_EQ(readoutCellColor(d, row, 0), kTextSecondary) << c.tone;
        EXPECT_EQ(readoutCellColor(d, row, 1), c.color) << c.tone;
        // A short row still colours and right-aligns the cells it leaves empty.
        EXPECT_EQ(readoutCellColor(d, row, 2), c.color) << c.tone;
        EXPECT_EQ(d.table()->item(row, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        ++row;
    }
    d.addSection("S");
    // A section covers all three columns. In the key row below it the value spans the two columns
    // after the key, and the key is muted, where the first cell of a plain row is secondary.
    EXPECT_EQ(d.table()->columnSpan(row, 0), 3);
    EXPECT_EQ(readoutCellColor(d, row, 0), kAccent);
    EXPECT_TRUE(d.table()->item(row, 0)->font().bold());
    d.addKv("K", "V", ChartReadoutDialog::Short);
    EXPECT_EQ(d.table()->columnSpan(row + 1, 1), 2);
    EXPECT_EQ(readoutCellColor(d, row + 1, 0), kTextMuted);
    EXPECT_EQ(readoutCellColor(d, row + 1, 1), kShort);
}

TEST(ChartReadoutDialog, FirstShowLaysColumnsOutAsIfAtLeast620Wide) {
    testkit::Sandbox sandbox;
    struct WidthCase {
        QList<QString> headers;
        int first;
        int middle;
    };
    // 186 and 124 are 30 % and 20 % of 620; 30 % of the real width of 300 would be 90. With ten
    // columns the second one gets 80.
    const WidthCase cases[] = {
        {{"A", "B", "C", "D"}, 186, 124},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 186, 80},
    };
    for (const WidthCase& c : cases) {
        ChartReadoutDialog d(QStringLiteral("t"), c.headers);
        d.addRow({"a", "b"}, ChartReadoutDialog::Primary);
        d.resize(300, 300); // narrower than 620
        // The table does not repaint until the first show, which has to turn updates on again or
        // the rows would stay unpainted.
        EXPECT_FALSE(d.table()->updatesEnabled());
        d.show();
        EXPECT_TRUE(d.table()->updatesEnabled());
        EXPECT_EQ(d.table()->columnWidth(0), c.first);
        EXPECT_EQ(d.table()->columnWidth(1), c.middle);
        d.hide();
    }
}
