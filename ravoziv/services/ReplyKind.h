// The kinds of network reply the terminal reads, each with the most it takes of one: how many
// body bytes and how long the whole reply may run. An answer past either is refused by the
// reader (ReplyReader.h), never held or waited on without end.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane {

enum class ReplyKind {
    PanelReply,      // a data panel's service document
    ChartHistory,    // the chart's history and older pages
    DailyBars,       // the bar feed's daily history of one symbol
    BatchQuote,      // the bar feed's quotes for its universe
    VixQuote,        // the volatility index from its public sources
    HistoricalTicks, // a window of recorded trade ticks
    OutsideSource,   // a public outside source a panel reads directly
    ReplayTape,      // the film's and replay's recorded tape
    ReplayDepth,     // recorded books and depth episodes
    FilmBars,        // the film window's chart seed
    SignIn,          // sign-in, token refresh and activation
    UpdateManifest,  // the update manifest
    UpdateSignature, // the detached signature of a download
    Download,        // a file streamed to disk (updates, models, voice packs, sounds)
    AssetManifest,   // voice pack, sound and model manifests
    Image,           // a picture shown in a card
    ServiceDocument, // a service answer outside the panels (backtests, receipts, uploads)
    BrokerRest,      // a broker's or venue's REST answer
    Acknowledgement, // an answer only its status is read of (upload receipts, activation)
    WebhookAnswer,   // the trader's own alert receiver's answer: only its status is read
    Count
};

struct ReplyLimits {
    ReplyKind kind;
    const char* name; // in log lines and messages: "chart history"
    qint64 maxBytes;  // the largest body taken
    int deadlineMs;   // the longest a reply may run, sent to end; 0: no bound but the transfer time-out
    // The address is the trader's, not the terminal's service: a receiver's key may sit in its
    // path, so log lines name the host alone.
    bool privateAddress = false;
    // Only the answer's status is read: the reply ends the moment its status is in, whatever
    // the body then does (a receiver that holds it open would otherwise hold the post, and
    // everything queued behind it, until the deadline).
    bool answerIsStatus = false;
    // The longest a reply may bring nothing, from its start or its last bytes; 0: no bound of
    // its own. For a kind without a deadline: a peer that stops mid-body while the connection
    // stays open would hold the reply for ever, yet a slow large body must still complete.
    int idleMs = 0;
};

// The limits of a kind, from the one table of them.
const ReplyLimits& replyLimits(ReplyKind kind);

// What a refused reply is failed with: "reply too large (over 8 MB)", "reply too slow (not
// complete within 60 s)". Callers surface the text where their other failures go.
QString replyTooLargeText(qint64 maxBytes);
QString replyTooSlowText(int deadlineMs);
// What a reply that brought nothing for its idle bound ends with: "reply stalled (nothing came
// for 60 s)".
QString replyStalledText(int idleMs);
// A reply refused because the bodies arriving together hold the shared budget: "reply too
// large (over 96 MB with the replies arriving together)"; it reads as too large to callers.
QString replyTooLargeTogetherText(qint64 budgetBytes);
bool isReplyTooLargeText(const QString& reason);

} // namespace quorvane
