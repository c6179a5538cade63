// The main window's status bar. Qt paints a temporary message across the bar's left part and
// hides the widgets there while it shows, so the connection lamps (FEED, OPT, ROUTE, ENGINE)
// vanished under every message, and a message shown before the window was shown was painted
// over them. Here the lamps stay where they are and the message has its own place beside
// them, elided to the room it has.
#pragma once

#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QWidget>

namespace quorvane {

// A status bar that paints its panel but no message text: the message is the label's.
class StatusMessageBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusMessageBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bar's current message, on one line, elided at the right to the width it is given; the
// whole text is its tool tip.
class StatusMessageLabel : public QWidget {
    Q_OBJECT
public:
    explicit StatusMessageLabel(QStatusBar* bar, QWidget* parent = nullptr);
    QString message() const { return m_message; }
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setMessage(const QString& text);
    QPointer<QStatusBar> m_bar;
    QString m_message;
};

} // namespace quorvane
