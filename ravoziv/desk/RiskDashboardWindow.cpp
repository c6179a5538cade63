// The risk dashboard; see RiskDashboardWindow.h.
#include "desk/RiskDashboardWindow.h"

#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/PreferenceReaders.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "desk/DeskPaint.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

namespace {

// In step with the eight bins of m_r: the first four hold losses, the last four gains, and the
// chart colours its bars by that split.
constexpr const char* kBinLabels[8] = {"<-3R", "-3..-2", "-2..-1", "-1..0", "0..1", "1..2", "2..3", "\u22653R"};

// The small dead band keeps rounding residue neutral: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which
// would otherwise be coloured as a gain.
QColor signColour(double v) { return v < -1e-9 ? kShort : v > 1e-9 ? kLong : kTextPrimary; }

// Money obeys the trade-mode mask like every other panel's.
QString shownMoney(double v) { return hideTradeModeLabels() ? kMaskedMoneyGlyph : riskMoneyText(v); }


} // namespace

// Sums the book in one pass over the model's raw values: column 1 is the quantity, 2 the average
// price, 4 the open P&L. Without a model all figures stay at their defaults.
ExposureFigures exposureOf(const PositionsModel* model) {
    ExposureFigures e;
    if (!model)
        return e;
    e.count = model->rowCount();
    for (int r = 0; r < e.count; ++r) {
        const PositionRow* row = model->rowAt(r);
        const double qty = model->data(model->index(r, 1), PositionsModel::kRawRole).toDouble();
        const double avg = model->data(model->index(r, 2), PositionsModel::kRawRole).toDouble();
        // Added before the point value is looked up, so a position left out of the exposure still
        // counts in the open P&L and in the number of positions.
        e.openPnl += model->data(model->index(r, 4), PositionsModel::kRawRole).toDouble();
        // A future of no known point value holds an unknown amount: left out of the sums and
        // named, never counted at a point value of one.
        const std::optional<double> multiplier = row ? pricedMultiplier(row->symbol) : std::optional<double>(1.0);
        if (!multiplier) {
            e.unpriced.append(model->data(model->index(r, 0), Qt::DisplayRole).toString());
            continue;
        }
        // Valued at the average price, not the current one, and without sign: 2 long at 5000 with
        // a multiplier of 50 gives 500000, 1 short gives 250000, and the gross is 750000, not the
        // difference.
        const double exposure = std::fabs(avg * qty * *multiplier);
        e.gross += exposure;
        // Strictly greater, so the first of two equal positions keeps its name. If nothing has
        // exposure the name stays empty and the panel shows a dash.
        if (exposure > e.largest) {
            e.largest = exposure;
            e.largestSymbol = model->data(model->index(r, 0), Qt::DisplayRole).toString();
        }
    }
    return e;
}

RiskDashboardWindow::RiskDashboardWindow(PositionsModel* model, QWidget* parent, TradeStore* store)
    : QWidget(parent), m_model(model), m_store(store ? store : &TradeStore::instance()) {
    setMinimumSize(560, 460);
    // Qt no longer clears the background for this widget, so paintEvent has to fill its whole
    // rectangle before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_model) {
        // A wash fading over a position's cells changes no figure here: only its other changes
        // read the book and the journal again.
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    // Skipped only when the flash role is the sole one named. An empty list means
                    // that any role may have changed, and it recomputes.
                    if (roles != QList<int>{PositionsModel::kFlashRole})
                        recompute();
                });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &RiskDashboardWindow::recompute);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &RiskDashboardWindow::recompute);
    }
    connect(m_store, &TradeStore::tradeClosed, this, &RiskDashboardWindow::recompute);
    connect(m_store, &TradeStore::storeReset, this, &RiskDashboardWindow::recompute);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    // Picks up what no signal here reports, such as midnight passing or a changed loss limit. A
    // hidden window skips the tick but still follows the signals above.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            recompute();
    });
    m_timer->start();
    recompute();
}

// Gathers everything paintEvent draws into members and then asks for a repaint, so painting itself
// does not read the store.
void RiskDashboardWindow::recompute() {
    m_exposure = exposureOf(m_model);
    // The trader's own risk: a drill's loss is not today's loss. This runs every second and on
    // every tick of a position, so it reads today's trips and the last few closed, never the
    // whole history: today's found by their last fill, the newest walked from the newest.
    TradeFilter filter;
    filter.includeOpen = false;
    filter.excludeDrills = true;
    const qint64 midnight = deskMidnightMs(fixedOrWallNowMs());
    TradeFilter today = filter;
    // The bound is at least 1, even if the clock puts midnight at or before the epoch.
    today.fillsSinceMs = std::max<qint64>(1, midnight);
    m_day = dayRealised(m_store->trades(today), midnight);
    QList<RoundTripTrade> newest;
    // The trade is appended before the count is tested, so the walk ends with exactly
    // kRDistributionTrades in the list, or fewer if the history is shorter.
    m_store->forEachClosed(filter, true, [&newest](const RoundTripTrade& t) {
        newest.append(t);
        return newest.size() < kRDistributionTrades;
    });
    m_r = rDistribution(newest);
    m_limit = prefs::dailyLossLimit();
    // A connected model counts as data even with no positions; without one, a closed trip that
    // passed the filter or any open trip is enough.
    m_hasData = m_model != nullptr || !newest.isEmpty() || !m_store->openTrips().isEmpty();
    update();
}

void RiskDashboardWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The last pixel column and row, not the width and height: a QRect built from two points
    // includes both corners.
    const int R = width() - 1;
    const int B = height() - 1;
    p.fillRect(rect(), kBg);

    QString status = tr_("NO DATA");
    QColor statusColour = kTextMuted;
    switch (severity()) {
    case RiskSeverity::Breach:
        status = tr_("BREACH");
        statusColour = kShort;
        break;
    case RiskSeverity::Caution:
        status = tr_("CAUTION");
        statusColour = kWarning;
        break;
    case RiskSeverity::Safe:
        status = tr_("SAFE");
        statusColour = kLong;
        break;
    case RiskSeverity::NoData:
        break;
    }
    QList<dense::HeaderField> fields;
    if (m_hasData) {
        fields.append({tr_("OPEN"), shownMoney(m_exposure.openPnl), signColour(m_exposure.openPnl)});
        fields.append({tr_("REALIZED"), shownMoney(m_day.realised), signColour(m_day.realised)});
    }
    const int h =
        dense::securityHeader(p, R + 1, tr_("Risk Dashboard"), QString(), fields, status, statusColour, QString());
    // Without data only the header and this message are painted; the sections and the legend below
    // are not reached.
    if (!m_hasData) {
        dense::honestEmpty(p, QRect(QPoint(16, h), QPoint(R - 16, B)),
                           tr_("No account data wired (positions / journal)."));
        return;
    }

    // What is held.
    int y = dense::sectionBanner(p, 10, h + 4, R - 19, tr_("PORTFOLIO EXPOSURE"), 15);
    const bool hidden = hideTradeModeLabels();
    // The drawdown is held as a positive amount and gets its minus here: 250 reads "-$250.00",
    // while 0 reads "$0.00". It is formatted apart from shownMoney, so it has to apply the mask
    // itself.
    const QString drawdownText = hidden
                                     ? kMaskedMoneyGlyph
                                     : QStringLiteral("%1$%2").arg(m_day.drawdown > 0 ? QStringLiteral("-") : QString(),
                                                                   numtext::number(std::fabs(m_day.drawdown), 'f', 2));
    const struct {
        QString label;
        QString value;
        QColor colour;
    } kv[] = {
        {tr_("Net Exposure"),
         m_exposure.unpriced.isEmpty()
             ? shownMoney(m_exposure.gross)
             : tr_("%1 + %2 unknown").arg(shownMoney(m_exposure.gross), m_exposure.unpriced.join(QLatin1Char(' '))),
         kTextPrimary},
        {tr_("# Positions"), QString::number(m_exposure.count), kTextPrimary},
        {tr_("Largest Position"),
         m_exposure.largestSymbol.isEmpty()
             ? QStringLiteral("\u2014")
             : QStringLiteral("%1  %2").arg(m_exposure.largestSymbol, shownMoney(m_exposure.largest)),
         kTextPrimary},
        {tr_("Session Drawdown"), drawdownText, m_day.drawdown > 0 ? kShort : kTextPrimary},
    };
    // Each row covers y to y + 16, both included, which is 17 pixels, so a step of 17 sets the
    // rows edge to edge. The count of 4 must match the entries of kv.
    for (int i = 0; i < 4; ++i) {
        const QRect row(QPoint(10, y), QPoint(R - 10, y + 16));
        dense::zebraRow(p, row, i, 0.0, 0.0);
        dense::kvRow(p, row, kv[i].label, kv[i].value, kv[i].colour);
        y += 17;
    }

    // Today against the limit: breach from half of it, caution below zero, safe above.
    const int g = dense::sectionBanner(p, 10, y + 4, R - 19, tr_("DAILY P&L vs LIMIT"), 15);
    const double L = m_limit;
    p.setFont(deskFont(font(), 8, font().weight()));
    p.setPen(kTextMuted);
    p.drawText(QRect(QPoint(10, y + 4), QPoint(R - 14, g - 1)), Qt::AlignRight | Qt::AlignVCenter,
               tr_("limit $%1").arg(numtext::number(L, 'f', 0)));
    p.fillRect(QRect(QPoint(10, g), QPoint(R - 10, g + 45)), kBgChart);
    // The scale divides by three times the limit, so with no positive limit the strip stays blank.
    if (L > 0) {
        const int x0 = 18;
        const int Wg = (R - 10) - 10 - 18;
        // Maps -L to 2L onto the bar. With a limit of 1000 and Wg at 600, a loss of 1000 lands at
        // 18, zero at 218 and a gain of 2000 at 618.
        const auto xOf = [&](double v) { return x0 + int((v + L) / (3 * L) * Wg); };
        // The colour is taken by value, so setAlpha changes a copy and not the shared palette.
        const auto band = [&](int left, int right, QColor c) {
            c.setAlpha(160);
            p.fillRect(QRect(QPoint(left, g + 18), QPoint(right, g + 33)), c);
        };
        // The span is 3L wide, so half the limit is a sixth of it. With Wg at 600, red covers 18
        // to 117, amber 118 to 217 and green starts at 218. The -1 keeps the translucent bands
        // from overlapping, which would show as a darker seam.
        band(x0, x0 + Wg / 6 - 1, kShort);
        band(x0 + Wg / 6, x0 + Wg / 3 - 1, kWarning);
        band(x0 + Wg / 3, (R - 10) - 11, kLong);
        // Results off the scale are pinned to its ends: with a limit of 1000, a loss of 1500 is
        // marked at -1000.
        const int mx = xOf(std::clamp(m_day.realised, -L, 2 * L));
        p.setPen(QPen(kTextPrimary, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(mx, g + 15, mx, g + 37);
        // The same x as the left edge of the green band, so the dashed zero line stands where
        // amber turns to green.
        const int zx = x0 + Wg / 3;
        p.setPen(QPen(kTextDimmed, 1, Qt::DashLine));
        p.drawLine(zx, g + 10, zx, g + 42);
        p.setFont(deskFont(font(), 8.5, font().weight()));
        p.setPen(kTextMuted);
        p.drawText(QPoint(x0, g + 14), numtext::asprintf("-$%.0f", L));
        p.drawText(QRect(zx - 20, g + 38, 40, 13), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("0"));
        p.drawText(QRect(QPoint((R - 10) - 70, g + 14), QPoint((R - 10) - 11, g + 25)),
                   Qt::AlignRight | Qt::AlignVCenter, numtext::asprintf("+$%.0f", 2 * L));
    }

    // R multiples of the last 20 closed trades.
    const int t = dense::sectionBanner(p, 10, g + 51, R - 19, tr_("R-MULTIPLE DISTRIBUTION  (last 20 closed)"), 15);
    if (m_r.withoutStops > 0) {
        p.setFont(deskFont(font(), 8, font().weight()));
        p.setPen(kTextMuted);
        p.drawText(QRect(QPoint(10, g + 51), QPoint(R - 14, t - 1)), Qt::AlignRight | Qt::AlignVCenter,
                   trCountArg("%1 without stops excluded", "%1 without stops excluded", m_r.withoutStops));
    }
    // The left side is the height area would have. Under 41 pixels the chart is dropped, since
    // bars and labels would no longer fit.
    if (B - t - 20 >= 41) {
        const QRect area(QPoint(10, t), QPoint(R - 10, B - 21));
        p.fillRect(area, kBgChart);
        // max_element on an empty range returns its end, which must not be read, so empty bins
        // give 0. Bins that exist but are all zero mean closed trades without a usable R; that
        // case gets its own message and keeps the division by largest away from zero.
        const int largest = m_r.bins.empty() ? 0 : *std::max_element(m_r.bins.begin(), m_r.bins.end());
        if (m_r.bins.empty()) {
            dense::honestEmpty(p, area, tr_("No closed trades yet"));
        } else if (largest == 0) {
            dense::honestEmpty(p, area, tr_("No stop-based R data yet"));
        } else {
            p.setFont(deskFont(font(), 8.5, font().weight()));
            const double bw = double(area.right() - area.left() - 19) / 8.0;
            // Leaves 6 pixels above the tallest bar and the rest below the bars for the bin
            // labels.
            const double Hs = area.bottom() - area.top() - 27;
            for (int i = 0; i < 8; ++i) {
                const double x = area.left() + 10 + i * bw;
                const int c = m_r.bins[std::size_t(i)];
                // Scaled to the fullest bin, not to the number of trades: with Hs at 100, counts
                // of 2 and 5 give bars of 40 and 100.
                const double barHeight = Hs * c / largest;
                const double barTop = area.top() + 6 + Hs - barHeight;
                p.fillRect(QRectF(x + 1, barTop, bw - 2, barHeight), i < 4 ? kShort : kLong);
                // An empty bin has a bar of no height and no figure, but its label is still
                // written so the axis stays complete.
                if (c > 0) {
                    p.setPen(kTextSecondary);
                    p.drawText(QRectF(x, barTop - 14, bw, 12), Qt::AlignCenter, QString::number(c));
                }
                p.setPen(kTextMuted);
                p.drawText(QRectF(x, area.bottom() - 19, bw, 20), Qt::AlignCenter, QString::fromUtf8(kBinLabels[i]));
            }
        }
    }
    dense::legendFooter(p, rect(), tr_("risk severity: safe / caution / breach"),
                        {{tr_("safe"), kLong}, {tr_("caution"), kWarning}, {tr_("breach"), kShort}}, false);
}

} // namespace quorvane
