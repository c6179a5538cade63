// The one reader of the terminal's network replies. A reply's body is taken over as it arrives,
// counted against its kind's cap and refused (aborted, not read on) the moment it passes the
// cap or its deadline; a body that is read is parsed on the reader's own pool, never on the
// window's thread, and handed back on the thread that asked. Nothing else reads a reply: the
// services.replies_read_only_by_the_reader guard fails on a reply read anywhere else.
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "services/ReplyKind.h"

class QObject;

namespace quorvane {

// How a reply read through the reader ended.
struct ReplyEnd {
    // Alive while the handler runs (its attributes and properties can be read); the reader
    // deletes it afterwards.
    QNetworkReply* reply = nullptr;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int httpStatus = 0;
    // The network layer's text, or why the reader refused the reply.
    QString errorText;
    // Over the kind's cap, or past its deadline. A reply ended by its idle bound is not refused:
    // it fails with QNetworkReply::TimeoutError and replyStalledText.
    bool refused = false;
    // What the reply brought, an error page too, never more than the cap; empty when refused
    // and when the body went to a stream's chunks.
    QByteArray body;
    bool ok() const { return error == QNetworkReply::NoError && !refused; }
};

// A caller that knows better than its kind: the size a manifest announced, a test's small cap.
struct ReplyBounds {
    qint64 maxBytes = 0; // 0: the kind's
    int deadlineMs = -1; // -1: the kind's; 0: none
    int idleMs = -1;     // -1: the kind's; 0: none
};

namespace replyreader {

using Done = std::function<void(const ReplyEnd&)>;
using Chunk = std::function<void(const QByteArray&)>;
using ErasedParse = std::function<std::shared_ptr<void>(const QByteArray&)>;
using ErasedDone = std::function<void(const ReplyEnd&, const std::shared_ptr<void>&)>;

// Reads the reply's body whole (within the cap) and calls `done` on the context's thread when
// it ends, unless the context is gone by then. For a body that is not parsed, or only looked at
// (a signature's bytes, a status); one that is parsed goes through readParsed.
void read(QNetworkReply* reply, ReplyKind kind, QObject* context, Done done, ReplyBounds bounds = {});

// Reads the body as `read` does, then runs `parse` on the reader's pool over what the reply
// brought (an error page too: a broker says in it why it refused an order) and hands its result
// to `done` on the context's thread; a value-initialised result when the reply was refused,
// brought nothing or the parse threw. A handler checks `end.ok()` before it trusts the result.
void readErased(QNetworkReply* reply, ReplyKind kind, QObject* context, ErasedParse parse, ErasedDone done,
                ReplyBounds bounds = {});

template <typename Parse, typename DoneWith>
void readParsed(QNetworkReply* reply, ReplyKind kind, QObject* context, Parse parse, DoneWith done,
                ReplyBounds bounds = {}) {
    using T = std::decay_t<std::invoke_result_t<Parse&, const QByteArray&>>;
    readErased(
        reply, kind, context,
        [parse = std::move(parse)](const QByteArray& body) mutable -> std::shared_ptr<void> {
            return std::make_shared<T>(parse(body));
        },
        [done = std::move(done)](const ReplyEnd& end, const std::shared_ptr<void>& parsed) mutable {
            T value = parsed ? std::move(*std::static_pointer_cast<T>(parsed)) : T{};
            done(end, value);
        },
        bounds);
}

// Hands the body to `chunk` piece by piece as it arrives (a download to a file), counting it
// against the cap, and calls `done` at the end; the end's body stays empty.
void stream(QNetworkReply* reply, ReplyKind kind, QObject* context, Chunk chunk, Done done, ReplyBounds bounds = {});

// Whether the reader still owes the reply's end to its taker: the body is arriving, or is being
// parsed on the pool after the reply finished. A harness that waits for a panel's answers
// waits for these too.
bool pending(const QNetworkReply* reply);

// Forgets a reply the caller no longer wants: nothing more is heard of it, it is aborted and
// deleted.
void drop(QNetworkReply* reply);

// What the reader did for a kind since the process started: for the diagnostics and for the
// checks that the reader keeps its promises.
struct Stats {
    qint64 replies = 0;           // replies that ended
    qint64 refused = 0;           // of them, refused over the cap or the deadline
    qint64 parsed = 0;            // bodies parsed
    qint64 parsedOnAppThread = 0; // of them, parsed on the application's (the window's) thread
    qint64 largestBody = 0;       // the most bytes held for one reply
};
Stats stats(ReplyKind kind);

// The bytes the reader reads ahead of its taker at most: the network layer holds no more.
constexpr qint64 kReadAheadBytes = 256 * 1024;

// What the bodies being read may hold together beyond the first megabyte of each: each kind's
// cap bounds one reply, this bounds twenty arriving at once. A reply that would take the sum
// past it is refused as too large; one its caller allows more than this (a file the trader
// asked for) counts against its own size only.
constexpr qint64 kSharedFreeBytes = 1024 * 1024;
constexpr qint64 kSharedBudgetBytes = 96 * 1024 * 1024;

// The body bytes counted against the shared budget now (a check that the reader gives back
// what it counted).
qint64 sharedHeldBytes();

} // namespace replyreader
} // namespace quorvane
