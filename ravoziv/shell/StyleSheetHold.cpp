// See StyleSheetHold.h.
#include "shell/StyleSheetHold.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace quorvane {

namespace {

struct HoldState {
    bool enabled = true;
    QString* sheet = nullptr; // the held sheet while a hold is on
    // Qt keeps the sheet's per-widget rule caches in one object that lives as long as any
    // sheet style does, and a widget is tied to that object's clean-up once, when the sheet
    // first styles it. Taking the application's sheet off when no widget has a sheet of its own
    // ends that object; the next one never learns of the widgets already styled, and a widget
    // that dies later stays in its caches, so the next change of the application's sheet reads
    // the dead widget. A widget of the hold's own, with a sheet of its own, keeps the caches
    // alive while the sheet is off.
    std::unique_ptr<QWidget> keepCaches;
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
    if (m_sheet.isEmpty())
        return;
    s.keepCaches = std::make_unique<QWidget>();
    s.keepCaches->setStyleSheet(QStringLiteral("QWidget {}"));
    qApp->setStyleSheet(QString());
}

StyleSheetHold::~StyleSheetHold() {
    if (!m_holds)
        return;
    HoldState& s = state();
    s.sheet = nullptr;
    if (qApp && !m_sheet.isEmpty())
        qApp->setStyleSheet(m_sheet);
    s.keepCaches.reset();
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
