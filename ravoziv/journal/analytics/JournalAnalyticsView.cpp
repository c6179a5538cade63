// See JournalAnalyticsView.h.
#include "journal/analytics/JournalAnalyticsView.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"

#include <QPainter>

namespace quorvane {

namespace {

const char* const kBoards[7] = {"ANALYTICS",     "BY PLAYBOOK SETUP", "LEVELS SCORECARD", "EXIT EFFICIENCY",
                                "DEALER REGIME", "FILL QUALITY",      "HELD TO PLAN"};

void paintNotBuilt(QWidget* w, const QString& title, const QString& status) {
    QPainter p(w);
    p.fillRect(w->rect(), kBg);
    const int top = dense::panelHeader(p, w->width(), title, status, kTextMuted);
    dense::honestEmpty(p, w->rect().adjusted(0, top, 0, 0), QStringLiteral("not built yet"));
}

} // namespace

JournalAnalyticsView::JournalAnalyticsView(QWidget* parent) : QWidget(parent) { setMinimumHeight(200); }

void JournalAnalyticsView::setFilter(const TradeFilter& filter, const QString& scopeLabel) {
    filter_ = filter;
    scope_ = scopeLabel;
    update();
}

void JournalAnalyticsView::setBoardMode(int board) {
    const int b = board >= 0 && board <= 6 ? board : 0;
    if (b == board_)
        return;
    board_ = b;
    update();
}

void JournalAnalyticsView::paintEvent(QPaintEvent*) {
    paintNotBuilt(this, QString::fromLatin1(kBoards[board_]), scope_);
}

JournalDebriefView::JournalDebriefView(QWidget* parent) : QWidget(parent), day_(QDate::currentDate()) {
    setMinimumHeight(200);
}

void JournalDebriefView::setFilter(const TradeFilter& filter) {
    filter_ = filter;
    update();
}

void JournalDebriefView::setDay(const QDate& day) {
    if (!day.isValid() || day == day_)
        return;
    day_ = day;
    emit dayChanged(day_);
    update();
}

void JournalDebriefView::refresh() { update(); }

void JournalDebriefView::paintEvent(QPaintEvent*) {
    paintNotBuilt(this, QStringLiteral("SESSION DEBRIEF"), uiDate(day_, QStringLiteral("ddd MMM d, yyyy")).toUpper());
}

} // namespace quorvane
