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

namespace quorvane {
namespace {

const char* const kLanguages[] = {"en", "es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

const char* const kRiskWindows[] = {"trailStop",       "positionSizing", "bracketTemplate", "tradePlan",
                                    "optionsPayoff",   "greeksSlide",    "aggregateGreeks", "betaDelta",
                                    "concentrationRisk", "twapSlicer"};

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
    {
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
            // The sizer's figures read whole in its column in every mode: a result line wider
            // than the column hid the 5R target and the notional behind a sideways scroll.
            if (key == QLatin1String("positionSizing")) {
                QComboBox* mode = dock->findChild<QComboBox*>();
                ASSERT_NE(mode, nullptr);
                for (int m = 0; m < mode->count(); ++m) {
                    mode->setCurrentIndex(m);
                    QApplication::processEvents();
                    for (const QScrollArea* area : dock->findChildren<QScrollArea*>())
                        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
                            faults << QStringLiteral("%1 in %2: scrolls sideways (%3 of %4 px shown)")
                                          .arg(key, mode->currentText())
                                          .arg(area->viewport()->width())
                                          .arg(area->widget() ? area->widget()->width() : 0);
                }
                mode->setCurrentIndex(0);
                QApplication::processEvents();
            }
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
}

INSTANTIATE_TEST_SUITE_P(Languages, RiskWindowsLanguages, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace quorvane
