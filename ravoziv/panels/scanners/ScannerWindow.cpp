// The scanner normalises every reply into the scanner document, hands it to the snapshot store
// and rebuilds its table from the engine's workspace when the store announces it, so the table
// always shows what the engine read.
#include "panels/scanners/ScannerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/FigureSpinBox.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/ScannerV2Workspace.h"
#include "panels/scanners/FeedSpec.h"
#include "selftest/FixedClock.h"
#include "shell/KeptPick.h"
#include "shell/KeptHeader.h"
#include "shell/SymbolBus.h"
#include "shell/StoredTextAside.h"
#include "shell/TabularNumericDelegate.h"
#include "shell/ToastManager.h"
#include "voice/SoundEngine.h"

namespace quorvane {
namespace {

// These names are where the trader's choices are stored; renaming one loses what was saved under
// the old name.
constexpr char kUniverseKey[] = "scanner/universe";
constexpr char kAlertKey[] = "scanner/alert_on_hit";
constexpr char kConditionsKey[] = "scanner/conditions";
constexpr int kScanTimeoutMs = 9000;

// The sector names match the feed's own sector values: each item keeps that value as its data
// and shows the trader's word for it.
const char* const kSectorItems[] = {"All",   "Index",  "Vol",   "Tech", "Auto", "Media",
                                "Crypto", "Energy", "Metal", "Rates", "FX",  "Grains"};

QString sectorLockTip() {
    return tr_("The watchlist quote feed carries no sector, so this filter is unavailable while scanning it.");
}

// The English names double as translation keys: summaryOf passes them to tr_ when the line is
// meant for the screen.
QString fieldName(int field) {
    switch (field) {
    case ScanCondition::Last:
        return QStringLiteral("Last");
    case ScanCondition::ChangePct:
        return QStringLiteral("Chg%");
    case ScanCondition::Volume:
        return QStringLiteral("Vol");
    case ScanCondition::GapPct:
        return QStringLiteral("Gap%");
    default:
        return QString();
    }
}

// The text follows the unit of the field: 2 reads "2.0%" for Chg% or Gap%, "2.00" for Last, and
// 1000000 reads "1.0M" for Vol.
QString conditionValueText(int field, double v) {
    if (field == ScanCondition::Volume)
        return compactVolumeText(v);
    if (field == ScanCondition::ChangePct || field == ScanCondition::GapPct)
        return QStringLiteral("%1%").arg(numtext::number(v, 'f', 1));
    if (field == ScanCondition::Last)
        return numtext::number(v, 'f', 2);
    return numtext::number(v, 'f', 0);
}

// The conditions as one line: English for the log and the alert record, in the trader's
// language for the toast (field names only; operators and values read the same everywhere).
QString summaryOf(const std::vector<ScanCondition>& conditions, bool shown) {
    QStringList parts;
    for (const ScanCondition& c : conditions) {
        QString name = fieldName(c.field);
        if (shown && !name.isEmpty())
            name = tr_(name);
        QString op;
        // The bars go round the name and the operator stays ">=", so a test on size reads "|Gap%|
        // >= 3.0%".
        if (c.op == ScanCondition::AbsAtLeast) {
            name = QStringLiteral("|%1|").arg(name);
            op = QStringLiteral(">=");
        } else {
            op = c.op == ScanCondition::AtMost ? QStringLiteral("<=") : QStringLiteral(">=");
        }
        // The three texts are filled in with one call, so a percent sign inside a name or value is
        // not taken for a place marker.
        parts.append(QStringLiteral("%1 %2 %3").arg(name, op, conditionValueText(c.field, c.value)));
    }
    return parts.join(QStringLiteral(" & "));
}

// A code the box does not hold selects its first item, so a condition stored with an unknown field
// opens as Chg% and one with an unknown operator as ">=".
void selectItemData(QComboBox* box, int data) {
    const int i = box->findData(data);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

// The order matters in three places: widgets get their starting values before the signals are
// connected, the stored conditions are restored before the first rebuild, and the alert baseline
// is cleared after that rebuild and before the first request.
ScannerWindow::ScannerWindow(SymbolBus* bus, QWidget* parent) : QWidget(parent), m_bus(bus) {
    setWindowTitle(QStringLiteral("Scanner"));
    m_model = new ScannerModel(this);
    m_proxy = new ScannerFilterProxy(this);
    // The proxy compares the raw values of this role instead of the shortened cell texts.
    m_proxy->setSortRole(ScannerModel::kSortRole);
    m_proxy->setSourceModel(m_model);
    m_table = new QTableView(this);
    m_table->setModel(m_proxy);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(3, Qt::DescendingOrder);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = {62, 66, 84, 70, 72, 62};
    for (int c = 0; c < ScannerModel::kColumns; ++c)
        m_table->setColumnWidth(c, widths[c]);
    keepHeaderLayout(m_table->horizontalHeader(), QStringLiteral("scanner/header"));
    // One entry per figure column from Last to Gap%, hence the index c - 2: Vol is column 4 and
    // takes the third entry, 0.
    const int decimals[] = {2, 2, 0, 2};
    for (int c = 2; c <= 5; ++c)
        m_table->setItemDelegateForColumn(c, new TabularNumericDelegate(decimals[c - 2], m_table));

    // The item data 0 and 1 are also the numbers stored under the universe key, so they must not
    // be renumbered.
    m_universeBox = new QComboBox(this);
    addWordChoice(m_universeBox, "Top movers", 0);
    addWordChoice(m_universeBox, "My watchlist", 1);
    m_minChangeBox = new FigureSpinBox(this);
    m_minChangeBox->setRange(0, 50);
    m_minChangeBox->setDecimals(1);
    m_minChangeBox->setSingleStep(0.5);
    m_minChangeBox->setSuffix(QStringLiteral("%"));
    m_minChangeBox->setFixedWidth(76);
    m_minChangeBox->setValue(0);
    m_minVolumeBox = new QComboBox(this);
    // The item data is the limit itself as a double, read back by onMinVolumeChanged; 0 switches
    // the volume filter off.
    addWordChoice(m_minVolumeBox, "Any", 0.0);
    m_minVolumeBox->addItem(QStringLiteral("100K+"), 100000.0);
    m_minVolumeBox->addItem(QStringLiteral("1M+"), 1000000.0);
    m_minVolumeBox->addItem(QStringLiteral("10M+"), 10000000.0);
    m_sectorBox = new QComboBox(this);
    for (const char* s : kSectorItems) {
        // The closure keeps its own copy of the sector, because the text can be asked for again
        // after this loop is done.
        const QString sector = QString::fromLatin1(s);
        addWordChoice(m_sectorBox, LocaleText([sector] {
                          return sector == QLatin1String("All") ? tr_("All") : ScannerModel::shownSector(sector);
                      }),
                      sector);
    }
    m_refreshButton = new QPushButton(QStringLiteral("Refresh"), this);
    m_status = new QLabel(this);
    m_status->setStyleSheet(QStringLiteral("color:#ff6b35; font-size:9pt;"));
    // One fetcher per universe, each with its own handler, so a late reply can be recognised as
    // belonging to the universe no longer shown.
    m_moversFetcher = new PanelDataFetcher(this);
    m_quotesFetcher = new PanelDataFetcher(this);
    m_addButton = new QPushButton(QStringLiteral("+ Condition"), this);
    m_alertBox = new QCheckBox(QStringLiteral("Alert on hit"), this);
    m_alertBox->setToolTip(tr_("Toast + alert cue when a symbol newly matches every condition on a live refresh. "
                               "An armed scan keeps polling while the panel is hidden."));
    m_hitLabel = new QLabel(this);

    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(new QLabel(QStringLiteral("Universe:"), this));
    first->addWidget(m_universeBox);
    first->addSpacing(8);
    first->addWidget(new QLabel(QStringLiteral("Min |Chg%|:"), this));
    first->addWidget(m_minChangeBox);
    first->addSpacing(8);
    first->addWidget(new QLabel(QStringLiteral("Min Vol:"), this));
    first->addWidget(m_minVolumeBox);
    first->addSpacing(8);
    first->addWidget(new QLabel(QStringLiteral("Sector:"), this));
    first->addWidget(m_sectorBox);
    first->addStretch();
    first->addWidget(m_status);
    first->addWidget(m_refreshButton);
    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(new QLabel(QStringLiteral("Scan:"), this));
    second->addWidget(m_addButton);
    second->addSpacing(8);
    second->addWidget(m_alertBox);
    second->addStretch();
    second->addWidget(m_hitLabel);
    m_conditionLayout = new QVBoxLayout;
    m_conditionLayout->setContentsMargins(0, 0, 0, 0);
    m_conditionLayout->setSpacing(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addLayout(first);
    outer->addLayout(second);
    outer->addLayout(m_conditionLayout);
    outer->addWidget(m_table, 1);

    connect(m_minChangeBox, &QDoubleSpinBox::valueChanged, this, &ScannerWindow::onMinChangeChanged);
    connect(m_minVolumeBox, &QComboBox::currentIndexChanged, this, &ScannerWindow::onMinVolumeChanged);
    connect(m_sectorBox, &QComboBox::currentTextChanged, this, &ScannerWindow::onSectorChanged);
    connect(m_universeBox, &QComboBox::currentIndexChanged, this, &ScannerWindow::onUniverseChanged);
    connect(m_refreshButton, &QPushButton::clicked, this, &ScannerWindow::onRefresh);
    connect(m_table, &QTableView::clicked, this, &ScannerWindow::onRowClicked);
    connect(m_addButton, &QPushButton::clicked, this, &ScannerWindow::onAddCondition);
    // Setting the box from the stored value fires this too; m_restoring keeps that from being
    // written back.
    connect(m_alertBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_restoring)
            QSettings().setValue(QLatin1String(kAlertKey), on);
    });
    connect(m_moversFetcher, &PanelDataFetcher::fetched, this, &ScannerWindow::onMoversFetched);
    connect(m_quotesFetcher, &PanelDataFetcher::fetched, this, &ScannerWindow::onQuotesFetched);
    // The service's own words stay as it gave them; the pattern follows a language switch.
    const auto stale = [this](const QString& error) {
        showLocaleText(m_status, LocaleText([error] { return tr_("STALE — %1").arg(error); }));
    };
    connect(m_moversFetcher, &PanelDataFetcher::failed, this, stale);
    connect(m_quotesFetcher, &PanelDataFetcher::failed, this, stale);

    // The stored universe is set up by hand: the box moves with its signals blocked, so the flag
    // and the sector lock are put in place here and not by onUniverseChanged.
    if (QSettings().value(QLatin1String(kUniverseKey), 0).toInt() == 1) {
        m_watchlistUniverse = true;
        const QSignalBlocker block(m_universeBox);
        m_universeBox->setCurrentIndex(1);
        setWatchlistSectorLock(true);
    }

    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    // The timer runs whether or not the panel is shown; onRefresh decides on each tick if a
    // request goes out.
    connect(m_timer, &QTimer::timeout, this, &ScannerWindow::onRefresh);
    m_timer->start();

    restoreConditions();
    connect(&SnapshotStore::instance(), &SnapshotStore::scannerIngested, this, &ScannerWindow::onScannerIngested);
    // The store may already hold a document, and then the table fills before the first reply
    // arrives.
    rebuildFromWorkspace();
    // The rebuild above may have set the flag from a document of unknown age. Clearing it makes
    // the next live result the baseline, so the matches found at opening raise no alert.
    m_primed = false;
    refresh();
    // The rebuild returns early on an empty store, so the filters are pushed here in any case.
    pushFilters();
}

// Locking goes back to "All" before it disables the box. Watchlist rows carry an empty sector, so
// a sector left chosen would hide them all, with no way to change it. Unlocking leaves the choice
// at "All".
void ScannerWindow::setWatchlistSectorLock(bool locked) {
    if (locked) {
        m_sectorBox->setCurrentIndex(0);
        m_sectorBox->setEnabled(false);
        m_sectorBox->setToolTip(sectorLockTip());
    } else {
        m_sectorBox->setEnabled(true);
        m_sectorBox->setToolTip(QString());
    }
}

// The proxy's members are plain fields that trigger nothing when written, so refilter() has to
// come last. Any change to a filter or a condition must pass through here to reach the table and
// its tint.
void ScannerWindow::pushFilters() {
    m_proxy->minimumChange = m_minChange;
    m_proxy->minimumVolume = m_minVolume;
    m_proxy->sector = m_sector;
    m_proxy->conditions = conditionsFromUi();
    m_proxy->refilter();
}

// A hidden panel polls only while it is armed, which takes both the alert box and at least one
// condition.
void ScannerWindow::onRefresh() {
    const bool armed = m_alertBox->isChecked() && !m_conditionRows.empty();
    if (isVisible() || armed)
        refresh();
}

// A hidden panel that was not armed skipped its ticks, so its rows may be old; it asks at once and
// does not wait for the next tick.
void ScannerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// For "SPY" and "^VIX" the query ends in "SPY,%5EVIX". A comma inside a symbol is encoded as well,
// so it cannot split the symbol in two.
QString ScannerWindow::batchQuotePath(const QStringList& symbols) {
    // Each symbol percent-encoded: "&", "#", "+", "%" or a blank would otherwise end or bend the
    // query; the separators stay plain commas.
    QStringList encoded;
    encoded.reserve(symbols.size());
    for (const QString& s : symbols)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(s)));
    return QStringLiteral("/api/panels/batch-quote?symbols=%1").arg(encoded.join(QLatin1Char(',')));
}

// Only starts the request; the rows arrive later through the fetcher's signal, the store and
// rebuildFromWorkspace. The empty watchlist is the exception and is settled here without a
// request.
void ScannerWindow::refresh() {
    if (!m_watchlistUniverse) {
        m_moversFetcher->fetch(QStringLiteral("/api/panels/market-movers"), kScanTimeoutMs);
        return;
    }
    const QStringList symbols = watchlistSymbols();
    if (symbols.isEmpty()) {
        m_status->setText(tr_("watchlist is empty — add symbols in Watchlist"));
        // The table is emptied directly, leaving the store's document alone. evaluateHits then
        // finds no rows and drops the baseline, so the first symbols added later are recorded and
        // not announced.
        m_model->setRows({});
        pushFilters();
        evaluateHits(true);
        return;
    }
    m_quotesFetcher->fetch(batchQuotePath(symbols), kScanTimeoutMs);
}

// Read from the settings on each refresh, so a changed watchlist is picked up by the next one.
// Without an active list the first named list is used; without any list the result is empty.
QStringList ScannerWindow::watchlistSymbols() {
    QSettings s;
    QString name = s.value(QStringLiteral("watchlist/active_list")).toString();
    if (name.isEmpty()) {
        const QStringList names = s.value(QStringLiteral("watchlist/list_names")).toStringList();
        if (names.isEmpty())
            return {};
        name = names.first();
    }
    return s.value(QStringLiteral("watchlist/list/%1").arg(name)).toStringList();
}

void ScannerWindow::onMoversFetched(const QByteArray& bytes) {
    // A reply still under way when the trader switched to the watchlist is dropped, or it would
    // put movers into the watchlist table.
    if (m_watchlistUniverse)
        return;
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes);
    if (!doc.isObject()) {
        m_status->setText(tr_("STALE — bad json"));
        return;
    }
    // A missing "rows" key or one that is not an array also gives an empty array and takes the
    // same path as an empty list.
    const QJsonArray rows = doc.object().value(QLatin1String("rows")).toArray();
    if (rows.isEmpty()) {
        // An empty list says so, as an empty quote list does: the rows left in the table are
        // from an earlier reply and must not sit under a clean status.
        m_status->setText(tr_("no movers in this reply"));
        return;
    }
    m_status->clear();
    // One time is taken for the whole reply, so its rows share the same stamp.
    const qint64 now = fixedOrWallNowMs();
    QJsonArray out;
    for (const QJsonValue& v : rows) {
        const QJsonObject r = v.toObject();
        // This service sends changes and gaps as fractions while the scanner document holds
        // percent: a gap_pct of 0.013 becomes 1.3. A gap left out becomes 0, which the model reads
        // as no gap.
        QJsonObject row{{"symbol", r.value(QLatin1String("symbol")).toString()},
                        {"sector", r.value(QLatin1String("sector")).toString()},
                        {"gap_pct", r.value(QLatin1String("gap_pct")).toDouble() * 100},
                        {"updated_ms", double(now)}};
        // A figure the service left out or sent as null stays out: the engine would read it as
        // 0, a flat name at no price that every rule taking in zero matches.
        const QJsonValue price = r.value(QLatin1String("last_price"));
        const QJsonValue change = r.value(QLatin1String("change_pct"));
        const QJsonValue volume = r.value(QLatin1String("volume"));
        if (price.isDouble())
            row.insert(QLatin1String("last"), price.toDouble());
        if (change.isDouble()) {
            row.insert(QLatin1String("change_pct"), change.toDouble() * 100);
            if (price.isDouble())
                row.insert(QLatin1String("change_abs"), price.toDouble() * change.toDouble());
        }
        if (volume.isDouble())
            row.insert(QLatin1String("volume"), volume.toDouble());
        out.append(row);
    }
    ingestScannerRows(out);
}

void ScannerWindow::onQuotesFetched(const QByteArray& bytes) {
    // The mirror of the check in onMoversFetched: quotes that arrive after a switch to the movers
    // are dropped.
    if (!m_watchlistUniverse)
        return;
    const QJsonDocument doc = PanelDataFetcher::replyDocument(bytes);
    if (!doc.isObject()) {
        m_status->setText(tr_("STALE — bad json"));
        return;
    }
    const QJsonObject root = doc.object();
    const QJsonArray quotes = root.value(QLatin1String("quotes")).toArray();
    if (quotes.isEmpty()) {
        // An empty list has two meanings, told apart by data_state: the quote feed failed, or it
        // simply has nothing for these symbols. In both cases the rows already in the table stay.
        m_status->setText(root.value(QLatin1String("data_state")).toString() == QLatin1String("upstream_error")
                              ? tr_("STALE — quote feed error")
                              : tr_("no quotes for these symbols"));
        return;
    }
    m_status->clear();
    const qint64 now = fixedOrWallNowMs();
    QJsonArray out;
    for (const QJsonValue& v : quotes) {
        const QJsonObject q = v.toObject();
        QJsonObject row{{"symbol", q.value(QLatin1String("symbol")).toString()}, {"sector", QString()}};
        // Copied as they come: a missing key stays missing. A null or a text (a symbol with no
        // trade yet) reads as missing too: the engine refuses the whole scan over one of them.
        const std::pair<const char*, const char*> copied[] = {
            {"last", "last"}, {"change", "change_abs"}, {"change_pct", "change_pct"}, {"volume", "volume"}};
        // Pairs of source key and document key. Only "change" is renamed, and change_pct is passed
        // on without the factor of 100 that the movers need.
        for (const auto& [from, to] : copied) {
            const QJsonValue value = q.value(QLatin1String(from));
            if (value.isDouble())
                row.insert(QLatin1String(to), value);
        }
        const double open = q.value(QLatin1String("open")).toDouble();
        const double prev = q.value(QLatin1String("prev_close")).toDouble();
        // An open or previous close that is missing reads as 0 and fails here, which also keeps
        // the division away from zero. With an open of 102 and a previous close of 100 the gap is
        // 2.0; an unusable pair writes 0, the mark for no gap.
        const bool usable = std::isfinite(open) && std::isfinite(prev) && open > 0 && prev > 0;
        row.insert(QLatin1String("gap_pct"), usable ? (open - prev) / prev * 100 : 0.0);
        row.insert(QLatin1String("updated_ms"), double(now));
        out.append(row);
    }
    ingestScannerRows(out);
}

// Both universes meet here. The table is not touched: the store announces the document and
// onScannerIngested reads it back. The key "scanner" must match the one setRowsFromWorkspace looks
// up.
void ScannerWindow::ingestScannerRows(const QJsonArray& rows) {
    SnapshotStore::instance().ingestScannerJson(
        QJsonDocument(QJsonObject{{"scanner", rows}}).toJson(QJsonDocument::Compact));
}

void ScannerWindow::onScannerIngested() { rebuildFromWorkspace(); }

// Runs at opening and after each document the store announces. The order is fixed: compute, note
// the pick, replace the rows, filter, restore the pick, count the hits.
void ScannerWindow::rebuildFromWorkspace() {
    const QByteArray json = SnapshotStore::instance().rawScannerJson();
    // Nothing has been ingested yet, so table and status stay as they are.
    if (json.isEmpty())
        return;
    try {
        // Comes before any change to the model: if the engine refuses the document, the exception
        // leaves the old rows in place.
        const ScannerV2Workspace w = ScannerV2Workspace::computeFromJson(json);
        // The trader's pick is the symbol, wherever its row lands in the new order.
        const KeptPick::KeyOf symbolOf = [this](const QModelIndex& shown) {
            // The view shows proxy rows, so each index is mapped back before its symbol is read.
            // The same lookup serves before and after the reset, because it asks the model afresh
            // each time.
            const ScannerRow* r = m_model->rowAt(m_proxy->mapToSource(shown).row());
            return r ? r->symbol : QString();
        };
        // Must come before the rows are replaced, because the model reset clears the selection it
        // reads.
        const KeptPick pick = KeptPick::note(*m_table, symbolOf);
        m_model->setRowsFromWorkspace(w, json);
        // Filtering before the restore means the symbol is looked for in the order the trader will
        // see, and evaluateHits below counts the filtered rows.
        pushFilters();
        pick.restore(*m_table, symbolOf);
        evaluateHits(true);
        logFormatted(LogLevel::Info, "ScannerWindow::rebuildFromWorkspace — rows={} up={} down={} oversold={} overbought={}",
                     w.rowCount(), w.upCount(), w.downCount(), w.oversoldCount(), w.overboughtCount());
    } catch (const EngineError&) {
        // The table keeps its previous rows, said to be old: under a clean status they would
        // read as the scan of now.
        showLocaleText(m_status, LocaleText([] { return tr_("STALE — %1").arg(kFeedBadReply); }));
    }
}

// Counts the matching symbols among the visible rows and decides whether to alert. A live call
// follows new data and may announce; a call after an edit to a filter or condition passes false
// and only updates the count and the baseline.
void ScannerWindow::evaluateHits(bool live) {
    const std::vector<ScanCondition> conditions = conditionsFromUi();
    // Without conditions there is nothing to compare, so matches, cooldowns and baseline are
    // forgotten; a condition added later starts afresh.
    if (conditions.empty()) {
        m_previousMatches.clear();
        m_lastAlertMs.clear();
        m_primed = false;
        m_hitLabel->clear();
        return;
    }
    // A set, so a symbol listed twice counts as one hit.
    QSet<QString> matches;
    // Walks the proxy, not the model: rows hidden by the change, volume or sector filter are no
    // hits and raise no alert.
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const ScannerRow* row = m_model->rowAt(m_proxy->mapToSource(m_proxy->index(r, 0)).row());
        if (row && rowMatchesAll(conditions, *row))
            matches.insert(row->symbol);
    }
    m_hitLabel->setText(trCountArg("%1 HIT", "%1 HIT", matches.size()));
    QPalette pal = m_hitLabel->palette();
    pal.setColor(QPalette::WindowText, matches.isEmpty() ? kTextDimmed : kAccent);
    m_hitLabel->setPalette(pal);
    QFont f = m_hitLabel->font();
    f.setPointSize(9);
    m_hitLabel->setFont(f);

    // Three conditions for an alert: new data, an earlier live result to compare with, and the box
    // ticked. Without the second, everything that matches at the start would be announced as new.
    if (live && m_primed && m_alertBox->isChecked()) {
        // The cooldown is a wait, so on the steady clock: a wall clock set back would silence a
        // symbol for the hours it stepped, one set forward would let it alert again at once.
        const qint64 now = m_steady();
        QStringList fresh;
        for (const QString& s : matches) {
            const auto last = m_lastAlertMs.constFind(s);
            // New means absent from the last evaluation and either never announced or past its
            // cooldown. A symbol that hovers around a limit and drops in and out therefore alerts
            // at most once per cooldown.
            if (!m_previousMatches.contains(s) && (last == m_lastAlertMs.constEnd() || now - *last >= kAlertCooldownMs))
                fresh.append(s);
        }
        if (!fresh.isEmpty())
            announce(fresh, now);
    }
    // Replaced on edits too, so symbols that an edit brings in count as known at the next refresh.
    // A match held back by its cooldown is also recorded, so it is not announced later while it
    // keeps matching.
    m_previousMatches = matches;
    // Only live rows can set the baseline, and an empty table clears it whichever way the call
    // came. After an empty result the next filled one is recorded without an alert.
    if (live)
        m_primed = m_model->rowCount() > 0;
    else if (m_model->rowCount() == 0)
        m_primed = false;
}

void ScannerWindow::announce(const QStringList& newHits, qint64 nowMs) {
    QStringList hits = newHits;
    // The hits come out of a hash set in no fixed order; sorting makes the message and its first
    // three names predictable.
    std::sort(hits.begin(), hits.end());
    // The cooldown starts for each hit, including those the message only counts.
    for (const QString& s : hits)
        m_lastAlertMs.insert(s, nowMs);
    // Three symbols are named and the rest counted: hits A, B, C, D and E read "A B C +2".
    QString symbols = hits.mid(0, 3).join(QLatin1Char(' '));
    if (hits.size() >= 4)
        symbols += QStringLiteral(" +%1").arg(hits.size() - 3);
    const QString message = QStringLiteral("HIT  %1  [%2]").arg(symbols, conditionsSummary());
    logFormatted(LogLevel::Info, "ScannerWindow scan hit — {}", message.toStdString());
    if (prefs::alertAudioEnabled()) {
        SoundEngine& sound = SoundEngine::instance();
        // When there is no sound file for the info cue, the triggered cue is played in its place.
        sound.play(sound.cueFilePath(SoundEngine::AlertInfo).isEmpty() ? SoundEngine::AlertTriggered
                                                                         : SoundEngine::AlertInfo);
    }
    ToastManager::instance().push(ToastManager::Warn, tr_("Scanner"),
                                  tr_("HIT  %1  [%2]").arg(symbols, summaryOf(conditionsFromUi(), true)));
    emit scanHit(symbols, message);
}

// The condition widgets are the only place the conditions live. Filter, hit count, summary and
// storage read them through this method, so they cannot drift apart. A row lacking one of its
// widgets is skipped.
std::vector<ScanCondition> ScannerWindow::conditionsFromUi() const {
    std::vector<ScanCondition> out;
    out.reserve(m_conditionRows.size());
    for (const ConditionRow& r : m_conditionRows) {
        if (!r.field || !r.op || !r.value)
            continue;
        out.push_back({r.field->currentData().toInt(), r.op->currentData().toInt(), r.value->value()});
    }
    return out;
}

// Fits the value box to its field. With applyDefault the field's usual starting value replaces the
// old number, which belongs to another unit; without it the caller sets the value next.
void ScannerWindow::configureValueSpin(QDoubleSpinBox* box, int field, bool applyDefault) {
    // A new range can clip the value and emit valueChanged. That is held back here, so the caller
    // reports the edit once, when the box is complete.
    const QSignalBlocker block(box);
    struct Shape {
        double lo, hi;
        int decimals;
        double step;
        const char* suffix;
        bool groups;
        double fallback;
    };
    Shape shape{};
    switch (field) {
    case ScanCondition::Last:
        shape = {0, 1000000, 2, 1, "", true, 100};
        break;
    case ScanCondition::ChangePct:
        shape = {-100, 100, 1, 0.5, "%", false, 2};
        break;
    case ScanCondition::GapPct:
        shape = {-100, 100, 1, 0.5, "%", false, 1};
        break;
    case ScanCondition::Volume:
        shape = {0, 1e12, 0, 100000, "", true, 1000000};
        break;
    default:
        return;
    }
    // Decimals go first because Qt rounds both range and value to the decimals in force.
    box->setDecimals(shape.decimals);
    box->setRange(shape.lo, shape.hi);
    box->setSingleStep(shape.step);
    box->setSuffix(QString::fromLatin1(shape.suffix));
    box->setGroupSeparatorShown(shape.groups);
    if (applyDefault)
        box->setValue(shape.fallback);
}

// Builds one row of widgets and reports no edit itself, so a caller that changes the conditions
// must call onConditionsEdited. When the list is full the call does nothing, which also cuts a
// stored list that is too long.
void ScannerWindow::addConditionRow(int field, int op, double value) {
    if (int(m_conditionRows.size()) >= kMaxConditions)
        return;
    ConditionRow r;
    r.row = new QWidget(this);
    auto* layout = new QHBoxLayout(r.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    r.field = new QComboBox(r.row);
    addWordChoice(r.field, "Chg%", int(ScanCondition::ChangePct));
    addWordChoice(r.field, "Gap%", int(ScanCondition::GapPct));
    addWordChoice(r.field, "Last", int(ScanCondition::Last));
    addWordChoice(r.field, "Vol", int(ScanCondition::Volume));
    r.op = new QComboBox(r.row);
    r.op->addItem(QStringLiteral(">="), int(ScanCondition::AtLeast));
    r.op->addItem(QStringLiteral("<="), int(ScanCondition::AtMost));
    r.op->addItem(QStringLiteral("|x| >="), int(ScanCondition::AbsAtLeast));
    r.value = new FigureSpinBox(r.row);
    r.value->setFixedWidth(104);
    r.remove = new QPushButton(QStringLiteral("\u00d7"), r.row);
    r.remove->setFixedWidth(22);
    r.remove->setToolTip(tr_("Remove this condition"));
    layout->addWidget(r.field);
    layout->addWidget(r.op);
    layout->addWidget(r.value);
    layout->addWidget(r.remove);
    layout->addStretch();
    // Selected before the signals are connected, so filling the row does not look like an edit by
    // the trader.
    selectItemData(r.field, field);
    selectItemData(r.op, op);
    // The field is read back from the box, since an unknown code has fallen back to the first
    // item. The range must be in place before the value is set, or a stored volume of 1000000
    // could be clipped to the box's earlier limit.
    configureValueSpin(r.value, r.field->currentData().toInt(), false);
    r.value->setValue(value);

    QWidget* rowWidget = r.row;
    QComboBox* fieldBox = r.field;
    QDoubleSpinBox* valueBox = r.value;
    // A new field changes the unit, so the box is reshaped and given its default first, and then
    // the finished condition is reported.
    connect(fieldBox, &QComboBox::currentIndexChanged, this, [this, fieldBox, valueBox] {
        configureValueSpin(valueBox, fieldBox->currentData().toInt(), true);
        onConditionsEdited();
    });
    connect(r.op, &QComboBox::currentIndexChanged, this, &ScannerWindow::onConditionsEdited);
    connect(valueBox, &QDoubleSpinBox::valueChanged, this, &ScannerWindow::onConditionsEdited);
    // The row is found by its widget, because positions shift when an earlier row is removed.
    connect(r.remove, &QPushButton::clicked, this, [this, rowWidget] {
        const auto it = std::find_if(m_conditionRows.begin(), m_conditionRows.end(),
                                     [rowWidget](const ConditionRow& c) { return c.row == rowWidget; });
        if (it == m_conditionRows.end())
            return;
        // Taken off the list first, so conditionsFromUi no longer sees the row when the edit is
        // reported below.
        m_conditionRows.erase(it);
        rowWidget->hide();
        // The button whose click is being handled sits inside this widget, so deletion waits for
        // the event loop; hiding it makes the row vanish at once.
        rowWidget->deleteLater();
        m_addButton->setEnabled(int(m_conditionRows.size()) < kMaxConditions);
        onConditionsEdited();
    });
    m_conditionRows.push_back(r);
    m_conditionLayout->addWidget(r.row);
    m_addButton->setEnabled(int(m_conditionRows.size()) < kMaxConditions);
}

void ScannerWindow::onAddCondition() {
    addConditionRow(ScanCondition::ChangePct, ScanCondition::AtLeast, 2.0);
    // The new condition applies at once, with no further click: it is stored, tints rows and
    // enters the hit count.
    onConditionsEdited();
}

// The one path for edited conditions. The filters are pushed before the count, and the count is
// not live, so an edit never raises an alert.
void ScannerWindow::onConditionsEdited() {
    if (m_restoring)
        return;
    persistConditions();
    pushFilters();
    evaluateHits(false);
}

QString ScannerWindow::conditionsSummary() const { return summaryOf(conditionsFromUi(), false); }

void ScannerWindow::persistConditions() {
    // The rows were read leniently from what was stored: conditions this build cannot read opened
    // as none, and this write would go over them.
    const QByteArray stored = QSettings().value(QLatin1String(kConditionsKey)).toByteArray();
    if (!keepUnreadableBeforeWritingOver(QStringLiteral("scanner-conditions"), tr_("Scanner"), stored,
                                         QJsonDocument::fromJson(stored).isArray()))
        return;
    // The whole list is written each time, as the number codes that restoreConditions reads; Chg%
    // >= 2 is stored as field 1, op 0, value 2.
    QJsonArray list;
    for (const ScanCondition& c : conditionsFromUi())
        list.append(QJsonObject{{"field", c.field}, {"op", c.op}, {"value", c.value}});
    QSettings().setValue(QLatin1String(kConditionsKey), QJsonDocument(list).toJson(QJsonDocument::Compact));
}

void ScannerWindow::restoreConditions() {
    // Set before the alert box is touched, since ticking it would otherwise write the setting
    // straight back.
    m_restoring = true;
    QSettings s;
    m_alertBox->setChecked(s.value(QLatin1String(kAlertKey), false).toBool());
    const QJsonDocument doc = QJsonDocument::fromJson(s.value(QLatin1String(kConditionsKey)).toByteArray());
    // Text that is empty or not a JSON array restores no conditions.
    if (doc.isArray()) {
        for (const QJsonValue& v : doc.array()) {
            const QJsonObject o = v.toObject();
            // An entry without a field is skipped. A missing operator reads as 0, which is ">=",
            // and a missing value as 0.
            if (!v.isObject() || !o.contains(QLatin1String("field")))
                continue;
            addConditionRow(o.value(QLatin1String("field")).toInt(), o.value(QLatin1String("op")).toInt(),
                            o.value(QLatin1String("value")).toDouble());
        }
    }
    m_restoring = false;
}

// This filter hides rows, so it also changes which symbols can be hits; the count is redone after
// the push without raising an alert.
void ScannerWindow::onMinChangeChanged(double value) {
    m_minChange = value;
    pushFilters();
    evaluateHits(false);
}

void ScannerWindow::onMinVolumeChanged(int) {
    // The limit comes from the item's data, so the shown label can change freely.
    m_minVolume = m_minVolumeBox->currentData().toDouble();
    pushFilters();
    evaluateHits(false);
}

void ScannerWindow::onSectorChanged(const QString&) {
    // The item's data holds the English sector the rows carry; its text may be translated.
    const QString sector = m_sectorBox->currentData().toString();
    // "All" turns into an empty sector, which the proxy takes as no sector filter.
    m_sector = sector == QLatin1String("All") ? QString() : sector;
    pushFilters();
    evaluateHits(false);
}

// Switches the table to the other source and starts from nothing: the old rows, status, matches
// and cooldowns belong to the universe being left.
void ScannerWindow::onUniverseChanged(int index) {
    const bool watchlist = m_universeBox->itemData(index).toInt() == 1;
    if (watchlist == m_watchlistUniverse)
        return;
    // Set before the refresh below, which picks its request by this flag; the reply handlers use
    // it to drop late replies.
    m_watchlistUniverse = watchlist;
    QSettings().setValue(QLatin1String(kUniverseKey), watchlist ? 1 : 0);
    // The old universe's rows go at once, so they are not shown under the new choice while the
    // request is under way.
    m_model->setRows({});
    m_status->clear();
    m_previousMatches.clear();
    m_lastAlertMs.clear();
    // The first result of the new universe only sets the baseline; its matches are not announced
    // as new.
    m_primed = false;
    setWatchlistSectorLock(watchlist);
    pushFilters();
    evaluateHits(false);
    refresh();
}

// The view gives a proxy index, and sorting or filtering makes its row differ from the model's, so
// it is mapped first. Without a symbol bus a click does nothing.
void ScannerWindow::onRowClicked(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const ScannerRow* row = m_model->rowAt(m_proxy->mapToSource(index).row());
    if (row && m_bus)
        m_bus->setSymbol(row->symbol);
}

} // namespace quorvane
