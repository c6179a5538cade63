// Recolouring of inline sheets from the authored text kept on each widget.
#include "core/InlineStyleSheets.h"

#include <QVariant>
#include <QWidget>

#include "core/Theme.h"

namespace quorvane {

void retintInlineStyleSheet(QWidget* widget) {
    if (!widget)
        return;
    QString authored;
    const QVariant stored = widget->property(kAuthoredQssProp);
    // Validity decides, not emptiness: a sheet recorded as empty still counts as authored, so the
    // widget's current sheet is not captured in its place.
    if (stored.isValid()) {
        authored = stored.toString();
    } else {
        // On the first visit the sheet in place is taken as the authored one, so it must not be
        // recoloured yet.
        authored = widget->styleSheet();
        if (authored.isEmpty())
            return;
        widget->setProperty(kAuthoredQssProp, authored);
    }
    const QString live = themeStyleSheet(authored);
    // Setting an equal sheet still repolishes the whole subtree.
    if (live != widget->styleSheet())
        widget->setStyleSheet(live);
}

void setAuthoredStyleSheet(QWidget* widget, const QString& sheet) {
    if (!widget)
        return;
    // Recorded before it is applied, so a retint set off by the style change already reads the new
    // text.
    widget->setProperty(kAuthoredQssProp, sheet);
    const QString live = sheet.isEmpty() ? sheet : themeStyleSheet(sheet);
    if (live != widget->styleSheet())
        widget->setStyleSheet(live);
}

void retintInlineStyleSheets(QWidget* root) {
    if (!root)
        return;
    retintInlineStyleSheet(root);
    // The search is recursive but leaves out the root, hence the separate call above.
    const QList<QWidget*> descendants = root->findChildren<QWidget*>();
    for (QWidget* child : descendants)
        retintInlineStyleSheet(child);
}

} // namespace quorvane
