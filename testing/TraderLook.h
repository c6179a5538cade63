// The terminal's start-up look for the windows of one test: the faces, style, palette, style sheet
// and widget polish the entry gives every window, so a test of what a trader sees (the desk's
// tabs, a picture of the desk) draws it as the trader's screen shows it. The test process's own
// look is put back when the scope ends, for the tests after it.
#pragma once

#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QString>

namespace quorvane::testkit {

class TraderLook {
public:
    TraderLook();
    ~TraderLook();
    TraderLook(const TraderLook&) = delete;
    TraderLook& operator=(const TraderLook&) = delete;

private:
    QString m_style;
    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
    Qt::LayoutDirection m_direction;
    QPointer<QObject> m_polish;
};

} // namespace quorvane::testkit
