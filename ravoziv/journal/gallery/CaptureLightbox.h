// The full-size view of the gallery's captures: one at a time, stepped with the arrow keys
// (wrapping round), closed by a click or Escape. Images are loaded full size (no larger than the
// screen) and not cached.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPixmap>

namespace quorvane {

class CaptureLightbox : public QDialog {
    Q_OBJECT
public:
    // Items: (path, caption), one per gallery tile in tile order.
    CaptureLightbox(QWidget* parent, const QList<QPair<QString, QString>>& items, int startIndex);

    int index() const { return index_; }
    const QPixmap& pixmap() const { return pixmap_; }
    // The counter line ("2 / 3  ← →"), empty with one item or none.
    QString counterText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    QList<QPair<QString, QString>> items_;
    QPixmap pixmap_;
    int index_ = 0;
};

} // namespace quorvane
