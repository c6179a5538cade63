// The currency strength ranking; see CurrencyStrengthWindow.h.
#include "panels/xasset/CurrencyStrengthWindow.h"

#include <QJsonArray>
#include <QMap>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/RunningMean.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

CurrencyStrengthWindow::CurrencyStrengthWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_tickTimer(new QTimer(this)),
      m_flashes(this, [this] { update(); }) {
    setMinimumSize(420, 360);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &CurrencyStrengthWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &CurrencyStrengthWindow::onFetchFailed);
    connect(m_tickTimer, &QTimer::timeout, this, &CurrencyStrengthWindow::tick);
    m_tickTimer->start(1000);
    refresh();
}

void CurrencyStrengthWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void CurrencyStrengthWindow::tick() {
    if (m_ticks++ >= 59) {
        m_ticks = 0;
        refresh();
    }
    update();
}

void CurrencyStrengthWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        m_lastError = feed::badJsonText();
        update();
        return;
    }
    m_windowLabel = root->value(QLatin1String("window_label")).toString();
    // Code order, so equal scores come out in one fixed order.
    // A running mean per currency, never a sum: two finite changes of 1e308 would add up to
    // infinity, and infinity over itself paints "+nan".
    QMap<QString, RunningMean> means;
    for (const QJsonValue& value : root->value(QLatin1String("cells")).toArray()) {
        const QJsonObject cell = value.toObject();
        const QString base = cell.value(QLatin1String("base")).toString();
        const QJsonValue change = cell.value(QLatin1String("change_pct"));
        if (base.isEmpty() || !change.isDouble() || !std::isfinite(change.toDouble()))
            continue;
        // The grid's diagonal (a currency against itself, sent as 0) is no cross rate: counted, it
        // pulled a currency with few priced crosses further towards 0 than one with many.
        if (base == cell.value(QLatin1String("quote")).toString())
            continue;
        means[base].add(change.toDouble());
    }
    double largest = 1e-9;
    for (auto it = means.cbegin(); it != means.cend(); ++it)
        largest = std::max(largest, std::fabs(it->value));
    QList<Row> rows;
    for (auto it = means.cbegin(); it != means.cend(); ++it) {
        // |mean| <= largest, so the score is finite and within ±100; the clamp holds it there
        // through the last rounding.
        rows.append({it.key(), std::clamp(it->value / largest * 100.0, -100.0, 100.0)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });

    const int64_t now = fixedOrWallNowMs();
    for (const Row& row : rows)
        m_flashes.note(row.currency, row.score, kFlashThreshold, now);
    m_rows = rows;
    m_asOfMs = feed::epochMsOf(root->value(QLatin1String("as_of_ms")));
    m_lastError.clear();
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    update();
}

void CurrencyStrengthWindow::onFetchFailed(const QString& error) {
    m_lastError = error;
    update();
}

void CurrencyStrengthWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    p.fillRect(QRect(0, 0, W, H), kBgCard);
    const int64_t now = fixedOrWallNowMs();

    // The title is a translation with the window filled in: the header must not look it up again.
    const QString title = tr_("CURRENCY STRENGTH%1")
                              .arg(m_windowLabel.isEmpty() ? QString() : QStringLiteral(" - %1").arg(m_windowLabel));
    const dense::StatusText status = dense::freshnessStatus(m_asOfMs, !m_rows.isEmpty(), m_lastError, now);
    const int h = dense::panelHeader(p, W, title, status.text, status.colour, QString(), true);
    if (m_rows.isEmpty()) {
        // Composed from its row with the error filled in: looked up again, it would be a miss.
        dense::honestEmpty(p, QRect(16, h, W - 32, H - h),
                           m_lastError.isEmpty() ? tr_("Awaiting FX data...") : tr_("No FX feed - %1").arg(m_lastError),
                           true);
        return;
    }
    if (W < 192)
        return;

    const int y0 = dense::sectionBanner(p, 10, h + 4, W - 20, QStringLiteral("RELATIVE STRENGTH  (-100 ... +100)"), 15);
    QFont headFont = p.font();
    headFont.setWeight(QFont::Bold);
    headFont.setPointSizeF(8);
    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // currency at the right edge and each bar growing towards strong the way the row reads.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Placed, the cells are drawn left to right, so a score keeps its sign in front.
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    p.setFont(headFont);
    p.setPen(kAccentDim);
    p.drawText(side.box(QRect(10, y0, 52, 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("CCY"));
    p.drawText(side.box(QRect(66, y0, W - 136, 14)), side.align(Qt::AlignCenter), tr_("WEAK  <  >  STRONG"));
    p.drawText(side.box(QRect(W - 66, y0, 52, 14)), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("SCORE"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, y0 + 14, W - 10, y0 + 14);

    const int rowH = std::clamp((H - y0 - 31) / int(m_rows.size()), 17, 24);
    bool stillFlashing = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        const int t = y0 + 14 + i * rowH;
        if (t + rowH > H - 17)
            break;
        stillFlashing = dense::flashRow(p, QRect(10, t, W - 20, rowH), i, m_flashes.endMs(row.currency),
                                        m_flashes.direction(row.currency), now) ||
                        stillFlashing;
        const bool emphasised = i == 0 || i == m_rows.size() - 1;
        QFont font = p.font();
        font.setWeight(emphasised ? QFont::Bold : QFont::Normal);
        font.setPointSizeF(9);
        p.setFont(font);
        p.setPen(emphasised ? kTextPrimary : kTextMuted);
        p.drawText(side.box(QRect(14, t, 48, rowH)), side.align(Qt::AlignLeft | Qt::AlignVCenter), row.currency);
        side.paintTurned(p, QRect(66, t, W - 132, rowH), [&](const QRect& bar) {
            dense::divergingBar(p, bar, std::clamp(row.score / 100.0, -1.0, 1.0));
        });
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(row.score > 0 ? kLong : row.score < 0 ? kShort : kTextMuted);
        p.drawText(side.box(QRect(W - 66, t, 52, rowH)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintf("%+.0f", row.score));
    }
    p.setLayoutDirection(direction);
    if (stillFlashing)
        m_flashes.startTimer();

    const QString footer =
        m_rows.size() >= 2
            ? tr_("strongest pair %1/%2  (long %1 / short %2)").arg(m_rows.first().currency, m_rows.last().currency)
            : tr_("mean cross-rate change normalised to +/-100");
    dense::legendFooter(p, QRect(0, 0, W, H), footer, {{tr_("strong"), kLong}, {tr_("weak"), kShort}}, true);
}

} // namespace quorvane
