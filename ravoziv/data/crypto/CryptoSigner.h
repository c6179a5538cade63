// Signing private REST requests for the five crypto trading venues: per venue the string that
// is signed, the keyed hash, the signature's encoding and where key, timestamp, signature,
// passphrase and nonce travel. Static functions of their arguments, safe on any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quorvane {

// The trading venues; a separate numbering from the public depth venues.
enum class CryptoVenue : qint32 { Bybit = 0, Okx = 1, Binance = 2, Kraken = 3, Deribit = 4 };

struct CryptoVenueInfo {
    QString restBase;
    QString restTestBase;
    bool hasTestnet = false;
    bool needsPassphrase = false;
    QString displayName;
    QString slug; // the venue's settings and keychain name ("bybit", "okx", ...)
};

struct SignedRequest {
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray query;
    QByteArray body;
    QByteArray contentType;
    // Why nothing was signed (a secret the venue's scheme cannot use); empty when signed.
    QString error;
};

class CryptoSigner {
public:
    static QString isoMs(qint64 ms);
    // Base addresses, with the settings "cryptoTrade/<venue>_rest" and "cryptoTrade/<venue>_rest_test"
    // over the venues' published hosts.
    static CryptoVenueInfo info(CryptoVenue venue);
    static QString restHost(CryptoVenue venue, bool testnet);
    static SignedRequest signRest(CryptoVenue venue, const QString& apiKey, const QByteArray& secret,
                                  const QString& passphrase, const QByteArray& method, const QByteArray& path,
                                  const QByteArray& query, const QByteArray& body, qint64 timestampMs, qint64 nonce);
    static bool runSelfTest(QString* out);

    // Kraken's signature over a complete form body; empty when the secret is not Base64.
    static QByteArray krakenSignature(const QByteArray& path, const QByteArray& nonceText, const QByteArray& postData,
                                      const QByteArray& base64Secret);
    static QByteArray hmacSha256Hex(const QByteArray& key, const QByteArray& message);
    static QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& message);
    static bool isVenue(CryptoVenue venue);
};

} // namespace quorvane
