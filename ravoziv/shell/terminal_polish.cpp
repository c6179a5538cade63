// Application-wide item-view behaviour and table text; see terminal_polish.h.
#include "shell/terminal_polish.h"

#include "core/spreadsheet.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace quorvane {
namespace {

// Gives item views a common look and turns their cells into text for the clipboard or export. One
// filter on the application sets row sizes when a view is polished, remembers the view that last
// took focus and answers the copy key with the selection as tab-separated text. The same text
// builders serve callers that pass a view or a bare model. The remembered view is shared between
// the filter and lastFocusedTable through a guarded pointer, which turns null when the view is
// destroyed.
QPointer<QAbstractItemView>& lastFocused() {
    static QPointer<QAbstractItemView> view;
    return view;
}

// The result holds the bare view pointer, so use it only while the view lives. Views other than
// tables and trees give an empty function, which callers must test for and treat as "nothing
// hidden".
std::function<bool(int)> hiddenPredicate(QAbstractItemView* view) {
    if (auto* table = qobject_cast<QTableView*>(view))
        return [table](int column) { return table->isColumnHidden(column); };
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return [tree](int column) { return tree->isColumnHidden(column); };
    return {};
}

// Keeps a cell from breaking the grid by turning separators, tabs and line breaks into spaces one
// for one, so a carriage return plus line feed leaves two spaces.
QString flattenedCell(QString text, QChar separator) {
    for (QChar& c : text) {
        if (c == separator || c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// Only comma-separated text is quoted; with another separator the cell is flattened instead.
QString escapedCell(const QString& raw, QChar separator) {
    if (separator != u',')
        return flattenedCell(raw, separator);
    // Runs before the quoting test, so that whatever it returns is quoted as well when needed.
    QString text = spreadsheet::defusedFormula(raw);
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too: 5" x, y becomes "5"" x, y".
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

class TerminalPolishFilter : public QObject {
public:
    using QObject::QObject;

    // Every event of every object on the window thread passes here, hundreds a second on an idle
    // desk: the three kinds it serves are told apart before anything asks what the object is.
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::Polish)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(object);
        if (!view)
            return QObject::eventFilter(object, event);
        switch (type) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
                const QString text = viewSelectionTsv(view);
                // With nothing to copy the clipboard keeps its content and the key goes on to the
                // view.
                if (!text.isEmpty()) {
                    QGuiApplication::clipboard()->setText(text);
                    // Stops the event here; otherwise the view's own copy handling would replace
                    // the text with the current cell alone.
                    return true;
                }
            }
            break;
        case QEvent::FocusIn:
            lastFocused() = view;
            break;
        case QEvent::Polish:
            polish(view);
            break;
        default:
            break;
        }
        return QObject::eventFilter(object, event);
    }

private:
    static void polish(QAbstractItemView* view) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        if (auto* table = qobject_cast<QTableView*>(view)) {
            table->verticalHeader()->setMinimumSectionSize(15);
            table->verticalHeader()->setDefaultSectionSize(17);
        } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
            // Lets the tree measure one row and use its height for all, which is quick but gives a
            // taller row no extra room.
            tree->setUniformRowHeights(true);
            // Only narrows: an indentation of 20 becomes 12, while 14 or less stays as it was set.
            if (tree->indentation() > 14)
                tree->setIndentation(12);
        }
    }
};

} // namespace

// The application owns the filter. Each call installs another one, so call it once.
QObject* installTerminalPolish(QApplication* app) {
    if (!app)
        return nullptr;
    auto* filter = new TerminalPolishFilter(app);
    app->installEventFilter(filter);
    return filter;
}

// Selections come in no fixed order, so they are sorted by row and then column. Unselected cells
// leave no gap: columns 0 and 2 of one row come out side by side.
QString tableSelectionTsv(const QAbstractItemModel* model, const QModelIndexList& indexes) {
    if (!model || indexes.isEmpty())
        return {};
    QModelIndexList sorted = indexes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QStringList lines;
    QStringList cells;
    int row = sorted.front().row();
    for (const QModelIndex& index : sorted) {
        if (index.row() != row) {
            lines << cells.join(u'\t');
            cells.clear();
            row = index.row();
        }
        cells << flattenedCell(index.data(Qt::DisplayRole).toString(), u'\t');
    }
    // The loop writes a row only when the next one begins, so the last row is added here.
    lines << cells.join(u'\t');
    return lines.join(u'\n');
}

// Covers top-level rows only. An empty hiddenColumn keeps every column; if all are hidden the
// result is empty, even with a header asked for. There is no line break after the last line.
QString tableAllText(const QAbstractItemModel* model, QChar separator, bool withHeader,
                     const std::function<bool(int)>& hiddenColumn) {
    if (!model)
        return {};
    QList<int> columns;
    const int columnCount = model->columnCount();
    for (int c = 0; c < columnCount; ++c) {
        if (!hiddenColumn || !hiddenColumn(c))
            columns << c;
    }
    if (columns.isEmpty())
        return {};
    QStringList lines;
    QStringList cells;
    if (withHeader) {
        for (int c : columns)
            cells << escapedCell(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), separator);
        lines << cells.join(separator);
    }
    const int rowCount = model->rowCount();
    for (int r = 0; r < rowCount; ++r) {
        cells.clear();
        for (int c : columns)
            cells << escapedCell(model->index(r, c).data(Qt::DisplayRole).toString(), separator);
        lines << cells.join(separator);
    }
    return lines.join(u'\n');
}

QString viewSelectionTsv(QAbstractItemView* view) {
    if (!view || !view->model())
        return {};
    const auto hidden = hiddenPredicate(view);
    QModelIndexList picked;
    if (QItemSelectionModel* selection = view->selectionModel()) {
        for (const QModelIndex& index : selection->selectedIndexes()) {
            // Selecting a whole row also selects its hidden columns, which must not reach the
            // clipboard.
            if (!hidden || !hidden(index.column()))
                picked << index;
        }
    }
    if (!picked.isEmpty())
        return tableSelectionTsv(view->model(), picked);
    // Reached when no visible cell is selected: the current row is copied instead.
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return {};
    const QAbstractItemModel* model = view->model();
    // Asked of the row's parent, because a nested tree row belongs to that branch and not to the
    // top level.
    const int columns = model->columnCount(current.parent());
    for (int c = 0; c < columns; ++c) {
        if (!hidden || !hidden(c))
            picked << model->index(current.row(), c, current.parent());
    }
    return tableSelectionTsv(model, picked);
}

QString viewAllText(QAbstractItemView* view, QChar separator, bool withHeader) {
    if (!view || !view->model())
        return {};
    return tableAllText(view->model(), separator, withHeader, hiddenPredicate(view));
}

// Null until a view has had focus. Moving focus to another kind of widget does not clear it, so a
// button or menu can still act on the table used before.
QAbstractItemView* lastFocusedTable() { return lastFocused().data(); }

} // namespace quorvane
