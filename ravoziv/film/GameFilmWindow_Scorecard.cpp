// The drill scorecard that floats over the film window: one row per attempt from the
// attempt's closed SIM trips in the journal (and the re-traded journal trade above them), with
// the compliance grade and the rule ledger of the current attempt.
#include "film/GameFilmWindow.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QTextDocumentFragment>

#include <cmath>
#include <limits>

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "film/FilmKit.h"
#include "journal/TradeStore.h"

namespace quorvane {

namespace {

// The sign goes in front of the dollar and the digits come from the absolute value, so -12.5 gives
// "-$12.50" and not "$-12.50". A negative zero is not below zero, so it prints without a minus.
QString scoreMoney(double v) {
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + numtext::number(std::fabs(v), 'f', 2);
}

// The half-cent band keeps an amount that rounds to 0.00 grey: 0.004 is grey, 0.006 blue. R values
// pass through the same band.
const char* signColour(double v) { return v > 0.005 ? film::kBlue : (v < -0.005 ? film::kRed : film::kGrey); }

} // namespace

// Rebuilds the whole card from the journal on each call and keeps nothing from the last one. Row 0
// holds the headers, row 1 the reference trade if there is one, and the attempts follow, so
// attempt 2 sits in row 2 or, below a reference, in row 3. tagClosedTrip calls this after a trip
// closes while the card is showing.
void GameFilmWindow::refreshScorecard() {
    if (!m_scorecardFrame || !m_scorecardGrid)
        return;
    // A blind drill's card names no day: the date would tell the trader what came next.
    if (m_blind)
        m_scorecardTitle->setText(m_hasReference ? tr_("RE-TRADE SCORECARD · %1").arg(m_symbol)
                                                 : tr_("DRILL SCORECARD · %1").arg(m_symbol));
    else {
        const QString day =
            displayDateTime(QDateTime::fromMSecsSinceEpoch(m_fromMs)).toString(QStringLiteral("yyyy-MM-dd"));
        m_scorecardTitle->setText(m_hasReference ? tr_("RE-TRADE SCORECARD · %1 · %2").arg(m_symbol, day)
                                                 : tr_("DRILL SCORECARD · %1 · %2").arg(m_symbol, day));
    }
    // takeAt only detaches an item from the layout; the label and its layout item are separate
    // objects and both have to be deleted here, or old rows would stay on the card under the new
    // ones.
    while (QLayoutItem* item = m_scorecardGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* host = m_scorecardGrid->parentWidget();
    // Returns the label so that a caller can hang a tooltip on it. The host owns the label until
    // the next refresh deletes it.
    const auto cell = [&](int row, int column, const QString& text, const char* colour, bool bold) {
        auto* label = new QLabel(text, host);
        label->setStyleSheet(QStringLiteral("color:%1; font-size:9px;%2")
                                 .arg(QLatin1String(colour), bold ? QStringLiteral(" font-weight:700;") : QString()));
        m_scorecardGrid->addWidget(label, row, column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
        return label;
    };
    const QString none = QStringLiteral("—");
    const QStringList headers = {
        tr_("ATT"),   tr_("TRADES"),
        tr_("FILLS"), m_hasReference ? tr_("GROSS") : tr_("NET P&L"),
        QStringLiteral("ΣR"),    tr_("MAX DD"),
        tr_("COMPLY")};
    for (int c = 0; c < headers.size(); ++c)
        cell(0, c, headers.at(c), film::kGrey, true);
    int row = 1;
    if (m_hasReference) {
        const RoundTripTrade& t = m_referenceTrade;
        // This masks the two dollar cells of the reference row; its R cell is still written.
        const bool hidden = hideTradeModeLabels();
        cell(row, 0, tr_("ORIG"), film::kGrey, true);
        cell(row, 1, QStringLiteral("1"), film::kGrey, false);
        cell(row, 2, QString::number(t.entryFills.size() + t.exitFills.size()), film::kGrey, false);
        cell(row, 3, hidden ? QStringLiteral("––") : scoreMoney(t.grossPnl), signColour(t.grossPnl), false);
        // A missing, infinite or zero risk shows a dash, since there is nothing to divide by. A
        // gross of 150 on a risk of 100 reads as 1.5 R.
        if (std::isfinite(t.initialRisk) && t.initialRisk > 0) {
            const double r = t.grossPnl / t.initialRisk;
            cell(row, 4, numtext::rMultiple(r, 2), signColour(r), false);
        } else {
            cell(row, 4, none, film::kGrey, false);
        }
        // With a single trade the drawdown is the loss itself: a gross of -80 gives -80 in red,
        // while a gross of 120 is clamped to zero and stays grey.
        const double dd = -std::max(-t.grossPnl, 0.0);
        cell(row, 5, hidden ? QStringLiteral("––") : scoreMoney(dd), -dd > 0.005 ? film::kRed : film::kGrey, false);
        cell(row, 6, none, film::kGrey, false)
            ->setToolTip(tr_("The original trade is the reference, not an attempt — the drill grades "
                             "attempts."));
        ++row;
    }
    // The row advances in the loop header, so the early continue for an untagged attempt still
    // moves on to the next line.
    for (int i = 0; i < m_attemptTagIds.size(); ++i, ++row) {
        const int n = i + 1;
        const bool current = n == m_attempt;
        cell(row, 0, QStringLiteral("#%1").arg(n), current ? film::kOrange : film::kGrey, current);
        // ensureAttemptTag pads the list with 0 for earlier attempts that never booked a fill, and
        // stores 0 when no tag could be made. Such a row keeps its number but is not looked up or
        // graded.
        if (m_attemptTagIds.at(i) <= 0) {
            for (int c = 1; c < headers.size(); ++c)
                cell(row, c, none, film::kGrey, false);
            continue;
        }
        // Trips, totals and drawdown are all read through this one filter, so the columns of a row
        // describe the same closed trips.
        const TradeFilter filter = attemptFilter(n);
        const QList<RoundTripTrade> trips = m_store.trades(filter);
        const TradeStats stats = m_store.stats(filter);
        if (trips.isEmpty()) {
            // Stops before column 6, because the compliance cell is written below whether or not
            // there are trips.
            for (int c = 1; c < 6; ++c)
                cell(row, c, none, film::kGrey, false);
        } else {
            int fills = 0;
            for (const RoundTripTrade& t : trips)
                fills += int(t.entryFills.size() + t.exitFills.size());
            cell(row, 1, QString::number(trips.size()), film::kGrey, false);
            cell(row, 2, QString::number(fills), film::kGrey, false);
            cell(row, 3, scoreMoney(stats.net), signColour(stats.net), current);
            // Without a trip that has an R, the sum would be a zero that looks like break-even, so
            // a dash is shown.
            if (stats.countR > 0)
                cell(row, 4, numtext::rMultiple(stats.sumR, 2), signColour(stats.sumR), false);
            else
                cell(row, 4, none, film::kGrey, false);
            const double dd = m_store.analyticsStats(filter).maxDrawdown;
            cell(row, 5, scoreMoney(-dd), dd > 0.005 ? film::kRed : film::kGrey, false);
        }
        const ComplianceGrade grade = gradeAttempt(n);
        // Rules that could not be evaluated stay out of the denominator. Four passed, one failed
        // and two not evaluable read "4/5 ·2?" in red; with no readable rule the cell stays a grey
        // dash.
        const int readable = grade.passed + grade.failed;
        QString comply = none;
        const char* colour = film::kGrey;
        if (readable > 0) {
            comply = QStringLiteral("%1/%2").arg(grade.passed).arg(readable);
            colour = grade.failed > 0 ? film::kRed : film::kBlue;
            if (grade.notEvaluable > 0)
                comply += QStringLiteral(" ·%1?").arg(grade.notEvaluable);
        }
        QString tip;
        if (grade.rules.isEmpty()) {
            tip = tr_("No closed trip on this attempt — nothing to grade.");
        } else {
            // "passed" agrees with the rules that passed, "readable rules" with all of them.
            tip = trCount("Attempt %1 — %2 passed %3, %4:\n", "Attempt %1 — %2 passed %3, %4:\n", grade.passed)
                      .arg(n)
                      .arg(grade.passed)
                      .arg(trCountArg("of %1 readable rule", "of %1 readable rules", readable),
                           trCountArg("%1 not evaluable", "%1 not evaluable", grade.notEvaluable));
            for (const ComplianceRule& r : grade.rules) {
                const QString word = r.verdict == ComplianceRule::Verdict::Pass   ? tr_("PASS")
                                     : r.verdict == ComplianceRule::Verdict::Miss ? tr_("MISS")
                                                                                  : QStringLiteral("?");
                // The three texts go in through one arg call, so a percent sequence inside a
                // rule's name or detail is not taken for a placeholder. A setup condition's name
                // is shown as it stands; other rule names are translated.
                tip += QStringLiteral("\n%1  %2 — %3").arg(word, r.setupCondition ? r.name : tr_(r.name), r.detail);
            }
        }
        // Converting to rich text escapes characters such as < in a rule's name and keeps the line
        // breaks and double spaces.
        cell(row, 6, comply, colour, current)->setToolTip(Qt::convertFromPlainText(tip, Qt::WhiteSpacePre));
    }
    // The ledger follows the current attempt even if it has no row yet. Placing comes last because
    // the frame's size depends on both the grid and the ledger.
    rebuildRuleLedger(gradeAttempt(m_attempt));
    placeScorecard();
}

// A hidden child takes no room in a layout, so fresh labels are shown before measuring. This shows
// every hidden descendant of the frame; none can count on staying hidden through a refresh.
void GameFilmWindow::placeScorecard() {
    // Cells and ledger lines made since the last layout pass are measured before the frame is
    // sized to them.
    for (QWidget* cell : m_scorecardFrame->findChildren<QWidget*>())
        if (cell->isHidden() && cell != m_scorecardFrame)
            cell->show();
    // Inner layouts are activated before the frame's own, so that adjustSize works from current
    // size hints.
    m_ruleLedger->layout()->activate();
    m_scorecardGrid->activate();
    m_scorecardFrame->layout()->activate();
    m_scorecardFrame->adjustSize();
    // Keeps a 14 pixel margin on the right: a window of 800 and a card of 300 put x at 486. When
    // the room is under 15, or negative, the card starts at the left edge instead.
    const int room = width() - m_scorecardFrame->width();
    const int x = room < 15 ? 0 : room - 14;
    const int y = m_simBanner && !m_simBanner->isHidden() ? m_simBanner->geometry().bottom() + 8 : 36;
    m_scorecardFrame->move(x, y);
    m_scorecardFrame->raise();
}

// Rows and columns count as in refreshScorecard, headers included. A position without a label
// gives an empty string.
QString GameFilmWindow::scorecardCellForTest(int row, int column) const {
    if (!m_scorecardGrid)
        return QString();
    QLayoutItem* item = m_scorecardGrid->itemAtPosition(row, column);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

} // namespace quorvane
