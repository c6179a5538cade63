// The macro sheet's rows and fetching; see MacroSheetWindow.h. Painting and the mouse are in
// MacroSheetWindow_Paint.cpp.
#include "panels/macro/MacroSheetWindow.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DeskDay.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "panels/macro/macro.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "selftest/ShotWork.h"

namespace quorvane {

namespace sheet_rows {

// A screenshot run feeds the sheet by hand: it asks nothing.
bool sheetShotRun() { return qEnvironmentVariableIsSet("QUORVANE_MACROSHEETSHOT"); }

// One wording for a reply that arrived but held no usable reading, whether for a single series or
// a bulk row.
QString noDataText() { return QStringLiteral("no data"); }

} // namespace sheet_rows

// Copies the definitions into rows and wires the fetcher and both timers. A widget is not visible
// during its construction, so the first request goes out from showEvent.
MacroSheetWindow::MacroSheetWindow(EngineHandle* engine, const QString& title, const QString& sourceLabel,
                                   QList<SeriesDef> series, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_retryTimer(new QTimer(this)), m_title(title), m_sourceLabel(sourceLabel) {
    setMinimumSize(420, 200);
    // Qt then skips erasing the background, which holds only as long as paintContent fills its
    // whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and the hover wash and
    // detail line would not follow the mouse.
    setMouseTracking(true);
    // `series` is the constructor's own copy, so its strings can be moved out.
    for (SeriesDef& def : series) {
        Row row;
        row.group = std::move(def.group);
        row.groupSense = std::move(def.groupSense);
        row.label = std::move(def.label);
        row.path = std::move(def.path);
        row.panelKey = std::move(def.panelKey);
        m_rows.append(std::move(row));
    }
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MacroSheetWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &MacroSheetWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &MacroSheetWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    // Single shot: a pass with failures earns one retry, and only another failing pass arms it
    // again.
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &MacroSheetWindow::refresh);
    refresh();
}

// Delegates with no series, then sets the endpoint that makes isBulk() true. The sheet has no rows
// until the first document brings them.
MacroSheetWindow::MacroSheetWindow(EngineHandle* engine, const QString& title, const QString& sourceLabel,
                                   const QString& bulkEndpoint, QWidget* parent)
    : MacroSheetWindow(engine, title, sourceLabel, QList<SeriesDef>{}, parent) {
    m_bulkEndpoint = bulkEndpoint;
    refresh();
}

// Rows of one group must stay next to each other: painting starts a new banner whenever the group
// differs from the row before.
QList<MacroSheetWindow::SeriesDef> MacroSheetWindow::oilDesk() {
    return {
        {QStringLiteral("CRUDE SUPPLY"), QStringLiteral("Production"), QStringLiteral("/api/panels/crude-production"),
         QStringLiteral("crudeProduction")},
        {QStringLiteral("CRUDE SUPPLY"), QStringLiteral("Imports"), QStringLiteral("/api/panels/crude-imports"),
         QStringLiteral("crudeImports")},
        {QStringLiteral("CRUDE SUPPLY"), QStringLiteral("Exports"), QStringLiteral("/api/panels/crude-exports"),
         QStringLiteral("crudeExports")},
        {QStringLiteral("CRUDE SUPPLY"), QStringLiteral("Refinery runs"), QStringLiteral("/api/panels/refinery-inputs"),
         QStringLiteral("refineryInputs")},
        {QStringLiteral("STOCKS"), QStringLiteral("Cushing crude"), QStringLiteral("/api/panels/cushing-stocks"),
         QStringLiteral("cushingStocks"), QStringLiteral("INVENTORY STOCKS")},
        {QStringLiteral("STOCKS"), QStringLiteral("Propane"), QStringLiteral("/api/panels/propane-stocks"),
         QStringLiteral("propaneStocks"), QStringLiteral("INVENTORY STOCKS")},
        {QStringLiteral("REFINED OUTPUT"), QStringLiteral("Gasoline"),
         QStringLiteral("/api/panels/gasoline-production"), QStringLiteral("gasolineProduction")},
        {QStringLiteral("REFINED OUTPUT"), QStringLiteral("Distillate"),
         QStringLiteral("/api/panels/distillate-production"), QStringLiteral("distillateProduction")},
        {QStringLiteral("PRICES"), QStringLiteral("Henry Hub gas"), QStringLiteral("/api/panels/natgas-price"),
         QStringLiteral("natgasPrice")},
        {QStringLiteral("PRICES"), QStringLiteral("Retail diesel"), QStringLiteral("/api/panels/diesel-price"),
         QStringLiteral("dieselPrice")},
        {QStringLiteral("PRICES"), QStringLiteral("Retail electricity"),
         QStringLiteral("/api/panels/electricity-retail-price"), QStringLiteral("electricityPrice")},
    };
}

QList<MacroSheetWindow::SeriesDef> MacroSheetWindow::fxCrossBoard() {
    static const char* const kCurrencies[] = {"USD", "GBP", "JPY", "CHF", "AUD", "CAD",
                                              "CNY", "SEK", "NOK", "MXN", "ZAR", "TRY"};
    QList<SeriesDef> rows;
    for (const char* code : kCurrencies) {
        // "USD" gives the path "/api/panels/eur-usd" and the panel key "fxEurUsd".
        const QString c = QLatin1String(code);
        rows.append({QStringLiteral("EUR CROSSES"), c, QStringLiteral("/api/panels/eur-%1").arg(c.toLower()),
                     QStringLiteral("fxEur%1%2").arg(c.left(1), c.mid(1).toLower())});
    }
    return rows;
}

// Starts a pass from the first row. Rows keep their last readings meanwhile, so the sheet does not
// go blank while new answers come in. A hidden sheet skips its timer ticks here and catches up in
// showEvent.
void MacroSheetWindow::refresh() {
    if (sheet_rows::sheetShotRun() || !isVisible())
        return;
    m_cursor = 0;
    m_failedCount = 0;
    // A panel screenshot waits for the whole pass, not its first answer: the picture shows every
    // row the service gave.
    if (qEnvironmentVariableIsSet("QUORVANE_PANELSHOT") && !m_shotPass) {
        m_shotPass = new ShotWork(this);
        m_shotPass->setObjectName(QStringLiteral("shotPass"));
    }
    if (isBulk())
        m_fetcher->fetch(m_bulkEndpoint, kBulkTimeoutMs);
    else
        fetchNext();
}

void MacroSheetWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

// Takes one step of a series pass. Only one row is asked for at a time: onFetched and
// onFetchFailed each advance the cursor and call back here. With the cursor past the last row the
// pass is over, so the time is stamped and a retry armed if a row failed.
void MacroSheetWindow::fetchNext() {
    if (sheet_rows::sheetShotRun())
        return;
    if (m_cursor < m_rows.size()) {
        m_fetcher->fetch(m_rows[m_cursor].path, kRowTimeoutMs);
        return;
    }
    m_fetchedAtMs = fixedOrWallNowMs();
    // Starting a running QTimer restarts its countdown, so a retry already pending is left alone.
    if (m_failedCount > 0 && !m_retryTimer->isActive())
        m_retryTimer->start();
    markContentDirty();
    finishShotPass();
}

void MacroSheetWindow::finishShotPass() {
    if (m_shotPass)
        m_shotPass->finish(QStringLiteral("%1 rows, %2 failed").arg(m_rows.size()).arg(m_failedCount));
}

// Handles a reply by the sheet's kind: a bulk document replaces the rows, while a series document
// belongs to the row at the cursor. The replies carry no row name, so the cursor must stay put
// between a request and its answer.
void MacroSheetWindow::onFetched(const QByteArray& bytes) {
    const QJsonObject object = PanelDataFetcher::replyDocument(bytes).object();
    if (isBulk()) {
        // A bulk sheet's rows are never read one by one: a document without rows is refused.
        if (object.contains(QLatin1String("rows")))
            onBulkPayload(object);
        else
            onFetchFailed(sheet_rows::noDataText());
        return;
    }
    // An answer that comes after the last row has none to go to, and indexing with this cursor
    // would run past the list.
    if (m_cursor >= m_rows.size())
        return;
    Row& row = m_rows[m_cursor];
    // A bulk table answering a series' path is no reading of that series; the row keeps its
    // path and panel key, so its click still opens its panel.
    if (object.contains(QLatin1String("rows")) || !parseRow(object, row)) {
        // parseRow changes nothing when it refuses, so a row with an earlier reading keeps it.
        // Painting shows the error only on rows without data.
        row.error = sheet_rows::noDataText();
        ++m_failedCount;
    }
    // The cursor must move before fetchNext, or the same row would be asked for again without end.
    ++m_cursor;
    markContentDirty();
    fetchNext();
}

// Finds a label all rows agree on, for use in the column captions. "5Y" then "5Y" keeps "5Y"; "5Y"
// then "3Y" sets `mixed` and empties `common`, after which later labels are ignored. Missing or
// empty labels do not count as disagreement.
void MacroSheetWindow::noteSharedLabel(const std::optional<QString>& text, QString& common, bool& mixed) {
    if (!text || text->isEmpty() || mixed)
        return;
    if (common.isEmpty()) {
        common = *text;
    } else if (common != *text) {
        mixed = true;
        common.clear();
    }
}

// Fills a row from one series document and returns false, with the row untouched, unless the
// document is live and has a value. Group, label, path and panel key are left to the caller.
bool MacroSheetWindow::parseRow(const QJsonObject& object, Row& row) {
    const macro::SeriesDocument d = macro::readSeriesDocument(object);
    if (d.empty || !d.live || !d.value)
        return false;
    // ensureRowTexts compares this count with the one it last built for; without the bump, the
    // cells would go on showing the previous reading's texts.
    ++m_rowsGeneration;
    row.hasData = true;
    row.error.clear();
    row.value = *d.value;
    row.prefix = d.prefix;
    row.suffix = d.suffix;
    row.decimals = d.decimals;
    row.mom = d.mom;
    row.yoyPct = d.yoyPct;
    row.avg = d.avg;
    noteSharedLabel(d.rangeLabel, m_commonRangeLabel, m_rangeLabelMixed);
    noteSharedLabel(d.avgLabel, m_commonAvgLabel, m_avgLabelMixed);
    // The zeros only fill the gap for a missing bound; readers must check rangeValid first.
    row.rangeLo = d.rangeLo.value_or(0);
    row.rangeHi = d.rangeHi.value_or(0);
    // The bounds must differ strictly, since the position in the range divides by their distance.
    row.rangeValid = d.rangeLo && d.rangeHi && *d.rangeHi > *d.rangeLo;
    row.spark = d.spark;
    // Dates that do not pair one to one with the points are dropped whole; changeOver then finds
    // the sizes unequal and gives no change.
    row.sparkDates = d.sparkDates.size() == d.spark.size() ? d.sparkDates : QStringList{};
    row.sparkDays.clear();
    for (const QString& date : row.sparkDates) {
        const QDate day = macro::parseVintage(date);
        // An unreadable date still takes its place, so sparkDays[i] remains the day of spark[i].
        row.sparkDays.append(day.isValid() ? day.toJulianDay() : -1);
    }
    row.sub = d.sub;
    row.asOf = d.asOf;
    row.cadence = macro::cadenceOf(d.momText, d.sub);
    // Rows are reused from pass to pass, so the old age and flag are cleared first; otherwise they
    // would outlive a vintage that no longer parses.
    row.ageDays = -1;
    row.overdue = false;
    if (const QDate vintage = macro::parseVintage(row.asOf); vintage.isValid()) {
        const int64_t now = fixedOrWallNowMs();
        // Aged on the desk's day: the machine's own date can be a day off New York's.
        row.ageDays = int(vintage.daysTo(deskDateOf(now)));
        // The limit is looked up from the change text, or from the sub line when that is empty. A
        // limit of 0 never flags; with a limit of 10, a print 10 days old passes and one of 11 is
        // overdue.
        const int limit = dense::overdueDays(!d.momText.isEmpty() ? d.momText.toLower() : d.sub.toLower());
        row.overdue = limit > 0 && row.ageDays > limit;
    }
    return true;
}

// Builds the new rows aside and swaps them in only if there are some, so an empty "rows" leaves
// the earlier ones in place. Refused elements stay as rows with an error. No panel key is read
// here, so clicking a bulk row opens nothing.
void MacroSheetWindow::onBulkPayload(const QJsonObject& object) {
    // The document is the whole pass of a bulk sheet: its refusals are the pass's failures.
    QList<Row> rows;
    int refused = 0;
    for (const QJsonValue& v : object.value(QLatin1String("rows")).toArray()) {
        const QJsonObject element = v.toObject();
        Row row;
        row.group = element.value(QLatin1String("group")).toString();
        row.label = element.value(QLatin1String("label")).toString();
        if (!parseRow(element, row)) {
            row.hasData = false;
            row.error = sheet_rows::noDataText();
            ++refused;
        }
        rows.append(std::move(row));
    }
    if (!rows.isEmpty()) {
        m_rows = std::move(rows);
        // Counted here as well, because parseRow does not bump for refused rows and the list has
        // changed even if it refused them all.
        ++m_rowsGeneration;
        m_failedCount = refused;
        m_bulkFailed = false;
    }
    m_cursor = int(m_rows.size());
    m_fetchedAtMs = fixedOrWallNowMs();
    markContentDirty();
    finishShotPass();
}

// A failed series costs only its own row: the error is noted and the pass goes on to the next. A
// failed bulk request ends the pass at once, so this branch does what the end of fetchNext would:
// arm the retry, repaint and finish the screenshot pass.
void MacroSheetWindow::onFetchFailed(const QString& error) {
    if (isBulk()) {
        for (Row& row : m_rows)
            if (!row.hasData)
                row.error = error;
        // One request stands for every row, so all count as failed, though rows with data keep
        // showing it. With no rows to count, m_bulkFailed is what tells a failed feed from one
        // still loading.
        m_failedCount = int(m_rows.size());
        m_bulkFailed = m_rows.isEmpty();
        if (!m_retryTimer->isActive())
            m_retryTimer->start();
        markContentDirty();
        finishShotPass();
        return;
    }
    if (m_cursor >= m_rows.size())
        return;
    m_rows[m_cursor].error = error.isEmpty() ? QStringLiteral("unavailable") : error;
    ++m_failedCount;
    ++m_cursor;
    markContentDirty();
    fetchNext();
}

// Finds the print closest to the last date less `months` and compares the row's value with it. The
// spark must run from oldest to newest, as its two ends give the latest day and the average
// spacing.
std::optional<MacroSheetWindow::Change> MacroSheetWindow::changeOver(const Row& row, int months) {
    const qsizetype n = row.spark.size();
    if (n < 2 || row.sparkDates.size() != n)
        return std::nullopt;
    // The days a reply worked out, or read here for a row made by hand.
    const bool known = row.sparkDays.size() == n;
    const auto dayAt = [&](qsizetype i) -> qint64 {
        if (known)
            return row.sparkDays[i];
        const QDate d = macro::parseVintage(row.sparkDates[i]);
        return d.isValid() ? d.toJulianDay() : -1;
    };
    const qint64 lastDay = dayAt(n - 1);
    if (lastDay < 0)
        return std::nullopt;
    // Calendar months, with the day held to the month's length: 31 May less three months is the
    // last day of February.
    const qint64 target = QDate::fromJulianDay(lastDay).addMonths(-months).toJulianDay();
    const qint64 firstDay = dayAt(0);
    // These defaults serve when the first date is unreadable or the dates span less than a day.
    int64_t step = 1;
    int64_t tolerance = 7;
    if (firstDay >= 0 && lastDay - firstDay >= 1) {
        // Average days between prints set how far off the base may lie. 53 weekly prints over 364
        // days give step 7 and tolerance 14; 13 monthly ones over 365 days give step 30 and
        // tolerance 45, capped from 60.
        step = std::max<int64_t>((lastDay - firstDay) / int64_t(n - 1), 1);
        tolerance = step < 4 ? 7 : std::min<int64_t>(2 * step, 45);
    }
    // Prints too far apart cannot show so short a change. With a quarterly step of 91, one month
    // gives 30 + 45 = 75, under 91, so none; three months give 135 and go on.
    if (int64_t(months) * 30 + tolerance < step)
        return std::nullopt;
    qsizetype base = -1;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 day = dayAt(i);
        if (day < 0)
            continue;
        const int64_t distance = std::llabs(day - target);
        // Strictly less, so of two prints equally far from the target the earlier one in the list
        // is used.
        if (distance < nearest) {
            nearest = distance;
            base = i;
        }
    }
    // The period the change is counted from has no print: there is no change to show, never one
    // counted from a 0 standing in for the gap (nor from a neighbour a period off).
    if (base < 0 || nearest > tolerance || !std::isfinite(row.spark[base]))
        return std::nullopt;
    const double from = row.spark[base];
    // The change ends at the value the row displays, not at the last spark point.
    const double current = row.value;
    // A rate that goes from 4.2% to 4.5% is shown as 0.3 points, not as a rise of about 7%.
    if (row.suffix == QLatin1String("%"))
        return Change{current - from, true};
    const std::optional<double> percent = macro::percentChange(from, current);
    if (!percent)
        return std::nullopt;
    return Change{*percent, false};
}

QString MacroSheetWindow::fmtValue(const Row& row, double value) const {
    static const QLocale kUs(QLocale::English, QLocale::UnitedStates);
    // The decimals come from the service's document, so a negative or oversized count is brought
    // into range before formatting.
    return row.prefix + numtext::fixed(kUs, value, std::clamp(row.decimals, 0, macro::kMaxDecimals));
}

} // namespace quorvane
