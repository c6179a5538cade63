// A small window that asks the Rithmic history plant for one series of bars per click and
// echoes what comes back as a running log. It stores and charts nothing.
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace quorvane {

// What the window needs of a Rithmic session's history plant. No Rithmic session runs in this
// program yet; the window takes any source that answers this way.
class RithmicHistorySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the request was not sent; the reason is then in lastError.
    virtual bool historyRequestBars(const QJsonObject& request) = 0;
    QString lastError;

signals:
    void historyBarReceived(const QJsonObject& bar);
    void historyCompleteReceived(const QJsonObject& done);
    void historyErrorReceived(const QJsonObject& error);
};

class BackfillWindow : public QDialog {
    Q_OBJECT
public:
    BackfillWindow(RithmicHistorySource* session, QWidget* parent = nullptr);

    static constexpr int kStreamLines = 500;

private slots:
    void onRequestBars();

private:
    void buildLayout();
    void append(const QString& line);

    QPointer<RithmicHistorySource> session_;
    QLineEdit* symbol_ = nullptr;
    QLineEdit* exchange_ = nullptr;
    QComboBox* barType_ = nullptr;
    QSpinBox* period_ = nullptr;
    QSpinBox* count_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* stream_ = nullptr;
    int received_ = 0;
};

} // namespace quorvane
