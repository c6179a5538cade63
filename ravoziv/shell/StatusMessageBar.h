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
// whole text is its tool tip. A crowded bar leaves the place beside the lamps a few pixels
// wide: a message that does not fit there is laid over the bar's middle (its chips and keys,
// never the lamps, nor the widgets marked keptVisibleUnderMessages) for as long as it shows,
// and nothing in the bar moves for it.
class StatusMessageLabel : public QWidget {
    Q_OBJECT
public:
    explicit StatusMessageLabel(QStatusBar* bar, QWidget* parent = nullptr);
    QString message() const { return m_message; }
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    // The dynamic property that keeps a widget of the bar uncovered by a long message.
    static constexpr const char* kKeptVisible = "keptVisibleUnderMessages";

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMessage(const QString& text);
    void placeOverlay();
    QPointer<QStatusBar> m_bar;
    QString m_message;
    QWidget* m_overlay = nullptr;
};

} // namespace quorvane
