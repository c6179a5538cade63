// The trade-planning and risk windows opened from the desk's menu in each of the terminal's
// languages, at the size their dock gives them on a new trader's window: no caption of a
// label, button or column head is cut, and nothing the window paints itself is cut by its box or
// runs into its neighbour. A language that does not fit is a trader who cannot read the figure.
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <DockWidget.h>

#include <memory>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "PaintedCaptionFit.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "WidgetCaptionFit.h"
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "trading/planning/PositionSizingWindow.h"
#include "trading/planning/TradePlanWindow.h"

namespace quorvane {
namespace {

const char* const kLanguages[] = {"en", "es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

const char* const kRiskWindows[] = {"trailStop",       "positionSizing", "bracketTemplate", "tradePlan",
                                    "optionsPayoff",   "greeksSlide",    "aggregateGreeks", "betaDelta",
                                    "concentrationRisk", "twapSlicer"};

// "tradePlan: scrolls sideways (483 of 680 px shown)" for each scroll area of the dock that does.
QStringList sidewaysScrolls(const QString& what, const QScrollArea* area) {
    QStringList out;
    if (area->isVisible() && area->horizontalScrollBar()->isVisible())
        out << QStringLiteral("%1: scrolls sideways (%2 of %3 px shown)")
                   .arg(what)
                   .arg(area->viewport()->width())
                   .arg(area->widget() ? area->widget()->width() : 0);
    return out;
}

class RiskWindowsLanguages : public testkit::TerminalFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }
};

TEST_P(RiskWindowsLanguages, EveryCaptionFits) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const char* code = GetParam();
    setCurrentLocale(QString::fromLatin1(code));
    const testkit::TraderLook look;
    const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QStringList faults;
    for (const char* name : kRiskWindows) {
        const QString key = QString::fromLatin1(name);
        ads::CDockWidget* dock = window->openPanel(key);
        ASSERT_NE(dock, nullptr) << key.toStdString();
        dock->toggleView(true);
        dock->raise();
        QWidget* const before = dock->widget();
        if (core.panels().find(key)->lazy)
            QTest::qWaitFor([&] { return dock->widget() != before; }, testkit::kMustHappenMs);
        QApplication::processEvents();
        for (const QString& c : testkit::captionsCutShort(*dock))
            faults << QStringLiteral("%1: %2").arg(key, c);
        for (const QString& m : testkit::misfitCaptions(dock))
            faults << QStringLiteral("%1: %2").arg(key, m);
        if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
            dock->grab().save(dir + QStringLiteral("/risk-%1-%2.png").arg(QLatin1String(code), key));
        dock->toggleView(false);
        QApplication::processEvents();
    }
    EXPECT_TRUE(faults.isEmpty()) << code << ": " << faults.size() << " captions that do not fit:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

// The width the desk's side column gives a planning form opened from the menu on a new trader's
// window (the Plan and Sizing docks open there at 441 to 485 px).
constexpr int kSideColumnWidth = 440;

// The sizer in each of its modes and the plan, in a column as their dock lays them out (a scroll
// area that sizes the form to its width): they fold to the column rather than scroll sideways.
// The sizer's R-multiples line hid its 3R and 5R targets in Italian and French, and the plan,
// held at its two columns' 680 px, hid its committed plans and their Mark buttons in every language.
TEST_P(RiskWindowsLanguages, ThePlanningFormsFoldToASideColumn) {
    setCurrentLocale(QString::fromLatin1(GetParam()));
    const testkit::TraderLook look;
    SymbolBus bus;
    const auto inColumn = [](QWidget* form) {
        auto column = std::make_unique<QScrollArea>();
        column->setWidgetResizable(true);
        column->setWidget(form);
        column->resize(kSideColumnWidth, 798);
        column->show();
        return column;
    };
    QStringList faults;
    {
        auto* sizer = new PositionSizingWindow(&bus);
        const std::unique_ptr<QScrollArea> column = inColumn(sizer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
        for (int m = 0; m < sizer->modeBox()->count(); ++m) {
            sizer->modeBox()->setCurrentIndex(m);
            QApplication::processEvents();
            faults << sidewaysScrolls(QStringLiteral("sizer in %1").arg(sizer->modeBox()->currentText()), column.get());
        }
    }
    {
        const std::unique_ptr<QScrollArea> column = inColumn(new TradePlanWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
        QApplication::processEvents();
        faults << sidewaysScrolls(QStringLiteral("plan"), column.get());
        if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
            column->grab().save(dir + QStringLiteral("/column-%1-plan.png").arg(QLatin1String(GetParam())));
    }
    EXPECT_TRUE(faults.isEmpty()) << GetParam() << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, RiskWindowsLanguages, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace quorvane
