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
#include <QtGui/private/qkeymapper_p.h>

#include "shell/ShellHost.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/KeyboardBindings.h"

namespace quorvane {

namespace {
constexpr char kHdName[] = "hotkeyDispatch";
constexpr char kQuitCommand[] = "file.quit";

bool hdTextFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                     qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
                     qobject_cast<QComboBox*>(focus));
}

bool hdInFocusChain(const QByteArray& className) {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->inherits(className.constData()))
            return true;
    return false;
}

bool hdModifierOnly(int key) {
    return key == 0 || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown;
}

// The key as pressed names the character it typed: Ctrl+Shift+1 arrives as Ctrl+Shift+! on a US
// keyboard and as Ctrl+Shift+" on a German one, and a key of a Cyrillic layout as its Cyrillic
// letter. The platform's key mapper also names the same key by its unshifted and Latin-layout
// faces, which is how the trader wrote the binding; the key as pressed is tried first.
QStringList hdBoundCommands(const KeyboardBindings& bindings, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    QStringList tried;
    const auto lookup = [&](QKeyCombination combination) {
        const QString text = QKeySequence(combination).toString(QKeySequence::PortableText);
        if (text.isEmpty() || tried.contains(text))
            return QStringList();
        tried.append(text);
        return bindings.commandsForKey(text);
    };
    QStringList ids = lookup(QKeyCombination(mods, Qt::Key(event->key())));
    if (ids.isEmpty() && (mods & Qt::KeypadModifier))
        ids = lookup(QKeyCombination(mods & ~Qt::KeypadModifier, Qt::Key(event->key())));
    if (!ids.isEmpty())
        return ids;
    for (const int combined : QKeyMapper::possibleKeys(event)) {
        const QKeyCombination face = QKeyCombination::fromCombined(combined);
        if (face.key() == Qt::Key_unknown || hdModifierOnly(face.key()))
            continue;
        ids = lookup(face);
        if (ids.isEmpty() && (face.keyboardModifiers() & Qt::KeypadModifier))
            ids = lookup(QKeyCombination(face.keyboardModifiers() & ~Qt::KeypadModifier, face.key()));
        if (!ids.isEmpty())
            return ids;
    }
    return ids;
}
} // namespace

HotkeyDispatch::HotkeyDispatch(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kHdName));
    qApp->installEventFilter(this);
}

HotkeyDispatch::~HotkeyDispatch() {
    if (qApp)
        qApp->removeEventFilter(this);
}

HotkeyDispatch* HotkeyDispatch::of(const ShellHost& window) {
    return window.findChild<HotkeyDispatch*>(QLatin1String(kHdName), Qt::FindDirectChildrenOnly);
}

QString HotkeyDispatch::commandFor(QKeyEvent* event) const {
    KeyboardBindings* bindings = m_window.keyboardBindings();
    if (!bindings || bindings->hotkeyMap().isEmpty())
        return QString();
    if (hdModifierOnly(event->key()) || event->isAutoRepeat())
        return QString();
    const bool modal = QApplication::activeModalWidget() != nullptr;
    if (!modal && hdTextFocus())
        return QString();
    const QStringList ids = hdBoundCommands(*bindings, event);
    // A modal dialog keeps every key but Quit: the trader can always leave the terminal.
    if (modal)
        return ids.contains(QLatin1String(kQuitCommand)) ? QString::fromLatin1(kQuitCommand) : QString();
    const ActionTargets* targets = ActionTargets::find(m_window.core());
    for (const QString& id : ids) {
        // Ladder keys are plain letters and digits: they trade only where the trader is looking.
        if (id.startsWith(QLatin1String("trade.dom."))) {
            if (ladderInFocusChain() && !QApplication::activePopupWidget())
                return id;
            continue;
        }
        // A panel's key acts on that panel only, so it runs only while one is in the focus chain.
        const QByteArray panel = targets && targets->panelActions.contains(id)
                                     ? targets->panelActions.value(id).className
                                     : ActionTargets::panelClassFor(id);
        if (panel.isEmpty() || hdInFocusChain(panel))
            return id;
    }
    return QString();
}

bool HotkeyDispatch::eventFilter(QObject* watched, QEvent* event) {
    // A key press travels from the focused widget up to its window and stops at the first widget
    // that takes it; it is seen here at every stop. Only at the window, the last stop, has every
    // widget on the way (a panel's own keys, a painted filter, a table's search) let it go.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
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
