// Outside-source GET client and per-tag health; see ByodFetcher.h.
#include "data/feeds/ByodFetcher.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <optional>

#include "services/ReplyReader.h"

namespace quorvane {

namespace {

// Fetches bodies from outside sources by tag, from the network or from fixture files when a
// directory is set in the environment, and answers through the fetched or failed signal. It also
// keeps a health record per tag: network failures write a problem into it by themselves, but a
// delivered body does not clear one. The receiver judges the body and calls markUsable or
// markProblem, and staleReason turns that record into text.
std::optional<QString>& byodFixtureDirSlot() {
    static std::optional<QString> dir;
    return dir;
}

QString byodFixtureDir() {
    // The environment is read once and kept. The optional tells "not read yet" from "read and
    // empty", so an unset variable is not looked up again until the slot is reset.
    auto& slot = byodFixtureDirSlot();
    if (!slot)
        slot = qEnvironmentVariable("QUORVANE_BYOD_FIXTURES");
    return *slot;
}

} // namespace

ByodFetcher::ByodFetcher(QObject* parent) : QObject(parent) {}

void ByodFetcher::forgetFixtureDirForTest() { byodFixtureDirSlot().reset(); }

// Characters outside the set become underscores, so the tag "a/b:c" reads byod_a_b_c.csv and a
// slash cannot lead into another directory.
QString ByodFetcher::fixturePathFor(const QString& fixtureDir, const QString& tag) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    QString name = tag;
    name.replace(unsafe, QStringLiteral("_"));
    return fixtureDir + QStringLiteral("/byod_") + name + QStringLiteral(".csv");
}

int64_t ByodFetcher::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

int64_t ByodFetcher::steadyNowMs() const { return m_steady(); }

void ByodFetcher::get(const QString& tag, const QUrl& url, const QList<Header>& headers) {
    const QString fixtureDir = byodFixtureDir();
    if (!fixtureDir.isEmpty()) {
        const QString path = fixturePathFor(fixtureDir, tag);
        QByteArray bytes;
        QFile file(path);
        const bool opened = file.open(QIODevice::ReadOnly);
        if (opened)
            bytes = file.readAll();
        ++m_pending;
        // The file is read at once but answered from the event loop, so a caller never gets a
        // signal from inside get, and the pending count is raised as for a network request.
        QTimer::singleShot(0, this, [this, tag, path, bytes, opened] {
            --m_pending;
            if (opened && !bytes.isEmpty())
                emit fetched(tag, bytes);
            else
                emit failed(tag, QStringLiteral("no BYOD fixture: %1").arg(path));
        });
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("quorvane-desktop"));
    request.setRawHeader("Accept", "application/json");
    // Set after the defaults, so a caller's own Accept header replaces the one above.
    for (const Header& h : headers)
        request.setRawHeader(h.first, h.second);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_transferTimeoutMs);
    ++m_pending;
    replyreader::read(sharedGet(this, request), ReplyKind::OutsideSource, this,
                      [this, tag](const ReplyEnd& end) { onReplyEnded(tag, end); });
}

void ByodFetcher::onReplyEnded(const QString& tag, const ReplyEnd& end) {
    // Lowered before any signal, so a slot that looks at the pending count no longer sees this
    // request in it.
    --m_pending;
    if (!end.ok()) {
        // A refusal says so; a failure that came with an HTTP status is named by it.
        const QString reason =
            !end.refused && end.httpStatus > 0 ? QStringLiteral("HTTP %1").arg(end.httpStatus) : end.errorText;
        m_sources[tag].problem = reason;
        emit failed(tag, reason);
        return;
    }
    const QByteArray& body = end.body;
    if (body.isEmpty()) {
        const QString reason = QStringLiteral("empty body");
        m_sources[tag].problem = reason;
        emit failed(tag, reason);
        return;
    }
    emit fetched(tag, body);
}

// Stamps both clocks: the wall time is for showing, the steady time for measuring age, which a
// changed system clock must not distort.
void ByodFetcher::markUsable(const QString& tag) {
    Source& s = m_sources[tag];
    s.lastOkMs = nowMs();
    s.lastOkSteadyMs = steadyNowMs();
    s.problem.clear();
}

void ByodFetcher::markProblem(const QString& tag, const QString& text) { m_sources[tag].problem = text; }

int64_t ByodFetcher::lastOkMs(const QString& tag) const { return m_sources.value(tag).lastOkMs; }

std::optional<int64_t> ByodFetcher::lastOkAgeMs(const QString& tag) const {
    const Source s = m_sources.value(tag);
    // The wall stamp doubles as the "ever usable" mark; a tag never marked has no age, rather than
    // a huge one.
    if (s.lastOkMs < 1)
        return std::nullopt;
    return steadyNowMs() - s.lastOkSteadyMs;
}

QString ByodFetcher::staleReason(const QString& tag, int64_t maxAgeMs) const {
    const Source s = m_sources.value(tag);
    // A recorded problem wins over age, even when the last good answer is recent.
    if (!s.problem.isEmpty())
        return s.problem;
    // Never having succeeded is not reported as silence, and a limit below 1 turns the age check
    // off.
    if (s.lastOkMs < 1 || maxAgeMs < 1)
        return {};
    const int64_t age = steadyNowMs() - s.lastOkSteadyMs;
    if (age <= maxAgeMs)
        return {};
    QString span;
    // Units change at two of the next one, so the number shown is never 1m or 1h: 119999 ms gives
    // "119s", 120000 gives "2m", and 7200000 gives "2h". Division rounds down.
    if (age < 120000)
        span = QStringLiteral("%1s").arg(age / 1000);
    else if (age < 7200000)
        span = QStringLiteral("%1m").arg(age / 60000);
    else
        span = QStringLiteral("%1h").arg(age / 3600000);
    return QStringLiteral("silent %1").arg(span);
}

} // namespace quorvane
