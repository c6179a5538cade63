// The painted analytics boards and the day's debrief. The boards themselves come with the
// journal's analytics; until then both views take what the journal window hands them and say
// plainly that they are not built yet.
#pragma once

#include "market/JournalRecords.h"

#include <QDate>
#include <QWidget>

namespace quorvane {

class JournalAnalyticsView : public QWidget {
    Q_OBJECT
public:
    explicit JournalAnalyticsView(QWidget* parent = nullptr);

    void setFilter(const TradeFilter& filter, const QString& scopeLabel);
    // 0 overview … 6 held to plan; any other number is the overview. The same board changes nothing.
    void setBoardMode(int board);
    int boardMode() const { return board_; }
    QString scopeLabel() const { return scope_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TradeFilter filter_;
    QString scope_;
    int board_ = 0;
};

class JournalDebriefView : public QWidget {
    Q_OBJECT
public:
    explicit JournalDebriefView(QWidget* parent = nullptr);

    void setFilter(const TradeFilter& filter);
    // An invalid or unchanged day is ignored.
    void setDay(const QDate& day);
    QDate day() const { return day_; }
    void refresh();

signals:
    void dayChanged(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TradeFilter filter_;
    QDate day_;
};

} // namespace quorvane
