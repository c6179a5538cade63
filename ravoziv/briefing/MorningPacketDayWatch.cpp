// The morning packet's once-a-weekday opening; see MorningPacketDayWatch.h.
#include "briefing/MorningPacketDayWatch.h"

#include <DockAreaWidget.h>
#include <DockWidget.h>

#include <QPointer>
#include <QTimer>

#include "briefing/BriefingKit.h"
#include "briefing/MorningPacketWindow.h"
#include "core/DeskDay.h"
#include "core/Logging.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspacePresetApply.h"

namespace quorvane {

namespace {

constexpr char kDayWatchName[] = "quorvaneMorningPacketDayWatch";
// The least height the packet opens in: its title strip, column heads and a few rows.
constexpr int kPacketLeastHeight = 360;

} // namespace

MorningPacketDayWatch::MorningPacketDayWatch(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kDayWatchName));
}

MorningPacketDayWatch* MorningPacketDayWatch::of(const ShellHost& window) {
    return window.findChild<MorningPacketDayWatch*>(QLatin1String(kDayWatchName), Qt::FindDirectChildrenOnly);
}

MorningPacketDayWatch& MorningPacketDayWatch::ensure(ShellHost& window) {
    if (MorningPacketDayWatch* watch = of(window))
        return *watch;
    return *new MorningPacketDayWatch(window);
}

int64_t MorningPacketDayWatch::nowMs() const { return m_clock ? m_clock() : fixedOrWallNowMs(); }

void MorningPacketDayWatch::atRestore() {
    const int64_t now = nowMs();
    m_day = deskDateOf(now);
    surfaceIfDue(now);
}

void MorningPacketDayWatch::onTick() {
    const int64_t now = nowMs();
    const QDate today = deskDateOf(now);
    if (today == m_day)
        return;
    const bool forward = m_day.isValid() && today > m_day;
    m_day = today;
    // Only a new date counts: a start-up's tick leaves the opening to the restore, and a packet
    // the trader closed on a weekday stays closed until the next one. A clock set back over
    // midnight meets a day already had, whose packet was shown, not a new one.
    if (forward)
        surfaceIfDue(now);
}

void MorningPacketDayWatch::surfaceIfDue(int64_t now) {
    // Screenshot and self-test runs keep the desk they were asked to picture or check.
    // The opening desk is a new trader's desk: the packet opens on it as on a restored one.
    if (briefing::screenshotRun() || inHarnessRun() || !MorningPacketWindow::shouldAutoOpenToday(now))
        return;
    ads::CDockWidget* dock = m_window.openPanel(QStringLiteral("morningPacket"));
    if (!dock)
        return;
    m_window.surfaceSingletonDock(dock, "morningPacket");
    // A restored desk leaves the packet what its row of the layout had: often a strip in which
    // its column heads are cut and it scrolls. Once laid out it is given over half its column,
    // enough for the heads and the first rows.
    QTimer::singleShot(0, dock, [guard = QPointer<ads::CDockWidget>(dock)] {
        if (!guard || guard->isFloating() || !guard->dockAreaWidget())
            return;
        if (guard->dockAreaWidget()->height() < kPacketLeastHeight)
            workspace::setBottomRailHeight(guard, 0.55);
    });
    MorningPacketWindow::markShownToday(now);
    logFormatted(LogLevel::Info, "Morning packet: opened for {}", deskDateOf(now).toString(Qt::ISODate).toStdString());
}

} // namespace quorvane
