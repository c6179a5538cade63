// The main window's status bar. Qt paints a temporary message across the bar's left part and
// hides the widgets there while it shows, so the connection lamps (FEED, OPT, ROUTE, ENGINE)
// vanished under every message, and a message shown before the window was shown was painted
// over them. Here the lamps stay where they are and the message has its own place beside
// them, elided to the room it has.
#pragma once

#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace quorvane {

// The order in which the bar's widgets give way, the highest first: decoration, then the voice
// and sound controls, the channel keys, the alert count and the desk's name. Lamps, session,
// clock, position, P&L and warnings never do.
namespace StatusGiveWay {
enum Rank : int {
    DeskName = 10,
    AlertCount = 20,
    ChannelKeys = 30,
    SquawkChip = 40,
    SoundChip = 42,
    TapeChip = 44,
    Talk = 50,
    CoPilot = 60,
    AliveGauge = 70,
};
} // namespace StatusGiveWay

// A status bar that paints its panel but no message text: the message is the label's. It never
// sets the window's width: a widget marked as giving way (the channel keys, the sound chips, the
// co-pilot tile) steps aside, the highest rank first, while the bar is too narrow for it, and comes
// back when there is room; the rest (lamps, session, clock, position and P&L, warnings) always
// show, the message eliding to what is left.
class StatusMessageBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusMessageBar(QWidget* parent = nullptr);

    // Marks a permanent widget of the bar as one that gives way; rank 1 and up, the highest first.
    static void setGivesWay(QWidget* widget, int rank);
    // Whether the bar has stepped the widget aside for want of room.
    static bool gaveWay(const QWidget* widget);
    // Marks a widget that never gives way and whose whole text matters (a warning that states
    // facts): the widgets that give way step aside while it does not show whole, and only then is
    // it cut short. It still asks the window for no more than its least width.
    static void setWantsWhole(QWidget* widget);
    // Marks a widget that never gives way but is the first to narrow where the bar is short of
    // its widgets' asked widths (the lamps' row, whose message and version may be cut).
    static void setNarrowsFirst(QWidget* widget);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void mark(QWidget* widget, const char* property, const QVariant& value);
    void fitToWidth();
    void narrowInTurn();
    bool m_fitting = false;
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
