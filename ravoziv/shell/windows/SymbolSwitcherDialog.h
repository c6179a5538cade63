// The quick symbol switcher: type, pick from the filtered list or take the typed text, and the
// choice becomes the application's symbol through the symbol bus.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

namespace quorvane {

class SymbolBus;

class SymbolSwitcherDialog : public QDialog {
    Q_OBJECT
public:
    // An empty list offers the built-in universe. The bus is not owned and may be null.
    SymbolSwitcherDialog(SymbolBus* bus, const QStringList& symbols, QWidget* parent = nullptr);

    static const QStringList& builtInUniverse();

    QLineEdit* inputField() const { return m_input; }
    QListWidget* list() const { return m_list; }
    // The symbol the dialog stands on: the current row, else the typed text; empty for none.
    QString chosenSymbol() const;

public slots:
    void refilter();
    void onActivate();
    void onListSelectionChanged();

private:
    SymbolBus* m_bus = nullptr;
    QStringList m_universe;
    QLineEdit* m_input = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace quorvane
