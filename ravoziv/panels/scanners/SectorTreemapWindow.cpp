// Hit rectangles are the rows' final places: a click during a slide selects where the row is
// going, not where it is drawn.
#include "panels/scanners/SectorTreemapWindow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/PennyScannerWindow.h"
#include "render/dense.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// Stands for a number that was not sent. It must be caught with isfinite before it is compared or
// drawn, because each ordered comparison with NaN is false.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr int kRotationRowHeight = 17;
constexpr int kRotationTimeoutMs = 9000;

struct RotationSeed {
    const char* name;
    const char* etf;
    double weight;
};
// The etf string is the key that joins a row to the reply, so it has to match the reply's ticker
// exactly. The weights are fractions that add up to 1.000, which makes indexMove() a true weighted
// mean when all the sectors report. Adding or changing a row means keeping that sum.
constexpr RotationSeed kSeeds[] = {
    {"Information Technology", "XLK", 0.300}, {"Financials", "XLF", 0.135},
    {"Health Care", "XLV", 0.115},            {"Consumer Discretionary", "XLY", 0.105},
    {"Communication Services", "XLC", 0.090}, {"Industrials", "XLI", 0.080},
    {"Consumer Staples", "XLP", 0.060},       {"Energy", "XLE", 0.040},
    {"Utilities", "XLU", 0.025},              {"Materials", "XLB", 0.022},
    {"Real Estate", "XLRE", 0.028},
};

bool sectorShot() { return qEnvironmentVariableIsSet("QUORVANE_SECTORSHOT"); }

double rotationNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : kNoValue;
}

// Both corners are inclusive, so the width is r - l + 1: corners 10 and 49 give 40 pixels, and y
// to y + 16 gives the 17 of a full row.
QRect rotationCorners(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

} // namespace

// Sets up the fixed rows, the fetcher and two of the three timers; startTrace() makes the third
// when it is first needed. Replies come back through onFetched() or onFetchFailed(), which change
// the state and ask for a repaint.
SectorTreemapWindow::SectorTreemapWindow(SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_bus(bus), m_status(QStringLiteral("Loading...")), m_spyChange1mo(kNoValue), m_spyChange3mo(kNoValue) {
    setMinimumSize(640, 300);
    // Qt no longer clears the background, so paintEvent() has to fill the whole rectangle first or
    // old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_sectors.reserve(11);
    // Sector gives its eight numbers no default, so they are set to NaN here. Sector is filled by
    // position, so a new field in the struct needs its place in this list too.
    for (const RotationSeed& s : kSeeds)
        m_sectors.push_back({QString::fromLatin1(s.name), QString::fromLatin1(s.etf), s.weight, false, kNoValue, kNoValue,
                             kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, false, QRectF()});
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &SectorTreemapWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &SectorTreemapWindow::onFetchFailed);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(1000);
    connect(m_tickTimer, &QTimer::timeout, this, [this] {
        // The test reads the count before raising it: from 0 it sees 0 to 59, so the 60th
        // one-second tick passes and a visible panel asks once a minute. The count starts again
        // even when the panel is hidden, since showEvent() makes its own request.
        if (m_ticks++ > 58) {
            m_ticks = 0;
            if (isVisible() && !sectorShot())
                fetch();
        }
        // Repaints each second even without a reply, because the freshness text in the header is
        // worked out from the current time.
        update();
    });
    m_tickTimer->start();
    m_flashTimer = new QTimer(this);
    m_flashTimer->setInterval(33);
    // Runs at about 30 frames a second while a row flashes. The repaint is requested before the
    // check, so one more frame is painted after the last flash ends and clears its colour.
    connect(m_flashTimer, &QTimer::timeout, this, [this] {
        update();
        const int64_t now = fixedOrWallNowMs();
        if (std::none_of(m_flashUntil.cbegin(), m_flashUntil.cend(), [now](int64_t end) { return dense::flashRunning(end, now); }))
            m_flashTimer->stop();
    });
    if (!sectorShot())
        fetch();
}

void SectorTreemapWindow::fetch() { m_fetcher->fetch(QStringLiteral("/api/panels/sector-rotation"), kRotationTimeoutMs); }

// Resetting the count puts the next timed request a full 60 ticks after this one.
void SectorTreemapWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_ticks = 0;
    if (!sectorShot())
        fetch();
}

// A failed request leaves hasData alone, so this stays true and the last rows stay on screen. A
// flag is cleared when a readable reply leaves that fund out.
bool SectorTreemapWindow::anyData() const {
    return std::any_of(m_sectors.begin(), m_sectors.end(), [](const Sector& s) { return s.hasData; });
}

// Returns indices into m_sectors and leaves the vector itself in seed order. Rows with a known day
// come first, largest gain at the top, and the rest follow by weight. With XLE +1.2, XLF -0.5 and
// XLK and XLU unknown, the order is XLE, XLF, XLK (0.300), XLU (0.025).
std::vector<int> SectorTreemapWindow::sortedOrder() const {
    std::vector<int> order(m_sectors.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int ia, int ib) {
        const Sector& a = m_sectors[std::size_t(ia)];
        const Sector& b = m_sectors[std::size_t(ib)];
        const bool va = a.hasData && std::isfinite(a.change1d);
        const bool vb = b.hasData && std::isfinite(b.change1d);
        // Known and unknown days are separated before any values are compared. A NaN reaching the
        // comparison below would break the strict ordering that the sort relies on.
        if (va != vb)
            return va;
        if (va && a.change1d != b.change1d)
            return a.change1d > b.change1d;
        return a.weight > b.weight;
    });
    return order;
}

double SectorTreemapWindow::indexMove() const {
    double sum = 0;
    bool any = false;
    for (const Sector& s : m_sectors)
        if (s.hasData && std::isfinite(s.change1d)) {
            // The sum is not divided by the weight that reported. XLK at +1.0 and XLF at -2.0
            // alone give 0.300 - 0.270 = +0.03.
            sum += s.weight * s.change1d;
            any = true;
        }
    // With no sector's day to weigh the index's move is unknown, never a flat +0.00%.
    return any ? sum : kNoValue;
}

// Applies one reply in a fixed order: parse, update the rows, start flashes, then compare the new
// ranking with the last one. A reply that cannot be parsed goes to onFetchFailed() before any row
// is touched.
void SectorTreemapWindow::onFetched(const QByteArray& bytes) {
    const std::optional<QJsonObject> root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Anything but "live", a missing field included, counts as not live. The rows are still
    // updated from such a reply; the flag decides the status text.
    const bool live = root->value(QLatin1String("data_state")).toString() == QLatin1String("live");
    m_regime = root->value(QLatin1String("regime")).toString();
    m_spyChange1mo = rotationNumber(*root, "spy_change_1mo_pct");
    m_spyChange3mo = rotationNumber(*root, "spy_change_3mo_pct");
    // Indexes the reply by ticker so that its order does not matter and unknown tickers are
    // ignored. If a ticker comes twice, the later entry replaces the earlier one. Without a
    // "sectors" array the table is empty and each row loses its data.
    QHash<QString, QJsonObject> byTicker;
    for (const QJsonValue& v : root->value(QLatin1String("sectors")).toArray()) {
        const QJsonObject o = v.toObject();
        byTicker.insert(o.value(QLatin1String("ticker")).toString(), o);
    }
    const int64_t now = fixedOrWallNowMs();
    for (Sector& s : m_sectors) {
        const auto it = byTicker.constFind(s.etf);
        if (it == byTicker.cend()) {
            s.hasData = false;
            continue;
        }
        const QJsonObject& o = *it;
        s.price = rotationNumber(o, "price");
        s.change1d = rotationNumber(o, "change_1d_pct");
        s.change5d = rotationNumber(o, "change_5d_pct");
        s.change1mo = rotationNumber(o, "change_1mo_pct");
        s.change3mo = rotationNumber(o, "change_3mo_pct");
        s.change6mo = rotationNumber(o, "change_6mo_pct");
        s.rs1mo = rotationNumber(o, "rs_1mo_vs_spy");
        s.rs3mo = rotationNumber(o, "rs_3mo_vs_spy");
        // A reply without this field keeps the earlier classification instead of turning the
        // sector defensive.
        if (o.contains(QLatin1String("cyclical")))
            s.cyclical = o.value(QLatin1String("cyclical")).toBool();
        s.hasData = true;
        // A flash needs an earlier value, so the first reply does not set one off. An unknown day
        // leaves the remembered value in place: 0.50, then nothing, then 0.80 still flashes
        // upwards. The 1e-9 margin keeps rounding noise from counting as a move.
        if (std::isfinite(s.change1d)) {
            const auto last = m_lastChange1d.constFind(s.etf);
            if (last != m_lastChange1d.cend() && std::fabs(*last - s.change1d) > 1e-9) {
                m_flashUntil.insert(s.etf, dense::flashUntil(now));
                m_flashDir.insert(s.etf, s.change1d > *last ? 1 : -1);
            }
            m_lastChange1d.insert(s.etf, s.change1d);
        }
    }
    // Range-checked before it becomes an integer: a huge or non-finite number reads as 0.
    m_asOfMs = PennyScannerWindow::asOfMs(root->value(QLatin1String("as_of_ms")));
    // Entries stay in m_flashUntil after they end, so the timer may start with nothing to show;
    // its first timeout then stops it.
    if (!m_flashUntil.isEmpty() && !m_flashTimer->isActive())
        m_flashTimer->start();
    if (anyData()) {
        QStringList order;
        for (int i : sortedOrder())
            order << m_sectors[std::size_t(i)].etf;
        // An empty last order means no rows have been ranked yet, so they trace in. Later a
        // changed order slides the rows. The ranks must be taken from m_lastOrder before it is
        // overwritten below, as paintEvent() measures each slide from them.
        if (m_lastOrder.isEmpty()) {
            startTrace(Trace::Intro);
        } else if (order != m_lastOrder) {
            m_previousRank.clear();
            for (int i = 0; i < m_lastOrder.size(); ++i)
                m_previousRank.insert(m_lastOrder.at(i), i);
            startTrace(Trace::Reorder);
        }
        m_lastOrder = order;
    }
    m_live = live;
    m_status = live ? QStringLiteral("LIVE") : QStringLiteral("NO DATA");
    update();
}

// The rows are kept, and anyData() tells the wording whether there are old figures to show.
// Clearing m_live makes the header print m_status in place of the freshness text.
void SectorTreemapWindow::onFetchFailed(const QString& reason) {
    m_live = false;
    m_status = feed::failureStatus(anyData(), reason, feed::Separator::Hyphen);
    update();
}

void SectorTreemapWindow::startTrace(Trace kind) {
    m_traceKind = kind;
    // For 11 sectors the intro lasts 55 * 11 + 460 = 1065 ms. The last row starts at 80 + 55 * 10
    // = 630 ms and needs 380, so it settles at 1010, inside that time. The 620 must match the
    // divisor in paintEvent().
    m_traceDurationMs = kind == Trace::Intro ? 55.0 * double(m_sectors.size()) + 460 : 620;
    double pinned = 1.0;
    // A pinned phase is stored as it is and the timer is not started, so the frame holds still.
    if (trace::harnessPinned(&pinned)) {
        m_tracePhase = pinned;
        update();
        return;
    }
    // Resetting the start time also restarts a trace that is still running, using the new kind and
    // duration.
    m_traceStartMs = fixedOrWallNowMs();
    m_tracePhase = 0;
    if (!m_traceTimer) {
        m_traceTimer = new QTimer(this);
        m_traceTimer->setInterval(16);
        connect(m_traceTimer, &QTimer::timeout, this, [this] {
            // The phase comes from elapsed time and not from a count of ticks, so late ticks skip
            // frames without making the trace longer.
            m_tracePhase = std::clamp(double(fixedOrWallNowMs() - m_traceStartMs) / m_traceDurationMs, 0.0, 1.0);
            if (m_tracePhase >= 1)
                m_traceTimer->stop();
            update();
        });
    }
    if (!m_traceTimer->isActive())
        m_traceTimer->start();
    update();
}

// Stops the timer first, since its next tick would overwrite the phase. The kind and duration stay
// as the last startTrace() set them.
void SectorTreemapWindow::pinTraceForTest(double phase) {
    if (m_traceTimer)
        m_traceTimer->stop();
    m_tracePhase = std::clamp(phase, 0.0, 1.0);
    update();
}

// Paints the table and also stores each row's hit rectangle, which mousePressEvent() reads. Clicks
// therefore follow the layout of the latest paint.
void SectorTreemapWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // W is the table's width and never falls below 602, which leaves the sector name 602 - 530 =
    // 72 pixels beside the fixed columns.
    const int w = width(), h = height(), W = std::max(w, 602);
    p.fillRect(rect(), kBg);
    const int64_t now = fixedOrWallNowMs();
    const bool data = anyData();
    dense::StatusText status{m_status, kTextMuted};
    if (data && m_live)
        status = dense::freshnessStatus(m_asOfMs, true, QString(), now);
    dense::panelHeader(p, w, QStringLiteral("SECTOR ROTATION - CAP-WEIGHTED"), status.text, status.colour);
    if (!data) {
        // Drops the rectangles of an earlier paint, so a click on the empty panel selects nothing.
        for (Sector& s : m_sectors)
            s.hitRect = QRectF();
        dense::honestEmpty(p, rotationCorners(16, 22, w - 17, h - 1),
                           m_status.startsWith(QLatin1String("OFFLINE")) ? m_status : tr_("Awaiting sector data..."));
        return;
    }
    const double index = indexMove();
    // NaN is tested first; it would fail the >= 0 test and take the loss colour.
    const QColor indexColour = std::isnan(index) ? kTextMuted : index >= 0 ? kLong : kShort;
    QString banner = tr_("TODAY");
    if (!m_regime.isEmpty()) {
        const QString probed = trProbe(m_regime);
        banner = tr_("REGIME: %1").arg(probed.isEmpty() ? m_regime : probed);
    }
    dense::sectionBanner(p, 8, 26, w - 16, banner, 15, true);
    const QFont regular = uiFont(9, QFont::Normal);
    const QFont medium = uiFont(9, QFont::DemiBold);
    const QFont strong = uiFont(9, QFont::Bold);
    // The columns are placed left to right once over the table's width; an Arabic desk reads them
    // from the right, the fund and the sector at the right edge, the day's bar growing the way the
    // row reads. A table wider than the panel is cut where the row ends, on the left there. Each
    // text's own letters set its direction, so a change keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, w - W, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rotationCorners(x1, y1, x2, y2)); };
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.setFont(strong);
    p.setPen(indexColour);
    p.drawText(rotationCorners(8, 26, w - 17, 40), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("INDEX %1").arg(numtext::asprintf("%+.2f%%", index)));
    struct Column {
        const char* label;
        int x, width;
    };
    // The columns adjoin: each x plus its width is the next x, ending 8 pixels before W. The heat
    // cells below reach their columns as columns[3 + k], so the order here is tied to theirs.
    const Column columns[] = {{"WT%", W - 458, 34}, {"LAST", W - 424, 54}, {"1D", W - 370, 62},
                              {"5D", W - 308, 50},  {"1M", W - 258, 50},   {"3M", W - 208, 50},
                              {"6M", W - 158, 50},  {"RS1M", W - 108, 50}, {"RS3M", W - 58, 50}};
    p.setFont(medium);
    p.setPen(kTextMuted);
    p.drawText(cell(10, 43, W - 477, 56), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("SECTOR"));
    for (const Column& c : columns)
        dense::fittedCaption(p, cell(c.x, 43, c.x + c.width - 5, 56), side.align(Qt::AlignRight | Qt::AlignVCenter),
                             tr_(QString::fromLatin1(c.label)));
    p.setPen(QPen(kBorderStrong, 1));
    p.drawLine(8, 57, w - 8, 57);

    QString note = tr_("sorted by 1D% - heat scaled per column - C cyclical / D defensive - click row to chart");
    if (std::isfinite(m_spyChange1mo) && std::isfinite(m_spyChange3mo))
        note += numtext::asprintf(" - SPY 1M %+.1f%% / 3M %+.1f%%", m_spyChange1mo, m_spyChange3mo);
    const int footerTop = dense::legendFooter(p, rect(), note, {{tr_("gain"), kLong}, {tr_("loss"), kShort}}, true);

    // Each column's largest absolute value becomes its full strength. With days of +2.0 and -4.0
    // the scale is 4.0, giving bars of 0.5 and -1.0. The 0.001 floor avoids dividing by zero when
    // a whole column is flat.
    double scale[7] = {0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001};
    for (const Sector& s : m_sectors) {
        if (!s.hasData)
            continue;
        const double values[7] = {s.change1d, s.change5d, s.change1mo, s.change3mo, s.change6mo, s.rs1mo, s.rs3mo};
        for (int k = 0; k < 7; ++k)
            if (std::isfinite(values[k]))
                scale[k] = std::max(scale[k], std::fabs(values[k]));
    }
    const bool done = trace::captureMode() || m_tracePhase >= 1;
    const double elapsed = m_tracePhase * m_traceDurationMs;
    int y = 58, i = 0;
    for (int index : sortedOrder()) {
        Sector& s = m_sectors[std::size_t(index)];
        // A row that would reach into the footer is skipped and loses its rectangle. The loop goes
        // on so that the rows after it are cleared too. With the footer at 150, rows start at 58,
        // 75, 92, 109 and 126, and a sixth would end at 160.
        if (y + kRotationRowHeight > footerTop) {
            s.hitRect = QRectF();
            continue;
        }
        const QRect row(8, y, w - 16, kRotationRowHeight);
        s.hitRect = QRectF(row);
        double dy = 0, opacity = 1;
        bool draw = true;
        if (!done && m_traceKind == Trace::Reorder) {
            // The offset starts at the old place and shrinks with the cube of the time left. A row
            // rising from rank 3 to 0 starts 3 * 17 = 51 pixels low and is about 6 pixels low at
            // half time.
            const double ph = std::clamp(elapsed / 620.0, 0.0, 1.0);
            const int prev = m_previousRank.value(s.etf, i);
            dy = std::pow(1 - ph, 3) * (prev - i) * kRotationRowHeight;
        } else if (!done && m_traceKind == Trace::Intro) {
            // Each row starts 55 ms after the one above and drops in from 25.5 pixels higher.
            // Opacity is full once k reaches 0.625, before the row has stopped moving. Until its
            // start time the row is not drawn.
            const double t = std::clamp((elapsed - (80 + 55 * i)) / 380.0, 0.0, 1.0);
            const double k = 1 - std::pow(1 - t, 3);
            dy = (1 - k) * -25.5;
            opacity = std::min(1.6 * k, 1.0);
            draw = k > 0;
        }
        if (draw) {
            p.save();
            // Keeps moving rows off the header and the footer. The clip is set before the
            // translation; set afterwards, it would move with the row.
            if (!done)
                p.setClipRect(rotationCorners(8, 58, w - 9, footerTop - 1), Qt::ReplaceClip);
            if (dy != 0)
                p.translate(0, dy);
            if (opacity < 1)
                p.setOpacity(opacity);
            dense::flashRow(p, row, i, m_flashUntil.value(s.etf, 0), m_flashDir.value(s.etf, 0), now);
            p.setFont(medium);
            p.setPen(kAccent);
            p.drawText(cell(10, y, 49, y + 16), side.align(Qt::AlignLeft | Qt::AlignVCenter), s.etf);
            p.setFont(regular);
            p.setPen(kTextMuted);
            p.drawText(cell(54, y, W - 477, y + 16), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       p.fontMetrics().elidedText(tr_(s.name), Qt::ElideRight, W - 530));
            p.drawText(cell(W - 474, y, W - 459, y + 16), Qt::AlignCenter,
                       !s.hasData ? QStringLiteral("-") : s.cyclical ? QStringLiteral("C") : QStringLiteral("D"));
            dense::fittedFigure(p, cell(W - 458, y, W - 429, y + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                                numtext::number(s.weight * 100, 'f', 1));
            // An unknown value is drawn as a muted "--" whatever colour was passed. This covers
            // the 1D call, whose >= 0 test picks the loss colour for NaN.
            const auto valueCell = [&](int x, int cw, const char* format, const QColor& colour, double v) {
                const bool finite = std::isfinite(v);
                p.setPen(finite ? colour : kTextMuted);
                dense::fittedFigure(p, cell(x, y, x + cw - 5, y + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                                    finite ? numtext::asprintf(format, v) : QStringLiteral("--"));
            };
            valueCell(W - 424, 54, "%.2f", kTextPrimary, s.price);
            // The bar is painted before the figure so that the text lies on top of it.
            if (std::isfinite(s.change1d))
                side.paintTurned(p, rotationCorners(W - 368, y + 2, W - 313, y + 14), [&](const QRect& bar) {
                    dense::divergingBar(p, bar, std::clamp(s.change1d / scale[0], -1.0, 1.0));
                });
            valueCell(W - 370, 62, "%+.2f%%", s.change1d >= 0 ? kLong : kShort, s.change1d);
            // This order must match columns[3 + k] and scale[1 + k], because scale[0] belongs to
            // the day. For k = 4 that is rs1mo, the RS1M column and scale[5].
            const double heat[6] = {s.change5d, s.change1mo, s.change3mo, s.change6mo, s.rs1mo, s.rs3mo};
            for (int k = 0; k < 6; ++k) {
                const int x = columns[3 + k].x;
                const double v = heat[k];
                if (std::isfinite(v)) {
                    dense::heatCellSigned(p, side.box(QRect(x, y, 50, kRotationRowHeight)), v, scale[1 + k]);
                    p.setPen(kTextPrimary);
                } else {
                    p.setPen(kTextMuted);
                }
                dense::fittedFigure(p, cell(x, y, x + 45, y + 16), side.align(Qt::AlignRight | Qt::AlignVCenter),
                                    std::isfinite(v) ? numtext::asprintf("%+.1f%%", v) : QStringLiteral("--"));
            }
            p.restore();
        }
        // The place is used up even when the row was not drawn, so rows still waiting in the intro
        // keep their final positions and their delays.
        y += kRotationRowHeight;
        ++i;
    }
}

// Rows without a place have an empty rectangle and cannot match. Without a bus the click has no
// effect.
void SectorTreemapWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    for (const Sector& s : m_sectors) {
        if (s.hitRect.contains(event->position())) {
            if (m_bus)
                m_bus->setSymbol(s.etf);
            return;
        }
    }
}

} // namespace quorvane
