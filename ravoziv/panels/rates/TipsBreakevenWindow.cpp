// The TIPS breakeven panel; see TipsBreakevenWindow.h. Its row flashes run on the panels' flash
// table, keyed by tenor, on any exact change of the breakeven.
#include "panels/rates/TipsBreakevenWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

QColor tipsSignColour(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextMuted; }

} // namespace

TipsBreakevenWindow::TipsBreakevenWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }), m_statusText(feed::connectingText()) {
    setMinimumSize(360, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &TipsBreakevenWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &TipsBreakevenWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &TipsBreakevenWindow::refresh);
    m_refreshTimer->start(900000);
    refresh();
}

void TipsBreakevenWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void TipsBreakevenWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_asOf = root->value(QLatin1String("date")).toString();
    const QJsonValue heroBreakeven = root->value(QLatin1String("hero_breakeven"));
    const QJsonValue heroReal = root->value(QLatin1String("hero_real"));
    m_heroBreakeven = heroBreakeven.toDouble();
    m_heroReal = heroReal.toDouble();
    m_heroValid = heroBreakeven.isDouble() && heroReal.isDouble();

    const int64_t now = fixedOrWallNowMs();
    bool started = false;
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Row r;
        r.tenor = o.value(QLatin1String("tenor")).toString();
        if (r.tenor.isEmpty())
            continue;
        // A yield the tenor has no print for is unknown (a dash, no bar), never 0.00 %: a real yield
        // of 0 is one the market can print, and a 0 would stretch every row's bar towards it.
        r.nominal = feed::figureOrGap(o.value(QLatin1String("nominal")));
        r.real = feed::figureOrGap(o.value(QLatin1String("real")));
        r.breakeven = feed::figureOrGap(o.value(QLatin1String("breakeven")));
        // As sent, fractions too: a rise of 2.5 bp read "+0" in the muted colour of no change.
        // Anything that is no figure is none measured: 0 kept, the missing mark painted.
        const double bps = feed::figureOrGap(o.value(QLatin1String("change_bps")));
        r.hasChange = std::isfinite(bps);
        r.changeBps = r.hasChange ? bps : 0;
        // Any exact change flashes; a tenor seen for the first time does not.
        started |= m_flashes.note(r.tenor, r.breakeven, 0.0, now, kFlashMs);
        rows.append(r);
    }
    if (started)
        m_flashes.startTimer();
    m_rows = rows;
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    m_lastFetch = OwnStamp::now();
    m_errorText.clear();
    update();
}

void TipsBreakevenWindow::onFetchFailed(const QString& error) {
    m_errorText = error;
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    update();
}

void TipsBreakevenWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect rect = this->rect();
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();
    const int64_t now = fixedOrWallNowMs();

    dense::StatusText status{m_statusText, kTextMuted};
    if (!m_rows.isEmpty() && m_statusText == QLatin1String("LIVE"))
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    QList<dense::HeaderField> fields;
    if (!m_rows.isEmpty()) {
        const auto field = [&](const char* label, double v) {
            const QColor colour = v > 0 ? kLong : v < 0 ? kShort : QColor();
            return dense::HeaderField{QString::fromLatin1(label),
                                      m_heroValid ? numtext::asprintf("%.2f%%", v) : QString(), colour};
        };
        fields << field("10Y BREAKEVEN", m_heroBreakeven) << field("10Y REAL YIELD", m_heroReal);
    }
    const int y0 = dense::securityHeader(p, W, QStringLiteral("TIPS BREAKEVEN"), QString(), fields, status.text,
                                         status.colour, QString());
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, rates::span(16, y0, W - 17, H - 1),
                           m_statusText.startsWith(QLatin1String("OFFLINE")) ? m_statusText
                                                                             : tr_("Awaiting Treasury curves..."));
        return;
    }
    const int y1 = dense::sectionBanner(p, 10, y0 + 4, W - 20, QStringLiteral("TENOR CURVE"), 15);
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Row& r : m_rows)
        for (const double v : {r.nominal, r.real})
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    const int R = W >= 338 ? W - 298 : 0;
    const int changeX = 232 + R;
    // Placed left to right once; an Arabic desk reads the curve's table from the right, the tenor
    // first, each change with its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);

    const QFont base = p.font();
    QFont head = base;
    head.setWeight(QFont::Bold);
    head.setPointSizeF(8);
    p.setFont(head);
    p.setPen(kAccent);
    // A head longer than its column in the trader's language ("Laufzeit", "Scadenza" over 40 px)
    // is set smaller to fit; drawn as it was, it ran into the next column's head.
    const auto title = [&](int x1, int x2, const char* text, Qt::Alignment align) {
        dense::fittedCaption(p, side.box(rates::span(x1, y1, x2, y1 + 13)), side.align(align | Qt::AlignVCenter),
                             tr_(text));
    };
    title(10, 49, "Tenor", Qt::AlignLeft);
    title(56, 105, "Nominal", Qt::AlignRight);
    title(112, 161, "Real", Qt::AlignRight);
    title(168, 225, "Breakevn", Qt::AlignRight);
    if (R > 0)
        title(232, R + 225, "Real-Nom", Qt::AlignHCenter);
    title(changeX, changeX + 49, "Chg bps", Qt::AlignRight);

    QFont body = base;
    body.setWeight(QFont::Normal);
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int top = y1 + 15 + 18 * i;
        if (top + 18 > H - 17)
            break;
        const Row& r = m_rows.at(i);
        const int bottom = top + 17;
        dense::flashRow(p, side.box(rates::span(10, top, W - 11, bottom)), i, m_flashes.endMs(r.tenor),
                        m_flashes.direction(r.tenor), now, kFlashMs);
        const auto text = [&](int x1, int x2, const QString& t, const QColor& c, const QFont& f, Qt::Alignment a) {
            p.setFont(f);
            p.setPen(c);
            p.drawText(side.box(rates::span(x1, top, x2, bottom)), side.align(a | Qt::AlignVCenter), t);
        };
        text(10, 49, r.tenor, kTextPrimary, bold, Qt::AlignLeft);
        text(56, 105, numtext::asprintf("%.2f", r.nominal), kTextMuted, body, Qt::AlignRight);
        // A yield that writes as zero reads "0.00" in the colour of no sign, never "-0.00" in red.
        const double real = numtext::asShown(r.real, 2), breakeven = numtext::asShown(r.breakeven, 2);
        text(112, 161, numtext::asprintf("%.2f", real), tipsSignColour(real), body, Qt::AlignRight);
        text(168, 225, numtext::asprintf("%.2f%%", breakeven), tipsSignColour(breakeven), bold, Qt::AlignRight);
        if (R >= 1) {
            if (hi > lo && std::isfinite(r.nominal) && std::isfinite(r.real))
                dense::rangeBar(p, side.box(rates::span(234, top + 5, R + 225, top + 12)), lo, hi,
                                std::max(r.nominal, r.real), std::min(r.nominal, r.real),
                                r.breakeven >= 0 ? kLong : kShort);
            else
                text(232, R + 225, QStringLiteral("-"), kTextMuted, body, Qt::AlignHCenter);
        }
        // Whole basis points as whole figures, a fraction to its tenth; a change that writes as
        // zero has no sign and the colour of no change.
        const double bps = numtext::asShown(r.changeBps, 1);
        const QString change = !r.hasChange ? numtext::missing()
                               : bps == 0   ? QStringLiteral("0")
                                            : numtext::asprintf(bps == std::round(bps) ? "%+.0f" : "%+.1f", bps);
        text(changeX, changeX + 49, numtext::leftToRight(change), r.hasChange ? tipsSignColour(bps) : kTextMuted, body,
             Qt::AlignRight);
    }
    dense::legendFooter(p, rect,
                        tr_("nominal minus real = breakeven inflation%1")
                            .arg(m_asOf.isEmpty() ? QString() : QStringLiteral(" - %1").arg(m_asOf)),
                        {{tr_("rose"), kLong}, {tr_("fell"), kShort}}, true);
}

} // namespace quorvane
