// Item delegate that shows numbers one way whatever the interface language: US-English
// grouping, fixed decimals for floating point, right-aligned.
#pragma once

#include <QStyledItemDelegate>

namespace quorvane {

class TabularNumericDelegate : public QStyledItemDelegate {
public:
    explicit TabularNumericDelegate(int decimals, QObject* parent = nullptr);

    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_decimals;
};

} // namespace quorvane
