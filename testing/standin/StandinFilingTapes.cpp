// The filings tapes, the awards tapes and the activist 13D stakes. A filings tape is a stream of
// filings at its own pace over the last 30 days (fresh filings and amendments, the count of new
// ones this week, the tape's total); an awards tape the largest awards of the last 30 days with
// their total. The sub lines carry the time of the scan, so a tape moves between fetches even
// when no filing arrived; a new filing shows up at the top as its time comes.
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cstring>

namespace quorvane::standin {

namespace {

// Answers panel requests with compact JSON made from constant tables and seeded noise.
// filingTapeJson and awardTapeJson look their path up in a table of their own, while
// activistStakesJson takes no path. All three derive a noise key and pass a visitor to
// eventsNewestFirst, which walks fixed time slots back from the clock; the visitor draws an
// event's fields from its slot number. Nothing is stored between calls, so an event looks the same
// at each fetch until it leaves the window.
constexpr int64_t kDayMs = 86400000;
constexpr int64_t kHourMs = 3600000;
constexpr int kWindowDays = 30;
// Limits the rows sent, not the filings counted. It matters for the busier tapes: 3.5 filings a
// day over 30 days make about 105, of which the latest 60 are sent.
constexpr int kMaxRows = 60;

// In kFilers the entries with an empty ticker must stay the last three. activistStakesJson leaves
// them out by position and does not test the ticker, so an entry added after them would let one of
// them into the stakes.
struct TapeFiler {
    const char* ticker; // empty for a filer without a listed share
    const char* company;
};

// The filers the tapes draw from: a few of each kind a tape needs.
constexpr TapeFiler kFilers[] = {
    {"AAPL", "Apple Inc."},
    {"MSFT", "Microsoft Corporation"},
    {"KO", "The Coca-Cola Company"},
    {"PFE", "Pfizer Inc."},
    {"XOM", "Exxon Mobil Corporation"},
    {"JNJ", "Johnson & Johnson"},
    {"INTC", "Intel Corporation"},
    {"WBA", "Walgreens Boots Alliance, Inc."},
    {"PARA", "Paramount Global"},
    {"SPWR", "SunPower Corporation"},
    {"BIG", "Big Lots, Inc."},
    {"CVNA", "Carvana Co."},
    {"LUMN", "Lumen Technologies, Inc."},
    {"PTON", "Peloton Interactive, Inc."},
    {"AMC", "AMC Entertainment Holdings, Inc."},
    {"RAD", "Rite Aid Corporation"},
    {"BYND", "Beyond Meat, Inc."},
    {"NKLA", "Nikola Corporation"},
    {"GOEV", "Canoo Inc."},
    {"WOLF", "Wolfspeed, Inc."},
    {"HA", "Hawaiian Holdings, Inc."},
    {"SAVE", "Spirit Airlines, Inc."},
    {"X", "United States Steel Corporation"},
    {"DISH", "DISH Network Corporation"},
    {"EA", "Electronic Arts Inc."},
    {"HES", "Hess Corporation"},
    {"JNPR", "Juniper Networks, Inc."},
    {"ANSS", "ANSYS, Inc."},
    {"CTLT", "Catalent, Inc."},
    {"SKX", "Skechers U.S.A., Inc."},
    {"K", "Kellanova"},
    {"DFS", "Discover Financial Services"},
    {"MRVL", "Marvell Technology, Inc."},
    {"T", "AT&T Inc."},
    {"GE", "GE Aerospace"},
    {"DD", "DuPont de Nemours, Inc."},
    {"HON", "Honeywell International Inc."},
    {"BA", "The Boeing Company"},
    {"ORCL", "Oracle Corporation"},
    {"VZ", "Verizon Communications Inc."},
    {"TEVA", "Teva Pharmaceutical Industries Limited"},
    {"VTRS", "Viatris Inc."},
    {"AMRX", "Amneal Pharmaceuticals, Inc."},
    {"HIMS", "Hims & Hers Health, Inc."},
    {"", "Northwind Holdco LLC"},
    {"", "Cedar Ridge Partners LP"},
    {"", "Atlas Infrastructure Trust"},
};

// The path has two uses: tapeAt matches it exactly, and its hash seeds the tape's noise. Renaming
// a path therefore gives the tape a different set of filings as well as a new address.
struct Tape {
    const char* path;
    // Must be above zero, since eventsNewestFirst divides the length of a day by it. Changing it
    // also renumbers the slots, so the tape's whole history changes and not just its density.
    double perDay;   // filings a day on average
    double newShare; // the share that are fresh filings rather than amendments
    const char* heroLabel;
    const char* sub; // "%1" becomes the scan time
    const char* footer;
    // All six places need a text. The draw in filingTapeJson runs over the array's full size, so a
    // shorter list would leave null pointers that can be picked and sent as empty details.
    const char* details[6];
};

constexpr Tape kTapes[] = {
    {"/api/panels/going-private",
     0.8,
     0.7,
     "NEW GOING-PRIVATE DEALS",
     "SC 13E-3 and merger proxies \u00b7 last 30 days \u00b7 scanned %1",
     "13E-3 = going-private transaction statement \u00b7 10 sponsors tracked",
     {"Take-private by sponsor consortium at $41.50 cash", "Management buyout, special committee formed",
      "Amended 13E-3: price raised to $18.25", "Go-shop period ends in 30 days",
      "Founder group proposal at a 32% premium", "Definitive agreement with private equity buyer"}},
    {"/api/panels/late-filers",
     1.6,
     0.85,
     "NT 10-K / 10-Q NOTICES",
     "Form 12b-25 late-filing notices \u00b7 last 30 days \u00b7 scanned %1",
     "NT = notification of late filing \u00b7 15-day grace",
     {"NT 10-K: audit of impairment testing not complete", "NT 10-Q: restatement review under way",
      "NT 10-K: auditor resigned, successor engaged", "NT 10-Q: material weakness remediation",
      "NT 10-K: going-concern assessment pending", "NT 20-F: foreign auditor inspection delay"}},
    {"/api/panels/tender-offers",
     1.0,
     0.65,
     "NEW TENDER OFFERS",
     "Schedule TO filings \u00b7 last 30 days \u00b7 scanned %1",
     "TO-T = third-party tender \u00b7 TO-I = issuer tender",
     {"TO-T: all-cash tender at $62.00 per share", "TO-I: Dutch auction for up to $500M of shares",
      "Tender extended to the 14th, 71% tendered", "Hostile tender launched after rejected proposal",
      "TO-I: odd-lot tender for notes due 2027", "Minimum condition met, offer completed"}},
    {"/api/panels/passive-stakes",
     3.0,
     0.55,
     "NEW 5%+ PASSIVE STAKES",
     "Schedule 13G filings \u00b7 last 30 days \u00b7 scanned %1",
     "13G = passive 5%+ holder \u00b7 AMD = change in stake",
     {"Vanguard Group 8.2% stake", "BlackRock Inc. 6.7% stake", "State Street 5.1% stake", "Capital Research 5.4%",
      "Fidelity (FMR) 9.9% stake", "T. Rowe Price 5.8% stake"}},
    {"/api/panels/drug-shortages",
     1.2,
     0.6,
     "NEW FDA SHORTAGES",
     "FDA drug shortage database \u00b7 last 30 days \u00b7 scanned %1",
     "Shortages reported by manufacturers to the FDA",
     {"Amoxicillin oral suspension: demand increase", "Cisplatin injection: manufacturing delay",
      "Semaglutide pens: supply constrained", "Lidocaine injection: discontinued strength",
      "Methylphenidate ER tablets: active ingredient quota", "Albuterol inhalation solution: resolved"}},
    {"/api/panels/tariff-tape",
     0.9,
     0.7,
     "NEW TRADE ACTIONS",
     "Federal Register trade actions \u00b7 last 30 days \u00b7 scanned %1",
     "Section 232, 301 and AD/CVD actions on the record",
     {"Section 232: steel derivative products, 25%", "Section 301: semiconductors list 4 expanded",
      "AD/CVD preliminary: solar cells, 128%", "Exclusion extension for 178 product lines",
      "Section 201: safeguard on washers extended", "Tariff-rate quota on aluminium revised"}},
    {"/api/panels/buyback-filings",
     2.2,
     0.8,
     "NEW BUYBACK AUTHORISATIONS",
     "8-K repurchase language \u00b7 last 30 days \u00b7 scanned %1",
     "Authorisations above $100M \u00b7 12 filers this week",
     {"$90B repurchase authorisation", "$5B accelerated share repurchase", "$1.2B buyback added to programme",
      "$750M repurchase, 10b5-1 plan adopted", "Buyback suspended pending acquisition", "$25B multi-year programme"}},
    {"/api/panels/spinoff-filings",
     0.6,
     0.7,
     "NEW SPIN-OFFS",
     "Form 10 and 8-K separation filings \u00b7 last 30 days \u00b7 scanned %1",
     "Form 10 = registration of the spun-off company",
     {"Separation of the energy unit", "Form 10 filed for the consumer health business", "Spin-off record date set",
      "Tax-free spin of the industrial segment", "When-issued trading begins",
      "Amended Form 10: pro forma financials"}},
    {"/api/panels/bond-issuance",
     3.5,
     0.9,
     "NEW BOND DEALS",
     "424B2 and FWP debt prospectuses \u00b7 last 30 days \u00b7 scanned %1",
     "Investment-grade and high-yield corporate deals",
     {"$3B senior notes in four tranches", "$1.5B 5.25% notes due 2034", "$600M convertible senior notes",
      "$2B green bonds due 2031", "$850M high-yield notes, 7.875%", "Exchange offer for 2026 notes"}},
    {"/api/panels/bankruptcy-filings",
     0.5,
     0.75,
     "NEW CHAPTER 11 CASES",
     "8-K item 1.03 and court dockets \u00b7 last 30 days \u00b7 scanned %1",
     "Item 1.03 = bankruptcy or receivership",
     {"Chapter 11 with restructuring support agreement", "Prepackaged plan, DIP financing of $250M",
      "Chapter 11, stalking-horse bid for assets", "Chapter 7 conversion requested",
      "Plan confirmed, emergence expected", "Voluntary petition in Southern District of Texas"}},
    {"/api/panels/restatement-filings",
     0.7,
     0.75,
     "NEW NON-RELIANCE NOTICES",
     "8-K item 4.02 filings \u00b7 last 30 days \u00b7 scanned %1",
     "Item 4.02 = prior statements no longer to be relied upon",
     {"Revenue recognition on multi-year contracts", "Lease accounting errors in fiscal 2024",
      "Inventory valuation restated", "Classification of warrants as liabilities", "Segment disclosure corrected",
      "Tax provision errors identified"}},
    {"/api/panels/going-concern",
     1.1,
     0.8,
     "NEW GOING-CONCERN DOUBTS",
     "10-K and 10-Q auditor language \u00b7 last 30 days \u00b7 scanned %1",
     "Substantial doubt about the ability to continue",
     {"Substantial doubt: liquidity through next year", "Auditor going-concern paragraph added",
      "Covenant waiver needed within 12 months", "Cash runway under 9 months", "Doubt alleviated by new financing",
      "Substantial doubt after debt maturity"}},
    {"/api/panels/material-weakness",
     1.3,
     0.75,
     "NEW MATERIAL WEAKNESSES",
     "SOX 404 control reports \u00b7 last 30 days \u00b7 scanned %1",
     "ICFR = internal control over financial reporting",
     {"ICFR ineffective: IT general controls", "Material weakness in revenue cut-off",
      "Remediation of inventory controls", "Segregation of duties in treasury", "Weakness in income tax accounting",
      "Weakness remediated, controls effective"}},
};

// awardTapeJson picks from these arrays with the literal divisors 4 and 8. A change to either
// array's length must be made there too, or new entries are never drawn or reads run past the end.
struct AwardTape {
    const char* path;
    const char* agencies[4];
    const char* recipients[8];
    // Scales each draw and is the ceiling for one award, not a promise that an award of this size
    // appears in the window.
    double largest; // dollars, the top award's size
    const char* heroLabel;
    const char* sub;
    const char* footer;
};

// The smallest award is 2% of the largest, which keeps the rows in line with the thresholds named
// in the sub lines. For federal contracts 4.8e9 gives a floor of $96M, above the $25M in its text;
// a largest award under 1.25e9 would fall below that.
constexpr AwardTape kAwardTapes[] = {
    {"/api/panels/federal-contracts",
     {"DoD", "GSA", "VA", "DOE"},
     {"Lockheed Martin", "General Dynamics", "Booz Allen Hamilton", "Leidos", "McKesson", "Humana Military", "Deloitte",
      "Accenture Federal"},
     4.8e9,
     "OBLIGATED \u00b7 30 DAYS",
     "prime awards over $25M \u00b7 USAspending \u00b7 as of %1",
     "largest prime contract obligations, all agencies"},
    {"/api/panels/defense-contracts",
     {"Army", "Navy", "Air Force", "DLA"},
     {"Lockheed Martin", "RTX Corporation", "Northrop Grumman", "General Dynamics", "Boeing Defense", "L3Harris",
      "Huntington Ingalls", "BAE Systems"},
     9.5e9,
     "DEFENSE AWARDS \u00b7 30 DAYS",
     "DoD daily contract announcements \u00b7 as of %1",
     "awards of $7.5M or more announced by the Department of Defense"},
    {"/api/panels/federal-grants",
     {"HHS", "NSF", "DOT", "ED"},
     {"State of California", "Johns Hopkins University", "State of Texas", "University of Michigan",
      "New York State DOH", "Stanford University", "Commonwealth of Pennsylvania", "MIT"},
     2.6e9,
     "GRANTS \u00b7 30 DAYS",
     "assistance awards over $10M \u00b7 USAspending \u00b7 as of %1",
     "largest grant obligations to states, universities and non-profits"},
    {"/api/panels/nasa-contracts",
     {"NASA", "NASA JSC", "NASA MSFC", "NASA GSFC"},
     {"SpaceX", "Boeing", "Northrop Grumman", "Blue Origin", "Jacobs Engineering", "Lockheed Martin",
      "Intuitive Machines", "Rocket Lab"},
     3.1e9,
     "SPACE AWARDS \u00b7 30 DAYS",
     "NASA procurement awards \u00b7 as of %1",
     "launch, lander and mission-support contracts"},
    {"/api/panels/transport-contracts",
     {"FHWA", "FAA", "FTA", "FRA"},
     {"Kiewit", "Fluor", "Skanska USA", "Granite Construction", "AECOM", "Raytheon (FAA)", "Bechtel", "Tutor Perini"},
     1.9e9,
     "INFRASTRUCTURE \u00b7 30 DAYS",
     "transport awards over $10M \u00b7 as of %1",
     "highway, aviation, transit and rail awards"},
    {"/api/panels/homeland-contracts",
     {"DHS", "CBP", "FEMA", "TSA"},
     {"Leidos", "Booz Allen Hamilton", "Accenture Federal", "General Dynamics IT", "Anduril", "SAIC", "CACI",
      "Palantir"},
     1.2e9,
     "HOMELAND AWARDS \u00b7 30 DAYS",
     "Department of Homeland Security awards \u00b7 as of %1",
     "border, emergency and transport-security contracts"},
    {"/api/panels/health-contracts",
     {"HHS", "CMS", "VA", "BARDA"},
     {"Humana Military", "McKesson", "Optum", "Moderna", "Pfizer", "Maximus", "Cerner (Oracle Health)", "CVS Health"},
     3.7e9,
     "HEALTH AWARDS \u00b7 30 DAYS",
     "health agency awards over $25M \u00b7 as of %1",
     "largest contract obligations of the health agencies"},
};

// Compares the text and not the pointer, so any buffer holding the same path will match; the path
// must not be null. The result points into the constant table, so callers neither free it nor need
// to copy it, and they must check for null.
const Tape* tapeAt(const char* path) {
    for (const Tape& t : kTapes)
        if (std::strcmp(t.path, path) == 0)
            return &t;
    return nullptr;
}

// Searches the award tapes only. A filing tape's path gives null here, so whoever dispatches a
// request has to choose the builder that fits the path.
const AwardTape* awardTapeAt(const char* path) {
    for (const AwardTape& t : kAwardTapes)
        if (std::strcmp(t.path, path) == 0)
            return &t;
    return nullptr;
}

// The day is taken in UTC, so an event at 23:30 UTC keeps its date whatever time zone the machine
// is set to.
QString isoDay(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date().toString(Qt::ISODate); }

// Precise to the minute: two fetches within the same minute carry the same sub line.
QString scanTime(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" UTC");
}

QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A stream of events at a tape's pace: event k falls in slot k of a fixed length, at a place
// within the slot of its own, so the times stay fixed as the clock moves and new ones arrive on
// top. Visits every event of the window, newest first.
template <typename Visit>
void eventsNewestFirst(uint64_t seed, uint64_t key, int64_t nowMs, double perDay, int windowDays, Visit visit) {
    // One slot yields at most one event, so its length is a day divided by the pace: 2.5 a day
    // gives 34,560,000 ms, or 9.6 hours. The floor of one hour caps the pace at 24 a day and keeps
    // the divisor below from reaching zero.
    const int64_t slotMs = std::max<int64_t>(int64_t(double(kDayMs) / perDay), kHourMs);
    const int64_t from = nowMs - int64_t(windowDays) * kDayMs;
    // Slots are numbered from the epoch and not from the present, which is why an event keeps its
    // number, and with it its drawn fields, as the clock moves. The loop has no condition of its
    // own and ends at the first event older than the window.
    for (int64_t slot = nowMs / slotMs;; --slot) {
        // With a draw from 0 up to 1 the event stays inside its own slot: in a 9.6-hour slot, 0.25
        // puts it 2.4 hours after the start. Falling slot numbers then mean falling times, so
        // breaking at the first event that is too old loses none.
        const int64_t at = slot * slotMs + int64_t(docnoise::unit(seed, key, uint64_t(slot)) * double(slotMs));
        if (at < from)
            break;
        // The current slot's event may still lie ahead of the clock. It is passed over without
        // ending the walk, since older events follow, and is visited once the clock reaches its
        // time.
        if (at <= nowMs)
            visit(uint64_t(slot), at);
    }
}

} // namespace

// Makes a single pass over the window, counting and building rows together. Each trait of a filing
// has its own variation of the key, so the filer, the detail, the new flag and the missing detail
// are drawn separately for the same slot.
QByteArray filingTapeJson(const char* path, const DocumentClock& clock) {
    const Tape* tape = tapeAt(path);
    // An unknown path still gets a valid document, but with an empty rows array and nothing else.
    // Readers cannot count on the counts, hero label, sub line or footer being there.
    if (!tape)
        return bytes(QJsonObject{{QStringLiteral("rows"), QJsonArray()}});
    const uint64_t key = docnoise::keyOf(path);
    QJsonArray rows;
    int fresh = 0;
    int total = 0;
    // The tape counts every filing of its window and sends the latest of them.
    eventsNewestFirst(clock.seed, key, clock.nowMs, tape->perDay, kWindowDays, [&](uint64_t slot, int64_t at) {
        // Drawn from the slot and not from the clock, so a filing never turns from fresh to
        // amended between fetches. With a share of 0.85, a draw of 0.84 is fresh and one of 0.86
        // is an amendment.
        const bool isNew = docnoise::unit(clock.seed, key ^ 0x5eed, slot) < tape->newShare;
        ++total;
        // The count takes in seven days while the flag on a row covers the full 30, so new_count
        // can be smaller than the number of rows marked new.
        if (isNew && at >= clock.nowMs - 7 * kDayMs)
            ++fresh;
        // Leaves the visitor only, and the walk goes on. Both counters must be updated above this
        // line, or they would stop at the row limit. Because events come newest first, the rows
        // already kept are the latest.
        if (rows.size() >= kMaxRows)
            return;
        // The remainder depends on the table's length, so adding or removing a filer changes the
        // company on most existing filings. Slots are drawn independently, and a company may turn
        // up more than once.
        const TapeFiler& filer = kFilers[docnoise::mix(clock.seed, key, slot) % std::size(kFilers)];
        const char* detail = tape->details[docnoise::mix(clock.seed, key + 1, slot) % std::size(tape->details)];
        // Now and then the service has no detail and names the company only.
        const bool bare = docnoise::unit(clock.seed, key ^ 0xbeef, slot) < 0.12;
        // A row without a detail still has the key, with an empty string as its value.
        rows.append(QJsonObject{{QStringLiteral("date"), isoDay(at)},
                                {QStringLiteral("ticker"), QString::fromUtf8(filer.ticker)},
                                {QStringLiteral("company"), QString::fromUtf8(filer.company)},
                                {QStringLiteral("detail"), bare ? QString() : QString::fromUtf8(detail)},
                                {QStringLiteral("is_new"), isNew}});
    });
    return bytes(QJsonObject{{QStringLiteral("rows"), rows},
                             {QStringLiteral("new_count"), fresh},
                             {QStringLiteral("total_count"), total},
                             {QStringLiteral("hero_label"), QString::fromUtf8(tape->heroLabel)},
                             {QStringLiteral("sub"), QString::fromUtf8(tape->sub).arg(scanTime(clock.nowMs))},
                             {QStringLiteral("footer"), QString::fromUtf8(tape->footer)}});
}

// Unlike a filing tape, this one ranks by size and not by time. It has to collect the whole window
// before it can sort, total and cut, and its rows carry no date.
QByteArray awardTapeJson(const char* path, const DocumentClock& clock) {
    const AwardTape* tape = awardTapeAt(path);
    if (!tape)
        return bytes(QJsonObject{{QStringLiteral("rows"), QJsonArray()}});
    const uint64_t key = docnoise::keyOf(path);
    // The amount stays a number until the rows are written, because both the sort and the sum need
    // its full precision.
    struct Award {
        QString recipient;
        QString agency;
        double amount;
    };
    QList<Award> awards;
    // All award tapes share a pace of 2.5 a day, about 75 awards in the window and three times
    // what is sent. The event time goes unused beyond the window test already made by the walk.
    eventsNewestFirst(clock.seed, key, clock.nowMs, 2.5, kWindowDays, [&](uint64_t slot, int64_t) {
        // Cubing the draw makes many small awards and few large ones. With 4.8e9 as the largest, a
        // draw of 0.5 gives 0.02 + 0.98 * 0.125 = 0.1425 of it, or $684M, while 0.9 gives about
        // $3.5B.
        const double u = docnoise::unit(clock.seed, key ^ 0xa11, slot);
        // The agency needs a different key from the recipient. Since 4 divides 8, one shared
        // number would tie them together: recipient 5 would always come with agency 1.
        awards.append({QString::fromUtf8(tape->recipients[docnoise::mix(clock.seed, key, slot) % 8]),
                       QString::fromUtf8(tape->agencies[docnoise::mix(clock.seed, key + 7, slot) % 4]),
                       tape->largest * (0.02 + 0.98 * u * u * u)});
    });
    // Largest first, as the cut to 25 rows below relies on this order. Awards of equal amount stay
    // newest first, because the sort is stable.
    std::stable_sort(awards.begin(), awards.end(), [](const Award& a, const Award& b) { return a.amount > b.amount; });
    // Adds up every award of the window before the cut, so the headline total can exceed the sum
    // of the rows shown.
    double sum = 0;
    for (const Award& a : awards)
        sum += a.amount;
    // Billions keep one decimal and smaller amounts become whole millions: 4.8e9 reads $4.8B and
    // 684e6 reads $684M. The raw value picks the unit, before any rounding.
    const auto money = [](double v) {
        if (v >= 1e9)
            return QStringLiteral("$%1B").arg(v / 1e9, 0, 'f', 1);
        return QStringLiteral("$%1M").arg(v / 1e6, 0, 'f', 0);
    };
    QJsonArray rows;
    // The minimum guards the index when the window holds fewer than 25 awards. Its type is spelled
    // out because std::min needs both arguments to have the same one.
    for (qsizetype i = 0; i < std::min<qsizetype>(awards.size(), 25); ++i)
        rows.append(QJsonObject{{QStringLiteral("recipient"), awards.at(i).recipient},
                                {QStringLiteral("agency"), awards.at(i).agency},
                                {QStringLiteral("amount_str"), money(awards.at(i).amount)}});
    return bytes(QJsonObject{{QStringLiteral("rows"), rows},
                             {QStringLiteral("hero_str"), money(sum)},
                             {QStringLiteral("hero_label"), QString::fromUtf8(tape->heroLabel)},
                             {QStringLiteral("sub"), QString::fromUtf8(tape->sub).arg(scanTime(clock.nowMs))},
                             {QStringLiteral("footer"), QString::fromUtf8(tape->footer)}});
}

// Uses a shorter window than the tapes, 21 days at 1.4 a day. That makes about 29 stakes, all of
// them sent, so there is no row limit here.
QByteArray activistStakesJson(const DocumentClock& clock) {
    static constexpr const char* kActivists[] = {
        "Elliott Investment Management",
        "Starboard Value",
        "Trian Fund Management",
        "ValueAct Capital",
        "Icahn Enterprises",
        "Jana Partners",
        "Third Point",
        "Pershing Square",
        "Engaged Capital",
        "Land & Buildings",
        "Ancora Holdings",
        "Legion Partners",
    };
    // No path comes in, so a fixed name gives the key. Changing the name would redraw every stake.
    const uint64_t key = docnoise::keyOf("activist-stakes");
    QJsonArray rows;
    int fresh = 0;
    eventsNewestFirst(clock.seed, key, clock.nowMs, 1.4, 21, [&](uint64_t slot, int64_t at) {
        // Taking 3 off the size keeps the draw away from the unlisted filers at the end of the
        // table, so each stake has a ticker.
        const TapeFiler& filer = kFilers[docnoise::mix(clock.seed, key, slot) % (std::size(kFilers) - 3)];
        const bool isNew = docnoise::unit(clock.seed, key ^ 0x13d, slot) < 0.6;
        rows.append(QJsonObject{
            {QStringLiteral("date"), isoDay(at)},
            {QStringLiteral("ticker"), QString::fromUtf8(filer.ticker)},
            {QStringLiteral("company"), QString::fromUtf8(filer.company)},
            {QStringLiteral("activist"),
             QString::fromUtf8(kActivists[docnoise::mix(clock.seed, key + 3, slot) % std::size(kActivists)])},
            {QStringLiteral("is_new"), isNew}});
        // Counts over the full 21 days, so new_count equals the number of rows marked new, unlike
        // the seven-day count in filingTapeJson.
        fresh += isNew ? 1 : 0;
    });
    // The service counts over its whole window, more than it sends; the count moves as filings
    // are scanned through the day.
    const int total = int(rows.size()) + 6 + int(docnoise::unit(clock.seed, key, uint64_t(clock.nowMs / 300000)) * 4);
    // The total is at least 6 above the number of rows. Its extra part is drawn once per 300,000
    // ms, so fetches within the same five minutes agree on it. The time goes out as a double,
    // which holds present-day millisecond counts exactly.
    return bytes(QJsonObject{{QStringLiteral("rows"), rows},
                             {QStringLiteral("new_count"), fresh},
                             {QStringLiteral("total_count"), total},
                             {QStringLiteral("as_of_ms"), double(clock.nowMs)}});
}

} // namespace quorvane::standin
