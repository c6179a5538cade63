// The digest of a form's values, for telling an edited form from the one opened or saved.
#include "core/formstate.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

namespace quorvane::formstate {

namespace {

// The line edit inside a spin box or an editable drop-down is read through its owner.
bool fsOwnedEditor(const QLineEdit* edit) {
    const QWidget* owner = edit->parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner);
}

void fsAdd(QCryptographicHash& hash, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    const qint64 size = bytes.size();
    // Each value with its length first, so "ab"+"c" never reads as "a"+"bc".
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(bytes);
}

} // namespace

QByteArray digest(const QWidget* form) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!form)
        return hash.result();
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        if (w->property(kNotAValue).toBool())
            continue;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            if (!fsOwnedEditor(edit))
                fsAdd(hash, edit->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->isCheckable())
                fsAdd(hash, button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // The pick by its row: a language switch writes the items' words again.
            fsAdd(hash, QString::number(combo->currentIndex()));
            if (combo->isEditable())
                fsAdd(hash, combo->currentText());
        } else if (const auto* spin = qobject_cast<const QSpinBox*>(w)) {
            fsAdd(hash, QString::number(spin->value()));
        } else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(w)) {
            fsAdd(hash, QString::number(real->value(), 'g', 17));
        } else if (const auto* when = qobject_cast<const QDateTimeEdit*>(w)) {
            fsAdd(hash, when->dateTime().toString(Qt::ISODateWithMs));
        }
    }
    return hash.result();
}

} // namespace quorvane::formstate
