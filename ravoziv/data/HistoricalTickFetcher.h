// One window of a symbol's recorded trade ticks from the service backend ("/replay/ticks"), one
// request in flight at a time. The level backfiller, the ladder's session seed and its footprint
// backfill each own one; their requests share the thread's manager (and so one network thread).
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "data/feeds/BasketTypes.h" // HistoricalTick

class QNetworkReply;
class QTimer;
class QByteArray;

namespace quorvane {

class HistoricalTickFetcher : public QObject {
    Q_OBJECT
public:
    explicit HistoricalTickFetcher(QObject* parent);
    ~HistoricalTickFetcher() override;

    // QUORVANE_BACKEND_URL when set, else the service's own origin; used unchanged.
    static QString backendBaseUrl();
    // Aborts the request in flight and asks for [fromMs, toMs). An invalid window (empty
    // symbol, from not positive, from not before to) fails at once with status 0 and
    // "invalid window". A service that answered any fetcher of this thread with a 429 is not
    // asked again before the pause it named has passed: the window waits for it. A window the
    // service refused so is asked once more after the pause; a second refusal fails it.
    void fetchWindow(const QString& symbol, qint64 fromMs, qint64 toMs);
    // Drops the request in flight or waiting; neither signal is emitted for it.
    void abort();
    bool busy() const;
    // The pause the service asked for with the last failed window (a 429 and its Retry-After),
    // in ms; 0 when the last window did not fail that way.
    qint64 askedPauseMs() const { return m_askedPauseMs; }

    // The reply's "ticks" array in time order (a tick earlier than the one before is dropped),
    // times normalised to milliseconds from seconds, milliseconds or microseconds. A body that
    // is not an object, or that carries "error", yields nothing and both flags false. The
    // symbol is not used. Either flag may be null.
    static QList<HistoricalTick> parseTicksJson(const QString& symbol, const QByteArray& body, bool* truncated,
                                                bool* clamped);

signals:
    void windowReady(const QString& symbol, qint64 fromMs, qint64 toMs, const QList<quorvane::HistoricalTick>& ticks,
                     bool truncated, bool clamped);
    void windowFailed(const QString& symbol, qint64 fromMs, qint64 toMs, int httpStatus, const QString& error);

private:
    // Sends the window now, or once the service's pause has passed.
    void ask();
    void send();

    QPointer<QNetworkReply> m_reply;
    QTimer* m_waitTimer = nullptr;
    QString m_symbol;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    bool m_askedAgain = false;
    qint64 m_askedPauseMs = 0;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::HistoricalTick)
