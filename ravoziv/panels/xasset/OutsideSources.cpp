// The outside sources' addresses and OKX's envelope; see OutsideSources.h.
#include "panels/xasset/OutsideSources.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/numtext.h"
#include "data/ServiceRequest.h"
#include "market/PriceText.h"

namespace quorvane::outside {

namespace {

// Maps each public source to its setting key and built-in host, builds request URLs from them, and
// reads OKX replies and prices. A URL goes through urlOf, baseOf and settingOf in turn, with
// feedHostSetting choosing the host.
constexpr SourceSetting kSources[] = {
    {Source::Okx, "feeds/okxHost", "https://www.okx.com"},
    {Source::CoinMarkets, "feeds/coinMarketsHost", "https://api.coingecko.com"},
    {Source::Nyiso, "feeds/nyisoHost", "https://mis.nyiso.com"},
    {Source::Caiso, "feeds/caisoHost", "https://oasis.caiso.com"},
    {Source::Cboe, "feeds/cboeHost", "https://cdn.cboe.com"},
    {Source::Deribit, "feeds/deribitHost", "https://www.deribit.com"},
};

} // namespace

const SourceSetting& settingOf(Source source) {
    for (const SourceSetting& s : kSources)
        if (s.source == source)
            return s;
    // Every enumerator has a row above; a value without one would get the OKX row.
    return kSources[0];
}

QString baseOf(Source source) {
    const SourceSetting& s = settingOf(source);
    return feedHostSetting(s.settingKey, QLatin1String(s.builtIn));
}

QUrl urlOf(Source source, const QString& path, const QUrlQuery& query) {
    QUrl url(baseOf(source) + path);
    // With no query items, a query already written in the path is kept; with some, setQuery
    // replaces it.
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

std::optional<QJsonArray> okxEnvelopeData(const QByteArray& body) {
    // Bytes that do not parse give an empty object, whose "data" is undefined and so fails the
    // array test.
    const QJsonValue data = QJsonDocument::fromJson(body).object().value(QLatin1String("data"));
    if (!data.isArray())
        return std::nullopt;
    return data.toArray();
}

QJsonArray okxData(const QByteArray& body) { return okxEnvelopeData(body).value_or(QJsonArray()); }

double okxNumber(const QJsonValue& value, double unread) {
    bool ok = false;
    // Only JSON strings are read: a bare number gives an empty text here and so returns unread.
    const double v = value.toString().toDouble(&ok);
    return ok ? v : unread;
}

QString perpPriceText(double last) {
    if (last >= 1)
        return numtext::number(last, 'f', last < 10 ? 4 : 2);
    PriceRule coin;
    coin.belowOne = PriceBelowOne::Coin;
    return priceStrByRule(last, priceRuleAtLevel(coin, last));
}

QString instrumentCoin(const QString& instId) { return instId.section(QLatin1Char('-'), 0, 0); }

} // namespace quorvane::outside
