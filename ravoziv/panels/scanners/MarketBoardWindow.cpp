// The board's data: its two requests, the catalogue and the preset it opens on, the board reply
// with its flashes and poll interval, the own list and the failure status. Painting and the
// trader's mouse and keys are in MarketBoardWindow_Paint.cpp.
#include "panels/scanners/MarketBoardWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "data/PanelDataFetcher.h"
#include "selftest/FixedClock.h"
#include "core/jsonnum.h"
#include "core/numtext.h"

namespace quorvane {
namespace {

// Both halves of the own list's storage, watchlist() and setWatchlist(), go through this key; the
// value is one comma-joined string.
constexpr char kOwnListKey[] = "prefs/board_watchlist";

// Percent-encoding leaves only ASCII, so the Latin-1 step loses nothing; an "&" inside a value
// becomes "%26" and can't start a new query parameter.
QString boardEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// A JSON number, or nothing: a string or null is no price.
bool boardNumberOf(const QJsonObject& o, const char* key, double* out) {
    // A missing key gives an undefined value, which fails the same test; *out is then untouched
    // and the caller's default stays beside a false flag.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    *out = v.toDouble();
    return true;
}

// Ignores case, takes the first of duplicate ids, and returns -1 when none matches, which callers
// must test before indexing.
int boardFirstPresetWithId(const std::vector<MarketBoardWindow::PresetInfo>& presets, const QString& id) {
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].id.compare(id, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

// Wires one fetcher for both kinds of request, starts polling and asks for the catalogue at once,
// so the first board doesn't wait a whole interval. The flash timer is only prepared here;
// readBoard starts it.
MarketBoardWindow::MarketBoardWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_status(LocaleText::asGiven(QStringLiteral("Loading\u2026"))),
      m_noChangeLabel(QStringLiteral("NO PRINT")) {
    setMinimumSize(820, 340);
    // Qt no longer clears the background before a paint, so paintContent has to fill its whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held and names would not light up
    // under the pointer.
    setMouseTracking(true);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MarketBoardWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &MarketBoardWindow::onFetchFailed);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kDefaultPollMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &MarketBoardWindow::refresh);
    m_flashTimer = new QTimer(this);
    // 33 ms is about 30 repaints a second, some 27 steps over a 900 ms flash.
    m_flashTimer->setInterval(33);
    connect(m_flashTimer, &QTimer::timeout, this, &MarketBoardWindow::flashTick);
    m_refreshTimer->start();
    requestCatalogue();
}

// The reply comes back through onFetched, which knows it by its "presets" key, not by which
// request was sent.
void MarketBoardWindow::requestCatalogue() {
    QString path = QStringLiteral("/api/panels/board?list=1");
    const QString style = QSettings().value(QStringLiteral("prefs/stock_style")).toString();
    if (!style.isEmpty())
        path += QStringLiteral("&profile=") + boardEncoded(style);
    m_fetcher->fetch(path, kTimeoutMs);
}

void MarketBoardWindow::requestBoard() {
    // Until a catalogue has been read and a preset chosen there is no board to ask for.
    if (m_presetId.isEmpty())
        return;
    QString path = QStringLiteral("/api/panels/board?preset=") + boardEncoded(m_presetId);
    const QStringList own = watchlist();
    // The own list lives in local settings, so its codes travel with each request; an empty list
    // sends no codes parameter at all.
    if (m_presetId == QLatin1String(kMyList) && !own.isEmpty()) {
        QStringList codes;
        // Each code is encoded before the join, so the commas between them stay separators: "A B"
        // and "C&D" go out as "A%20B,C%26D".
        for (const QString& code : own)
            codes << boardEncoded(code);
        path += QStringLiteral("&codes=") + codes.join(QLatin1Char(','));
    }
    m_fetcher->fetch(path, kTimeoutMs);
}

// Runs on each poll tick. While no catalogue has been read it asks for that again, so a failed
// start recovers without the trader doing anything.
void MarketBoardWindow::refresh() {
    if (m_catalogueLoaded)
        requestBoard();
    else
        requestCatalogue();
}

// Dropping the old rows keeps one board's prices from standing under another's name, and leaves
// readBoard nothing to compare with, so the first reply flashes no row. With m_hasRows false, a
// failure now reads OFFLINE instead of STALE.
void MarketBoardWindow::switchToPreset(const PresetInfo& preset) {
    m_presetId = preset.id;
    m_presetLabel = preset.label;
    m_rows.clear();
    m_hasRows = false;
    m_status = LocaleText::asGiven(QStringLiteral("Loading %1\u2026").arg(m_presetLabel));
    markContentDirty();
    requestBoard();
}

void MarketBoardWindow::openOnPreset(const QString& id) {
    if (id.isEmpty())
        return;
    // -1 stands both for a catalogue not yet read and for an id it doesn't hold; either way the id
    // is parked for readCatalogue, and a later call replaces it.
    const int index = m_catalogueLoaded ? boardFirstPresetWithId(m_presets, id) : -1;
    if (index < 0) {
        m_pendingPreset = id;
        return;
    }
    const PresetInfo preset = m_presets[std::size_t(index)];
    // indexOf gives -1 for an unknown region; the floor of 0 keeps the index on the first tab.
    m_regionIndex = std::max<int>(0, int(m_regions.indexOf(preset.region)));
    switchToPreset(preset);
}

void MarketBoardWindow::onFetched(const QByteArray& bytes) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes);
    if (!doc.isObject()) {
        onFetchFailed(QStringLiteral("bad json"));
        return;
    }
    const QJsonObject root = doc.object();
    // The order of these tests matters: a catalogue is known by "presets", an "error" counts as a
    // failure only when no "rows" came with it, and whatever is left is read as a board.
    if (root.contains(QLatin1String("presets")))
        readCatalogue(root);
    else if (root.contains(QLatin1String("error")) && !root.contains(QLatin1String("rows")))
        onFetchFailed(root.value(QLatin1String("error")).toString());
    else
        readBoard(root);
}

// Rebuilds presets and tabs, then picks the opening preset by rising precedence: first in the
// list, saved region, parked request, environment variable. Each later choice overrides the index
// only if it finds a match.
void MarketBoardWindow::readCatalogue(const QJsonObject& root) {
    m_presets.clear();
    m_regions.clear();
    for (const QJsonValue& v : root.value(QLatin1String("presets")).toArray()) {
        const QJsonObject o = v.toObject();
        PresetInfo p{o.value(QLatin1String("id")).toString(), o.value(QLatin1String("label")).toString(),
                     o.value(QLatin1String("region")).toString()};
        if (p.id.isEmpty())
            continue;
        // Regions are kept in order of first appearance, which is also the order of the tabs.
        if (!m_regions.contains(p.region))
            m_regions.append(p.region);
        m_presets.push_back(std::move(p));
    }
    // An empty catalogue leaves the flag false, so refresh() goes on asking for the catalogue.
    m_catalogueLoaded = !m_presets.empty();
    if (!m_catalogueLoaded) {
        onFetchFailed(QStringLiteral("empty preset catalogue"));
        return;
    }
    // An own list without codes would open on an empty board, so the next preset is taken if there
    // is one.
    const bool skipFirst =
        m_presets.front().id == QLatin1String(kMyList) && watchlist().isEmpty() && m_presets.size() >= 2;
    int index = skipFirst ? 1 : 0;
    const QString savedRegion = QSettings().value(QStringLiteral("prefs/board_region")).toString();
    // A filled own list outranks the saved region. With my-list, a US preset and a EUROPE preset
    // in that order and EUROPE saved, an empty own list opens index 2, a filled one stays at 0.
    if (!savedRegion.isEmpty() && m_presets[std::size_t(index)].id != QLatin1String(kMyList))
        for (std::size_t i = 0; i < m_presets.size(); ++i)
            if (m_presets[i].region.compare(savedRegion, Qt::CaseInsensitive) == 0) {
                index = int(i);
                break;
            }
    if (!m_pendingPreset.isEmpty()) {
        if (const int pending = boardFirstPresetWithId(m_presets, m_pendingPreset); pending >= 0)
            index = pending;
        // Cleared even when the id was not found, so it can't override the choice at a later
        // catalogue.
        m_pendingPreset.clear();
    }
    if (const QString env = qEnvironmentVariable("QUORVANE_BOARD_PRESET"); !env.isEmpty())
        if (const int chosen = boardFirstPresetWithId(m_presets, env); chosen >= 0)
            index = chosen;
    const PresetInfo& preset = m_presets[std::size_t(index)];
    m_presetId = preset.id;
    m_presetLabel = preset.label;
    m_regionIndex = std::max<int>(0, int(m_regions.indexOf(preset.region)));
    m_status = LocaleText::asGiven(QStringLiteral("Loading %1\u2026").arg(m_presetLabel));
    markContentDirty();
    requestBoard();
}

// Builds the new rows beside the old ones, so each price can be compared with the one last shown
// before m_rows is replaced.
void MarketBoardWindow::readBoard(const QJsonObject& root) {
    // Only rows that had a price are kept, so a name whose price comes back after a gap doesn't
    // flash.
    std::vector<std::pair<QString, double>> previous;
    for (const Row& r : m_rows)
        if (r.hasLast)
            previous.emplace_back(r.ticker, r.last);
    const qint64 now = fixedOrWallNowMs();
    std::vector<Row> rows;
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row r;
        r.ticker = o.value(QLatin1String("ticker")).toString();
        if (r.ticker.isEmpty())
            continue;
        r.name = o.value(QLatin1String("name")).toString();
        r.group = o.value(QLatin1String("group")).toString();
        r.currency = o.value(QLatin1String("ccy")).toString();
        r.hasLast = boardNumberOf(o, "last", &r.last);
        r.hasChange = boardNumberOf(o, "chg_pct", &r.changePct);
        r.hasTurnover = boardNumberOf(o, "turnover", &r.turnover);
        if (r.hasLast) {
            const auto before = std::find_if(previous.begin(), previous.end(),
                                             [&r](const auto& entry) { return entry.first == r.ticker; });
            // The tolerance keeps floating-point noise from flashing. Each new row starts with
            // flashMs 0, so a flash still running ends when the next reply brings the same price.
            if (before != previous.end() && std::fabs(r.last - before->second) > 1e-9) {
                r.flashMs = now;
                r.flashDir = r.last > before->second ? 1 : -1;
            }
        }
        rows.push_back(std::move(r));
    }
    m_rows = std::move(rows);
    if (!m_flashTimer->isActive() && std::any_of(m_rows.begin(), m_rows.end(), [now](const Row& r) {
            return r.flashMs > 0 && now - r.flashMs <= kFlashMs - 1;
        }))
        m_flashTimer->start();

    const QJsonObject breadth = root.value(QLatin1String("breadth")).toObject();
    m_advancing = jsonnum::count(breadth.value(QLatin1String("advancing")));
    m_declining = jsonnum::count(breadth.value(QLatin1String("declining")));
    m_noPrice = breadth.value(QLatin1String("no_price")).toInt();
    m_noChangeLabel = root.value(QLatin1String("no_change_label")).toString(QStringLiteral("NO PRINT"));
    m_emptyHint = root.value(QLatin1String("empty_hint")).toString();
    m_exchangeStamp = root.value(QLatin1String("exchange_stamp")).toString();
    m_sortedBy = root.value(QLatin1String("sorted_by")).toString();
    m_missing.clear();
    for (const QJsonValue& v : root.value(QLatin1String("missing")).toArray())
        m_missing << v.toString();
    // A missing total reads 0, which is never above the row count, so the painter leaves out its
    // "top … of …" note.
    m_total = root.value(QLatin1String("total")).toInt();
    m_presetLabel = root.value(QLatin1String("label")).toString();

    // A value that is no whole number an int holds reads as the default.
    const int poll = std::clamp(root.value(QLatin1String("poll_ms")).toInt(kDefaultPollMs), 500, 60000);
    // Setting the interval of a running QTimer restarts its countdown, so it is touched only on a
    // change. The clamp turns 100 into 500; a missing value gives 20000.
    if (poll != m_refreshTimer->interval())
        m_refreshTimer->setInterval(poll);

    m_hasRows = !m_rows.empty();
    // The mere presence of "degraded" marks the board STALE, whatever its value and even with
    // rows. paintContent compares with the exact word "LIVE" to colour the lamp.
    m_status = LocaleText::asGiven(root.contains(QLatin1String("degraded")) ? QStringLiteral("STALE")
                                   : m_hasRows                              ? QStringLiteral("LIVE")
                                                                            : QStringLiteral("NO DATA"));
    markContentDirty();
}

// Repaints while at least one flash is still fading, then stops its own timer, so a quiet board
// costs no repaints.
void MarketBoardWindow::flashTick() {
    const qint64 now = fixedOrWallNowMs();
    if (std::any_of(m_rows.begin(), m_rows.end(),
                    [now](const Row& r) { return r.flashMs > 0 && now - r.flashMs < kFlashMs; }))
        markContentDirty();
    else
        m_flashTimer->stop();
}

// Rows already shown stay on screen as STALE; without rows the text begins with OFFLINE, a prefix
// paintContent looks for. The poll timer is left running, so the next tick tries again.
void MarketBoardWindow::onFetchFailed(const QString& error) {
    m_status = LocaleText::asGiven(
        (m_hasRows ? QStringLiteral("STALE \u2014 %1") : QStringLiteral("OFFLINE \u2014 %1")).arg(error));
    markContentDirty();
}

std::vector<MarketBoardWindow::PresetInfo> MarketBoardWindow::sectionsOfRegion() const {
    std::vector<PresetInfo> out;
    // Covers the time before the catalogue, when the region list is empty and at() would be out of
    // range.
    if (m_regionIndex < 0 || m_regionIndex >= m_regions.size())
        return out;
    const QString& region = m_regions.at(m_regionIndex);
    for (const PresetInfo& p : m_presets)
        if (p.region == region)
            out.push_back(p);
    return out;
}

// Read from settings on each call, with no copy kept. Skipping empty parts matters because
// splitting an empty string would otherwise give one empty code.
QStringList MarketBoardWindow::watchlist() const {
    return QSettings().value(QLatin1String(kOwnListKey)).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Codes must hold no comma: the list is stored joined by commas and would be read back as more
// names.
void MarketBoardWindow::setWatchlist(const QStringList& codes) {
    QSettings().setValue(QLatin1String(kOwnListKey), codes.join(QLatin1Char(',')));
}

void MarketBoardWindow::addToWatchlist(const QString& code) {
    if (code.isEmpty())
        return;
    QStringList list = watchlist();
    // Removing before prepending moves a known code to the front instead of doubling it: A,B,C
    // plus C gives C,A,B.
    list.removeAll(code);
    list.prepend(code);
    setWatchlist(list);
}

void MarketBoardWindow::removeFromWatchlist(const QString& code) {
    if (code.isEmpty())
        return;
    QStringList list = watchlist();
    if (list.removeAll(code) > 0)
        setWatchlist(list);
}

QString MarketBoardWindow::typedCode() const { return m_typedFilter.trimmed().toUpper(); }

// False means nothing was typed, and keyPressEvent then passes the key on. On success the filter
// is cleared, so the full board shows again.
bool MarketBoardWindow::addTypedToWatchlist() {
    const QString code = typedCode();
    if (code.isEmpty())
        return false;
    addToWatchlist(code);
    m_typedFilter.clear();
    return true;
}

bool MarketBoardWindow::removeTypedFromWatchlist() {
    const QString code = typedCode();
    if (code.isEmpty())
        return false;
    QStringList list = watchlist();
    // A code not on the list keeps the filter as typed and writes nothing to settings.
    if (list.removeAll(code) == 0)
        return false;
    setWatchlist(list);
    m_typedFilter.clear();
    return true;
}

QString MarketBoardWindow::fmtPct(double value) {
    if (!numtext::finite(value))
        return numtext::missing();
    return numtext::signedFixed(value, 2) + QLatin1Char('%');
}

QString MarketBoardWindow::priceText(const Row& row) {
    if (!row.hasLast || !std::isfinite(row.last))
        return QStringLiteral("\u2014");
    const double a = std::fabs(row.last);
    // The magnitude picks the decimals, so negative prices follow the same steps, and it is taken
    // before rounding: 999.996 still gets two decimals. 1234.56 gives one, 1.2346 three.
    return numtext::number(row.last, 'f', a >= 1000 ? 1 : a >= 10 ? 2 : 3);
}

double MarketBoardWindow::flashStrength(const Row& row, qint64 nowMs) {
    // Half way, at 450 ms, the strength is 0.5. A negative age, after the clock was set back,
    // gives 0 rather than a strength above 1.
    const qint64 age = nowMs - row.flashMs;
    return row.flashMs > 0 && age <= kFlashMs - 1 && age >= 0 ? 1.0 - double(age) / kFlashMs : 0.0;
}

} // namespace quorvane
