// The right click on the chart: a gesture in progress is abandoned, a drawing under the pointer
// gets its own menu, anything else the chart's menu. Also the symbol picker the header label and
// the menu open for this chart alone.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartNavigation.h"

#include "chart/menus/ChartContextMenu.h"
#include "chart/menus/DrawingContextMenu.h"
#include "shell/windows/SymbolSearchDialog.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace quorvane {

void ChartCanvasV3::contextMenuEvent(QContextMenuEvent* event) {
    emit m_events->activated();
    const Navigation& nav = *m_navigation;
    if (nav.isPanActive() || nav.isPriceAxisDragActive() || nav.isVerticalPanActive() || m_drawings->levelDragMode() != 0) {
        m_navigation->cancelDrags();
        m_drawings->endDrag();
        unsetCursor();
        m_series->applyPendingWorkspace();
    }
    const QPoint pos = event->pos();
    if (levelsEnabled && m_drawings->contextMenuAt(pos, event->globalPos())) {
        event->accept();
        return;
    }
    const ChartContextMenu::Click click = ChartContextMenu::measure(*this, pos, event->globalPos());
    std::unique_ptr<QMenu> menu = ChartContextMenu::build(*this, click);
    ChartContextMenu::exec(*menu, event->globalPos());
    event->accept();
}

void ChartCanvasV3::showLevelContextMenu(const LevelObject& obj, const QPoint& globalPos) {
    std::unique_ptr<QMenu> menu = DrawingContextMenu::build(*this, obj);
    ChartContextMenu::exec(*menu, globalPos);
}

void ChartCanvasV3::openSymbolPicker() {
    SymbolSearchDialog dialog(nullptr, this);
    dialog.setPickOnly(true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString picked = dialog.pickedSymbol().trimmed().toUpper();
    if (picked.isEmpty())
        return;
    setSymbol(picked);
    emit m_events->symbolPicked(picked);
}

} // namespace quorvane
