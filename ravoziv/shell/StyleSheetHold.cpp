// See StyleSheetHold.h.
#include "shell/StyleSheetHold.h"

#include <QApplication>
#include <QPointer>

#include <utility>
#include <vector>

namespace quorvane {

namespace {

struct Waiting {
    QPointer<QObject> context;
    bool owned = false; // asked with a context, which may go before the hold ends
    std::function<void()> work;
};

struct HoldState {
    bool enabled = true;
    QString* sheet = nullptr; // the held sheet while a hold is on
    std::vector<Waiting> waiting;
};

HoldState& state() {
    static HoldState s;
    return s;
}

} // namespace

StyleSheetHold::StyleSheetHold() {
    HoldState& s = state();
    if (!qApp || !s.enabled || s.sheet)
        return;
    m_holds = true;
    m_sheet = qApp->styleSheet();
    s.sheet = &m_sheet;
    if (!m_sheet.isEmpty())
        qApp->setStyleSheet(QString());
}

StyleSheetHold::~StyleSheetHold() {
    if (!m_holds)
        return;
    HoldState& s = state();
    s.sheet = nullptr;
    if (qApp && !m_sheet.isEmpty())
        qApp->setStyleSheet(m_sheet);
    // What is run may ask again (and then runs at once): take the list first.
    std::vector<Waiting> waiting = std::exchange(s.waiting, {});
    for (Waiting& w : waiting)
        if (!w.owned || w.context)
            w.work();
}

bool StyleSheetHold::holding() { return state().sheet != nullptr; }

QString StyleSheetHold::applicationSheet() {
    if (const QString* held = state().sheet)
        return *held;
    return qApp ? qApp->styleSheet() : QString();
}

void StyleSheetHold::setApplicationSheet(const QString& sheet) {
    if (QString* held = state().sheet) {
        *held = sheet;
        return;
    }
    if (qApp && sheet != qApp->styleSheet())
        qApp->setStyleSheet(sheet);
}

void StyleSheetHold::whenStyled(QObject* context, std::function<void()> work) {
    if (!work)
        return;
    if (!holding()) {
        work();
        return;
    }
    state().waiting.push_back({QPointer<QObject>(context), context != nullptr, std::move(work)});
}

void StyleSheetHold::setHoldingWhileBuilding(bool on) { state().enabled = on; }

} // namespace quorvane
