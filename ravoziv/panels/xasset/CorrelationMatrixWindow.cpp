// The correlation heat map; see CorrelationMatrixWindow.h.
#include "panels/xasset/CorrelationMatrixWindow.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Marks a pair that has no coefficient. NaN is not equal even to itself, so it has to be tested
// with std::isnan; a 0 here would be drawn as a measured +0.00.
constexpr double kNoCoefficient = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The fetcher and the timer are children of the window and are destroyed with it. The reply slots
// are connected before the first refresh, so that its outcome finds them in place.
CorrelationMatrixWindow::CorrelationMatrixWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus), m_fetcher(new PanelDataFetcher(this)),
      m_refreshTimer(new QTimer(this)) {
    setMinimumSize(540, 540);
    // Qt does not clear the widget before a paint, so paintContent has to cover its whole rect,
    // which it does with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &CorrelationMatrixWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &CorrelationMatrixWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &CorrelationMatrixWindow::refresh);
    m_refreshTimer->start(60000);
    refresh();
}

// Two over the root of the count: 100 observations give 0.2, 25 give 0.4. Below three the band is
// 2.0, which no coefficient within -1 to 1 can reach, so such a cell stays muted whatever it
// reads.
double CorrelationMatrixWindow::noiseBand(int observations) {
    return observations >= 3 ? 2.0 / std::sqrt(double(observations)) : 2.0;
}

// Reads the geometry the last paint stored, and is empty while no grid is laid out. The box is the
// full pitch of the cell, a little larger than the tile painted in it; row and column are not
// checked against the number of symbols shown.
QRect CorrelationMatrixWindow::gridCell(int row, int column) const {
    if (m_cellW < 1 || m_cellH < 1)
        return {};
    return dense::mirroredBox(QRect(m_gridLeft + column * m_cellW, m_gridTop + row * m_cellH, m_cellW, m_cellH),
                              m_paintedWidth, m_mirrored);
}

void CorrelationMatrixWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath)); }

// Asks again on show rather than leaving the window to wait up to a minute for the timer's next
// tick.
void CorrelationMatrixWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

// A reply either replaces the whole matrix or clears it. One that cannot be parsed takes the
// failure path instead, which leaves the earlier matrix standing.
void CorrelationMatrixWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_windowLabel = root->value(QLatin1String("window_label")).toString();
    QStringList symbols;
    for (const QJsonValue& value : root->value(QLatin1String("symbols")).toArray())
        symbols.append(value.toObject().value(QLatin1String("symbol")).toString());
    const QJsonArray cells = root->value(QLatin1String("cells")).toArray();
    const qsizetype n = symbols.size();
    // The cells are one flat list, row after row, so three symbols need exactly nine. The n >= 1
    // matters because an empty reply would also satisfy 0 == 0.
    if (n >= 1 && cells.size() == n * n) {
        QList<QList<double>> rho(n, QList<double>(n, 0.0));
        QList<QList<int>> obs(n, QList<int>(n, 0));
        for (qsizetype k = 0; k < cells.size(); ++k) {
            const QJsonObject cell = cells.at(k).toObject();
            // A pair the service could not correlate (too few common points, a series that never
            // moved) comes with a null; a coefficient left out or sent as a text is as unknown:
            // it is no coefficient, never one of 0.
            const double r = feed::figureOrGap(cell.value(QLatin1String("rho")));
            // With three symbols, k = 5 lands in row 1, column 2. The clamp keeps a coefficient
            // just past 1 within the range the heat colours and the noise band are scaled for.
            rho[k / n][k % n] = std::isnan(r) ? kNoCoefficient : std::clamp(r, -1.0, 1.0);
            obs[k / n][k % n] = cell.value(QLatin1String("n_obs")).toInt();
        }
        m_symbols = symbols;
        m_rho = rho;
        m_nObs = obs;
        const QJsonObject summary = root->value(QLatin1String("summary")).toObject();
        // A mean of absolute values is never negative, so -1 can stand for a missing average; the
        // footer tests for it.
        m_avgAbsRho = summary.value(QLatin1String("avg_abs_rho")).toDouble(-1);
        m_posA = summary.value(QLatin1String("strongest_pos_a")).toString();
        m_posB = summary.value(QLatin1String("strongest_pos_b")).toString();
        m_posRho = feed::figureOrGap(summary.value(QLatin1String("strongest_pos_rho")));
        m_negA = summary.value(QLatin1String("strongest_neg_a")).toString();
        m_negB = summary.value(QLatin1String("strongest_neg_b")).toString();
        m_negRho = feed::figureOrGap(summary.value(QLatin1String("strongest_neg_rho")));
        m_status = QStringLiteral("LIVE");
    } else {
        m_symbols.clear();
        m_rho.clear();
        m_nObs.clear();
        m_avgAbsRho = -1;
        m_status = QStringLiteral("NO DATA");
    }
    m_lastUpdate = OwnStamp::now();
    m_lastError.clear();
    markContentDirty();
}

// Leaves the matrix and m_lastUpdate alone, so the old figures stay on screen under the time they
// really arrived.
void CorrelationMatrixWindow::onFetchFailed(const QString& error) {
    m_lastError = error;
    m_status = feed::failureStatus(hasMatrix(), error);
    markContentDirty();
}

void CorrelationMatrixWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();
    const int N = int(m_symbols.size());

    dense::StatusText status{m_status, kTextMuted};
    if (m_status == QLatin1String("LIVE") && N > 0 && hasMatrix())
        status = dense::freshnessStatus(m_lastUpdate, true, m_lastError);
    const QString title = m_windowLabel.isEmpty() ? tr_("CORRELATION MATRIX")
                                                  : tr_("CORRELATION MATRIX - %1").arg(m_windowLabel);
    const int h = dense::panelHeader(p, W, title, status.text, status.colour, QString(), true);

    // Zero cell sizes make gridCell and mousePressEvent ignore the grid; otherwise a click on the
    // empty note would still pick a symbol from an earlier frame's layout.
    const auto noGrid = [this] {
        m_cellW = m_cellH = 0;
        m_shown = 0;
    };
    if (N == 0 || !hasMatrix()) {
        noGrid();
        dense::honestEmpty(p, QRect(16, h, W - 32, H - h),
                           feed::emptyNote(m_status, "Awaiting correlation data..."), true);
        return;
    }

    const int A = W - 20;
    const int B = H - h - 45;
    // The cell size if every symbol were shown. Under 9 pixels the list is cut to the leading
    // symbols that fit at 9: 60 symbols in 520 by 520 would get 8 pixels, so 57 are shown. A panel
    // too low makes B negative, which ends in the hidden note below.
    const int fit = std::min(A / N, B / N);
    int shown = N;
    if (fit < 9)
        shown = std::min(N, std::min(A, B) / 9);
    if (shown < 2) {
        noGrid();
        dense::honestEmpty(p, QRect(16, h, W - 32, H - h - 17),
                           QStringLiteral("Matrix hidden - panel too small for two symbols"));
        return;
    }
    // Worked out again for the reduced count, which brings the cell back to at least 9 pixels.
    const int cell = std::min(A / shown, B / shown);
    m_gridLeft = 10;
    m_gridTop = h + 26;
    m_cellW = m_cellH = cell;
    m_shown = shown;
    // Laid out left to right once; a right-to-left desk reads the grid from the right: the first
    // symbol's column at the right edge, each row running on to its symbol at the left, each
    // figure still written left to right with its sign in front.
    m_mirrored = dense::readsRightToLeft(p);
    m_paintedWidth = W;
    const auto placed = [&](const QRect& box) { return dense::mirroredBox(box, W, m_mirrored); };

    dense::sectionBanner(p, 10, h + 2, W - 20, QStringLiteral("PAIRWISE rho"), 20);

    QFont base = p.font();
    base.setWeight(QFont::Normal);
    base.setPointSizeF(8);
    QFont diagonal = base;
    diagonal.setWeight(QFont::Bold);
    for (int i = 0; i < shown; ++i) {
        // Only the lower triangle and the diagonal are drawn; the click handler refuses the other
        // half to match.
        for (int j = 0; j <= i; ++j) {
            // One pixel in from the pitch and two smaller, which leaves a two-pixel gap between
            // neighbours.
            const QRect r = placed(QRect(11 + j * cell, h + 27 + i * cell, cell - 2, cell - 2));
            if (i == j) {
                p.setFont(diagonal);
                p.setPen(kAccent);
                p.drawText(r, Qt::AlignCenter,
                           QFontMetrics(diagonal).elidedText(m_symbols.at(i), Qt::ElideRight, cell - 4));
                continue;
            }
            const double rho = m_rho.at(i).at(j);
            const int n = i < m_nObs.size() && j < m_nObs.at(i).size() ? m_nObs.at(i).at(j) : 0;
            if (std::isnan(rho)) {
                // Takes the ground colour of a zero coefficient, so the missing sign is what tells
                // the two apart.
                dense::heatCellSigned(p, r, 0.0, 1.0);
                QFont number = base;
                number.setPointSizeF(8.5);
                p.setFont(number);
                p.setPen(kTextDimmed);
                p.drawText(r, Qt::AlignCenter, numtext::missing());
                continue;
            }
            dense::heatCellSigned(p, r, rho, 1.0);
            const double band = noiseBand(n);
            const bool outside = std::fabs(rho) >= band;
            QFont number = base;
            number.setPointSizeF(8.5);
            // Bold needs both tests: 0.75 over 100 observations is bold, but over 5 the band is
            // about 0.89 and the same figure stays normal and muted.
            number.setWeight(outside && std::fabs(rho) > 0.7 ? QFont::Bold : QFont::Normal);
            p.setFont(number);
            p.setPen(outside ? kTextPrimary : kTextMuted);
            p.drawText(r, Qt::AlignCenter, numtext::asprintf("%+.2f", rho));
        }
    }

    QString footer;
    if (shown < N)
        footer = trCount("showing %1 of %2 symbols - panel is too narrow for the rest",
                         "showing %1 of %2 symbols - panel is too narrow for the rest", N)
                     .arg(shown)
                     .arg(N);
    else if (m_avgAbsRho < 0 || m_posA.isEmpty())
        footer = tr_("click a cell to set the row symbol - bold |rho| > 0.7");
    else
        footer = tr_("avg|rho| %1 - tightest %2+%3 %4 - inverse %5+%6 %7 - muted = inside the noise band")
                     .arg(numtext::asprintf("%.2f", m_avgAbsRho), m_posA, m_posB, numtext::asprintf("%+.2f", m_posRho),
                          m_negA, m_negB, numtext::asprintf("%+.2f", m_negRho));
    dense::legendFooter(
        p, rect, footer,
        {{tr_("-1 inverse"), kShort}, {QStringLiteral("0"), kBorderStrong}, {tr_("+1 together"), kLong}}, true);
}

void CorrelationMatrixWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || m_cellW < 1 || m_cellH < 1)
        return;
    const QPoint pos = event->position().toPoint();
    // The grid as laid out left to right: a mirrored one is read back from the right edge.
    const int x = m_mirrored ? m_paintedWidth - 1 - pos.x() : pos.x();
    const int dx = x - m_gridLeft;
    const int dy = pos.y() - m_gridTop;
    // Has to come before the divisions, which round toward zero and would put a click just outside
    // the grid into row or column 0.
    if (dx < 0 || dy < 0)
        return;
    const int row = dy / m_cellH;
    const int column = dx / m_cellW;
    // m_shown dates from the last paint while a reply may since have shortened m_symbols, hence
    // the separate check of the row against the list.
    if (row >= m_shown || column >= m_shown || column > row || row >= m_symbols.size())
        return;
    if (m_bus)
        m_bus->setSymbol(m_symbols.at(row));
}

} // namespace quorvane
