// The window in which the user writes a custom study, builds it with the study compiler and
// loads it into the running terminal. A build's library becomes trusted only once it loaded.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace quorvane {

namespace studies {
class CodeEditor;
class StudyCompiler;
struct CompileResult;
} // namespace studies

class StudyEditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit StudyEditorWindow(QWidget* parent = nullptr);
    ~StudyEditorWindow() override;

    // Where the study name and source being edited are kept between runs: "editor-draft.json"
    // in the sources folder of the user's plug-in folder.
    static QString draftPath();

    studies::CodeEditor* editor() const { return m_editor; }
    QPlainTextEdit* logView() const { return m_log; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* findField() const { return m_find; }
    QLineEdit* replaceField() const { return m_replace; }
    QWidget* findBar() const { return m_findBar; }
    QWidget* toolchainBanner() const { return m_banner; }
    QPushButton* compileButton() const { return m_compile; }
    QPushButton* windTunnelButton() const { return m_tunnel; }
    studies::StudyCompiler* compiler() const { return m_compiler; }

signals:
    void studyLoaded(const QString& typeId);
    void windTunnelRequested(const QString& typeId);

public slots:
    void onCompileClicked();
    void onCompileFinished(const quorvane::studies::CompileResult& result);
    void showFind(bool withReplace);
    void findNext(bool backward);
    void replaceOne();
    void replaceAll();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void appendLog(const QString& text, bool error);
    void restoreDraft();
    // Writes the name and source when they changed since the last write.
    void saveDraft();

    QLineEdit* m_name = nullptr;
    studies::CodeEditor* m_editor = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_compile = nullptr;
    QPushButton* m_tunnel = nullptr;
    QString m_lastTypeId;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QWidget* m_banner = nullptr;
    studies::StudyCompiler* m_compiler = nullptr;
    QTimer* m_draftTimer = nullptr;
    bool m_draftDirty = false;
    // A draft that could be neither read nor kept aside is the only copy: nothing is saved over it.
    bool m_draftBlocked = false;
};

} // namespace quorvane
