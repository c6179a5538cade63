// Every registered command with its category, mnemonic code and effective key; typing narrows
// the list and Return runs the highlighted command. Rebuilt from the registry on each opening.
#pragma once

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace quorvane {

class HotkeyCheatSheet : public QDialog {
    Q_OBJECT
public:
    explicit HotkeyCheatSheet(QWidget* parent = nullptr);

    QLineEdit* filterField() const { return m_filter; }
    QTableWidget* table() const { return m_table; }

public slots:
    void refilter();
    void onRowDoubleClicked(int row, int column);

private:
    void populate();

    QLineEdit* m_filter = nullptr;
    QTableWidget* m_table = nullptr;
};

} // namespace quorvane
