// Ranked trade ideas; see TradeIdeaWindow.h. The ranking runs every 2 s, shown or not; the
// feeds reload every minute while shown and at once on a show.
#include "briefing/TradeIdeaWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PairedLegs.h"
#include "data/PanelDataFetcher.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/kit/FeedStatus.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace trade_ideas {

// Builds one ranked list from four sources: spreads between paired futures and currencies, opening
// gaps, today's earnings reports and a volatility move. The two feed handlers turn replies into
// stored idea lists; recompute() merges those with fresh engine bars through rankIdeas() and
// replaces m_ranked whole. Painting and clicking both index m_ranked, and clicking also uses the
// row geometry that painting stores. Ideas keep their English action and trigger words internally,
// and translation happens when they are drawn. Feed errors are held apart from the ideas, so a
// failed reload marks the list stale without emptying it.
constexpr int kIdeasTickMs = 2000;
// The counter is compared before it is raised, so a reload falls on the tick that finds 29 there.
// Counting from 0 that is the 30th tick, and 30 ticks of 2000 ms make 60 s.
constexpr int kIdeasFeedTicks = 29;
constexpr std::size_t kPairBars = 8192;
constexpr std::size_t kPairPoints = 100;
constexpr std::size_t kMinPairPoints = 20;
constexpr int kEarningsIdeas = 5;

bool lightTheme() { return currentThemeRef() == Theme::Light; }
// The palette colour is used in the light theme alone; other themes get the literal passed as
// dark.
QColor themed(const QColor& palette, const char* dark) { return lightTheme() ? palette : QColor(dark); }

// Reported today: a day count that is a number whose whole part is 0. A row without one (or
// with null, or text) is not known to report today and gives no idea.
bool reportsToday(const QJsonValue& days) { return days.isDouble() && std::trunc(days.toDouble()) == 0.0; }

} // namespace trade_ideas
using namespace trade_ideas;

// Order counts twice. The first leg is the one a click publishes and the one the spread is
// measured from, and earlier pairs come first when scores tie.
const TradeIdeaWindow::Pair TradeIdeaWindow::kPairs[6] = {{"ES", "NQ"},   {"GC", "SI"},   {"CL", "BZ"},
                                                          {"BTC", "ETH"}, {"EUR", "GBP"}, {"ZN", "ZB"}};

// Yields one idea for each row that has a symbol and a gap of at least 3% either way. The order of
// the reply is kept, which settles ties in the later stable sort.
QList<TradeIdeaWindow::Idea> TradeIdeaWindow::gapperIdeas(const QJsonObject& root) {
    QList<Idea> out;
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        // The field is a fraction, so 0.05 becomes 5%. A missing or non-numeric value reads as 0
        // and falls under the threshold.
        const double gap = o.value(QLatin1String("gap_pct")).toDouble(0) * 100;
        if (!std::isfinite(gap) || std::fabs(gap) < 3)
            continue;
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        const QString size = numtext::asprintf("%+.2f%%", gap);
        // The 1 is the kind, an index into the name and colour arrays of paintContent(). A 5% gap
        // scores 5 * 8 + 30 = 70, and the cap of 100 is reached at 8.75%. The trigger is stored
        // both as finished English text and as pattern plus value, so that it can be translated
        // without taking the text apart.
        out.append({symbol, 1, QStringLiteral("gap ") + size,
                    gap > 0 ? QStringLiteral("LONG break") : QStringLiteral("SHORT failure"),
                    QStringLiteral("intraday"), std::min(std::fabs(gap) * 8 + 30, 100.0), QT_TR_NOOP("gap %1"), size});
    }
    return out;
}

QList<TradeIdeaWindow::Idea> TradeIdeaWindow::earningsIdeas(const QJsonObject& root) {
    QList<Idea> out;
    for (const QJsonValue& v : root.value(QLatin1String("entries")).toArray()) {
        const QJsonObject o = v.toObject();
        // Comes before the symbol test and the count, so reports of other days do not use up
        // places.
        if (!reportsToday(o.value(QLatin1String("days_to_report"))))
            continue;
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        const QJsonValue move = o.value(QLatin1String("implied_move"));
        // The score for a report without an implied move, and the floor for one that has it. A
        // move of 0.1 gives 0.1 * 200 + 60 = 80; from 0.175 on the cap of 95 holds. Text in the
        // field reads as 0 and so also gives 60.
        double score = 60;
        if (!move.isNull() && !move.isUndefined()) {
            const double m = move.toDouble(0);
            score = std::isfinite(m) ? std::min(std::fabs(m) * 200 + 60, 95.0) : 60.0;
        }
        // The "TBD" fallback is the exact word shownTrigger() looks for when it picks the
        // translated phrase.
        const QString slot =
            briefing::reportSlot(o.value(QLatin1String("time_of_day")).toString(), QStringLiteral("TBD"));
        out.append({symbol, 2, QStringLiteral("reports today %1").arg(slot), QStringLiteral("STRADDLE / WATCH"),
                    QStringLiteral("post-earnings"), score, QT_TR_NOOP("reports today %1"), slot});
        // Takes the first matches in reply order, not the highest scores; later entries are not
        // looked at.
        if (out.size() == kEarningsIdeas)
            break;
    }
    return out;
}

// Measures how far the latest spread lies from its own mean, in standard deviations, and reports
// an idea from 2 upwards. Closes at the same index must belong to the same day, as nothing here
// aligns them. *out is written just before returning true, so on false the caller's idea is
// unchanged.
bool TradeIdeaWindow::pairIdea(const QString& first, const QString& second, const std::vector<double>& closesA,
                               const std::vector<double>& closesB, Idea* out) {
    const std::size_t n = std::min(closesA.size(), closesB.size());
    // Too few points make the deviation meaningless. This test also keeps the division by n and
    // spread.back() away from an empty vector.
    if (n < kMinPairPoints)
        return false;
    std::vector<double> spread(n);
    double mean = 0;
    for (std::size_t i = 0; i < n; ++i) {
        spread[i] = closesA[i] - closesB[i];
        mean += spread[i];
    }
    mean /= double(n);
    double var = 0;
    for (double s : spread)
        var += (s - mean) * (s - mean);
    const double sd = std::sqrt(var / double(n));
    // Rejects a flat spread, which would divide by almost nothing. Written as a negation so that a
    // NaN deviation, for which the comparison is false, is rejected too.
    if (!(sd >= 1e-9))
        return false;
    // The latest point is part of its own mean and deviation. With 20 spreads, nineteen at 0 and
    // the last at 1, the mean is 0.05 and the deviation about 0.218, so z is about 4.36. That is
    // above zero and gives "SHORT spread", with the score capped at 100; a z of exactly 2 scores
    // 80.
    const double z = (spread.back() - mean) / sd;
    if (!std::isfinite(z) || std::fabs(z) < 2)
        return false;
    *out = {QStringLiteral("%1/%2").arg(first, second),
            0,
            numtext::asprintf("z = %+.2f\u03c3", z),
            z > 0 ? QStringLiteral("SHORT spread") : QStringLiteral("LONG spread"),
            QStringLiteral("mean-reversion"),
            std::min(std::fabs(z) * 20 + 40, 100.0)};
    return true;
}

// Reads the engine anew on each call and takes the feed ideas as given. Without an engine the
// result is empty, even if gappers or earnings were passed in.
QList<TradeIdeaWindow::Idea> TradeIdeaWindow::rankIdeas(EngineHandle* engine, const QList<Idea>& gappers,
                                                        const QList<Idea>& earnings) {
    QList<Idea> ranked;
    if (!engine)
        return ranked;
    const RecentBarsRead read = recentBarsOf(*engine);
    for (const Pair& pair : kPairs) {
        const QString a = QString::fromLatin1(pair.first);
        const QString b = QString::fromLatin1(pair.second);
        DailyLegsRequest request;
        request.legA = EngineHandle::seedForKey(a);
        request.legB = EngineHandle::seedForKey(b);
        request.barsPerLeg = kPairBars;
        request.keepLast = kPairPoints;
        const DailyLegs legs = pairDailyLegs(read, request);
        // A pair whose legs could not be matched is skipped alone; the others are still tried.
        if (legs.outcome != DailyLegsOutcome::Paired)
            continue;
        Idea idea;
        if (pairIdea(a, b, legs.pairs.valuesA, legs.pairs.valuesB, &idea))
            ranked.append(idea);
    }
    // The order of appending is the order among equal scores: pairs, gappers, earnings, then the
    // volatility idea.
    ranked += gappers;
    ranked += earnings;
    // The volatility idea is optional. If the engine throws here, the ideas gathered so far are
    // still sorted and returned.
    try {
        const std::vector<QuorvaneBar> vix =
            engine->getDecimatedBars(20, EngineHandle::seedForKey(QStringLiteral("VIX")));
        if (!vix.empty()) {
            const double first = vix.front().close;
            // Change from the first to the last close of the bars returned. A single bar or a
            // first close of zero counts as no move. From 20 to 22 is +10%, which passes the 5%
            // threshold and scores 10 * 5 + 40 = 90, with a hedge as the action.
            const double move = vix.size() >= 2 && first != 0 ? (vix.back().close / first - 1) * 100 : 0.0;
            if (std::isfinite(move) && std::fabs(move) >= 5)
                ranked.append({QStringLiteral("VIX"), 3,
                               QStringLiteral("vol regime ") + numtext::asprintf("%+.1f%%", move),
                               move > 0 ? QStringLiteral("HEDGE / SHORT-EQ") : QStringLiteral("LONG-EQ"),
                               QStringLiteral("regime shift"), std::min(std::fabs(move) * 5 + 40, 100.0),
                               QT_TR_NOOP("vol regime %1"), numtext::asprintf("%+.1f%%", move)});
        }
    } catch (const EngineError&) {
    }
    // Stable, so equal scores do not change places between the frequent recomputations and the
    // rows do not flicker. It has to run before the cut below, or strong ideas appended late would
    // be lost.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Idea& x, const Idea& y) { return x.score > y.score; });
    if (ranked.size() > kShownIdeas)
        ranked.resize(kShownIdeas);
    return ranked;
}

// A pair publishes its first leg, "ES/NQ" giving "ES". A symbol with no slash, or with one at the
// very start, is passed on whole, so a leading slash does not produce an empty symbol.
QString TradeIdeaWindow::publishedSymbol(const Idea& idea) {
    const qsizetype slash = idea.symbol.indexOf(QLatin1Char('/'));
    return slash > 0 ? idea.symbol.left(slash) : idea.symbol;
}

QString TradeIdeaWindow::shownTrigger(const Idea& idea) {
    // Pair ideas are built without a pattern: their trigger is a formula with a number, shown as
    // it stands.
    if (!idea.triggerPattern)
        return idea.trigger;
    // The report slot is a desk code (BMO, AMC) but a time not yet set is a word.
    const QString value = idea.triggerValue == QLatin1String("TBD")
                              ? trSense(idea.triggerValue, QStringLiteral("TBD (report time not announced)"))
                              : idea.triggerValue;
    return tr_(idea.triggerPattern).arg(value);
}

// Translates for display alone. idea.action itself stays English because paintContent() picks the
// colour by searching it for English words.
QString TradeIdeaWindow::shownAction(const Idea& idea) { return tr_(idea.action); }

QString TradeIdeaWindow::shownExpiry(const Idea& idea) { return tr_(idea.expiry); }

TradeIdeaWindow::TradeIdeaWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus), m_timer(new QTimer(this)),
      m_moversFetcher(new PanelDataFetcher(this)), m_earningsFetcher(new PanelDataFetcher(this)) {
    setMinimumSize(820, 380);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_moversFetcher, &PanelDataFetcher::fetched, this, &TradeIdeaWindow::onGappersFetched);
    connect(m_earningsFetcher, &PanelDataFetcher::fetched, this, &TradeIdeaWindow::onEarningsFetched);
    // A failed transfer records its message and leaves the stored ideas in the ranking; the header
    // then tells the trader that the feeds are stale.
    connect(m_moversFetcher, &PanelDataFetcher::failed, this, [this](const QString& m) {
        m_gappersError = m;
        markContentDirty();
    });
    connect(m_earningsFetcher, &PanelDataFetcher::failed, this, [this](const QString& m) {
        m_earningsError = m;
        markContentDirty();
    });
    connect(m_timer, &QTimer::timeout, this, &TradeIdeaWindow::onTick);
    m_timer->start(kIdeasTickMs);
    // The ranking below does not wait for these requests. Pair and volatility ideas can show at
    // once, and each feed's ideas join when its handler recomputes.
    refreshFeeds();
    recompute();
}

void TradeIdeaWindow::refreshFeeds() {
    m_moversFetcher->fetch(QString::fromLatin1(kMoversPath), briefing::kServiceTimeoutMs);
    m_earningsFetcher->fetch(QString::fromLatin1(kEarningsPath), briefing::kServiceTimeoutMs);
}

void TradeIdeaWindow::recompute() { m_ranked = rankIdeas(m_engine, m_gapperIdeas, m_earningsIdeas); }

// The ranking is renewed on every tick, while the feed counter moves only when the panel is
// visible. Hidden time therefore does not count towards the next reload.
void TradeIdeaWindow::onTick() {
    if (isVisible()) {
        const bool reload = m_tickCounter >= kIdeasFeedTicks;
        ++m_tickCounter;
        if (reload) {
            m_tickCounter = 0;
            refreshFeeds();
        }
    }
    recompute();
    markContentDirty();
}

// Ends in one of three ways: a broken reply sets the error, an empty list clears it and keeps the
// earlier ideas, and a list with rows replaces the ideas and ranks again.
void TradeIdeaWindow::onGappersFetched(const QByteArray& body) {
    QString failure;
    // A movers list left out or null is a broken reply, not a morning without gappers.
    const auto root = briefing::replyWithList(body, QStringLiteral("rows"), &failure);
    if (!root) {
        m_gappersError = failure;
        markContentDirty();
        return;
    }
    m_gappersError.clear();
    const QList<Idea> ideas = gapperIdeas(*root);
    // Tests the raw rows, not the ideas made from them. Rows of which none reaches 3% do clear the
    // old gappers, while a reply without rows leaves them in place.
    if (root->value(QLatin1String("rows")).toArray().isEmpty()) {
        markContentDirty();
        return;
    }
    m_gapperIdeas = ideas;
    recompute();
    markContentDirty();
}

void TradeIdeaWindow::onEarningsFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyWithList(body, QStringLiteral("entries"), &failure);
    if (!root) {
        m_earningsError = failure;
        markContentDirty();
        return;
    }
    m_earningsError.clear();
    // As with the gappers, the raw list decides. A calendar with entries but none for today
    // replaces the stored ideas with nothing; an empty calendar keeps them.
    if (root->value(QLatin1String("entries")).toArray().isEmpty()) {
        markContentDirty();
        return;
    }
    m_earningsIdeas = earningsIdeas(*root);
    recompute();
    markContentDirty();
}

void TradeIdeaWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    // A show reloads at once, so the count starts over and the next timed reload comes a full
    // interval later.
    m_tickCounter = 0;
    refreshFeeds();
}

// Draws m_ranked as it stands, in list order. Positions are computed from left to right and passed
// through side, which places them for the reading direction. Vertical positions are not mirrored,
// so mousePressEvent() can find a row from y alone.
void TradeIdeaWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, 35)), kBgInput);
    // Placed left to right once; an Arabic desk reads the title, the columns and each idea from
    // the right (the rank first), and a row is found by its height alone.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    QFont title = uiFont(11, QFont::Bold);
    p.setFont(title);
    p.setPen(themed(kTextPrimary, "#e8ecf2"));
    p.drawText(side.box(QRect(QPoint(10, 0), QPoint(W - 11, 35))), int(side.align(Qt::AlignLeft | Qt::AlignVCenter)),
               tr_("TOP IDEAS TODAY"));
    p.setFont(uiFont(10));
    // One failed feed is enough to mark the header. The flag clears when both error texts are
    // empty, which each handler sees to after a usable reply, even an empty one.
    const bool stale = !m_gappersError.isEmpty() || !m_earningsError.isEmpty();
    p.setPen(stale ? kAccent : themed(kTextMuted, "#808892"));
    p.drawText(
        side.box(QRect(QPoint(0, 0), QPoint(W - 13, 35))), int(side.align(Qt::AlignRight | Qt::AlignVCenter)),
        (stale ? trCountArg("FEEDS STALE \u00b7 %1 idea ranked", "FEEDS STALE \u00b7 %1 ideas ranked", m_ranked.size())
               : trCountArg("%1 idea ranked", "%1 ideas ranked", m_ranked.size())));
    // Returns before the row geometry is stored. A click is still harmless to the index, since
    // mousePressEvent() checks it against the empty list.
    if (m_ranked.isEmpty()) {
        p.setPen(themed(kTextDimmed, "#707680"));
        p.drawText(QRect(0, 36, W, std::max(H - 36, 0)), int(Qt::AlignCenter),
                   tr_("No actionable signals right now. Scanners actively monitoring\u2026"));
        return;
    }
    struct Column {
        const char* title;
        int width;
    };
    // The widths add up to 780, so with the start at 10 the last column ends at 789, the right
    // edge of the row bands. The cells of each row follow this same order, and their loop counts
    // seven; a column added here needs a change in both places.
    static constexpr Column kColumns[] = {{"#", 30},        {"Score", 70},   {"Ticker", 110}, {"Kind", 100},
                                          {"Trigger", 180}, {"Action", 160}, {"Expiry", 130}};
    QFont header = uiFont(9, QFont::Bold);
    header.setPointSizeF(9.5);
    p.setFont(header);
    p.setPen(kTextMuted);
    int x = 10;
    for (const Column& c : kColumns) {
        // "Expiry" is when the idea lapses, not a contract's expiry month; "#" is no word.
        const QString title = qstrcmp(c.title, "Expiry") == 0
                                  ? trSense(QStringLiteral("Expiry"), QStringLiteral("Idea expiry"))
                              : qstrcmp(c.title, "#") == 0 ? QString::fromLatin1(c.title)
                                                           : tr_(c.title);
        // A head longer than its column in the trader's language ("Puntuación") is set smaller.
        dense::fittedCaption(p, side.box(QRect(QPoint(x, 40), QPoint(x + c.width - 1, 61))), Qt::AlignCenter, title);
        x += c.width;
    }
    p.setPen(kBorderStrong);
    const QRect underHeads = side.box(QRect(QPoint(10, 62), QPoint(790, 62)));
    p.drawLine(underHeads.left(), 62, underHeads.right(), 62);

    // Kept for mousePressEvent(). These must agree with the 66 and 28 used to place the rows
    // below, or clicks would select a different idea from the one under the pointer.
    m_listTop = 66;
    m_rowHeight = 28;
    const QFont normal = uiFont(10);
    const QFont bold = uiFont(10, QFont::Bold);
    for (int i = 0; i < m_ranked.size(); ++i) {
        const int top = 66 + 28 * i;
        // Stops before a row reaches the footer line. At a height of 380 the limit is 328: the
        // tenth row starts at 318 and is drawn, an eleventh would start at 346 and is not.
        if (top > H - 52)
            break;
        const Idea& idea = m_ranked.at(i);
        if (i % 2 == 0) {
            const QRect band = side.box(QRect(QPoint(10, top - 2), QPoint(789, top + 25)));
            p.fillRect(band, kBgCard);
            // The top idea is set off only when it is strong in itself, with a score of 70 or
            // more; the tint is painted over the ordinary band.
            if (i == 0 && idea.score >= 70)
                p.fillRect(band, lightTheme() ? QColor("#fcf3d6") : QColor("#2a2a10"));
        }
        // Indexed by idea.kind, as is the colour array below, so both must keep the order of the
        // numbers given where ideas are built: 0 pair, 1 gap, 2 earnings, 3 volatility. A number
        // outside that range shows "?".
        static const char* const kKinds[] = {"Stat-Arb", "Gapper", "Earnings", "Macro"};
        const QColor kindColours[] = {kAccentMag, kAccent, kLong, kChart5};
        const bool knownKind = idea.kind >= 0 && idea.kind < 4;
        QColor actionColour = themed(kTextSecondary, "#c8ccd2");
        // Searches the untranslated action, so "HEDGE / SHORT-EQ" takes the short colour and "LONG
        // failure" style wording would take the long one. Words with no match keep the secondary
        // colour set above.
        if (idea.action.contains(QLatin1String("LONG")))
            actionColour = kLong;
        else if (idea.action.contains(QLatin1String("SHORT")))
            actionColour = kShort;
        else if (idea.action.contains(QLatin1String("STRADDLE")))
            actionColour = kAccentMag;
        const struct {
            QString text;
            QColor colour;
            bool bold;
        } cells[] = {
            {QString::number(i + 1), i == 0 ? kAccent : themed(kTextMuted, "#808892"), i == 0},
            {numtext::asprintf("%.0f", idea.score),
             idea.score >= 80 ? kLong : (idea.score >= 60 ? kAccent : themed(kTextSecondary, "#c8ccd2")), true},
            {idea.symbol, kAccent, true},
            {knownKind ? tr_(kKinds[idea.kind]) : QStringLiteral("?"),
             knownKind ? kindColours[idea.kind] : themed(kTextSecondary, "#c8ccd2"), true},
            {shownTrigger(idea), themed(kTextPrimary, "#e8ecf2"), false},
            {shownAction(idea), actionColour, true},
            {shownExpiry(idea), themed(kTextMuted, "#808892"), false},
        };
        int cx = 10;
        for (int c = 0; c < 7; ++c) {
            // A word can be longer in the trader's language than its column ("HEDGE / AKTIEN
            // SHORT"): a smaller size first, then cut at the right, never clipped at both ends.
            const int room = kColumns[c].width - 6;
            const QFont f = dense::fittedFont(cells[c].bold ? bold : normal, cells[c].text, room, 7.5);
            p.setFont(f);
            p.setPen(cells[c].colour);
            // The same room is used for fitting the font and for eliding, 6 less than the column,
            // so a cut text keeps a small gap to its neighbours.
            p.drawText(side.box(QRect(QPoint(cx, top), QPoint(cx + kColumns[c].width - 1, top + 27))),
                       int(Qt::AlignCenter), QFontMetrics(f).elidedText(cells[c].text, Qt::ElideRight, room));
            cx += kColumns[c].width;
        }
    }
    QFont footer = uiFont(8);
    footer.setPointSizeF(8.5);
    p.setFont(footer);
    p.setPen(themed(kTextDimmed, "#707880"));
    // Set smaller, then elided, where a language's words run longer than the panel is wide: it
    // was cut mid-word at the edge.
    dense::fittedCaption(
        p, side.box(QRect(QPoint(10, H - 22), QPoint(W - 11, H - 5))), side.align(Qt::AlignLeft | Qt::AlignVCenter),
        tr_("Pulled from Stat-Arb scanner + Premarket + Earnings + Macro \u00b7 Ranked by signal-strength score "
            "\u00b7 Click row \u2192 workspace symbol"));
}

void TradeIdeaWindow::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class, and so does a press while no row height has been stored.
    if (event->button() != Qt::LeftButton || m_rowHeight <= 0) {
        PerfPanel::mousePressEvent(event);
        return;
    }
    const int y = int(std::lround(event->position().y()));
    // Needed before the division: integer division rounds towards zero, so a press at 60 would
    // give -6 / 28 = 0 and pick the first idea from the column heads.
    if (y < m_listTop)
        return;
    // A press at y = 150 gives (150 - 66) / 28 = 3, the fourth idea. The bound below is needed
    // because the panel can extend past the last row.
    const int row = (y - m_listTop) / m_rowHeight;
    if (row >= m_ranked.size() || !m_bus)
        return;
    // Goes through publishedSymbol() because a pair's label is not one symbol the rest of the
    // workspace could follow.
    m_bus->setSymbol(publishedSymbol(m_ranked.at(row)));
}

} // namespace quorvane
