// The world exchanges' sessions as one table of instants worked out beforehand with the zone
// database's own tools (TZ=<zone> date -d '<local time>' +%s): open and closed, the minutes to
// the next change counted in real time, across midday breaks, other weekends and clock changes.
#include <gtest/gtest.h>

#include <QDateTime>

#include <cstring>
#include <set>

#include "market/WorldExchanges.h"

using namespace quorvane::market;

namespace {

const ExchangeDef& exchange(const char* name) {
    for (const ExchangeDef& e : worldExchanges())
        if (std::strcmp(e.name, name) == 0)
            return e;
    ADD_FAILURE() << name;
    return worldExchanges().front();
}

} // namespace

TEST(WorldExchanges, StatusAtInstantsWorkedOutBeforehand) {
    const struct {
        const char* exchange;
        qint64 epochSeconds;
        const char* when; // local time, for the reader
        bool open;
        int minutes;
    } cases[] = {
        {"New York Stock Exchange", 1749734940, "Thu 2025-06-12 09:29 New York", false, 1},
        {"New York Stock Exchange", 1749735000, "Thu 09:30", true, 390},
        {"New York Stock Exchange", 1749754800, "Thu 15:00, the last hour", true, 60},
        {"New York Stock Exchange", 1749754860, "Thu 15:01", true, 59},
        {"New York Stock Exchange", 1749758400, "Thu 16:00, to Friday's open", false, 1050},
        {"New York Stock Exchange", 1749821340, "Fri 2025-06-13 09:29", false, 1},
        {"New York Stock Exchange", 1749821400, "Fri 09:30", true, 390},
        {"New York Stock Exchange", 1749841200, "Fri 15:00", true, 60},
        {"New York Stock Exchange", 1749841260, "Fri 15:01", true, 59},
        {"New York Stock Exchange", 1749844800, "Fri 16:00, to Monday's open", false, 3930},
        // Friday's close to Monday's open over the spring-forward weekend is an hour shorter
        // than the wall clocks say: 64h30m, not 65h30m.
        {"New York Stock Exchange", 1741381200, "Fri 2025-03-07 16:00 EST", false, 3870},
        {"Tokyo Stock Exchange", 1749696300, "Thu 2025-06-12 11:45 Tokyo, the midday break", false, 45},
        {"Tokyo Stock Exchange", 1749699000, "Thu 12:30, the afternoon session", true, 180},
        {"Saudi Exchange (Tadawul)", 1749805200, "Fri 2025-06-13 12:00 Riyadh, to Sunday", false, 2760},
        {"Saudi Exchange (Tadawul)", 1749970800, "Sun 2025-06-15 10:00", true, 300},
        // London opens at 08:00 local all year: 08:00 UTC before the spring change, 07:00 after.
        {"London Stock Exchange", 1743145200, "Fri 2025-03-28 07:00 GMT", false, 60},
        {"London Stock Exchange", 1743404400, "Mon 2025-03-31 08:00 BST", true, 510},
        {"London Stock Exchange", 1743179400, "Fri 2025-03-28 16:30 GMT, over the spring change", false, 3750},
        {"London Stock Exchange", 1761289200, "Fri 2025-10-24 08:00 BST", true, 510},
        {"London Stock Exchange", 1761319800, "Fri 2025-10-24 16:30 BST, over the autumn change", false, 3870},
        {"London Stock Exchange", 1761548400, "Mon 2025-10-27 07:00 GMT", false, 60},
        // The US stock markets keep the vocabulary's calendar: closed on its holidays, to 13:00
        // on its half days.
        {"New York Stock Exchange", 1764190800, "Wed 2025-11-26 16:00, over Thanksgiving", false, 2490},
        {"New York Stock Exchange", 1764255600, "Thu 2025-11-27 10:00, Thanksgiving", false, 1410},
        {"New York Stock Exchange", 1764349200, "Fri 2025-11-28 12:00, the half day", true, 60},
        {"New York Stock Exchange", 1764352800, "Fri 13:00, closed early, to Monday", false, 4110},
        {"Nasdaq Stock Market", 1764349200, "Fri 2025-11-28 12:00, the half day", true, 60},
        {"Cboe BZX U.S. Equities", 1764352800, "Fri 2025-11-28 13:00 New York", false, 4110},
        {"New York Stock Exchange", 1766597400, "Wed 2025-12-24 12:30, Christmas Eve", true, 30},
        {"New York Stock Exchange", 1766599200, "Wed 13:00, over Christmas", false, 2670},
        {"New York Stock Exchange", 1766674800, "Thu 2025-12-25 10:00, Christmas", false, 1410},
        {"New York Stock Exchange", 1751561940, "Thu 2025-07-03 12:59", true, 1},
        {"New York Stock Exchange", 1783087200, "Fri 2026-07-03 10:00, for Saturday the 4th", false, 4290},
        {"London Stock Exchange", 1764237600, "Thu 2025-11-27 10:00 GMT", true, 390},
    };
    for (const auto& c : cases) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(c.epochSeconds, QTimeZone::utc());
        const SessionStatus s = exchangeStatus(exchange(c.exchange), at);
        EXPECT_TRUE(s.known) << c.when;
        // Riyadh has no calendar of the terminal's; every other row here has one.
        if (exchange(c.exchange).calendar != ExchangeCalendar::None)
            EXPECT_TRUE(s.holidaysKnown && s.changeKnown) << c.exchange << " " << c.when;
        EXPECT_EQ(s.open, c.open) << c.exchange << " " << c.when;
        EXPECT_EQ(s.nextIsOpen, !c.open) << c.when;
        EXPECT_EQ(s.minutesToChange, c.minutes) << c.exchange << " " << c.when;
        // The seconds of the instant are dropped, as the minute of the day is.
        const SessionStatus later = exchangeStatus(exchange(c.exchange), at.addSecs(59));
        EXPECT_EQ(later.minutesToChange, c.minutes) << c.when << " +59 s";
    }
}

// Christmas Day and Easter Monday on the map's exchanges: a calendar closes its holidays and
// counts over them to the next trading day; an exchange whose holidays the terminal does not know
// is never called open on them, only in its hours, and its countdown is the regular hours'.
TEST(WorldExchanges, ChristmasAndEasterMondayCloseWhereTheCalendarSaysAndAreUnknownElsewhere) {
    const struct {
        const char* exchange;
        qint64 epochSeconds;
        const char* when;
        bool open;
        int minutes;
        bool holidaysKnown;
        bool changeKnown;
    } cases[] = {
        {"London Stock Exchange", 1766656800, "Thu 2025-12-25 10:00 GMT, to Monday over Boxing Day", false, 5640, true,
         true},
        {"Xetra (Deutsche Boerse / Frankfurt)", 1766656800, "Thu 2025-12-25 11:00 CET", false, 5640, true, true},
        {"Euronext Paris", 1766656800, "Thu 2025-12-25 11:00 CET", false, 5640, true, true},
        {"Euronext Lisbon", 1766656800, "Thu 2025-12-25 10:00 WET", false, 5640, true, true},
        {"Toronto Stock Exchange", 1766674800, "Thu 2025-12-25 10:00 EST", false, 5730, true, true},
        {"Tokyo Stock Exchange", 1766624400, "Thu 2025-12-25 10:00 Tokyo, a trading day there", true, 90, true, true},
        {"Bolsa de Valores de Lima", 1766674800, "Thu 2025-12-25 10:00 Lima, no calendar", true, 300, false, false},
        {"SIX Swiss Exchange", 1766656800, "Thu 2025-12-25 11:00 Zurich, no calendar", true, 390, false, false},
        // London's half day: 12:30, then over Christmas and Boxing Day.
        {"London Stock Exchange", 1766577600, "Wed 2025-12-24 12:00 GMT", true, 30, true, true},
        {"London Stock Exchange", 1766581200, "Wed 2025-12-24 13:00 GMT", false, 6900, true, true},
        {"London Stock Exchange", 1775466000, "Mon 2026-04-06 10:00 BST, Easter Monday", false, 1320, true, true},
        {"Xetra (Deutsche Boerse / Frankfurt)", 1775462400, "Mon 2026-04-06 10:00 CEST", false, 1380, true, true},
        {"Australian Securities Exchange", 1775433600, "Mon 2026-04-06 10:00 AEST", false, 1440, true, true},
        {"Toronto Stock Exchange", 1775484000, "Mon 2026-04-06 10:00 EDT, a trading day there", true, 360, true, true},
        // Hong Kong's Easter Monday is a rule holiday and the day after it the Ching Ming holiday
        // moved off Sunday, which 2026's published calendar holds: closed to Wednesday's open.
        {"Hong Kong Stock Exchange", 1775440800, "Mon 2026-04-06 10:00 HKT", false, 2850, true, true},
        // A year whose lunar holidays are not held: after Easter Monday 2027 no rule decides the
        // Tuesday, so the countdown to it is not a certain one.
        {"Hong Kong Stock Exchange", 1806285600, "Mon 2027-03-29 10:00 HKT", false, 1410, true, false},
    };
    for (const auto& c : cases) {
        const SessionStatus s =
            exchangeStatus(exchange(c.exchange), QDateTime::fromSecsSinceEpoch(c.epochSeconds, QTimeZone::utc()));
        EXPECT_TRUE(s.known) << c.when;
        EXPECT_EQ(s.open, c.open) << c.exchange << " " << c.when;
        EXPECT_EQ(s.minutesToChange, c.minutes) << c.exchange << " " << c.when;
        EXPECT_EQ(s.holidaysKnown, c.holidaysKnown) << c.exchange << " " << c.when;
        EXPECT_EQ(s.changeKnown, c.changeKnown) << c.exchange << " " << c.when;
        EXPECT_EQ(s.openForCertain(), c.open && c.holidaysKnown) << c.exchange << " " << c.when;
    }
}

TEST(WorldExchanges, AnUnknownZoneIsUnknownAndTheTableHasFiftySevenRowsInFiftyFiveCities) {
    const ExchangeDef nowhere{"Nowhere Exchange", "Nowhere", "Mars/Olympus_Mons", 0, 0, 600, 900, -1, -1,
                              kMondayToFriday};
    const SessionStatus s = exchangeStatus(nowhere, QDateTime::fromSecsSinceEpoch(1749735000, QTimeZone::utc()));
    EXPECT_FALSE(s.known);
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.minutesToChange, -1);
    EXPECT_TRUE(s.nextIsOpen);

    const auto& table = worldExchanges();
    ASSERT_EQ(table.size(), 57u);
    std::set<std::string> cities;
    for (size_t i = 0; i < table.size(); ++i) {
        cities.insert(table[i].city);
        EXPECT_TRUE(worldExchangeZone(i).isValid()) << table[i].zone;
        // The table's zone is the one the row names, made once.
        EXPECT_EQ(worldExchangeZone(i).id(), QByteArray(table[i].zone));
        EXPECT_EQ(&worldExchangeZone(i), &worldExchangeZone(i));
    }
    EXPECT_EQ(cities.size(), 55u) << "New York and Mumbai each hold two exchanges";
    // Chicago's row keeps New York time.
    EXPECT_STREQ(exchange("Cboe BZX U.S. Equities").zone, "America/New_York");
}
