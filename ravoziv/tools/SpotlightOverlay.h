// Points the trader at one area of the main window: for a while everything but a rounded hole
// around the area is dimmed and the hole is ringed in pink. It never takes input: clicks pass
// to the widgets underneath and it never holds the keyboard. One instance is reused.
#pragma once

#include <QRect>
#include <QWidget>

class QTimer;

namespace quorvane {

class SpotlightOverlay : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightOverlay(QWidget* parent = nullptr);

    static constexpr int kDefaultMs = 8000;

    // `hole` in the parent's coordinates; a duration of zero or less stays up kDefaultMs.
    // A second call while shown moves the hole and restarts the full duration.
    void spotlight(const QRect& hole, int durationMs);
    // Hidden at once; the hole is kept.
    void dismiss();

    QRect hole() const { return m_hole; }
    QTimer* dismissTimer() const { return m_dismissTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitParent();

    QRect m_hole;
    QTimer* m_dismissTimer = nullptr;
};

} // namespace quorvane
