// The right click on the chart: a gesture in progress is abandoned, a drawing under the pointer
// gets its own menu, anything else the chart's menu. Also the symbol picker the header label and
// the menu open for this chart alone.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Navigation.h"

#include "chart/menus/ChartContextMenu.h"
#include "chart/menus/DrawingContextMenu.h"
#include "shell/windows/SymbolSearchDialog.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace quorvane {

void ChartCanvasV3::contextMenuEvent(QContextMenuEvent* event) {
    emit activated();
    const Navigation& nav = *m_navigation;
    if (nav.isPanActive() || nav.isPriceAxisDragActive() || nav.isVerticalPanActive() || m_levelDragMode != 0) {
        m_navigation->cancelDrags();
        m_levelDragMode = 0;
        m_groupDragCopies.clear();
        unsetCursor();
        applyPendingWorkspace();
    }
    const QPoint pos = event->pos();
    if (levelsEnabled) {
        int part = 0;
        const qint64 id = levelHitTest(QPointF(pos), part);
        for (const LevelObject& o : std::as_const(m_levels)) {
            if (id == 0 || o.id != id)
                continue;
            const LevelObject hit = o;
            if (m_selectedIds.size() >= 2 && m_selectedIds.contains(id)) {
                // The group stays selected; the clicked drawing leads it.
                m_primarySelectedId = id;
                ++m_drawGeneration;
                markDirty();
            } else {
                selectOnly(id);
            }
            update();
            showLevelContextMenu(hit, event->globalPos());
            event->accept();
            return;
        }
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
    if (!picked.isEmpty())
        setSymbol(picked);
}

} // namespace quorvane
