// The rotating 3-D volatility surface; see VolSurface3DWindow.h. Fetches only while shown (on
// every show and each minute); the 33 ms animation does nothing while hidden.
#include "briefing/VolSurface3DWindow.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "market/FuturesMonthCodes.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace vol_surface {

// A full circle in radians. m_angle is kept in the same unit and wrapped at this value on each
// animation tick.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTurnStep = 0.004319689898685966; // one turn per 48 s of 33 ms ticks
// Radians, about 35.5 degrees. A run for pictures uses this fixed angle, so that equal data gives
// an equal picture.
constexpr double kScreenshotAngle = 0.62;
// A surface no chain has: more expiries or strikes than this is not a chain snapshot.
constexpr int kMaxExpiries = 512;
// This bounds what a reply may carry and rejects the whole document. It is separate from
// kMaxStrikes, which only thins how many strikes are drawn.
constexpr int kMaxStrikeCount = 8192;

// A futures root and the fund whose option chain stands in for it.
struct Root {
    const char* root;
    const char* fund;
};
// No root here is the beginning of another, so the order of the entries does not affect the match.
// Keep that in mind when adding one, as the first match wins.
constexpr Root kRoots[] = {{"ES", "SPY"}, {"MES", "SPY"}, {"NQ", "QQQ"},  {"MNQ", "QQQ"},
                           {"YM", "DIA"}, {"MYM", "DIA"}, {"RTY", "IWM"}, {"M2K", "IWM"}};

// One column to draw. The column index counts the selected strikes, not the positions in
// Surface::strikes; valueAt in paintContent translates it. The depth is only a sort key for the
// current angle.
struct Cell {
    int row;
    int column;
    double depth;
};

// Blends from kShort at lo to kLong at hi, then scales the brightness by k, which paintContent
// uses to shade the sides. Values outside the range take the end colours, and an empty range (hi
// not above lo) takes the middle of the blend instead of dividing by zero.
QColor ramp(double v, double lo, double hi, double k) {
    const double t = hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.5;
    const auto ch = [&](int s, int l) { return std::clamp(int(k * (s + (l - s) * t)), 0, 255); };
    return QColor(ch(kShort.red(), kLong.red()), ch(kShort.green(), kLong.green()), ch(kShort.blue(), kLong.blue()));
}

// The outline a column covers on screen: the convex hull of its corners as projected (a parallel
// projection of a box), always wound the same way so that overlapping columns add up.
QPolygonF outline2d(QList<QPointF> points) {
    // The hull is built as two monotone chains, which needs the points ordered by x, with ties
    // broken by y. At least one point is required, as each pass ends by removing the last one.
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    // The sign tells which way the path o, a, b turns; zero means that the three lie on one line
    // or that two of them coincide.
    const auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QList<QPointF> hull;
    // The first pass builds one side of the hull from left to right, the second the other side
    // over the reversed points. `start` keeps the second pass from removing points that belong to
    // the first.
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype start = hull.size();
        for (const QPointF& pt : points) {
            // Testing against zero inclusively also drops collinear and repeated points, which
            // occur when a column of no height projects its top onto its base.
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.last(), pt) <= 0)
                hull.removeLast();
            hull.append(pt);
        }
        // The end point of each chain is the starting point of the other, so it is dropped here to
        // appear once.
        hull.removeLast();
        std::reverse(points.begin(), points.end());
    }
    return QPolygonF(hull);
}

// Where a caption of `size` can stand clear of the columns: walking out from `anchor` along
// `outward`, the first box inside `room` that meets neither the columns nor a box already
// taken; else the first clear corner of `room`; else at the anchor, as the surface hides it.
QRectF clearBox(const QPointF& anchor, QPointF outward, const QSizeF& size, const QRectF& room,
                const QPainterPath& columns, const QList<QRectF>& taken) {
    const auto clear = [&](const QRectF& box) {
        if (!room.contains(box) || columns.intersects(box))
            return false;
        for (const QRectF& t : taken)
            if (t.intersects(box))
                return false;
        return true;
    };
    // Only the direction of `outward` counts. If the anchor falls on the centre there is no
    // direction, and the walk goes straight up the screen, where y decreases.
    const double length = std::hypot(outward.x(), outward.y());
    outward = length > 1e-9 ? outward / length : QPointF(0, -1);
    // The diagonal of the room is the longest distance within it, so from an anchor inside it the
    // walk reaches the edge whatever the direction.
    const double reach = std::hypot(room.width(), room.height());
    for (double step = 0; step <= reach; step += 4) {
        const QPointF at = anchor + outward * step;
        const QRectF box(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height());
        if (clear(box))
            return box;
    }
    const QRectF corners[] = {
        QRectF(room.topLeft(), size),
        QRectF(QPointF(room.right() - size.width(), room.top()), size),
        QRectF(QPointF(room.left(), room.bottom() - size.height()), size),
        QRectF(QPointF(room.right() - size.width(), room.bottom() - size.height()), size),
    };
    for (const QRectF& box : corners)
        if (clear(box))
            return box;
    // The last resort is not tested against anything: the box is centred over the anchor with its
    // lower edge on it.
    return QRectF(anchor.x() - size.width() / 2, anchor.y() - size.height(), size.width(), size.height());
}

} // namespace vol_surface
using namespace vol_surface;

// Maps a symbol to the chain that is requested. The text is trimmed, put in upper case and cut at
// its first dot, unless the dot is the first character. If isContractTail accepts "Z5", then
// "esz5.x" becomes "ESZ5", matches root ES and yields SPY.
QString VolSurface3DWindow::chainSymbolFor(const QString& symbol) {
    QString text = symbol.trimmed().toUpper();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0)
        text = text.left(dot);
    for (const Root& r : kRoots) {
        const QString root = QString::fromLatin1(r.root);
        // Beginning with the letters of a root is not enough: the rest must also pass as a
        // contract tail, otherwise the symbol stays itself.
        if (text == root || (text.startsWith(root) && isContractTail(text.mid(root.size()))))
            return QString::fromLatin1(r.fund);
    }
    return text;
}

// Returns positions in `strikes`, in their given order, not prices. Ties in distance go to the
// earlier strike, because the comparisons are strict.
QList<int> VolSurface3DWindow::selectStrikes(const QList<double>& strikes, const QList<QList<double>>& grid,
                                             double spot) {
    const int count = int(strikes.size());
    if (count == 0)
        return {};
    // Without a spot the middle of the list stands for the money.
    int atm = count / 2;
    if (spot > 0) {
        double best = std::numeric_limits<double>::infinity();
        for (int k = 0; k < count; ++k)
            if (std::fabs(strikes[k] - spot) < best) {
                best = std::fabs(strikes[k] - spot);
                atm = k;
            }
    }
    // A strike counts as quoted when at least one expiry has a positive volatility for it. Rows
    // may be shorter than the strike list, hence the size test.
    QList<int> quoted;
    for (int k = 0; k < count; ++k)
        for (const QList<double>& row : grid)
            if (row.size() > k && row[k] > 0) {
                quoted.append(k);
                break;
            }
    // With no quotes at all a single strike is returned, which paintContent answers with its
    // message about too few strikes.
    if (quoted.isEmpty())
        quoted.append(atm);
    const double target = spot > 0 ? spot : strikes[atm];
    int anchor = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < quoted.size(); ++i)
        if (std::fabs(strikes[quoted[i]] - target) < best) {
            best = std::fabs(strikes[quoted[i]] - target);
            anchor = i;
        }
    // Rounding up is what keeps the count within kMaxStrikes. With 40 quoted strikes the step is
    // ceil(40 / 15) = 3; rounding down to 2 would leave 20.
    const int step = std::max(1, int(std::ceil(double(quoted.size()) / kMaxStrikes)));
    QList<int> selected;
    // Starting at the anchor's remainder makes the stride land on the anchor. With 40 quoted, step
    // 3 and anchor 20, the start is 2 and the picks are 2, 5, ... 20, ... 38, which is 13 strikes.
    for (int i = anchor % step; i < quoted.size(); i += step)
        selected.append(quoted[i]);
    return selected;
}

// Parses into a local Surface and writes `out` only on success, so a rejected reply leaves the
// caller's surface as it was.
bool VolSurface3DWindow::surfaceOf(const QByteArray& body, Surface* out, QString* error) {
    const auto root = briefing::replyOrFailure(body, error);
    if (!root)
        return false;
    // A missing or mistyped key reads as an empty array. A reply with none of the three arrays
    // therefore passes the shape test as an empty surface, which lets a warming-up answer through
    // with its flag.
    const QJsonArray strikes = root->value(QLatin1String("strikes")).toArray();
    const QJsonArray dtes = root->value(QLatin1String("dtes")).toArray();
    const QJsonArray grid = root->value(QLatin1String("iv_grid")).toArray();
    // Every expiry has its row of the grid: a grid of another height is a broken document,
    // never a partial surface.
    if (grid.size() != dtes.size() || dtes.size() > kMaxExpiries || strikes.size() > kMaxStrikeCount) {
        *error = QStringLiteral("bad surface shape");
        return false;
    }
    Surface s;
    s.warmingUp = root->value(QLatin1String("data_state")).toString() == QLatin1String("warming_up");
    // Zero stands for an unknown spot from here on: selectStrikes falls back to the middle strike
    // and the caption leaves the spot out.
    const double spot = root->value(QLatin1String("spot")).toDouble(0);
    s.spot = std::isfinite(spot) ? spot : 0.0;
    for (const QJsonValue& v : strikes) {
        // An unreadable strike becomes 0 and is not skipped, since strikes and grid cells are
        // matched by position and a gap would shift all that follow.
        const double k = v.toDouble(0);
        s.strikes.append(std::isfinite(k) ? k : 0.0);
    }
    for (const QJsonValue& v : dtes) {
        const double d = v.toDouble(0);
        // Only whole numbers below a million in size are taken, which also keeps the conversion to
        // int within range. Anything else becomes 0 and holds its place.
        s.days.append(std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e6 ? int(d) : 0);
    }
    for (const QJsonValue& v : grid) {
        // A grid entry that is not an array becomes an empty row, so that the row count still
        // equals the number of expiries. Row lengths are not checked here; readers must test the
        // index.
        QList<double> row;
        if (v.isArray())
            for (const QJsonValue& cell : v.toArray()) {
                // A null or non-numeric cell reads as 0, the mark for an absent quote.
                const double iv = cell.toDouble(0);
                row.append(std::isfinite(iv) ? iv : 0.0);
            }
        s.grid.append(row);
    }
    *out = s;
    return true;
}

VolSurface3DWindow::VolSurface3DWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus), m_fetcher(new PanelDataFetcher(this)),
      m_refreshTimer(new QTimer(this)), m_animationTimer(new QTimer(this)) {
    setMinimumSize(560, 380);
    // Tells Qt not to clear the background before painting, so paintContent has to fill its whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &VolSurface3DWindow::onSurface);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &VolSurface3DWindow::onSurfaceFailed);
    if (bus)
        connect(bus, &SymbolBus::symbolChanged, this, &VolSurface3DWindow::onSymbolChanged);
    connect(m_refreshTimer, &QTimer::timeout, this, &VolSurface3DWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    // Only the interval is set here. The timer is started by startBuild or showEvent, once there
    // is a surface to turn.
    m_animationTimer->setInterval(kAnimationMs);
    connect(m_animationTimer, &QTimer::timeout, this, &VolSurface3DWindow::onAnimationTick);
    // Without a bus, or with no symbol on it yet, the window shows ES, and so the SPY chain.
    m_symbol = bus ? bus->symbol() : QString();
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_chainSymbol = chainSymbolFor(m_symbol);
    refresh();
}

// Does nothing while hidden, although the minute timer keeps running. The first request therefore
// comes from showEvent, and each later show asks again at once instead of waiting for the timer.
void VolSurface3DWindow::refresh() {
    if (!isVisible())
        return;
    m_fetcher->fetch(QStringLiteral("%1?symbol=%2").arg(QLatin1String(kPath), briefing::pathValue(m_chainSymbol)),
                     kTimeoutMs);
}

void VolSurface3DWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    const QString chain = chainSymbolFor(symbol);
    // Symbols sharing a chain keep the surface and need no request: going from ES to MES stays on
    // SPY and changes only the title.
    if (chain != m_chainSymbol) {
        m_chainSymbol = chain;
        // Emptying the surface removes the old chain's picture at once, and makes the next filled
        // reply count as a first landing in onSurface, so the columns rise again.
        m_surface = Surface{};
        // The old chain's answer must not land under the new one, also while hidden.
        m_fetcher->abandon();
        refresh();
    }
    markContentDirty();
}

void VolSurface3DWindow::onSurface(const QByteArray& body) {
    Surface s;
    QString error;
    // A reply that arrives but cannot be read takes the same path as a failed request.
    if (!surfaceOf(body, &s, &error)) {
        onSurfaceFailed(error);
        return;
    }
    // Has to be read before the assignment below. The rise plays only when going from no surface
    // to a filled one; the regular refresh swaps the data without replaying it.
    const bool wasEmpty = m_surface.grid.isEmpty();
    m_surface = s;
    m_lastUpdate = OwnStamp::now();
    m_error.clear();
    if (wasEmpty && !m_surface.grid.isEmpty())
        startBuild();
    else
        markContentDirty();
}

// Only the message changes. The last good surface and its time stamp stay, so the columns remain
// on screen while the header reports the failure.
void VolSurface3DWindow::onSurfaceFailed(const QString& message) {
    m_error = message.isEmpty() ? QStringLiteral("fetch failed") : message;
    markContentDirty();
}

void VolSurface3DWindow::startBuild() {
    // For pictures the surface stands at full height and a fixed angle, and the timer is not
    // started, so nothing moves.
    if (briefing::screenshotRun()) {
        m_progress = 1.0;
        m_angle = kScreenshotAngle;
        markContentDirty();
        return;
    }
    // The rise is measured from this moment on the clock, not by counting ticks.
    m_buildStartMs = fixedOrWallNowMs();
    m_progress = 0.0;
    if (!m_animationTimer->isActive())
        m_animationTimer->start();
    markContentDirty();
}

// The angle is in radians and is taken as given, since only its sine and cosine are used; the
// progress is held to 0..1.
void VolSurface3DWindow::setPose(double progress, double angle) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_angle = angle;
    markContentDirty();
}

void VolSurface3DWindow::onAnimationTick() {
    if (!isVisible())
        return;
    // The rise follows the clock while the turn follows the ticks: late ticks slow the turn but do
    // not prolong the rise. A tick 550 ms after the start gives 550 / 1100 = 0.5.
    if (m_progress < 1.0)
        m_progress = std::clamp(double(fixedOrWallNowMs() - m_buildStartMs) / kBuildMs, 0.0, 1.0);
    m_angle = std::fmod(m_angle + kTurnStep, kTwoPi);
    markContentDirty();
}

void VolSurface3DWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
    // With no surface yet the timer is left to startBuild, and a picture run stays still.
    if (!m_animationTimer->isActive() && !m_surface.grid.isEmpty() && !briefing::screenshotRun())
        m_animationTimer->start();
}

void VolSurface3DWindow::paintContent(QPainter& p, const QRect& rect) {
    const int w = rect.width();
    const int h = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    // The proxy wording appears whenever the chain differs from the symbol as typed, so the trader
    // can see that a fund's volatility is on show.
    const QString title =
        m_chainSymbol == m_symbol.trimmed().toUpper()
            ? tr_("VOL SURFACE 3D \u2014 %1").arg(m_chainSymbol)
            : tr_("VOL SURFACE 3D \u2014 %1 \u00b7 proxy for %2").arg(m_chainSymbol, m_symbol);
    const dense::StatusText fresh =
        dense::freshnessStatus(m_lastUpdate, m_error.isEmpty(), m_error);
    const int H = dense::panelHeader(p, w, title, fresh.text, fresh.colour, QString(), true);
    const QRect body(QPoint(rect.left() + 16, rect.top() + H), QPoint(rect.right() - 16, rect.bottom()));
    const Surface& s = m_surface;
    // The height test also guards valueAt, which indexes the grid by expiry without a check of its
    // own.
    if (s.days.isEmpty() || s.strikes.isEmpty() || s.grid.size() != s.days.size()) {
        dense::honestEmpty(p, body,
                           s.warmingUp ? tr_("Chain snapshot warming up \u2014 the first surface lands within a minute")
                                       : tr_("No chain snapshot for %1 yet").arg(m_chainSymbol), true);
        return;
    }
    const QList<int> selected = selectStrikes(s.strikes, s.grid, s.spot);
    if (selected.size() < 2) {
        dense::honestEmpty(p, body, tr_("Not enough quoted strikes to build a surface for %1").arg(m_chainSymbol), true);
        return;
    }
    const int C = int(selected.size());
    const int R = int(s.days.size());
    // Takes a position among the selected strikes and gives 0 where the row is too short, the same
    // as for an absent quote.
    const auto valueAt = [&](int r, int c) {
        const QList<double>& row = s.grid[r];
        const int k = selected[c];
        return k < row.size() ? row[k] : 0.0;
    };
    // The range spans only the strikes drawn, so height and colour use their full scale for what
    // is visible. Absent quotes are left out, as their zeros would pull the minimum down.
    double hi = -std::numeric_limits<double>::infinity();
    double mn = std::numeric_limits<double>::infinity();
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            if (const double v = valueAt(r, c); v > 0) {
                hi = std::max(hi, v);
                mn = std::min(mn, v);
            }
    if (!std::isfinite(hi)) {
        hi = 0;
        mn = 0;
    }
    // When all quotes are equal, the lower end is moved below them to keep the range from being
    // empty: at 20 throughout, lo is 19 and each column stands at full height.
    const double lo = hi > mn ? mn : std::max(hi - 1, 0.0);

    const double A = h - H - 17;
    // The cell size is the smaller of what height and width allow. With C + R = 25, A = 310 and w
    // = 920 these are 310 / 15.5 = 20 and 920 / 23 = 40, so 20 pixels. The angle plays no part, so
    // the field keeps its size while turning.
    const double cell = std::min(A / ((C + R) * 0.62), w / ((C + R) * 0.92));
    // The height in pixels of a full column: seven cells, but at most 42 percent of the free
    // height, so that large cells do not push the columns out of the panel.
    const double T = std::min(7 * cell, 0.42 * A);
    const double X0 = (rect.left() + rect.right()) / 2;
    const double Y0 = (h - 18 + H) / 2 + 0.2 * A;
    const double cs = std::cos(m_angle);
    const double sn = std::sin(m_angle);
    // Half-way positions of columns and rows. Measuring from them makes the field turn about its
    // own middle.
    const double cc = (C - 1) / 2.0;
    const double rc = (R - 1) / 2.0;
    // Distance towards the viewer after the turn; it must use the same rotation as project, or the
    // drawing order would not fit the picture.
    const auto depthOf = [&](double c, double r) {
        const double x = cell * (c - cc);
        const double z = cell * (r - rc);
        return x * sn + z * cs;
    };
    // Turns a grid position about the vertical axis and projects it without perspective. The
    // factor 0.46 flattens the ground as if seen from above, and f, from 0 to 1, lifts the point
    // by that share of T.
    const auto project = [&](double c, double r, double f) {
        const double x = cell * (c - cc);
        const double z = cell * (r - rc);
        return QPointF(x * cs - z * sn + X0, 0.46 * (x * sn + z * cs) + Y0 - f * T);
    };

    QList<Cell> cells;
    cells.reserve(R * C);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            cells.append({r, c, depthOf(c, r)});
    // Farthest first, so that nearer columns paint over those behind them. The order depends on
    // the angle and is worked out for each frame.
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.depth < b.depth; });

    // What the columns cover on screen, so the depth caption can be set where it stays readable.
    QPainterPath columns;
    columns.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    for (const Cell& k : cells) {
        const double v = valueAt(k.row, k.column);
        if (v <= 0)
            continue;
        // The lowest quote gets height 0 and shows as a flat tile, which sets it apart from an
        // absent quote that draws nothing.
        double f = hi > lo ? (v - lo) / (hi - lo) : 0.5;
        if (m_progress < 1.0) {
            // The last expiry starts first and each row before it 70 ms later; a row takes 605 ms
            // and slows towards its end. Half-way (550 ms) with five rows, row 0 has t = (550 -
            // 280) / 605 = 0.45 and stands at about 83 percent of its height. At full progress
            // this step is skipped.
            const double t = std::clamp((kBuildMs * m_progress - 70.0 * (R - 1 - k.row)) / 605.0, 0.0, 1.0);
            f *= 1 - (1 - t) * (1 - t) * (1 - t);
        }
        const double c = k.column;
        const double r = k.row;
        // Half a column's width in cells, which leaves a gap of 0.16 cell between neighbours.
        const double e = 0.42;
        p.setPen(Qt::NoPen);
        // The two sides are darker than the top, at 0.55 and 0.4 of its brightness, so the faces
        // can be told apart. The colour comes from the value itself, not from the height reached
        // so far in the rise.
        p.setBrush(ramp(v, lo, hi, 0.55));
        p.drawPolygon(QPolygonF(
            {project(c - e, r + e, 0), project(c + e, r + e, 0), project(c + e, r + e, f), project(c - e, r + e, f)}));
        p.setBrush(ramp(v, lo, hi, 0.4));
        p.drawPolygon(QPolygonF(
            {project(c + e, r - e, 0), project(c + e, r + e, 0), project(c + e, r + e, f), project(c + e, r - e, f)}));
        const QPolygonF top(
            {project(c - e, r - e, f), project(c + e, r - e, f), project(c + e, r + e, f), project(c - e, r + e, f)});
        const QColor colour = ramp(v, lo, hi, 1.0);
        p.setBrush(colour);
        p.drawPolygon(top);
        QColor outline = colour;
        outline.setAlpha(150);
        p.setPen(QPen(outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(top);
        // All eight corners go in, since which of them form the outline changes with the angle.
        // The height is the current one, so the covered area grows with the rise.
        columns.addPolygon(outline2d({project(c - e, r - e, 0), project(c + e, r - e, 0), project(c + e, r + e, 0),
                                      project(c - e, r + e, 0), project(c - e, r - e, f), project(c + e, r - e, f),
                                      project(c + e, r + e, f), project(c - e, r + e, f)}));
        columns.closeSubpath();
    }

    p.setFont(uiFont(8));
    p.setPen(kTextDimmed);
    // The strike captions hang on the ground just outside the corners of the last expiry's row,
    // and so travel with the field as it turns.
    const QPointF first = project(-0.6, R - 0.4, 0);
    const QRectF firstBox(first.x() - 40, first.y() + 2, 80, 12);
    p.drawText(firstBox, Qt::AlignCenter, numtext::number(s.strikes[selected.first()], 'f', 0));
    const QPointF last = project(C - 0.4, R - 0.4, 0);
    const QRectF lastBox(last.x() - 40, last.y() + 2, 80, 12);
    p.drawText(lastBox, Qt::AlignCenter, numtext::number(s.strikes[selected.last()], 'f', 0));
    // The far expiry's caption belongs to the back corner, which the columns stand in front of:
    // it is set out from that corner, away from the surface's middle, where nothing covers it,
    // clear of the range line under the header and of the footer.
    const QString depth = tr_("%1d out").arg(s.days.last());
    // Measures with the painter's current font, so it must come after the small caption font is
    // set and before the bold one.
    const QFontMetricsF depthMetrics(p.font());
    // Two pixels of clearance round the glyphs: a caption touching a column reads as part of it.
    const QSizeF depthSize(depthMetrics.horizontalAdvance(depth) + 8, std::ceil(depthMetrics.height()) + 4);
    const QPointF back = project(-0.6, -0.6, 0);
    const QRectF room(QPointF(rect.left() + 4, H + 16), QPointF(rect.right() - 4, h - 20));
    // Needs the finished `columns` path, so it follows the drawing loop. The direction runs from
    // the middle of the ground through the back corner. Of each 80-pixel strike box only the
    // middle 20 pixels count as taken.
    const QRectF depthBox = clearBox(back, back - project(cc, rc, 0), depthSize, room, columns,
                                     {firstBox.adjusted(30, 0, -30, 0), lastBox.adjusted(30, 0, -30, 0)});
    p.drawText(depthBox, Qt::AlignCenter, depth);

    p.setFont(uiFont(8, QFont::Bold));
    p.setPen(kTextMuted);
    const QString spotPart =
        s.spot > 0 ? QStringLiteral("  \u00b7  ") + tr_("spot %1").arg(numtext::number(s.spot, 'f', 2)) : QString();
    // C is the number of strikes drawn after thinning, not the number quoted in the chain.
    p.drawText(QRect(QPoint(rect.left() + 10, H + 2), QPoint(rect.right() - 10, H + 14)),
               int(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("IV %1%\u2013%2%  \u00b7  %3 \u00d7 %4%5")
                   .arg(numtext::number(lo, 'f', 1), numtext::number(hi, 'f', 1),
                        trCountArg("%1 strike near the money", "%1 strikes near the money", C),
                        trCountArg("%1 expiry", "%1 expiries", R), spotPart));
    dense::legendFooter(
        p, rect,
        QStringLiteral("height + colour = implied vol \u00b7 strikes across, days to expiry back \u00b7 "
                       "quote-derived from the chain snapshot \u00b7 absent quotes leave no column"),
        {{QStringLiteral("low IV"), kShort}, {QStringLiteral("high IV"), kLong}});
}

} // namespace quorvane
