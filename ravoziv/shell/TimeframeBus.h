// The global timeframe of the main window: one canonical timeframe text ("1m" at start) that
// charts and voice tools follow. Emits only on a real change.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class TimeframeBus : public QObject {
    Q_OBJECT
public:
    explicit TimeframeBus(QObject* parent = nullptr);

    QString timeframe() const { return m_timeframe; }

public slots:
    // Known timeframes take their canonical spelling. A text no feed serves ("7 weeks") leaves
    // the timeframe and is handed back through timeframeRefused. An empty text or an unchanged
    // timeframe emits nothing.
    void setTimeframe(const QString& timeframe);

signals:
    void timeframeChanged(const QString& timeframe);
    void timeframeRefused(const QString& timeframe);

private:
    QString m_timeframe;
};

} // namespace quorvane
