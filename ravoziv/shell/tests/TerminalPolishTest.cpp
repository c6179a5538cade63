// Table text for Copy and CSV export, the application-wide view filter and the numeric delegate.
#include "shell/terminal_polish.h"

#include "shell/TabularNumericDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;

namespace {

// The model takes ownership of the items. Callers declare it before any view that shows it, so the
// view is destroyed first.
std::unique_ptr<QStandardItemModel> model(const QList<QStringList>& rows, const QStringList& header) {
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(header.size()));
    m->setHorizontalHeaderLabels(header);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            m->setItem(r, c, new QStandardItem(rows[r][c]));
    }
    return m;
}

// The static's initialiser runs once per process, however many tests call this. The polish stays
// on the application afterwards, so it also applies to tests that run later.
void installOnce() {
    static bool done = [] {
        installTerminalPolish(qApp);
        return true;
    }();
    (void)done;
}

// sendEvent delivers the key press before it returns, so the clipboard can be read straight
// afterwards without running the event loop.
bool sendCopy(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(target, &press);
    return press.isAccepted();
}

} // namespace

TEST(TerminalPolish, CellsAsSeparatedText) {
    struct Row {
        const char* cell;
        char separator;
        const char* text;
    };
    // With a comma, a cell holding a comma, quote or line break is quoted and its inner quotes are
    // doubled. With a tab, each tab, CR or LF turns into one space, so "\r\n" leaves two. Comma
    // output also puts an apostrophe before a leading =, +, - or @ unless the cell is a number.
    // The apostrophe goes in before the quoting, which is why it stands inside the quotes in the
    // HYPERLINK row.
    const Row rows[] = {
        {"plain", ',', "plain"},
        {"say \"hi\" now", ',', "\"say \"\"hi\"\" now\""},
        {"two\nlines", ',', "\"two\nlines\""},
        {"a,b", ',', "\"a,b\""},
        {"a\tb", '\t', "a b"}, // a tab inside a cell never shifts the columns
        {"two\nlines", '\t', "two lines"},
        {"cr\r\nlf", '\t', "cr  lf"},
        {"=HYPERLINK(\"x\")", ',', "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+cmd", ',', "'+cmd"},
        {"-2+3", ',', "'-2+3"},
        {"@SUM(A1)", ',', "'@SUM(A1)"},
        {"-12.5", ',', "-12.5"}, // numbers stay numeric
        {"+3e5", ',', "+3e5"},
        {"-1,234.50", ',', "\"-1,234.50\""},
        {"=1+1", '\t', "=1+1"}, // the clipboard copy is text for the user, unchanged
        {"", ',', ""},
    };
    for (const Row& r : rows) {
        // One cell and no header, so the whole output is that cell's text with no separator or
        // line end around it.
        auto m = model({{QString::fromUtf8(r.cell)}}, {"H"});
        EXPECT_EQ(tableAllText(m.get(), QChar(r.separator), false, {}).toStdString(), r.text) << r.cell;
    }
}

TEST(TerminalPolish, WholeTableWithHeaderHiddenColumnsAndHiddenRows) {
    auto m = model({{"ES", "5000", "buy"}, {"NQ", "18000", "sell"}}, {"Symbol", "Price", "Side"});
    EXPECT_EQ(tableAllText(m.get(), u',', true, {}), "Symbol,Price,Side\nES,5000,buy\nNQ,18000,sell");
    // The predicate returns true for a column to leave out; an empty function leaves out none.
    EXPECT_EQ(tableAllText(m.get(), u'\t', false, [](int c) { return c == 1; }), "ES\tbuy\nNQ\tsell");
    // With every column left out the result is empty, not a run of blank lines.
    EXPECT_TRUE(tableAllText(m.get(), u',', true, [](int) { return true; }).isEmpty());
    EXPECT_TRUE(tableAllText(nullptr, u',', true, {}).isEmpty());
    QStandardItemModel empty;
    EXPECT_TRUE(tableAllText(&empty, u',', true, {}).isEmpty());

    QTableView view;
    view.setModel(m.get());
    view.setRowHidden(0, true);
    view.setColumnHidden(2, true);
    // A hidden column is dropped, but a hidden row is still exported: ES is in the result although
    // row 0 is hidden in the view.
    EXPECT_EQ(viewAllText(&view, u'\t', true), "Symbol\tPrice\nES\t5000\nNQ\t18000");
    EXPECT_TRUE(viewAllText(nullptr, u'\t', true).isEmpty());
}

TEST(TerminalPolish, SelectionSortedByRowThenColumn) {
    auto m = model({{"a", "b", "c"}, {"d", "e", "f"}}, {"1", "2", "3"});
    // Picked in reverse order. Sorting gives (0,0), (0,1), (1,2), so "a" and "b" share a line and
    // "f" starts the next. Unpicked cells leave no empty fields, hence no tabs before "f".
    const QModelIndexList picked{m->index(1, 2), m->index(0, 1), m->index(0, 0)};
    EXPECT_EQ(tableSelectionTsv(m.get(), picked), "a\tb\nf");
    EXPECT_TRUE(tableSelectionTsv(m.get(), {}).isEmpty());
    EXPECT_TRUE(tableSelectionTsv(nullptr, picked).isEmpty());
}

TEST(TerminalPolish, CopyPutsTsvOnTheClipboard) {
    installOnce();
    auto m = model({{"ES", "5000", "two\twords"}, {"NQ", "18000", "x"}}, {"Symbol", "Price", "Note"});
    QTableView view;
    view.setModel(m.get());
    view.show();
    QApplication::clipboard()->setText("untouched");

    // Neither selection nor current index: the key reaches the view itself.
    view.setCurrentIndex(QModelIndex());
    view.clearSelection();
    // With nothing to copy the text is empty, and the key press must then leave the clipboard as
    // it was.
    EXPECT_TRUE(viewSelectionTsv(&view).isEmpty());
    sendCopy(&view);
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");

    // Selected out of order again, and the tab inside the note comes out as a space, so the first
    // line has just two fields.
    view.selectionModel()->select(m->index(1, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(m->index(0, 2), QItemSelectionModel::Select);
    view.selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select);
    sendCopy(&view);
    EXPECT_EQ(QApplication::clipboard()->text(), "ES\ttwo words\nNQ");

    // No selection: the current row's visible columns.
    view.clearSelection();
    view.setColumnHidden(1, true);
    // NoUpdate moves the current index without selecting anything, which is what leads to the
    // current-row fallback. Row 1 without its hidden price column gives "NQ" and "x".
    view.selectionModel()->setCurrentIndex(m->index(1, 2), QItemSelectionModel::NoUpdate);
    sendCopy(&view);
    EXPECT_EQ(QApplication::clipboard()->text(), "NQ\tx");
}

TEST(TerminalPolish, PolishAndLastFocusedView) {
    installOnce();
    auto tree = std::make_unique<QTreeView>();
    tree->setIndentation(20);
    auto narrow = std::make_unique<QTreeView>();
    narrow->setIndentation(14);
    auto table = std::make_unique<QTableView>();
    // Polishing normally waits until a widget is shown; this forces it now.
    for (QWidget* w : std::initializer_list<QWidget*>{tree.get(), narrow.get(), table.get()})
        w->ensurePolished();
    // An indentation of 20 is brought down to 12, while 14, also above 12, is left as set.
    EXPECT_EQ(tree->indentation(), 12);
    EXPECT_TRUE(tree->uniformRowHeights());
    EXPECT_EQ(narrow->indentation(), 14);
    EXPECT_EQ(table->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 17);
    EXPECT_EQ(table->verticalHeader()->minimumSectionSize(), 15);

    // Sent straight to the table, so the test does not depend on the window system giving it
    // focus.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(table.get(), &focus);
    EXPECT_EQ(lastFocusedTable(), table.get());
    // Deleting the view must clear the remembered pointer, or the next caller would get a dangling
    // one.
    table.reset();
    EXPECT_EQ(lastFocusedTable(), nullptr);
}

TEST(TerminalPolish, NumericDelegateFormatsOneWay) {
    // The delegate shows two decimals. The German locale would group with dots and use a decimal
    // comma; the expected texts show that the locale passed in is ignored.
    TabularNumericDelegate delegate(2);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Row {
        QVariant value;
        const char* text;
    };
    // Integers get grouping but no decimals, floating values exactly two, so 0.125 becomes 0.13.
    // The quint64 row is the largest unsigned value, which would print as -1 if it went through a
    // signed type. Text passes through unchanged.
    const Row rows[] = {
        {QVariant(1234567), "1,234,567"},
        {QVariant(qint64(-9876543210)), "-9,876,543,210"},
        {QVariant(quint64(18446744073709551615ull)), "18,446,744,073,709,551,615"},
        {QVariant(1234.5), "1,234.50"},
        {QVariant(float(0.125f)), "0.13"},
        {QVariant(QStringLiteral("n/a")), "n/a"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(delegate.displayText(r.value, german).toStdString(), r.text) << r.text;

    auto m = model({{"x"}}, {"h"});
    QStyleOptionViewItem option;
    // initStyleOption is protected in the base class; the using declaration makes it callable
    // here.
    struct Probe : TabularNumericDelegate {
        using TabularNumericDelegate::initStyleOption;
        using TabularNumericDelegate::TabularNumericDelegate;
    } probe(0);
    probe.initStyleOption(&option, m->index(0, 0));
    // Right alignment applies to the whole column, even for a cell such as "x" that is not a
    // number.
    EXPECT_EQ(option.displayAlignment, Qt::AlignRight | Qt::AlignVCenter);
}
