// The economic calendar; see EconCalendarWindow.h.
#include "desk/EconCalendarWindow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QTableView>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/DisplayClock.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "data/PanelDataFetcher.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "shell/KeptPick.h"
#include "shell/KeptHeader.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {

// Turns the calendar service's JSON into a sorted, filtered table of releases. parseEconCalendar
// builds the events, setEvents puts them in the model by a full reset, and a proxy decides row by
// row, on day window and importance, what the table shows. Filter clicks and replies, good or
// failed, end in rebuildFilter, which hands the window's settings to the proxy, refits the columns
// and picks the overlay's words, so the three stay in step. The first fetch goes out from the
// constructor, later ones on an hourly timer. A failed reply leaves the rows already held.
const QString kPath = QStringLiteral("/api/panels/econ-calendar");

// The filter and the cells both take the present from here, so a fixed clock moves the day window,
// the Today label and the dimming together.
QDateTime nowDateTime() { return QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs()); }

// The window always reaches back to yesterday: a release of last evening is still news.
class EconFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    int windowDays = 7;
    int minImportance = 1;
    // Needed after windowDays or minImportance change: they are plain fields, and the proxy cannot
    // notice by itself that its answers are out of date.
    void refilter() { invalidate(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        const auto* model = qobject_cast<const EconCalendarModel*>(sourceModel());
        if (!model)
            return true;
        const EconomicEvent* e = model->eventAt(sourceRow);
        if (!e || e->importance < minImportance)
            return false;
        // The All button's 999 skips the day test, so releases older than yesterday show as well.
        if (windowDays <= 998) {
            const QDate today = displayDateTime(nowDateTime()).date();
            // Counts dates of the display clock, not hours: at 23:00 a release at 08:30 next
            // morning is d = 1. With windowDays 7, d from -1 to 7 passes while -2 and 8 do not;
            // with 1, yesterday, today and tomorrow pass.
            const qint64 d = today.daysTo(displayDateTime(e->time).date());
            if (d <= -2 || d > windowDays)
                return false;
        }
        return true;
    }
};

} // namespace

// Only a body that is no JSON object gives nullopt. An object without an events array gives an
// empty list, which onFetched takes as a real answer. An entry lacking a name or a readable date
// is left out and the rest are kept.
std::optional<std::vector<EconomicEvent>> parseEconCalendar(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    std::vector<EconomicEvent> events;
    for (const QJsonValue& v : doc.object().value(QLatin1String("events")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString dateText = o.value(QLatin1String("date")).toString();
        const QString name = o.value(QLatin1String("name")).toString();
        if (dateText.isEmpty() || name.isEmpty())
            continue;
        const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            continue;
        EconomicEvent e;
        // Only a day is read from the feed; the time of day comes from the name and is New York
        // wall time, made an instant here. 08:30 becomes 12:30 UTC in July and 13:30 UTC in
        // January.
        e.time = QDateTime::fromMSecsSinceEpoch(newYorkMs(date, usReleaseTime(name)), QTimeZone::utc());
        e.country = QStringLiteral("US");
        e.name = name;
        // Any word but "high", or none at all, counts as medium, so parsed events carry 2 or 3.
        e.importance = o.value(QLatin1String("importance")).toString() == QLatin1String("high") ? 3 : 2;
        events.push_back(std::move(e));
    }
    return events;
}

EconCalendarModel::EconCalendarModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset drops the view's selection, and pointers handed out by eventAt end with the old
// vector, so a caller notes what it needs beforehand.
void EconCalendarModel::setEvents(std::vector<EconomicEvent> events) {
    beginResetModel();
    m_events = std::move(events);
    endResetModel();
}

// Takes a row of this model, not of the sorted proxy: an index from the view goes through
// mapToSource first. A row out of range gives null, which callers test.
const EconomicEvent* EconCalendarModel::eventAt(int row) const {
    return row >= 0 && row < int(m_events.size()) ? &m_events[std::size_t(row)] : nullptr;
}

// Zero under a valid parent keeps the table flat, since no cell has children.
int EconCalendarModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_events.size());
}

int EconCalendarModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

Qt::ItemFlags EconCalendarModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant EconCalendarModel::data(const QModelIndex& index, int role) const {
    const EconomicEvent* e = index.isValid() ? eventAt(index.row()) : nullptr;
    if (!e)
        return {};
    const int column = index.column();
    // Read on each call, so the Today label, the bold and the dimming follow the clock at the next
    // repaint without any change to the events.
    const QDateTime now = nowDateTime();
    const QDateTime shown = displayDateTime(e->time);
    const QDate today = displayDateTime(now).date();
    const bool isToday = shown.date() == today;
    const bool past = e->time < now;
    switch (role) {
    case Qt::DisplayRole:
    case kSortRole: {
        // Only the time column needs a sort value of its own: as text, "Today" would land after
        // "Fri". The other columns sort by what they show, and the stars fall in order because "*"
        // is a prefix of "**" and that of "***".
        if (role == kSortRole && column == 0)
            return e->time.toMSecsSinceEpoch();
        switch (column) {
        case 0: {
            const QString suffix = displaySuffixQ(long(e->time.toSecsSinceEpoch()));
            // The single quotes make toString print the suffix as it stands; bare, its letters
            // could be read as format codes.
            if (isToday)
                return tr_("Today") + QLatin1Char(' ') + shown.toString(QStringLiteral("HH:mm '%1'").arg(suffix));
            if (shown.date() == today.addDays(1))
                return tr_("Tmrw") + QLatin1Char(' ') + shown.toString(QStringLiteral("HH:mm '%1'").arg(suffix));
            // The zone's suffix stays out of the format, so the format keeps its locale's row.
            return uiDateTime(shown, QStringLiteral("ddd MMM d HH:mm")) + QLatin1Char(' ') + suffix;
        }
        case 1:
            return e->country;
        case 2:
            // The feed names a release in English; one the terminal has a row for (a series it
            // also opens as a panel) reads in the trader's language, any other as the feed sent it.
            return trShown(e->name);
        case 3:
            return e->importance == 1   ? QStringLiteral("*")
                   : e->importance == 2 ? QStringLiteral("**")
                   : e->importance == 3 ? QStringLiteral("***")
                                        : QString();
        default:
            return {};
        }
    }
    case Qt::ToolTipRole:
        return e->note.isEmpty() ? QVariant() : QVariant(e->note);
    case Qt::FontRole:
        // Today's releases are bold across the row; on other days only the name of a high one is.
        if (isToday || (column == 2 && e->importance == 3)) {
            QFont f;
            f.setWeight(QFont::Bold);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return column == 1 || column == 3 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::ForegroundRole:
        // Tested before the column colours, so it covers the whole row: a release of this morning
        // is dimmed, though still bold as one of today's.
        if (past)
            return QBrush(kTextDimmed);
        if (column == 0)
            return QBrush(isToday ? kAccent : kTextMuted);
        if (column == 3) {
            if (e->importance == 1)
                return QBrush(kTextMuted);
            if (e->importance == 2)
                return QBrush(kTextSecondary);
            if (e->importance == 3)
                return QBrush(kAccent);
        }
        return {};
    default:
        return {};
    }
}

QVariant EconCalendarModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kHeads[] = {"Time", "CC", "Event", "Imp"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3)
        return {};
    return tr_(kHeads[section]);
}

EconCalendarWindow::EconCalendarWindow(SymbolBus* bus, QWidget* parent) : QWidget(parent), m_bus(bus) {
    setWindowTitle(tr_("Economic Calendar"));
    m_model = new EconCalendarModel(this);
    auto* proxy = new EconFilterProxy(this);
    proxy->setSourceModel(m_model);
    proxy->setSortRole(EconCalendarModel::kSortRole);
    proxy->setDynamicSortFilter(true);
    m_proxy = proxy;
    m_view = new QTableView(this);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(0, Qt::AscendingOrder);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Opening widths only; fitColumns may widen them later but does not narrow them.
    const int widths[] = {110, 36, 240, 40};
    for (int i = 0; i < 4; ++i)
        m_view->setColumnWidth(i, widths[i]);
    keepHeaderLayout(m_view->horizontalHeader(), QStringLiteral("econCalendar/header"));

    // The order carries meaning: places 0 to 2 are the day group and 3 to 5 the importance group,
    // and the slots turn a button's place in its group into the filter value.
    const char* kFilterTexts[] = {"Today", "Week", "All", "Imp: All", "Med+"};
    for (int i = 0; i < 5; ++i)
        m_buttons[i] = new QPushButton(tr_(kFilterTexts[i]), this);
    m_buttons[5] = new QPushButton(this);
    setSensedText(m_buttons[5], QStringLiteral("High"), QStringLiteral("High importance"));
    for (QPushButton* b : m_buttons)
        b->setCheckable(true);
    // These two match the starting m_windowDays of 7 and m_minImportance of 1; a change to either
    // default has to be made here too.
    m_buttons[1]->setChecked(true);
    m_buttons[3]->setChecked(true);
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        filters->addWidget(m_buttons[i]);
    filters->addSpacing(12);
    for (int i = 3; i < 6; ++i)
        filters->addWidget(m_buttons[i]);
    filters->addStretch();

    m_overlay = new QLabel(tr_("Fetching economic calendar\u2026"));
    m_overlay->setAlignment(Qt::AlignCenter);
    m_overlay->setStyleSheet(QStringLiteral("QLabel { color: #6a6a78; font-size: 11px; letter-spacing: 1px; "
                                            "background: rgba(10, 10, 14, 200); }"));
    // Keeps the label from taking clicks meant for the table.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* container = new QWidget(this);
    auto* stack = new QStackedLayout(container);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(m_view);
    stack->addWidget(m_overlay);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filters, 0);
    layout->addWidget(container, 1);

    for (int i = 0; i < 3; ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, &EconCalendarWindow::onTimeFilterChanged);
    for (int i = 3; i < 6; ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, &EconCalendarWindow::onImportanceFilterChanged);
    connect(m_view, &QTableView::doubleClicked, this, &EconCalendarWindow::onRowDoubleClicked);
    // Comes after the table, proxy and overlay are built, since it uses all three. m_state is
    // still Fetching, so the overlay starts with the asking text.
    rebuildFilter();

    m_fetcher = new PanelDataFetcher(this);
    // Both outcomes are connected before the first fetch below, so its result cannot be missed.
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &EconCalendarWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &EconCalendarWindow::onFetchFailed);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &EconCalendarWindow::refresh);
    m_timer->start(3600000);
    m_fetcher->fetch(kPath, 9000);
}

void EconCalendarWindow::refresh() {
    if (m_fetcher)
        m_fetcher->fetch(kPath, 9000);
}

// The order matters: the proxy filters first, because fitColumns measures the rows then shown and
// the overlay depends on how many are left. The static_cast relies on m_proxy being the
// EconFilterProxy made in the constructor.
void EconCalendarWindow::rebuildFilter() {
    auto* proxy = static_cast<EconFilterProxy*>(m_proxy);
    proxy->windowDays = m_windowDays;
    proxy->minImportance = m_minImportance;
    proxy->refilter();
    fitColumns();
    if (!m_overlay)
        return;
    // Say what is true: still asking, the service failed, it has nothing, or the filters hide it.
    if (m_model->rowCount() > 0)
        m_overlay->setText(tr_("No calendar data in this window"));
    else if (m_state == FetchState::Failed)
        showLocaleText(m_overlay,
                       LocaleText([a0 = m_error] { return tr_("Economic calendar unavailable \u2014 %1").arg(a0); }));
    else if (m_state == FetchState::Answered)
        m_overlay->setText(tr_("No releases scheduled"));
    else
        m_overlay->setText(tr_("Fetching economic calendar\u2026"));
    // The words are set even while the label is hidden; it appears only when no row passes the
    // filters, so a failed refresh does not cover rows still held.
    m_overlay->setVisible(m_proxy->rowCount() == 0);
}

void EconCalendarWindow::fitColumns() {
    // A column is never narrower than the widest text it shows in the trader's language, head
    // included: a weekday and month spelled out ("الأربعاء 30 ديسمبر 08:30 ET") run far past the
    // English "Wed Dec 30 08:30 ET" the opening widths were chosen for. A column a trader widened
    // keeps its width.
    QHeaderView* const head = m_view->horizontalHeader();
    // Asked through the base class, where the measure of a column's shown rows is public.
    const QAbstractItemView* const cells = m_view;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // A floor, not a fit: at a width of 110, a need of 150 widens the column to 150 and a need
        // of 90 leaves it at 110.
        const int needs = std::max(cells->sizeHintForColumn(i), head->sectionSizeHint(i));
        if (m_view->columnWidth(i) < needs)
            m_view->setColumnWidth(i, needs);
    }
}

namespace {

// A radio group of checkable buttons: the clicked one is checked, the others not.
int pickRadio(QPushButton* const* buttons, QObject* sender) {
    // Stays -1 when the sender is none of the three, as when a slot is called directly; the
    // callers then keep their value and just refilter.
    int picked = -1;
    for (int i = 0; i < 3; ++i)
        if (buttons[i] == sender)
            picked = i;
    // Clicking a button already checked unchecks it, and setting all three puts it back.
    // setChecked does not emit clicked, so the slots are not entered again.
    if (picked >= 0)
        for (int i = 0; i < 3; ++i)
            buttons[i]->setChecked(i == picked);
    return picked;
}

} // namespace

void EconCalendarWindow::onTimeFilterChanged() {
    const int picked = pickRadio(m_buttons, sender());
    // Today is 1, Week 7 and All 999, which lies past the 998 up to which the proxy tests days.
    if (picked >= 0)
        m_windowDays = picked == 0 ? 1 : picked == 1 ? 7 : 999;
    rebuildFilter();
}

void EconCalendarWindow::onImportanceFilterChanged() {
    // Starting at m_buttons + 3 makes this group count from 0, so All, Med+ and High give 1, 2 and
    // 3.
    const int picked = pickRadio(m_buttons + 3, sender());
    if (picked >= 0)
        m_minImportance = picked + 1;
    rebuildFilter();
}

void EconCalendarWindow::onRowDoubleClicked(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // The view's index counts proxy rows, so it is mapped back before the event is looked up. Only
    // the first symbol goes to the bus; an event without symbols does nothing.
    const EconomicEvent* e = m_model->eventAt(m_proxy->mapToSource(index).row());
    if (e && !e->symbols.isEmpty() && m_bus)
        m_bus->setSymbol(e->symbols.first());
}

void EconCalendarWindow::onFetched(const QByteArray& body) {
    std::optional<std::vector<EconomicEvent>> events = parseEconCalendar(body);
    if (events) {
        // An empty list is an answer too: the overlay then says nothing is scheduled, not that the
        // service failed.
        m_state = FetchState::Answered;
        // The hourly refresh resets the model; the row the trader picked is the same release
        // (its name at its instant) wherever it lands.
        const KeptPick::KeyOf releaseOf = [this](const QModelIndex& shown) {
            const EconomicEvent* e = m_model->eventAt(m_proxy->mapToSource(shown).row());
            return e ? QString::number(e->time.toMSecsSinceEpoch()) + QLatin1Char(' ') + e->name : QString();
        };
        // Noted before setEvents, whose reset drops the selection, and restored after
        // rebuildFilter, once the shown rows are settled. The lambda looks the event up at each
        // call, so it serves the old rows and the new ones.
        const KeptPick pick = KeptPick::note(*m_view, releaseOf);
        m_model->setEvents(std::move(*events));
        rebuildFilter();
        pick.restore(*m_view, releaseOf);
        return;
    } else if (m_model->rowCount() == 0) {
        // Reached only with no rows held; otherwise an unreadable reply changes neither the rows
        // nor m_state.
        m_state = FetchState::Failed;
        m_error = QStringLiteral("bad json");
    }
    // Worth doing even with unchanged events: the day window counts from the current date, so rows
    // can enter or leave it after midnight.
    rebuildFilter();
}

void EconCalendarWindow::onFetchFailed(const QString& error) {
    // With rows held, the last good reply stays on show and the error is not recorded.
    if (m_model->rowCount() == 0) {
        m_state = FetchState::Failed;
        m_error = error;
    }
    rebuildFilter();
}

} // namespace quorvane
