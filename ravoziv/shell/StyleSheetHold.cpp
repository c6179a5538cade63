// See StyleSheetHold.h.
#include "shell/StyleSheetHold.h"

#include <QApplication>

namespace quorvane {

namespace {

struct HoldState {
    bool enabled = true;
    QString* sheet = nullptr; // the held sheet while a hold is on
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
    state().sheet = nullptr;
    if (qApp && !m_sheet.isEmpty())
        qApp->setStyleSheet(m_sheet);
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

void StyleSheetHold::setHoldingWhileBuilding(bool on) { state().enabled = on; }

} // namespace quorvane
