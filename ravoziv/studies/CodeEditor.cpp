// The gutter repaints only the strip the editor's update names and scrolls with the content;
// colouring runs block by block with one rule per word, so a later rule wins on overlap.
#include "studies/CodeEditor.h"

#include <QPainter>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>

namespace quorvane::studies {

// Shows line numbers beside the text, marks the cursor's line and a compiler error, and colours
// C++ source. The editor reserves a left margin and lays a child widget over it; that widget
// paints nothing itself but calls back into `paintGutter`, because the block geometry it needs is
// protected in `QPlainTextEdit`. `m_errorBlock` links the marking code: `showError` sets it,
// `highlightCurrentLine` draws it and the next text change resets it to -1. The highlighter works
// apart from the editor, on a document, and passes a state from block to block to follow comments
// that span lines.
LineNumberArea::LineNumberArea(CodeEditor* editor) : QWidget(editor), m_editor(editor) {}

// Only the width means anything; the height comes from `resizeEvent`.
QSize LineNumberArea::sizeHint() const { return QSize(m_editor->gutterWidth(), 0); }

void LineNumberArea::paintEvent(QPaintEvent* event) { m_editor->paintGutter(event); }

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), m_gutter(new LineNumberArea(this)) {
    // Source reads left to right on every desk: mirrored on a right-to-left one, the gutter sat
    // under the text's margin with its numbers cut to their last digit.
    setLayoutDirection(Qt::LeftToRight);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::onUpdateRequest);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);
    // An edit can move or repair the failed line, so the stored block number stops being valid.
    // The early return spares ordinary typing from rebuilding the selections.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_errorBlock < 0)
            return;
        m_errorBlock = -1;
        highlightCurrentLine();
    });
    // An empty editor has sent none of the signals connected above, so the margin and the line
    // mark are set once by hand.
    updateWidth();
    highlightCurrentLine();
}

// Room for the digits of the last line number: 9 lines need one digit, 10 need two, 1000 need
// four. Of the 12 extra pixels, `paintGutter` leaves 6 free on the right.
int CodeEditor::gutterWidth() const {
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::updateWidth() { setViewportMargins(gutterWidth(), 0, 0, 0); }

// A non-zero `dy` is a vertical scroll, where moving the pixels already drawn is enough. An update
// covering the whole viewport also refreshes the margin, as its cause may have changed the width
// of a digit.
void CodeEditor::onUpdateRequest(const QRect& rect, int dy) {
    if (dy != 0)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), gutterWidth(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateWidth();
}

// Lays the gutter over the reserved margin. Qt also routes resizes of the viewport here, so when
// `updateWidth` changes the margin, say on going from 99 lines to 100, the gutter widens with it.
void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    m_gutter->setGeometry(QRect(cr.left(), cr.top(), gutterWidth(), cr.height()));
}

void CodeEditor::highlightCurrentLine() {
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0x14, 0x14, 0x1a));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // Without a selection the full-width property paints just the line the cursor is on, not every
    // line the user has selected.
    line.cursor.clearSelection();
    QList<QTextEdit::ExtraSelection> marks{line};
    const QTextBlock failed = document()->findBlockByNumber(m_errorBlock);
    if (m_errorBlock >= 0 && failed.isValid()) {
        QTextEdit::ExtraSelection error;
        error.format.setBackground(QColor(0x4a, 0x16, 0x1a));
        error.format.setProperty(QTextFormat::FullWidthSelection, true);
        error.cursor = QTextCursor(failed);
        // Added last so that it is drawn over the cursor's line, since `showError` puts the cursor
        // on the failed line. `setExtraSelections` replaces the whole list, which is why both
        // marks are rebuilt together.
        marks.append(error);
    }
    setExtraSelections(marks);
}

int CodeEditor::showError(int line, int byteColumn) {
    // Blocks count from 0, compiler lines from 1.
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid())
        return 0;
    // Walk the line's characters by their UTF-8 length, so a column after "Δ" or "é" lands
    // on the character the compiler meant.
    const QString text = block.text();
    // `bytes` is the 1-based byte column at which the character at `at` starts. For "éx" and
    // column 3, "é" takes two bytes and moves `bytes` to 3, then "x" would pass the column, so the
    // walk stops at index 1 and the result is 2. A column inside a character lands on its start.
    int at = 0;
    for (int bytes = 1; at < text.size(); ++at) {
        // A surrogate pair is one character in UTF-8 and has to be encoded as a whole to get its
        // true width. It still counts as two positions in the text and in the returned column.
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size();
        const int width = QStringView(text).mid(at, pair ? 2 : 1).toUtf8().size();
        if (bytes + width > byteColumn)
            break;
        bytes += width;
        if (pair)
            ++at;
    }
    QTextCursor c(block);
    c.setPosition(block.position() + at);
    // Set before the cursor moves, because the move itself triggers `highlightCurrentLine`, which
    // reads it.
    m_errorBlock = block.blockNumber();
    setTextCursor(c);
    highlightCurrentLine(); // the cursor may not have moved: the mark still shows
    centerCursor();
    setFocus();
    return at + 1;
}

// Walks down from the first visible block, adding up block heights, and stops below the strip to
// be repainted. A wrapped line is one block, so it gets one number, beside its first row. Hidden
// blocks are not drawn but still counted, which keeps later numbers right.
void CodeEditor::paintGutter(QPaintEvent* event) {
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), QColor(0x0a, 0x0a, 0x0c));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    painter.setPen(QColor(0x70, 0x77, 0x80));
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, gutterWidth() - 6, fontMetrics().height(), Qt::AlignRight,
                             QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}

// The order of the rules is their priority, weakest first. In `// return 5` the keyword and number
// colours are set first and then covered by the comment rule; a quoted name after `#include`
// likewise ends in the directive's colour. The `\b` marks keep `int` from matching inside `print`.
CppHighlighter::CppHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    auto colour = [](QRgb rgb) {
        QTextCharFormat f;
        f.setForeground(QColor::fromRgb(rgb));
        return f;
    };
    static const char* const kKeywords[] = {
        "alignas",   "auto",     "break",   "case",     "const",    "constexpr", "continue", "default",
        "delete",    "do",       "else",    "enum",     "extern",   "for",       "if",       "inline",
        "namespace", "new",      "nullptr", "operator", "return",   "sizeof",    "static",   "struct",
        "switch",    "template", "this",    "typedef",  "typename", "union",     "using",    "virtual",
        "void",      "while",    "class",   "public",   "private",  "protected"};
    static const char* const kTypes[] = {
        "bool",   "char",     "double",  "float",   "int",         "long",        "short",    "signed",   "unsigned",
        "int8_t", "int16_t",  "int32_t", "int64_t", "uint8_t",     "uint16_t",    "uint32_t", "uint64_t", "size_t",
        "XqBar",  "XqSeries", "XqBuf",   "XqInput", "XqInputSpec", "XqStudyDesc", "XqSink",   "XqSinkApi"};
    for (const char* k : kKeywords)
        m_rules.push_back({QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(k))), colour(0xff6b35)});
    for (const char* t : kTypes)
        m_rules.push_back({QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(t))), colour(0x5aa9e6)});
    m_rules.push_back({QRegularExpression(QStringLiteral("\\b[0-9][0-9a-fA-FxXuUlL.]*\\b")), colour(0xd0d0d0)});
    m_rules.push_back({QRegularExpression(QStringLiteral("\"[^\"]*\"")), colour(0x22c55e)});
    m_rules.push_back({QRegularExpression(QStringLiteral("^\\s*#[^\\n]*")), colour(0xc586c0)});
    m_rules.push_back({QRegularExpression(QStringLiteral("//[^\\n]*")), colour(0x707780)});
    m_comment = colour(0x707780);
}

void CppHighlighter::highlightBlock(const QString& text) {
    for (const Rule& rule : m_rules) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }
    setCurrentBlockState(0);
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(QLatin1String("/*"));
    while (start >= 0) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), start);
        if (end < 0) {
            setFormat(int(start), int(text.size() - start), m_comment);
            setCurrentBlockState(1);
            return;
        }
        setFormat(int(start), int(end + 2 - start), m_comment);
        start = text.indexOf(QLatin1String("/*"), end + 2);
    }
}

} // namespace quorvane::studies
