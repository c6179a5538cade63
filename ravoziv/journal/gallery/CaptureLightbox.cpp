// The capture lightbox; see CaptureLightbox.h.
#include "journal/gallery/CaptureLightbox.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/gallery/CaptureImage.h"
#include "render/dense.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace quorvane {

CaptureLightbox::CaptureLightbox(QWidget* parent, const QList<QPair<QString, QString>>& items, int startIndex)
    : QDialog(parent), items_(items) {
    // The start is clamped into the list: with 3 items a start of 7 shows the last one, index 2.
    // An empty or negative case gives 0.
    index_ = items_.isEmpty() || startIndex < 0 ? 0 : std::min(startIndex, int(items_.size()) - 1);
    setWindowTitle(tr_("Capture"));
    load();
}

// The old picture is dropped first, so an empty list or a failed decode leaves a null pixmap,
// which paintEvent shows as a message.
void CaptureLightbox::load() {
    pixmap_ = QPixmap();
    if (items_.isEmpty())
        return;
    // Never more pixels than the screen shows: a capture larger than that is read at its size.
    const QScreen* shown = screen();
    // The screen's size is in logical units, so it is multiplied by the pixel ratio: 1920 × 1080
    // at ratio 2 allows 3840 × 2160.
    const QSize box = shown ? (QSizeF(shown->size()) * shown->devicePixelRatio()).toSize() : QSize(3840, 2160);
    pixmap_ = QPixmap::fromImage(readCaptureToFit(items_.at(index_).first, box));
}

QString CaptureLightbox::counterText() const {
    return items_.size() > 1 ? QStringLiteral("%1 / %2  ← →").arg(index_ + 1).arg(items_.size()) : QString();
}

void CaptureLightbox::mousePressEvent(QMouseEvent*) { accept(); }

void CaptureLightbox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Right || key == Qt::Key_Left) {
        const int n = int(items_.size());
        if (n > 1) {
            // Left adds n - 1 instead of taking 1 away, so the sum is never negative: from index 0
            // of 3, (0 + 2) % 3 is 2.
            index_ = (index_ + (key == Qt::Key_Right ? 1 : n - 1)) % n;
            load();
            update();
        }
        return;
    }
    // Other keys go to QDialog, which is what closes the view on Escape.
    QDialog::keyPressEvent(event);
}

void CaptureLightbox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBg);
    // Both corners belong to the rectangle, so -7 leaves a 6 pixel margin on the right and -27
    // leaves 26 rows below for the caption.
    const QRect area(QPoint(6, 6), QPoint(width() - 7, height() - 27));
    p.fillRect(area, kBgChart);
    if (pixmap_.isNull() || area.width() < 9 || area.height() < 9) {
        dense::honestEmpty(p, area, tr_("capture is on disk but will not decode"));
    } else {
        const QPixmap scaled = pixmap_.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(area.left() + (area.width() - scaled.width()) / 2,
                     area.top() + (area.height() - scaled.height()) / 2, scaled);
    }
    // The caption reads the current item, which an empty list does not have.
    if (items_.isEmpty())
        return;
    const QRect caption(6, area.bottom() + 2, area.width(), 18);
    p.setFont(monoFont(9, false));
    p.setPen(kTextMuted);
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, items_.at(index_).second);
    if (items_.size() > 1) {
        p.setFont(monoFont(8, false));
        p.setPen(kTextDimmed);
        p.drawText(caption, Qt::AlignRight | Qt::AlignVCenter, counterText());
    }
}

} // namespace quorvane
