// A small GET client for panels that read public outside sources over the user's own
// connection. Replies come back by the caller's tag; a health record per tag (last good
// parse, current problem) gives the panel its freshness line. No credential is ever sent.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "market/SteadyClock.h"

class QUrl;

namespace quorvane {

struct ReplyEnd;

class ByodFetcher : public QObject {
    Q_OBJECT
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Source {
        int64_t lastOkMs = 0;       // on the wall clock, 0 before the first
        int64_t lastOkSteadyMs = 0; // the same moment on the steady clock, which the silence is measured on
        QString problem;
    };

    static constexpr int kTransferTimeoutMs = 12000;

    explicit ByodFetcher(QObject* parent = nullptr);

    void get(const QString& tag, const QUrl& url, const QList<Header>& headers = {});
    // Requests asked and not yet answered (a screenshot waits for none to be left).
    int pendingCount() const { return m_pending; }
    void markUsable(const QString& tag);
    void markProblem(const QString& tag, const QString& text);
    int64_t lastOkMs(const QString& tag) const;
    // How long ago the tag's last usable answer landed, on the steady clock; nothing before one.
    std::optional<int64_t> lastOkAgeMs(const QString& tag) const;
    QString staleReason(const QString& tag, int64_t maxAgeMs) const;

    // The fixture file that stands in for the network for a tag.
    static QString fixturePathFor(const QString& fixtureDir, const QString& tag);
    // Milliseconds since the epoch; the wall clock unless set.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // The clock a source's silence is measured on (ms, never set back; the machine's steady clock
    // unless set): the wall clock set back an hour would show an hour-silent source as fresh.
    void setSteadyClock(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }
    // The transfer timeout of later requests (kTransferTimeoutMs unless set; tests shorten it).
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }
    int transferTimeoutMs() const { return m_transferTimeoutMs; }
    // The fixture folder is read once per process; tests start over with this.
    static void forgetFixtureDirForTest();

signals:
    void fetched(const QString& tag, const QByteArray& body);
    void failed(const QString& tag, const QString& reason);

private:
    void onReplyEnded(const QString& tag, const ReplyEnd& end);
    int64_t nowMs() const;
    int64_t steadyNowMs() const;

    QHash<QString, Source> m_sources;
    std::function<int64_t()> m_clock;
    SteadyClockSeam m_steady;
    int m_transferTimeoutMs = kTransferTimeoutMs;
    int m_pending = 0;
};

} // namespace quorvane
