// The quality scorecard; see StockScorecardWindow.h.
#include "panels/filings/StockScorecardWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "panels/filings/FilingRows.h"
#include "panels/filings/filings.h"
#include "core/Translation.h"
#include "core/jsonnum.h"
#include "panels/kit/CompanyRequest.h"
#include "panels/kit/FeedStatus.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

using namespace filings;

// Blends channel by channel, truncating to whole numbers: red 200 towards 100 with f = 0.25 gives
// 125. f must lie in 0 to 1, or a channel can leave the range QColor accepts; the caller clamps
// it.
QColor towards(const QColor& from, const QColor& to, double f) {
    // f is the share of the start colour still showing.
    return QColor(int(to.red() + (from.red() - to.red()) * f), int(to.green() + (from.green() - to.green()) * f),
                  int(to.blue() + (from.blue() - to.blue()) * f));
}

} // namespace

// NaN stands for a figure not known, which is why the four ratios start there: the strip leaves
// out a chip whose figure is NaN. The transition's callback marks the content dirty, so progress
// of the animation reaches the screen through paintContent.
StockScorecardWindow::StockScorecardWindow(EngineHandle*, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent),
      m_fetch(new company::CompanyFetch(QString::fromLatin1(kPath), QStringLiteral("symbol"), 30000, this)),
      m_refreshTimer(new QTimer(this)), m_altmanZ(kNaN), m_accruals(kNaN), m_cashConversion(kNaN), m_dilutionPct(kNaN),
      m_transition(this, kTransitionMs, [this] { markContentDirty(); }) {
    setMinimumSize(660, 400);
    // Qt no longer clears the background for this widget, so paintContent has to fill its whole
    // rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    company::routeReplies(m_fetch, this, &StockScorecardWindow::onCard, &StockScorecardWindow::onFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &StockScorecardWindow::refresh);
    // Six hours in milliseconds; a tick that finds the panel hidden asks for nothing.
    m_refreshTimer->start(21600000);
    // The symbol has to be in place before refresh(), which builds its request from it.
    m_symbol = company::followSymbol(bus, this);
    refresh();
}

// A hidden panel sends no request. showEvent calls this again, so a symbol change or timer tick
// missed while hidden is made good when the panel appears.
void StockScorecardWindow::refresh() {
    if (!isVisible())
        return;
    m_fetch->fetch(company::requestSymbol(m_symbol));
}

void StockScorecardWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

// An empty symbol or the one already shown changes nothing, so a repeated announcement neither
// clears the card nor fetches again. For a new one the old grades go at once: with m_tests empty,
// paintContent shows a message in place of the strip, rows and chart until a good reply fills it.
void StockScorecardWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_tests.clear();
    m_years.clear();
    m_accruals = m_cashConversion = m_dilutionPct = kNaN;
    m_score.reset();
    m_scored.reset();
    m_altmanZ = kNaN;
    m_zone.clear();
    m_dataState.clear();
    // The last company's grades never land under the new name, also while hidden.
    m_fetch->drop();
    // Comes after the drop, so that the drop cannot take the new request with it.
    refresh();
    markContentDirty();
}

// Replaces the card from one reply. If the bytes cannot be read, the method leaves before touching
// the card, so the earlier grades stay up while m_error, handed to the parser, changes the status.
// Objects and strings the reply lacks read as empty, which later hides or blanks their part of the
// panel instead of failing the whole card.
void StockScorecardWindow::onCard(const QByteArray& bytes) {
    const auto root = replyOrBadJson(bytes, m_error);
    if (!root) {
        markContentDirty();
        return;
    }
    const QJsonObject& o = *root;
    m_dataState = o.value(QLatin1String("data_state")).toString();
    m_name = o.value(QLatin1String("name")).toString();
    const QJsonObject fiscal = o.value(QLatin1String("fiscal")).toObject();
    m_fiscalCurrent = fiscal.value(QLatin1String("current")).toString();
    m_fiscalPrior = fiscal.value(QLatin1String("prior")).toString();
    const QJsonObject piotroski = o.value(QLatin1String("piotroski")).toObject();
    // A score the reply lacks read as 0 painted "0/0" in the weak score's red.
    m_score = jsonnum::count(piotroski.value(QLatin1String("score")));
    m_scored = jsonnum::count(piotroski.value(QLatin1String("scored")));
    m_tests.clear();
    for (const QJsonValue& v : piotroski.value(QLatin1String("tests")).toArray()) {
        const QJsonObject t = v.toObject();
        const QJsonValue pass = t.value(QLatin1String("pass"));
        // The verdict has three states: true is 1, false is 0, and null, absent or some other type
        // is -1, which is painted as a dot in the dimmed colour and not as a failed test.
        m_tests << Test{t.value(QLatin1String("label")).toString(), t.value(QLatin1String("detail")).toString(),
                        pass.isBool() ? (pass.toBool() ? 1 : 0) : -1};
    }
    const QJsonValue altman = o.value(QLatin1String("altman"));
    // When altman is not an object, z becomes NaN and the zone empty, and the chip disappears as a
    // whole.
    m_altmanZ = altman.isObject() ? numberOr(altman.toObject().value(QLatin1String("z"))) : kNaN;
    m_zone = altman.isObject() ? altman.toObject().value(QLatin1String("zone")).toString() : QString();
    const QJsonObject quality = o.value(QLatin1String("quality")).toObject();
    m_accruals = numberOr(quality.value(QLatin1String("accrualsRatio")));
    m_cashConversion = numberOr(quality.value(QLatin1String("cashConversion")));
    m_dilutionPct = numberOr(quality.value(QLatin1String("dilutionPct")));
    m_years.clear();
    for (const QJsonValue& v : o.value(QLatin1String("history")).toArray()) {
        const QJsonObject y = v.toObject();
        m_years << Year{y.value(QLatin1String("label")).toString(), numberOr(y.value(QLatin1String("revenue"))),
                        numberOr(y.value(QLatin1String("fcf"))), numberOr(y.value(QLatin1String("netIncome"))),
                        numberOr(y.value(QLatin1String("grossMargin")))};
    }
    // The stamp moves on a good reply alone, so the header's freshness is judged from the last
    // card that was read, not from the last attempt.
    m_lastOk = OwnStamp::now();
    m_error.clear();
    // No repaint is asked for here directly; the transition's callback does that.
    startTransition();
}

// The card and its stamp are left as they are. With tests on hand the failure shows in the header
// status; without them the body can print the message too.
void StockScorecardWindow::onFailed(const QString& message) {
    m_error = message;
    markContentDirty();
}

// A screenshot run is pinned at the end state, so its picture does not depend on when it was
// taken.
void StockScorecardWindow::startTransition() {
    if (shotRun())
        m_transition.pin(1.0);
    else
        m_transition.start();
}

// Paints in order down the panel, with y as the running top edge: header, score strip, caption,
// banner, test rows, chart, footer. The two message cases return early, so what follows them can
// rely on at least one test being present. Animation is a function of T alone: painting twice at
// the same progress gives the same picture.
void StockScorecardWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    const dense::StatusText status = dense::freshnessStatus(m_lastOk, m_error.isEmpty(), m_error);
    const QString fy = m_fiscalCurrent.isEmpty()
                           ? QString()
                           : QStringLiteral(" \u00b7 %1").arg(filings::fiscalYearShown(m_fiscalCurrent));
    const int H = dense::panelHeader(p, w, tr_("SCORECARD \u2014 %1%2").arg(m_symbol, fy), status.text, status.colour,
                                     QStringLiteral("view.panel.stockScorecard"), true);
    const QRect messageArea = span(rect.left() + 16, H, rect.right() - 16, rect.bottom());
    // Checked before the tests, since a company without filings has a final answer rather than a
    // card still to come.
    if (m_dataState == QLatin1String("no_filer")) {
        // Composed from its row with the symbol in it, so the note is handed over as final.
        dense::honestEmpty(p, messageArea, tr_("%1 has no SEC filings \u2014 pick a US-listed stock").arg(m_symbol),
                           true);
        return;
    }
    if (m_tests.isEmpty()) {
        QString text;
        // The order decides which reason wins: a reply that says the history is too short is shown
        // even if a later fetch has failed, and the reading message is left for when there is
        // neither.
        if (m_dataState == QLatin1String("insufficient_history"))
            text = tr_("Not enough annual filings yet to score %1").arg(m_symbol);
        else if (!m_error.isEmpty())
            text = tr_("Scorecard unavailable \u2014 %1").arg(m_error);
        else
            text = tr_("Reading the filings\u2026");
        dense::honestEmpty(p, messageArea, text, true);
        return;
    }

    // Milliseconds since the animation began, ending at 1250. Stages that start later must still
    // finish by then, as T goes no further: the ninth test starts at 140 + 52 * 8 = 556 and its
    // colour settles at 972, and a seventh year's bars start at 720 and are full at 1220.
    const double T = m_transition.progress() * kTransitionMs;
    QFont small = p.font();
    small.setWeight(QFont::Normal);
    small.setPointSizeF(8);
    QFont smallBold = small;
    smallBold.setWeight(QFont::Bold);
    QFont rowFont = small;
    rowFont.setPointSizeF(9);
    QFont big = small;
    big.setWeight(QFont::Bold);
    big.setPointSizeF(12);
    // The content's width between margins of 10 pixels; its last pixel is therefore W + 9.
    const int W = w - 20;
    int y = H + 2;

    // The strip, the tests and the captions are placed left to right once; an Arabic desk reads
    // them from the right. Each run of the strip is drawn left to right in its place, so a
    // figure keeps its sign before it ("+1.20%") and the score reads "7/9".
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto place = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // Gives back the width drawn, and the strip adds that to x to find where its next piece
    // starts.
    const auto run = [&](int from, int baseline, const QString& text) { return side.drawRun(p, from, baseline, text); };

    // Score strip.
    int x = 10;
    p.setFont(smallBold);
    p.setPen(kTextMuted);
    x += run(10, y + 13, tr_("F-SCORE")) + 6;
    // The score counts up from 0 during the first 500 ms while the number of tests scored stands
    // still. Either one is replaced by the missing mark if the reply had no count for it.
    const QString score =
        m_score ? QStringLiteral("%1/%2").arg(qRound(*m_score * easeOut(T / 500.0)))
                      .arg(m_scored ? QString::number(*m_scored) : numtext::missing())
                : numtext::missing();
    p.setFont(big);
    // The colour follows the final score, not the counting one, so it does not change on the way
    // up: 8 or more is kLong, 5 to 7 kTextPrimary, and less than 5 kShort.
    p.setPen(!m_score ? kTextMuted : *m_score >= 8 ? kLong : *m_score >= 5 ? kTextPrimary : kShort);
    x += run(x, y + 14, score) + 12;
    struct Chip {
        const char* caption;
        QString value;
        QColor colour;
        bool present;
    };
    const QString dilution = std::isnan(m_dilutionPct) ? QString()
                             : std::isinf(m_dilutionPct)
                                 ? numtext::missing()
                                 : QString(m_dilutionPct < 0 ? QChar(0x2212) : QChar('+')) +
                                       numtext::number(std::fabs(m_dilutionPct), 'f', 2) + QLatin1Char('%');
    // The entries are built even for absent figures. A comparison with NaN is false and would pick
    // kShort, but such a chip has present false and is not drawn.
    const Chip chips[] = {
        {QT_TR_NOOP("ALTMAN Z"), QStringLiteral("%1 %2").arg(numtext::number(m_altmanZ, 'f', 2), tr_(m_zone.toUpper())),
         m_zone == QLatin1String("safe")   ? kLong
         : m_zone == QLatin1String("grey") ? kAccent
                                           : kShort,
         !std::isnan(m_altmanZ)},
        {QT_TR_NOOP("CASH CONV"), numtext::number(m_cashConversion, 'f', 2) + QChar(0x00d7),
         m_cashConversion >= 1 ? kLong : kShort, !std::isnan(m_cashConversion)},
        {QT_TR_NOOP("ACCRUALS"), numtext::number(m_accruals, 'f', 3), m_accruals <= 0 ? kLong : kShort,
         !std::isnan(m_accruals)},
        {QT_TR_NOOP("SHARES YoY"), dilution, m_dilutionPct <= 0 ? kLong : kShort, !std::isnan(m_dilutionPct)},
    };
    for (const Chip& chip : chips) {
        // An absent chip takes no room, so the next one closes up. A chip may not start beyond W -
        // 30, and x does not move when one is skipped, so those after it are skipped as well.
        if (!chip.present || x > W - 30)
            continue;
        p.setFont(small);
        p.setPen(kTextMuted);
        x += run(x, y + 13, tr_(chip.caption)) + 4;
        p.setFont(smallBold);
        p.setPen(chip.colour);
        // A value of a figure and a word ("2.25 GREY") reads figure first on either desk: on an
        // Arabic desk the word is a run of its own after the figure, where the strip goes on.
        const qsizetype space = chip.value.indexOf(QLatin1Char(' '));
        if (side.mirrored && space > 0 && chip.value.mid(space + 1).isRightToLeft()) {
            x += run(x, y + 13, chip.value.left(space));
            x += QFontMetrics(smallBold).horizontalAdvance(QLatin1Char(' '));
            x += run(x, y + 13, chip.value.mid(space + 1)) + 12;
        } else {
            x += run(x, y + 13, chip.value) + 12;
        }
    }

    y += 18;
    p.setFont(small);
    p.setPen(kTextDimmed);
    p.drawText(place(10, y, W + 9, y + 11), left,
               tr_("%1 \u00b7 %2 vs %3 \u00b7 every test below prints the two figures behind it")
                   .arg(m_name, filings::fiscalYearShown(m_fiscalCurrent), filings::fiscalYearShown(m_fiscalPrior)));
    y += 14;
    QColor rule = kTextDimmed;
    rule.setAlpha(70);
    p.fillRect(QRect(10, y, W, 1), rule);
    y += 3;
    y = dense::sectionBanner(p, 10, y, W, QStringLiteral("PIOTROSKI F-SCORE \u00b7 nine tests \u00b7 Piotroski (2000)"),
                             15) +
        1;

    // Keeps 113 pixels under the rows: 84 for the chart and 17 for the footer come to 101, with 12
    // to spare. Tests that do not fit are left out.
    for (int i = 0; i < m_tests.size() && y + 17 <= rect.height() - 113; ++i, y += 17) {
        const Test& t = m_tests.at(i);
        // Rows enter one after another, 52 ms apart, each fading in over 260 ms: the third, i = 2,
        // starts at 244. A row not yet due is skipped, but the loop still advances y, so the rows
        // and the chart under them keep their places during the animation.
        const double start = T - 140 - 52.0 * i;
        const double a = easeOut(start / 260.0);
        if (a <= 0)
            continue;
        const int shift = int(18 * (1 - a));
        // The opacity and the sliding offset belong to this row; without the matching restore they
        // would carry over to the next one and to the chart.
        p.save();
        p.setOpacity(a);
        // A row slides in from the side it is read from.
        p.translate(side.mirrored ? shift : -shift, 0);
        dense::zebraRow(p, place(10, y, W + 9, y + 16), i);
        // The mark starts in kAccent and reaches its own colour after 416 ms, later than the row's
        // fade: 104 ms in, f is 0.75. The clamp keeps f in the range that towards() needs.
        const double f = 1.0 - std::clamp(start / 416.0, 0.0, 1.0);
        const QColor own = t.pass == 1 ? kLong : t.pass == 0 ? kShort : kTextDimmed;
        p.setFont(smallBold);
        p.setPen(towards(kAccent, own, f));
        p.drawText(place(12, y, 27, y + 16), left,
                   t.pass == 1   ? QStringLiteral("\u2713")
                   : t.pass == 0 ? QStringLiteral("\u2717")
                                 : QStringLiteral("\u00b7"));
        p.setFont(rowFont);
        p.setPen(t.pass < 0 ? kTextDimmed : kTextPrimary);
        // The nine tests and the figures behind them are the service's English: a test or a
        // wording with a row reads in the trader's language, anything else stays as sent.
        const QString label = QFontMetrics(rowFont).elidedText(trServiceSentence(t.label), Qt::ElideRight, W - 216);
        p.drawText(place(30, y, W - 187, y + 16), left, label);
        p.setFont(small);
        p.setPen(kTextMuted);
        // The figures take the room a short label leaves, so a language's longer words for
        // them ("Flux expl.\u2212RN 1.09 contre 0.68") keep the prior year's figure; they never
        // take less than their own column.
        const int room = std::max(185, W + 5 - (30 + QFontMetrics(rowFont).horizontalAdvance(label) + 12));
        p.drawText(place(W + 5 - room, y, W + 5, y + 16), right,
                   QFontMetrics(small).elidedText(trServiceSentence(t.detail), Qt::ElideRight, room));
        p.restore();
    }

    if (!m_years.isEmpty() && y + 84 <= rect.height() - 17) {
        const int bannerTop = y + 2;
        const int t =
            dense::sectionBanner(p, 10, bannerTop, W,
                                 QStringLiteral("REVENUE  \u00b7  FREE CASH FLOW \u00b7 annual, as filed"), 15) +
            2;
        const int h = std::max(76, rect.height() - t - 17);
        // The bars share the chart's height between the largest gain above the base and the
        // deepest loss below it, so a negative free cash flow ends above the years' names and
        // the footer under them.
        double up = 0, down = 0;
        // Values that are not finite are passed over, as one infinite figure would flatten the
        // other bars to nothing. Both series share one scale, so revenue and cash flow can be
        // compared by height.
        for (const Year& yr : m_years)
            for (double v : {yr.revenue, yr.fcf})
                if (std::isfinite(v) && v > 0)
                    up = std::max(up, v);
                else if (std::isfinite(v))
                    down = std::max(down, -v);
        const double scale = up + down;
        // Zero means no year has a finite figure other than 0; skipping the chart then avoids
        // dividing by it.
        if (scale > 0) {
            const int n = int(m_years.size());
            const int colW = W / n;
            const int barW = std::max(6, colW / 3);
            const int half = colW / 2;
            const int labelTop = t + h - 17;
            // The base line divides the h - 26 pixels kept for bars. With up = 300, down = 100 and
            // h = 126, the base is at t + 83: the largest gain rises 75 pixels and the deepest
            // loss falls 25, ending at t + 107, just clear of the labels at t + 109.
            const int base = t + 8 + int(std::lround((h - 26) * up / scale));
            for (int i = 0; i < n; ++i) {
                const Year& yr = m_years.at(i);
                const double g = easeOut((T - 360 - 60.0 * i) / 500.0);
                const int cell = 10 + i * colW;
                // Inside this lambda up and down are the two colours and hide the sums of the same
                // names outside it.
                const auto bar = [&](double v, int x1, int x2, const QColor& up, const QColor& down) {
                    if (!std::isfinite(v) || v == 0)
                        return;
                    // A figure other than 0 gets at least one pixel, so a tiny one stays visible.
                    // The same floor holds the bar at one pixel until its year's turn in the
                    // animation comes.
                    const int bh = std::max(1, int(g * int(std::fabs(v) / scale * (h - 26))));
                    if (v >= 0)
                        p.fillRect(span(x1, base - bh, x2, base - 1), up);
                    else
                        p.fillRect(span(x1, base, x2, base + bh - 1), down);
                };
                QColor revUp = kTextMuted, revDown = kTextMuted, fcfUp = kLong, fcfDown = kShort;
                revUp.setAlpha(190);
                revDown.setAlpha(150);
                fcfUp.setAlpha(190);
                fcfDown.setAlpha(150);
                // The pair stands around the middle of its cell with two pixels between: for five
                // years at W = 640, cells are 128 wide, revenue covers 21 to 62 and cash flow 65
                // to 106.
                bar(yr.revenue, cell + half - barW - 1, cell + half - 2, revUp, revDown);
                bar(yr.fcf, cell + half + 1, cell + half + barW, fcfUp, fcfDown);
                p.save();
                // The easing can be below 0 before this year's start, and an opacity must not be.
                p.setOpacity(std::max(0.0, g));
                p.setFont(small);
                p.setPen(kTextDimmed);
                {
                    // Each year stands under its bars, where the chart's time puts it on every desk.
                    const TextPlaceScope underBars(p, TextPlaceKind::Axis);
                    p.drawText(span(cell, labelTop, 9 + (i + 1) * colW, labelTop + 10), Qt::AlignCenter,
                               filings::fiscalYearShown(yr.label));
                }
                p.restore();
            }
            const Year& last = m_years.last();
            // The caption speaks for the last entry as the service ordered them. Without its
            // revenue there is no caption, while a missing cash flow is written as a dash.
            if (!std::isnan(last.revenue)) {
                p.setFont(small);
                p.setPen(kTextDimmed);
                // At the banner's far end from its title: the left on an Arabic desk.
                p.drawText(place(10, bannerTop, W + 3, bannerTop + 13), right,
                           tr_("%1: %2 revenue \u00b7 %3 free cash flow")
                               .arg(filings::fiscalYearShown(last.label),
                                    numtext::leftToRight(dense::fmtCompactDollars(last.revenue)),
                                    std::isnan(last.fcf) ? QStringLiteral("\u2014")
                                                         : numtext::leftToRight(dense::fmtCompactDollars(last.fcf))));
            }
        }
    }

    dense::legendFooter(
        p, rect,
        QStringLiteral("Piotroski F (2000) + Altman Z (1968) on as-filed SEC annuals \u00b7 n/a = input "
                       "missing \u00b7 Z assumes a manufacturer \u00b7 analysis, not advice"),
        {{QStringLiteral("pass"), kLong}, {QStringLiteral("fail"), kShort}}, false);
}

} // namespace quorvane
