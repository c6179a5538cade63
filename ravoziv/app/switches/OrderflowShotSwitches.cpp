// The order-flow render switches. Both feed the window through the snapshot store before it
// exists, so its own build finds the fixture without any network, keep their settings in a
// temporary folder, and report every picture's outcome on one line. A picture that cannot be
// written, or a burst of prints that changed nothing on screen, fails the run: a render check
// that always passes checks nothing.
#include "app/switches/OrderflowShotSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "data/SnapshotStore.h"
#include "orderflow/flowkit/TpoFixture.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointingDevice>

#include <cstdio>
#include <memory>

namespace quorvane::switches {
namespace {

// Turns environment options into a chart payload, a window size and a hover point, then drives a
// real window through painting, prints and grabs, and reduces the picture results to an exit code.
// Both runs enter the harness first, ingest the payload under ES and "tpo", and only then build
// the window and pump events. The TPO run sends its prints ahead of its main picture and adds a
// second window that has no data. The footprint run pictures the window on both sides of a burst
// and counts the pixels that changed.
QByteArray orderflowShotJson(const char* option) {
    const QString path = qEnvironmentVariable(option);
    if (!path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // An empty file counts as no payload, so an unset option, a path that does not open
            // and an empty file all end at the built fixture.
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    return buildTpoFixtureJson();
}

QSize orderflowShotSize(const char* option, QSize fallback) {
    if (!qEnvironmentVariableIsSet(option))
        return fallback;
    const QStringList parts = qEnvironmentVariable(option).split(QLatin1Char('x'));
    // Exactly two parts around a lower-case x are wanted: "1400x900" gives 1400 by 900, while
    // "1400" or "1400X900" stays one part and takes the fallback.
    if (parts.size() != 2)
        return fallback;
    return QSize(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
}

// Returns false and leaves `at` untouched unless the value has exactly two parts around a comma.
// An unset option reads as an empty string, which splits into one part, so it needs no test of its
// own.
bool orderflowShotPoint(const char* option, QPoint& at) {
    const QStringList parts = qEnvironmentVariable(option).split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    at = QPoint(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
    return true;
}

// One pass handles what is pending at that moment; work that queues more work, such as a layout
// followed by a repaint, needs further passes.
void orderflowShotPump(int times) {
    for (int i = 0; i < times; ++i)
        QApplication::processEvents();
}

// Delivered synchronously to `w` itself, with no search for a child under the point. The same
// point serves as local and global position.
void orderflowShotMove(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier,
                     QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &move);
}

QImage orderflowGrab(QWidget* w) { return w->grab().toImage(); }

const char* orderflowOutcome(bool saved) { return saved ? "saved" : "FAILED"; }

} // namespace

QString orderflowShotPath(const QString& path, const QString& marker, bool bare) {
    // With "_hover", "a.png" gives "a_hover.png"; "a" gives "a_hover" when bare, else
    // "a_hover.png". The test is case-sensitive, so "a.PNG" counts as having no ending.
    if (path.endsWith(QLatin1String(".png")))
        return path.left(path.size() - 4) + marker + QLatin1String(".png");
    return bare ? path + marker : path + marker + QLatin1String(".png");
}

int runTpoShot(const SelfTestRun& run) {
    // The result is kept in a named local so that it lives until the run returns; dropped, it
    // would be destroyed at the end of this statement.
    const auto store = enterHarnessRun(run.app, QStringLiteral("tposhot"), HarnessIsolation::TemporarySettings);
    const QString path = run.value;
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"),
                                              orderflowShotJson("QUORVANE_TPOSHOT_JSON"));
    const QSize size = orderflowShotSize("QUORVANE_TPOSHOT_SIZE", QSize(1100, 720));
    // Shared by the filled and the empty window. Polling is off and the size is set before the
    // symbol and the first show.
    const auto make = [&](const QString& symbol) {
        auto w = std::make_unique<TpoV2Window>(nullptr);
        w->setLivePollEnabled(false);
        w->resize(size);
        w->setSymbol(symbol);
        w->show();
        return w;
    };

    auto win = make(QStringLiteral("ES"));
    orderflowShotPump(20);
    if (qEnvironmentVariable("QUORVANE_TPOSHOT_NOINJECT") != QLatin1String("1")) {
        // The sizes mix whole numbers with fractions below one, 5046.50 trades 0.3 on both sides,
        // and nothing trades between 5046.75 and 5048.25.
        const struct {
            double price, size;
            bool buy;
        } prints[] = {{5046.00, 5, true},    {5046.25, 3, true},   {5046.50, 0.3, true},
                      {5046.50, 0.3, false}, {5046.75, 0.3, true}, {5048.25, 0.4, true}};
        for (const auto& p : prints)
            win->setLastTrade(QStringLiteral("ES"), p.price, p.size, p.buy);
    }
    orderflowShotPump(6);
    const bool mainSaved = orderflowGrab(win.get()).save(path);
    QPoint at;
    if (orderflowShotPoint("QUORVANE_TPOSHOT_HOVER", at)) {
        orderflowShotMove(win.get(), at);
        orderflowShotPump(6);
        orderflowGrab(win.get()).save(orderflowShotPath(path, QStringLiteral("_hover"), true));
    }

    // This run ingests nothing for this symbol, so the picture shows a window without data.
    auto empty = make(QStringLiteral("ZZNODATA"));
    orderflowShotPump(10);
    const QString loadingPath = orderflowShotPath(path, QStringLiteral("_loading"));
    const bool loadingSaved = orderflowGrab(empty.get()).save(loadingPath);

    std::fprintf(stderr, "tposhot: %s -> %s; %s -> %s\n", orderflowOutcome(mainSaved), path.toUtf8().constData(),
                 orderflowOutcome(loadingSaved), loadingPath.toUtf8().constData());
    std::fflush(stderr);
    return mainSaved && loadingSaved ? 0 : 1;
}

int runFpShot(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("fpshot"), HarnessIsolation::TemporarySettings);
    const QString path = run.value;
    SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"),
                                              orderflowShotJson("QUORVANE_FPSHOT_JSON"));
    auto win = std::make_unique<FootprintV2Window>(nullptr);
    win->setLivePollEnabled(false);
    win->resize(orderflowShotSize("QUORVANE_FPSHOT_SIZE", QSize(1400, 900)));
    win->setSymbol(QStringLiteral("ES"));
    if (qEnvironmentVariableIsSet("QUORVANE_FPSHOT_CELLVIEW")) {
        // 1 is delta and 2 is total; any other value, text that is no number included (it reads as
        // 0), is bid/ask.
        const int v = qEnvironmentVariable("QUORVANE_FPSHOT_CELLVIEW").toInt();
        win->setCellView(v == 1   ? FootprintV2Window::CellView::Delta
                         : v == 2 ? FootprintV2Window::CellView::Total
                                  : FootprintV2Window::CellView::BidAsk);
    }
    if (qEnvironmentVariableIsSet("QUORVANE_FPSHOT_BARS"))
        win->setVisibleBars(qEnvironmentVariable("QUORVANE_FPSHOT_BARS").toInt());
    win->show();
    orderflowShotPump(20);
    const QImage before = orderflowGrab(win.get());
    const bool beforeSaved = before.save(path);

    // 7 and 31 share no factor, so any 31 prints in a row touch each quarter-point level from 5039
    // to 5046.50 once. Sizes run from 2 to 6 and each third print has a false side flag: i = 9
    // gives 63 % 31 = 1, so 5039.25, size 6, false.
    for (int i = 0; i < 80; ++i)
        win->setLastTrade(QStringLiteral("ES"), 5039 + 0.25 * ((7 * i) % 31), (i % 5) + 2, i % 3 != 0);
    win->setLastTrade(QStringLiteral("ES"), 5046.5, 4, true);
    // No pump is needed after the burst, because a grab paints the window itself instead of
    // waiting for a posted repaint.
    const QImage after = orderflowGrab(win.get());
    const QString afterPath = orderflowShotPath(path, QStringLiteral("_after"));
    const bool afterSaved = after.save(afterPath);
    QPoint at;
    if (orderflowShotPoint("QUORVANE_FPSHOT_HOVER", at)) {
        orderflowShotMove(win.get(), at);
        orderflowGrab(win.get()).save(orderflowShotPath(path, QStringLiteral("_hover"), true));
    }

    long long diff = 0;
    // Pictures of different sizes leave the count at 0, which fails the run just as an unchanged
    // picture does.
    if (before.size() == after.size()) {
        // One common 32-bit format makes each pixel a single quint32, so rows compare by value.
        const QImage a = before.convertToFormat(QImage::Format_ARGB32);
        const QImage b = after.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < a.height(); ++y) {
            const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
            const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                diff += ra[x] != rb[x] ? 1 : 0;
        }
    }
    std::fprintf(stderr, "fpshot: %s -> %s; %s -> %s; diffPixels=%lld\n", orderflowOutcome(beforeSaved),
                 path.toUtf8().constData(), orderflowOutcome(afterSaved), afterPath.toUtf8().constData(), diff);
    std::fflush(stderr);
    return beforeSaved && afterSaved && diff > 0 ? 0 : 1;
}

} // namespace quorvane::switches
