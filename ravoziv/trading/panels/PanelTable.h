// What the trading panels' tables share: whole rows picked one at a time on alternating rows
// without a grid or row numbers, and a "nothing to show" label laid over the table that lets
// the pointer through to it.
#pragma once

#include <QColor>

class QLabel;
class QStackedLayout;
class QString;
class QTableView;
class QWidget;

namespace quorvane {

void stylePanelTable(QTableView* table);
// A hidden label over everything else in `stack` (a layout that stacks all its widgets).
QLabel* addEmptyStateLabel(QStackedLayout* stack, QWidget* holder, const QString& text,
                           const QColor& color = QColor(0xa0, 0xa5, 0xaa));

} // namespace quorvane
