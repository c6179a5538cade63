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

public slots:
    void updateWidth();
    void highlightCurrentLine();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onUpdateRequest(const QRect& rect, int dy);
    LineNumberArea* m_gutter;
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
