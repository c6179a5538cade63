// The ladder's right click: a stop order at once on an armed ladder when the click lands on
// the far side of the inside market, otherwise the settings menu that reaches every view
// option without a chip of its own. Every choice that is a setting is written as it is made.
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>

#include <memory>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/PriceText.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "render/gpu/GpuProbe.h"

namespace quorvane {

namespace {

// Turns a right click into either a stop order or a menu built afresh for the point clicked.
// contextMenuEvent tries tryRightClickStop first and opens the menu from buildSettingsMenu only
// when that returns false, so one click never gives both. The check marks are read from the
// window's state while the menu is built, and the choices act through the window's setters or
// through lambdas that change the state, store it and ask for a repaint. The tables below hold the
// choices offered; for two of them the index itself is the stored value.
constexpr int kDomMenuTickGroups[] = {1, 2, 4, 8};
constexpr int kDomMenuFpTfOpts[] = {1, 3, 5};
constexpr double kDomMenuFpBrickOpts[] = {1.0, 2.0, 4.0};

struct DomSizePctRow {
    int pct;
    const char* text;
};
constexpr DomSizePctRow kDomMenuSizePct[] = {{80, QT_TR_NOOP("Top 20% of resting sizes")},
                                             {85, QT_TR_NOOP("Top 15%")},
                                             {90, QT_TR_NOOP("Top 10% (default)")},
                                             {95, QT_TR_NOOP("Top 5%")}};
// Position is meaning: the index is stored under dom/rtape/style and passed to setReconTapeStyle,
// so reordering would change what saved settings select. The menu loop is fixed at three entries.
constexpr const char* kDomMenuTapeStyles[] = {QT_TR_NOOP("Phosphor etch"), QT_TR_NOOP("Blocks (reference)"),
                                              QT_TR_NOOP("Comet streaks")};
// Stored by index as well, with its loop fixed at four entries; a placement inserted in the middle
// would shift saved choices.
constexpr const char* kDomMenuStatsPlacements[] = {QT_TR_NOOP("Off"), QT_TR_NOOP("Left panel (bordered)"),
                                                   QT_TR_NOOP("Top strip"), QT_TR_NOOP("Bottom strip")};

// Callers connect to triggered, which setChecked does not emit, so building the menu applies no
// setting.
QAction* domCheck(QMenu* menu, const QString& text, bool checked) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

} // namespace

QString DomV2Window::alertPriceText(double price) const {
    // The fallback of 0.25 matters only to the 32nds form; the decimal form takes its digits from
    // priceDecimals().
    const double tick = m_d->rowWin.baseTick > 0 ? m_d->rowWin.baseTick : 0.25;
    if (priceStyleForSymbol(m_d->symbol) == 1)
        return priceStr32nds(price, tick);
    return numtext::number(price, 'f', m_d->priceDecimals());
}

bool DomV2Window::tryRightClickStop(const QPointF& pos) {
    if (!m_d->ticket.uiEnabled() || !m_d->ticket.armed() || m_d->ticket.lockedOut() || !m_d->market.hasBook ||
        !(m_d->rowWin.rowHeight > 0) || !m_d->surface.has() || m_d->surface.width() != width() ||
        m_d->surface.height() != height() - 24)
        return false;
    const bool inBid = hitRect(Hit::BidColumn).contains(pos);
    const bool inAsk = hitRect(Hit::AskColumn).contains(pos);
    if (!inBid && !inAsk)
        return false;
    // 0 is a row without a price (a share's row below zero is one too).
    const double p = shownPriceAtY(pos.y());
    if (p == 0)
        return false;
    bool buy = false;
    if (inBid && m_d->market.bestAsk != 0 && p > m_d->market.bestAsk)
        buy = true;
    else if (!(inAsk && m_d->market.bestBid != 0 && p < m_d->market.bestBid))
        return false;
    flash(p, buy);
    requestOrder(OrderRequest::Stop, buy, p);
    update();
    return true;
}

QMenu* DomV2Window::buildSettingsMenu(const QPointF& pos, QWidget* parent) {
    auto* menu = new QMenu(parent);

    double rowPrice = 0.0;
    // Taken once here and captured by value: the rows can move while the menu is open, but the
    // alert keeps the price that was clicked.
    if (m_d->market.hasBook && m_d->rowWin.rowHeight > 0)
        rowPrice = shownPriceAtY(pos.y());
    if (rowPrice != 0) {
        QAction* alert = menu->addAction(tr_("Alert at %1").arg(alertPriceText(rowPrice)));
        // The window's routing hands the request to the price alerts.
        connect(alert, &QAction::triggered, this, [this, rowPrice] {
            // The reference is read when the entry is chosen, not when the menu opens. The flag
            // sent is true when the bid, or the mid without a bid, is at or below the alert price
            // at that moment.
            const double ref = m_d->market.bestBid != 0 ? m_d->market.bestBid : m_d->market.bookMid;
            emit alertAtPriceRequested(m_d->symbol, rowPrice, ref <= rowPrice);
        });
    }
    // What the column under the pointer offers for itself.
    if (const LadderColumn* column = columnAt(pos))
        for (const LadderColumnMenuEntry& entry : column->menuEntries())
            connect(menu->addAction(entry.text), &QAction::triggered, this, entry.action);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Columns\u2026")), &QAction::triggered, this,
            [this] { openColumnEditor(); });
    connect(menu->addAction(QStringLiteral("Iceberg / stop-run detection\u2026")), &QAction::triggered, this,
            [this] { openFlowDetectorEditor(); });

    QMenu* group = menu->addMenu(tr_("Group rows"));
    for (int g : kDomMenuTickGroups) {
        const QString text = g == 1 ? tr_("Native (1 tick)") : trCountArg("Native (1 tick)", "%1 ticks", g);
        connect(domCheck(group, text, m_d->rowWin.tickGroup == g), &QAction::triggered, this,
                [this, g] { setTickGroup(g); });
    }

    QMenu* fp = menu->addMenu(tr_("Footprint bars"));
    for (int tf : kDomMenuFpTfOpts) {
        const QString text = tf == 1 ? tr_("1 minute") : trCountArg("1 minute", "%1 minutes", tf);
        // A minute entry is ticked only with no brick size in force, so minute and Renko entries
        // are never ticked together.
        connect(domCheck(fp, text, m_d->footprintPanel.brick() <= 0 && m_d->footprintPanel.minutes() == tf),
                &QAction::triggered, this, [this, tf] { setFootprintTimeframe(tf); });
    }
    fp->addSeparator();
    for (double brick : kDomMenuFpBrickOpts) {
        const QString text =
            trCountArg("Renko, 1 point bricks", "Renko, %1 point bricks", qint64(brick), QString::number(brick, 'g'));
        connect(domCheck(fp, text, m_d->footprintPanel.brick() == brick), &QAction::triggered, this,
                [this, brick] { setFootprintBrick(brick); });
    }

    QMenu* size = menu->addMenu(tr_("Size emphasis"));
    for (const DomSizePctRow& row : kDomMenuSizePct) {
        const int pct = row.pct;
        connect(domCheck(size, tr_(row.text), m_d->book.sizePercentile() == pct), &QAction::triggered, this,
                [this, pct] { setSizePercentile(pct); });
    }

    QMenu* feel = menu->addMenu(tr_("Feel (experimental)"));
    connect(domCheck(feel, tr_("Tape-paced fade (trades, not seconds)"), m_d->prints.pacedFade()), &QAction::triggered,
            this, [this](bool on) {
                m_d->prints.setPacedFade(on);
                QSettings().setValue(QStringLiteral("dom/feel/tape_paced_fade"), on);
                m_d->pacing.needsRepaint = true;
                update();
            });
    QMenu* style = feel->addMenu(tr_("Reconstructed-tape style"));
    // The column may be absent, so the pointer is checked first; the styles stay listed but greyed
    // while it is not shown.
    const auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    style->setEnabled(recon && recon->shown());
    for (int i = 0; i < 3; ++i)
        connect(domCheck(style, tr_(kDomMenuTapeStyles[i]), reconTapeStyle() == i), &QAction::triggered, this,
                [this, i] {
                    setReconTapeStyle(i);
                    QSettings().setValue(QStringLiteral("dom/rtape/style"), i);
                });

    QMenu* stats = menu->addMenu(tr_("Session stats box"));
    for (int i = 0; i < 4; ++i)
        connect(domCheck(stats, tr_(kDomMenuStatsPlacements[i]), m_d->statsBox.placement() == i), &QAction::triggered,
                this, [this, i] {
                    m_d->statsBox.setPlacement(i);
                    QSettings().setValue(QStringLiteral("dom/stats_box/placement"), i);
                    m_d->pacing.needsRepaint = true;
                    update();
                });

    connect(domCheck(menu, tr_("Keep price centered (chip: CENTER)"), m_d->rowWin.keepCentered), &QAction::triggered,
            this, [this](bool on) {
                m_d->rowWin.keepCentered = on;
                QSettings().setValue(QStringLiteral("dom/keep_centered"), on);
                // Either choice turns following back on and discards the centre. With centred
                // false, rebuildLadderWindow and centreOnMarketForRowCount return at once until a
                // new centre is set.
                m_d->rowWin.followPrice = true;
                m_d->rowWin.centerPrice = 0.0;
                m_d->rowWin.centred = false;
                m_d->rowWin.layoutValid = false;
                update();
            });
    menu->addSeparator();

    connect(domCheck(menu, tr_("GPU render (beta)"), m_d->gpuActive), &QAction::triggered, this, [this](bool on) {
        QSettings s;
        s.setValue(QStringLiteral("render/dom_gpu"), on);
        // Asking for the GPU by hand clears the crash flag, which would otherwise turn
        // maybeStartGpuRender away. Both values are written before that call because it reads them
        // from the settings.
        if (on)
            s.setValue(QStringLiteral("render/dom_gpu_init_crashed"), false);
        s.sync();
        if (on)
            maybeStartGpuRender();
        else
            onGpuUnavailable();
        update();
    });
    QString render;
    // What runs now comes first. Otherwise a verdict of 1 with the crash flag set explains why an
    // available GPU is idle, and other verdicts show the probe's own line.
    if (m_d->gpuActive)
        render = tr_("GPU (this ladder)");
    else if (GpuProbe::cached().verdict == 1)
        render = QSettings().value(QStringLiteral("render/dom_gpu_init_crashed"), false).toBool()
                     ? tr_("CPU raster \u2014 GL init previously failed here")
                     : tr_("CPU raster \u2014 GPU available (enable above)");
    else
        render = GpuProbe::statusLine();
    menu->addAction(tr_("Render: %1").arg(render))->setEnabled(false);
    connect(menu->addAction(QStringLiteral("Re-test GPU now")), &QAction::triggered, this, [] {
        // Clears three stored crash flags, not just the ladder's, before the new probe. Nothing in
        // this handler switches the ladder to the GPU.
        QSettings s;
        s.setValue(QStringLiteral("render/dom_gpu_init_crashed"), false);
        s.setValue(QStringLiteral("render/gpu_init_crashed"), false);
        s.setValue(QStringLiteral("render/worldmap_gpu_init_crashed"), false);
        s.sync();
        GpuProbe::resetAndReprobe();
    });

    QMenu* delta = menu->addMenu(tr_("Delta profile"));
    const bool haveRef = m_d->market.bookMid != 0 || m_d->market.bestBid != 0;
    connect(delta->addAction(QStringLiteral("Reset all prices")), &QAction::triggered, this,
            [this] { applyDeltaReset(DeltaResetAll); });
    QAction* above = delta->addAction(QStringLiteral("Reset above the last price"));
    above->setEnabled(haveRef);
    connect(above, &QAction::triggered, this, [this] { applyDeltaReset(DeltaResetAbove); });
    QAction* below = delta->addAction(QStringLiteral("Reset below the last price"));
    below->setEnabled(haveRef);
    connect(below, &QAction::triggered, this, [this] { applyDeltaReset(DeltaResetBelow); });
    connect(domCheck(delta, tr_("Whole session"), !m_d->session.deltaBaselineActive()), &QAction::triggered, this,
            [this] { applyDeltaReset(DeltaResetSession); });
    return menu;
}

void DomV2Window::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    if (tryRightClickStop(e->pos()))
        return;
    // The window is the parent, yet this pointer owns the menu: exec blocks until the menu closes,
    // and it is then freed instead of piling up as a child of the window.
    std::unique_ptr<QMenu> menu(buildSettingsMenu(e->pos(), this));
    menu->exec(e->globalPos());
}

} // namespace quorvane
