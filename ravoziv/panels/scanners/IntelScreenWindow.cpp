#include "panels/scanners/IntelScreenWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

namespace {

QColor intelScoreColour(int score) {
    if (score >= 60)
        return kLedLive;
    if (score >= 40)
        return kAccent;
    return kTextMuted;
}

} // namespace

IntelScreenWindow::IntelScreenWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("intelScreen"), engine, parent) {
    startFeed();
}

std::optional<IntelScreenWindow::Reply> IntelScreenWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    Reply reply;
    reply.day = root.value(QLatin1String("day")).toString();
    const std::optional<QJsonArray> list = replyList(root, QStringLiteral("signals"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        const QJsonObject o = v.toObject();
        Row r;
        r.symbol = o.value(QLatin1String("symbol")).toString();
        if (r.symbol.isEmpty())
            continue;
        // A score the screen did not send (missing, null, a text, a fraction) is none, never a
        // score of 0; a close it lacks is a gap (painted as the dash).
        const QJsonValue score = o.value(QLatin1String("confluence"));
        if (score.isDouble() && score.toDouble() == std::trunc(score.toDouble()) && std::fabs(score.toDouble()) < 1e9)
            r.confluence = int(score.toDouble());
        r.close = feed::figureOrGap(o.value(QLatin1String("close")));
        r.rating = o.value(QLatin1String("rating")).toString();
        r.why = o.value(QLatin1String("why")).toString();
        reply.rows.append(r);
    }
    return reply;
}

QString IntelScreenWindow::title() const {
    return m_reply.day.isEmpty() ? tr_("INTEL SCREEN") : tr_("INTEL SCREEN \u2014 %1").arg(m_reply.day);
}

bool IntelScreenWindow::adoptReply(const QByteArray& body, bool* live) {
    std::optional<Reply> reply = read(body);
    if (!reply)
        return false;
    m_reply = std::move(*reply);
    *live = !m_reply.rows.isEmpty();
    return true;
}

QString IntelScreenWindow::emptyStateText() const {
    if (!m_reply.rows.isEmpty())
        return {};
    if (status().startsWith(QLatin1String("OFFLINE")))
        return QStringLiteral(QT_TR_NOOP(
            "The screen feed is unreachable \u2014 it retries on its own; the rest of your desk keeps working."));
    return QStringLiteral(QT_TR_NOOP("The screen builds after the close (17:25) \u2014 tonight's read lands here."));
}

void IntelScreenWindow::pressMissed(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void IntelScreenWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, title(), headerStatus(), headerStatusColour());
    if (m_reply.rows.isEmpty()) {
        wire::centredText(p, rect.adjusted(24, 0, -24, 0), emptyStateText(), 9.5, true);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const QFont base = wire::baseFont();
    p.setFont(wire::font(base, 8.5, 400));
    p.setPen(kTextMuted);
    // A head or a rating word longer than its column in the trader's language ("Punteggio",
    // "Acquisto forte") is set smaller to fit; drawn as it was, it ran into the next column.
    const auto headingAt = [&](int left, int right, const char* text) {
        dense::fittedCaption(p, side.box(wire::box(left, 28, right, 47)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             tr_(text));
    };
    headingAt(10, 47, QT_TR_NOOP("Score"));
    headingAt(54, 109, QT_TR_NOOP("Ticker"));
    headingAt(116, 175, QT_TR_NOOP("Close"));
    headingAt(182, 253, QT_TR_NOOP("Signal"));
    headingAt(260, W - 17, QT_TR_NOOP("Why \u2014 every component, printed"));
    wire::rule(p, 48, W);
    const QFont regular = wire::font(base, 8.5, 400);
    const QFont bold = wire::font(base, 8.5, 700);
    for (int i = 0; i < m_reply.rows.size(); ++i) {
        const int top = 48 + 20 * i;
        // A partly visible last row is painted, and stays clickable on what shows.
        if (top >= H)
            break;
        const int bottom = top + 19;
        const Row& r = m_reply.rows[i];
        const QRect band = wire::box(0, top, W - 1, bottom);
        if (i % 2 == 1)
            p.fillRect(band, kZebra);
        wire::cell(p, side, wire::box(10, top, 47, bottom), r.confluence ? QString::number(*r.confluence) : wire::dash(),
                   r.confluence ? intelScoreColour(*r.confluence) : kTextMuted, bold);
        wire::cell(p, side, wire::box(54, top, 109, bottom), r.symbol, kTextPrimary, bold);
        wire::cell(p, side, wire::box(116, top, 175, bottom),
                   r.close > 0 ? numtext::number(r.close, 'f', 2) : wire::dash(), kTextMuted, regular);
        // The firm's rating word ("Buy", "Hold") in the trader's language where it has it.
        p.setFont(regular);
        p.setPen(kTextMuted);
        dense::fittedCaption(p, side.box(wire::box(182, top, 253, bottom)),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             r.rating.isEmpty() ? wire::dash() : trShown(r.rating));
        wire::cell(p, side, wire::box(260, top, W - 17, bottom), r.why, kTextPrimary, regular, Qt::AlignLeft, W - 278);
        addHit(band, r.symbol);
    }
}

} // namespace quorvane
