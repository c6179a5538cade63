// See WorldMapSearch.h.
#include "panels/world_map/WorldMapSearch.h"

#include <set>

#include "core/Translation.h"
#include "market/WorldExchanges.h"

namespace quorvane::worldmap {

namespace {

// A name as a keyboard without its accents types it: "Côte d'Ivoire" is found by "cote", and a
// "São Paulo" typed with its tilde finds the exchanges' "Sao Paulo". Only the marks over Latin
// letters go: a kana's voicing mark tells two words apart.
QString withoutMarks(const QString& text) {
    // Decomposition splits "ô" into "o" and a combining mark, so the loop can drop the mark alone.
    // Letters that decompose come out decomposed, so both sides of a comparison must pass through
    // here.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    bool afterLatin = false;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            // A mark leaves afterLatin as it was, so several marks stacked on one Latin letter all
            // go.
            if (!afterLatin)
                out.append(c);
            continue;
        }
        afterLatin = c.unicode() < 0x0250;
        out.append(c);
    }
    return out;
}

// The query must already have been through withoutMarks; only the name is folded here.
bool holds(const QString& name, const QString& foldedQuery) {
    return withoutMarks(name).contains(foldedQuery, Qt::CaseInsensitive);
}

} // namespace

std::vector<SearchResult> searchPlaces(const QString& query, const std::vector<Country>& countries,
                                       const QHash<QString, QPointF>& centers) {
    std::vector<SearchResult> out;
    const QString q = withoutMarks(query.trimmed());
    // An empty string is contained in every name, so without this a blank query would list the
    // first eight countries.
    if (q.isEmpty())
        return out;
    for (size_t i = 0; i < countries.size(); ++i) {
        // Countries and exchanges share one cap: eight matching countries leave no room for an
        // exchange.
        if (out.size() >= kMaxSearchResults)
            return out;
        const Country& c = countries[i];
        // The trader may type the name as the locale writes it ("日本") or in English.
        if (!holds(c.name, q) && !holds(trCountry(c.name), q))
            continue;
        const auto center = centers.constFind(c.iso2.toUpper());
        // A country without a centre is placed at the middle of its bounding box.
        const QPointF at = center != centers.constEnd()
                               ? center.value()
                               : QPointF((c.minLon + c.maxLon) / 2.0, (c.minLat + c.maxLat) / 2.0);
        out.push_back({c.name, QStringLiteral("country"), int(i), at.x(), at.y()});
    }
    for (const market::ExchangeDef& e : market::worldExchanges()) {
        if (out.size() >= kMaxSearchResults)
            return out;
        const QString city = QString::fromLatin1(e.city), name = QString::fromLatin1(e.name);
        if (holds(city, q) || holds(name, q))
            out.push_back({city, name, -1, e.lon, e.lat});
    }
    return out;
}

int countryAt(const std::vector<Country>& countries, double lon, double lat) {
    for (size_t i = 0; i < countries.size(); ++i) {
        const Country& c = countries[i];
        if (lon < c.minLon || lon > c.maxLon || lat < c.minLat || lat > c.maxLat)
            continue;
        // One flag serves all rings: a point in a hole flips it twice, by the outer ring and by
        // the hole, and ends outside.
        bool odd = false;
        for (const auto& ring : c.rings) {
            const size_t n = ring.size();
            // For an empty ring n - 1 wraps round, but the loop body never runs, so b is not used.
            for (size_t a = 0, b = n - 1; a < n; b = a++) {
                const auto& [x1, y1] = ring[b];
                const auto& [x2, y2] = ring[a];
                // The strict comparison on both ends counts a shared vertex once and skips level
                // edges, so y2 - y1 is never zero here. For an edge from (0, 0) to (10, 10) and
                // lat 4 the crossing is at 4: lon 3 flips the flag, lon 5 does not.
                if ((y1 > lat) != (y2 > lat) && lon < (x2 - x1) * (lat - y1) / (y2 - y1) + x1)
                    odd = !odd;
            }
        }
        if (odd)
            return int(i);
    }
    return -1;
}

// It does not clamp p. At 0.25 it gives 0.15625, at 0.5 exactly 0.5.
double flyEase(double p) { return p * p * (3 - 2 * p); }

double flyTargetLongitude(double startLon, double lon) {
    // The result may leave -180 .. 180: from 170 to -170 it gives 190, a 20 degree flight east.
    while (lon - startLon > 180)
        lon -= 360;
    while (lon - startLon < -180)
        lon += 360;
    return lon;
}

QStringList countryInstruments(const QString& iso) {
    const QString code = iso.toUpper();
    if (code.size() != 2)
        return {};
    static const struct {
        const char* iso;
        QStringList instruments;
    } kLists[] = {
        {"US", {"SPX", "NDX", "US10Y", "DXY", "VIX"}},
        {"GB", {"FTSE", "GBPUSD"}},
        {"DE", {"DAX", "EURUSD"}},
        {"FR", {"CAC", "EURUSD"}},
        {"CH", {"SMI"}},
        {"JP", {"N225", "USDJPY"}},
        {"CN", {"SHCOMP", "USDCNY"}},
        {"HK", {"HSI"}},
        {"KR", {"KOSPI"}},
        {"IN", {"NIFTY"}},
    };
    for (const auto& row : kLists)
        if (code == QLatin1String(row.iso))
            return row.instruments;
    static const std::set<QString> kEuro = {"IT", "ES", "NL", "BE", "AT", "PT", "IE", "FI", "GR",
                                            "SK", "SI", "LU", "LV", "LT", "EE", "CY", "MT"};
    // Reached only by codes without a row above, so DE and FR keep their own lists.
    if (kEuro.count(code))
        return {QStringLiteral("EURUSD")};
    return {};
}

} // namespace quorvane::worldmap
