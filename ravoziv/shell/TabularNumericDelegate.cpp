// Fixed-format numeric delegate; see TabularNumericDelegate.h.
#include "shell/TabularNumericDelegate.h"

#include "core/numtext.h"

#include <QLocale>

namespace quorvane {
namespace {

// Built once on the first call and shared from then on, so painting many cells doesn't construct a
// locale for each.
const QLocale& usLocale() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

TabularNumericDelegate::TabularNumericDelegate(int decimals, QObject* parent)
    : QStyledItemDelegate(parent), m_decimals(decimals) {}

// The locale the view passes in is left unnamed and unused; that keeps 1234567 as 1,234,567 under
// every interface language.
QString TabularNumericDelegate::displayText(const QVariant& value, const QLocale&) const {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return usLocale().toString(value.toLongLong());
    case QMetaType::ULongLong:
        // Beyond the signed range a 64-bit signed view would print a negative number.
        return usLocale().toString(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return numtext::fixed(usLocale(), value.toDouble(), m_decimals);
    default:
        return QStyledItemDelegate::displayText(value, usLocale());
    }
}

void TabularNumericDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call fills the option from the model, alignment included, so it has to run first or
    // it would overwrite the alignment set below.
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace quorvane
