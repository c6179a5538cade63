// The built-in export presets and the refused exports, as data; see ImportPreset.h.
#include "journal/import/ImportPreset.h"

#include "market/WallClockZone.h"

namespace quorvane::journal_import {

namespace {

// Builds two constant tables, the export presets and the refused exports, each on the first call
// of its accessor, and hands them out by reference for the rest of the program. The order in which
// presets are appended is the order in which detection tries them. Lookup by id walks the same
// table and returns a pointer into it, so the table must not change once built. Header names are
// written here as tokens, lower case and without blanks, because that is the form they are matched
// in.
QStringList L(std::initializer_list<const char*> items) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Each block starts from a fresh ImportPreset, so a field left out keeps its default: no such
// column, no row filter, no default zone. An id must stay as it is once in use, since remembered
// zones and imported fills are tied to it.
QList<ImportPreset> buildPresets() {
    QList<ImportPreset> out;
    {
        ImportPreset p;
        p.id = QStringLiteral("sierra-fills");
        p.label = QStringLiteral("Sierra Chart — Trade Activity (Fills)");
        p.platform = SourcePlatform::SierraChart;
        p.requiredHeaders = L({"activitytype", "symbol", "buysell", "fillprice", "fillexecutionserviceid"});
        // transdatetime alone does not satisfy this, so a recognised file has at least one of the
        // two columns that the fallback below reads.
        p.anyOfHeaders = L({"datetime", "logdatetime"});
        p.timeAliases = L({"transdatetime", "datetime", "logdatetime"});
        // A row whose transdatetime cell gives no time can still be placed by one of these.
        p.timeFallbackAliases = L({"datetime", "logdatetime"});
        p.symbolAliases = L({"symbol"});
        p.sideAliases = L({"buysell"});
        p.quantityAliases = L({"filledquantity", "quantity"});
        p.priceAliases = L({"fillprice"});
        p.accountAliases = L({"tradeaccount"});
        p.execIdAliases = L({"fillexecutionserviceid"});
        p.activityColumn = QStringLiteral("activitytype");
        p.activityValues = L({"Fills", "Fill"});
        // Tried from the most exact down: 09:30:00 has no fraction, so it passes by the first two
        // and is read by the third.
        p.dateFormats =
            L({"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.z", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"});
        p.timeZoneRule = TimeZoneRule::UserChosen;
        // The formats hold exactly one blank between date and time; a cell with two would match
        // none of them without this.
        p.collapseWhitespace = true;
        p.hint = QStringLiteral(
            "Trade ≫ Trade Activity Log ≫ Trade Activity tab ≫ Trade Activity Type = Fills ≫ Symbol = All, full date "
            "range ≫ Apply ≫ File ≫ Save Log As. Only displayed rows are saved — clear stale filters first. Times "
            "follow your Global Time Zone setting (pick it below); File ≫ Export writes UTC instead (pick UTC).");
        out << p;
    }
    {
        ImportPreset p;
        p.id = QStringLiteral("mw-executions");
        p.label = QStringLiteral("MotiveWave — Executions CSV");
        p.platform = SourcePlatform::MotiveWave;
        // No activity column is set for this preset, so rows are not filtered by kind.
        p.requiredHeaders = L({"account", "ticket", "symbol", "time", "action", "quantity", "price", "commission"});
        p.timeAliases = L({"time"});
        p.symbolAliases = L({"symbol"});
        p.sideAliases = L({"action"});
        p.quantityAliases = L({"quantity"});
        p.priceAliases = L({"price"});
        p.commissionAliases = L({"commission"});
        p.accountAliases = L({"account"});
        p.execIdAliases = L({"ticket"});
        // Month first throughout: 03/07 is 7 March. The M/d forms take cells without leading
        // zeros, such as 3/7.
        p.dateFormats = L({"MM/dd/yyyy HH:mm:ss.zzz", "MM/dd/yyyy HH:mm:ss.z", "MM/dd/yyyy HH:mm:ss",
                           "M/d/yyyy H:mm:ss.z", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm"});
        p.timeZoneRule = TimeZoneRule::UserChosen;
        p.hint = QStringLiteral(
            "Console ≫ Account page ≫ Trades/Executions panel ≫ Export to CSV File. Raise Preferences ≫ General ≫ Max "
            "Execution History first (the default 2,000-row cap silently truncates) and pick the account — older "
            "versions dump all accounts into one file (handled: account is read per row).");
        out << p;
    }
    {
        ImportPreset p;
        p.id = QStringLiteral("nt8-executions");
        p.label = QStringLiteral("NinjaTrader 8 — Executions CSV");
        p.platform = SourcePlatform::NinjaTrader;
        // Time, quantity, price and id are read below but not asked for here, so a recognised
        // header does not by itself prove that those columns exist.
        p.requiredHeaders = L({"instrument", "action", "e/x", "position", "orderid", "rate", "commission"});
        p.timeAliases = L({"time"});
        p.symbolAliases = L({"instrument"});
        p.sideAliases = L({"action"});
        p.quantityAliases = L({"quantity"});
        p.priceAliases = L({"price"});
        p.commissionAliases = L({"commission"});
        p.accountAliases = L({"account"});
        // The execution's id is the import key, not the order's: an order filled in two parts has
        // two executions, and a key taken from orderid would make them look like one fill.
        p.execIdAliases = L({"id"});
        p.orderIdAliases = L({"orderid"});
        // Dates with slashes are month first, those with dots or eight bare digits day first, so
        // 3/7 is 7 March while 07.03 is also 7 March. The forms with AP need an AM or PM in the
        // cell: 2:05:00 PM is 14:05, and a plain 14:05:00 goes on to the H forms.
        p.dateFormats = L({"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm:ss ap", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss",
                           "M/d/yyyy H:mm", "ddMMyyyy HH:mm:ss", "ddMMyyyy H:mm:ss", "dd.MM.yyyy HH:mm:ss",
                           "yyyy-MM-dd HH:mm:ss"});
        p.timeZoneRule = TimeZoneRule::UserChosen;
        p.hint = QStringLiteral(
            "Control Center ≫ New ≫ Trade Performance ≫ Display = Executions ≫ date range + account ≫ Generate ≫ "
            "right-click the grid ≫ Export ≫ CSV. (The Executions TAB only shows the current session — use Trade "
            "Performance for history.) Times follow the platform time zone in Tools ≫ Options.");
        out << p;
    }
    {
        ImportPreset p;
        p.id = QStringLiteral("tv-paper");
        p.label = QStringLiteral("TradingView — Paper Order History");
        p.platform = SourcePlatform::TradingView;
        p.requiredHeaders = L({"symbol", "side", "fillprice", "closingtime"});
        p.anyOfHeaders = L({"qty", "quantity"});
        p.timeAliases = L({"closingtime"});
        p.symbolAliases = L({"symbol"});
        p.sideAliases = L({"side"});
        p.quantityAliases = L({"quantity", "qty"});
        p.priceAliases = L({"fillprice"});
        p.commissionAliases = L({"commission"});
        // This export lists orders, so the order's id serves as the import key; in nt8-executions
        // and ibkr-flex it is a separate field beside the execution id.
        p.execIdAliases = L({"orderid"});
        p.activityColumn = QStringLiteral("status");
        p.activityValues = L({"Filled"});
        // A second condition beside the status filter: a row marked Filled but with an empty fill
        // price does not count.
        p.requiredColumn = QStringLiteral("fillprice");
        p.dateFormats = L({"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"});
        p.timeZoneRule = TimeZoneRule::UserChosen;
        p.hint = QStringLiteral(
            "Trading Panel ≫ Paper Trading ≫ History tab ≫ column-setup (3-dot) icon ≫ CHECK ALL COLUMNS (the export "
            "mirrors visible columns) ≫ broker-logo dropdown ≫ Export data ≫ Order History. English UI only (headers "
            "are localized). Paper keeps ~100 orders, broker-connected 7 days — export frequently; re-imports merge "
            "cleanly. Timestamps use your TradingView display timezone (pick it below).");
        out << p;
    }
    {
        ImportPreset p;
        p.id = QStringLiteral("ibkr-flex");
        p.label = QStringLiteral("Interactive Brokers — Activity Flex (Trades CSV)");
        p.platform = SourcePlatform::InteractiveBrokers;
        p.requiredHeaders = L({"clientaccountid", "buy/sell", "ibcommission", "symbol", "quantity", "tradeprice"});
        p.anyOfHeaders = L({"datetime", "tradedate"});
        // tradedate has no time of day; it lets an export without a datetime column be read at
        // all.
        p.timeAliases = L({"datetime", "tradedate"});
        p.symbolAliases = L({"symbol"});
        p.sideAliases = L({"buy/sell"});
        p.quantityAliases = L({"quantity"});
        p.priceAliases = L({"tradeprice"});
        p.commissionAliases = L({"ibcommission"});
        p.feeAliases = L({"taxes"});
        p.accountAliases = L({"clientaccountid"});
        p.execIdAliases = L({"ibexecid"});
        p.orderIdAliases = L({"iborderid"});
        p.multiplierAliases = L({"multiplier"});
        p.activityColumn = QStringLiteral("levelofdetail");
        // Rows at other levels of detail sum up the same trades. An order for 3 filled as 1 and 2
        // would come to 6 if its order row were taken as well.
        p.activityValues = L({"EXECUTION"});
        // The bare date comes last and gives midnight at the start of that day. No form with
        // slashes is listed, so a cell whose day and month could be swapped matches nothing
        // instead of being booked on the wrong day.
        p.dateFormats = L({"yyyyMMdd;HHmmss", "yyyy-MM-dd;HH:mm:ss", "yyyyMMdd;HH:mm:ss", "yyyyMMdd HHmmss",
                           "yyyyMMdd,HHmmss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd, HH:mm:ss", "yyyyMMdd"});
        p.timeZoneRule = TimeZoneRule::UserChosen;
        // This is a starting choice: the rule above still lets the trader pick another zone.
        p.defaultTimeZone = QString::fromLatin1(newYorkZoneId());
        p.hint = QStringLiteral(
            "Client Portal ≫ Performance & Reports ≫ Flex Queries ≫ new Activity Flex Query ≫ Trades section, level of "
            "detail EXECUTIONS ≫ Format CSV, include column headers. In General Configuration pin date yyyy-MM-dd and "
            "time HH:mm:ss (ambiguous dd/MM date configs are refused — switch the query to ISO). Times are "
            "exchange-local (US listings → US/Eastern below).");
        out << p;
    }
    {
        ImportPreset p;
        p.id = QStringLiteral("tasty-csv");
        p.label = QStringLiteral("tastytrade — Transactions CSV");
        p.platform = SourcePlatform::Tastytrade;
        p.requiredHeaders = L({"date", "type", "action", "symbol", "instrumenttype", "value", "quantity",
                               "averageprice", "commissions", "fees", "multiplier", "rootsymbol", "underlyingsymbol",
                               "order#"});
        p.timeAliases = L({"date"});
        p.symbolAliases = L({"symbol"});
        p.sideAliases = L({"action"});
        p.quantityAliases = L({"quantity"});
        p.priceAliases = L({"averageprice"});
        p.commissionAliases = L({"commissions"});
        p.feeAliases = L({"fees"});
        // There is no execution id column to name here, so no cell's text becomes the import key;
        // the order number is kept as an order id.
        p.orderIdAliases = L({"order#"});
        p.multiplierAliases = L({"multiplier"});
        p.activityColumn = QStringLiteral("type");
        p.activityValues = L({"Trade"});
        p.dateFormats = L({"yyyy-MM-ddTHH:mm:ss.z", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm"});
        // The one preset whose times place themselves: 09:30 at -05:00 is 14:30 UTC whatever zone
        // the trader uses elsewhere.
        p.timeZoneRule = TimeZoneRule::FromData;
        // Bought at 2.50 with a multiplier of 100, a contract shows -250.00 in this column; the
        // price itself is 250 / 100 = 2.50. Without the flag the fill would be booked at the wrong
        // size and sign of price.
        p.priceIncludesMultiplier = true;
        p.hint = QStringLiteral(
            "my.tastytrade.com ≫ History ≫ Transactions ≫ account + date filters ≫ SCROLL TO THE BOTTOM until all rows "
            "load (the CSV silently truncates to loaded rows) ≫ CSV icon. Money Movement / Receive Deliver rows are "
            "skipped (counted in the preview). Identical re-exports dedupe on import.");
        out << p;
    }
    return out;
}

} // namespace

const QList<ImportPreset>& presets() {
    // Pointers from presetById lead into this list, so it stays const: an append could move the
    // entries and leave them dangling.
    static const QList<ImportPreset> table = buildPresets();
    return table;
}

// The comparison is case-sensitive, and an empty id finds nothing because each preset has one.
// Callers must be ready for null.
const ImportPreset* presetById(const QString& id) {
    for (const ImportPreset& p : presets())
        if (p.id == id)
            return &p;
    return nullptr;
}

const QList<RejectRule>& rejectRules() {
    // A needle is looked for inside a header token, not the other way round: "avgfillprice"
    // refuses a positions export, while the plain "fillprice" of an order history does not contain
    // it and passes. A short needle such as "etd" could turn up inside an unrelated header, so it
    // counts only together with "cum.netprofit".
    static const QList<RejectRule> rules = {
        {L({"tradetype", "entrydatetime", "exitdatetime"}),
         QStringLiteral("This is the Trades-tab export (platform-paired trades, unreliable). Export the Trade Activity "
                        "tab instead: Trade ≫ Trade Activity Log ≫ Trade Activity Type = Fills ≫ File ≫ Save Log As.")},
        {L({"cum.netprofit", "etd"}),
         QStringLiteral("This is the Trades view (paired, display-unit-ambiguous). Re-export with Display = Executions: "
                        "Control Center ≫ New ≫ Trade Performance ≫ Executions ≫ right-click ≫ Export.")},
        {L({"avgfillprice"}),
         QStringLiteral("This is a POSITIONS export, not fills. Export Order History (paper) or Trade History "
                        "(broker-connected) from the trading-panel export dialog instead.")},
        {L({"no_ws_gainloss"}),
         QStringLiteral("This is a Tax Center year-to-date export. Use History ≫ Transactions ≫ CSV instead.")},
    };
    return rules;
}

} // namespace quorvane::journal_import
