// The fixed, growing size of a fast-changing caption, and the pace of its figures; see
// SteadyCaption.h.
#include "shell/SteadyCaption.h"

#include "core/FrameClock.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QString>

namespace quorvane {
namespace {

void showCaption(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    // A label of fixed size takes its new text without a layout; its hint is then the new text's.
    const bool fixed = label->minimumSize() == label->maximumSize();
    label->setText(text);
    const QSize hint = label->sizeHint();
    if (!fixed || hint != label->maximumSize())
        label->setFixedSize(hint);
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
