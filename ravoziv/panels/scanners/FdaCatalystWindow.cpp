/*
 * Turns the service's list of FDA actions into rows and two running counts, then paints them as a
 * table. A fetched body reaches adoptReply through the base class; read parses it without touching
 * the panel, and a good result replaces m_reply whole. paintFeed, emptyStateText and the counts in
 * the summary line draw on that one m_reply, so rows and totals come from the same reply. The kind
 * text sets the colour, the weight and which count an event joins, while the label is only shown.
 */
#include "panels/scanners/FdaCatalystWindow.h"

#include <algorithm>

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

namespace {

bool fdaIsCatalyst(const QString& kind) {
    return kind == QLatin1String("NEW_DRUG") || kind == QLatin1String("NEW_INDICATION");
}

// Kinds are compared whole because "RECALL_I" is also the start of "RECALL_II". Another recall
// kind, such as "RECALL_III", falls through to the muted colour though read still counts it as a
// recall.
QColor fdaActionColour(const QString& kind) {
    if (fdaIsCatalyst(kind) || kind == QLatin1String("APPROVAL"))
        return kLong;
    if (kind == QLatin1String("RECALL_I"))
        return kShort;
    if (kind == QLatin1String("RECALL_II"))
        return kAccent;
    return kTextMuted;
}

// The actions the service names; "Supplement" is a supplemental approval, not the word's other
// uses. The other labels of the list have their own rows.
constexpr wire::SensedWord kFdaActionWords[] = {
    {"Supplement", "Supplement (FDA supplemental approval)"},
};

} // namespace

// The key must have a row in the feed table: feedSpec gives null for an unknown key and the result
// is dereferenced here.
FdaCatalystWindow::FdaCatalystWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("fdaCatalysts"), engine, parent) {
    startFeed();
}

std::optional<FdaCatalystWindow::Reply> FdaCatalystWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    Reply reply;
    // A missing "events" key gives an empty list and so a good reply without rows; a value of
    // another shape gives nothing and the reply counts as failed.
    const std::optional<QJsonArray> list = replyList(doc.object(), QStringLiteral("events"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        // Each element is known to be an object by now. A field that is missing or not a text
        // reads as an empty string, and the date stays text, shown as it was sent.
        const QJsonObject o = v.toObject();
        Event e;
        e.kind = o.value(QLatin1String("kind")).toString();
        e.label = o.value(QLatin1String("label")).toString();
        e.date = o.value(QLatin1String("date")).toString();
        e.company = o.value(QLatin1String("company")).toString();
        e.detail = o.value(QLatin1String("detail")).toString();
        // A row needs a company or a detail. Skipping before the counts keeps drugActions +
        // recalls equal to the number of events.
        if (e.company.isEmpty() && e.detail.isEmpty())
            continue;
        // Every kind without the recall prefix, an unknown or empty one included, counts as a drug
        // action.
        if (e.kind.startsWith(QLatin1String("RECALL")))
            ++reply.recalls;
        else
            ++reply.drugActions;
        reply.events.append(e);
    }
    return reply;
}

bool FdaCatalystWindow::adoptReply(const QByteArray& body, bool* live) {
    std::optional<Reply> reply = read(body);
    // A failed parse leaves m_reply alone, so the earlier rows stay on screen.
    if (!reply)
        return false;
    m_reply = std::move(*reply);
    *live = !m_reply.events.isEmpty();
    return true;
}

QString FdaCatalystWindow::emptyStateText() const {
    if (!m_reply.events.isEmpty())
        return {};
    return offlineOr(QStringLiteral(QT_TR_NOOP("Awaiting FDA action data\u2026")));
}

void FdaCatalystWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("FDA CATALYST RAIL"), headerStatus(), headerStatusColour(), {32, 9, 12});
    // The header is already drawn, so the feed's status shows even with no rows.
    if (m_reply.events.isEmpty()) {
        wire::centredText(p, rect, emptyStateText(), 10);
        return;
    }
    const QFont base = wire::baseFont();
    const QFont summary = wire::font(base, 9.5, 700);
    const QFontMetrics summaryMetrics(summary);
    p.setFont(summary);
    // The counts and the columns are placed left to right once; an Arabic desk reads them from
    // the right, the drug actions first at the right edge.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(wire::box(x1, y1, x2, y2)); };
    const auto summaryRun = [&](int x, const QString& text) {
        const int advance = summaryMetrics.horizontalAdvance(text);
        p.drawText(cell(x, 36, std::min(x + advance, W - 11), 53), side.align(Qt::AlignLeft | Qt::AlignVCenter), text);
    };
    const QString drugs = trCountArg("%1 drug action", "%1 drug actions", m_reply.drugActions);
    p.setPen(kLong);
    summaryRun(12, drugs);
    // The dot follows the measured width of the first count, since its words vary by language and
    // number: a text 90 pixels wide puts the dot at 116 and the recalls at 132.
    const int dotX = 12 + summaryMetrics.horizontalAdvance(drugs) + 14;
    p.setPen(kTextMuted);
    summaryRun(dotX, QStringLiteral("\u00b7"));
    p.setPen(kShort);
    summaryRun(dotX + 16, trCountArg("%1 recall", "%1 recalls", m_reply.recalls));
    p.setFont(wire::font(base, 8.5, 700));
    p.setPen(kTextMuted);
    p.drawText(cell(12, 58, 103, 77), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Date"));
    p.drawText(cell(102, 58, 231, 77), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Action"));
    p.drawText(cell(232, 58, 441, 77), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Company / Firm"));
    // Only this last column grows with the panel; the others have fixed edges.
    p.drawText(cell(442, 58, W - 7, 77), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Detail"));
    wire::rule(p, 78, W);

    const QFont regular = wire::font(base, 9.5, 400);
    const QFont bold = wire::font(base, 9.5, 700);
    for (int i = 0; i < m_reply.events.size(); ++i) {
        // At a height of 400 the last allowed top is 357, so twelve rows fit (the twelfth at 337,
        // the next would be at 360). Later events are not drawn but stay in the counts.
        const int top = 84 + 23 * i;
        // The footer's band stays clear.
        if (top > H - 43)
            break;
        const Event& e = m_reply.events[i];
        if (i % 2 == 0)
            p.fillRect(cell(10, top - 2, W - 11, top + 20), kZebra);
        const int bottom = top + 22;
        wire::cell(p, cell(12, top, 103, bottom), e.date, kTextMuted, regular, side.align(Qt::AlignLeft));
        // An "APPROVAL" shares the catalysts' colour but not their bold type.
        const bool strong = fdaIsCatalyst(e.kind) || e.kind == QLatin1String("RECALL_I");
        p.setFont(strong ? bold : regular);
        p.setPen(fdaActionColour(e.kind));
        // A longer action word ("Nouvelle indication") is set smaller to fit its column; drawn as
        // it was, it ran into the company's name.
        dense::fittedCaption(p, cell(102, top, 231, bottom), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             wire::shownServiceWord(e.label, kFdaActionWords));
        wire::cell(p, cell(232, top, 435, bottom), e.company, kTextPrimary, regular, side.align(Qt::AlignLeft), 202);
        wire::cell(p, cell(442, top, W - 9, bottom), e.detail, kTextMuted, regular, side.align(Qt::AlignLeft), W - 454);
    }
    p.setFont(wire::font(base, 8.5, 400));
    p.setPen(kTextMuted);
    // Set smaller, then elided, where a language's words run longer than the panel is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(
        p, cell(10, H - 18, W - 11, H - 5), side.align(Qt::AlignLeft | Qt::AlignVCenter),
        tr_("Drug actions + recalls \u00b7 NEW DRUG / NEW INDICATION = catalysts \u00b7 firm name as filed (no "
            "ticker map)"));
}

} // namespace quorvane
