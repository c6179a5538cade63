// Toast stacking and logging; see ToastManager.h.
#include "shell/ToastManager.h"

#include "core/MessageLog.h"
#include "shell/ToastWidget.h"
#include "voice/SoundEngine.h"

#include <QEvent>

#include <algorithm>

namespace quorvane {
namespace {

MessageLog::Kind logKind(ToastManager::Severity severity) {
    switch (severity) {
    case ToastManager::Fill:
        return MessageLog::Kind::Fill;
    case ToastManager::Warn:
        return MessageLog::Kind::Warn;
    case ToastManager::Error:
        return MessageLog::Kind::Error;
    case ToastManager::Info:
        break;
    }
    return MessageLog::Kind::Info;
}

} // namespace

ToastManager& ToastManager::instance() {
    static ToastManager manager;
    return manager;
}

void ToastManager::setAnchor(QWidget* anchor) {
    if (m_anchor == anchor)
        return;
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_anchor = anchor;
    if (m_anchor)
        m_anchor->installEventFilter(this);
}

bool ToastManager::eventFilter(QObject* watched, QEvent* event) {
    // A passing card keeps its place while the window changes size: it is gone within seconds.
    // A card that waits to be read has no timer to take it away, so it follows the window's
    // corner; left where it was, a smaller window (or the restored size at start-up) puts it out
    // of sight, where it is never clicked away.
    if (event->type() == QEvent::Resize && watched == m_anchor.data()) {
        const bool waiting = std::any_of(m_toasts.begin(), m_toasts.end(), [](const QPointer<ToastWidget>& t) {
            return t && !t->isHidden() && t->untilRead();
        });
        if (waiting)
            relayout();
    }
    return QObject::eventFilter(watched, event);
}

int ToastManager::lifetimeMs(Severity severity) const {
    return (severity == Warn || severity == Error) ? m_longMs : m_shortMs;
}

void ToastManager::setLifetimes(int shortMs, int longMs) {
    m_shortMs = shortMs;
    m_longMs = longMs;
}

void ToastManager::push(Severity severity, const QString& title, const QString& message) {
    show(severity, title, message, false);
}

void ToastManager::pushUntilRead(Severity severity, const QString& title, const QString& message) {
    show(severity, title, message, true);
}

void ToastManager::show(Severity severity, const QString& title, const QString& message, bool untilRead) {
    if (severity == Error)
        SoundEngine::instance().play(SoundEngine::Error);
    MessageLog::instance().append(logKind(severity),
                                  message.isEmpty() ? title : QStringLiteral("%1 — %2").arg(title, message));
    if (!m_anchor)
        return;
    // Cards already gone or dismissed hold no place.
    std::erase_if(m_toasts, [](const QPointer<ToastWidget>& t) { return t.isNull() || t->isHidden(); });
    while (m_toasts.size() >= size_t(kMaxVisible)) {
        // The oldest passing card makes room first: a card that waits to be read goes only when
        // every card on screen waits, or a burst of fills would take a notice nobody read.
        auto victim = std::find_if(m_toasts.begin(), m_toasts.end(),
                                   [](const QPointer<ToastWidget>& t) { return !t->untilRead(); });
        if (victim == m_toasts.end())
            victim = m_toasts.begin();
        QPointer<ToastWidget> gone = *victim;
        m_toasts.erase(victim);
        gone->hide();
        gone->deleteLater();
    }
    auto* card = new ToastWidget(severity, title, message, m_anchor, untilRead);
    m_toasts.push_back(card);
    card->show();
    relayout();
}

void ToastManager::relayout() {
    if (!m_anchor)
        return;
    std::erase_if(m_toasts, [](const QPointer<ToastWidget>& t) { return t.isNull(); });
    const int w = m_anchor->width();
    // Newest at the bottom, 16 px above the window's edge, each card 8 px above the next and as tall
    // as its words.
    int bottom = m_anchor->height() - 16;
    for (auto it = m_toasts.rbegin(); it != m_toasts.rend(); ++it) {
        ToastWidget* card = it->data();
        if (!card || card->isHidden())
            continue;
        card->move(w - 336, bottom - card->height());
        card->raise();
        bottom -= card->height() + 8;
    }
}

QList<ToastWidget*> ToastManager::cards() const {
    QList<ToastWidget*> out;
    for (const auto& t : m_toasts) {
        if (t && !t->isHidden())
            out << t.data();
    }
    return out;
}

} // namespace quorvane
