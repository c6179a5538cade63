// The correlation network; see CorrelationNetworkWindow.h. Fetches on a show and each minute
// while shown; a refresh that brings the same ranking does not replay the reveal.
#include "briefing/CorrelationNetworkWindow.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "render/sheet.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace corr_network {

// The 64-bit FNV-1a offset basis and prime, the start value and multiplier of the ranking
// signature.
constexpr uint64_t kBasis = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;
// More symbols than any basket a screen can rank.
constexpr qsizetype kMaxSymbols = 512;

// Takes a whole 64-bit value in one step, xor first and then the multiply, with unsigned
// wraparound intended. The result depends on the order of calls, so the same rows in another order
// give another signature.
uint64_t mixIn(uint64_t h, uint64_t value) { return (h ^ value) * kPrime; }

// A value that is missing or not a number reads as the fallback, and so does an infinite one, so
// what passes through here can be clamped, sorted and rounded without further checks.
double numberOr(const QJsonValue& v, double otherwise) {
    const double d = v.toDouble(otherwise);
    return std::isfinite(d) ? d : otherwise;
}

} // namespace corr_network
using namespace corr_network;

// The order of the two indexes does not matter, since the pair is swapped to i < j first. With n =
// 4 the order is (0,1) (0,2) (0,3) (1,2) (1,3) (2,3), so the pair {3, 1} gives 3 + 1 = 4.
int CorrelationNetworkWindow::pairIndex(int i, int j, int n) {
    if (i == j || i < 0 || j < 0 || i >= n || j >= n)
        return -1;
    if (i > j)
        std::swap(i, j);
    // The first term counts the pairs in the rows above i, the second the place within row i. One
    // of the two factors is always odd and the other even, so the halving is exact; the product is
    // taken in 64 bits to keep it from overflowing an int.
    return int(int64_t(i) * (2 * int64_t(n) - i - 1) / 2 + (j - i - 1));
}

// The band narrows as observations grow: 5 give 0.98 and 30 give about 0.36. At 4 it is 1.13,
// wider than any correlation can be, so such a row is always muted.
double CorrelationNetworkWindow::noiseBand(int observations) {
    return observations >= 4 ? 1.96 / std::sqrt(double(observations - 1)) : 1.0;
}

QString CorrelationNetworkWindow::pairCaption(const QString& row, const QString& anchor, double rho, int sessions,
                                              double was) {
    // The leading comma belongs to this piece, so a NaN removes the whole phrase and leaves the
    // sentence intact.
    const QString before =
        std::isfinite(was) ? tr_(", was %1 four months ago").arg(numtext::number(was, 'f', 2)) : QString();
    // One pass: the row's symbol is named twice, and no symbol's text is read as a placeholder.
    return trCount("%1 vs %2 %3 over %4 session%5 - click to anchor on %1",
                   "%1 vs %2 %3 over %4 sessions%5 - click to anchor on %1", sessions)
        .arg(row, anchor, numtext::asprintf("%+.2f", rho), QString::number(sessions), before);
}

// The anchor and each index in the order must be valid for the matrix: rho, beta and observations
// are read unchecked, which holds for a matrix from matrixOf and an order from rebuildRows. Groups
// and rolling series are checked, and a row without them is still listed.
QList<sheet::Row> CorrelationNetworkWindow::sheetRows(const Matrix& m, int a, const QList<int>& order) {
    QList<sheet::Row> rows;
    const int n = int(m.symbols.size());
    for (int s : order) {
        const double rho = m.rho[a][s];
        const int obs = m.observations[a][s];
        const int pair = pairIndex(a, s, n);
        sheet::Row row;
        row.name = m.symbols[s];
        // The service names each symbol's group in English ("Rates", "Crypto"); shown in the
        // trader's language where it has that word, as sent otherwise.
        row.description = s < m.groups.size() ? trShown(m.groups[s]) : QString();
        row.value = numtext::asprintf("%+.2f", rho);
        row.sign = rho;
        row.bar = rho;
        if (pair >= 0 && pair < m.rolling.size())
            row.series = m.rolling[pair];
        // NaN marks a beta the service sent as null; it shows as dashes, so it is not mistaken for
        // a beta of zero.
        const double beta = m.beta[a][s];
        row.cells = {std::isnan(beta) ? QStringLiteral("--") : numtext::asprintf("%+.2f", beta),
                     numtext::asprintf("%.2f", rho * rho), QString::number(obs)};
        row.muted = std::fabs(rho) < noiseBand(obs);
        rows.append(row);
    }
    return rows;
}

// Fills a local matrix and assigns it to the output only at the end, so a refused reply leaves the
// caller's matrix as it was. The shape is checked before any cell is read, and numbers are cleaned
// on the way in, so the ranking and the painting need not check them again.
bool CorrelationNetworkWindow::matrixOf(const QByteArray& body, Matrix* out, QString* error) {
    const auto root = briefing::replyOrFailure(body, error);
    if (!root)
        return false;
    Matrix m;
    const QJsonArray symbols = root->value(QLatin1String("symbols")).toArray();
    for (const QJsonValue& v : symbols) {
        const QJsonObject o = v.toObject();
        m.symbols.append(o.value(QLatin1String("symbol")).toString());
        m.names.append(o.value(QLatin1String("display_name")).toString());
        m.groups.append(o.value(QLatin1String("group")).toString());
    }
    const qsizetype n = m.symbols.size();
    const QJsonArray cells = root->value(QLatin1String("cells")).toArray();
    // The symbol limit also bounds the cell count, at 512 x 512. Three symbols need exactly 9
    // cells; the index arithmetic below relies on this.
    if (n <= 1 || n > kMaxSymbols || cells.size() != n * n) {
        *error = QStringLiteral("bad matrix shape");
        return false;
    }
    const QJsonArray rolling = root->value(QLatin1String("rolling")).toArray();
    // One series per pair, or none at all: any other count would put series on the wrong pairs.
    if (!rolling.isEmpty() && rolling.size() != n * (n - 1) / 2) {
        *error = QStringLiteral("bad pair series");
        return false;
    }
    // Cells come row by row: with n = 4, the cell of row 1 and column 2 is number 6. A cell that
    // is not an object reads as an empty one, with a rho of 0 and no observations.
    for (qsizetype i = 0; i < n; ++i) {
        QList<double> rho;
        QList<double> beta;
        QList<int> obs;
        for (qsizetype j = 0; j < n; ++j) {
            const QJsonObject c = cells.at(i * n + j).toObject();
            rho.append(std::clamp(numberOr(c.value(QLatin1String("rho")), 0.0), -1.0, 1.0));
            const QJsonValue b = c.value(QLatin1String("beta"));
            beta.append(b.isNull() ? std::numeric_limits<double>::quiet_NaN() : numberOr(b, 0.0));
            const double o = numberOr(c.value(QLatin1String("n_obs")), 0.0);
            // The clamp comes before the cast because converting a double outside the range of int
            // is undefined behaviour.
            obs.append(int(std::clamp(o, -2147483648.0, 2147483647.0)));
        }
        m.rho.append(rho);
        m.beta.append(beta);
        m.observations.append(obs);
    }
    for (const QJsonValue& v : rolling) {
        QList<double> series;
        for (const QJsonValue& x : v.toArray())
            series.append(std::clamp(numberOr(x, 0.0), -1.0, 1.0));
        m.rolling.append(series);
    }
    for (const QJsonValue& v : root->value(QLatin1String("coupling")).toArray())
        m.coupling.append(std::clamp(numberOr(v, 0.0), -1.0, 1.0));
    m.windowLabel = root->value(QLatin1String("window_label")).toString();
    *out = m;
    return true;
}

// Both timers and the fetcher are children of the panel and go with it. The refresh timer runs
// from here on even while the panel is hidden, and refresh() itself drops those ticks; the trace
// timer is only configured here and waits for startTrace().
CorrelationNetworkWindow::CorrelationNetworkWindow(EngineHandle*, QWidget* parent)
    : PerfPanel(parent), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_traceTimer(new QTimer(this)) {
    setMinimumSize(560, 340);
    // Qt does not erase the background under this attribute, so the painting has to cover the
    // whole panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and hovering over a row
    // would do nothing.
    setMouseTracking(true);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &CorrelationNetworkWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &CorrelationNetworkWindow::onFetchFailed);
    m_traceTimer->setInterval(kTraceMs);
    connect(m_traceTimer, &QTimer::timeout, this, &CorrelationNetworkWindow::onTraceTick);
    connect(m_refreshTimer, &QTimer::timeout, this, &CorrelationNetworkWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    if (isVisible())
        refresh();
}

bool CorrelationNetworkWindow::traceRunning() const { return m_traceTimer->isActive(); }

void CorrelationNetworkWindow::refresh() {
    if (isVisible())
        m_fetcher->fetch(QString::fromLatin1(kPath), briefing::kServiceTimeoutMs);
}

void CorrelationNetworkWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

// A reply that cannot be read takes the same path as a failed fetch, so the matrix already on
// screen survives it. For a good one the order matters: the matrix is stored, then the rows are
// ranked from it, then the signature is taken from the ranking.
void CorrelationNetworkWindow::onFetched(const QByteArray& body) {
    Matrix m;
    QString error;
    if (!matrixOf(body, &m, &error)) {
        onFetchFailed(error);
        return;
    }
    m_matrix = m;
    m_status = QStringLiteral("LIVE");
    m_error.clear();
    m_fetchedAt = OwnStamp::now();
    const uint64_t before = m_signature;
    rebuildRows();
    m_signature = rankingSignature();
    // With the signature unchanged, the new figures are repainted without touching the reveal; one
    // already running carries on.
    if (m_signature != before)
        startTrace();
    markContentDirty();
    update();
}

void CorrelationNetworkWindow::onFetchFailed(const QString& message) {
    // A held matrix stays on screen, and its header says the last answer failed.
    m_error = message.isEmpty() ? QStringLiteral("fetch failed") : message;
    // With a matrix held the status stays LIVE, which keeps the sheet painted; the error text
    // alone carries the failure until the next good reply clears it.
    if (m_matrix.symbols.isEmpty())
        m_status = QStringLiteral("NO DATA");
    markContentDirty();
    update();
}

// Picks the anchor unless the trader has clicked one whose index is still in range, then ranks the
// other symbols against it. The automatic choice is the symbol with the highest mean |rho|: with
// A-B 0.8, A-C -0.6 and B-C 0.1 the means are 0.70, 0.45 and 0.35, so A is the anchor, followed by
// B and then C.
void CorrelationNetworkWindow::rebuildRows() {
    m_rowOrder.clear();
    const int n = int(m_matrix.symbols.size());
    if (n <= 1) {
        m_anchor = -1;
        return;
    }
    if (!m_anchorPinned || m_anchor >= n) {
        int best = 0;
        double bestMean = -1;
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    sum += std::fabs(m_matrix.rho[i][j]);
            const double mean = sum / double(n - 1);
            // Starting from -1 lets the first symbol in even when all its correlations are 0; the
            // strict comparison leaves a tie with the lower index.
            if (mean > bestMean) {
                bestMean = mean;
                best = i;
            }
        }
        m_anchor = best;
    }
    for (int i = 0; i < n; ++i)
        if (i != m_anchor)
            m_rowOrder.append(i);
    const QList<double>& a = m_matrix.rho[m_anchor];
    // The sign is ignored, so -0.6 stands above 0.4. A NaN here would break the ordering std::sort
    // requires; matrixOf has already turned those into 0.
    std::sort(m_rowOrder.begin(), m_rowOrder.end(), [&](int x, int y) { return std::fabs(a[x]) > std::fabs(a[y]); });
}

// Condenses what the reveal shows, the anchor and the ranked rows with their rounded strengths,
// into one number. The reveal replays on a refresh only when this number changes.
uint64_t CorrelationNetworkWindow::rankingSignature() const {
    uint64_t h = mixIn(kBasis, uint64_t(int64_t(m_anchor) + 1));
    if (m_anchor < 0)
        return h;
    for (int index : m_rowOrder) {
        h = mixIn(h, uint64_t(int64_t(index) + 1));
        // Rho counts in steps of 0.05, so small drift is no change: 0.61 and 0.62 both round to
        // 12, while 0.63 gives 13. The 32 keeps the value positive, between 12 and 52.
        h = mixIn(h, uint64_t(std::llround(m_matrix.rho[m_anchor][index] * 20) + 32));
    }
    return h;
}

void CorrelationNetworkWindow::setAnchor(int index) {
    if (index < 0 || index >= m_matrix.symbols.size() || index == m_anchor)
        return;
    m_anchor = index;
    m_anchorPinned = true;
    // The rows are about to be reordered, so the old hovered position would point at another
    // symbol.
    m_hovered = -1;
    rebuildRows();
    // Stored at once, so that the next refresh with the same ranking does not take the click for a
    // change and replay the reveal.
    m_signature = rankingSignature();
    startTrace();
}

void CorrelationNetworkWindow::startTrace() {
    ++m_traceStarts;
    // A screenshot run goes straight to the finished sheet and starts no timer, so no picture
    // catches it half revealed.
    if (briefing::screenshotRun()) {
        m_traceProgress = 1.0;
        markContentDirty();
        return;
    }
    m_traceDurationMs = sheet::runMsFor(int(m_rowOrder.size()));
    m_traceStartMs = fixedOrWallNowMs();
    m_traceProgress = 0.0;
    // A reveal restarted midway goes back to zero through the new start time; the running timer is
    // simply kept.
    if (!m_traceTimer->isActive())
        m_traceTimer->start();
    markContentDirty();
    update();
}

void CorrelationNetworkWindow::onTraceTick() {
    // Progress comes from elapsed time, not from counted ticks, so late ticks skip ahead and the
    // length stays the same: 650 ms into a 1300 ms run is 0.5. The clamp also covers a clock that
    // steps backwards.
    m_traceProgress = std::clamp(double(fixedOrWallNowMs() - m_traceStartMs) / m_traceDurationMs, 0.0, 1.0);
    if (m_traceProgress >= 1.0)
        m_traceTimer->stop();
    markContentDirty();
    update();
}

// The hit boxes come from the last paint, box i belonging to row i of the order, and both lengths
// are checked because the order may have changed since.
void CorrelationNetworkWindow::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < m_hits.size() && i < m_rowOrder.size(); ++i)
        if (m_hits[i].contains(event->position())) {
            setAnchor(m_rowOrder[i]);
            // Leaves at once, because setAnchor() has just rebuilt the order this loop walks.
            return;
        }
    PerfPanel::mousePressEvent(event);
}

void CorrelationNetworkWindow::mouseMoveEvent(QMouseEvent* event) {
    int hovered = -1;
    for (int i = 0; i < m_hits.size(); ++i)
        if (m_hits[i].contains(event->position())) {
            hovered = i;
            break;
        }
    // With tracking on, each small move arrives here; repainting only when the row changes keeps
    // that cheap.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        markContentDirty();
        update();
    }
    PerfPanel::mouseMoveEvent(event);
}

// No more moves arrive once the pointer is outside, so the highlight and its caption have to be
// cleared here.
void CorrelationNetworkWindow::leaveEvent(QEvent* event) {
    if (m_hovered >= 0) {
        m_hovered = -1;
        markContentDirty();
        update();
    }
    unsetCursor();
    PerfPanel::leaveEvent(event);
}

void CorrelationNetworkWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    // Cleared before the early return below, so an empty panel keeps no clickable boxes from an
    // earlier paint.
    m_hits.clear();
    const Matrix& m = m_matrix;
    const int n = int(m.symbols.size());
    const bool live = m_status == QLatin1String("LIVE") && n > 0;
    QString status = m_status;
    QColor statusColour = kTextMuted;
    if (live) {
        const dense::StatusText fresh = dense::freshnessStatus(m_fetchedAt, true, m_error);
        status = fresh.text;
        statusColour = fresh.colour;
    }
    const int h = dense::panelHeader(p, rect.width(), QStringLiteral("CORRELATION NETWORK"), status, statusColour);
    if (!live || n <= 1 || m_anchor < 0 || m_anchor >= n || m_rowOrder.isEmpty()) {
        dense::honestEmpty(
            p, QRect(QPoint(10, h + 4), QPoint(rect.width() - 11, rect.height() - 22)),
            QStringLiteral("Awaiting the correlation window \u2014 the sheet fills once the matrix returns"));
        return;
    }
    const int a = m_anchor;
    sheet::Regime regime;
    regime.title = QStringLiteral("MARKET COUPLING - MEAN |RHO| ACROSS EVERY PAIR");
    regime.series = m.coupling;
    if (m.coupling.isEmpty()) {
        regime.label = QStringLiteral("--");
        regime.note = QStringLiteral("no history");
        regime.value = QStringLiteral("-");
        regime.colour = kTextMuted;
    } else {
        regime.label = numtext::asprintf("%.2f", m.coupling.last());
        regime.note = tr_("was %1").arg(numtext::number(m.coupling.first(), 'f', 2));
        // Compares the newest value with the oldest: from 0.31 to 0.36 is coupling up, from 0.31
        // to 0.34 is steady.
        const double d = m.coupling.last() - m.coupling.first();
        regime.value = d > 0.04 ? tr_("COUPLING UP") : (d < -0.04 ? tr_("DECOUPLING") : tr_("STEADY"));
        regime.colour = d > 0.04 ? kShort : (d < -0.04 ? kLong : kTextMuted);
    }
    sheet::Config config;
    const QString name =
        a < m.names.size() && !m.names[a].isEmpty() ? QStringLiteral(" (%1)").arg(m.names[a]) : QString();
    // All three go in with one call, so a percent sign and digit inside a name are not taken for a
    // placeholder. The name brings its own leading space, so a missing one leaves no gap.
    config.title = tr_("VS %1%2 - %3 - CLICK A ROW TO RE-ANCHOR").arg(m.symbols[a], name, m.windowLabel);
    config.titleIsFinal = true;
    config.col1 = QStringLiteral("SYM");
    config.col2 = QStringLiteral("GROUP");
    config.col3 = QStringLiteral("RHO");
    config.col4 = tr_("AGAINST / WITH");
    config.col5 = tr_("30D RHO, ROLLED BACK");
    // These columns stand in the same order as the cells sheetRows() fills: beta, R squared,
    // observations.
    config.extra = {{QStringLiteral("BETA"), 42}, {QStringLiteral("R2"), 38}, {QStringLiteral("N"), 26}};
    config.sparkMinSpan = 0.4;
    config.sparkZeroLine = true;
    config.col1Width = 44;
    config.col2Width = 52;
    config.col3Width = 46;
    config.barFraction = 0.38;

    const QList<sheet::Row> rows = sheetRows(m, a, m_rowOrder);
    // Drawing also fills the hit boxes that the mouse handlers read until the next paint.
    sheet::draw(p, rect, h + 2, 17, config, regime, rows, m_traceProgress, m_traceDurationMs, m_hovered, &m_hits);

    QString caption = QStringLiteral(
        "rows ranked by |rho| - the graph is the SAME 30D window rolled back through four months - greyed rows sit "
        "inside the noise band");
    // The hovered position outlives a refresh, which may bring fewer rows, hence the upper check.
    if (m_hovered >= 0 && m_hovered < m_rowOrder.size()) {
        const int s = m_rowOrder[m_hovered];
        const int pair = pairIndex(a, s, n);
        const double was = pair >= 0 && pair < m.rolling.size() && !m.rolling[pair].isEmpty()
                               ? m.rolling[pair].first()
                               : std::numeric_limits<double>::quiet_NaN();
        caption = pairCaption(m.symbols[s], m.symbols[a], m.rho[a][s], m.observations[a][s], was);
    }
    dense::legendFooter(
        p, rect, caption,
        {{QStringLiteral("noise"), kTextMuted}, {QStringLiteral("against"), kShort}, {QStringLiteral("with"), kLong}});
}

} // namespace quorvane
