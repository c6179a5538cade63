// Menus and dialogs built by code that does not retranslate itself are re-expressed on
// every show; menu actions whose owner translates them are left alone.
#include "core/PopupMenuTranslator.h"

#include "core/Translation.h"
#include "core/WidgetRetranslation.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QScreen>

namespace quorvane {

namespace {

QString stripMenuMnemonics(const QString& label) {
    QString out;
    out.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&')) {
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += label[i];
    }
    return out;
}

void relocaliseMenu(QMenu* menu) {
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator() || action->property("i18nEnglish").isValid() ||
            action->property("i18nDynamic").toBool())
            continue;
        const QString full = action->text();
        const qsizetype tab = full.indexOf(QLatin1Char('\t'));
        const QString label = tab < 0 ? full : full.left(tab);
        const QString suffix = tab < 0 ? QString() : full.mid(tab);
        const QString stripped = label.contains(QLatin1Char('&')) ? stripMenuMnemonics(label) : label;
        const QString expressed = i18n_detail::relocalised(stripped);
        if (!expressed.isEmpty() && expressed != stripped) {
            QString shown = expressed;
            shown.replace(QLatin1Char('&'), QLatin1String("&&"));
            action->setText(shown + suffix);
        }
        const QString tip = action->toolTip();
        if (!tip.isEmpty() && tip != stripped && tip != full) {
            const QString tipExpressed = i18n_detail::relocalised(tip);
            if (!tipExpressed.isEmpty())
                action->setToolTip(tipExpressed);
        }
    }
}

// The dialog was sized for its English texts before it was shown; a longer translation set now
// would be cut at its edge (a dialog with a minimum width of its own is not widened by its
// layout). It grows to the least its translated rows need, never shrinks, and stays on its screen.
void growToFit(QDialog* dialog) {
    if (!dialog->layout() || dialog->isMaximized() || dialog->isFullScreen())
        return;
    dialog->layout()->activate();
    QSize want = dialog->size().expandedTo(dialog->layout()->totalMinimumSize());
    want = want.boundedTo(dialog->maximumSize());
    if (const QScreen* screen = dialog->screen())
        want = want.boundedTo(screen->availableGeometry().size());
    if (want != dialog->size())
        dialog->resize(want);
}

} // namespace

PopupMenuTranslator::PopupMenuTranslator(QObject* watched) : QObject(watched) {}

PopupMenuTranslator::~PopupMenuTranslator() = default;

bool PopupMenuTranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        relocaliseMenu(menu);
    } else if (auto* dialog = qobject_cast<QDialog*>(watched)) {
        if (currentLocale() != QLatin1String("en")) {
            relocaliseWidget(dialog);
            const auto children = dialog->findChildren<QWidget*>();
            for (QWidget* child : children)
                relocaliseWidget(child);
            growToFit(dialog);
        }
    }
    return false;
}

} // namespace quorvane
