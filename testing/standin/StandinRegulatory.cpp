// "/api/panels/regulatory": recent documents from the securities, banking and derivatives
// regulators, newest first: final rules, proposals and releases, each with an https link.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace quorvane::standin {

namespace {

// The fields point at string literals and are read with fromLatin1 when the answer is built, so
// text added to the table has to stay within Latin-1.
struct Document {
    const char* agency;
    const char* kind;
    const char* title;
    const char* site;
};

// The length of this table matters to regulatoryJson, which walks it five entries at a time: 5 and
// 12 share no factor, so each entry is reached. With 15 entries the walk would visit three of them
// and repeat.
const Document kDocuments[] = {
    {"SEC", "sec", "Amendments to Form PF reporting for large hedge fund advisers", "https://www.sec.gov/rules/final/"},
    {"SEC", "sec", "Treasury clearing: extension of compliance dates", "https://www.sec.gov/rules/final/"},
    {"FDIC", "proposed", "Brokered deposits: proposed revisions to the primary purpose exception",
     "https://www.fdic.gov/news/federal-register-publications/"},
    {"FRB", "rule", "Enhanced supplementary leverage ratio: final rule",
     "https://www.federalreserve.gov/supervisionreg/"},
    {"OCC", "proposed", "Liquidity risk management: proposed discount-window readiness",
     "https://www.occ.gov/news-issuances/"},
    {"CFTC", "rule", "Swap dealer capital: final rule on alternative compliance",
     "https://www.cftc.gov/LawRegulation/"},
    {"FRB", "proposed", "Basel III endgame: re-proposal of market risk capital",
     "https://www.federalreserve.gov/supervisionreg/"},
    {"SEC", "sec", "Staff statement on tokenised money-market fund shares", "https://www.sec.gov/newsroom/"},
    {"FinCEN", "notice", "Beneficial ownership reporting: revised deadlines", "https://www.fincen.gov/news/"},
    {"FHFA", "rule", "Federal Home Loan Bank advances: liquidity guidance", "https://www.fhfa.gov/news/"},
    {"Treasury", "notice", "Quarterly refunding statement", "https://home.treasury.gov/news/press-releases/"},
    {"FDIC", "rule", "Deposit insurance assessment rates: final rule", "https://www.fdic.gov/news/"},
};

} // namespace

QByteArray regulatoryJson(const DocumentClock& clock) {
    constexpr int kItems = 24;
    const uint64_t key = docnoise::keyOf("regulatory");
    // One release per 20 hours means six of them span five days, so one UTC date in five carries
    // two.
    constexpr int64_t kEveryMs = 20LL * 3600000LL;
    const int64_t latest = clock.nowMs / kEveryMs;
    QJsonArray items;
    for (int back = 0; back < kItems; ++back) {
        // The slot number counts 20-hour periods since the epoch, so a release keeps its number,
        // date and link while newer ones push it down the list.
        const int64_t slot = latest - back;
        // Stepping through the list by a stride prime to its length: no document repeats within
        // twelve releases.
        const uint64_t start = docnoise::mix(clock.seed, key) % std::size(kDocuments);
        // With start 3, slot 100 gives (3 + 500) % 12 = 11 and slot 99 gives 498 % 12 = 6.
        // Twenty-four items go round the twelve entries twice.
        const Document& d = kDocuments[(start + 5 * uint64_t(slot)) % std::size(kDocuments)];
        // The date is that of the slot's start in UTC, so it does not depend on the machine's time
        // zone.
        const QDate day = QDateTime::fromMSecsSinceEpoch(slot * kEveryMs, QTimeZone::utc()).date();
        items.append(QJsonObject{
            {QStringLiteral("date"), day.toString(QStringLiteral("MM-dd"))},
            {QStringLiteral("agency"), QString::fromLatin1(d.agency)},
            {QStringLiteral("kind"), QString::fromLatin1(d.kind)},
            {QStringLiteral("title"), QString::fromLatin1(d.title)},
            {QStringLiteral("link"), QString::fromLatin1(d.site) + QStringLiteral("doc-%1").arg(slot)},
        });
    }
    return QJsonDocument(
               QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("as_of_ms"), double(clock.nowMs)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
