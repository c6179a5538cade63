// The Brazil consensus forecast panel; see BrazilFocusWindow.h.
#include "panels/economy/BrazilFocusWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/jsonnum.h"
#include "data/PanelDataFetcher.h"
#include "panels/economy/pulse.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace brazil_focus_panel {

// Fetches the forecasts on a timer, keeps the last good reply in members and paints the whole
// table from them. onFetched rebuilds years and rows, notes the present figures in m_flashes and
// asks for a repaint; onFetchFailed touches only the status and error texts, so earlier rows stay
// on screen. Each row's values and present lists run parallel to m_years, and that shared index
// ties parsing, flashing, scaling and painting together.
constexpr double kFlashThreshold = 1e-6;

} // namespace brazil_focus_panel

BrazilFocusWindow::BrazilFocusWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(nullptr), m_refreshTimer(nullptr),
      m_statusText(feed::connectingText()), m_flashes(this, [this] { update(); }) {
    setMinimumSize(360, 220);
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the full
    // widget itself, which its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &BrazilFocusWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &BrazilFocusWindow::onFetchFailed);
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &BrazilFocusWindow::refresh);
    m_refreshTimer->start(3600000);
    // The timer first fires after a full hour, so the first request is made here, once both
    // fetcher signals are connected.
    refresh();
}

void BrazilFocusWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void BrazilFocusWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    // A malformed reply leaves before any member is changed, so the previous table survives it.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Years come before rows because each row is laid out against them. Painting cannot see the
    // half-updated state: update() only schedules a paint, and this handler runs to its end first.
    m_years.clear();
    for (const QJsonValue& v : root->value(QLatin1String("years")).toArray())
        m_years.append(v.toString());
    // A count with a fraction, or one the reply lacks (missing, null, a text), is no count.
    m_forecasterCount = jsonnum::count(root->value(QLatin1String("n")));
    m_asOf = root->value(QLatin1String("as_of")).toString();

    QList<Row> rows;
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.label = o.value(QLatin1String("label")).toString();
        // The label names the row and forms half of its flash keys, so an entry without one is
        // dropped.
        if (row.label.isEmpty())
            continue;
        row.unit = o.value(QLatin1String("unit")).toString();
        const QJsonObject values = o.value(QLatin1String("values")).toObject();
        // Both lists get an entry for each year, present or not, which keeps the indexes aligned.
        // With years 2026 and 2027 and only 4.1 for 2027, values is {0.0, 4.1} and present is
        // {false, true}.
        for (const QString& year : std::as_const(m_years)) {
            const pulse::Number n = pulse::numberOf(values, year);
            row.values.append(n.present ? n.value : 0.0);
            row.present.append(n.present);
        }
        rows.append(row);
    }

    const int64_t now = fixedOrWallNowMs();
    // Cells are keyed by label and year text, not by column, so a figure is still matched with its
    // own year when the columns shift. Absent figures are not noted, or their 0.0 placeholder
    // would count as a change.
    for (const Row& row : std::as_const(rows)) {
        const qsizetype cells = std::min(m_years.size(), row.values.size());
        for (qsizetype i = 0; i < cells; ++i)
            if (row.present.at(i))
                m_flashes.note(cellKey(row.label, m_years.at(i)), row.values.at(i), brazil_focus_panel::kFlashThreshold,
                               now);
    }
    m_rows = rows;
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    m_fetchedAt = OwnStamp::now();
    m_lastError.clear();
    update();
}

void BrazilFocusWindow::onFetchFailed(const QString& message) {
    // m_fetchedAt is left alone, so it still tells when the last good reply came.
    m_lastError = message;
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), message, feed::Separator::Hyphen);
    update();
}

// The first present value sets both ends and later ones widen them; absent ones are skipped so
// their 0.0 cannot become the low end. For 4.0, absent, 3.5 the result is lo 3.5, hi 4.0. With
// nothing present, any stays false and the span is 0.
BrazilFocusWindow::Scale BrazilFocusWindow::scaleOf(const Row& row) const {
    Scale s;
    const qsizetype cells = std::min(m_years.size(), row.values.size());
    for (qsizetype i = 0; i < cells; ++i) {
        if (!row.present.at(i))
            continue;
        const double v = row.values.at(i);
        s.lo = s.any ? std::min(s.lo, v) : v;
        s.hi = s.any ? std::max(s.hi, v) : v;
        s.any = true;
    }
    return s;
}

// Divides by the span, so callers must first rule out a zero one, as paintEvent does with its
// spread test. On a scale of 3 to 5, 4.5 gives t = 0.75: 0.75 for GDP, 0.25 for any other label.
double BrazilFocusWindow::heatPosition(const Row& row, const Scale& scale, double value) {
    const double t = (value - scale.lo) / scale.span();
    // A higher GDP forecast is the favourable one; for prices, rates and the currency a lower one.
    return row.label == QLatin1String("GDP") ? t : 1 - t;
}

namespace {

// A cell's figure with its unit ("70.66% GDP"); where the column is too narrow for the unit's
// words even set smaller, the figure keeps the unit's sign alone ("70.66%"), so the column cuts
// no digit off its front.
QString cellFigure(const QFontMetrics& metrics, int width, double value, const QString& unit) {
    const QString figure = numtext::asprintf("%.2f", value);
    const QString whole = figure + unit;
    // The whole text is accepted if it fits at three quarters of its measured width. At 60 pixels
    // it needs 45, so a 44 pixel column shortens "70.66% GDP" to "70.66%". A unit without a space
    // has no words to drop and is returned whole.
    if (metrics.horizontalAdvance(whole) * 0.75 <= width || !unit.contains(QLatin1Char(' ')))
        return whole;
    return figure + unit.section(QLatin1Char(' '), 0, 0);
}

} // namespace

void BrazilFocusWindow::paintEvent(QPaintEvent*) {
    using rates::span;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    p.fillRect(rect(), kBgCard);
    const int64_t now = fixedOrWallNowMs();
    const bool live = !m_rows.isEmpty() && m_statusText == QLatin1String("LIVE");
    const dense::StatusText status = dense::freshnessStatus(m_fetchedAt, live, m_lastError);
    const int headerBottom =
        dense::panelHeader(p, W, QStringLiteral("BRAZIL FOCUS"), status.text, status.colour, QString(), false);
    // This return also guarantees at least one year, which the column width below divides by.
    if (m_rows.isEmpty() || m_years.isEmpty()) {
        dense::honestEmpty(p, span(16, headerBottom, W - 17, H - 1),
                           feed::emptyNote(m_statusText, "Awaiting EM consensus..."), true);
        return;
    }
    const int top =
        dense::sectionBanner(p, 10, headerBottom + 4, W - 20, QStringLiteral("CONSENSUS MEDIAN BY FORECAST YEAR"), 15);
    const int Y = int(m_years.size());
    // The 176 pixels cover the label column, the range column and margins. With W = 416 and four
    // years, colW is 60 and rangeLeft is 342, so the 62 pixel range box ends 12 pixels before the
    // right edge.
    const int colW = (W - 176) / Y;
    const int rangeLeft = Y * colW + 102;
    const QFont base = p.font();

    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    p.setPen(kAccentDim);
    p.setFont(pulse::fontOf(base, 700, 8));
    p.drawText(cell(16, top + 1, 91, top + 14), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Indicator"));
    for (int k = 0; k < Y; ++k) {
        p.setFont(pulse::fontOf(base, k == 0 ? 700 : 400, 8));
        p.drawText(cell(96 + k * colW, top + 1, 89 + (k + 1) * colW, top + 14),
                   side.align(Qt::AlignRight | Qt::AlignVCenter), m_years.at(k));
    }
    p.setFont(pulse::fontOf(base, 700, 8));
    p.drawText(cell(rangeLeft, top + 1, rangeLeft + 61, top + 14), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("range"));
    p.setPen(kBorder);
    p.drawLine(cell(10, top + 16, W - 10, top + 16).topLeft(), cell(10, top + 16, W - 10, top + 16).topRight());

    const QFont labelFont = pulse::fontOf(base, 700, 9);
    const QFont cellFont = pulse::fontOf(base, 400, 9);
    // The boxes are placed already, so each cell is drawn left to right: a figure keeps its unit
    // after it ("70.66% GDP") on an Arabic desk.
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = top + 18 + 22 * i;
        // Rows stop where they would enter the bottom 17 pixels, kept for the footer. With H = 220
        // and top = 60, the fifth row ends at 188 and is drawn; a sixth would end at 210, past
        // 203, and is left out.
        if (y + 22 > H - 17)
            break;
        const Row& row = m_rows.at(i);
        const Scale scale = scaleOf(row);
        // One present value, or several equal ones, have no range to place a figure in; this keeps
        // heatPosition from dividing by zero and leaves such cells unshaded.
        const bool spread = scale.any && scale.span() > 1e-9;
        dense::zebraRow(p, side.box(QRect(10, y, W - 20, 22)), i, 0.0, 0);
        p.setFont(labelFont);
        p.setPen(kAccentDim);
        p.drawText(cell(16, y, 93, y + 21), side.align(Qt::AlignLeft | Qt::AlignVCenter), row.label);
        p.setFont(cellFont);
        const int cells = int(std::min<qsizetype>(Y, row.values.size()));
        for (int k = 0; k < cells; ++k) {
            const QRect box = side.box(QRect(96 + k * colW, y + 2, colW - 2, 18));
            const bool present = row.present.at(k);
            if (present && spread)
                dense::heatCell(p, box, heatPosition(row, scale, row.values.at(k)));
            const QString key = cellKey(row.label, m_years.at(k));
            const int64_t end = m_flashes.endMs(key);
            // The wash lies over the heat shade but under the figure. It fades over the last 400
            // ms: 0.37 opacity with 400 ms or more left, 0.185 with 200. Its colour follows the
            // direction of the change, not whether that change is favourable.
            if (end > now) {
                QColor wash = m_flashes.direction(key) < 0 ? kShort : kLong;
                wash.setAlphaF(float(std::min(double(end - now) / 400.0 * 0.37, 0.37)));
                p.fillRect(box, wash);
            }
            p.setPen(present ? kTextPrimary : kTextMuted);
            const QRect figureBox = side.box(QRect(96 + k * colW, y, colW - 6, 22));
            if (present)
                dense::fittedFigure(p, figureBox, side.align(Qt::AlignRight | Qt::AlignVCenter),
                                    cellFigure(p.fontMetrics(), figureBox.width(), row.values.at(k), row.unit));
            else
                p.drawText(figureBox, side.align(Qt::AlignRight | Qt::AlignVCenter), QStringLiteral("-"));
        }
        // The bar marks the first forecast year, so without that figure a hyphen stands in. The
        // cells test must precede at(0), which needs a non-empty list.
        if (spread && cells > 0 && row.present.at(0)) {
            // Zero is the middle of the heat scale. On a scale of 3 to 5, a first year of 3 gives
            // -0.5 and kShort for GDP, but 0.5 and kLong for other rows, while the bar itself
            // still gets the raw low and high.
            const double s = heatPosition(row, scale, row.values.at(0)) - 0.5;
            const QColor colour = s > 0 ? kLong : (s < 0 ? kShort : kTextMuted);
            // Placed with the row; the scale itself runs low to high as the chart axes do.
            dense::rangeBar(p, side.box(QRect(rangeLeft, y + 7, 62, 8)), scale.lo, scale.hi, row.values.at(0), 0.0,
                            colour);
        } else {
            p.setPen(kTextMuted);
            p.drawText(side.box(QRect(rangeLeft, y, 62, 22)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       QStringLiteral("-"));
        }
    }
    // The footer has to follow the desk's own direction again, so this comes before it is drawn.
    p.setLayoutDirection(desk);
    p.setFont(base);

    // The last arg() must run even without a date, since it removes the second placeholder from
    // the text. An absent count passes 0 along with the missing-value text.
    const QString footer =
        trCountArg("~%1 forecaster%2", "~%1 forecasters%2", m_forecasterCount.value_or(0),
                   m_forecasterCount ? QString() : numtext::missing())
            .arg(m_asOf.isEmpty() ? QString() : QStringLiteral(" - %1").arg(m_asOf));
    // The footer is a translation with its count filled in: painted as it is.
    dense::legendFooter(p, rect(), footer, {{tr_("favourable"), kLong}, {tr_("adverse"), kShort}}, true);
}

} // namespace quorvane
