/*
 * Parses the feed's reply into a held list of halted trials with two counts, and paints them as a
 * table. adoptReply passes each body through read and swaps m_reply only when that succeeds, so a
 * refused body leaves the earlier trials on show. The header, the empty-state text and the
 * painting all take their cue from whether the held trial list is empty.
 */
#include "panels/scanners/TrialSetbacksWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <optional>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/jsonnum.h"
#include "panels/scanners/ServiceFeed.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

TrialSetbacksWindow::TrialSetbacksWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("trialSetbacks"), engine, parent) {
    // Called here rather than from the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    startFeed();
}

std::optional<TrialSetbacksWindow::Reply> TrialSetbacksWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    // An empty object is no answer at all: it must not clear a held list.
    if (!doc.isObject() || doc.object().isEmpty())
        return std::nullopt;
    const QJsonObject root = doc.object();
    Reply reply;
    // Without a list the whole reply is refused, counts included. An empty list is accepted and
    // replaces the held trials with none.
    const std::optional<QJsonArray> list = replyList(root, QStringLiteral("rows"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        // An element that is not an object becomes an empty one, its texts all empty, and the keep
        // test below drops it.
        const QJsonObject o = v.toObject();
        Trial t;
        t.date = o.value(QLatin1String("date")).toString();
        t.phase = o.value(QLatin1String("phase")).toString();
        t.status = o.value(QLatin1String("status")).toString();
        t.sponsor = o.value(QLatin1String("sponsor")).toString();
        t.title = o.value(QLatin1String("title")).toString();
        if (!t.sponsor.isEmpty() || !t.title.isEmpty())
            reply.trials.append(t);
    }
    // A count the reply lacks (missing, null, a text, a fraction) reads as the dash, never as 0.
    reply.count = jsonnum::count(root.value(QLatin1String("count")));
    // Both figures are taken as sent and never compared with the rows, so the count can differ
    // from the list's length.
    reply.phaseLate = jsonnum::count(root.value(QLatin1String("phase_late")));
    return reply;
}

// "2024-03-15" gives "03-15"; "2024-03", 7 characters, stays whole.
QString TrialSetbacksWindow::shortDate(const QString& date) { return date.size() < 10 ? date : date.right(5); }

// Looks for the mark anywhere in the text, so "P1/P2" passes while "P1" and an empty phase do not.
// It only colours the phase cell; the caption's figure comes from the reply.
bool TrialSetbacksWindow::isMidOrLatePhase(const QString& phase) {
    return phase.contains(QLatin1String("P2")) || phase.contains(QLatin1String("P3")) ||
           phase.contains(QLatin1String("P4"));
}

bool TrialSetbacksWindow::adoptReply(const QByteArray& body, bool* live) {
    std::optional<Reply> reply = read(body);
    if (!reply)
        return false;
    // Reached only after a full parse; a refused body touches neither m_reply nor *live. An empty
    // list is still adopted, with *live false.
    m_reply = std::move(*reply);
    *live = !m_reply.trials.isEmpty();
    return true;
}

QString TrialSetbacksWindow::headerStatus() const {
    if (m_reply.trials.isEmpty())
        return status();
    return dense::freshnessStatus(feed()->lastGood(), true, feed()->lastError()).text;
}

// Must branch on the same test and pass the same arguments as headerStatus, or the text and its
// colour could disagree.
QColor TrialSetbacksWindow::headerStatusColour() const {
    if (m_reply.trials.isEmpty())
        return kTextMuted;
    return dense::freshnessStatus(feed()->lastGood(), true, feed()->lastError()).colour;
}

QString TrialSetbacksWindow::emptyStateText() const {
    if (!m_reply.trials.isEmpty())
        return {};
    return status() == QLatin1String("OFFLINE") ? QStringLiteral(QT_TR_NOOP("Couldn't reach the clinical-trials feed"))
                                                : QStringLiteral(QT_TR_NOOP("Awaiting trial-status data\u2026"));
}

void TrialSetbacksWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    const QFont base = wire::baseFont();
    p.setFont(base);
    p.fillRect(rect, kBg);
    // h is the offset from which everything below the header is placed.
    const int h = dense::panelHeader(p, W, QStringLiteral("TRIAL SETBACKS"), headerStatus(), headerStatusColour());
    if (m_reply.trials.isEmpty()) {
        dense::honestEmpty(p, wire::box(16, h, W - 17, H - 1), emptyStateText());
        return;
    }
    // The count, its caption and the rows are placed left to right once; an Arabic desk reads
    // them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto box = [&side](int x1, int y1, int x2, int y2) { return side.box(wire::box(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const QFont big = wire::font(base, 12, 700);
    const QString countText = m_reply.count ? QString::number(*m_reply.count) : wire::dash();
    // Measured in the font the count is drawn with, so the caption clears it: at n = 30 the count
    // spans 10 to 40 and the caption starts at 48.
    const int n = QFontMetrics(big).horizontalAdvance(countText);
    p.setFont(big);
    // Tests presence, not value: a reported 0 still gets kShort, and only the dash is muted.
    p.setPen(m_reply.count ? kShort : kTextMuted);
    p.drawText(box(10, h + 8, W - 11, h + 39), left, countText);
    p.setFont(wire::font(base, 10, 700));
    p.setPen(kTextMuted);
    p.drawText(box(n + 18, h + 20, n + 177, h + 37), left, tr_("TRIALS HALTED"));
    p.setFont(wire::font(base, 8, 400));
    p.setPen(kTextDimmed);
    p.drawText(box(10, h + 40, W - 11, h + 51), left,
               trCountArg("terminated / suspended \u00b7 last 30 days \u00b7 %1 mid/late-phase",
                          "terminated / suspended \u00b7 last 30 days \u00b7 %1 mid/late-phase",
                          m_reply.phaseLate.value_or(0), m_reply.phaseLate ? QString() : wire::dash()));
    p.setFont(base);
    dense::sectionBanner(p, 10, h + 58, W - 20, QStringLiteral("RECENT SETBACKS"), 15);

    const QFont dateFont = wire::font(base, 7.5, 400);
    const QFont phaseFont = wire::font(base, 8, 700);
    const QFont badgeFont = wire::font(base, 7, 700);
    const QFont sponsorFont = wire::font(base, 8, 400);
    for (int i = 0; i < m_reply.trials.size(); ++i) {
        const int top = h + 74 + 16 * i;
        // Stops before a row would reach the footer; later trials are not painted, though rowCount
        // includes them. With h = 24 and H = 200 the tops run 98 to 162, five rows, as 178 is past
        // 167.
        if (top > H - 33)
            break;
        const int bottom = top + 15;
        const Trial& t = m_reply.trials[i];
        dense::zebraRow(p, box(10, top, W - 11, bottom), i);
        wire::cell(p, box(12, top, 53, bottom), shortDate(t.date), kTextDimmed, dateFont, left);
        wire::cell(p, box(52, top, 89, bottom), t.phase, isMidOrLatePhase(t.phase) ? kTextPrimary : kTextDimmed,
                   phaseFont, left);
        // An exact match: an empty or lower-case status gets the SUSPENDED badge too.
        const bool terminated = t.status == QLatin1String("TERMINATED");
        wire::cell(p, box(90, top, 153, bottom), terminated ? tr_("TERMINATED") : tr_("SUSPENDED"),
                   terminated ? kShort : kAccent, badgeFont, left);
        wire::cell(p, box(154, top, W - 15, bottom), t.sponsor, kTextPrimary, sponsorFont, left, W - 170);
    }
    // Set again so the legend does not depend on the font the rows left behind.
    p.setFont(base);
    dense::legendFooter(
        p, rect, QStringLiteral("halted trials = bearish drug catalyst \u00b7 red = terminated / amber = suspended"),
        {{QStringLiteral("terminated"), kShort}, {QStringLiteral("suspended"), kAccent}});
}

} // namespace quorvane
