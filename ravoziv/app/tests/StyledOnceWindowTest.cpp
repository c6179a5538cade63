// The window is built under the plain style and styled by the application's sheet once, before it
// shows. What measures a widget while the window is built (the status bar's captions beside the
// lamps, the watchlist's columns, the docks' splitters) must come out as in a window styled all
// along.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Deadlines.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "app/Subsystems.h"
#include "briefing/MorningPacketWindow.h"
#include "chart/ChartCanvasV3.h"
#include "core/Translation.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/StyleSheetHold.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {
namespace {

// What a start shows: every widget of the menu bar, the index strip, the desk and the status bar
// with its place, size, room and face, the sections of every table header, and the desk as
// painted (the status bar's clock ticks between two starts).
struct Shown {
    QStringList widgets;
    QStringList status;      // the status bar's widgets with their places
    QStringList statusRoom;  // the same without places: what a caption keeps whatever its text
    QStringList statusTexts; // the bar's texts, which the clock and the session move between starts
    QImage desk;
};

QString placeOf(QWidget* w, QWidget* window) {
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    const QMargins m = w->contentsMargins();
    QString line = QStringLiteral("%1 '%2' %3,%4 %5x%6 room %7,%8 font %9")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(m.left())
                       .arg(m.right())
                       .arg(w->font().key());
    if (auto* header = qobject_cast<QHeaderView*>(w)) {
        line += QStringLiteral(" sections");
        for (int i = 0; i < header->count(); ++i)
            line += QLatin1Char(' ') + QString::number(header->sectionSize(i));
    }
    return line;
}

// A widget's kind, room and face, without its place.
QString roomOf(QWidget* w) {
    const QMargins m = w->contentsMargins();
    return QStringLiteral("%1 '%2' room %3,%4 font %5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(m.left())
        .arg(m.right())
        .arg(w->font().key());
}

void addShown(QStringList& lines, QWidget* root, QWidget* window) {
    if (!root)
        return;
    lines << placeOf(root, window);
    // The message laid over the bar while it shows is placed on a later turn and goes with the
    // message; the bar's own widgets say where it starts.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->objectName() != QLatin1String("statusMessageOverlay"))
            lines << placeOf(w, window);
}

// Whether every ladder and chart in sight has its frame at its size: one resized again within
// 200 ms of the last stretches its old frame until its deferred resize applies 90 ms later, so a
// start whose sizing passes came close together shows a squeezed ladder for a moment.
bool canvasesAtTheirSize(QWidget* window) {
    const auto settled = [](const auto* canvas) { return !canvas->isVisible() || canvas->resizeSettled(); };
    const QList<LadderWidget*> ladders = window->findChildren<LadderWidget*>();
    const QList<ChartCanvasV3*> charts = window->findChildren<ChartCanvasV3*>();
    return std::all_of(ladders.cbegin(), ladders.cend(), settled) &&
           std::all_of(charts.cbegin(), charts.cend(), settled);
}

// A new trader's first start in a world of its own, up to the opening desk's last layout pass,
// its canvases at their sizes, and the status bar's first one-second tick. With packetShownToday
// the trader has seen the morning packet today already, so it does not open by itself.
Shown firstStart(const QString& language, bool holdWhileBuilding, bool packetShownToday) {
    Shown shown;
    testkit::TerminalWorld world;
    EXPECT_TRUE(world.start());
    if (packetShownToday)
        MorningPacketWindow::markShownToday();
    setCurrentLocale(language);
    StyleSheetHold::setHoldingWhileBuilding(holdWhileBuilding);
    AppCore core(&world.engine, &world.dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
    StyleSheetHold::setHoldingWhileBuilding(true);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* phase = window->statusBar()->findChild<QLabel*>(QStringLiteral("sessionPhase"));
    EXPECT_NE(phase, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const WorkspaceSession* session = WorkspaceSession::find(*window);
            return (!session || session->proportionPassesArmed == 0) && phase && !phase->styleSheet().isEmpty() &&
                   canvasesAtTheirSize(window.get());
        },
        testkit::kMustHappenMs));
    QApplication::processEvents();
    addShown(shown.widgets, window->menuBar(), window.get());
    addShown(shown.widgets, window->findChild<QWidget*>(QStringLiteral("index-marquee-toolbar")), window.get());
    addShown(shown.widgets, window->centralWidget(), window.get());
    addShown(shown.status, window->statusBar(), window.get());
    for (QWidget* w : window->statusBar()->findChildren<QWidget*>())
        if (w->isVisibleTo(window.get()) && w->objectName() != QLatin1String("statusMessageOverlay")) {
            shown.statusRoom << roomOf(w);
            if (auto* label = qobject_cast<QLabel*>(w))
                shown.statusTexts << label->text();
        }
    shown.desk = window->centralWidget()->grab().toImage();
    if (const char* dir = std::getenv("QUORVANE_TEST_PNG_DIR"))
        window->grab().save(QStringLiteral("%1/styled-once-%2-%3.png")
                                .arg(QString::fromLocal8Bit(dir), language,
                                     holdWhileBuilding ? QStringLiteral("held") : QStringLiteral("plain")));
    return shown;
}

QStringList differences(const QStringList& held, const QStringList& plain) {
    QStringList lines;
    for (qsizetype i = 0; i < std::max(held.size(), plain.size()); ++i) {
        const QString a = i < held.size() ? held[i] : QStringLiteral("(none)");
        const QString b = i < plain.size() ? plain[i] : QStringLiteral("(none)");
        if (a != b)
            lines << QStringLiteral("held:  %1\nplain: %2").arg(a, b);
    }
    return lines;
}

// Pixels that differ by more than a shade: a widget placed or sized otherwise moves text and edges
// by the full contrast between ink and ground. (Under a loaded machine the chart's "awaiting tick
// data" placeholder was seen up to 32 levels brighter in one start than in the other, the same
// glyphs in the same place.)
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int shade =
                std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                          std::abs(qBlue(p[col]) - qBlue(q[col]))});
            differing += shade > 48;
        }
    }
    return differing;
}

class StyledOnceStarts : public ::testing::Test {
protected:
    void TearDown() override { setCurrentLocale(QStringLiteral("en")); }
    // The faces and style a trader's terminal starts with, its sheet among them.
    testkit::TraderLook look;
};

class StyledOnceWindowTest : public StyledOnceStarts, public ::testing::WithParamInterface<const char*> {};

// A start held while building against one styled all along: widgets placed alike, the status
// bar's captions with their room, and the desk painted alike.
void expectStartsAlike(const QString& language, bool packetShownToday) {
    // The first window of a process starts things once for the process (the engine's first
    // heartbeat, the shared caches): the two compared starts both come after it.
    firstStart(language, true, packetShownToday);
    const Shown plain = firstStart(language, false, packetShownToday);
    const Shown held = firstStart(language, true, packetShownToday);
    ASSERT_FALSE(plain.widgets.isEmpty());
    QStringList moved = differences(held.widgets, plain.widgets);
    // A clock second or a session step between the two starts changes a readout's text and so
    // the places beside it; the captions must still keep their room and face.
    moved << (held.statusTexts == plain.statusTexts ? differences(held.status, plain.status)
                                                    : differences(held.statusRoom, plain.statusRoom));
    EXPECT_TRUE(moved.isEmpty()) << moved.size() << " widgets differ:\n"
                                 << moved.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(held.desk.isNull());
    EXPECT_EQ(differingPixels(held.desk, plain.desk), 0) << "the desk as painted";
}

// The status bar's captions keep their room beside the lamps, the index strip its spacing, the
// watchlist's columns fit their styled texts and the voice dock opens at its share of its column,
// in a left-to-right and a right-to-left language and one with wide glyphs.
TEST_P(StyledOnceWindowTest, AFirstStartShowsWhatAWindowStyledAllAlongShows) {
    expectStartsAlike(QString::fromLatin1(GetParam()), false);
}

// A trader who has seen the morning packet today starts without it, as every start on a
// Saturday or Sunday does: nothing docks into the right column after the desk is placed, and its
// tabs show as the focus left them, lit only in the focused area, on any day of the week.
TEST_F(StyledOnceStarts, WithTheMorningPacketSeenTodayTheDeskShowsWhatAWindowStyledAllAlongShows) {
    expectStartsAlike(QStringLiteral("en"), true);
}

INSTANTIATE_TEST_SUITE_P(Languages, StyledOnceWindowTest, ::testing::Values("en", "ar", "ja"));

} // namespace
} // namespace quorvane
