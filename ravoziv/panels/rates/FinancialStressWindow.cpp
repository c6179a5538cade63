// The financial stress index; see FinancialStressWindow.h.
#include "panels/rates/FinancialStressWindow.h"

#include <QFontMetrics>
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
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

// Turns one service document into a headline figure with its regime word, a history line and a row
// of signed bars. The constructor starts the timer and asks at once, and a reply ends in one of
// two slots. onFetched replaces the held figures, while onFetchFailed changes only the status
// text, so earlier figures stay on screen. Both mark the content dirty, and paintContent then
// draws from the members alone. A missing figure travels as NaN from the parse to the paint, which
// is why the scaling steps test for finite values first.
FinancialStressWindow::FinancialStressWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(340, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FinancialStressWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FinancialStressWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FinancialStressWindow::refresh);
    m_refreshTimer->start(21600000);
    // The timer's first timeout comes only after a full interval, so without this call the panel
    // would stay empty for six hours.
    refresh();
}

void FinancialStressWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// Both comparisons are strict, so exactly 0.5 or -0.5 is plain. NaN fails both and is plain too.
QColor FinancialStressWindow::valueColour(double v) { return v > 0.5 ? kShort : v < -0.5 ? kLong : kTextPrimary; }

QString FinancialStressWindow::regimeWord(double v) {
    // The higher bound has to be tested first: 1.3 also passes the test for 0.5 and would read
    // "ELEVATED". Exactly 1 is "ELEVATED" and exactly -0.5 is "NORMAL". NaN fails all three tests
    // and falls through to "NORMAL", so callers must ask only for a finite value.
    if (v > 1)
        return QStringLiteral(QT_TR_NOOP("HIGH STRESS"));
    if (v > 0.5)
        return QStringLiteral(QT_TR_NOOP("ELEVATED"));
    if (v < -0.5)
        return QStringLiteral(QT_TR_NOOP("CALM"));
    return QStringLiteral(QT_TR_NOOP("NORMAL"));
}

void FinancialStressWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    // Both rejections come before a member is touched, so a bad reply leaves the held figures
    // whole.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    const QJsonArray entries = root->value(QLatin1String("entries")).toArray();
    if (entries.isEmpty()) {
        onFetchFailed(QStringLiteral("no entries"));
        return;
    }
    // A day without a composite (or a sub-index without a reading) is a gap, never a reading of 0:
    // on a z-score 0 is a calm "NORMAL" the index never said.
    const auto reading = [](const QJsonObject& o, const char* key) { return feed::figureOrGap(o.value(QLatin1String(key))); };
    // The entries come newest first, as the use of entry 0 for the latest shows. Walking them
    // backwards puts the oldest first, so a larger index is a later day: 0.4, 0.1, -0.2 is held as
    // -0.2, 0.1, 0.4.
    m_history.clear();
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        m_history.append(reading(entries.at(i).toObject(), "composite"));
    const QJsonObject latest = entries.at(0).toObject();
    m_current = reading(latest, "composite");
    // Set by a non-empty list, even when the latest composite is a gap, and not cleared again. A
    // later failure is therefore reported with the old figures still painted.
    m_hasData = true;
    m_asOf = latest.value(QLatin1String("date")).toString();
    struct Key {
        const char* label;
        const char* key;
    };
    // The table fixes the order of the rows whatever the reply holds. A key the reply lacks still
    // gets its row, with a gap as its value.
    static const Key kSubs[] = {{QT_TR_NOOP("Credit"), "credit"},
                                {QT_TR_NOOP("Equity Val"), "equity_valuation"},
                                {QT_TR_NOOP("Funding"), "funding"},
                                {QT_TR_NOOP("Safe Assets"), "safe_assets"},
                                {QT_TR_NOOP("Volatility"), "volatility"}};
    m_subs.clear();
    for (const Key& k : kSubs)
        m_subs.append({QString::fromLatin1(k.label), reading(latest, k.key)});
    m_statusText = QStringLiteral("LIVE");
    markContentDirty();
}

void FinancialStressWindow::onFetchFailed(const QString& error) {
    m_statusText = feed::failureStatus(m_hasData, error, feed::Separator::EmDash);
    markContentDirty();
}

void FinancialStressWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("FINANCIAL STRESS"), m_statusText, wire::statusColour(m_statusText));
    // The header is painted before this test, so the status shows with or without data.
    if (!m_hasData) {
        wire::centredText(p, rect,
                          m_statusText.startsWith(QLatin1String("OFFLINE"))
                              ? m_statusText
                              : QStringLiteral(QT_TR_NOOP("Awaiting stress index\u2026")),
                          9.5);
        return;
    }
    // Placed left to right once; an Arabic desk reads the figure, the captions and the sub-indices
    // from the right, each bar growing the way its row reads. The history keeps time running left
    // to right, as charts on an Arabic desk draw it. Each caption's own text sets its direction.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Takes two corners in left-to-right coordinates and passes them through the table's side, so
    // the code below gives each position once for both reading directions.
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(wire::box(x1, y1, x2, y2)); };
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const QFont base = wire::baseFont();
    const QColor colour = valueColour(m_current);
    p.setFont(wire::font(base, 12, 700));
    p.setPen(colour);
    p.drawText(cell(12, 34, 161, 71), side.align(Qt::AlignLeft | Qt::AlignVCenter), numtext::asprintf("%+.2f", m_current));
    p.setFont(wire::font(base, 11, 700));
    // regimeWord would answer "NORMAL" for NaN, so a missing composite gets no word.
    if (std::isfinite(m_current))
        p.drawText(cell(164, 34, W - 11, 71), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_(regimeWord(m_current)));
    p.setFont(wire::font(base, 8, 400));
    p.setPen(kTextMuted);
    p.drawText(cell(12, 70, W - 13, 81), side.align(Qt::AlignLeft | Qt::AlignTop),
               tr_("composite z-score \u00b7 + = stress, \u2212 = calm"));

    int a = 88;
    const qsizetype n = m_history.size();
    // Two points are the least that give a step across the width, since x is divided by n - 1. The
    // chart moves the rows down by 52 pixels, so a low panel leaves it out: at a height of 228 the
    // five rows then still fit.
    if (n >= 2 && H >= 229) {
        const QRectF area(12, 88, W - 24, 44);
        p.fillRect(area, kZebra);
        // Starting the range at 0 rather than at the first value keeps the zero line inside the
        // area, even when all readings have one sign.
        double lo0 = 0, hi0 = 0;
        for (double v : m_history)
            if (std::isfinite(v)) {
                lo0 = std::min(lo0, v);
                hi0 = std::max(hi0, v);
            }
        // The floor of 0.1 keeps the span above zero for a history that is flat at 0. For readings
        // from -0.2 to 0.8 the pad is 0.1, lo is -0.3 and the span 1.2, so the zero line lies a
        // quarter of the way up, at y 121.
        const double pad = std::max(0.1 * (hi0 - lo0), 0.1);
        const double lo = lo0 - pad;
        const double span = hi0 + pad - lo;
        const auto yOf = [&](double v) { return area.top() + area.height() - (v - lo) / span * area.height(); };
        QPen zero(QColor(0x55, 0x5B, 0x62), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(zero);
        p.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        // The line breaks at a day without a composite; a day alone between two gaps is a dot.
        for (const auto& [first, last] : dense::finiteRuns(m_history)) {
            // The x position comes from the index in the whole history, not in the run, so a gap
            // keeps its width and the days after it stay in place.
            QPolygonF line;
            for (qsizetype i = first; i <= last; ++i)
                line << QPointF(area.left() + double(i) / double(n - 1) * area.width(), yOf(m_history.at(i)));
            if (line.size() == 1)
                p.drawEllipse(line.first(), 1.6, 1.6);
            else
                p.drawPolyline(line);
        }
        p.setFont(wire::font(base, 8, 400));
        p.setPen(kTextMuted);
        p.drawText(area.adjusted(4, 2, -4, -2), side.align(Qt::AlignLeft | Qt::AlignTop), tr_("30-day history"));
        // The chart ends at y 132, which leaves 8 pixels before the caption of the sub-indices.
        a = 140;
    }

    p.setFont(wire::font(base, 8, 700));
    p.setPen(kColHeaderAmber);
    p.drawText(cell(12, a, W - 13, a + 12), side.align(Qt::AlignLeft | Qt::AlignTop), tr_("Sub-indices"));
    // The bars share one scale, which is at least 1. Small readings therefore stay short instead
    // of being stretched to full length, and the division below never meets zero.
    double m = 1.0;
    for (const Sub& s : m_subs)
        if (std::isfinite(s.value))
            m = std::max(m, std::fabs(s.value));
    // The zero mark stands at cx, with up to half - 4 pixels for a bar on either side. At a width
    // of 340, half is 110 and cx 218, so the longest negative bar starts at 112, clear of the
    // label that ends at 101.
    const int half = (W - 120) / 2;
    const int cx = half + 108;
    const QFont label = wire::font(base, 8, 400);
    for (int j = 0; j < m_subs.size(); ++j) {
        const int top = a + 16 + 16 * j;
        // A row takes 15 pixels below its top and the footer starts at H - 14, so a row further
        // down would run into it. At a height of 260 with the chart shown, the fifth row starts at
        // 220 and the limit is 229.
        if (top > H - 31)
            break;
        const Sub& s = m_subs.at(j);
        const QColor c = valueColour(s.value);
        p.setFont(label);
        p.setPen(kTextPrimary);
        p.drawText(cell(12, top, 101, top + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_(s.label));
        p.fillRect(cell(cx, top + 2, cx, top + 14), QColor(0x33, 0x37, 0x3D));
        // A gap counts as 0 here only to give no bar, because converting NaN to int is undefined.
        const double f = std::isfinite(s.value) ? std::clamp(s.value / m, -1.0, 1.0) : 0.0;
        // With half at 110, a scale of 2 and a reading of -1, f is -0.5 and the length 53 pixels.
        const int length = int(std::fabs(f) * (half - 4));
        const QString figure = numtext::asprintf("%+.2f", s.value);
        // A bar long enough to reach the figure stops short of it: drawn under it in the same
        // colour, the largest reading would be the one a trader cannot read.
        const int figureLeft = W - 15 - QFontMetrics(label).horizontalAdvance(figure) - 6;
        // A negative bar ends one pixel before the zero mark, and a positive one starts on it.
        // Only the positive side can meet the figure, so only that side is cut short.
        if (length > 0 && f < 0)
            p.fillRect(cell(cx - length, top + 3, cx - 1, top + 12), c);
        else if (length > 0 && std::min(cx + length - 1, figureLeft) >= cx)
            p.fillRect(cell(cx, top + 3, std::min(cx + length - 1, figureLeft), top + 12), c);
        p.setPen(c);
        p.drawText(cell(108, top, W - 15, top + 15), side.align(Qt::AlignRight | Qt::AlignVCenter), figure);
    }
    p.setFont(wire::font(base, 8, 400));
    p.setPen(kTextMuted);
    p.drawText(cell(12, H - 14, W - 13, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("composite financial-stress indices \u00b7 %1").arg(m_asOf.isEmpty() ? wire::dash() : m_asOf));
}

} // namespace quorvane
