// Short notices stacked in the bottom-right corner of the main window that vanish by
// themselves; every one is also written to the message log.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>

class QWidget;

namespace quorvane {

class ToastWidget;

class ToastManager : public QObject {
public:
    enum Severity : int { Info = 0, Fill = 1, Warn = 2, Error = 3 };

    static constexpr int kMaxVisible = 5;
    static constexpr int kShortLifetimeMs = 4000; // Info, Fill
    static constexpr int kLongLifetimeMs = 7000;  // Warn, Error

    static ToastManager& instance();

    void setAnchor(QWidget* anchor);
    QWidget* anchor() const { return m_anchor; }
    void push(Severity severity, const QString& title, const QString& message);
    // A card that stays until the trader clicks it: a notice about their own desk or data.
    void pushUntilRead(Severity severity, const QString& title, const QString& message);
    void relayout();

    // How long a card of the severity stays up. Tests shorten the times; the defaults are
    // the constants above.
    int lifetimeMs(Severity severity) const;
    void setLifetimes(int shortMs, int longMs);

    // Live cards, oldest first.
    QList<ToastWidget*> cards() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToastManager() = default;
    void show(Severity severity, const QString& title, const QString& message, bool untilRead);
    QPointer<QWidget> m_anchor;
    std::deque<QPointer<ToastWidget>> m_toasts;
    int m_shortMs = kShortLifetimeMs;
    int m_longMs = kLongLifetimeMs;
};

} // namespace quorvane
