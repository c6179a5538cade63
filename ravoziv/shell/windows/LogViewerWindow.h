// Follows the application's own "ravoziv.log" while the program runs: the newest lines,
// filtered by severity and text. It only reads the file; the logging core writes and rotates it.
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace quorvane {

class LogViewerWindow : public QWidget {
    Q_OBJECT
public:
    explicit LogViewerWindow(QWidget* parent = nullptr);

    static QString logFilePath();
    // Reads what the logger added since the last read and appends the lines passing both filters.
    void appendNewLines();

    QComboBox* severityBox() const { return m_severity; }
    QLineEdit* searchField() const { return m_search; }
    QPlainTextEdit* view() const { return m_view; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* clearButton() const { return m_clearButton; }
    QTimer* refreshTimer() const { return m_timer; }
    int shownLineCount() const { return m_shownLines; }

private slots:
    void onTick();
    void onFilterChanged();
    void onClearBuffer();
    void onOpenInExplorer();

private:
    void buildUi();
    void loadTail();
    void showCount();

    QComboBox* m_severity = nullptr;
    QLineEdit* m_search = nullptr;
    QPlainTextEdit* m_view = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QTimer* m_timer = nullptr;
    qint64 m_readOffset = 0;
    int m_shownLines = 0;
};

} // namespace quorvane
