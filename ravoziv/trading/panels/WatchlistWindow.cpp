#include "trading/panels/WatchlistWindow.h"

#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSettings>
#include <QSizePolicy>
#include <QTableView>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "core/DisplayClock.h"
#include "core/FrameClock.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "data/PanelDataFetcher.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/BarTime.h"
#include "market/CryptoSymbols.h"
#include "market/FloorDiv.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "shell/KeptHeader.h"
#include "trading/panels/ColoredPnlDelegate.h"
#include "trading/panels/OneLineLabel.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WashSteps.h"
#include "trading/panels/WatchlistTable.h"

namespace quorvane {

namespace {

constexpr int kWatchQuoteMs = 20000;
const char* const kWatchNames = "watchlist/list_names";
const char* const kWatchActive = "watchlist/active_list";
const char* const kWatchOld = "watchlist/symbols";
// The name the program gave the first list, before the trader named anything. It is stored in
// English ("Default") and shown in the trader's language; once the trader types that name for a
// list of their own the key is emptied and the name shows as typed. A store from before the key
// existed holds the program's "Default".
const char* const kWatchSeeded = "watchlist/seeded_list";
const char* const kWatchSeedName = "Default";

QString watchListKey(const QString& name) { return QStringLiteral("watchlist/list/%1").arg(name); }

QStringList watchNames() { return livesettings::value(QLatin1String(kWatchNames)).toStringList(); }

QString watchShownName(const QString& name) {
    const QString seeded = livesettings::value(QLatin1String(kWatchSeeded), QLatin1String(kWatchSeedName)).toString();
    if (name != QLatin1String(kWatchSeedName) || name != seeded)
        return name;
    return trSense(QStringLiteral("Default"), QStringLiteral("Default/watchlist name"));
}

// The trader typed the program's name for a list of theirs: from now on it is their name.
void watchNoteTypedName(const QString& name) {
    if (name == QLatin1String(kWatchSeedName))
        QSettings().setValue(QLatin1String(kWatchSeeded), QString());
}

// The list chooser names its lists in the language of the moment. A language switch while the
// window is open repaints every widget without rebuilding any: the chooser asks to be renamed
// before it paints itself or opens its list, so the names follow the switch, the selection stays
// and the trader's own names stay as typed.
class WatchlistChooser final : public QComboBox {
public:
    WatchlistChooser(std::function<void()> beforeShowing, QWidget* parent)
        : QComboBox(parent), m_beforeShowing(std::move(beforeShowing)) {}

    void showPopup() override {
        m_beforeShowing();
        QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        m_beforeShowing();
        QComboBox::paintEvent(event);
    }

private:
    std::function<void()> m_beforeShowing;
};

int watchRank(freshness::Source s) {
    switch (s) {
    case freshness::Source::Stream:
        return 4;
    case freshness::Source::Book:
        return 3;
    case freshness::Source::Snapshot:
        return 2;
    case freshness::Source::Bar:
        return 1;
    default:
        return 0;
    }
}

int64_t watchBarMs(int64_t t) { return t <= 100000000000LL ? t * 1000 : t; }

} // namespace

const QStringList& WatchlistWindow::defaultSeedSymbols() {
    static const QStringList seed = {QStringLiteral("ES"),       QStringLiteral("NQ"),       QStringLiteral("YM"),
                                     QStringLiteral("RTY"),      QStringLiteral("CL"),       QStringLiteral("GC"),
                                     QStringLiteral("NG"),       QStringLiteral("SI"),       QStringLiteral("BTC-PERP"),
                                     QStringLiteral("ETH-PERP"), QStringLiteral("SOL-PERP"), QStringLiteral("AAPL"),
                                     QStringLiteral("MSFT"),     QStringLiteral("NVDA"),     QStringLiteral("AMZN"),
                                     QStringLiteral("GOOGL"),    QStringLiteral("META"),     QStringLiteral("TSLA"),
                                     QStringLiteral("SPY"),      QStringLiteral("QQQ"),      QStringLiteral("IWM")};
    return seed;
}

WatchlistWindow::WatchlistWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Watchlist"));
    // As wide as its rows of controls need: held at 440 px it stood wider than the opening desk's
    // dock, and its columns from Open on hid behind the dock's scroll; at the dock's width the
    // table scrolls its columns under its rows. Its height stays, so that a short dock scrolls
    // the controls under the table wholly out of sight rather than cutting them across.
    setMinimumHeight(340);
    buildUi();
    loadLists();
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &WatchlistWindow::onQuotes);
    connect(m_fetcher, &PanelDataFetcher::failed, this, [this](const QString& why) {
        m_quoteError = why;
        updateStatus();
    });
    m_quoteTimer = new QTimer(this);
    connect(m_quoteTimer, &QTimer::timeout, this, &WatchlistWindow::refreshQuotes);
    m_quoteTimer->start(kWatchQuoteMs);
    refreshQuotes();
    // The status line refreshes each second while the list is in sight, in the frame the desk's
    // other seconds' timers run in; a hidden or closed list's timer sleeps until it shows again.
    m_statusTimer = new FrameTimer(this);
    connect(m_statusTimer, &FrameTimer::timeout, this, [this] { updateStatus(); });
    updateStatus();
}

void WatchlistWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    // The heading gives way first where a desk's words make the row wider than its dock (French
    // "Liste de surveillance"): it ends in an ellipsis, whole in its tool tip and on the dock's tab,
    // while the list chooser keeps the list's name whole and the panel keeps to its dock's width.
    auto* title = new OneLineLabel(QStringLiteral("Watchlist"), this);
    title->setElideMode(Qt::ElideRight);
    title->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: 600; color: #a0a5aa;"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Never narrower than the English heading: the panel's floor stays where that sets it, and
    // only a longer heading gives way.
    title->ensurePolished();
    title->setMinimumWidth(title->fontMetrics().horizontalAdvance(QStringLiteral("Watchlist")) + 1);
    head->addWidget(title, 1);
    m_listCombo = new WatchlistChooser([this] { relabelListCombo(); }, this);
    m_listCombo->setToolTip(QStringLiteral("Switch watchlist"));
    // Narrow enough that the heading row fits the desk's column on a 1024 px screen.
    m_listCombo->setMinimumWidth(90);
    // An item shows the list's name as the trader reads it; its data is the stored name.
    connect(m_listCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { switchToList(m_listCombo->itemData(index).toString()); });
    head->addWidget(m_listCombo);
    auto* newList = new QPushButton(QStringLiteral("+"), this);
    newList->setToolTip(QStringLiteral("New list"));
    newList->setFixedWidth(28);
    connect(newList, &QPushButton::clicked, this, &WatchlistWindow::onAddList);
    head->addWidget(newList);
    auto* manage = new QPushButton(QStringLiteral("\u2026"), this);
    manage->setToolTip(QStringLiteral("Rename or delete this list"));
    manage->setFixedWidth(28);
    connect(manage, &QPushButton::clicked, this, &WatchlistWindow::onManageList);
    head->addWidget(manage);
    root->addLayout(head);

    m_model = new WatchlistModel(this);
    m_proxy = new WatchlistSortProxy(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setDynamicSortFilter(false);
    auto* table = new WatchlistTable(this);
    table->setWashRole(WatchlistModel::kFlashRole);
    m_view = table;
    m_view->setModel(m_proxy);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setShowGrid(false);
    m_view->verticalHeader()->hide();
    // Sizing to contents in the header measures every row on every change, i.e. on every tick
    // of every symbol: a busy stream then queues ticks faster than the window can take them.
    // The fit measures only the cells whose text changed, and only a text it has not measured.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setMinimumSectionSize(40);
    m_columnFit = new ColumnFit(m_view);
    m_view->setItemDelegate(new WholeTextDelegate(m_view));
    // The cells paint the wash in the steps the model wakes for, by the model's clock.
    const auto clock = [model = m_model] { return qint64(model->nowMs()); };
    auto* byValue = ColoredPnlDelegate::stepped(m_view, WatchlistModel::kRawRole, WatchlistModel::kFlashRole, clock);
    m_view->setItemDelegateForColumn(2, byValue);
    m_view->setItemDelegateForColumn(3, byValue);
    auto* lastCol = ColoredPnlDelegate::stepped(m_view, WatchlistModel::kRawRole, WatchlistModel::kFlashRole, clock);
    lastCol->colourByValue = false;
    m_view->setItemDelegateForColumn(1, lastCol);
    installFrozenColumn(m_view);
    keepHeaderLayout(m_view->horizontalHeader(), QStringLiteral("watchlist/sort"), KeptColumns::SortOnly);
    // The rows are sorted by a header click, not as prices move, and a new start has no prices
    // yet: a sort brought back is made again once the first prices land, so the rows stand as
    // the trader sorted them.
    m_sortOnFirstQuotes = m_view->horizontalHeader()->sortIndicatorSection() >= 0;
    // The flash columns of a row in the part of the table on screen; the status line may have come
    // into sight when the window or a widget holding it moves.
    auto* sight = new WashSight(
        this, m_view,
        [proxy = m_proxy, model = m_model](int row) {
            return qMakePair(proxy->mapFromSource(model->index(row, 1)), proxy->mapFromSource(model->index(row, 3)));
        },
        [model = m_model] { model->flashSightChanged(); },
        [this] {
            if (m_statusDue && !statusOutOfSight())
                updateStatus();
        });
    m_model->setFlashInSight([sight](int row) { return sight->inSight(row); });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, m_model, &WatchlistModel::flashSightChanged);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &WatchlistWindow::showContextMenu);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        if (!cur.isValid())
            return;
        const QVariant v = cur.siblingAtColumn(0).data();
        if (v.isValid())
            emit currentSymbolChanged(v.toString());
    });
    root->addWidget(m_view, 1);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(4);
    m_addEdit = new QLineEdit(this);
    m_addEdit->setPlaceholderText(QStringLiteral("Add symbol  (e.g. AAPL)"));
    m_addEdit->setMaxLength(16);
    connect(m_addEdit, &QLineEdit::returnPressed, this, &WatchlistWindow::onAddClicked);
    addRow->addWidget(m_addEdit, 1);
    auto* add = new QPushButton(QStringLiteral("+ Add"), this);
    add->setMinimumWidth(60);
    connect(add, &QPushButton::clicked, this, &WatchlistWindow::onAddClicked);
    addRow->addWidget(add);
    root->addLayout(addRow);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    // The opening desk gives the watchlist a narrow column: the line is cut in its middle there,
    // keeping the count and the stale-quotes warning that comes last, and never takes a second
    // line from the table as the second's text grows.
    m_status = new OneLineLabel(QStringLiteral("\u2014"), this);
    m_status->setStyleSheet(QStringLiteral(
        "color: #a0a5aa; font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; font-size: 9pt;"));
    statusRow->addWidget(m_status, 1);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setMinimumWidth(90);
    connect(refresh, &QPushButton::clicked, this, &WatchlistWindow::onRefreshClicked);
    statusRow->addWidget(refresh);
    root->addLayout(statusRow);
}

void WatchlistWindow::loadLists() {
    QSettings& s = livesettings::writer();
    QStringList names = watchNames();
    if (names.isEmpty()) {
        names = {QLatin1String(kWatchSeedName)};
        QStringList symbols = s.value(QLatin1String(kWatchOld)).toStringList();
        if (symbols.isEmpty())
            symbols = defaultSeedSymbols();
        s.setValue(watchListKey(names.front()), symbols);
        s.setValue(QLatin1String(kWatchNames), names);
        s.setValue(QLatin1String(kWatchActive), names.front());
        s.setValue(QLatin1String(kWatchSeeded), names.front());
    }
    m_activeList = s.value(QLatin1String(kWatchActive)).toString();
    if (!names.contains(m_activeList))
        m_activeList = names.front();
    const QStringList stored = s.value(watchListKey(m_activeList)).toStringList();
    m_startupList = seedRows(stored);
    if (m_startupList != stored)
        s.setValue(watchListKey(m_activeList), m_startupList);
    rebuildListCombo();
}

QStringList WatchlistWindow::seedRows(const QStringList& stored) {
    QStringList result;
    QVector<WatchlistRow> rows;
    for (const QString& entry : stored) {
        const QString s = canonicalUserSymbol(entry);
        if (s.isEmpty() || result.contains(s))
            continue;
        result.append(s);
        WatchlistRow r;
        r.symbol = s;
        rows.append(r);
    }
    m_model->setRows(rows);
    return result;
}

void WatchlistWindow::rebuildListCombo() {
    const QSignalBlocker block(m_listCombo);
    m_listCombo->clear();
    for (const QString& name : watchNames())
        m_listCombo->addItem(watchShownName(name), name);
    const int i = m_listCombo->findData(m_activeList);
    if (i >= 0)
        m_listCombo->setCurrentIndex(i);
    m_listLocale = currentLocale();
}

void WatchlistWindow::relabelListCombo() {
    if (m_listLocale == currentLocale())
        return;
    m_listLocale = currentLocale();
    // The heads read in the new language and may need other widths.
    m_columnFit->fitAll();
    // Only the shown texts change: the items keep their stored names and the current index.
    const QSignalBlocker block(m_listCombo);
    for (int i = 0; i < m_listCombo->count(); ++i) {
        const QString shown = watchShownName(m_listCombo->itemData(i).toString());
        if (m_listCombo->itemText(i) != shown)
            m_listCombo->setItemText(i, shown);
    }
}

void WatchlistWindow::switchToList(const QString& name) {
    if (name.isEmpty() || name == m_activeList || !watchNames().contains(name))
        return;
    m_activeList = name;
    QSettings().setValue(QLatin1String(kWatchActive), name);
    m_lastMarks.clear();
    const QStringList symbols = seedRows(livesettings::value(watchListKey(name)).toStringList());
    for (const QString& s : symbols) {
        emit symbolAdded(s);
        applyBars(s);
    }
    refreshQuotes();
    updateStatus();
}

void WatchlistWindow::onAddList() {
    bool ok = false;
    const QString name =
        prompt::getText(this, tr_("New watchlist"), tr_("List name:"), QLineEdit::Normal, QString(), &ok);
    if (ok)
        addList(name);
}

void WatchlistWindow::addList(const QString& raw) {
    const QString name = raw.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return;
    QStringList names = watchNames();
    if (names.contains(name)) {
        switchToList(name);
        rebuildListCombo();
        return;
    }
    watchNoteTypedName(name);
    QSettings s;
    names.append(name);
    s.setValue(QLatin1String(kWatchNames), names);
    s.setValue(watchListKey(name), QStringList());
    m_activeList = name;
    s.setValue(QLatin1String(kWatchActive), name);
    m_lastMarks.clear();
    m_model->setRows({});
    rebuildListCombo();
    updateStatus();
}

void WatchlistWindow::onManageList() {
    // The menu and the rename prompt name the list as the chooser shows it; the store keeps its key.
    const QString shown = watchShownName(m_activeList);
    QMenu menu(this);
    QAction* rename = menu.addAction(tr_("Rename \"%1\"\u2026").arg(shown));
    QAction* del = menu.addAction(tr_("Delete \"%1\"").arg(shown));
    del->setEnabled(watchNames().size() >= 2);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == rename) {
        bool ok = false;
        const QString name =
            prompt::getText(this, tr_("Rename watchlist"), tr_("New name:"), QLineEdit::Normal, shown, &ok);
        // The name offered back unchanged is no new name, whatever language showed it.
        if (ok && name.trimmed() != shown)
            renameActiveList(name);
    } else if (chosen == del) {
        deleteActiveList();
    }
}

void WatchlistWindow::renameActiveList(const QString& raw) {
    const QString name = raw.trimmed();
    QStringList names = watchNames();
    if (name.isEmpty() || name == m_activeList || name.contains(QLatin1Char('/')) || names.contains(name) ||
        !names.contains(m_activeList))
        return;
    watchNoteTypedName(name);
    QSettings s;
    const QStringList symbols = s.value(watchListKey(m_activeList)).toStringList();
    s.remove(watchListKey(m_activeList));
    s.setValue(watchListKey(name), symbols);
    names[names.indexOf(m_activeList)] = name;
    s.setValue(QLatin1String(kWatchNames), names);
    m_activeList = name;
    s.setValue(QLatin1String(kWatchActive), name);
    rebuildListCombo();
}

void WatchlistWindow::deleteActiveList() {
    QStringList names = watchNames();
    if (names.size() < 2)
        return;
    QSettings s;
    s.remove(watchListKey(m_activeList));
    names.removeAll(m_activeList);
    s.setValue(QLatin1String(kWatchNames), names);
    m_activeList.clear();
    if (!names.isEmpty())
        switchToList(names.front());
    rebuildListCombo();
}

void WatchlistWindow::onAddClicked() {
    addSymbol(m_addEdit->text());
    m_addEdit->clear();
    m_addEdit->setFocus();
}

void WatchlistWindow::addSymbol(const QString& text) {
    const QString s = canonicalUserSymbol(text);
    if (s.isEmpty() || m_model->rowForSymbol(s) >= 0)
        return;
    m_lastMarks.remove(s);
    WatchlistRow r;
    r.symbol = s;
    m_model->appendRow(r);
    saveSymbols();
    emit symbolAdded(s);
    applyBars(s);
}

void WatchlistWindow::saveSymbols() {
    if (m_model && !m_activeList.isEmpty())
        QSettings().setValue(watchListKey(m_activeList), m_model->symbols());
}

void WatchlistWindow::removeRowAt(int sourceRow) {
    const WatchlistRow* r = m_model->rowAt(sourceRow);
    if (!r)
        return;
    m_lastMarks.remove(r->symbol.trimmed().toUpper());
    m_model->removeRow(sourceRow);
    saveSymbols();
}

void WatchlistWindow::showContextMenu(const QPoint& pos) {
    const QModelIndex at = m_view->indexAt(pos);
    if (!at.isValid())
        return;
    const int row = m_proxy->mapToSource(at).row();
    const WatchlistRow* r = m_model->rowAt(row);
    if (!r)
        return;
    QMenu menu(this);
    QAction* remove = menu.addAction(tr_("Remove %1").arg(r->symbol));
    if (menu.exec(m_view->viewport()->mapToGlobal(pos)) == remove)
        removeRowAt(row);
}

void WatchlistWindow::onRemoveSelected() {
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid())
        removeRowAt(m_proxy->mapToSource(cur).row());
}

void WatchlistWindow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_view->hasFocus() &&
        m_view->currentIndex().isValid()) {
        onRemoveSelected();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QStringList WatchlistWindow::currentSymbols() const { return m_model ? m_model->symbols() : QStringList(); }

void WatchlistWindow::refreshQuotes() {
    if (!m_model || !m_fetcher || m_model->rowCount() == 0)
        return;
    QStringList parts;
    for (const QString& s : m_model->symbols())
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(s)));
    m_fetcher->fetch(QStringLiteral("/api/panels/batch-quote?symbols=%1").arg(parts.join(QLatin1Char(','))), 9000);
}

void WatchlistWindow::onQuotes(const QByteArray& reply) {
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        m_quoteError = QStringLiteral("bad json");
        updateStatus();
        return;
    }
    m_quoteError.clear();
    const QJsonArray quotes = doc.object().value(QStringLiteral("quotes")).toArray();
    const int64_t now = fixedOrWallNowMs();
    if (!quotes.isEmpty())
        m_lastUpdateMs = now;
    for (const QJsonValue& v : quotes) {
        const QJsonObject q = v.toObject();
        const QString symbol = q.value(QStringLiteral("symbol")).toString();
        const int row = m_model->rowForSymbol(symbol);
        if (row < 0)
            continue;
        const double last = q.value(QStringLiteral("last")).toDouble();
        const double prev = q.value(QStringLiteral("prev_close")).toDouble();
        const bool barFed = m_barSymbols.contains(symbol);
        if (isMarketPriceOf(prev, symbol) && !barFed)
            m_model->setBasis(row, prev);
        if (isMarketPriceOf(last, symbol)) {
            const int64_t cadence = m_quoteTimer ? m_quoteTimer->interval() : kWatchQuoteMs;
            if (adoptsLast(symbol, freshness::Source::Snapshot, now)) {
                m_model->setLast(row, last);
                markLast(symbol, freshness::Source::Snapshot, now, cadence, now);
            } else {
                freshness::Registry::instance().record(symbol, freshness::Source::Snapshot, now, cadence);
            }
        }
        if (!barFed)
            m_model->setBar(row, q.value(QStringLiteral("open")).toDouble(), q.value(QStringLiteral("high")).toDouble(),
                            q.value(QStringLiteral("low")).toDouble(), q.value(QStringLiteral("volume")).toDouble(),
                            0.0);
    }
    if (m_sortOnFirstQuotes && m_lastUpdateMs == now) {
        m_sortOnFirstQuotes = false;
        const QHeaderView* head = m_view->horizontalHeader();
        m_proxy->sort(head->sortIndicatorSection(), head->sortIndicatorOrder());
    }
    updateStatus();
}

bool WatchlistWindow::applyTick(const QString& symbol, double price) {
    const int row = m_model->rowForSymbol(symbol);
    if (row < 0)
        return false;
    if (!isMarketPriceOf(price, symbol))
        return true;
    m_model->setLast(row, price);
    m_lastUpdateMs = fixedOrWallNowMs();
    markLast(symbol, freshness::Source::Stream, m_lastUpdateMs, 0, m_lastUpdateMs);
    ++m_tickCount;
    return true;
}

void WatchlistWindow::applyBars(const QString& symbol) {
    const int row = m_model->rowForSymbol(symbol);
    if (!m_engine || row < 0)
        return;
    std::vector<QuorvaneBar> bars;
    try {
        bars = m_engine->getRecentBars(8, EngineHandle::seedForKey(symbol));
    } catch (const EngineError&) {
        return;
    }
    if (bars.empty())
        return;
    m_barSymbols.insert(symbol);
    const QuorvaneBar& newest = bars.back();
    m_model->setBar(row, newest.open, newest.high, newest.low, newest.volume, newest.buy_volume - newest.sell_volume);
    const int64_t newestMs = watchBarMs(newest.time);
    // The symbol's trading day, never the UTC date: ES's evening after the 18:00 New York reopen is
    // already tomorrow's, and a stock's bars after 20:00 New York are still today's.
    const SymbolTradingDays dayOf(symbol);
    const QuorvaneBar* prior = lastBarOfAnEarlierDay(
        bars, [&dayOf](const QuorvaneBar& bar) { return dayOf(floorDiv(watchBarMs(bar.time), int64_t(1000))); });
    const double reference = prior && isMarketPriceOf(prior->close, symbol) ? prior->close : newest.open;
    m_model->setBasis(row, reference);
    const int64_t cadence =
        bars.size() >= 2 ? std::max<int64_t>(0, newestMs - watchBarMs(bars[bars.size() - 2].time)) : 0;
    if (isMarketPriceOf(newest.close, symbol) && adoptsLast(symbol, freshness::Source::Bar, newestMs)) {
        m_model->setLast(row, newest.close);
        markLast(symbol, freshness::Source::Bar, newestMs, cadence, fixedOrWallNowMs());
    } else {
        freshness::Registry::instance().record(symbol, freshness::Source::Bar, newestMs, cadence);
    }
}

bool WatchlistWindow::adoptsLast(const QString& symbol, freshness::Source source, int64_t stampMs) const {
    if (source == freshness::Source::None || stampMs < 1)
        return false;
    const auto it = m_lastMarks.constFind(symbol.trimmed().toUpper());
    if (it == m_lastMarks.cend() || it->source == freshness::Source::None || it->stampMs < 1)
        return true;
    const int have = watchRank(it->source);
    const int want = watchRank(source);
    if (want != have)
        return want > have;
    return stampMs > it->stampMs;
}

void WatchlistWindow::markLast(const QString& symbol, freshness::Source source, int64_t stampMs, int64_t cadenceMs,
                               int64_t nowMs) {
    const QString key = freshness::Registry::keyOf(symbol);
    if (stampMs <= 0 || source == freshness::Source::None || key.isEmpty())
        return;
    m_lastMarks[key] = {stampMs, source, freshness::isLive(source) ? 0 : std::max<int64_t>(cadenceMs, 0)};
    freshness::Registry::instance().recordKeyed(key, source, stampMs, cadenceMs, nowMs);
}

void WatchlistWindow::updateStatus() {
    // A status line the dock has cut away is written when it comes into sight: a new text lays
    // the line out again, and its window and the dock holding it after it.
    m_statusDue = statusOutOfSight();
    if (m_statusDue)
        return;
    const int n = m_model->rowCount();
    QString count = n == 0 ? tr_("No symbols") : (n == 1 ? tr_("1 symbol") : trCountArg("1 symbol", "%1 symbols", n));
    bool live = false;
    for (const QString& s : m_model->symbols()) {
        const auto it = m_lastMarks.constFind(s.trimmed().toUpper());
        if (it != m_lastMarks.cend() && freshness::isLive(it->source))
            live = true;
    }
    if (n > 0 && !live)
        count += tr_(" — sign in for futures, crypto streams free");
    const QString when = m_lastUpdateMs < 1 ? QStringLiteral("\u2014")
                                            : displayDateTime(QDateTime::fromMSecsSinceEpoch(m_lastUpdateMs, Qt::UTC))
                                                  .toString(QStringLiteral("HH:mm:ss.zzz"));
    QString text = tr_("%1   |   as of %2   |   Ticks: %3").arg(count, when).arg(m_tickCount);
    if (!m_quoteError.isEmpty())
        text += tr_("   |   Quotes STALE — %1").arg(m_quoteError);
    if (m_status->text() != text)
        m_status->setText(text);
}

bool WatchlistWindow::statusOutOfSight() const { return isVisible() && m_status->visibleRegion().isEmpty(); }

// The columns fit their texts as the style paints them: a new style (the application's sheet put
// on after the desk is built, a theme or text-size change) pads the cells and headers anew.
void WatchlistWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange && m_view)
        m_view->resizeColumnsToContents();
}

void WatchlistWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (const QString& s : m_model->symbols())
        applyBars(s);
    updateStatus();
    if (!m_statusTimer->isActive())
        m_statusTimer->startOnTheSecond();
}

void WatchlistWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_statusTimer->stop();
}

void WatchlistWindow::onRefreshClicked() {
    refreshQuotes();
    for (const QString& s : m_model->symbols())
        applyBars(s);
    updateStatus();
}

} // namespace quorvane
