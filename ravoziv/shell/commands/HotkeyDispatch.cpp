// Key presses to commands; see HotkeyDispatch.h.
#include "shell/commands/HotkeyDispatch.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>

#include "shell/MainShellWindow.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/KeyboardBindings.h"

namespace quorvane {

namespace {
constexpr char kHdName[] = "hotkeyDispatch";

bool hdTextFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                     qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
                     qobject_cast<QComboBox*>(focus));
}

// A plain key (Shift at most) is the kind a panel uses for its own work; a chord with Ctrl, Alt
// or Meta stays the application's.
bool hdSingleKey(Qt::KeyboardModifiers mods) {
    return !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The focused widget claims a key the way Qt lets any widget claim one from the shortcuts: by
// accepting the shortcut-override event for it. A panel that does wins over the hotkey table.
bool hdFocusClaims(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QKeyEvent ask(QEvent::ShortcutOverride, event->key(), event->modifiers(), event->nativeScanCode(),
                  event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                  event->count());
    ask.ignore();
    QCoreApplication::sendEvent(focus, &ask);
    return ask.isAccepted();
}

bool hdModifierOnly(int key) {
    return key == 0 || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown;
}
} // namespace

HotkeyDispatch::HotkeyDispatch(MainShellWindow& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kHdName));
    qApp->installEventFilter(this);
}

HotkeyDispatch::~HotkeyDispatch() {
    if (qApp)
        qApp->removeEventFilter(this);
}

HotkeyDispatch* HotkeyDispatch::of(const MainShellWindow& window) {
    return window.findChild<HotkeyDispatch*>(QLatin1String(kHdName), Qt::FindDirectChildrenOnly);
}

QString HotkeyDispatch::commandFor(QKeyEvent* event) const {
    KeyboardBindings* bindings = m_window.keyboardBindings();
    if (!bindings || bindings->hotkeyMap().isEmpty() || QApplication::activeModalWidget() || hdTextFocus())
        return QString();
    if (hdModifierOnly(event->key()) || event->isAutoRepeat())
        return QString();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const auto lookup = [&](Qt::KeyboardModifiers m) {
        return bindings->commandForKey(
            QKeySequence(QKeyCombination(m, Qt::Key(event->key()))).toString(QKeySequence::PortableText));
    };
    QString id = lookup(mods);
    if (id.isEmpty() && (mods & Qt::KeypadModifier))
        id = lookup(mods & ~Qt::KeypadModifier);
    if (id.isEmpty())
        return QString();
    if (hdSingleKey(mods) && hdFocusClaims(event))
        return QString();
    // Ladder keys are plain letters and digits: they trade only where the trader is looking.
    if (id.startsWith(QLatin1String("trade.dom.")) && (!ladderInFocusChain() || QApplication::activePopupWidget()))
        return QString();
    return id;
}

bool HotkeyDispatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString id = commandFor(key);
    if (id.isEmpty())
        return false;
    const QString keyText = QKeySequence(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())))
                                .toString(QKeySequence::NativeText);
    if (QStatusBar* bar = m_window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(QStringLiteral("⌨  %1  →  %2").arg(keyText, id), 1500);
    CommandRegistry::instance().exec(id);
    return true;
}

} // namespace quorvane
