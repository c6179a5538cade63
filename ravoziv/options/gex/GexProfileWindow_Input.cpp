// The gamma profile panel under the mouse and keyboard: the buttons the last paint laid out,
// the scrub and pan drags, wheel zoom, the keys A, L and V, the context menu, glossary tips and
// the hover readout, which is drawn over the cached picture without repainting it.
#include "options/gex/GexProfileWindow.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/dense.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvane {
namespace {

// One flag for the whole process, so every panel shares it. It starts false, and
// toggleAlertsArmed() refuses to arm until setGammaAlertsAvailable(true) has been called.
bool gAlertsAvailable = false;

// The View menu in the order of the cycle.
const int kViews[] = {0, 1, 4, 6, 7, 8, 2, 3, 5};

// Indexed by a level's kind, 0 to 8, in the same order as the keys in jargonKeyForLevel(). Reorder
// or extend both together, along with the bound checked in paintHoverReadout().
const char* const kLevelKindNames[] = {"Call Wall",  "Put Wall",   "Gamma Flip", "Max Pain", "Vol Trigger",
                                       "Exp Move +", "Exp Move -", "Vanna",      "Charm"};

// Changes size and weight but keeps the painter's current family. The font stays set on the
// painter afterwards, so callers switch back themselves before measuring or drawing in another
// weight.
void gexInputFont(QPainter& p, double points, int weight) {
    QFont f = p.font();
    f.setPointSizeF(points);
    f.setWeight(static_cast<QFont::Weight>(weight));
    p.setFont(f);
}

} // namespace

// Returns an empty string for an unknown key, which mouseMoveEvent() takes to mean there is no tip
// to show.
QString jargonTip(const QString& key) {
    // Built once, on the first call. It holds the English text, and translation happens on each
    // lookup, so the table itself never depends on the current language.
    static const QHash<QString, QString> kTips = [] {
        QHash<QString, QString> h;
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        // Kept in English here and translated as shown, so the text collector lists them.
        const auto jargonText = [](const char* s) { return QString::fromUtf8(s); };
        h.insert(u("CALL"),
                 jargonText("Call wall \u2014 the strike with the largest net call gamma. Dealers hedging here tend "
                            "to dampen moves into it; often read as near-term resistance."));
        h.insert(u("PUT"),
                 jargonText("Put wall \u2014 the strike with the largest net put gamma. Dealer hedging concentrates "
                            "here; often read as near-term support."));
        h.insert(u("0\u0393"),
                 jargonText("Gamma flip \u2014 the level where net dealer gamma crosses zero. Above it hedging "
                            "tends to dampen moves; below it hedging tends to amplify them."));
        h.insert(u("MP"),
                 jargonText("Max pain \u2014 the expiry price where the most option value expires worthless, from "
                            "open interest."));
        h.insert(u("VT"),
                 jargonText("Vol trigger \u2014 the level where dealer hedging flips between vol-suppressing and "
                            "vol-amplifying."));
        h.insert(u("EM+"), jargonText("Expected-move high \u2014 the top of the options-implied range for this expiry "
                                      "(straddle-derived)."));
        // The key is spelled with U+2212, the minus sign, not an ASCII hyphen. jargonKeyForLevel()
        // uses the same character, and a hyphen here would make the lookup miss.
        h.insert(u("EM\u2212"),
                 jargonText("Expected-move low \u2014 the bottom of the options-implied range for this expiry."));
        h.insert(u("VAN"),
                 jargonText("Vanna level \u2014 where dealer deltas are most sensitive to implied-vol changes; a vol "
                            "move can force hedging flows around it."));
        h.insert(u("CHM"),
                 jargonText("Charm level \u2014 where dealer deltas are most sensitive to time decay; hedge flows "
                            "concentrate here as expiry approaches."));
        h.insert(u("0DTE"),
                 jargonText("Zero days to expiration \u2014 options expiring today; their gamma dominates intraday "
                            "dealer hedging."));
        h.insert(u("GEX"),
                 jargonText("Gamma exposure \u2014 the aggregate gamma dealers carry from options positioning, by "
                            "strike."));
        h.insert(u("OI"), jargonText("Open interest \u2014 the number of option contracts outstanding at a strike."));
        return h;
    }();
    const QString english = kTips.value(key);
    return english.isEmpty() ? english : tr_(english);
}

// Turns a level kind into a key for jargonTip(): kind 2 gives "0Γ", while -1 or 9 gives an empty
// string, for which there is no tip.
QString jargonKeyForLevel(int kind) {
    static const char* const kKeys[] = {"CALL", "PUT", "0\u0393", "MP", "VT", "EM+", "EM\u2212", "VAN", "CHM"};
    return kind >= 0 && kind < int(std::size(kKeys)) ? QString::fromUtf8(kKeys[kind]) : QString();
}

void GexProfileWindow::setGammaAlertsAvailable(bool available) { gAlertsAvailable = available; }
bool GexProfileWindow::gammaAlertsAvailable() { return gAlertsAvailable; }

// For changes to the picture itself. Hover changes call update() alone, which leaves the cached
// picture valid and redraws just the readout over it.
void GexProfileWindow::repaintContent() {
    markContentDirty();
    update();
}

// Clears m_zoomed as well as the numbers, since that flag is what enables the reset button and the
// "Reset view" menu entry.
void GexProfileWindow::resetZoom() {
    m_zoom = 1;
    m_pan = 0;
    m_zoomed = false;
    repaintContent();
}

// Shared by the alerts button, the A key and the context menu, so the availability check here
// covers all three.
void GexProfileWindow::toggleAlertsArmed() {
    if (!gAlertsAvailable) {
        // Nothing would evaluate an armed gamma alert yet: arm nothing and say so.
        m_lastNotice = tr_("Alerts are not available yet");
        // QMainWindow creates a status bar on demand, so the tooltip branch serves a panel whose
        // top-level window is not a QMainWindow. A hidden panel just keeps the text in
        // m_lastNotice.
        if (auto* mw = qobject_cast<QMainWindow*>(window()); mw && mw->statusBar())
            mw->statusBar()->showMessage(m_lastNotice, 4000);
        else if (isVisible())
            QToolTip::showText(mapToGlobal(rect().center()), m_lastNotice, this);
        return;
    }
    m_alertsArmed = !m_alertsArmed;
    // Emitted after the flip, so listeners receive the new state.
    emit gammaAlertsToggled(m_symbol, m_alertsArmed);
    repaintContent();
}

// Hit tests run in order and the first match wins. The plot comes last, so a control laid over it
// gets the click before a pan can start. A press that matches nothing goes to the base class.
void GexProfileWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return PerfPanel::mousePressEvent(event);
    const QPoint pt = event->position().toPoint();
    // The size check skips a chip that has not been laid out and so has no area to hit.
    if (m_symbolChipRect.width() > 0 && m_symbolChipRect.height() > 0 && m_symbolChipRect.contains(pt)) {
        showSymbolMenu(mapToGlobal(QPoint(int(m_symbolChipRect.left()), int(m_symbolChipRect.bottom()) + 2)));
        return;
    }
    // Of the two lens buttons, just the one for the state not in force reacts. A press on the
    // other falls through to the later tests, so it cannot toggle the lens off by accident.
    if (!m_zeroDteLens && m_lensZeroDteRect.contains(pt)) {
        toggleZeroDteLens();
        return;
    }
    if (m_zeroDteLens && m_lensAllRect.contains(pt)) {
        toggleZeroDteLens();
        return;
    }
    for (int v : {0, 1, 4, 2, 3, 5})
        if (v != m_view && m_viewButtonRects[v].contains(pt)) {
            setView(v);
            return;
        }
    if (m_zoomed && m_zoomResetRect.contains(pt))
        return resetZoom();
    if (m_alertsButtonRect.contains(pt))
        return toggleAlertsArmed();
    if (m_zoomInRect.contains(pt) || m_zoomOutRect.contains(pt)) {
        // A smaller m_zoom means a closer view: from 1, zooming in gives about 0.77 and zooming
        // out gives 1.3. The limits 0.1 and 20 match those in wheelEvent(). The pan is left alone,
        // unlike with the wheel.
        m_zoom = std::clamp(m_zoom * (m_zoomInRect.contains(pt) ? 1 / 1.3 : 1.3), 0.1, 20.0);
        m_zoomed = true;
        return repaintContent();
    }
    for (int i = 0; i < 2; ++i)
        if (m_quickSymbolRects[i].contains(pt)) {
            const QString quick = i == 0 ? QStringLiteral("ES") : QStringLiteral("NQ");
            // A press on the symbol already shown is consumed without pinning it again.
            if (m_symbol.compare(quick, Qt::CaseInsensitive) != 0)
                pinFromPanel(quick);
            return;
        }
    if (m_symbolMenuRect.contains(pt)) {
        showSymbolMenu(mapToGlobal(QPoint(m_symbolMenuRect.left(), m_symbolMenuRect.bottom() + 2)));
        return;
    }
    if (m_liveButtonRect.isValid() && m_liveButtonRect.contains(pt)) {
        exitScrubHistory();
        return repaintContent();
    }
    // The hit area and the drawn track are separate rectangles, so a press can land beyond the
    // track's ends. The width test guards the division below.
    if (m_scrubHitRect.isValid() && m_scrubHitRect.contains(pt) && m_scrubTrackRect.width() > 0) {
        m_scrubDragging = true;
        clearHover();
        // Position along the track as a fraction, set before scrubToFrac() is called. With the
        // track starting at x 100 and 200 wide, a press at 250 gives 0.75, and anything left of
        // 100 gives 0.
        m_scrubFrac = std::clamp(double(pt.x() - m_scrubTrackRect.left()) / m_scrubTrackRect.width(), 0.0, 1.0);
        scrubToFrac();
        return repaintContent();
    }
    // Without a real price range there is nothing to pan over, so the press falls through to the
    // base class.
    if (m_plotRect.contains(pt) && m_priceHi > m_priceLo) {
        m_panning = true;
        clearHover();
        // The press point and the pan at that moment are both kept, so mouseMoveEvent() works from
        // the start of the drag and rounding does not build up from one move to the next.
        m_panPressPos = pt;
        m_panAtPress = m_pan;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    PerfPanel::mousePressEvent(event);
}

// A drag in progress takes priority over tips and hover. Scrubbing is tested first, then panning,
// and jargon zones and the readout are considered when neither is active.
void GexProfileWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    // No hit test here: once the drag has begun the pointer may leave the track, and the clamp
    // holds the fraction at its nearest end.
    if (m_scrubDragging && m_scrubTrackRect.width() > 0) {
        m_scrubFrac = std::clamp(double(pt.x() - m_scrubTrackRect.left()) / m_scrubTrackRect.width(), 0.0, 1.0);
        scrubToFrac();
        return repaintContent();
    }
    if (m_panning) {
        if (m_plotRect.height() > 0 && m_priceHi > m_priceLo) {
            // Converts pixels into price using the visible span. On a plot 400 pixels tall showing
            // 100 points, dragging down 40 pixels adds 10 to the pan.
            m_pan = m_panAtPress + (pt.y() - m_panPressPos.y()) * (m_priceHi - m_priceLo) / m_plotRect.height();
            m_zoomed = true;
            return repaintContent();
        }
        return PerfPanel::mouseMoveEvent(event);
    }
    // The first zone under the pointer decides. If its key has no text the loop ends and the
    // ordinary hover handling below takes over.
    for (const auto& zone : m_jargonZones) {
        if (!zone.first.contains(event->position()))
            continue;
        const QString tip = jargonTip(zone.second);
        if (tip.isEmpty())
            break;
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
        // A glossary tip and the hover readout are not shown together, so an active readout is
        // cleared and painted away.
        if (m_hoverActive) {
            clearHover();
            update();
        }
        return PerfPanel::mouseMoveEvent(event);
    }
    if (QToolTip::isVisible())
        QToolTip::hideText();
    if (updateHover(event->position()))
        update();
    PerfPanel::mouseMoveEvent(event);
}

void GexProfileWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_scrubDragging) {
        m_scrubDragging = false;
        // Letting go near the right end returns to live instead of leaving the panel on history.
        // On a track 300 wide, 299 pixels along is about 0.997 and exits, while 290 is about 0.967
        // and stays.
        if (m_scrubFrac >= 0.995)
            exitScrubHistory();
        return repaintContent();
    }
    if (event->button() == Qt::LeftButton && m_panning) {
        // The pan was applied during the moves, so the release just ends the drag and restores the
        // cursor.
        m_panning = false;
        unsetCursor();
        return;
    }
    PerfPanel::mouseReleaseEvent(event);
}

void GexProfileWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_plotRect.contains(event->position().toPoint()))
        return resetZoom();
    PerfPanel::mouseDoubleClickEvent(event);
}

// Zooms around the price under the pointer. Outside the plot, or with no price range, the event
// goes to the base class instead.
void GexProfileWindow::wheelEvent(QWheelEvent* event) {
    const QPoint pt = event->position().toPoint();
    if (!m_plotRect.contains(pt) || !(m_priceHi > m_priceLo))
        return PerfPanel::wheelEvent(event);
    event->accept();
    // Qt reports 120 units for one notch of an ordinary wheel. Finer devices send less, so this
    // can be a fraction, and it is 0 for a purely horizontal scroll.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    // The exponent is negated so that scrolling up narrows the range: one notch up from 1 gives
    // about 0.85, one notch down gives 1.18.
    const double zoom = std::clamp(m_zoom * std::pow(1.18, -steps), 0.1, 20.0);
    // At a limit the clamp returns the old value, and skipping the rest keeps further notches from
    // marking the view as zoomed or repainting it.
    if (zoom != m_zoom) {
        const double cursor =
            m_priceHi - double(pt.y() - m_plotRect.top()) / m_plotRect.height() * (m_priceHi - m_priceLo);
        const double centre = (m_priceHi + m_priceLo) / 2;
        // Moves the centre so the price under the pointer stays at the same height. With 100 to
        // 200 visible and the pointer at 180, the centre is 150, and one notch up adds 30 × (1 −
        // 0.847), about 4.6, to the pan. It must run before m_zoom is overwritten, because it
        // needs the old value.
        m_pan += (cursor - centre) * (1 - zoom / m_zoom);
        m_zoom = zoom;
        m_zoomed = true;
        repaintContent();
    }
}

void GexProfileWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_A:
        toggleAlertsArmed();
        break;
    case Qt::Key_L:
        toggleZeroDteLens();
        break;
    case Qt::Key_V:
        cycleGammaView();
        break;
    default:
        return PerfPanel::keyPressEvent(event);
    }
    // Reached by the three handled keys. Any other key has already gone to the base class, which
    // decides whether to accept it.
    event->accept();
}

// Built afresh each time, so the check marks reflect the current state. exec() blocks until the
// menu closes, which lets the menu live on the stack.
void GexProfileWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QMenu* views = menu.addMenu(QStringLiteral("View"));
    for (int v : kViews) {
        QAction* a = views->addAction(gexprofile::viewName(v));
        a->setCheckable(true);
        a->setChecked(v == m_view);
        // v is captured by value because the loop variable is gone by the time exec() runs the
        // action.
        connect(a, &QAction::triggered, this, [this, v] { setView(v); });
    }
    QAction* lens = menu.addAction(QStringLiteral("0DTE lens"));
    lens->setCheckable(true);
    lens->setChecked(m_zeroDteLens);
    connect(lens, &QAction::triggered, this, &GexProfileWindow::toggleZeroDteLens);
    QAction* alerts = menu.addAction(QStringLiteral("Arm gamma alerts"));
    alerts->setCheckable(true);
    alerts->setChecked(m_alertsArmed);
    // The slot takes no argument and flips m_alertsArmed itself, so the action's own checked state
    // is ignored. If alerts are unavailable, choosing this shows the notice and arms nothing.
    connect(alerts, &QAction::triggered, this, &GexProfileWindow::toggleAlertsArmed);
    QAction* reset = menu.addAction(QStringLiteral("Reset view"));
    reset->setEnabled(m_zoomed);
    connect(reset, &QAction::triggered, this, &GexProfileWindow::resetZoom);
    menu.addSeparator();
    populateSymbolMenu(menu.addMenu(QStringLiteral("Symbol")));
    menu.exec(event->globalPos());
    event->accept();
}

void GexProfileWindow::leaveEvent(QEvent* event) {
    if (m_hoverActive) {
        clearHover();
        update();
    }
    PerfPanel::leaveEvent(event);
}

// Updates the hover state without painting. The result tells the caller whether to call update():
// true when the readout appears, moves far enough, changes strike or goes away.
bool GexProfileWindow::updateHover(const QPointF& pos) {
    const QPoint pt = pos.toPoint();
    if (m_hoverReady && m_plotRect.contains(pt) && m_priceHi > m_priceLo) {
        bool changed =
            !m_hoverActive || std::fabs(pos.x() - m_hoverPos.x()) >= 3 || std::fabs(pos.y() - m_hoverPos.y()) >= 3;
        // View 2 is read by time and price at the pointer and not by strike, so any point in the
        // plot is a valid hover and the strike is set to 0.
        if (m_hoverView == 2) {
            m_hoverStrike = 0;
            m_hoverPos = pos;
            m_hoverActive = true;
            return changed;
        }
        // Bands may overlap, and the one whose centre is nearest vertically wins. With centres at
        // y 100 and 108 both covering y 103, the first is chosen, 3 pixels against 5. A tie keeps
        // the earlier row.
        const HoverRow* best = nullptr;
        for (const HoverRow& r : m_hoverRows)
            if (r.band.contains(pos) &&
                (!best || std::fabs(r.band.center().y() - pos.y()) < std::fabs(best->band.center().y() - pos.y())))
                best = &r;
        // With no band under the pointer, or a row without a positive strike, control falls
        // through to the clearing code below.
        if (best && best->strike > 0) {
            changed = changed || best->strike != m_hoverStrike;
            m_hoverStrike = best->strike;
            m_hoverPos = pos;
            m_hoverActive = true;
            return changed;
        }
    }
    // Returns true once, so the old readout is painted away. Later calls find the hover inactive
    // and return false.
    if (m_hoverActive) {
        clearHover();
        return true;
    }
    return false;
}

// The base class paints first so the readout lies on top of its picture.
void GexProfileWindow::paintEvent(QPaintEvent* event) {
    PerfPanel::paintEvent(event);
    if (!m_hoverActive || !m_hoverReady)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintHoverReadout(p);
}

// Works in two stages. The branch for m_hoverView collects a title, rows and footer plus the
// height of the guide line, then the common code below translates, measures, places and draws
// them. A strike that is no longer in the data ends the method with nothing drawn.
void GexProfileWindow::paintHoverReadout(QPainter& p) {
    const QRect plot = m_plotRect;
    if (plot.width() <= 20 || plot.height() <= 20 || !(m_priceHi > m_priceLo))
        return;
    // Figures are formatted with the US locale whatever language the labels are in.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const double step = m_strikeStep > 0 ? m_strikeStep : 1;
    // Price decimals come from the symbol for ES and NQ and from the strike spacing otherwise: a
    // step of 0.5 gives 2, a step of 2.5 gives 1, and a step of 5 gives 0.
    const int decimals = m_symbol.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0   ? 2
                         : m_symbol.compare(QLatin1String("NQ"), Qt::CaseInsensitive) == 0 ? 0
                         : step < 1                                                        ? 2
                         : step < 5                                                        ? 1
                                                                                           : 0;
    const auto price = [&](double v) { return numtext::fixed(us, v, decimals); };
    // Drops the sign and uses fewer decimals as the size grows: none from 1000 up, two from 1 up,
    // four below that. signedCompact puts the sign back and leaves zero bare, whereas diff writes
    // zero with a plus.
    const auto compact = [&](double x) {
        const double a = std::fabs(x);
        return numtext::fixed(us, a, a >= 1000 ? 0 : a >= 1 ? 2 : 4);
    };
    const auto signedCompact = [&](double x) {
        return (x > 0 ? QStringLiteral("+") : x < 0 ? QString::fromUtf8("\u2212") : QString()) + compact(x);
    };
    const auto diff = [&](double x) {
        return (x < 0 ? QString::fromUtf8("\u2212") : QStringLiteral("+")) + numtext::fixed(us, std::fabs(x), decimals);
    };
    // Stored times are UTC milliseconds, and displayDateTime() turns them into the time shown to
    // the user.
    const auto clock = [](double ms) {
        return displayDateTime(QDateTime::fromMSecsSinceEpoch(int64_t(ms), Qt::UTC)).toString(QStringLiteral("HH:mm"));
    };
    struct Row {
        QString label, value;
        QColor colour;
    };
    QList<Row> rows;
    QString title, footer;
    // The last price is preferred, then the summary's spot. Zero stands for unknown and suppresses
    // the rows that need a spot.
    const double spot = m_lastPrice > 0 ? m_lastPrice : (m_summary.spot > 0 ? m_summary.spot : 0);
    const QColor accent = QColor::fromRgba(m_theme.accent);
    const QString dash = QString::fromUtf8("\u2014");
    double lineY = -1;
    bool crossX = false;

    if (m_hoverView == 3) {
        // Exact comparison: the strike noted by updateHover() must still be in the list.
        const auto it = std::find_if(m_positioning.strikes.cbegin(), m_positioning.strikes.cend(),
                                     [&](const GexPositioningStrike& s) { return s.strike == m_hoverStrike; });
        if (it == m_positioning.strikes.cend())
            return;
        title = price(it->strike);
        rows.append({tr_("net est."), signedCompact(it->netSigned), it->netSigned >= 0 ? kLong : kShort});
        rows.append({tr_("calls est."), signedCompact(it->callSigned), it->callSigned >= 0 ? kLong : kShort});
        rows.append({tr_("puts est."), signedCompact(it->putSigned), it->putSigned >= 0 ? kLong : kShort});
        rows.append(
            {tr_("contracts"), it->vol > 0 ? compact(it->vol) : dash, it->vol > 0 ? kTextSecondary : kTextDimmed});
        if (spot > 0)
            rows.append({tr_("vs spot"), diff(it->strike - spot), accent});
        footer = tr_("DELAYED \u00b7 direction est. \u00b7 %1").arg(gexprofile::posScaleToken(m_positioning, false));
        // Price to pixel, with m_priceHi at the top. For a range of 100 to 200 on a plot 400
        // pixels tall, strike 175 lies 100 pixels below the top.
        lineY = plot.top() + (m_priceHi - it->strike) / (m_priceHi - m_priceLo) * plot.height();
    } else if (m_hoverView == 2) {
        // The inverse of the price-to-pixel mapping used for the guide line in the other views.
        const double cursorPrice = m_priceHi - (m_hoverPos.y() - plot.top()) / plot.height() * (m_priceHi - m_priceLo);
        if (m_axis.valid) {
            // Maps the pointer's x linearly onto the session axis, so the left edge is startMs and
            // the full width is endMs.
            const double t =
                m_axis.startMs + (m_hoverPos.x() - plot.left()) / plot.width() * (m_axis.endMs - m_axis.startMs);
            const GexWallPoint* near = nullptr;
            for (const GexWallPoint& w : m_wallTrail)
                if (!near || std::fabs(w.t - t) < std::fabs(near->t - t))
                    near = &w;
            // A stored point counts if it lies within five minutes of the pointer's time. One 4
            // minutes away is shown under its own time. With the nearest 6 minutes away, the title
            // is the pointer's time and the footer says nothing is stored there.
            if (near && std::fabs(near->t - t) <= 300000) {
                title = clock(near->t);
                const auto wall = [&](const QString& label, double v, const QColor& c) {
                    rows.append({label, v > 0 ? price(v) : dash, v > 0 ? c : kTextDimmed});
                };
                wall(tr_("call wall"), near->callWall, kLong);
                wall(tr_("put wall"), near->putWall, kShort);
                wall(tr_("zero \u03b3"), near->zeroGamma, QColor::fromRgba(m_theme.zoneNeutral));
                // The volume walls are optional and get no row when absent, while the three walls
                // above keep their row and show a dash.
                if (near->callWallVol > 0)
                    rows.append({tr_("call wall vol"), price(near->callWallVol), kLong});
                if (near->putWallVol > 0)
                    rows.append({tr_("put wall vol"), price(near->putWallVol), kShort});
                footer = tr_("stored cycle");
            } else {
                title = clock(t);
                footer = tr_("no stored cycle here");
            }
            const QPointF* pathNear = nullptr;
            for (const QPointF& pt : m_sessionPath)
                if (!pathNear || std::fabs(pt.x() - t) < std::fabs(pathNear->x() - t))
                    pathNear = &pt;
            // The session path holds time in x and price in y, and the same five-minute limit
            // applies. It is checked apart from the walls, so a price can appear where no cycle is
            // stored.
            if (pathNear && std::fabs(pathNear->x() - t) <= 300000)
                rows.append({tr_("price"), price(pathNear->y()), kTextPrimary});
        } else {
            title = price(cursorPrice);
            footer = tr_("no session axis yet");
        }
        rows.append({tr_("at cursor"), price(cursorPrice), kTextSecondary});
        if (spot > 0)
            rows.append({tr_("spot"), price(spot), accent});
        lineY = m_hoverPos.y();
        crossX = true;
    } else {
        // While history is shown the figures come from the stored ladder, so the readout agrees
        // with the scrubbed moment and not with live data.
        const QList<GexStrike>& list = m_historyShown ? m_ladderHistory.strikes() : m_strikes;
        const auto it =
            std::find_if(list.cbegin(), list.cend(), [&](const GexStrike& s) { return s.strike == m_hoverStrike; });
        if (it == list.cend())
            return;
        const bool delta = m_hoverView == 4;
        const QString L = delta ? QString::fromUtf8("\u0394") : QString::fromUtf8("\u03b3");
        const double net = delta ? it->netDex : it->netGex, call = delta ? it->callDex : it->callGex,
                     put = delta ? it->putDex : it->putGex, callVol = delta ? it->callDexVol : it->callGexVol,
                     putVol = delta ? it->putDexVol : it->putGexVol;
        title = price(it->strike);
        if (!m_historyShown) {
            // How far a level may lie from the strike and still be named on it. Away from ES and
            // NQ it is half a step: with strikes 5 apart, a level at 102.5 still counts for strike
            // 100.
            const double tolerance = m_symbol.compare(QLatin1String("NQ"), Qt::CaseInsensitive) == 0   ? 12.5
                                     : m_symbol.compare(QLatin1String("ES"), Qt::CaseInsensitive) == 0 ? 2.5
                                     : m_strikeStep > 0 ? m_strikeStep / 2
                                                        : 0.5;
            QStringList tags;
            QColor tagColour = QColor::fromRgba(m_theme.zoneNeutral);
            for (const RavozivGexLevel& l : m_levels) {
                if (!(l.price > 0) || std::fabs(l.price - it->strike) > tolerance)
                    continue;
                // The bound protects the name table. A kind outside 0 to 8 is still listed, under
                // a generic tag.
                tags.append(l.kind >= 0 && l.kind <= 8 ? tr_(kLevelKindNames[l.kind]).toUpper()
                                                       : QStringLiteral("GEX"));
                // Call and put walls colour the whole tag row and other kinds leave it as it is.
                // If both sit on one strike, the later one in m_levels decides.
                if (l.kind == 1)
                    tagColour = kShort;
                else if (l.kind == 0)
                    tagColour = kLong;
            }
            if (!delta)
                for (const QPointF& t : m_topStrikes)
                    if (t.x() == it->strike)
                        tags.append(tr_("TOP \u03b3"));
            if (!tags.isEmpty())
                rows.append({tr_("level"), tags.join(QStringLiteral(" \u00b7 ")), tagColour});
        }
        if (!delta || m_hasLegs) {
            rows.append({tr_("net %1").arg(L), signedCompact(net), net >= 0 ? kLong : kShort});
            // Both sides at zero is read as having no call/put split, so a single "net only" row
            // is shown. If just one side is zero, that side gets a dash.
            if (call != 0 || put != 0) {
                rows.append(
                    {tr_("call %1 OI").arg(L), call != 0 ? compact(call) : dash, call != 0 ? kLong : kTextDimmed});
                rows.append({tr_("put %1 OI").arg(L), put != 0 ? compact(put) : dash, put != 0 ? kShort : kTextDimmed});
            } else {
                rows.append({tr_("call/put OI"), tr_("net only"), kTextDimmed});
            }
            if (m_hasVolumeLeg) {
                rows.append({tr_("call %1 vol").arg(L), callVol != 0 ? compact(callVol) : dash,
                             callVol != 0 ? kLong : kTextDimmed});
                rows.append({tr_("put %1 vol").arg(L), putVol != 0 ? compact(putVol) : dash,
                             putVol != 0 ? kShort : kTextDimmed});
            } else {
                rows.append({tr_("%1 vol").arg(L), tr_("volume leg pending"), kTextDimmed});
            }
            if (!delta && m_hasZeroDte)
                rows.append({tr_(QString::fromUtf8("0DTE \u03b3")),
                             it->zeroDteGex != 0 ? signedCompact(it->zeroDteGex) : dash,
                             it->zeroDteGex == 0  ? kTextDimmed
                             : it->zeroDteGex > 0 ? kLong
                                                  : kShort});
            if (!delta && !m_historyShown) {
                // Chooses the shortest earlier window that contains this strike. If windows of 5,
                // 15 and 30 minutes exist but the strike is missing from the first, the 15-minute
                // one is used, and a net of 1.2 now against 0.9 then shows +0.3.
                const GexPriorWindow* bestWindow = nullptr;
                double priorNet = 0;
                for (const GexPriorWindow& w : m_priors)
                    for (const auto& pair : w.strikes)
                        if (pair.first == it->strike && (!bestWindow || w.windowMin < bestWindow->windowMin)) {
                            bestWindow = &w;
                            priorNet = pair.second;
                        }
                if (bestWindow) {
                    const double d = it->netGex - priorNet;
                    rows.append({tr_(QString::fromUtf8("\u0394\u03b3 %1m")).arg(bestWindow->windowMin),
                                 signedCompact(d), d >= 0 ? kLong : kShort});
                }
            }
        } else {
            rows.append({tr_(QString::fromUtf8("\u0394 legs")),
                         m_historyShown ? tr_("not in this stored cycle") : tr_("not in this payload"), kTextDimmed});
        }
        // Spot is a current price, so it is not compared with a strike from history.
        if (spot > 0 && !m_historyShown)
            rows.append({tr_("vs spot"), diff(it->strike - spot), accent});
        // A computed time below 1 is treated as missing, and the footer then leaves out the clock.
        if (m_historyShown)
            footer = m_ladderHistory.computedMs() < 1 ? QStringLiteral("HISTORY")
                                             : tr_("HISTORY \u00b7 as of %1").arg(clock(double(m_ladderHistory.computedMs())));
        else if (delta)
            footer = tr_(QString::fromUtf8("\u0394\u00d7OI\u00d7100 \u00b7 index option book"));
        else if (m_zeroDteLensActive)
            footer = tr_(QString::fromUtf8("0DTE lens \u00b7 nearest expiry"));
        else
            footer = tr_("relative units");
        lineY = plot.top() + (m_priceHi - it->strike) / (m_priceHi - m_priceLo) * plot.height();
    }
    if (title.isEmpty() && rows.isEmpty())
        return;
    // Must come before measuring, because a translated text can be wider or narrower than its
    // source. An empty probe result leaves the text unchanged, as with plain figures.
    for (Row& r : rows) {
        if (const QString t = trProbe(r.label); !t.isEmpty())
            r.label = t;
        if (const QString t = trProbe(r.value); !t.isEmpty())
            r.value = t;
    }
    if (const QString t = trProbe(footer); !t.isEmpty())
        footer = t;
    // The title is measured in bold and everything else in regular weight, matching the weights
    // used for drawing below.
    gexInputFont(p, 8, 700);
    const double titleW = QFontMetricsF(p.font()).horizontalAdvance(title);
    gexInputFont(p, 8, 400);
    const QFontMetricsF fm(p.font());
    double labelW = 0, valueW = 0;
    for (const Row& r : rows) {
        labelW = std::max(labelW, fm.horizontalAdvance(r.label));
        valueW = std::max(valueW, fm.horizontalAdvance(r.value));
    }
    // The 16 is 8 pixels of padding on either side. The 30 is that padding plus a gap of at least
    // 14 between the label column and the value column.
    double boxW = std::max(titleW + 16, labelW + valueW + 30);
    const int footerBand = footer.isEmpty() ? 0 : 14;
    if (!footer.isEmpty())
        boxW = std::max(boxW, fm.horizontalAdvance(footer) + 16);
    // Rows begin 22 below the top and take 12 each, with 4 left under them. Five rows and a footer
    // make 14 + 60 + 26 = 100.
    const double boxH = footerBand + 12.0 * rows.size() + 26;
    // An Arabic desk reads the readout from the right: the box stands first on the pointer's
    // left, and each row's label is at the box's right end with its value at the left.
    const bool fromRight = dense::readsRightToLeft(p);
    double left = fromRight ? m_hoverPos.x() - 16 - boxW : m_hoverPos.x() + 16;
    // Flips to the other side of the pointer when the preferred side would run past the plot's
    // margin.
    if (!fromRight && left + boxW > plot.right() - 4)
        left = m_hoverPos.x() - 16 - boxW;
    else if (fromRight && left < plot.left() + 4)
        left = m_hoverPos.x() + 16;
    // The inner max keeps the upper limit from dropping below the lower one, which std::clamp does
    // not allow. A box wider than the plot therefore starts at the left margin.
    left = std::clamp(left, plot.left() + 4.0, std::max(plot.left() + 4.0, plot.right() - boxW - 4));
    // Mirrors a rectangle inside the box for right-to-left reading. In a box at 100 that is 200
    // wide, a label at 108 and 60 wide moves to 232 and ends at 292, again 8 from the edge.
    const auto placed = [&](const QRectF& r) {
        return fromRight ? QRectF(2 * left + boxW - r.left() - r.width(), r.top(), r.width(), r.height()) : r;
    };
    // Swaps the sides by hand, then adds AlignAbsolute so Qt does not swap them a second time
    // under a right-to-left layout.
    const auto along = [&](Qt::Alignment a) {
        if (fromRight)
            a = (a & Qt::AlignRight) ? Qt::AlignLeft : Qt::AlignRight;
        return a | Qt::AlignVCenter | Qt::AlignAbsolute;
    };
    // Places the box with about two fifths of its height above the pointer, then keeps it inside
    // the plot with the same guard as the horizontal clamp.
    const double top =
        std::clamp(m_hoverPos.y() - 0.4 * boxH, plot.top() + 4.0, std::max(plot.top() + 4.0, plot.bottom() - boxH - 4));
    QColor cross = kTextDimmed;
    cross.setAlphaF(0.55f);
    p.setPen(QPen(cross, 1));
    // The half pixel centres a line one pixel wide on a pixel row, so antialiasing does not smear
    // it over two.
    const double ly = std::round(lineY) + 0.5;
    // After a zoom or pan the strike may lie outside the visible range, and then no guide line is
    // drawn.
    if (ly > plot.top() && ly < plot.bottom())
        p.drawLine(QPointF(plot.left(), ly), QPointF(plot.right(), ly));
    if (crossX) {
        const double lx = std::round(m_hoverPos.x()) + 0.5;
        p.drawLine(QPointF(lx, plot.top()), QPointF(lx, plot.bottom()));
    }
    // Filled after the guide lines so that the box covers them. An alpha of 242 out of 255 lets
    // very little show through.
    QColor fill = QColor::fromRgba(m_theme.bgPanel);
    fill.setAlpha(242);
    p.fillRect(QRectF(left, top, boxW, boxH), fill);
    if (!title.isEmpty()) {
        gexInputFont(p, 8, 700);
        p.setPen(kTextPrimary);
        p.drawText(placed(QRectF(left + 8, top + 5, boxW - 16, 16)), along(Qt::AlignLeft), title);
        p.setPen(QPen(QColor::fromRgba(m_theme.borderStrong), 1));
        p.drawLine(QPointF(left, top + 20), QPointF(left + boxW, top + 20));
        // Back to the regular weight that the rows and footer were measured in.
        gexInputFont(p, 8, 400);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double y = top + 22 + 12.0 * i;
        p.setPen(kTextMuted);
        p.drawText(placed(QRectF(left + 8, y, labelW + 2, 12)), along(Qt::AlignLeft), rows[i].label);
        // Taken from the row before its text is drawn, because the label above uses a muted pen
        // and the value has its own colour.
        p.setPen(rows[i].colour);
        // A figure keeps its sign in front on either desk; a translated phrase keeps the desk's way.
        const Qt::LayoutDirection desk = p.layoutDirection();
        if (!rows[i].value.isRightToLeft())
            p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(placed(QRectF(left + 8 + labelW, y, boxW - labelW - 16, 12)), along(Qt::AlignRight), rows[i].value);
        // Restored on every pass, since the next label and the footer are drawn with the same
        // painter.
        p.setLayoutDirection(desk);
    }
    if (!footer.isEmpty()) {
        p.setPen(kTextDimmed);
        // Starts one pixel below the last row, inside the 14 pixels reserved by footerBand.
        p.drawText(placed(QRectF(left + 8, top + 22 + 12.0 * rows.size() + 1, boxW - 16, 12)), along(Qt::AlignLeft),
                   footer);
    }
}

} // namespace quorvane
