// See WorldExchanges.h.
#include "market/WorldExchanges.h"

#include <algorithm>
#include <climits>

namespace quorvane::market {

namespace {

// Holds a table of exchanges and works out from it whether one is trading at an instant and how
// many minutes remain to its next open or close. exchangeStatus turns the instant into a local
// date and minute, sessionsOn fits the table hours to the calendar for that day, and a scan over
// the following days finds the next change. Session times are minutes after local midnight, with
// -1 for a session that does not exist. The zone list is built row for row from the table, so one
// index serves both.
constexpr int hm(int h, int m) { return h * 60 + m; }
constexpr unsigned kMF = kMondayToFriday;
constexpr unsigned kST = kSundayToThursday;
constexpr ExchangeCalendar kUs = ExchangeCalendar::UsEquity;
constexpr ExchangeCalendar kLondon = ExchangeCalendar::London;
constexpr ExchangeCalendar kXetra = ExchangeCalendar::Xetra;
constexpr ExchangeCalendar kEuronext = ExchangeCalendar::Euronext;
constexpr ExchangeCalendar kToronto = ExchangeCalendar::Toronto;
constexpr ExchangeCalendar kTokyo = ExchangeCalendar::Tokyo;
constexpr ExchangeCalendar kHongKong = ExchangeCalendar::HongKong;
constexpr ExchangeCalendar kSydney = ExchangeCalendar::Sydney;

// An invalid QDate reads as year, month and day 0, so it becomes a date whose ok() is false.
std::chrono::year_month_day civil(const QDate& date) {
    using namespace std::chrono;
    return year(date.year()) / month(unsigned(date.month())) / day(unsigned(date.day()));
}

// The date must be valid, since dayOfWeek() is 0 otherwise and the shift count would be negative.
// With kSundayToThursday (79 = 64 + 15), Sunday shifts by 6 and leaves 1, while Friday shifts by 4
// and leaves 4, whose low bit is 0.
bool listedWeekday(const ExchangeDef& def, const QDate& date) { return (def.weekdays >> (date.dayOfWeek() - 1)) & 1u; }

// A day's sessions as its calendar leaves them: none on a listed weekday a holiday closes, the
// last close brought forward on a half day (an afternoon session it swallows is gone).
struct DaySessions {
    int open = -1, close = -1, open2 = -1, close2 = -1;
};

// Only a definite Holiday empties a listed weekday. An Unknown day keeps its table hours, and
// exchangeStatus reports the doubt separately through holidaysKnown and changeKnown.
DaySessions sessionsOn(const ExchangeDef& def, const QDate& date) {
    DaySessions s;
    if (!listedWeekday(def, date) || holidayStatus(def.calendar, civil(date)) == HolidayStatus::Holiday)
        return s;
    s = {def.open, def.close, def.open2, def.close2};
    if (const int cut = earlyCloseCut(def.calendar, civil(date)); cut > 0) {
        // The cut is taken from the day's final close, then caps both sessions. Hong Kong with a
        // cut of 240 gets 960 - 240 = 720: the morning still ends at 12:00, and the afternoon's
        // close falls to 720, before its open at 780. London's single session with the same cut
        // ends at 990 - 240 = 750, 12:30.
        const int last = (def.open2 >= 0 ? def.close2 : def.close) - cut;
        s.close = std::min(s.close, last);
        if (s.open2 >= 0)
            s.close2 = std::min(s.close2, last);
    }
    // An emptied afternoon must lose its open as well, or the scan in exchangeStatus would count
    // down to a 13:00 reopening that does not happen.
    if (s.open2 >= 0 && s.close2 <= s.open2)
        s.open2 = s.close2 = -1;
    // The same applies to a cut that reaches back to the first open: the whole session goes, not
    // just its close.
    if (s.close <= s.open)
        s.open = s.close = -1;
    return s;
}

} // namespace

const std::vector<ExchangeDef>& worldExchanges() {
    // Built on the first call and never changed, so row addresses and indices stay valid for the
    // life of the program; both exchangeStatus and worldExchangeZone depend on that. Hours follow
    // the zone column, not the city: the Calgary row trades 9:30 to 16:00 on Toronto time. A row
    // that ends at its weekday mask gets ExchangeCalendar::None, so its holidays are unknown.
    static const std::vector<ExchangeDef> table = {
        {"TSX Venture Exchange", "Calgary", "America/Toronto", 51.0461, -114.0631, hm(9, 30), hm(16, 0), -1, -1, kMF,
         kToronto},
        {"Bolsa Mexicana de Valores", "Mexico City", "America/Mexico_City", 19.4275, -99.1672, hm(8, 30), hm(15, 0), -1,
         -1, kMF},
        {"Cboe BZX U.S. Equities", "Chicago", "America/New_York", 41.8807, -87.6278, hm(9, 30), hm(16, 0), -1, -1, kMF,
         kUs},
        {"Toronto Stock Exchange", "Toronto", "America/Toronto", 43.6481, -79.3818, hm(9, 30), hm(16, 0), -1, -1, kMF,
         kToronto},
        {"Bolsa de Valores de Lima", "Lima", "America/Lima", -12.0959, -77.0334, hm(8, 30), hm(15, 0), -1, -1, kMF},
        {"Bolsa de Valores de Colombia", "Bogota", "America/Bogota", 4.668, -74.0555, hm(9, 30), hm(16, 0), -1, -1,
         kMF},
        {"New York Stock Exchange", "New York", "America/New_York", 40.7069, -74.0113, hm(9, 30), hm(16, 0), -1, -1,
         kMF, kUs},
        {"Nasdaq Stock Market", "New York", "America/New_York", 40.7069, -74.0113, hm(9, 30), hm(16, 0), -1, -1, kMF,
         kUs},
        {"Santiago Stock Exchange", "Santiago", "America/Santiago", -33.4421, -70.6535, hm(9, 30), hm(16, 0), -1, -1,
         kMF},
        {"Bolsas y Mercados Argentinos (BYMA)", "Buenos Aires", "America/Argentina/Buenos_Aires", -34.608, -58.3742,
         hm(10, 30), hm(17, 0), -1, -1, kMF},
        {"B3 (Brasil Bolsa Balcao)", "Sao Paulo", "America/Sao_Paulo", -23.5448, -46.6342, hm(10, 0), hm(16, 55), -1,
         -1, kMF},
        {"Euronext Lisbon", "Lisbon", "Europe/Lisbon", 38.71, -9.14, hm(8, 0), hm(16, 30), -1, -1, kMF, kEuronext},
        {"Casablanca Stock Exchange", "Casablanca", "Africa/Casablanca", 33.5731, -7.5898, hm(9, 30), hm(15, 30), -1,
         -1, kMF},
        {"Euronext Dublin", "Dublin", "Europe/Dublin", 53.3478, -6.2597, hm(8, 0), hm(16, 28), -1, -1, kMF},
        {"Bolsa de Madrid (BME)", "Madrid", "Europe/Madrid", 40.4165, -3.6932, hm(9, 0), hm(17, 30), -1, -1, kMF},
        {"London Stock Exchange", "London", "Europe/London", 51.5155, -0.0986, hm(8, 0), hm(16, 30), -1, -1, kMF,
         kLondon},
        {"Euronext Paris", "Paris", "Europe/Paris", 48.8698, 2.3412, hm(9, 0), hm(17, 30), -1, -1, kMF, kEuronext},
        {"Nigerian Exchange (NGX)", "Lagos", "Africa/Lagos", 6.5244, 3.3792, hm(9, 0), hm(16, 0), -1, -1, kMF},
        {"Euronext Brussels", "Brussels", "Europe/Brussels", 50.8476, 4.3572, hm(9, 0), hm(17, 30), -1, -1, kMF,
         kEuronext},
        {"Euronext Amsterdam", "Amsterdam", "Europe/Amsterdam", 52.365, 4.895, hm(9, 0), hm(17, 30), -1, -1, kMF,
         kEuronext},
        {"SIX Swiss Exchange", "Zurich", "Europe/Zurich", 47.3667, 8.55, hm(9, 0), hm(17, 30), -1, -1, kMF},
        {"Xetra (Deutsche Boerse / Frankfurt)", "Frankfurt", "Europe/Berlin", 50.1109, 8.6821, hm(9, 0), hm(17, 30), -1,
         -1, kMF, kXetra},
        {"Euronext Milan (Borsa Italiana)", "Milan", "Europe/Rome", 45.4654, 9.1859, hm(9, 0), hm(17, 30), -1, -1, kMF},
        {"Oslo Bors (Euronext Oslo)", "Oslo", "Europe/Oslo", 59.9139, 10.7522, hm(9, 0), hm(16, 30), -1, -1, kMF},
        {"Nasdaq Copenhagen", "Copenhagen", "Europe/Copenhagen", 55.6761, 12.5683, hm(9, 0), hm(17, 0), -1, -1, kMF},
        {"Vienna Stock Exchange (Wiener Boerse)", "Vienna", "Europe/Vienna", 48.2082, 16.3738, hm(9, 0), hm(17, 30), -1,
         -1, kMF},
        {"Nasdaq Stockholm", "Stockholm", "Europe/Stockholm", 59.3326, 18.0649, hm(9, 0), hm(17, 30), -1, -1, kMF},
        {"Warsaw Stock Exchange (GPW)", "Warsaw", "Europe/Warsaw", 52.2297, 21.0122, hm(9, 0), hm(17, 0), -1, -1, kMF},
        {"Athens Stock Exchange (Euronext Athens)", "Athens", "Europe/Athens", 37.9838, 23.7275, hm(10, 15), hm(17, 0),
         -1, -1, kMF},
        {"Johannesburg Stock Exchange", "Johannesburg", "Africa/Johannesburg", -26.2041, 28.0473, hm(9, 0), hm(17, 0),
         -1, -1, kMF},
        {"Borsa Istanbul", "Istanbul", "Europe/Istanbul", 41.0082, 28.9784, hm(10, 0), hm(18, 0), -1, -1, kMF},
        {"Egyptian Exchange", "Cairo", "Africa/Cairo", 30.0444, 31.2357, hm(10, 0), hm(14, 30), -1, -1, kST},
        {"Tel Aviv Stock Exchange", "Tel Aviv", "Asia/Jerusalem", 32.0853, 34.7818, hm(9, 59), hm(17, 14), -1, -1, kST},
        {"Nairobi Securities Exchange", "Nairobi", "Africa/Nairobi", -1.2921, 36.8219, hm(9, 30), hm(15, 0), -1, -1,
         kMF},
        {"Moscow Exchange (MOEX)", "Moscow", "Europe/Moscow", 55.7501, 37.5375, hm(10, 0), hm(18, 40), -1, -1, kMF},
        {"Saudi Exchange (Tadawul)", "Riyadh", "Asia/Riyadh", 24.7136, 46.6753, hm(10, 0), hm(15, 0), -1, -1, kST},
        {"Boursa Kuwait", "Kuwait City", "Asia/Kuwait", 29.3759, 47.9774, hm(9, 0), hm(13, 0), -1, -1, kST},
        {"Bahrain Bourse", "Manama", "Asia/Bahrain", 26.2235, 50.5876, hm(9, 30), hm(13, 0), -1, -1, kST},
        {"Qatar Stock Exchange", "Doha", "Asia/Qatar", 25.2854, 51.531, hm(9, 30), hm(13, 15), -1, -1, kST},
        {"Abu Dhabi Securities Exchange", "Abu Dhabi", "Asia/Dubai", 24.4539, 54.3773, hm(10, 0), hm(15, 0), -1, -1,
         kST},
        {"Dubai Financial Market", "Dubai", "Asia/Dubai", 25.2048, 55.2708, hm(10, 0), hm(15, 0), -1, -1, kST},
        {"BSE (Bombay Stock Exchange)", "Mumbai", "Asia/Kolkata", 18.93, 72.8334, hm(9, 15), hm(15, 30), -1, -1, kMF},
        {"National Stock Exchange of India", "Mumbai", "Asia/Kolkata", 19.061, 72.865, hm(9, 15), hm(15, 30), -1, -1,
         kMF},
        {"Stock Exchange of Thailand", "Bangkok", "Asia/Bangkok", 13.7563, 100.5018, hm(10, 0), hm(12, 30), hm(14, 0),
         hm(16, 30), kMF},
        {"Bursa Malaysia", "Kuala Lumpur", "Asia/Kuala_Lumpur", 3.139, 101.6869, hm(9, 0), hm(12, 30), hm(14, 30),
         hm(16, 45), kMF},
        {"Singapore Exchange", "Singapore", "Asia/Singapore", 1.2792, 103.8523, hm(9, 0), hm(12, 0), hm(13, 0),
         hm(17, 0), kMF},
        {"Ho Chi Minh Stock Exchange (HOSE)", "Ho Chi Minh City", "Asia/Ho_Chi_Minh", 10.772, 106.7009, hm(9, 0),
         hm(11, 30), hm(13, 0), hm(14, 30), kMF},
        {"Indonesia Stock Exchange", "Jakarta", "Asia/Jakarta", -6.2233, 106.8094, hm(9, 0), hm(11, 30), hm(13, 30),
         hm(15, 0), kMF},
        {"Shenzhen Stock Exchange", "Shenzhen", "Asia/Shanghai", 22.5429, 114.0596, hm(9, 30), hm(11, 30), hm(13, 0),
         hm(15, 0), kMF},
        {"Hong Kong Stock Exchange", "Hong Kong", "Asia/Hong_Kong", 22.2839, 114.1588, hm(9, 30), hm(12, 0), hm(13, 0),
         hm(16, 0), kMF, kHongKong},
        {"Philippine Stock Exchange", "Manila", "Asia/Manila", 14.5547, 121.0244, hm(9, 30), hm(12, 0), hm(13, 0),
         hm(14, 45), kMF},
        {"Shanghai Stock Exchange", "Shanghai", "Asia/Shanghai", 31.2304, 121.4737, hm(9, 30), hm(11, 30), hm(13, 0),
         hm(15, 0), kMF},
        {"Taiwan Stock Exchange", "Taipei", "Asia/Taipei", 25.0339, 121.5645, hm(9, 0), hm(13, 30), -1, -1, kMF},
        {"Korea Exchange (KRX)", "Seoul", "Asia/Seoul", 37.5251, 126.927, hm(9, 0), hm(15, 30), -1, -1, kMF},
        {"Tokyo Stock Exchange", "Tokyo", "Asia/Tokyo", 35.6817, 139.7707, hm(9, 0), hm(11, 30), hm(12, 30), hm(15, 30),
         kMF, kTokyo},
        {"Australian Securities Exchange", "Sydney", "Australia/Sydney", -33.8678, 151.2073, hm(10, 0), hm(16, 0), -1,
         -1, kMF, kSydney},
        {"New Zealand's Exchange (NZX)", "Wellington", "Pacific/Auckland", -41.2865, 174.7762, hm(10, 0), hm(16, 45),
         -1, -1, kMF},
    };
    return table;
}

const QTimeZone& worldExchangeZone(size_t row) {
    static const std::vector<QTimeZone> zones = [] {
        std::vector<QTimeZone> out;
        for (const ExchangeDef& def : worldExchanges())
            out.emplace_back(QByteArray(def.zone));
        return out;
    }();
    // Static because the function returns a reference. A row past the end gets this invalid zone,
    // which exchangeStatus answers with an unknown status.
    static const QTimeZone invalid;
    return row < zones.size() ? zones[row] : invalid;
}

// Works in two passes over the same day rules: today's sessions decide whether the exchange is
// open, then a forward scan looks for the first close if it is open or the first open if it is
// not.
SessionStatus exchangeStatus(const ExchangeDef& def, const QTimeZone& zone, const QDateTime& at) {
    SessionStatus status;
    if (!zone.isValid() || !at.isValid())
        return status;
    status.known = true;
    // Seconds are dropped, as the local minute of day is.
    const qint64 atMs = at.toMSecsSinceEpoch();
    // The double remainder rounds down before 1970 too: for -1 ms it gives 59999, so the minute
    // starts at -60000 and not at 0.
    const QDateTime minute = QDateTime::fromMSecsSinceEpoch(atMs - ((atMs % 60000) + 60000) % 60000, zone);
    const QDate today = minute.date();
    const int m = minute.time().hour() * 60 + minute.time().minute();
    const DaySessions now = sessionsOn(def, today);
    // The close minute is already outside the session: with a close of 960, 15:59 is open and
    // 16:00 is closed.
    const bool inFirst = now.open >= 0 && m >= now.open && m < now.close;
    const bool inSecond = now.open2 >= 0 && m >= now.open2 && m < now.close2;
    status.open = inFirst || inSecond;
    status.nextIsOpen = !status.open;
    // A weekday outside the mask counts as known without asking the calendar, because the exchange
    // is shut then whether or not it is a holiday.
    status.holidaysKnown =
        !listedWeekday(def, today) || holidayStatus(def.calendar, civil(today)) != HolidayStatus::Unknown;
    // The real time from this minute to the candidate changes of the next nine days, in the
    // order they come (a day's first session before its second, day after day): the first at
    // least a minute ahead is the nearest.
    const qint64 fromMs = minute.toMSecsSinceEpoch();
    // LLONG_MAX means no change found yet; it also ends the day loop once a change is found.
    qint64 best = LLONG_MAX;
    bool daysKnown = true;
    for (int k = 0; k <= 8 && best == LLONG_MAX; ++k) {
        const QDate date = today.addDays(k);
        // Once a day is undecided the flag stays false, since a holiday there could move the
        // change. The day that holds the change is included.
        daysKnown = daysKnown &&
                    (!listedWeekday(def, date) || holidayStatus(def.calendar, civil(date)) != HolidayStatus::Unknown);
        const DaySessions day = sessionsOn(def, date);
        // Tokyo at 11:45 (705) is closed, so the opens are tried: 540 has passed and 750 gives 45
        // minutes. At 13:00 (780) it is open, so the closes are tried: 690 has passed and 930
        // gives 150.
        for (const int target : {status.open ? day.close : day.open, status.open ? day.close2 : day.open2}) {
            if (target < 0)
                continue;
            const QDateTime when(date, QTime(target / 60, target % 60), zone);
            // Subtracting instants rather than local minutes brings in clock changes: New York
            // from Friday 16:00 to Monday 9:30 is usually 3930 minutes, but 3870 over the weekend
            // that loses an hour.
            const qint64 minutes = (when.toMSecsSinceEpoch() - fromMs) / 60000;
            // Sessions earlier today give counts that are not positive and are passed over.
            if (minutes >= 1) {
                best = minutes;
                break;
            }
        }
    }
    // With no change in the nine days scanned, minutesToChange stays -1 and changeKnown stays
    // false, even if the calendar decided each of those days. Otherwise the count is about 13,000
    // at most, so the cast to int cannot overflow.
    if (best != LLONG_MAX) {
        status.minutesToChange = int(best);
        status.changeKnown = daysKnown;
    }
    return status;
}

SessionStatus exchangeStatus(const ExchangeDef& def, const QDateTime& at) {
    const std::vector<ExchangeDef>& table = worldExchanges();
    // Tests whether def is an element of the table itself, by address and not by content. A copy
    // of a row gives the same answer through the line below, but builds its zone again on each
    // call.
    if (&def >= table.data() && &def < table.data() + table.size())
        return exchangeStatus(def, worldExchangeZone(size_t(&def - table.data())), at);
    return exchangeStatus(def, QTimeZone(QByteArray(def.zone)), at);
}

} // namespace quorvane::market
