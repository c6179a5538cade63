// The columns of a table panel as the trader arranged them: widened by a drag of the header's
// edge and sorted by a click on a header, they come back so across a quit and a new start on the
// same settings.
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

class KeptColumnsTest : public TerminalFixture {};

struct ColumnsDesk {
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    ColumnsDesk(EngineHandle* engine, EventDispatcher* dispatcher) : core(std::make_unique<AppCore>(engine, dispatcher)) {
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get());
        window->show();
        QApplication::processEvents();
    }
    ~ColumnsDesk() {
        window.reset();
        core.reset();
    }
    // The panel's table, opened and shown as the trader opens it.
    QTableView* table(const char* key) const {
        ads::CDockWidget* dock = window->openPanel(QLatin1String(key));
        if (!dock)
            return nullptr;
        dock->toggleView(true);
        dock->setAsCurrentTab();
        QApplication::processEvents();
        return dock->widget() ? dock->widget()->findChild<QTableView*>() : nullptr;
    }
};

// Drags the right edge of `section` by `by` pixels, as the trader widens a column.
void dragColumnEdge(QHeaderView* header, int section, int by) {
    const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    const int y = header->height() / 2;
    QWidget* port = header->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + by, y), port->mapToGlobal(QPointF(edge + by, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(edge + by, y));
}

void clickColumnHead(QHeaderView* header, int section) {
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

TEST_F(KeptColumnsTest, AWidenedAndSortedTableComesBackSoAfterAQuitAndANewStart) {
    const struct {
        const char* key;
        int widened;
        int sorted;
    } panels[] = {{"alerts", 0, 1}, {"scanner", 1, 0}, {"econCalendar", 2, 1}};
    struct Arranged {
        int width = 0;
        int sortColumn = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    Arranged arranged[std::size(panels)];
    {
        ColumnsDesk first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        for (std::size_t i = 0; i < std::size(panels); ++i) {
            SCOPED_TRACE(panels[i].key);
            QTableView* table = first.table(panels[i].key);
            ASSERT_NE(table, nullptr);
            QHeaderView* header = table->horizontalHeader();
            const int before = header->sectionSize(panels[i].widened);
            dragColumnEdge(header, panels[i].widened, 60);
            ASSERT_GT(header->sectionSize(panels[i].widened), before + 40) << "the drag widened the column";
            clickColumnHead(header, panels[i].sorted);
            ASSERT_EQ(header->sortIndicatorSection(), panels[i].sorted);
            clickColumnHead(header, panels[i].sorted); // the other way round
            arranged[i] = {header->sectionSize(panels[i].widened), header->sortIndicatorSection(),
                           header->sortIndicatorOrder()};
        }
        first.window->close();
    }
    ColumnsDesk second(&engine, &dispatcher);
    for (std::size_t i = 0; i < std::size(panels); ++i) {
        SCOPED_TRACE(panels[i].key);
        QTableView* table = second.table(panels[i].key);
        ASSERT_NE(table, nullptr);
        QHeaderView* header = table->horizontalHeader();
        EXPECT_EQ(header->sectionSize(panels[i].widened), arranged[i].width);
        EXPECT_EQ(header->sortIndicatorSection(), arranged[i].sortColumn);
        EXPECT_EQ(header->sortIndicatorOrder(), arranged[i].order);
    }
}
