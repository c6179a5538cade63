// The modal gate in front of the main window while no account is signed in. It holds no
// credential: it reports what the user did through its signals and shows the state its owner
// sets. A pasted code leaves only through manualCodeSubmitted; the field is cleared each time.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class LoginGate : public QDialog {
    Q_OBJECT
public:
    explicit LoginGate(QWidget* parent = nullptr);

    void setWaiting(bool waiting);
    void setError(const QString& text);

    QLabel* statusLabel() const { return m_status; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* quitButton() const { return m_quit; }
    QPushButton* codeToggleButton() const { return m_codeToggle; }
    QWidget* codePanel() const { return m_codePanel; }
    QLineEdit* codeField() const { return m_codeField; }
    QPushButton* useCodeButton() const { return m_useCode; }
    QLineEdit* addressField() const { return m_address; }
    QPushButton* copyAddressButton() const { return m_copyAddress; }

signals:
    void signInRequested();
    void quitRequested();
    void manualCodeSubmitted(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void toggleCodePanel();
    void submitCode();
    void fitToContent();
    QString showAddressOf(const QString& text);

    QLabel* m_status = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_codeToggle = nullptr;
    QWidget* m_codePanel = nullptr;
    QLineEdit* m_codeField = nullptr;
    QPushButton* m_useCode = nullptr;
    QWidget* m_addressRow = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_copyAddress = nullptr;
};

} // namespace quorvane
