// The public sources the cross-asset panels read straight from the trader's machine: one
// setting per source holds its base address (scheme and host), HTTPS by default; while the
// service backend is a loopback one every default resolves to it, so a local run and the tests
// never reach past this machine. A value the trader set always wins.
#pragma once

#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

class QByteArray;

namespace quorvane::outside {

enum class Source { Okx, CoinMarkets, Nyiso, Caiso, Cboe, Deribit };

struct SourceSetting {
    Source source;
    const char* settingKey; // under the application's settings
    const char* builtIn;    // the public host, with its scheme
};

// One row per source.
const SourceSetting& settingOf(Source source);
// The base address in use now (setting, else the default or the loopback service).
QString baseOf(Source source);
// The base address followed by the path, with the query.
QUrl urlOf(Source source, const QString& path, const QUrlQuery& query = {});

// The array under "data" of a reply's top-level object (OKX's envelope); empty when the body
// is not such a document.
QJsonArray okxData(const QByteArray& body);
// The same, but nothing when the body is no such envelope: a captive portal's or a protection
// service's web page sent as a success, OKX's own rate-limit answer ({"code":"50011", no "data"}),
// bytes that are no document. Such a body says nothing of the market, so what a panel shows stays.
std::optional<QJsonArray> okxEnvelopeData(const QByteArray& body);
// A number OKX sends as text; `unread` when it does not read (an empty text for a swap listed
// minutes ago, a field left out).
double okxNumber(const QJsonValue& value, double unread = 0.0);
// A perpetual's last price above 0: 4 decimals below 10 and 2 from there, and below 1 as many as
// keep a coin's first four digits, so PEPE at 0.00001234 never reads "0.0000".
QString perpPriceText(double last);
// The coin of an instrument id: the text before its first "-".
QString instrumentCoin(const QString& instId);

} // namespace quorvane::outside
