// The columns of a table panel as the trader arranged them: widened by a drag of the header's
// edge and sorted by a click on a header, they come back so across a quit and a new start on the
// same settings.
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "Deadlines.h"
#include "HttpService.h"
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
    ColumnsDesk(EngineHandle* engine, EventDispatcher* dispatcher)
        : core(std::make_unique<AppCore>(engine, dispatcher)) {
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
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + by, y), port->mapToGlobal(QPointF(edge + by, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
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

// The watchlist sorted by its %Chg column. Its rows are sorted by the click, not as prices move,
// and a new start shows its rows before any price: once the first prices land the rows stand
// again as the trader sorted them.
TEST_F(KeptColumnsTest, TheWatchlistsSortComesBackOnTheFirstPricesAfterAQuitAndANewStart) {
    testkit::HttpService service;
    ASSERT_TRUE(world.serveBackend(service));
    const auto quote = [](const char* symbol, double last, double prev) {
        return QJsonObject{{"symbol", symbol}, {"last", last}, {"prev_close", prev}};
    };
    // ES +2%, GC +0.5%, NQ -2.9%: sorted by %Chg the seed's order ES, NQ, GC turns round.
    service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        testkit::HttpReply::json(
            QJsonDocument(QJsonObject{{"quotes", QJsonArray{quote("ES", 5000, 4900), quote("NQ", 17000, 17500),
                                                            quote("GC", 2000, 1990)}}})
                .toJson()));
    const auto order = [](QTableView* table) {
        QStringList shown;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (const QString s = table->model()->index(r, 0).data().toString();
                s == QLatin1String("ES") || s == QLatin1String("NQ") || s == QLatin1String("GC"))
                shown << s;
        return shown;
    };
    const QStringList sorted{"NQ", "GC", "ES"};
    {
        ColumnsDesk first(&engine, &dispatcher);
        testkit::chooseRestoreLastLayout(first.window.get());
        QTableView* table = first.table("watchlist");
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(order(table), (QStringList{"ES", "NQ", "GC"}));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return table->model()->index(0, 3).data().toString() != QStringLiteral("\u2014"); },
                            testkit::kMustHappenMs))
            << "the first prices landed";
        clickColumnHead(table->horizontalHeader(), 3);
        ASSERT_EQ(order(table), sorted);
        first.window->close();
    }
    ColumnsDesk second(&engine, &dispatcher);
    QTableView* table = second.table("watchlist");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order(table) == sorted; }, testkit::kMustHappenMs))
        << order(table).join(QLatin1Char(',')).toStdString();
}
