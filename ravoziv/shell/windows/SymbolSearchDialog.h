// The symbol search a view opens to pick a symbol for itself: type, and the ranked search over
// the known instruments (and what remote searches taught this process) lists the matches; the
// typed text itself can be taken too. In pick-only mode the choice goes to the caller alone and
// is never published on a symbol bus.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

namespace quorvane {

class SymbolBus;

class SymbolSearchDialog : public QDialog {
    Q_OBJECT
public:
    // The bus is not owned and may be null.
    explicit SymbolSearchDialog(SymbolBus* bus, QWidget* parent = nullptr);

    void setPickOnly(bool on) { m_pickOnly = on; }
    bool isPickOnly() const { return m_pickOnly; }
    // The symbol picked, upper case; empty until one was taken.
    QString pickedSymbol() const { return m_picked; }

    QLineEdit* inputField() const { return m_input; }
    QListWidget* list() const { return m_list; }

public slots:
    void refilter();
    // Takes the current row (else the typed text) and accepts; an empty choice keeps the dialog.
    void takeCurrent();

private:
    SymbolBus* m_bus = nullptr;
    bool m_pickOnly = false;
    QString m_picked;
    QLineEdit* m_input = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace quorvane
