// The annual-report risk-factor diff panel; see FilingDiffWindow.h.
#include "panels/research/FilingDiffWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/filings/FilingRows.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"

namespace quorvane {

namespace filing_diff_panel {

// Rules handed once to the CompanyFollow built in the constructor. Everything that reaches
// onFetched or onFetchFailed has gone through a follower set up this way.
company::FollowRules diffRules() {
    company::FollowRules rules;
    rules.path = FilingDiffWindow::kPath;
    rules.timeoutMs = 60000;
    // setSymbol has a status of its own for an empty symbol, "No symbol", and it reaches it only
    // if take() accepts the empty text as a change.
    rules.emptyIsASymbol = true;
    // The document says what it holds through "data_state"; an "error" key is not read.
    rules.errorKeyFails = false;
    // QT_TR_NOOP only marks the text for translation and leaves it in English here; paintContent
    // translates the status when it draws it, through trStatus.
    rules.loading = QT_TR_NOOP("Loading\u2026");
    return rules;
}

// Works on a copy, so family and letter spacing come from the base and only size and weight are
// replaced. paintContent relies on this to carry the title's tracking into the other fonts it
// makes.
QFont styled(const QFont& base, double points, bool bold) {
    QFont f = base;
    f.setPointSizeF(points);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// The two fiscal years compared, each as the trader's language writes a fiscal year ("GJ 2025",
// "2025年度"); English keeps its spaced "FY 2024", and periods the service words otherwise keep
// the frame around them.
QString fiscalYears(const QString& prior, const QString& current) {
    // Both years have to come back changed before the translated frame is used. If either is
    // returned as it was, both are shown raw inside the "FY" frame, so one line never mixes two
    // ways of writing a year.
    const QString priorShown = filings::fiscalYearShown(prior);
    const QString currentShown = filings::fiscalYearShown(current);
    if (priorShown != prior && currentShown != current)
        return tr_("%1  \u2192  %2").arg(priorShown, currentShown); // right-to-left text turns the arrow
    // Both values go in through one arg() call, which fills the places in a single pass, so a
    // percent sign inside the first period can't be taken for a place of the second.
    return tr_("FY %1  \u2192  FY %2").arg(prior, current);
}

} // namespace filing_diff_panel

// Only wires the follower to the two slots. Nothing here asks for a document, so the panel shows
// its initial "No symbol" until setSymbol or refresh is called.
FilingDiffWindow::FilingDiffWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_follow(new company::CompanyFollow(this, filing_diff_panel::diffRules())) {
    connect(m_follow, &company::CompanyFollow::replied, this, &FilingDiffWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &FilingDiffWindow::onFetchFailed);
}

QString FilingDiffWindow::symbol() const { return m_follow->symbol(); }

// Lines are 15 pixels high and 6 pixels stay free at the bottom. A height of 400 with the list at
// 78 gives 316 / 15 = 21 lines; a height too small for any line still gives 1, so the caller can
// subtract its closing line without going negative.
int FilingDiffWindow::lineCapacity(int height, int listTop) {
    return std::min(kMaxLines, std::max(1, (height - listTop - 6) / 15));
}

void FilingDiffWindow::setSymbol(const QString& symbol) {
    if (!m_follow->take(symbol))
        return;
    // The old company's rows and reason go before the new request is sent, or they would stand
    // under the new symbol's title while it loads. The counts and periods may stay, since
    // paintContent reads them only once m_hasData or m_reason is set again.
    m_hasData = false;
    m_rows.clear();
    m_reason.clear();
    m_statusText = m_follow->symbol().isEmpty() ? QStringLiteral("No symbol") : m_follow->loadingStatus();
    markContentDirty();
    refresh();
}

// Of the outcomes of ask(), only a futures symbol is handled here, because it gets a status of its
// own. Other outcomes leave the status alone, and a reply or failure arrives later through the
// slots.
void FilingDiffWindow::refresh() {
    if (m_follow->ask() == company::CompanyFollow::Ask::Futures) {
        m_statusText = company::CompanyFollow::equityOnlyStatus();
        markContentDirty();
    }
}

void FilingDiffWindow::onFetched(const QByteArray& body) {
    const std::optional<QJsonObject> doc = m_follow->document(body, nullptr);
    // An unreadable body changes the status and nothing else, so a diff already on screen stays
    // there under "BAD PAYLOAD".
    if (!doc) {
        m_statusText = QStringLiteral("BAD PAYLOAD");
        markContentDirty();
        return;
    }
    // Everything a readable reply can set is cleared first, since the branches below fill
    // different parts. Without this, a "no_filer" answer would keep the rows and counts of the
    // reply before it.
    m_rows.clear();
    m_reason.clear();
    m_addedParagraphs = m_removedParagraphs = m_rewrittenParagraphs = m_editedParagraphs = m_unchangedParagraphs =
        std::nullopt;
    m_churnPct = std::nullopt;
    m_suspectHighChurn = false;
    m_hasData = false;
    // The status texts set below are also keys: paintContent compares them with literals to choose
    // its colour and its note, so a changed wording has to be changed there too. A state that is
    // absent or unknown ends in "UPSTREAM ERROR".
    const QString state = doc->value(QLatin1String("data_state")).toString();
    if (state == QLatin1String("no_filer")) {
        m_statusText = QStringLiteral("NOT AN SEC FILER");
    } else if (state == QLatin1String("insufficient_history")) {
        m_statusText = QStringLiteral("ONLY ONE 10-K FILED");
    } else if (state == QLatin1String("live")) {
        // The periods are read before the section is checked, because the notes about a section
        // missing from one filing name that filing's period.
        const QJsonObject periods = doc->value(QLatin1String("periods")).toObject();
        m_priorPeriod = periods.value(QLatin1String("prior")).toString();
        m_currentPeriod = periods.value(QLatin1String("current")).toString();
        const QJsonObject risk = doc->value(QLatin1String("riskFactors")).toObject();
        if (risk.value(QLatin1String("available")).toBool(false)) {
            const QJsonObject counts = risk.value(QLatin1String("counts")).toObject();
            // A count the reply lacks reads as missing: "0 new · 0 dropped" over a list of the
            // paragraphs added said the section did not change.
            const auto count = [&counts](const char* key) {
                return research::countOf(counts.value(QLatin1String(key)));
            };
            m_addedParagraphs = count("added");
            m_removedParagraphs = count("removed");
            m_rewrittenParagraphs = count("rewritten");
            m_editedParagraphs = count("edited");
            m_unchangedParagraphs = count("unchanged");
            m_churnPct = count("churnPct");
            m_suspectHighChurn = risk.value(QLatin1String("suspectHighChurn")).toBool(false);
            // Added paragraphs are stored before dropped ones, and a short panel cuts from the
            // end. With 15 added, 10 dropped and room for 20 rows, the list shows all 15 added, 5
            // dropped and "+5 more".
            for (const auto& [key, kind] : {std::pair{"added", Kind::Added}, std::pair{"removed", Kind::Removed}})
                for (const QJsonValue& v : risk.value(QLatin1String(key)).toArray()) {
                    // An entry without an opening sentence has nothing to show and is skipped, so
                    // the list can hold fewer rows than the counts above it say.
                    const QString lede = v.toObject().value(QLatin1String("lede")).toString();
                    if (!lede.isEmpty())
                        m_rows.append({kind, lede});
                }
            // Set even when no row was kept: it means that the section was compared, and
            // paintContent then draws the counts and a sentence in place of the list.
            m_hasData = true;
            m_statusText = QStringLiteral("LIVE");
        } else {
            m_reason = risk.value(QLatin1String("reason")).toString();
            m_statusText = QStringLiteral("SECTION NOT IN FILING");
        }
    } else {
        m_statusText = QStringLiteral("UPSTREAM ERROR");
    }
    markContentDirty();
}

// The follower is told whether a diff is on screen, so the status can depend on it. The rows
// themselves are kept, and a failed refresh doesn't empty the panel.
void FilingDiffWindow::onFetchFailed(const QString& reason) {
    m_statusText = m_follow->failureStatus(m_hasData, reason);
    markContentDirty();
}

void FilingDiffWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    const int W = rect.width();
    const int Hgt = rect.height();
    const QString sym = symbol();
    // The band, the counts and the paragraph rows are placed left to right once; an Arabic desk
    // reads them from the right (each mark before its paragraph, at the right edge).
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto place = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    p.fillRect(place(0, 0, W - 1, 31), kBgInput);
    QFont title = filing_diff_panel::styled(p.font(), 10, true);
    quorvane::setTracking(title, QFont::PercentageSpacing, 108);
    const QFont base = title; // every font keeps the title's letter spacing
    dense::titleWithStatus(p, side, filings::span(10, 0, W - 13, 31),
                           {sym.isEmpty() ? tr_("10-K DIFF") : tr_("10-K DIFF \u00b7 %1").arg(sym), title, kAccent,
                            trStatus(m_statusText), filing_diff_panel::styled(base, 9, false),
                            m_statusText == QLatin1String("LIVE") ? kLedLive : kTextMuted});

    // The first match wins. The reason is tested before the status because a missing section has
    // one status for every case, and only the reason tells which filing lacks it.
    if (!m_hasData) {
        QString note;
        if (sym.isEmpty())
            note = tr_("Select a symbol (links to the active chart group)");
        else if (m_reason == QLatin1String("section_not_in_prior_filing"))
            note = tr_("Risk factors are not in the %1 filing \u2014\nnothing to compare against").arg(m_priorPeriod);
        else if (m_reason == QLatin1String("section_not_in_current_filing"))
            note = tr_("Risk factors are not in the %1 filing \u2014\nsome filers incorporate them by reference")
                       .arg(m_currentPeriod);
        else if (!m_reason.isEmpty())
            note = tr_("Neither filing prints a risk-factors section \u2014\ncommonly incorporated by reference");
        else if (m_statusText == QLatin1String("EQUITY ONLY"))
            note = tr_("%1 is a futures contract \u2014 10-Ks are filed by companies").arg(sym);
        else if (m_statusText == QLatin1String("ONLY ONE 10-K FILED"))
            note = tr_("%1 has filed one 10-K \u2014 a year-over-year diff\nneeds two").arg(sym);
        else {
            // Loading, failures and the remaining statuses end here; where trProbe has no text for
            // one, the status itself is the note.
            const QString probe = trProbe(m_statusText);
            note = probe.isEmpty() ? m_statusText : probe;
        }
        p.setFont(filing_diff_panel::styled(base, 10, false));
        p.setPen(kTextMuted);
        p.drawText(filings::span(16, 32, W - 17, Hgt - 1), Qt::AlignCenter | Qt::TextWordWrap, note);
        return;
    }

    const QFont bold10 = filing_diff_panel::styled(base, 10, true);
    p.setFont(bold10);
    p.setPen(kTextMuted);
    p.drawText(place(12, 38, W - 13, 55), leading, filing_diff_panel::fiscalYears(m_priorPeriod, m_currentPeriod));
    const struct {
        QString text;
        QColor colour;
    } counts[] = {{research::countArg("%1 new", "%1 new", m_addedParagraphs), kLong},
                  {research::countArg("%1 dropped", "%1 dropped", m_removedParagraphs), kShort},
                  {research::countArg("%1 reworded", "%1 reworded", reworded()), kTextMuted},
                  {research::countArg("%1 unchanged", "%1 unchanged", m_unchangedParagraphs), kTextMuted}};
    int x = 12;
    const QFontMetrics fm(bold10);
    // On a narrow panel the line of counts is wider than the panel: a count that no longer fits
    // in what is left is set smaller or elided, never cut at the edge, and one with no room left
    // is not drawn.
    for (const auto& c : counts) {
        // A count needs at least 8 pixels before the right margin of 13. In a panel 300 wide, one
        // that would start at 279 or beyond is left out, with those after it.
        if (x >= W - 13 - 8)
            break;
        p.setPen(c.colour);
        dense::fittedCaption(p, place(x, 58, W - 13, 75), leading, c.text);
        // Advances by the full width of the text even if it was drawn smaller. In a panel 300
        // wide, a count of 95 pixels starting at 200 overflows, the next start is 313, and the
        // loop ends.
        x += fm.horizontalAdvance(c.text) + 18;
    }
    int Y = 78;
    if (m_suspectHighChurn) {
        p.setFont(filing_diff_panel::styled(base, 9, false));
        p.setPen(kAccent);
        p.drawText(place(12, 78, W - 13, 93), leading,
                   tr_("%1% of this section changed \u2014 the filer restructured it; read the split below with that "
                       "in mind")
                       .arg(research::countText(m_churnPct)));
        // The notice pushes the list down, and lineCapacity is given the new top. At a height of
        // 400 the list has 19 lines instead of 21.
        Y = 96;
    }
    // Rows are kept for added and dropped paragraphs alone, so a section that was only reworded
    // arrives here with its changes visible in the counts.
    if (m_rows.isEmpty()) {
        p.setFont(bold10);
        p.setPen(kTextMuted);
        p.drawText(place(12, Y + 10, W - 13, Y + 49),
                   side.align(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)),
                   tr_("No paragraphs added or dropped \u2014 the wording moved, the disclosures did not."));
        return;
    }
    const QFont rowFont = filing_diff_panel::styled(base, 9.5, false);
    p.setFont(rowFont);
    const int C = lineCapacity(Hgt, Y);
    // One line is always held back for the "+N more" text. With 21 lines, 20 rows are all shown,
    // while 25 rows give 20 and "+5 more"; with a single line only the "more" text is drawn.
    const int shown = std::min(int(m_rows.size()), C - 1);
    for (int i = 0; i < shown; ++i) {
        const int y = Y + 15 * i;
        const Row& r = m_rows.at(i);
        const bool added = r.kind == Kind::Added;
        p.setPen(added ? kLong : kShort);
        p.drawText(place(12, y, 25, y + 14), leading, added ? QStringLiteral("+") : QStringLiteral("\u2212"));
        p.setPen(added ? kTextPrimary : kTextMuted);
        // W - 38 is the width of the box from 26 to W - 13 with both edges counted, so a change to
        // either margin has to be made in the elision too.
        p.drawText(place(26, y, W - 13, y + 14), leading,
                   QFontMetrics(rowFont).elidedText(r.lede, Qt::ElideRight, W - 38));
    }
    if (shown < m_rows.size()) {
        const int y = Y + 15 * shown;
        p.setPen(kTextMuted);
        p.drawText(place(26, y, W - 13, y + 14), leading, trCountArg("+%1 more", "+%1 more", m_rows.size() - shown));
    }
}

} // namespace quorvane
