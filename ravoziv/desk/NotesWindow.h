// A plain-text scratch pad per symbol that follows the current symbol and keeps every keystroke
// in the per-user settings ("notes/<symbol>"), so a plan or a review is there next session.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace quorvane {

class SymbolBus;

class NotesWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotesWindow(SymbolBus* bus, QWidget* parent = nullptr);
    ~NotesWindow() override;

    QString symbol() const { return m_symbol; }
    QLabel* header() const { return m_header; }
    QTextEdit* editor() const { return m_editor; }
    QPushButton* clearButton() const { return m_clear; }
    // The line that says the last save was refused; hidden while the note is on disk.
    QLabel* refusedNote() const { return m_refused; }

public slots:
    void setSymbol(const QString& symbol);
    void onTextChanged();
    void onClearClicked();

private:
    void saveForSymbol(const QString& symbol);
    void loadForSymbol(const QString& symbol);
    // Says whether the settings file took the last save, and keeps trying while it did not.
    void showSaved(bool saved);

    SymbolBus* m_bus = nullptr;
    QLabel* m_header = nullptr;
    QPushButton* m_clear = nullptr;
    QTextEdit* m_editor = nullptr;
    QLabel* m_refused = nullptr;
    QTimer* m_retry = nullptr; // saves again while the disk refuses, with no keystroke needed
    QString m_symbol;
    QString m_refusedSymbol; // the symbol whose note the disk refused
    bool m_loading = false;
};

} // namespace quorvane
