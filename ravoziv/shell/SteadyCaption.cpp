// The fixed, growing size of a fast-changing caption, and the pace of its figures; see
// SteadyCaption.h.
#include "shell/SteadyCaption.h"

#include "core/FigureFace.h"
#include "core/FrameClock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTextDocument>

namespace quorvane {
namespace {

// The face of a font's digits, by the font's key; a few faces and sizes at most (the bar's, a
// text-size change).
FigureFace& figureFace(const QFont& font) {
    static QHash<QString, FigureFace> faces;
    const QString key = font.key();
    if (auto known = faces.find(key); known != faces.end())
        return *known;
    if (faces.size() >= 64)
        faces.clear();
    return *faces.insert(key, measureFigureFace(font));
}

// The room a caption's label was last fixed to, and what it was worked out for: its text, font,
// margins and the rest of what sizes a label. A new figure differing from that text in its digits
// alone, in a font laying every digit alike, takes the same room, and the label's hint (which
// lays the text out afresh, most of what a new figure costs) is not asked. A new style or font
// forgets it.
class CaptionRoom : public QObject {
public:
    explicit CaptionRoom(QLabel* label) : QObject(label) {
        setObjectName(QStringLiteral("captionRoom"));
        label->installEventFilter(this);
    }

    static CaptionRoom* of(QLabel* label) {
        auto* room = label->findChild<CaptionRoom*>(QStringLiteral("captionRoom"), Qt::FindDirectChildrenOnly);
        return room ? room : new CaptionRoom(label);
    }

    bool holds(const QLabel* label, const QString& text) const {
        return m_known && label->maximumSize() == m_size && label->minimumSize() == m_size && label->font() == m_font &&
               label->contentsMargins() == m_margins && label->margin() == m_margin && label->indent() == m_indent &&
               !label->wordWrap() && label->textFormat() == m_format && label->style() == m_style &&
               digitsAloneDiffer(m_text, text) && plain(label, text) &&
               laysDigitsAlike(figureFace(m_font), m_font, text);
    }

    void keep(const QLabel* label, const QString& text, const QSize& size) {
        m_known = plain(label, text);
        m_text = text;
        m_size = size;
        m_font = label->font();
        m_margins = label->contentsMargins();
        m_margin = label->margin();
        m_indent = label->indent();
        m_format = label->textFormat();
        m_style = label->style();
    }

    void took(const QString& text) { m_text = text; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::ContentsRectChange:
        case QEvent::Polish:
            m_known = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A text shown as it reads: no rich text, no mnemonic.
    static bool plain(const QLabel* label, const QString& text) {
        const Qt::TextFormat format = label->textFormat();
        return !text.contains(QLatin1Char('&')) &&
               (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)));
    }

    bool m_known = false;
    QString m_text;
    QSize m_size;
    QFont m_font;
    QMargins m_margins;
    int m_margin = 0;
    int m_indent = -1;
    Qt::TextFormat m_format = Qt::AutoText;
    const QStyle* m_style = nullptr;
};

void showCaption(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    // A label of fixed size takes its new text without a layout; its hint is then the new text's.
    const bool fixed = label->minimumSize() == label->maximumSize();
    CaptionRoom* room = CaptionRoom::of(label);
    if (fixed && room->holds(label, text)) {
        label->setText(text);
        room->took(text);
        ++captionHintsSpared();
        return;
    }
    label->setText(text);
    const QSize hint = label->sizeHint();
    if (!fixed || hint != label->maximumSize())
        label->setFixedSize(hint);
    room->keep(label, text, hint);
}

// Lives as the label's child, so it goes with the label and needs no member in its owner.
class CaptionPace : public QObject {
public:
    explicit CaptionPace(QLabel* label) : QObject(label), m_label(label) {
        setObjectName(QStringLiteral("captionPace"));
        // The pending figure shows on a whole frame, waiting up to one more for a frame that
        // wakes the thread anyway (the drain that brought it runs on the frames).
        m_due.setParent(this);
        m_due.setSingleShot(true);
        m_due.setWholeFrames(true);
        m_due.setSlack(int(frames::kFrameMs));
        connect(&m_due, &FrameTimer::timeout, this, [this] { show(m_pending); });
    }

    static CaptionPace* of(QLabel* label, bool create) {
        auto* pace = label->findChild<CaptionPace*>(QStringLiteral("captionPace"), Qt::FindDirectChildrenOnly);
        return pace || !create ? pace : new CaptionPace(label);
    }

    void offer(const QString& text, int intervalMs) {
        const qint64 age = m_shown.isValid() ? m_shown.elapsed() : intervalMs;
        if (age >= intervalMs) {
            show(text);
            return;
        }
        m_pending = text;
        if (!m_due.isActive())
            m_due.start(int(intervalMs - age));
    }

    void drop() {
        m_due.stop();
        m_pending.clear();
    }

private:
    // By value: the text may be the pending one, which drop() clears.
    void show(QString text) {
        drop();
        m_shown.start();
        showCaption(m_label, text);
    }

    QLabel* m_label;
    FrameTimer m_due;
    QElapsedTimer m_shown;
    QString m_pending;
};

} // namespace

quint64& captionHintsSpared() {
    static quint64 spared = 0;
    return spared;
}

void setSteadyCaption(QLabel* label, const QString& text) {
    if (!label)
        return;
    if (CaptionPace* pace = CaptionPace::of(label, false))
        pace->drop();
    showCaption(label, text);
}

void setPacedCaption(QLabel* label, const QString& text, int intervalMs) {
    if (label)
        CaptionPace::of(label, true)->offer(text, intervalMs);
}

} // namespace quorvane
