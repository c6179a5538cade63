// The fiscal pulse; see TreasuryFiscalWindow.h. The tiles' change flashes run on the panels'
// flash table (its 33 ms timer stops after the last flash).
#include "panels/rates/TreasuryFiscalWindow.h"

#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "panels/rates/RatesTiles.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

void appendCapped(QList<double>& history, double value) {
    // Appends first and then drops from the front, so the newest value is kept and the oldest go
    // once the cap is passed.
    history.append(value);
    while (history.size() > TreasuryFiscalWindow::kHistoryCap)
        history.removeFirst();
}

// A number only where the document has a JSON number; the old value stays otherwise.
bool readNumber(const QJsonObject& o, const char* key, double& into) {
    // A missing key, a null and a number sent as a string all fail isDouble(). The result goes
    // into an m_has flag, and the flag has to be tested before the value is used, since the value
    // may be left from an earlier reply.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    into = v.toDouble();
    return true;
}

// Zero is muted, and so is NaN, for which both comparisons are false.
QColor signColour(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextMuted; }

} // namespace

// The flash table is given a callback that repaints the widget. As in any such set-up, the
// connections come before the refresh() that needs them, and that call spares the panel an hour's
// wait for its first figures.
TreasuryFiscalWindow::TreasuryFiscalWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }), m_statusText(feed::connectingText()) {
    setMinimumSize(520, 320);
    // The widget promises to paint every pixel itself, which paintEvent keeps by filling its
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &TreasuryFiscalWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &TreasuryFiscalWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &TreasuryFiscalWindow::refresh);
    m_refreshTimer->start(3600000);
    // Keeps the reply's age in the header current.
    auto* ageTimer = new QTimer(this);
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments. This
    // timer repaints each second and fetches nothing.
    connect(ageTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    ageTimer->start(1000);
    refresh();
}

void TreasuryFiscalWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// The order matters: the flags are read first, because anyTile(), the flashes, the histories and
// the status all depend on them.
void TreasuryFiscalWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    // A reply that is not a JSON object changes no figure or flag; it takes the same path as a
    // failed fetch.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    const QJsonObject& o = *root;
    m_hasTotalDebt = readNumber(o, "total_debt_usd", m_totalDebtUsd);
    const QJsonValue held = o.value(QLatin1String("debt_held_public_usd"));
    const QJsonValue intragov = o.value(QLatin1String("intragov_usd"));
    m_debtHeldPublicUsd = held.toDouble();
    m_intragovUsd = intragov.toDouble();
    m_hasComposition = held.isDouble() && intragov.isDouble();
    m_debtRecordDate = o.value(QLatin1String("debt_record_date")).toString();
    m_hasTga = readNumber(o, "tga_balance_b", m_tgaBalanceB);
    m_hasTgaPrev = readNumber(o, "tga_prev_b", m_tgaPrevB);
    m_hasTgaChange = readNumber(o, "tga_change_b", m_tgaChangeB);
    m_tgaDate = o.value(QLatin1String("tga_date")).toString();
    m_hasAvgRate = readNumber(o, "avg_rate_total_pct", m_avgRateTotalPct);
    m_avgRateDate = o.value(QLatin1String("avg_rate_date")).toString();
    // The header's age runs from the time stated in the reply, not from its arrival, so old data
    // fetched just now still shows as old.
    m_asOfMs = feed::epochMsOf(o.value(QLatin1String("as_of_ms")));
    m_errorText.clear();
    // Read once so that the tiles changed by one reply are noted at the same instant.
    const int64_t now = fixedOrWallNowMs();

    // A reply without any tile figure disarms the flashes: the next figures start afresh.
    if (!anyTile())
        m_flashes.forgetPrevious();
    // The flag keeps a figure left from an earlier reply from being noted as if it had just
    // arrived.
    if (m_hasTotalDebt)
        m_flashes.note(int(Tile::Debt), m_totalDebtUsd, 1e-9, now);
    if (m_hasTga)
        m_flashes.note(int(Tile::Tga), m_tgaBalanceB, 1e-9, now);
    if (m_hasAvgRate)
        m_flashes.note(int(Tile::Rate), m_avgRateTotalPct, 1e-9, now);

    // One point is added for each reply that has the figure, changed or not, so the sparkline runs
    // over replies, not over record dates.
    if (m_hasTotalDebt)
        appendCapped(m_debtHistory, m_totalDebtUsd);
    if (m_hasTga) {
        // Seeds an empty history with the previous balance, so the first reply already gives a
        // line: 700 before and 720 now make [700, 720]. Later replies add just the new balance.
        if (m_tgaHistory.isEmpty() && m_hasTgaPrev)
            appendCapped(m_tgaHistory, m_tgaPrevB);
        appendCapped(m_tgaHistory, m_tgaBalanceB);
    }
    if (m_hasAvgRate)
        appendCapped(m_rateHistory, m_avgRateTotalPct);
    if (m_flashes.anyRunning(now))
        m_flashes.startTimer();
    // Without a tile figure the reply counts as having no data, even if it carries dates or the
    // debt's composition.
    m_statusText = feed::replyStatus(anyTile());
    update();
}

// Figures, flags and histories are kept, so tiles already shown stay on screen, and anyTile()
// tells the status whether there are such tiles.
void TreasuryFiscalWindow::onFetchFailed(const QString& error) {
    m_errorText = error;
    m_statusText = feed::failureStatus(anyTile(), error, feed::Separator::Hyphen);
    update();
}

void TreasuryFiscalWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect rect = this->rect();
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const int H = rect.height();
    // The age and the flashes are judged at this one instant, so a single frame is consistent.
    const int64_t now = fixedOrWallNowMs();

    const dense::StatusText status = dense::freshnessStatus(m_asOfMs, anyTile(), m_errorText, now);
    const int h = dense::panelHeader(p, w, QStringLiteral("FISCAL PULSE - U.S. TREASURY"), status.text, status.colour);
    if (!anyTile()) {
        dense::honestEmpty(p, rates::span(16, h, w - 17, H - 1),
                           m_statusText.startsWith(QLatin1String("OFFLINE")) ? m_statusText
                                                                             : tr_("Awaiting Treasury data..."));
        return;
    }

    const int b = dense::sectionBanner(p, 10, h + 4, w - 20, QStringLiteral("FISCAL HEADLINE"), 15);
    // Three equal tiles with 6 px between them. At w = 520, t is 162 and the tiles cover 10 to
    // 171, 178 to 339 and 346 to 507; what the whole-number division drops is left at the right.
    const int t = (w - 32) / 3;
    // While a tile flashes, the direction of its last change replaces its normal colour: up is
    // long, otherwise short.
    const auto flashColour = [&](Tile tile, const QColor& normal) {
        if (!m_flashes.flashing(int(tile), now))
            return normal;
        return m_flashes.direction(int(tile)) > 0 ? kLong : kShort;
    };
    // Filled by position below, so the order of the fields matters: colour and sparkColour have
    // the same type, and swapping them would still compile. history points into the widget's own
    // lists and is used only during this paint.
    struct TileLook {
        QRect box;
        QString caption;
        QString value;
        QColor colour;
        QColor sparkColour;
        const QList<double>* history;
    };
    // At rest the cash figure takes the colour of its one-day change; without a change it stays
    // neutral instead of looking like a zero.
    const QColor tgaNormal = m_hasTgaChange ? signColour(m_tgaChangeB) : kTextPrimary;
    // The debt arrives in dollars and is divided by 1e12 for trillions (36.2e12 reads $36.20T);
    // the cash balance is already in billions. A figure the reply lacks shows "-".
    const TileLook tiles[] = {
        {rates::span(10, b + 4, t + 9, b + 49), tr_("TOTAL DEBT"),
         m_hasTotalDebt ? numtext::asprintf("$%.2fT", m_totalDebtUsd / 1e12) : QStringLiteral("-"),
         flashColour(Tile::Debt, kTextPrimary), kAccentDim, &m_debtHistory},
        {rates::span(t + 16, b + 4, 2 * t + 15, b + 49), tr_("TGA CASH ($B)"),
         m_hasTga ? numtext::asprintf("$%.1fB", m_tgaBalanceB) : QStringLiteral("-"), flashColour(Tile::Tga, tgaNormal),
         m_hasTgaChange ? tgaNormal : kAccentDim, &m_tgaHistory},
        {rates::span(2 * t + 22, b + 4, 3 * t + 21, b + 49), tr_("AVG RATE %"),
         m_hasAvgRate ? numtext::asprintf("%.3f%%", m_avgRateTotalPct) : QStringLiteral("-"),
         flashColour(Tile::Rate, kAccent), kAccentDim, &m_rateHistory},
    };
    // The tiles are placed left to right once; an Arabic desk reads them from the right, the
    // total debt first.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    for (const TileLook& tile : tiles) {
        const QRect box = side.box(tile.box);
        dense::statTile(p, box, tile.caption, tile.value, tile.colour);
        rates::tileSparkline(p, box, tile.value, box.bottom() - 12, box.bottom() - 5, *tile.history, tile.sparkColour);
    }

    // y is the top of the next section. Each optional section moves it down only when drawn, so an
    // absent one leaves no gap.
    int y = b + 58;
    if (m_hasTgaChange) {
        const int c = dense::sectionBanner(p, 10, y, w - 20, QStringLiteral("TGA NET-LIQUIDITY (1D)"), 15);
        const QRect row = rates::span(10, c, w - 11, c + 17);
        dense::zebraRow(p, row, 0);
        // The bar is full at 100 billion either way: -25 gives -0.25 and -140 is held at -1, while
        // the text beside it still shows the whole change.
        dense::divergingBar(p, row, std::clamp(m_tgaChangeB / 100.0, -1.0, 1.0));
        dense::kvRow(p, row, QStringLiteral("1D change"), numtext::asprintf("%+.1fB", m_tgaChangeB),
                     signColour(m_tgaChangeB));
        y = c + 24;
    }
    if (m_hasComposition) {
        const int d = dense::sectionBanner(p, 10, y, w - 20, QStringLiteral("DEBT COMPOSITION"), 15);
        // The sum of the two parts, not the headline debt, so the shares add up to the whole:
        // 28.8T and 7.2T give 80% and 20%.
        const double total = m_debtHeldPublicUsd + m_intragovUsd;
        struct Part {
            QString label;
            double amount;
        };
        const Part parts[] = {{tr_("Held by public"), m_debtHeldPublicUsd}, {tr_("Intragovernmental"), m_intragovUsd}};
        for (int i = 0; i < 2; ++i) {
            const QRect row = rates::span(10, d + 17 * i, w - 11, d + 17 * i + 16);
            dense::zebraRow(p, row, i);
            const QString amount = numtext::asprintf("$%.3fT", parts[i].amount / 1e12);
            QString value = amount;
            // A total of zero or less would give no meaningful share, so the row then shows the
            // amount alone, without a bar.
            if (total > 0) {
                const double share = parts[i].amount / total;
                dense::dataBar(p, row, share, kLong);
                value = QStringLiteral("%1  (%2)").arg(amount, numtext::asprintf("%.0f%%", share * 100.0));
            }
            dense::kvRow(p, row, parts[i].label, value, kTextPrimary);
        }
        // Two rows of 17 px and a gap of 6.
        y = d + 40;
    }
    // Drawn last and only if it fits above the footer: at H = 320, y may be 285 at most.
    if (m_hasAvgRate && !m_avgRateDate.isEmpty() && y + 17 < H - 17) {
        const QRect row = rates::span(10, y, w - 11, y + 16);
        dense::zebraRow(p, row, 0);
        dense::kvRow(p, row, QStringLiteral("Avg rate as of"), m_avgRateDate, kTextMuted);
    }
    // The two dates are shown separately because the debt and the cash balance each carry their
    // own in the reply; an empty one reads "-".
    dense::legendFooter(p, rect,
                        tr_("debt %1  -  TGA %2")
                            .arg(m_debtRecordDate.isEmpty() ? QStringLiteral("-") : m_debtRecordDate,
                                 m_tgaDate.isEmpty() ? QStringLiteral("-") : m_tgaDate),
                        {{tr_("inject/up"), kLong}, {tr_("drain/down"), kShort}, {tr_("rate"), kAccent}},
                        true);
}

} // namespace quorvane
