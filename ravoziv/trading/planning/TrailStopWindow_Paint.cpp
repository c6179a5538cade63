// The trailing stop window's picture: the computed trail, the live stop and its modifies, the
// close against the trail, the trail walked over the analysed bars, and a footer that says
// whether a real order is being walked or the method is only back-walked over history.
#include "trading/planning/TrailStopWindow.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/PriceText.h"
#include "render/TextPlace.h"
#include "render/dense.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

QString methodName(int m) {
    static const char* const kNames[] = {QT_TR_NOOP("ATR × K"), QT_TR_NOOP("Chandelier"), QT_TR_NOOP("Parabolic SAR"),
                                         QT_TR_NOOP("Swing-low (N)"), QT_TR_NOOP("% retrace")};
    return m >= 0 && m < 5 ? tr_(kNames[m]) : QStringLiteral("-");
}

// The gate's verdicts, the disarm reasons and the refusals are English (the self-test and the
// log read them). A composed one is matched against its pattern so only its words are
// translated; the broker's own refusal text is shown as it came.
QString shownTrailText(const QString& text) {
    if (text.isEmpty())
        return text;
    const QString whole = trProbe(text);
    if (!whole.isEmpty())
        return whole;
    static const char* const kComposed[] = {
        QT_TR_NOOP("off - %1"),
        QT_TR_NOOP("%1 protective stops working - trailing needs exactly one"),
        QT_TR_NOOP("no bars for %1"),
        QT_TR_NOOP("trail is %1s old - too stale to move a stop on"),
        QT_TR_NOOP("newest bar is %1s old - the feed is behind"),
        QT_TR_NOOP("mark is %1s old - cannot test the level against it"),
        QT_TR_NOOP("no answer to the modify after %1s"),
    };
    for (const char* pattern : kComposed) {
        const QString english = QString::fromUtf8(pattern);
        const qsizetype at = english.indexOf(QLatin1String("%1"));
        const QString head = english.left(at);
        const QString tail = english.mid(at + 2);
        if (text.size() <= head.size() + tail.size() || !text.startsWith(head) || !text.endsWith(tail))
            continue;
        const QString value = text.mid(head.size(), text.size() - head.size() - tail.size());
        // The stops are counted: Arabic says two stops, three to ten and eleven on in forms of
        // their own.
        bool counted = false;
        const qint64 stops = pattern == kComposed[1] ? value.toLongLong(&counted) : 0;
        if (counted)
            return trCountArg("%1 protective stops working - trailing needs exactly one",
                              "%1 protective stops working - trailing needs exactly one", stops);
        const QString shownPattern = trProbe(english);
        // "off - %1" carries a disarm reason, itself a text to show translated.
        const QString shownValue = pattern == kComposed[0] ? shownTrailText(value) : value;
        return (shownPattern.isEmpty() ? english : shownPattern).arg(shownValue);
    }
    return text;
}

QColor methodColour(int m) {
    switch (m) {
    case 0:
        return kAccent;
    case 1:
        return kChart4;
    case 2:
        return kChart5;
    case 3:
        return kAccentDim;
    case 4:
        return kTextSecondary;
    default:
        return kTextMuted;
    }
}

struct Rows {
    QPainter& p;
    int x, width, y, index = 0;
    // A value that has no room beside its key (a narrow column) stands under it.
    void row(const QString& key, const QString& value, const QColor& colour) {
        const QString shownKey = tr_(key);
        const QRect r(x, y, width, dense::kvBlockHeight(p, width, shownKey, value, true));
        dense::zebraRow(p, r, index++);
        dense::kvBlock(p, r, shownKey, value, colour, true);
        y += r.height() + 1;
    }
};

// The footer is read whole: its note beside its keys where it fits, else on lines of its own
// over them, as many as a narrow column needs.
struct Footer {
    QString note;
    QList<dense::LegendKey> keys;
    int shownLines = 1;

    Footer(const QPainter& p, const QRect& rect, const QString& text, QList<dense::LegendKey> legend)
        : note(text), keys(std::move(legend)), shownLines(dense::wholeLegendFooterLines(p, rect, note, keys, true)) {}
    int lines() const { return shownLines; }
    void paint(QPainter& p, const QRect& rect) const { dense::wholeLegendFooter(p, rect, note, keys, true); }
};

} // namespace

int TrailStopWindow::paintedTop() const { return std::max(133, m_body ? m_body->y() + 8 : 0); }

QString TrailStopWindow::shownGateVerdict() const { return shownTrailText(m_gateVerdict); }

void TrailStopWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    if (W < 100)
        return;
    const int64_t nowMs = now();
    // Prices as the chart writes the traded symbol: a 6E stop at 1.08125 and a trail at 1.08190
    // both read $1.08 in two decimals.
    const QString priced = barsSymbol();
    const auto money = [&priced](double v) { return priceStrForSymbol(v, priced); };

    QList<dense::HeaderField> facts;
    dense::StatusText status{tr_("NO DATA"), kTextMuted};
    if (m_barsLoaded) {
        status = dense::freshnessStatus(m_lastBarTime, true, QString(), nowMs);
        facts << dense::HeaderField{QStringLiteral("CURRENT TRAIL"),
                                    m_levelValid ? QStringLiteral("$%1").arg(money(m_trailLevel)) : QString(),
                                    {}}
              << dense::HeaderField{QStringLiteral("LAST CLOSE"), QStringLiteral("$%1").arg(money(m_lastClose)), {}};
    }
    dense::securityHeader(p, W, tr_("TRAIL-STOP MANAGER"), m_symbol, facts, status.text, status.colour);

    const QString method = methodName(m_method);
    const QColor side = m_long ? kLong : kShort;
    if (!m_barsLoaded) {
        dense::honestEmpty(p, QRect(QPoint(10, paintedTop()), QPoint(W - 11, H - 18)),
                           tr_("Awaiting bars for %1...").arg(barsSymbol()), true);
        const Footer footer(p, rect,
                            tr_("no bars - trail: %1").arg(m_gateVerdict.isEmpty() ? tr_("ready") : shownGateVerdict()),
                            {{tr_("up/long"), kLong}, {tr_("down/short"), kShort}});
        footer.paint(p, rect);
        return;
    }

    QColor distColour = kTextMuted;
    if (m_levelValid)
        distColour = std::abs(m_distancePct) < 1.5 ? kAccent : (m_distance >= 0 ? kLong : kShort);

    const int x = 10;
    const int width = W - 20;
    Rows rows{p, x, width, dense::sectionBanner(p, x, paintedTop(), width, tr_("TRAIL STATE"))};
    rows.row(QStringLiteral("Method"), method, methodColour(m_method));
    rows.row(QStringLiteral("Side"), m_long ? tr_("LONG") : tr_("SHORT"), side);
    rows.row(QStringLiteral("Distance to stop"),
             m_levelValid ? QStringLiteral("$%1  (%2%)")
                                .arg(priceDifferenceStr(m_distance, priced, m_lastClose),
                                     numtext::number(m_distancePct, 'f', 2))
                          : QStringLiteral("-"),
             distColour);
    rows.row(QStringLiteral("Bars analysed"), dense::fmtCompactCount(double(m_closes.size())), kTextMuted);

    rows.y = dense::sectionBanner(p, x, rows.y + 4, width, tr_("LIVE TRAIL"));
    rows.index = 0;
    const bool longPos = m_positionKnown && m_position.quantity > 0;
    rows.row(QStringLiteral("Trailing"), m_trailArmed ? tr_("ARMED") : tr_("OFF"), m_trailArmed ? kAccent : kTextMuted);
    if (m_stopId != 0)
        rows.row(QStringLiteral("Working stop"),
                 QStringLiteral("#%1  $%2  %3")
                     .arg(m_stopId)
                     .arg(money(m_stopPrice), longPos ? tr_("(sell stop)") : tr_("(buy stop)")),
                 kTextPrimary);
    else
        rows.row(QStringLiteral("Working stop"), QStringLiteral("-"), kTextMuted);
    QColor targetColour = kTextMuted;
    if (m_targetValid) {
        const int q = m_positionKnown ? m_position.quantity : 0;
        const bool tightens = m_stopId != 0 && q != 0 && (q > 0 ? m_target > m_stopPrice : m_target < m_stopPrice);
        targetColour = tightens ? kAccent : kTextSecondary;
    }
    rows.row(QStringLiteral("Trail target"),
             m_targetValid ? QStringLiteral("$%1").arg(money(m_target)) : QStringLiteral("-"), targetColour);
    if (m_movesSent == 0)
        rows.row(QStringLiteral("Moves sent"), tr_("none this session"), kTextMuted);
    else
        rows.row(
            QStringLiteral("Moves sent"),
            tr_("%1  -  last $%2 at %3")
                .arg(m_movesSent)
                .arg(money(m_lastMovePrice),
                     displayDateTime(QDateTime::fromMSecsSinceEpoch(m_lastMoveTime)).toString(QStringLiteral("HH:mm:ss"))),
            kTextPrimary);
    if (!m_refusal.isEmpty())
        rows.row(QStringLiteral("State"), tr_("stopped on #%1 - %2").arg(m_stoppedOn).arg(shownTrailText(m_refusal)),
                 kShort);
    else if (!m_gateVerdict.isEmpty())
        rows.row(QStringLiteral("State"), shownGateVerdict(), kTextMuted);
    else
        rows.row(QStringLiteral("State"), tr_("ready - the next improvement moves it"), kTextPrimary);

    int y = rows.y;
    if (m_levelValid) {
        const int bottom = dense::sectionBanner(p, x, y + 4, width, tr_("CLOSE VS TRAIL"));
        const double lo = std::min(m_lastClose, m_trailLevel);
        const double hi = std::max(m_lastClose, m_trailLevel);
        p.save();
        // The low end, the close and the high end are the range bar's scale: each stands over
        // its own price, the lower price at the left on every desk.
        const TextPlaceScope onScale(p, TextPlaceKind::Axis);
        QFont f = p.font();
        f.setPointSizeF(8);
        const QRect line(12, bottom + 2, W - 25, 14);
        p.setFont(f);
        p.setPen(kShort);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, priceStrForSymbol(lo, priced));
        p.setPen(kLong);
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, priceStrForSymbol(hi, priced));
        f.setBold(true);
        p.setFont(f);
        p.setPen(kTextPrimary);
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, priceStrForSymbol(m_lastClose, priced));
        p.restore();
        if (lo < hi)
            dense::rangeBar(p, QRect(12, bottom + 16, W - 25, 10), lo, hi, m_lastClose,
                            std::numeric_limits<double>::quiet_NaN(), distColour);
        y = bottom + 30;
    }

    // The footer's note says whether the trail moves a working order: it is read whole, beside
    // the keys where it fits and else on a line of its own above them.
    const QString note = m_trailArmed && m_stopId != 0
                             ? tr_("%1 - walking working stop #%2, protective direction only").arg(method).arg(m_stopId)
                             : tr_("%1 stop back-walk - not moving any order").arg(method);
    const Footer footer(p, rect, note, {{tr_("close"), kAccent}, {tr_("stop"), side}, {tr_("tight"), kAccent}});
    const int footerLines = footer.lines();

    const int bars = int(m_closes.size());
    if (H - 2 - y - 19 * footerLines >= 50 && bars >= 2) {
        const int top = dense::sectionBanner(p, x, y + 2, width, tr_("TRAIL-WALK"));
        const int left = 10, right = W - 11, bottomY = H - 7 - 14 * footerLines;
        if (bottomY + 1 - top >= 40) {
            const QRect plot(QPoint(left, top), QPoint(right, bottomY));
            p.fillRect(plot, kBgChart);
            p.setPen(QPen(kBorder, 1));
            p.drawRect(plot.adjusted(0, 0, -1, -1));
            double low = *std::min_element(m_closes.begin(), m_closes.end());
            double high = *std::max_element(m_closes.begin(), m_closes.end());
            for (double v : m_trail)
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            if (high - low < 0.000001)
                high = low + 1;
            auto px = [&](int i) { return left + std::floor(double(i) / (bars - 1) * (right - left + 1)); };
            auto py = [&](double v) { return bottomY - std::floor((v - low) / (high - low) * (bottomY - top + 1)); };
            p.save();
            p.setClipRect(plot);
            p.setPen(QPen(kAccent, 1.5, Qt::SolidLine));
            for (int i = 1; i < bars; ++i)
                p.drawLine(QPointF(px(i - 1), py(m_closes[std::size_t(i - 1)])),
                           QPointF(px(i), py(m_closes[std::size_t(i)])));
            p.setPen(QPen(side, 1.5, Qt::DashLine));
            for (int i = 1; i < bars && std::size_t(i) < m_trail.size(); ++i) {
                const double a = m_trail[std::size_t(i - 1)], b = m_trail[std::size_t(i)];
                if (std::isfinite(a) && std::isfinite(b))
                    p.drawLine(QPointF(px(i - 1), py(a)), QPointF(px(i), py(b)));
            }
            p.restore();
        }
    }

    footer.paint(p, rect);
}

} // namespace quorvane
