// The feed-status words of the backend data panels, in one place: "Connecting…" until the
// first answer, "LIVE" or "NO DATA" after a parsed reply, and "STALE — %1" (rows kept) or
// "OFFLINE — %1" (none held) after a failure, in the separator a panel's Part uses. A reply
// that is not a JSON object is the failure "bad json". Also the visibility rule of requests.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

#include "render/dense.h"
#include "selftest/FixedClock.h"

class QByteArray;
class QWidget;

namespace quorvane {

class PanelDataFetcher;

namespace feed {

// The blank-dash-blank between a failure word and its text.
enum class Separator {
    EmDash, // " — "
    Hyphen, // " - "
};

// "Connecting…" (one ellipsis character), or "Connecting..." for the Parts that spell it so.
QString connectingText(bool asciiDots = false);
// "LIVE" when the reply gave rows, else "NO DATA".
QString replyStatus(bool hasRows);
// "STALE" while rows are held, else "OFFLINE": the bare words of the freshness panels.
QString failureWord(bool holdingRows);
// The failure word, the separator and the failure text.
QString failureStatus(bool holdingRows, const QString& error, Separator separator = Separator::EmDash);
// The failure text of a failure status (after its first separator); empty when it has none.
QString failureTextOf(const QString& status);
// Case-sensitive: the status of a failure with no rows held.
bool isOffline(const QString& status);
// A failure status as the trader reads it: the failure word in his language, the failure text
// (a network error, a service's words) through its row where it has one.
QString shownFailure(const QString& status);
// What an empty panel says in its body, in the trader's language and final: the failure while
// offline, else its waiting note (English, looked up here).
QString emptyNote(const QString& status, const char* waitingEnglish);
// Either failure status.
bool isFailure(const QString& status);

// A reply's texts as one line each: a line break, tab or other control character inside a text
// (a headline, a company, a reason from outside) becomes a blank and the runs of blanks one, so
// a row of a table never lays out as two half-lines; a bidirectional embedding, override or
// isolate is dropped, so a text never reads turned round. Texts without one are left as sent.
QJsonValue oneLineTexts(const QJsonValue& value);
// Whether a reply body may hold such a character inside a text (a cheap look at the bytes, for
// the many replies that hold none).
bool mayBreakLines(const QByteArray& body);

// The reason every panel gives a reply that is not a JSON object.
QString badJsonText();
// A reply's millisecond stamp ("as_of_ms" and the like): its whole part, 0 for anything that
// is not a number a 64-bit count holds (a hostile 1e300 would make the cast undefined).
int64_t epochMsOf(const QJsonValue& value);
// A figure of a reply: its JSON number, else NaN. A figure the reply lacks (null, or a text such
// as FRED's "." or "n/a") is a gap that the painters break a line at and write as "—", never a 0.
double figureOrGap(const QJsonValue& value);
// The reply as a JSON object, or nothing when it is not one (not JSON, truncated, an array,
// a bare value): the caller then fails with badJsonText().
std::optional<QJsonObject> replyObject(const QByteArray& bytes);

// Requests the path only while the panel is shown: a hidden dock sends nothing and its next
// show asks at once.
void fetchWhenVisible(const QWidget& panel, PanelDataFetcher& fetcher, const QString& path, int timeoutMs = 9000);

// Status, time of the last parsed reply and the last failure text, as most backend panels
// hold them.
struct FeedState {
    QString status = connectingText();
    OwnStamp lastOk;
    QString lastError;

    // A parsed reply: "LIVE" or "NO DATA", the time, no error.
    void replied(bool hasRows);
    // A failure: the error is kept and the status says whether rows were kept.
    void failed(const QString& error, bool holdingRows, Separator separator = Separator::EmDash);
    bool live() const;
    bool offline() const { return isOffline(status); }

    // The header of a table panel: the status itself, muted, while no rows are held; with
    // rows the freshness of the last reply (its age, or the bare STALE word after a failure).
    dense::StatusText header(bool hasRows) const;
    // The body note of a panel without rows: the status when it is an OFFLINE one, else the
    // panel's own waiting note.
    QString emptyNote(const QString& waitingNote) const;
};

} // namespace feed
} // namespace quorvane
