// The funding and repo monitor; see FedFundingWindow.h.
#include "panels/rates/FedFundingWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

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

// The service's rates are already in percent, so nothing is multiplied: 4.328 becomes "4.33%".
QString percentText(double v) { return numtext::asprintf("%.2f%%", v); }

// Only an exact zero (or a value that is no number, which fails both comparisons) is muted; the
// smallest rise or fall takes a colour.
QColor somaChangeColour(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextMuted; }

} // namespace

// Data takes one path: refresh asks, onFetched or onFetchFailed stores the outcome in the members
// and marks the content dirty, and paintContent draws from those members alone. The fetcher and
// the timer are children of this widget, so Qt deletes them with it.
FedFundingWindow::FedFundingWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(620, 380);
    // Qt no longer clears the background before a paint, so paintContent has to fill the whole
    // rectangle itself, which it does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Connected before the first refresh below, so that no answer can arrive unheard.
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FedFundingWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FedFundingWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FedFundingWindow::refresh);
    m_refreshTimer->start(900000);
    // The timer's first tick comes only after its full 15 minutes; without this call the panel
    // would stay on its connecting text until then.
    refresh();
}

// Only asks. Nothing is cleared here, so the previous rates stay on screen until an answer
// replaces them.
void FedFundingWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

// A straight-line position between the two percentiles: with p1 = 4.20, p99 = 4.60 and a rate of
// 4.30, 0.10 / 0.40 gives 0.25, so 25 and the lower half.
FedFundingWindow::BandPosition FedFundingWindow::bandPosition(const Rate& r) {
    BandPosition out;
    // Written as a negated "greater than" so that a band with an end that is no number is refused
    // too, along with empty and reversed ones; this also keeps the division below from dividing by
    // zero.
    if (!r.hasRate || !r.hasBand || !(r.p99 > r.p1))
        return out;
    const double pos = (r.rate - r.p1) / (r.p99 - r.p1);
    // A band wider than a double spans (-1e308 to 1e308) places the rate nowhere.
    if (!std::isfinite(pos))
        return out;
    out.shown = true;
    // Clamped before the conversion, as a double beyond int's range has no defined result there. A
    // rate above its band, say at 1.5, shows 100.
    out.percent = int(std::round(std::clamp(pos, 0.0, 1.0) * 100.0));
    // Judged on the unrounded position: 0.496 shows as 50 but still counts as the lower half.
    out.upperHalf = pos >= 0.5;
    return out;
}

// Replaces the panel's figures with those of one reply. A reply that can't be read is handed to
// onFetchFailed before any figure is touched, so the last good ones remain.
void FedFundingWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Started afresh for each reply, or a later date from an earlier reply would hide the age of
    // this one's fixings.
    m_latestDate.clear();
    QList<Rate> rates;
    for (const QJsonValue& value : root->value(QLatin1String("rates")).toArray()) {
        const QJsonObject o = value.toObject();
        Rate r;
        r.label = o.value(QLatin1String("label")).toString();
        // A rate without a name is dropped before its date is looked at, so it can't make the
        // panel seem fresher than the rows it shows.
        if (r.label.isEmpty())
            continue;
        const QString date = o.value(QLatin1String("effective_date")).toString();
        // The dates are compared as text, which gives calendar order only while the service sends
        // them year first with padded months and days.
        if (!date.isEmpty() && date > m_latestDate)
            m_latestDate = date;
        const QJsonValue rate = o.value(QLatin1String("rate"));
        r.hasRate = rate.isDouble();
        r.rate = rate.toDouble();
        const QJsonValue p1 = o.value(QLatin1String("p1"));
        const QJsonValue p99 = o.value(QLatin1String("p99"));
        // One end alone gives no band; its missing partner would otherwise stand as 0 and stretch
        // the band to zero.
        r.hasBand = p1.isDouble() && p99.isDouble();
        r.p1 = p1.toDouble();
        r.p99 = p99.toDouble();
        const QJsonValue volume = o.value(QLatin1String("volume_billions"));
        r.hasVolume = volume.isDouble();
        r.volumeBillions = volume.toDouble();
        rates.append(r);
    }
    // Assigned even when empty: a readable reply without rates clears the table and leads to NO
    // DATA below.
    m_rates = rates;

    const QJsonValue soma = root->value(QLatin1String("soma"));
    // When the reply has no SOMA object, m_soma is not rewritten; this flag is what keeps the
    // holdings block from being painted.
    m_hasSoma = soma.isObject();
    if (m_hasSoma) {
        // Each SOMA object stands on its own: a change it leaves out is not shown, rather than
        // the previous week's change passed off as this one's.
        const QJsonObject s = soma.toObject();
        Soma next;
        // A holding the object lacks is unknown (a dash): read as 0 it said the Fed held $0B of
        // Treasuries or of MBS.
        next.totalB = feed::figureOrGap(s.value(QLatin1String("total_b")));
        next.treasuryB = feed::figureOrGap(s.value(QLatin1String("treasury_b")));
        next.mbsB = feed::figureOrGap(s.value(QLatin1String("mbs_b")));
        next.asOf = s.value(QLatin1String("as_of")).toString();
        const QJsonValue week = s.value(QLatin1String("wow_change_b"));
        next.hasWeekChange = week.isDouble();
        next.weekChangeB = week.toDouble();
        const QJsonValue quarter = s.value(QLatin1String("qtr_change_b"));
        next.hasQuarterChange = quarter.isDouble();
        next.quarterChangeB = quarter.toDouble();
        m_soma = next;
    }
    const QJsonValue tri = root->value(QLatin1String("repo_tri_rate"));
    m_hasRepoTriRate = tri.isDouble();
    m_repoTriRate = tri.toDouble();
    m_repoTriDate = root->value(QLatin1String("repo_tri_date")).toString();

    const int64_t now = fixedOrWallNowMs();
    // More than a caption: paintContent compares this text with "LIVE" to decide whether the
    // header shows the age of the last fetch instead.
    m_statusText = m_rates.isEmpty() ? QStringLiteral("NO DATA") : rates::fixingStatus(m_latestDate, now);
    m_lastFetch = OwnStamp::now();
    // An error left from an earlier failure would otherwise be passed on to the header's freshness
    // status after this success.
    m_errorText.clear();
    markContentDirty();
}

// Keeps the rates and the time of the last good reply, so old figures stay readable; the status
// text is chosen by whether there are any.
void FedFundingWindow::onFetchFailed(const QString& error) {
    m_errorText = error;
    m_statusText = feed::failureStatus(!m_rates.isEmpty(), error, feed::Separator::Hyphen);
    markContentDirty();
}

void FedFundingWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int w = rect.width();
    // The lowest line the body may use, leaving the strip below to the footer. The rates, the repo
    // row and the holdings are each measured against it and left out when there is no room.
    const int bottom = rect.height() - 17;

    dense::StatusText status{m_statusText, kTextMuted};
    // Only a live status is swapped for the age of the last fetch; an "as of" date or a failure
    // keeps its own words in the muted colour.
    if (!m_rates.isEmpty() && m_statusText == QLatin1String("LIVE"))
        status = dense::freshnessStatus(m_lastFetch, true, m_errorText);
    const int h = dense::panelHeader(p, w, QStringLiteral("FUNDING & REPO MONITOR"), status.text, status.colour);
    // The rates decide whether there is a panel at all: without them the repo rate, the holdings
    // and the footer are not drawn either, even if the reply had them.
    if (m_rates.isEmpty()) {
        dense::honestEmpty(p, rates::span(16, h, w - 17, rect.height() - 1),
                           m_statusText.startsWith(QLatin1String("OFFLINE")) ? m_statusText
                                                                             : tr_("Awaiting funding data..."));
        return;
    }

    const int b = dense::sectionBanner(p, 10, h + 4, w - 20, QStringLiteral("OVERNIGHT RATES"), 15);
    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // rate's name at the right edge and its band from the 1st percentile on that side. Placed, each
    // cell's own text sets its direction: a figure left to right, a name or a note from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rates::span(x1, y1, x2, y2)); };
    // Kept for the restore after the repo row; the automatic direction is meant for this table's
    // cells only.
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    QFont headFont = p.font();
    headFont.setWeight(QFont::Bold);
    headFont.setPointSizeF(7.5);
    p.setFont(headFont);
    p.setPen(kAccentDim);
    p.drawText(cell(14, b, 197, b + 14), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Rate"));
    p.drawText(cell(198, b, 269, b + 14), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Latest"));
    p.drawText(cell(276, b, w - 93, b + 14), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("1st - 99th band"));
    p.drawText(cell(w - 86, b, w - 17, b + 14), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Volume"));

    // Copied from the heading font set above, so both its bold weight and its 7.5 points have to
    // be replaced.
    QFont body = p.font();
    body.setWeight(QFont::Normal);
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    QFont small = body;
    small.setPointSizeF(7.5);
    QFont smallBold = small;
    smallBold.setWeight(QFont::Bold);

    // The pixel just above the first row. It follows the bottom of the last row drawn, and the
    // repo row and the holdings are placed from it, so they close up under a short list.
    int running = b + 15;
    int painted = 0;
    for (int i = 0; i < m_rates.size(); ++i) {
        // Rows are 22 pixels high and touch: the first covers b + 16 to b + 37, the second b + 38
        // to b + 59.
        const int rowBottom = b + 37 + 22 * i;
        if (rowBottom > bottom)
            break;
        const Rate& r = m_rates.at(i);
        const int top = rowBottom - 21;
        dense::zebraRow(p, cell(10, top, w - 11, rowBottom), i);
        p.setFont(body);
        p.setPen(kTextPrimary);
        // An empty result means there is no translation, and the service's own name is shown.
        const QString translated = trProbe(r.label);
        // A rate's name longer in the trader's language than its column is set smaller, then cut,
        // never run into the rate beside it.
        dense::fittedCaption(p, cell(14, top, 193, rowBottom), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                             translated.isEmpty() ? r.label : translated);
        p.setFont(bold);
        p.drawText(cell(198, top, 269, rowBottom), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   r.hasRate ? percentText(r.rate) : QStringLiteral("-"));
        // The same width test as in bandPosition, but without asking for a rate: a row with a band
        // and no fixing still shows both ends, only without its position.
        if (r.hasBand && r.p99 > r.p1) {
            p.setFont(small);
            p.setPen(kTextDimmed);
            p.drawText(cell(280, top, 323, rowBottom), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       numtext::asprintf("%.2f", r.p1));
            // The columns from here on are fixed to the right edge. At the minimum width of 620
            // the upper end takes 457 to 496, the position 501 to 528 and the volume 534 to 603.
            p.drawText(cell(w - 163, top, w - 124, rowBottom), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       numtext::asprintf("%.2f", r.p99));
            const BandPosition pos = bandPosition(r);
            if (pos.shown) {
                p.setFont(smallBold);
                p.setPen(pos.upperHalf ? kLong : kShort);
                p.drawText(cell(w - 119, top, w - 92, rowBottom), side.align(Qt::AlignRight | Qt::AlignVCenter),
                           QString::number(pos.percent));
            }
        } else {
            p.setFont(body);
            p.setPen(kTextMuted);
            p.drawText(cell(276, top, w - 93, rowBottom), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       QStringLiteral("-"));
        }
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(cell(w - 86, top, w - 17, rowBottom), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   r.hasVolume ? rates::plainBT(r.volumeBillions) : QStringLiteral("-"));
        running = rowBottom;
        ++painted;
    }

    if (m_hasRepoTriRate && running + 22 <= bottom) {
        const int top = running + 4;
        // Continues the stripes from the number of rates drawn, not the number received, so the
        // shading still alternates when some rates did not fit.
        dense::zebraRow(p, cell(10, top, w - 11, top + 21), painted);
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(cell(14, top, 193, top + 21), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   tr_("Tri-party GC repo"));
        p.setFont(bold);
        p.setPen(kTextPrimary);
        p.drawText(cell(198, top, 269, top + 21), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   percentText(m_repoTriRate));
        // The date is spelled out only when it differs from the newest fixing's, so a repo rate
        // from another day is not taken for that day's.
        if (!m_repoTriDate.isEmpty() && m_repoTriDate != m_latestDate) {
            p.setFont(body);
            p.setPen(kTextDimmed);
            p.drawText(cell(276, top, w - 17, top + 21), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       tr_("as of %1").arg(m_repoTriDate));
        }
        // The 4-pixel gap and the 22-pixel row.
        running += 26;
    }

    // The holdings and the footer are drawn in the panel's own direction, so the automatic one
    // must end here.
    p.setLayoutDirection(direction);

    // The 8-pixel gap, the 15 given to the banner and one 17-pixel row make 40: with less room the
    // block is skipped, so that its heading doesn't stand alone.
    if (m_hasSoma && running + 39 < bottom) {
        const auto holdingColour = [](double billions) { return std::isnan(billions) ? kTextMuted : kTextPrimary; };
        struct KV {
            QString label;
            QString value;
            QColor colour;
            bool shown;
        };
        const KV rows[] = {
            {QStringLiteral("Total holdings"), rates::dollarsBT(m_soma.totalB, 0), holdingColour(m_soma.totalB), true},
            {QStringLiteral("Treasuries"), rates::dollarsBT(m_soma.treasuryB, 0), holdingColour(m_soma.treasuryB),
             true},
            {QStringLiteral("Agency MBS"), rates::dollarsBT(m_soma.mbsB, 0), holdingColour(m_soma.mbsB), true},
            {QStringLiteral("Wk chg (QT pace)"), rates::signedChangeBT(m_soma.weekChangeB),
             somaChangeColour(m_soma.weekChangeB), m_soma.hasWeekChange},
            {QStringLiteral("Qtr chg (~13wk)"), rates::signedChangeBT(m_soma.quarterChangeB),
             somaChangeColour(m_soma.quarterChangeB), m_soma.hasQuarterChange},
        };
        int y = dense::sectionBanner(p, 10, running + 8, w - 20, QStringLiteral("FED BALANCE SHEET - SOMA"), 15);
        // Counts the rows drawn, not those in the table: without a weekly change the quarterly one
        // takes its stripe.
        int index = 0;
        for (const KV& kv : rows) {
            if (!kv.shown)
                continue;
            if (y + 17 > bottom)
                break;
            const QRect row = rates::span(10, y, w - 11, y + 16);
            dense::zebraRow(p, row, index++);
            dense::kvRow(p, row, kv.label, kv.value, kv.colour);
            y += 17;
        }
    }

    // The two colours serve both parts of the panel: kLong marks the upper half of a band and
    // growing holdings, kShort the lower half and shrinking ones.
    dense::legendFooter(p, rect,
                        tr_("1st-99th = funding-stress band  *  SOMA as-of %1")
                            .arg(m_soma.asOf.isEmpty() ? QStringLiteral("-") : m_soma.asOf),
                        {{tr_("rich/runoff+"), kLong}, {tr_("soft/runoff-"), kShort}}, true);
}

} // namespace quorvane
