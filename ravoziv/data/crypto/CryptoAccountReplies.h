// What a trading venue's account reply says beyond its error text: that the session asks too
// often (and for how long to wait), that the terminal's clock is too far from the venue's, that
// the signature, the nonce or the key itself was refused; and where each venue tells its own time. One row per venue code, in CryptoAccountReplies.cpp.
#pragma once

#include "data/crypto/CryptoSigner.h"

#include <QByteArray>
#include <QJsonObject>

namespace quorvane::cryptoaccount {

// Key: the venue does not take the API key at all (unknown, deleted, expired, or not from this
// address), so every later request would be refused the same way. A right the key lacks for one
// request alone is no such answer: the others still serve.
enum class Trouble { None, RateLimit, Clock, Signature, Nonce, Key };

// HTTP 429 and 418 (an address ban) are rate limits on every venue; the rest is the venue's code.
Trouble troubleOf(CryptoVenue venue, int httpStatus, const QJsonObject& reply);

// How long the venue asked the session to wait, in ms: a Retry-After of whole seconds, or the
// end of a ban the reply names (Binance's "banned until <ms>", in venue time: offsetMs is the
// venue's clock minus the local one). 0 when the reply names no wait.
qint64 askedWaitMs(CryptoVenue venue, const QByteArray& retryAfter, const QJsonObject& reply, qint64 localNowMs,
                   qint64 offsetMs);

// The unsigned path of the venue's server time, or null when the session does not read it
// (Kraken signs with a nonce, Deribit's time is not read).
const char* clockPath(CryptoVenue venue);
// The venue time in ms that the time reply gives, 0 when it gives none.
qint64 venueTimeMs(CryptoVenue venue, const QJsonObject& reply);

} // namespace quorvane::cryptoaccount
