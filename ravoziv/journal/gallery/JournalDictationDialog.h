// The review of a dictated journal note: exactly what speech recognition heard, editable, then
// saved to the chosen trade or day, or spoken again. The voice layer opens it and stores the text.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class JournalDictationDialog : public QDialog {
    Q_OBJECT
public:
    // `targetLine`: one line saying where the note will go.
    JournalDictationDialog(const QString& heardText, const QString& targetLine, QWidget* parent = nullptr);

    // The edited text, trimmed.
    QString text() const;

    void setTextForTest(const QString& text);
    bool saveEnabledForTest() const;
    void pressSaveForTest();
    void pressRerecordForTest();

signals:
    void saveRequested(const QString& text);
    void rerecordRequested();

private:
    void save();

    QPlainTextEdit* editor_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* rerecord_ = nullptr;
};

} // namespace quorvane
