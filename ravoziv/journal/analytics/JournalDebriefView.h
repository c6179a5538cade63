// The journal's debrief page: one trading day read back (headline tiles, best and worst trade,
// hold, R, setups, tags, the day card), the month's mirror read, and the one line the voice may
// say about the day. Everything is read from the journal at the next paint after a change; the
// view writes nothing.
#pragma once

#include "journal/analytics/MirrorRead.h"
#include "journal/window/SessionDebrief.h"
#include "market/JournalRecords.h"

#include <QDate>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;
class QTimer;

namespace quorvane {

class TradeStore;

class JournalDebriefView : public QWidget {
    Q_OBJECT
public:
    struct Hit {
        QRect rect;
        int kind = 0; // 0 previous day, 1 next day, 2 speak
    };
    // Speaks a line; answers why it could not be heard (empty when it was handed to a voice).
    using Speaker = std::function<QString(const QString& line)>;

    // A null store is the process's journal.
    explicit JournalDebriefView(QWidget* parent = nullptr);
    explicit JournalDebriefView(TradeStore& store, QWidget* parent = nullptr);

    void setFilter(const TradeFilter& filter);
    // An invalid or unchanged day is ignored. The view follows today, across midnight on the
    // desk's clock too, until a day other than today is chosen, and again once today is.
    void setDay(const QDate& day);
    QDate day() const { return day_; }
    void refresh();

    // The squawk unless a test puts another speaker in.
    void setSpeakerForTest(Speaker speaker) { speaker_ = std::move(speaker); }
    // Milliseconds since the epoch, read on the desk's local clock; the wall clock unless set.
    void setClock(std::function<qint64()> nowMs);
    const QList<Hit>& hits() const { return hits_; }
    const SessionDebrief& debrief() const { return debrief_; }
    const MirrorRead& mirror() const { return mirror_; }
    const DebriefLine& spokenLine() const { return line_; }
    // The voice row's note after a speak click that could not be heard; empty otherwise.
    QString voiceNote() const { return voiceNote_; }
    int recomputeCount() const { return recomputes_; }

signals:
    void dayChanged(const QDate& day);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QDate today() const;
    // Moves a view that follows today onto the new day, and waits for the next midnight.
    void followToday();
    TradeStore& store() const;
    void scheduleRepaint();
    void recompute();
    int drawSessionBoard(QPainter& p, const QRect& r);
    void drawMirrorBoard(QPainter& p, const QRect& r);
    void drawVoiceRow(QPainter& p, const QRect& r);

    TradeStore* store_ = nullptr;
    TradeFilter filter_;
    std::function<qint64()> clock_;
    QDate day_;
    bool followsToday_ = true;
    QTimer* midnight_ = nullptr;
    bool dirty_ = true;
    QString composedLocale_; // the language the read below (mirror lines, fee note) was written in
    QList<RoundTripTrade> dayTrades_;
    SessionDebrief debrief_;
    DebriefLine line_;
    QString feeNote_;
    TradingDay dayRecord_;
    MirrorRead mirror_;
    QList<Hit> hits_;
    Speaker speaker_;
    QString voiceNote_;
    int recomputes_ = 0;
};

} // namespace quorvane
