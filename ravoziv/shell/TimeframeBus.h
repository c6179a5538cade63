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
    // Known timeframes take their canonical spelling; other texts are kept exactly as given.
    // An empty text or an unchanged timeframe emits nothing.
    void setTimeframe(const QString& timeframe);

signals:
    void timeframeChanged(const QString& timeframe);

private:
    QString m_timeframe;
};

} // namespace quorvane
