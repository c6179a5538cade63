// Everything the world map does with the mouse and the keyboard: panning and zooming, the hover
// target and its tooltip text, the order in which a click is offered to the painted panels (each
// painter leaves its rows behind), the time machine strip's press and drag, and the keys. Every
// instrument a click names goes to the terminal through the symbol bus, and only through it.
#include "panels/world_map/WorldMapWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/Translation.h"
#include "core/numtext.h"
#include "market/WorldExchanges.h"
#include "panels/world_map/FlatWheelPreview.h"
#include "panels/world_map/WorldMapPaint.h"
#include "panels/world_map/WorldMapSearch.h"
#include "shell/SymbolBus.h"

namespace quorvane {

using namespace worldmap;

namespace {

// 24 * 60 * 60 * 1000: the time machine strip reaches from this far back up to the present.
constexpr qint64 kInputDayMs = 86400000;

// Both edges count as part of a row, so where two rows share an edge the earlier one wins. Only y
// is compared; a caller that cares about x checks it first. The pointer leads into the caller's
// vector and is good only until that vector changes.
template <typename Hit>
const Hit* inputRowAt(const std::vector<Hit>& hits, float y) {
    for (const Hit& hit : hits)
        if (hit.top <= y && y <= hit.bottom)
            return &hit;
    return nullptr;
}

// The first row holding y that carries a symbol, as the click handling reads the painted rows.
const WorldMapWindow::AlertHit* symbolRowAt(const std::vector<WorldMapWindow::AlertHit>& hits, float y) {
    for (const auto& hit : hits)
        if (hit.top <= y && y <= hit.bottom && !hit.symbol.isEmpty())
            return &hit;
    return nullptr;
}

} // namespace

// An empty symbol or a missing bus is dropped silently, which lets callers pass on a lookup result
// without testing it first.
void WorldMapWindow::loadSymbol(const QString& symbol) {
    if (m_bus && !symbol.isEmpty())
        m_bus->setSymbol(symbol);
}

void WorldMapWindow::openSearch() {
    m_search.open();
    requestRepaint();
}

// The flat world is flatZoom view widths wide and half as high. Where it is larger than the view,
// the pan is held so that no gap opens at an edge; where it is smaller, it is centred. In a 1000 x
// 600 view, zoom 1 gives a 1000 x 500 map with panX 0 and panY 50, while zoom 2 allows panX from
// -1000 to 0 and panY from -400 to 0. The size tests also keep the lower bound given to std::clamp
// from exceeding the upper one.
void WorldMapWindow::clampFlatPan() {
    const double w = m_view.viewWidth, h = m_view.viewHeight;
    const double mapW = m_view.flatZoom * w, mapH = mapW / 2.0;
    m_view.flatPanX = mapW >= w ? std::clamp(m_view.flatPanX, w - mapW, 0.0) : (w - mapW) / 2.0;
    m_view.flatPanY = mapH >= h ? std::clamp(m_view.flatPanY, h - mapH, 0.0) : (h - mapH) / 2.0;
}

// --- the time machine strip ---

bool WorldMapWindow::pressTimeMachine(float pressX, float y) {
    // Returns true when the strip has used the press, and the caller then starts no map drag. The
    // limits below are compared with x after deskX has converted it, not with the raw pointer
    // position.
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    const float x = deskX(pressX, kTimeStripLeft, timeStripRight(w));
    if (!m_timeMachineOn || y < h - 34 || y > h - 4 || x < 160)
        return false;
    if (x <= 190) {
        m_timeMachinePlaying = !m_timeMachinePlaying;
        return true;
    }
    // Tested before the track, so a live label that reaches left of w - 120 still takes its own
    // presses. Returning to live also stops playback.
    if (x >= std::min(m_liveLabelLeft, w - 50) - 2) {
        m_timeMachineOn = false;
        m_timeMachinePlaying = false;
        return true;
    }
    // Playback stops when scrubbing starts, and the first position is set by the press itself,
    // without waiting for a move. The raw pressX is handed on because scrubTimeMachine applies
    // deskX itself; passing x would convert it twice.
    if (x <= w - 120) {
        m_timeMachinePlaying = false;
        m_timeMachineScrubbing = true;
        scrubTimeMachine(pressX);
        return true;
    }
    return false;
}

// Maps the track linearly onto the last 24 hours. With a view width of 1000 the track is 678 px
// long: x = 196 is a day ago, 535 is twelve hours ago and 874 is now. Positions beyond the ends
// are clamped, so a drag that leaves the strip stays within the day.
void WorldMapWindow::scrubTimeMachine(float pointerX) {
    const float x = deskX(pointerX, kTimeStripLeft, timeStripRight(float(m_view.viewWidth)));
    // The floor of 1 keeps the division below from meeting a zero or negative length in a narrow
    // window.
    const double length = std::max(1.0, double(m_view.viewWidth) - 322.0);
    const qint64 now = nowMs();
    m_timeMachineMs = now - kInputDayMs + qint64(std::clamp((x - 196.0) / length, 0.0, 1.0) * double(kInputDayMs));
}

// --- mouse ---

void WorldMapWindow::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPointF p = event->position();
    if (event->button() == Qt::LeftButton) {
        // The strip is asked first. A press it takes leaves m_dragging false, so the matching
        // release is not treated as a click on the map.
        if (pressTimeMachine(float(p.x()), float(p.y()))) {
            requestRepaint();
            return;
        }
        // Called before the pan and centre are stored, so that the drag starts from the position
        // the view is left in. Both the flat and the globe values are kept, and mouseMoveEvent
        // uses the pair that fits the mode.
        endFlightHere();
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        m_pressPos = p;
        m_pressPanX = m_view.flatPanX;
        m_pressPanY = m_view.flatPanY;
        m_pressLat = m_view.globeCenterLat;
        m_pressLon = m_view.globeCenterLon;
    }
    QWidget::mousePressEvent(event);
}

void WorldMapWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    m_hoverX = float(p.x());
    m_hoverY = float(p.y());
    // Scrubbing and dragging both return early, so no hover target is looked up while a button
    // gesture is under way.
    if (m_timeMachineScrubbing) {
        scrubTimeMachine(m_hoverX);
        requestRepaint();
        return;
    }
    if (m_dragging) {
        // Offsets are measured from the press and not from the previous move, so rounding and
        // clamping do not add up over a long drag.
        const double dx = p.x() - m_pressPos.x(), dy = p.y() - m_pressPos.y();
        if (m_view.globeMode) {
            // Degrees per pixel, shrinking as the globe grows: a drag of 100 px to the right turns
            // the centre 32 degrees west at zoom 1 and 8 degrees at zoom 4. Longitude wraps across
            // the date line, while latitude stops at 89 so the globe cannot tip over a pole.
            const double k = 0.32 / m_view.globeZoom;
            m_view.globeCenterLon = wrapLongitude(m_pressLon - dx * k);
            m_view.globeCenterLat = std::clamp(m_pressLat + dy * k, -89.0, 89.0);
        } else {
            m_view.flatPanX = m_pressPanX + dx;
            m_view.flatPanY = m_pressPanY + dy;
            clampFlatPan();
        }
        // The point under the pointer is no longer the one last tested, so the old target is
        // dropped or its tooltip would linger during the drag.
        m_hoveredCountry = -1;
        m_hover = HoverPoint();
        requestRepaint();
        return;
    }
    // The top 26 px do not belong to the map; clickAt and hitTestPoint use the same limit.
    // hitTestPoint has to run before the cursor is chosen, since the cursor depends on m_hover.
    m_hoveredCountry = m_hoverY > 26 ? countryAt(m_hoverX, m_hoverY) : -1;
    hitTestPoint(m_hoverX, m_hoverY);
    setCursor(m_hover.hit ? Qt::PointingHandCursor : Qt::OpenHandCursor);
    requestRepaint();
}

void WorldMapWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Remembered before the flag is cleared: a release whose press went to the time machine strip
    // must not reach clickAt.
    const bool pressed = m_dragging;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    if (m_timeMachineScrubbing) {
        m_timeMachineScrubbing = false;
        requestRepaint();
        return;
    }
    if (!pressed)
        return;
    const QPointF p = event->position();
    // A small jitter still counts as a click: an offset of (2, 4) is about 4.5 px and passes, (3,
    // 4) is exactly 5 and is a drag. clickAt is called in both cases, because a drag too closes an
    // open search.
    const bool click = std::hypot(p.x() - m_pressPos.x(), p.y() - m_pressPos.y()) < 5.0;
    clickAt(float(p.x()), float(p.y()), click);
}

// Offers the click to the painted panels in a fixed order and stops at the first taker; the
// geography comes last. The row lists and panel rectangles tested here are those left by painting,
// so they match what is on screen.
void WorldMapWindow::clickAt(float x, float y, bool click) {
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    // An open search takes any release, whether or not it lands on a row, and is closed by it. The
    // hit is used before close is called, as it points into m_searchHits.
    if (m_search.isOpen()) {
        if (click)
            if (const SearchHit* hit = inputRowAt(m_searchHits, y))
                flyToLonLat(hit->lon, hit->lat, hit->countryIndex);
        m_search.close();
        requestRepaint();
        return;
    }
    if (click) {
        // Toasts sit in a 300 px column centred in the view. A click that finds no row with a
        // symbol is not used up here and goes on to the tests below.
        const float x0 = (w - 300) / 2;
        if (m_bus && m_alertsOn && !m_alerts.toasts().empty() && x >= x0 && x <= x0 + 300)
            if (const AlertHit* hit = symbolRowAt(m_toastHits, y)) {
                loadSymbol(hit->symbol);
                return;
            }
        // Left, top, width and height; a width of zero means there is no panel to hit. Clicks
        // between the rows are swallowed as well, otherwise they would select the country behind
        // the panel.
        const float* r = m_sessionRect;
        if (r[2] > 0 && x >= r[0] && x <= r[0] + r[2] && y >= r[1] && y <= r[1] + r[3]) {
            if (const SessionHit* hit = inputRowAt(m_sessionHits, y))
                flyToLonLat(hit->lon, hit->lat, -1);
            return;
        }
        if (m_bus && x >= 10 && x <= 382)
            if (const AlertHit* hit = symbolRowAt(m_briefHits, y)) {
                loadSymbol(hit->symbol);
                return;
            }
        // The rest of the brief panel, its gaps and symbol-less rows, swallows the click without
        // acting on it.
        if (x >= 10 && x <= 382 && m_briefOn && m_briefHeight > 0 && y >= m_briefTop && y <= m_briefTop + m_briefHeight)
            return;
    }
    // The signal list gives way to the country drawer, so it is tested only while no country is
    // selected. Its lower limit moves up from h - 8 to h - 42 to leave room for the time machine
    // strip.
    if (m_signalsOn && click && m_selectedCountry < 0 && y > 26 && x > w - 268 &&
        y < (m_timeMachineOn ? h - 42 : h - 8)) {
        if (const AlertHit* hit = symbolRowAt(m_signalHits, y))
            loadSymbol(hit->symbol);
        return;
    }
    if (click && x >= 4 && x <= 156 && clickLegendAt(x, y)) {
        saveState();
        requestRepaint();
        return;
    }
    // From here on drags are finished with; what follows acts on the map itself.
    if (!click || y <= 26)
        return;
    // The open drawer covers the right 300 px and keeps clicks there from choosing another
    // country.
    if (m_selectedCountry >= 0 && x > w - 300) {
        if (const AlertHit* hit = symbolRowAt(m_drawerHits, y))
            loadSymbol(hit->symbol);
        return;
    }
    // Badges are asked before facilities, and both before the country they lie on. Without a bus
    // neither could load anything, so the click goes straight to the country.
    if (m_bus) {
        QString ticker = cotTickerAt(x, y);
        if (ticker.isEmpty())
            ticker = facilityTickerAt(x, y);
        if (!ticker.isEmpty()) {
            loadSymbol(ticker);
            return;
        }
    }
    const int country = countryAt(x, y);
    // A click that hits no country gives a negative index and so clears the selection. A country
    // without an entry in countryEtf yields an empty string, which loadSymbol ignores.
    m_selectedCountry = country;
    if (country >= 0)
        loadSymbol(m_data.countryEtf.value(m_countries[size_t(country)].iso2.toUpper()));
    requestRepaint();
}

void WorldMapWindow::wheelEvent(QWheelEvent* event) {
    // One notch of an ordinary wheel reports 120, so d is in notches and may be a fraction on a
    // touchpad.
    const double d = event->angleDelta().y() / 120.0;
    const QPointF p = event->position();
    const float* r = m_sessionRect;
    if (r[2] > 0 && p.x() >= r[0] && p.x() <= r[0] + r[2] && p.y() >= r[1] && p.y() <= r[1] + r[3]) {
        // Rounded away from zero so that small touchpad steps still move the list: 0.25 scrolls by
        // 1 and -0.25 by -1. Turning the wheel up lowers the offset, which stops at 0.
        const int notches = int(d >= 0 ? std::ceil(d) : std::floor(d));
        m_sessionScroll = std::max(0, m_sessionScroll - notches);
        event->accept();
        requestRepaint();
        return;
    }
    endFlightHere();
    // A power makes steps reversible: three notches in and three out return to the same zoom
    // unless a limit was hit.
    const double factor = std::pow(1.2, d);
    if (m_view.globeMode) {
        const double zoom = std::clamp(m_view.globeZoom * factor, 0.6, 14.0);
        // Zooming in pulls the centre 30% of the way to the place under the pointer; zooming out
        // leaves it alone. Comparing the clamped zoom keeps the globe from creeping once 14 is
        // reached. The inner wrap takes the short way round: from a centre at 170 to a pointer at
        // -170 the difference is 20, so the centre moves to 176.
        if (zoom > m_view.globeZoom) {
            double lon = 0, lat = 0;
            unproject(float(p.x()), float(p.y()), lon, lat);
            if (std::fabs(lon) <= 180 && std::fabs(lat) <= 90) {
                m_view.globeCenterLon =
                    wrapLongitude(m_view.globeCenterLon + 0.3 * wrapLongitude(lon - m_view.globeCenterLon));
                m_view.globeCenterLat =
                    std::clamp(m_view.globeCenterLat + 0.3 * (lat - m_view.globeCenterLat), -89.0, 89.0);
            }
        }
        m_view.globeZoom = zoom;
    } else {
        // The place under the pointer must be read with the old zoom and pan. After the zoom
        // changes, the pan is solved so that this place lands under the pointer again, and
        // clampFlatPan may then shift it near the edges.
        double lon = 0, lat = 0;
        unproject(float(p.x()), float(p.y()), lon, lat);
        m_view.flatZoom = std::clamp(m_view.flatZoom * factor, 1.0, 8.0);
        double mx = 0, my = 0;
        robinsonFrame(lon, lat, mx, my);
        const double s = m_view.flatScale();
        m_view.flatPanX = p.x() - mx * s;
        m_view.flatPanY = p.y() - my * s;
        clampFlatPan();
        m_wheelPreview->noteWheelStep();
    }
    event->accept();
    requestRepaint();
}

void WorldMapWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // hitTestPoint rejects a negative x, so the stored position no longer stands for a place on
    // the map.
    m_hoverX = m_hoverY = -1;
    m_hoveredCountry = -1;
    m_hover = HoverPoint();
    requestRepaint();
}

// --- keys ---

// The keys keyPressEvent acts on; the two must agree, or a key is either taken from the hotkeys
// and then dropped, or never reaches the map.
bool WorldMapWindow::ownsKey(const QKeyEvent& event) const {
    // Shift is left out of the test, as it may be needed to type a slash or a capital letter.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event.key();
    // While the search is open, plain letters and digits are text for it and must not fire
    // hotkeys. Otherwise Escape is claimed only when there is a selection to clear, leaving it
    // free for others the rest of the time.
    if (m_search.isOpen())
        return true;
    return event.text() == QLatin1String("/") || (key >= Qt::Key_1 && key <= Qt::Key_9) || key == Qt::Key_G ||
           (key == Qt::Key_Escape && m_selectedCountry >= 0);
}

bool WorldMapWindow::event(QEvent* event) {
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the
    // key arrive as a normal key press, which keyPressEvent then handles. The type is checked
    // first because the cast holds only for key events.
    if (event->type() == QEvent::ShortcutOverride && ownsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void WorldMapWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_search.isOpen()) {
        // The lookup is handed over as a callable, so m_search decides when to run it, and it
        // reads the text as it stands at that moment.
        const auto chosen = m_search.press(key, event->text(), [this] {
            return searchPlaces(m_search.text(), m_countries, m_data.countryCenters);
        });
        if (chosen)
            flyToLonLat(chosen->lon, chosen->lat, chosen->countryIndex);
        // Accepted even if the search made nothing of the key, so that typing does not leak to a
        // parent widget.
        event->accept();
        requestRepaint();
        return;
    }
    if (event->text() == QLatin1String("/")) {
        openSearch();
    } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Keys 1 to 9 switch layers 0 to 8. Layers 9 and 10, which hitTestPoint also reads, have
        // no digit.
        const int index = key - Qt::Key_1;
        m_builtinLayerOn[index] = !m_builtinLayerOn[index];
        saveState();
    } else if (key == Qt::Key_G) {
        // The flight is ended while the old projection is still in force, and only then is the
        // mode switched.
        endFlightHere();
        m_view.globeMode = !m_view.globeMode;
        m_viewFitted = false;
        saveState();
    } else if (key == Qt::Key_Escape && m_selectedCountry >= 0) {
        m_selectedCountry = -1;
    } else {
        // Returns before the accept below, so a key the map has no use for can travel on to the
        // parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    requestRepaint();
}

// --- hit tests ---

int WorldMapWindow::countryAt(float x, float y) const {
    double lon = 0, lat = 0;
    unproject(x, y, lon, lat);
    // The namespace must be spelled out, since the plain name would find this member function
    // instead.
    return worldmap::countryAt(m_countries, lon, lat);
}

// Looks for a site within 7 px on both axes and takes the first in list order whose operator has a
// ticker. A site without one is passed over, so a listed neighbour can still answer. Fabs come
// first, then refineries, then LNG terminals, and layers that are switched off are skipped.
QString WorldMapWindow::facilityTickerAt(float x, float y) const {
    const auto search = [&](const std::vector<Site>& sites) {
        for (const Site& s : sites) {
            float sx = 0, sy = 0;
            if (!project(s.lon, s.lat, sx, sy) || std::fabs(sx - x) > 7 || std::fabs(sy - y) > 7)
                continue;
            const QString ticker = m_data.operatorTicker.value(s.operatorName);
            if (!ticker.isEmpty())
                return ticker;
        }
        return QString();
    };
    QString ticker;
    if (m_builtinLayerOn[5])
        ticker = search(m_data.fabs);
    if (ticker.isEmpty() && m_builtinLayerOn[6])
        ticker = search(m_data.refineries);
    if (ticker.isEmpty() && m_builtinLayerOn[6])
        ticker = search(m_data.lngTerminals);
    return ticker;
}

// The target is a box of just under 28 px to either side and 10 px above and below the anchor, a
// little taller than the painted badge.
QString WorldMapWindow::cotTickerAt(float x, float y) const {
    if (!m_cotOn)
        return {};
    for (const CotBadge& b : m_data.cotBadges) {
        float bx = 0, by = 0;
        if (b.hasData && project(b.lon, b.lat, bx, by) && std::fabs(x - bx) < 28 && std::fabs(y - by) < 10)
            return b.root;
    }
    return {};
}

// Finds the painted point nearest the pointer and fills m_hover with its texts. The early returns
// leave out areas covered by panels, with the same 268, 300 and 156 px limits as clickAt, so
// nothing hidden behind a panel gets a tooltip.
void WorldMapWindow::hitTestPoint(float x, float y) {
    m_hover = HoverPoint();
    const float w = float(m_view.viewWidth), h = float(m_view.viewHeight);
    if (x < 0 || y <= 26)
        return;
    if (m_briefOn && x < 392 && m_briefHeight > 0 && y >= m_briefTop && y <= m_briefTop + m_briefHeight)
        return;
    if (m_legendTop > 0 && y > m_legendTop && x < 156)
        return;
    if ((m_selectedCountry < 0 && m_signalsOn && x > w - 268) || (m_selectedCountry >= 0 && x > w - 300))
        return;
    // The ribbon lies at the bottom edge, or above the strip while the time machine is on, hence
    // the two different limits.
    if (!m_timeMachineOn && m_ribbonOn && x >= 148 && y >= h - 22)
        return;
    if (m_timeMachineOn && (y > h - 42 || (x >= 148 && m_ribbonOn && y >= h - 52)))
        return;

    // The square of 7.5 px, the farthest a point may be from the pointer. Each accepted offer
    // lowers it: after a point 5 px away (25), one at 6 px (36) is refused. An equal distance is
    // accepted, so among points at the same spot the later layer wins.
    double best = 56.25;
    const auto offer = [&](double lon, double lat, uint32_t color, QString title, QString subtitle, QString detail,
                           QString symbol) {
        float px = 0, py = 0;
        if (!project(lon, lat, px, py))
            return;
        const double d2 = double(px - x) * (px - x) + double(py - y) * (py - y);
        if (d2 > best)
            return;
        best = d2;
        m_hover = {true, px, py, color, std::move(title), std::move(subtitle), std::move(detail), std::move(symbol)};
    };
    // Dense layers are tested only near the pointer when it lies on the map.
    double plon = 0, plat = 0;
    unproject(x, y, plon, plat);
    const bool onMap = std::fabs(plon) <= 180 && std::fabs(plat) <= 90;
    // The wrapped difference puts 179 and -179 two degrees apart instead of 358. With the pointer
    // off the map every point passes, and the pixel distance in offer decides alone.
    const auto near = [&](double lon, double lat) {
        return !onMap || (std::fabs(wrapLongitude(lon - plon)) <= 25 && std::fabs(lat - plat) <= 20);
    };
    const auto loadText = [](const QString& symbol) {
        return symbol.isEmpty() ? QString() : tr_("click \u2192 load %1").arg(symbol);
    };

    if (m_cotOn)
        for (const CotBadge& b : m_data.cotBadges)
            if (b.hasData) {
                // The share is shown without a sign because the words long and short carry it:
                // -0.23 reads as net short 23%.
                const QString pct = numtext::number(std::fabs(b.netRatio) * 100, 'f', 0);
                offer(b.lon, b.lat, b.netRatio >= 0 ? 0xFF3B82F6 : 0xFFEF4444,
                      tr_("%1 \u00B7 futures positioning").arg(b.root),
                      (b.netRatio >= 0 ? tr_("Net long %1% of open interest") : tr_("Net short %1% of open interest"))
                          .arg(pct),
                      loadText(b.root), b.root);
            }
    // kind is a literal marked by QT_TR_NOOP and translated only here. Sites without a ticker are
    // offered too, just without the click hint. Filling both places in one arg call keeps a
    // percent sign in an operator's name from being taken for a placeholder.
    const auto sites = [&](const std::vector<Site>& list, const char* kind, uint32_t color) {
        for (const Site& s : list) {
            const QString ticker = m_data.operatorTicker.value(s.operatorName);
            offer(s.lon, s.lat, color, QStringLiteral("%1 \u00B7 %2").arg(s.operatorName, tr_(kind)), s.name,
                  loadText(ticker), ticker);
        }
    };
    if (m_builtinLayerOn[5])
        sites(m_data.fabs, QT_TR_NOOP("semiconductor fab"), 0xFFFF6B35);
    if (m_builtinLayerOn[6]) {
        sites(m_data.refineries, QT_TR_NOOP("refinery"), 0xFFFF6B35);
        sites(m_data.lngTerminals, QT_TR_NOOP("LNG terminal"), 0xFF3B82F6);
    }
    if (m_builtinLayerOn[0])
        for (const Quake& q : m_data.quakes)
            offer(q.lon, q.lat, 0xFFFF6B35, tr_("M%1 earthquake").arg(numtext::number(q.mag, 'f', 1)),
                  tr_("live seismic"), QString(), QString());
    if (m_builtinLayerOn[3])
        for (const Volcano& v : m_data.volcanoes)
            offer(v.lon, v.lat, 0xFFEF4444, v.name.isEmpty() ? tr_("Volcano") : v.name,
                  v.colorCode.isEmpty() ? tr_("eruption watch") : tr_("alert: %1").arg(v.colorCode), QString(),
                  QString());
    if (m_builtinLayerOn[1])
        for (const Storm& s : m_data.storms)
            offer(s.lon, s.lat, 0xFFFF6B35, s.name.isEmpty() ? tr_("Tropical system") : s.name,
                  tr_("cat %1 \u00B7 %2 kt").arg(s.category).arg(numtext::number(s.windKt, 'f', 0)), QString(),
                  QString());
    if (m_sessionsOn) {
        // With the time machine on, the sessions are judged at the replayed moment and not at the
        // present one.
        const QDateTime at =
            QDateTime::fromMSecsSinceEpoch(m_timeMachineOn ? m_timeMachineMs : nowMs(), QTimeZone::utc());
        const auto& table = market::worldExchanges();
        for (size_t i = 0; i < table.size(); ++i) {
            const market::ExchangeDef& e = table[i];
            const market::SessionStatus st = market::exchangeStatus(e, at);
            QString sub;
            // The order runs from least to most certain: OPEN is written only when the holidays
            // are known as well. A negative minutesToChange leaves the countdown empty, and a
            // question mark follows a time that is not certain.
            if (!st.known)
                sub = tr_("closed");
            else if (st.inHoursHolidaysUnknown())
                sub = tr_("in session hours \u00B7 holidays unknown");
            else
                sub = (st.open ? tr_("OPEN \u00B7 closes %1") : tr_("closed \u00B7 opens %1"))
                          .arg(st.minutesToChange >= 0 ? countdownText(st.minutesToChange) +
                                                             (st.changeKnown ? QString() : QStringLiteral("?"))
                                                       : QString());
            offer(e.lon, e.lat, st.openForCertain() ? 0xFFFF6B35 : 0xFF707780,
                  QStringLiteral("%1 \u00B7 %2").arg(tr_(e.city), QLatin1String(e.name)), sub, QString(), QString());
        }
    }
    for (const GLayer& layer : m_generic->layers()) {
        if (!layer.visible || layer.isPolygon || layer.isLine)
            continue;
        for (size_t i = 0; i < layer.points.size(); ++i) {
            const auto& [lon, lat] = layer.points[i];
            if (!near(lon, lat))
                continue;
            // pointMeta may be shorter than points; a point without an entry falls back to the
            // layer's label.
            const bool meta = i < layer.pointMeta.size();
            offer(lon, lat, 0xFFFF6B35, meta ? layer.pointMeta[i].name : tr_(layer.label),
                  meta ? layer.pointMeta[i].detail : QString(), QString(), QString());
        }
    }
    for (const Vessel& v : m_data.vessels) {
        // Layer 8 shows all vessels, layer 9 the sanctioned ones. With only layer 8 on, a
        // sanctioned vessel appears as an ordinary one; the red colour and the warning need layer
        // 9.
        const bool asSanctioned = v.sanctioned && m_builtinLayerOn[9];
        if (!(m_builtinLayerOn[8] || asSanctioned) || !near(v.lon, v.lat))
            continue;
        QString sub = v.shipType;
        // A negative speed or heading stands for no value and is left out.
        if (v.speedKn >= 0)
            sub += (sub.isEmpty() ? QString() : QStringLiteral("  \u00B7  ")) +
                   tr_("%1 kn").arg(numtext::number(v.speedKn, 'f', 1));
        if (v.headingDeg >= 0)
            sub += QStringLiteral("  \u00B7  ") + tr_("hdg %1").arg(numtext::number(v.headingDeg, 'f', 0));
        offer(v.lon, v.lat,
              asSanctioned ? 0xFFEF4444
              : v.isLng    ? 0xFF3B82F6
                           : 0xFFFF6B35,
              v.shipName.isEmpty() ? tr_("Vessel") : v.shipName, sub,
              asSanctioned ? QStringLiteral("! ") + tr_("SANCTIONED \u00B7 %1").arg(v.sanctionPrograms) : QString(),
              QString());
    }
    if (m_builtinLayerOn[10])
        for (const SancZone& z : m_data.sancZones)
            if (near(z.center.first, z.center.second))
                offer(z.center.first, z.center.second, 0xFFEF4444,
                      tr_("%1 \u2014 %2 sanctioned").arg(z.country, QString::number(z.entityCount)), z.programs,
                      z.sample.isEmpty() ? QString() : tr_("e.g. %1").arg(z.sample), QString());
}

} // namespace quorvane
