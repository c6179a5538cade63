// One toast card; see ToastWidget.h.
#include "shell/ToastWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/ShownText.h"

namespace quorvane {
namespace {

struct SeverityLook {
    const char* key;
    const char* colour;
};

constexpr SeverityLook kLooks[] = {
    {"i", "#a0a5aa"}, // Info
    {"F", "#3b82f6"}, // Fill
    {"!", "#ff6b35"}, // Warn
    {"X", "#ef4444"}, // Error
};

constexpr int kToastMinHeight = 64;
constexpr int kToastMaxHeight = 240;

const SeverityLook& lookOf(ToastManager::Severity severity) {
    const int i = int(severity);
    return kLooks[(i >= 0 && i < 4) ? i : 0];
}

} // namespace

ToastWidget::ToastWidget(ToastManager::Severity severity, const QString& title, const QString& message, QWidget* parent,
                         bool untilRead)
    : QWidget(parent), m_severity(severity), m_untilRead(untilRead) {
    setFixedSize(320, kToastMinHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("toastBox"));
    const SeverityLook& look = lookOf(severity);
    setStyleSheet(QStringLiteral("QWidget#toastBox { background:#0a0a0c; border:1px solid #1a1a1e; }"
                                 "QLabel#key { background:%1; color:#020202; font-weight:700; "
                                 " font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
                                 " font-size:13pt; qproperty-alignment:AlignCenter; }"
                                 "QLabel#title { color:#f0f0f0; font-weight:600; "
                                 " font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
                                 " font-size:9pt; }"
                                 "QLabel#msg { color:#d0d0d0; "
                                 " font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
                                 " font-size:9pt; }")
                      .arg(QLatin1String(look.colour)));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(8);
    auto* key = new QLabel(QString::fromLatin1(look.key), this);
    key->setObjectName(QStringLiteral("key"));
    key->setFixedWidth(30);
    row->addWidget(key);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 6, 0, 6);
    texts->setSpacing(2);
    // Callers hand over English titles as often as translated ones: both show in the locale.
    auto* titleLabel = new QLabel(shellShownText(title), this);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto* msgLabel = new QLabel(shellShownText(message), this);
    msgLabel->setObjectName(QStringLiteral("msg"));
    msgLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(msgLabel);
    row->addLayout(texts);
    // As tall as its words: a sentence that runs past two lines grows the card, so nothing it
    // says is cut off at the bottom (within reason: a card never takes the window).
    ensurePolished();
    titleLabel->ensurePolished();
    msgLabel->ensurePolished();
    const int textWidth = width() - key->width() - row->spacing() - row->contentsMargins().right();
    const int need = texts->contentsMargins().top() + titleLabel->sizeHint().height() + texts->spacing() +
                     msgLabel->heightForWidth(textWidth) + texts->contentsMargins().bottom();
    // A card that stays until read shows its whole text, however many lines it takes.
    setFixedHeight(untilRead ? std::max(need, kToastMinHeight) : std::clamp(need, kToastMinHeight, kToastMaxHeight));
    if (!untilRead)
        QTimer::singleShot(ToastManager::instance().lifetimeMs(severity), this, [this] { dismiss(); });
}

void ToastWidget::dismiss() {
    hide();
    deleteLater();
    ToastManager::instance().relayout();
}

void ToastWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dismiss();
    QWidget::mousePressEvent(event);
}

} // namespace quorvane
