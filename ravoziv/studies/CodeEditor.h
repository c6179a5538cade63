// The study editor's text widget: a plain-text editor with a line-number gutter and the
// cursor's line highlighted, and the C++ colouring that also knows the SDK's record types.
#pragma once

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QWidget>

#include <vector>

namespace quorvane::studies {

class CodeEditor;

class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor* editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodeEditor* m_editor;
};

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);
    int gutterWidth() const;
    void paintGutter(QPaintEvent* event);
    LineNumberArea* gutter() const { return m_gutter; }
    // Puts the cursor on a compiler's error and marks its line until the text next changes.
    // `line` is 1-based, `byteColumn` the compiler's 1-based column in bytes of the line's
    // UTF-8 (beyond the line's end means its end); returns the 1-based character column the
    // cursor went to, 0 when the line is not in the text.
    int showError(int line, int byteColumn);
    int errorBlock() const { return m_errorBlock; }

public slots:
    void updateWidth();
    void highlightCurrentLine();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onUpdateRequest(const QRect& rect, int dy);
    LineNumberArea* m_gutter;
    int m_errorBlock = -1;
};

class CppHighlighter : public QSyntaxHighlighter {
public:
    explicit CppHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    std::vector<Rule> m_rules;
    QTextCharFormat m_comment;
};

} // namespace quorvane::studies
