// See TraderLook.h.
#include "TraderLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "app/StartupServices.h"

namespace quorvane::testkit {

// The process's look is saved in the initialisers, before the body changes it. The style is kept
// by name, since QApplication deletes the old style object when another is set.
TraderLook::TraderLook()
    : m_style(QApplication::style()->name()), m_palette(QApplication::palette()), m_font(QApplication::font()),
      m_styleSheet(qApp->styleSheet()), m_direction(QGuiApplication::layoutDirection()) {
    applyApplicationFonts();
    m_polish = applyStartupLook(qApp);
}

TraderLook::~TraderLook() {
    // The guarded pointer is null if the polish object has already gone, and deleting null does
    // nothing.
    delete m_polish.data();
    qApp->setStyleSheet(m_styleSheet);
    // The style goes back before the palette, because a change of style can alter the
    // application's palette.
    QApplication::setStyle(QStyleFactory::create(m_style));
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
    QGuiApplication::setLayoutDirection(m_direction);
}

} // namespace quorvane::testkit
