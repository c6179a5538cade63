// The marquee toolbar along the top of the window: mnemonic command line, scrolling index
// strip and the global timeframe box.
#include "shell/MainShellWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QToolBar>

#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/TimeframeBus.h"

namespace quorvane {

void MainShellWindow::buildIndexMarquee() {
    auto* bar = new QToolBar(tr_("Index Marquee"), this);
    bar->setObjectName(QStringLiteral("index-marquee-toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(1, 1));
    // The strip's items stand 4 px apart, as every toolbar of the application's sheet: the
    // strip's own rule once said 6 px, which a window built under the sheet never showed.
    bar->setStyleSheet(QStringLiteral(
        "QToolBar { background:#020202; border:0px; border-bottom:1px solid #1a1a1e; padding:0px; spacing:4px; }"));

    const auto& steps = m_core->tables().marquee;
    steps.callRange(MarqueeStep::CommandLine, MarqueeStep::VolatilityFetcher, *this, bar);

    auto* caption = new QLabel(QStringLiteral("  TF "), bar);
    caption->setStyleSheet(QStringLiteral("color:#a0a5aa; font-weight:600; letter-spacing:1px;"));
    bar->addWidget(caption);

    auto* box = new QComboBox(bar);
    box->setObjectName(QStringLiteral("global-timeframe-box"));
    box->addItems({QStringLiteral("1m"), QStringLiteral("5m"), QStringLiteral("15m"), QStringLiteral("30m"),
                   QStringLiteral("1h"), QStringLiteral("4h"), QStringLiteral("1D"), QStringLiteral("1W")});
    if (TimeframeBus* bus = timeframeBus())
        box->setCurrentText(bus->timeframe());
    box->setStyleSheet(QStringLiteral(
        "QComboBox { background:#14141a; color:#f0f0f0; border:1px solid #2a2a32; padding:2px 8px; margin-right:8px; "
        "min-width:46px; } QComboBox:focus, QComboBox:on { border-color:#ff6b35; } QComboBox::drop-down { border:0px; "
        "width:14px; } QComboBox QAbstractItemView { background:#0a0a0c; color:#f0f0f0; border:1px solid #2a2a32; "
        "selection-background-color:#ff6b35; selection-color:#0a0c10; }"));
    // Choosing an item sets the global timeframe; the box does not follow later bus changes.
    if (TimeframeBus* bus = timeframeBus())
        connect(box, &QComboBox::currentTextChanged, bus, &TimeframeBus::setTimeframe);
    bar->addWidget(box);

    addToolBar(Qt::TopToolBarArea, bar);
    steps.callRange(MarqueeStep::VolatilityFetcher, MarqueeStep::Count, *this, bar);
}

} // namespace quorvane
