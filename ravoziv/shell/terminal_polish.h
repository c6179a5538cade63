// One behaviour for every table, tree and list: compact per-pixel scrolling views, Copy as
// tab-separated text, and "the table" that commands copy or export (the last focused view).
#pragma once

#include <QChar>
#include <QModelIndexList>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QApplication;
class QObject;

namespace quorvane {

// Installs the polish on every widget of the application; returns the filter that does it (owned
// by the application), so a caller that drew with it for a while can take it off again.
QObject* installTerminalPolish(QApplication* app);

// The selected cells as rows of tab-joined cells; a tab or line break inside a cell
// becomes a blank so columns never shift.
QString tableSelectionTsv(const QAbstractItemModel* model, const QModelIndexList& indexes);

// The whole model as separated text. With a comma, cells are quoted as CSV needs and a
// cell that a spreadsheet would run as a formula is defused; with any other separator,
// separators and line breaks inside cells become blanks.
QString tableAllText(const QAbstractItemModel* model, QChar separator, bool withHeader,
                     const std::function<bool(int)>& hiddenColumn);

QString viewSelectionTsv(QAbstractItemView* view);
QString viewAllText(QAbstractItemView* view, QChar separator, bool withHeader);

QAbstractItemView* lastFocusedTable();

} // namespace quorvane
