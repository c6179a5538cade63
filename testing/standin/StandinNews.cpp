// "/api/news": 150 headlines, newest first, one every two minutes on the stand-in's clock.
// A headline keeps its id and text while it scrolls down the feed, so read marks hold; some
// name ES or NVDA, so a workspace filter finds something.
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace quorvane::standin {

namespace {

// At two minutes apart, 150 headlines reach back about five hours.
constexpr int kNewsCount = 150;
constexpr int64_t kNewsCadenceMs = 120000;

struct NewsCompany {
    const char* ticker;
    double price; // where a price target is measured from
};

const NewsCompany kNewsCompanies[] = {{"NVDA", 180}, {"AAPL", 230},  {"MSFT", 510}, {"TSLA", 330}, {"AMZN", 225},
                                      {"META", 720}, {"GOOGL", 195}, {"AMD", 165},  {"JPM", 290},  {"XOM", 112}};
const char* const kNewsMarkets[] = {"ES futures", "NQ futures", "Treasury yields", "Crude oil",
                                    "Gold",       "The dollar", "Bitcoin",         "The VIX"};
// What moves a share, by the way it moved.
const char* const kNewsReasonsUp[] = {"an earnings beat", "a guidance raise", "an upgrade", "a data-centre deal"};
const char* const kNewsReasonsDown[] = {"an earnings miss", "a guidance cut", "a downgrade", "supply-chain news"};
const char* const kNewsTopics[] = {"the jobs report", "Fed minutes", "CPI", "retail sales", "a Treasury auction"};
const char* const kNewsSpeakers[] = {"Waller", "Logan", "Bowman", "Goolsbee", "Williams"};

// The list's length is deduced from the array, so entries can be added without touching a count;
// doing so does change which entry a given slot picks.
template <size_t N>
const char* newsPick(const char* const (&list)[N], uint64_t seed, uint64_t slot, uint64_t salt) {
    // A draw of 0.5 over the eight markets gives index 4, "Gold". The remainder keeps the index
    // inside the list.
    return list[size_t(docnoise::unit(seed, slot, salt) * double(N)) % N];
}

const NewsCompany& newsCompany(uint64_t seed, uint64_t slot, uint64_t salt) {
    constexpr size_t n = std::size(kNewsCompanies);
    return kNewsCompanies[size_t(docnoise::unit(seed, slot, salt) * double(n)) % n];
}

// Built from the seed and slot alone, never from the clock, which is what keeps a headline's text
// fixed. Each salt names a separate draw, so choices such as template, direction and company don't
// follow one another. Changing a salt rewrites the headlines that use it.
QString newsTitle(uint64_t seed, int64_t slot) {
    const uint64_t s = uint64_t(slot);
    const double roll = docnoise::unit(seed, s, 10);
    const bool up = docnoise::unit(seed, s, 11) < 0.55;
    // Runs from 0.4 upwards with one decimal: a draw of 0.5 gives 3.4.
    const QString pct = QString::number(0.4 + 6.0 * docnoise::unit(seed, s, 12), 'f', 1);
    const NewsCompany& listed = newsCompany(seed, s, 13);
    const QString company = QString::fromLatin1(listed.ticker);
    // The limits are cumulative, so each branch's weight is the gap to the one before: 0.22 for
    // this one, 0.18 for the next, then 0.12, 0.10, 0.14, 0.12 and the remaining 0.12. Moving one
    // limit changes two weights.
    if (roll < 0.22)
        return QStringLiteral("%1 shares %2 %3% after %4")
            .arg(company, up ? QStringLiteral("rise") : QStringLiteral("fall"), pct,
                 QString::fromLatin1(up ? newsPick(kNewsReasonsUp, seed, s, 14)
                                        : newsPick(kNewsReasonsDown, seed, s, 14)));
    if (roll < 0.40)
        return QStringLiteral("%1 %2 as traders weigh %3")
            .arg(QString::fromLatin1(newsPick(kNewsMarkets, seed, s, 15)),
                 up ? QStringLiteral("higher") : QStringLiteral("lower"),
                 QString::fromLatin1(newsPick(kNewsTopics, seed, s, 16)));
    // The conversion to int drops the fraction: a draw of 0.52 gives 24.8 and prints 24.
    if (roll < 0.52)
        return QStringLiteral("ES futures %1 %2 points in overnight trade")
            .arg(up ? QStringLiteral("add") : QStringLiteral("shed"),
                 QString::number(int(4 + 40 * docnoise::unit(seed, s, 17))));
    if (roll < 0.62)
        return QStringLiteral("NVDA options volume surges ahead of %1")
            .arg(QString::fromLatin1(newsPick(kNewsTopics, seed, s, 18)));
    // The factors stay on their own side of the price, so a lifted target is above it and a cut
    // one below. For a price of 180 and a draw of 0.5, lifting gives 180 x 1.23 = 221.4, printed
    // as $221, and cutting gives 180 x 0.82 = 147.6, printed as $148.
    if (roll < 0.76)
        // A target some way above or below where the share trades, in whole dollars.
        return QStringLiteral("Analyst %1 %2 price target to $%3")
            .arg(up ? QStringLiteral("lifts") : QStringLiteral("cuts"), company,
                 QString::number(qRound(listed.price * (up ? 1.08 + 0.3 * docnoise::unit(seed, s, 19)
                                                           : 0.72 + 0.2 * docnoise::unit(seed, s, 19)))));
    if (roll < 0.88)
        return QStringLiteral("Fed's %1 says policy is %2")
            .arg(QString::fromLatin1(newsPick(kNewsSpeakers, seed, s, 20)),
                 up ? QStringLiteral("well positioned") : QStringLiteral("still restrictive"));
    // Takes whatever the limits above leave, so every roll yields a title. The company is a draw
    // of its own under salt 21, not the one picked at the top.
    return QStringLiteral("Options traders %1 %2 hedges into %3")
        .arg(up ? QStringLiteral("add") : QStringLiteral("unwind"),
             QString::fromLatin1(newsCompany(seed, s, 21).ticker),
             QString::fromLatin1(newsPick(kNewsTopics, seed, s, 22)));
}

} // namespace

QByteArray newsJson(const DocumentClock& clock) {
    // Counts whole two-minute slots since the epoch; the feed moves down by one headline when it
    // steps up.
    const int64_t newest = clock.nowMs / kNewsCadenceMs;
    QJsonArray headlines;
    for (int k = 0; k < kNewsCount; ++k) {
        const int64_t slot = newest - k;
        // Within its two minutes and never after the clock: no headline is stamped in the future.
        const int64_t atMs = slot * kNewsCadenceMs - int64_t(docnoise::unit(clock.seed, uint64_t(slot), 1) * 100000.0);
        // The time is moved back by at most 100 seconds, less than the 120 between slots, so
        // neighbouring headlines can't swap places and the feed stays newest first. The id comes
        // from the slot, not the position k, and so stays with its headline as it moves down.
        headlines.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("qn-%1").arg(slot)},
            {QStringLiteral("title"), newsTitle(clock.seed, slot)},
            {QStringLiteral("time"), QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC).toString(Qt::ISODate)},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("headlines"), headlines}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
