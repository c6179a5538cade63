// Did I trade my plan: the setup the trader declares from a saved playbook (SETUP), the
// journal trade a re-trade drill replays, each attempt's grade (DrillGrader's) and the rule
// ledger that shows it.
#include "film/GameFilmWindow.h"

#include <QDateTime>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DisplayClock.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "film/DrillGrader.h"
#include "film/FilmKit.h"
#include "journal/TradeStore.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"

namespace quorvane {

namespace {

// Keeps the setup a trader has declared for a drill, the journal trade being re-traded, and the
// ledger of rule verdicts for an attempt. The declare dialog turns two picks into a playbook id
// and a node id, and declareSetup() checks them against the saved playbook before storing them in
// m_declaredSetup. Grading is left to m_grader: gradeAttempt() hands it the trades filed under one
// attempt, and rebuildRuleLedger() turns a grade into rows of text. Apart from the ledger and the
// chip, which just draw, and the rule lookup, these steps do nothing outside Drill mode.
constexpr int kLedgerRules = 7;

} // namespace

// The old reference is dropped before any check, so a call that returns false leaves the window
// with no reference trade. Id 0 is therefore a way to clear it. A trade whose closeMs is below 1
// counts as still open and is refused.
bool GameFilmWindow::setReferenceTrade(qint64 tradeId) {
    m_hasReference = false;
    m_referenceTrade = RoundTripTrade();
    if (tradeId == 0 || m_mode != Mode::Drill)
        return false;
    RoundTripTrade t;
    if (!m_store.trade(tradeId, &t) || t.closeMs < 1)
        return false;
    m_referenceTrade = t;
    m_hasReference = true;
    // The re-traded trade's fills are the lane; the trader's saved preference is left alone.
    m_myTapeOn = true;
    if (m_myTapeChip) {
        // setChecked() would emit the chip's toggle signals; blocking them changes how the chip
        // looks without running whatever is connected to it.
        m_myTapeChip->blockSignals(true);
        m_myTapeChip->setChecked(true);
        m_myTapeChip->blockSignals(false);
    }
    if (m_scorecardLegend)
        m_scorecardLegend->setText(QStringLiteral(
            "closed trades only · ΣR over bracketed trades · — = no data\nCOMPLY = rules passed / rules I could read "
            "· ? = not evaluable from what a drill records — never counted as a pass\nORIG = the trade as I took it "
            "· GROSS on every row: drill fills carry no fees"));
    return true;
}

// A negative playbook id or a node id of 0 or less clears the declaration and counts as success,
// so (-1, 0) returns true. Otherwise the playbook is loaded again and the node looked up in it; if
// either step fails, the earlier declaration stays as it was. The label and colour are copied,
// since the model lives just for this call.
bool GameFilmWindow::declareSetup(qint64 playbookId, int nodeId) {
    if (m_mode != Mode::Drill)
        return false;
    if (playbookId < 0 || nodeId <= 0) {
        m_declaredSetup = SetupDecl();
        updateSetupChip();
        return true;
    }
    QString name;
    PlaybookModel model;
    if (!DrillGrader::loadPlaybook(playbookId, &m_store.database(), &name, &model))
        return false;
    const PlaybookNode* node = model.node(nodeId);
    if (!node)
        return false;
    m_declaredSetup = {playbookId, nodeId, node->label.trimmed(), node->color};
    // Rules the grader already holds for this node are dropped, so the next grade does not rest on
    // an earlier reading of them.
    m_grader.forgetRules(playbookId, nodeId);
    updateSetupChip();
    return true;
}

void GameFilmWindow::onDeclareSetupClicked() {
    if (m_mode != Mode::Drill)
        return;
    m_grader.forgetPlaybooks();
    JournalDb* journal = &m_store.database();
    const QList<PlaybookSnapshot> books = PlaybookStore::snapshots(journal);
    if (books.isEmpty()) {
        prompt::alert(this, tr_("Declare Setup"),
                      tr_("No playbook saved yet. Draw your setups in Journal ▸ Playbook and save one — "
                          "then a drill grades against your own rules instead of P&L alone."));
        return;
    }
    QStringList entries;
    // Entries run in the same order as books, because the picked text is turned back into a
    // position with indexOf(). The leading id keeps two playbooks with the same name and time
    // apart.
    for (const PlaybookSnapshot& b : books)
        entries << QStringLiteral("#%1  %2  ·  %3")
                       .arg(b.id)
                       .arg(b.name, displayDateTime(QDateTime::fromMSecsSinceEpoch(b.updatedMs))
                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    bool ok = false;
    const QString picked =
        prompt::getItem(this, tr_("Declare Setup — Playbook"), tr_("Which playbook?"), entries, 0, false, &ok);
    if (!ok)
        return;
    const qsizetype index = entries.indexOf(picked);
    if (index < 0)
        return;
    const PlaybookSnapshot& book = books.at(index);
    QString name;
    PlaybookModel model;
    if (!DrillGrader::loadPlaybook(book.id, journal, &name, &model)) {
        prompt::alert(this, tr_("Declare Setup"), tr_("That playbook could not be read."));
        return;
    }
    // setups and nodeIds grow in step, with entry 0 meaning no setup. Usable nodes 4 and 9 give
    // nodeIds {0, 4, 9}, so the third entry picked declares node 9. A size of 1 after the loop
    // means that the playbook offered no named Decision or Outcome node.
    QStringList setups{QStringLiteral("— none (clear the declaration) —")};
    QList<int> nodeIds{0};
    for (const PlaybookNode& n : std::as_const(model.nodes)) {
        if ((n.kind != PlaybookNode::Decision && n.kind != PlaybookNode::Outcome) || n.label.trimmed().isEmpty())
            continue;
        setups << QStringLiteral("#%1  %2  ·  %3")
                      .arg(n.id)
                      .arg(n.kind == PlaybookNode::Decision ? QStringLiteral("DECISION") : QStringLiteral("OUTCOME"),
                           n.label.trimmed());
        nodeIds << n.id;
    }
    if (setups.size() == 1) {
        prompt::alert(this, tr_("Declare Setup"),
                      tr_("That playbook has no named setup node yet — add a Decision or Outcome node to "
                          "it first."));
        return;
    }
    const QString setup = prompt::getItem(this, tr_("Declare Setup — %1").arg(name), tr_("Which setup am I hunting?"),
                                          setups, 0, false, &ok);
    if (!ok)
        return;
    const qsizetype chosen = setups.indexOf(setup);
    if (chosen < 0)
        return;
    // Node id 0 is the clearing entry, and it is passed on with playbook -1 so that declareSetup()
    // takes its clearing branch.
    declareSetup(nodeIds.at(chosen) == 0 ? -1 : book.id, nodeIds.at(chosen));
    if (m_scorecardFrame && !m_scorecardFrame->isHidden())
        refreshScorecard();
}

void GameFilmWindow::updateSetupChip() {
    if (!m_setupChip)
        return;
    if (!m_declaredSetup.named()) {
        m_setupChip->setText(tr_("SETUP"));
        return;
    }
    QString label = m_declaredSetup.label;
    // A label of 18 characters is shown whole; one of 25 becomes its first 17 plus the ellipsis,
    // again 18 in all.
    if (label.size() > 18)
        label = label.left(17) + QStringLiteral("…");
    showLocaleText(m_setupChip, LocaleText([a0 = label] { return tr_("SETUP · %1").arg(a0); }));
}

// Attempts count from 1 while m_attemptTagIds counts from 0, so with three tags attempts 1 to 3
// can be graded and 4 gives an empty grade. An attempt whose tag id is 0 or less is also left
// ungraded.
GameFilmWindow::ComplianceGrade GameFilmWindow::gradeAttempt(int attempt) {
    if (attempt <= 0 || m_mode != Mode::Drill || attempt > m_attemptTagIds.size() ||
        m_attemptTagIds.at(attempt - 1) <= 0)
        return ComplianceGrade();
    return m_grader.grade(m_store.trades(attemptFilter(attempt)));
}

QStringList GameFilmWindow::playbookRulesFor(qint64 playbookId, int nodeId) {
    return m_grader.rulesFor(playbookId, nodeId);
}

void GameFilmWindow::rebuildRuleLedger(const ComplianceGrade& grade) {
    if (!m_ruleLedger)
        return;
    auto* column = qobject_cast<QVBoxLayout*>(m_ruleLedger->layout());
    // takeAt() hands the item over to the caller and does not delete its widget, so both are
    // deleted here, the widget first because it is reached through the item.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Plain text keeps a playbook label or rule detail from being read as markup.
    const auto line = [&](const QString& text, const char* colour, bool bold) {
        auto* label = new QLabel(text, m_ruleLedger);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color:%1; font-size:8px;%2")
                                 .arg(QLatin1String(colour), bold ? QStringLiteral(" font-weight:700;") : QString()));
        column->addWidget(label);
        label->show();
    };
    line(tr_("COMPLIANCE · ATTEMPT %1").arg(m_attempt), film::kOrange, true);
    if (grade.rules.isEmpty()) {
        line(grade.trips > 0 ? tr_("no rules could be read for this attempt")
                             : tr_("no closed trip yet — nothing to grade"),
             film::kGrey, false);
        return;
    }
    // Nine rules give seven rows and then "+2 more". A verdict that is neither Pass nor Miss is
    // drawn as a grey question mark, so an unread rule never looks kept or broken. Setup
    // conditions keep their own wording; other rule names go through translation.
    for (int i = 0; i < grade.rules.size() && i < kLedgerRules; ++i) {
        const ComplianceRule& r = grade.rules.at(i);
        const bool pass = r.verdict == ComplianceRule::Verdict::Pass;
        const bool miss = r.verdict == ComplianceRule::Verdict::Miss;
        line(QStringLiteral("%1  %2 — %3")
                 .arg(pass   ? tr_("PASS")
                      : miss ? tr_("MISS")
                             : QStringLiteral("   ?"),
                      r.setupCondition ? r.name : tr_(r.name), r.detail),
             pass   ? film::kBlue
             : miss ? film::kRed
                    : film::kGrey,
             false);
    }
    if (grade.rules.size() > kLedgerRules)
        line(QStringLiteral("+%1 more — hover COMPLY").arg(grade.rules.size() - kLedgerRules), film::kGrey, false);
}

} // namespace quorvane
