/*
 * Builds a signature text, searches the panel and then its descendants for a method that has it,
 * and invokes that method by name before returning.
 */
#include "shell/PanelSlot.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>

QObject* panelSlotOwner(QWidget* panel, const char* slot, const char* argument) {
    if (!panel)
        return nullptr;
    // Gives for example "setSymbol(QString)"; the lookup needs the normalized form, without spaces
    // or const reference.
    const QByteArray signature = QByteArray(slot) + '(' + argument + ')';
    for (QObject* o : QList<QObject*>{panel} + panel->findChildren<QObject*>())
        if (o->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return o;
    return nullptr;
}

bool handToPanel(QWidget* panel, const char* slot, const QString& value) {
    QObject* owner = value.isEmpty() ? nullptr : panelSlotOwner(panel, slot);
    return owner && QMetaObject::invokeMethod(owner, slot, Qt::DirectConnection, Q_ARG(QString, value));
}
