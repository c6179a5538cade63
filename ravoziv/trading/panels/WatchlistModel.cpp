#include "trading/panels/WatchlistModel.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "core/Theme.h"
#include "core/Translation.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "render/dense.h"
#include "trading/panels/ColoredPnlDelegate.h"
#include "trading/panels/WashSteps.h"
#include "trading/panels/WatchlistTable.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

constexpr int kWatchColumns = 9;
const char* const kWatchHeaders[] = {QT_TR_NOOP("Symbol"), "Last",
                                     QT_TR_NOOP("Chg"),    QT_TR_NOOP("%Chg"),
                                     QT_TR_NOOP("Open"),   QT_TR_NOOP("High"),
                                     QT_TR_NOOP("Low"),    QT_TR_NOOP("Volm"),
                                     QT_TR_NOOP("Delta")};

// The change in percent of the reference's size: crude up from -10 to -5 gained 50 %, where a
// division by the signed reference said it lost them.
void watchRecompute(WatchlistRow& r) {
    r.change = r.last - r.basis;
    r.changePct = r.basis != 0 ? r.change / std::fabs(r.basis) * 100.0 : 0.0;
}

// The price a row's figures are written at: its last, or before the first print its open.
double watchLevel(const WatchlistRow& r) { return isMarketPrice(r.last, r.belowZero) ? r.last : r.open; }

QString watchPrice(double v, bool belowZero, const PriceRule& rule) {
    return isMarketPrice(v, belowZero) ? priceStrByRule(v, rule) : QStringLiteral("\u2014");
}

// The value a figure column writes and the flag that decides whether it writes it at all: the
// kept text stands while both are what they were. Compared bit for bit, so -0 and 0 (or one
// NaN and another) are told apart as their texts may be.
struct WatchCellKey {
    quint64 bits;
    bool flag;
};

WatchCellKey watchCellKey(const WatchlistRow& r, int col) {
    const auto key = [](double v, bool flag) { return WatchCellKey{std::bit_cast<quint64>(v), flag}; };
    switch (col) {
    case 1:
        return key(r.last, false);
    case 2:
        return key(r.change, r.hasLast);
    case 3:
        return key(r.changePct, r.hasLast);
    case 4:
        return key(r.open, false);
    case 5:
        return key(r.high, false);
    case 6:
        return key(r.low, false);
    case 7:
        return key(r.volume, r.hasBar);
    default:
        return key(r.delta, r.hasBar);
    }
}

// `rightToLeft`: whether the interface reads right to left, where a figure is held left to right.
QString watchCellText(const WatchlistRow& r, const PriceRule& rule, int col, bool rightToLeft) {
    switch (col) {
    case 1:
        return numtext::leftToRight(watchPrice(r.last, r.belowZero, rule), rightToLeft);
    case 2:
        if (!r.hasLast)
            return QStringLiteral("\u2014");
        return numtext::orMissing(r.change, [&] {
            // The sign of the figure as written: a change under half a tick read "+0.00".
            const double change = numtext::asShown(r.change, rule.decimals);
            return numtext::leftToRight(
                (change > 0 ? QStringLiteral("+") : QString()) + priceStrByRule(change, rule), rightToLeft);
        });
    case 3:
        if (!r.hasLast)
            return QStringLiteral("\u2014");
        return numtext::orMissing(r.changePct, [&] {
            const double pct = numtext::asShown(r.changePct, 2);
            return numtext::leftToRight(QStringLiteral("%1%2%").arg(pct > 0 ? QStringLiteral("+") : QString(),
                                                                    numtext::number(pct, 'f', 2)),
                                        rightToLeft);
        });
    case 4:
        return watchPrice(r.open, r.belowZero, rule);
    case 5:
        return watchPrice(r.high, r.belowZero, rule);
    case 6:
        return watchPrice(r.low, r.belowZero, rule);
    case 7:
        return r.volume < 0 || !r.hasBar ? QStringLiteral("\u2014") : dense::fmtCompactCount(r.volume);
    case 8:
        if (!r.hasBar)
            return QStringLiteral("\u2014");
        return numtext::leftToRight((numtext::asShown(r.delta, 0) > 0 ? QStringLiteral("+") : QString()) +
                                        dense::fmtCompactCount(numtext::asShown(r.delta, 0)),
                                    rightToLeft);
    default:
        return {};
    }
}

QVariant watchBySign(double v) { return v > 0 ? kLong : (v < 0 ? kShort : kTextSecondary); }

// The tint every cell of a row is laid on, by the row's change since its reference: none under
// 0.05 %, then green up or red down, deeper in steps up to 5 %. A row with a reference but no
// price yet shows no change, and so no tint (not the -100 % its empty price would make).
QColor watchTint(const WatchlistRow& r) {
    const double a = std::fabs(r.changePct);
    if (!r.hasLast || a < 0.05)
        return {};
    QColor c = r.changePct > 0 ? kLong : kShort;
    c.setAlpha(int(std::min(a / 5.0, 1.0) * 68 + 20));
    return c;
}

// Keeps a second view over the first column in step with the table under it.
class FrozenColumn : public QObject {
public:
    FrozenColumn(QTableView* view) : QObject(view), m_view(view), m_overlay(new WatchlistTable(view)) {
        m_overlay->setObjectName(QStringLiteral("frozenColumnView"));
        m_overlay->setModel(view->model());
        m_overlay->setSelectionModel(view->selectionModel());
        m_overlay->setFocusPolicy(Qt::NoFocus);
        m_overlay->setFrameShape(QFrame::NoFrame);
        m_overlay->verticalHeader()->hide();
        m_overlay->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_overlay->setSelectionBehavior(view->selectionBehavior());
        m_overlay->setSelectionMode(view->selectionMode());
        m_overlay->setShowGrid(view->showGrid());
        m_overlay->setAlternatingRowColors(view->alternatingRowColors());
        m_overlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The pinned column paints as the table's own first column: its delegate for that column,
        // else the table's.
        m_overlay->setItemDelegate(view->itemDelegate());
        m_overlay->setItemDelegateForColumn(0, view->itemDelegateForColumn(0));
        m_overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_overlay->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        for (int c = 1; c < view->model()->columnCount(); ++c)
            m_overlay->setColumnHidden(c, true);
        m_overlay->setColumnWidth(0, view->columnWidth(0));
        view->viewport()->stackUnder(m_overlay);
        m_overlay->show();
        place();
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section != 0)
                return;
            m_overlay->setColumnWidth(0, size);
            place();
        });
        connect(view->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) { m_overlay->setRowHeight(section, size); });
        connect(m_overlay->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_overlay->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(m_overlay->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
            if (!m_view->isSortingEnabled())
                return;
            QHeaderView* h = m_view->horizontalHeader();
            const Qt::SortOrder order = h->sortIndicatorSection() != 0                  ? Qt::AscendingOrder
                                        : h->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder;
            m_view->sortByColumn(0, order);
        });
        // The view hears of its resize before it lays out its viewport and head: the copy is
        // placed again when they take their new sizes.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->horizontalHeader()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == m_view && event->type() == QEvent::LayoutDirectionChange) || event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place() {
        const int f = m_view->frameWidth();
        const int w = m_view->columnWidth(0);
        // A child's geometry is not mirrored: right to left, the first column stands at the
        // view's right edge, and so must the copy laid over it.
        const int x = m_view->isRightToLeft() ? m_view->width() - f - w : f;
        m_overlay->setGeometry(x, f, w, m_view->viewport()->height() + m_view->horizontalHeader()->height());
    }
    QTableView* m_view;
    QTableView* m_overlay;
};

} // namespace

WatchlistModel::WatchlistModel(QObject* parent)
    : QAbstractTableModel(parent), m_flashTimer(new WashSteps(this)),
      m_nowMs([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    // The timer wakes for the next frame of a wash in sight, 33 ms of its age apart, and a quiet
    // list sleeps.
    connect(m_flashTimer, &FrameTimer::timeout, this, &WatchlistModel::onFlashDecay);
}

int WatchlistModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int WatchlistModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kWatchColumns; }

Qt::ItemFlags WatchlistModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

const WatchlistRow* WatchlistModel::rowAt(int row) const {
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

bool WatchlistModel::flashTimerActive() const { return m_flashTimer->isActive(); }

void WatchlistModel::setRows(QVector<WatchlistRow> rows) {
    releaseReports();
    beginResetModel();
    m_rows = std::move(rows);
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (WatchlistRow& r : m_rows) {
        r.belowZero = canTradeBelowZero(r.symbol);
        watchRecompute(r);
        m_shown.append(shownRowFor(r));
    }
    endResetModel();
}

void WatchlistModel::appendRow(WatchlistRow row) {
    releaseReports();
    row.belowZero = canTradeBelowZero(row.symbol);
    watchRecompute(row);
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_shown.append(shownRowFor(row));
    m_rows.append(std::move(row));
    endInsertRows();
}

void WatchlistModel::removeRow(int32_t row) {
    if (row < 0 || row >= m_rows.size())
        return;
    releaseReports();
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_shown.removeAt(row);
    endRemoveRows();
}

QStringList WatchlistModel::symbols() const {
    QStringList out;
    for (const WatchlistRow& r : m_rows)
        out.append(r.symbol);
    return out;
}

int WatchlistModel::rowForSymbol(const QString& symbol) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].symbol == symbol)
            return i;
    return -1;
}

WatchlistModel::ShownRow WatchlistModel::shownRowFor(const WatchlistRow& row) {
    ShownRow shown;
    shown.rule = priceRuleForSymbol(row.symbol);
    shown.atLevel = priceRuleAtLevel(shown.rule, watchLevel(row));
    return shown;
}

QString WatchlistModel::shownText(int row, int column) const {
    // The isolates around a figure depend on the language: a switch writes every text anew. The
    // language is read again only when it may have changed, not for every figure.
    if (const uint64_t generation = localeGeneration(); generation != m_shownGeneration) {
        m_shownGeneration = generation;
        ++m_localeReads;
        if (const QString locale = currentLocale(); locale != m_shownLocale) {
            for (ShownRow& r : m_shown)
                for (ShownCell& c : r.cells)
                    c.known = false;
            m_shownLocale = locale;
            m_shownRightToLeft = localeNeedsShaping(locale);
        }
    }
    const WatchlistRow& r = m_rows[row];
    ShownRow& shown = m_shown[row];
    ShownCell& cell = shown.cells[std::size_t(column - 1)];
    // A last that crosses into finer decimals (a share falling under a dollar) writes every price
    // of the row again in them.
    if (const PriceRule at = priceRuleAtLevel(shown.rule, watchLevel(r)); at.decimals != shown.atLevel.decimals) {
        shown.atLevel = at;
        for (ShownCell& c : shown.cells)
            c.known = false;
    }
    const WatchCellKey key = watchCellKey(r, column);
    if (!cell.known || cell.valueBits != key.bits || cell.flag != key.flag) {
        cell.text = watchCellText(r, shown.atLevel, column, m_shownRightToLeft);
        cell.valueBits = key.bits;
        cell.flag = key.flag;
        cell.known = true;
    }
    return cell.text;
}

void WatchlistModel::reportRow(int row, int first, int last, const QList<int>& roles) {
    emit dataChanged(index(row, first), index(row, last), roles);
}

// A price or reference moves the change columns; the tint under the whole row moves only now
// and then, and then every cell of the row is laid on the new one.
void WatchlistModel::reportChange(int row, const QColor& tintBefore, const QList<int>& roles) {
    reportRow(row, 1, 3, roles);
    if (watchTint(m_rows[row]) != tintBefore)
        reportRow(row, 0, kWatchColumns - 1, {Qt::BackgroundRole});
}

void WatchlistModel::setLast(int32_t row, double price) {
    if (row < 0 || row >= m_rows.size())
        return;
    WatchlistRow& r = m_rows[row];
    const QColor tint = watchTint(r);
    // Most price reports repeat the price the row shows: they change nothing painted.
    if (r.hasLast && price == r.last && isMarketPrice(r.basis, r.belowZero)) {
        const double change = r.change, changePct = r.changePct;
        watchRecompute(r);
        if (r.change == change && r.changePct == changePct)
            return;
    }
    if (!isMarketPrice(r.basis, r.belowZero))
        r.basis = price;
    const double previous = r.last;
    r.hasLast = true;
    r.last = price;
    watchRecompute(r);
    if (price != previous) {
        // One reading: the wash begins now.
        const int64_t now = m_nowMs();
        r.flashDir = price > previous ? 1 : -1;
        m_flashTimer->began(r, row, now, now);
    }
    if (m_held) {
        // Reported with the tint the row showed before its first price of the hold.
        if (std::none_of(m_heldRows.cbegin(), m_heldRows.cend(), [row](const HeldRow& h) { return h.row == row; }))
            m_heldRows.append({row, tint});
        return;
    }
    reportChange(row, tint, priceRoles());
}

// Built once: a list made for every price is an allocation per price.
const QList<int>& WatchlistModel::priceRoles() {
    static const QList<int> roles{Qt::DisplayRole, Qt::ForegroundRole, Qt::BackgroundRole, kRawRole, kFlashRole};
    return roles;
}

void WatchlistModel::holdReports() {
    m_held = true;
    if (m_releaseDue)
        return;
    m_releaseDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_releaseDue = false;
            releaseReports();
        },
        Qt::QueuedConnection);
}

void WatchlistModel::releaseReports() {
    m_held = false;
    if (m_heldRows.isEmpty())
        return;
    const QVector<HeldRow> rows = std::exchange(m_heldRows, {});
    for (const HeldRow& h : rows)
        reportChange(h.row, h.tint, priceRoles());
}

void WatchlistModel::setBasis(int32_t row, double price) {
    if (row < 0 || row >= m_rows.size() || !isMarketPrice(price, m_rows[row].belowZero) ||
        price == m_rows[row].basis)
        return;
    releaseReports();
    WatchlistRow& r = m_rows[row];
    const QColor tint = watchTint(r);
    r.basis = price;
    watchRecompute(r);
    reportChange(row, tint, {Qt::DisplayRole, Qt::ForegroundRole, Qt::BackgroundRole, kRawRole});
}

void WatchlistModel::setBar(int32_t row, double open, double high, double low, double volume, double delta) {
    if (row < 0 || row >= m_rows.size())
        return;
    WatchlistRow& r = m_rows[row];
    if (r.hasBar && r.open == open && r.high == high && r.low == low && r.volume == volume && r.delta == delta)
        return;
    releaseReports();
    r.open = open;
    r.high = high;
    r.low = low;
    r.volume = volume;
    r.delta = delta;
    r.hasBar = true;
    reportRow(row, 4, 8, {Qt::DisplayRole, Qt::ForegroundRole, kRawRole});
}

void WatchlistModel::onFlashDecay() {
    static const QList<int> kWashRoles{kFlashRole};
    m_flashTimer->step(m_rows, m_nowMs(), [this](int i) { reportRow(i, 1, 3, kWashRoles); });
}

void WatchlistModel::setFlashInSight(std::function<bool(int row)> inSight) {
    m_flashTimer->setInSight(std::move(inSight));
}

void WatchlistModel::flashSightChanged() { m_flashTimer->sightChanged(m_rows, m_nowMs()); }

QVariant WatchlistModel::data(const QModelIndex& index, int role) const {
    const WatchlistRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r)
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        case 0:
            return r->symbol;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return shownText(index.row(), col);
        default:
            return {};
        }
    case kRawRole:
        switch (col) {
        case 1:
            return r->last;
        case 2:
            return r->change;
        case 3:
            return r->changePct;
        case 4:
            return r->open;
        case 5:
            return r->high;
        case 6:
            return r->low;
        case 7:
            return r->volume;
        case 8:
            return r->delta;
        default:
            return {};
        }
    case kFlashRole:
        if (col >= 1 && col <= 3)
            return qint64(r->flashDir > 0 ? r->flashStartMs : (r->flashDir < 0 ? -r->flashStartMs : 0));
        return qint64(0);
    case Qt::ForegroundRole:
        // The colour of the figure as written: green or red for a change that shows none misread.
        if (col == 2) {
            shownText(index.row(), col); // the row's decimals at its level, as its cell writes them
            return watchBySign(numtext::asShown(r->change, m_shown[index.row()].atLevel.decimals));
        }
        if (col == 3)
            return watchBySign(numtext::asShown(r->changePct, 2));
        if (col == 8)
            return watchBySign(numtext::asShown(r->delta, 0));
        return {};
    case Qt::FontRole:
        if (col == 0) {
            QFont f;
            f.setWeight(QFont::Bold);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((col == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const QColor c = watchTint(*r);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant WatchlistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kWatchColumns)
        return {};
    // "Last" is the tape's word on every desk, in every language.
    if (section == 1)
        return QStringLiteral("Last");
    return tr_(kWatchHeaders[section]);
}

void WatchlistSortProxy::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // As data() answers each role: nothing for a cell whose source is gone.
    const QModelIndex source = mapToSource(index);
    if (!sourceModel() || (index.isValid() && !source.isValid())) {
        for (QModelRoleData& d : roleDataSpan)
            d.clearData();
        return;
    }
    sourceModel()->multiData(source, roleDataSpan);
}

bool WatchlistSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (left.column() != 0 && sourceModel()) {
        bool okL = false, okR = false;
        const double l = sourceModel()->data(left, WatchlistModel::kRawRole).toDouble(&okL);
        const double r = sourceModel()->data(right, WatchlistModel::kRawRole).toDouble(&okR);
        if (okL && okR)
            return l < r;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

void installFrozenColumn(QTableView* view) {
    if (!view || !view->model())
        return;
    new FrozenColumn(view);
}

namespace {

// The roles a cell's width is read from: any other change (a wash, a colour) leaves it as it is.
constexpr int kWidthRoles[] = {Qt::DisplayRole, Qt::FontRole, Qt::DecorationRole, Qt::SizeHintRole, Qt::CheckStateRole};

bool changesWidth(const QList<int>& roles) {
    if (roles.isEmpty())
        return true;
    return std::any_of(std::begin(kWidthRoles), std::end(kWidthRoles), [&](int r) { return roles.contains(r); });
}

// Whether a change leaves everything but the text a cell's width is read from as it was.
bool keepsLookBesideText(const QList<int>& roles) {
    return !roles.isEmpty() &&
           std::none_of(std::begin(kWidthRoles) + 1, std::end(kWidthRoles), [&](int r) { return roles.contains(r); });
}

} // namespace

ColumnFit::ColumnFit(QTableView* view) : QObject(view), m_view(view) {
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (changesWidth(roles) && topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid())
                    fitCells(topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column(),
                             keepsLookBesideText(roles));
            });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            rowsCame(first, last);
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            rowsWent(first, last);
    });
    // A sort moves the widest cells to other rows.
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::fitAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFit::fitAll);
    for (auto shape : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model, shape, this, [this] { fitAll(); });
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o != Qt::Horizontal)
            return;
        for (int c = std::max(first, 0); c <= last && c < m_widest.size(); ++c) {
            if (c < m_headWidths.size())
                m_headWidths[c] = -1;
            apply(c);
        }
    });
    view->installEventFilter(this);
    view->horizontalHeader()->installEventFilter(this);
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    // A new font or style pads and sets every cell and head anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitAll();
    return QObject::eventFilter(watched, event);
}

// The full fit looks at no more rows than the header's precision; a longer table is fitted whole.
bool ColumnFit::measuresEveryRow() const {
    const int precision = m_view->horizontalHeader()->resizeContentsPrecision();
    return precision < 0 || (precision > 0 && m_view->model()->rowCount() <= precision);
}

// A cell's width is its text's, as the column set it before (the same font, alignment and
// padding hold down a column); only a text not seen yet is measured.
ColumnFit::TextWidth ColumnFit::measure(int row, int column, const QString& text) {
    ++m_lookedUp;
    const QModelIndex index = m_view->model()->index(row, column);
    QString key = text;
    const QVariant fontRole = index.data(Qt::FontRole);
    QString fontKey;
    if (fontRole.isValid()) {
        fontKey = fontRole.value<QFont>().key();
        key += QChar(0x1f) + fontKey;
    }
    QHash<QString, TextWidth>& texts = m_texts[column];
    const auto known = texts.constFind(key);
    if (known != texts.cend())
        return *known;
    // The cell's font as its delegate takes it: the view's, with what the cell's font role sets.
    // The view's own is kept until a font or style change (a font's key is a text of its own).
    const QFont font = fontRole.isValid() ? fontRole.value<QFont>().resolve(m_view->font()) : m_view->font();
    if (!fontRole.isValid() && !m_viewFigures)
        m_viewFigures = figureFont(font);
    FigureFont& figures = fontRole.isValid() ? figureFont(font) : *m_viewFigures;
    QString shape;
    if (laysDigitsAlike(figures, font, text)) {
        shape = text;
        for (QChar& c : shape)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                c = QLatin1Char('0');
        if (!fontKey.isEmpty())
            shape += QChar(0x1f) + fontKey;
    }
    const auto alike = shape.isEmpty() ? m_shapes[column].cend() : m_shapes[column].constFind(shape);
    const bool measured = alike == m_shapes[column].cend();
    if (measured)
        ++m_measured;
    const TextWidth width{measured ? m_view->sizeHintForIndex(index).width() : *alike, !shape.isEmpty()};
    // A column whose texts never repeat (a clock, a counter) would keep every one of them.
    if (texts.size() >= 4096)
        texts.clear();
    // Kept by its text too, so that it is found again without its shape worked out.
    texts.insert(key, width);
    if (!measured)
        return width;
    if (!shape.isEmpty()) {
        if (m_shapes[column].size() >= 4096)
            m_shapes[column].clear();
        m_shapes[column].insert(shape, width.width);
    }
    return width;
}

// A cell's width after a change: kept from the text it had when the change touched nothing else
// its width is read from (`keepsLook`) and brings the same text, or one of the same shape where
// that shape sets the width; otherwise looked up or measured.
int ColumnFit::fitted(int row, int column, bool keepsLook) {
    const QString text = m_view->model()->index(row, column).data(Qt::DisplayRole).toString();
    KeptCell& kept = m_kept[column][row];
    const int had = m_widths[column][row];
    if (keepsLook && kept.known && had >= 0 &&
        (text == kept.text || (kept.alike && digitsAloneDiffer(text, kept.text)))) {
        kept.text = text;
        return had;
    }
    const TextWidth width = measure(row, column, text);
    kept = {text, width.alike, true};
    return width.width;
}

ColumnFit::FigureFont& ColumnFit::figureFont(const QFont& font) {
    const QString key = font.key();
    auto known = m_figureFonts.find(key);
    if (known != m_figureFonts.end())
        return *known;
    return *m_figureFonts.insert(key, measureFigureFace(font));
}

void ColumnFit::measureColumn(int column) {
    const int rows = m_view->model()->rowCount();
    QVector<int>& widths = m_widths[column];
    widths = QVector<int>(rows, -1);
    m_kept[column] = QVector<KeptCell>(rows);
    for (int r = 0; r < rows; ++r)
        if (!m_view->isRowHidden(r))
            widths[r] = fitted(r, column, false);
    widestAgain(column);
}

void ColumnFit::widestAgain(int column) {
    Widest widest;
    const QVector<int>& widths = m_widths[column];
    for (int r = 0; r < widths.size(); ++r)
        if (widths[r] >= 0 && (widest.row < 0 || widths[r] > widest.width))
            widest = {widths[r], r};
    m_widest[column] = widest;
}

// A head's width is its text's, set by the head's font and style: it is measured again after a
// new text, font, style, language or sort mark, not each time a cell widens the column.
int ColumnFit::headWidth(int column) {
    QHeaderView* header = m_view->horizontalHeader();
    const int columns = m_view->model()->columnCount();
    if (m_headWidths.size() != columns || m_headMarked != header->isSortIndicatorShown()) {
        m_headWidths = QVector<int>(columns, -1);
        m_headMarked = header->isSortIndicatorShown();
    }
    if (column < 0 || column >= columns)
        return header->sectionSizeHint(column);
    if (m_headWidths[column] < 0)
        m_headWidths[column] = header->sectionSizeHint(column);
    return m_headWidths[column];
}

void ColumnFit::apply(int column) {
    if (m_view->isColumnHidden(column))
        return;
    QHeaderView* header = m_view->horizontalHeader();
    const int content = m_widest[column].width + (m_view->showGrid() ? 1 : 0);
    const int width =
        std::clamp(std::max(content, headWidth(column)), header->minimumSectionSize(), header->maximumSectionSize());
    if (header->sectionSize(column) != width)
        header->resizeSection(column, width);
}

void ColumnFit::fitAll() {
    m_wholeFitDue = false;
    m_localeGeneration = localeGeneration();
    m_locale = currentLocale();
    m_view->ensurePolished();
    m_view->horizontalHeader()->ensurePolished();
    const int columns = m_view->model()->columnCount();
    m_widest = QVector<Widest>(columns);
    m_widths = QVector<QVector<int>>(columns);
    m_kept = QVector<QVector<KeptCell>>(columns);
    // A new font, style or language sets every text otherwise.
    m_texts = QVector<QHash<QString, TextWidth>>(columns);
    m_shapes = QVector<QHash<QString, int>>(columns);
    m_figureFonts.clear();
    m_viewFigures.reset();
    m_headWidths.clear();
    if (!measuresEveryRow()) {
        m_widest.clear();
        m_view->resizeColumnsToContents();
        return;
    }
    for (int c = 0; c < columns; ++c) {
        measureColumn(c);
        apply(c);
    }
}

bool ColumnFit::localeMoved() {
    if (const uint64_t generation = localeGeneration(); generation != m_localeGeneration) {
        m_localeGeneration = generation;
        return currentLocale() != m_locale;
    }
    return false;
}

void ColumnFit::fitWholeLater() {
    if (m_wholeFitDue)
        return;
    m_wholeFitDue = true;
    QMetaObject::invokeMethod(this, &ColumnFit::flush, Qt::QueuedConnection);
}

void ColumnFit::flush() {
    if (m_wholeFitDue)
        fitAll();
}

void ColumnFit::fitCells(int firstRow, int lastRow, int firstColumn, int lastColumn, bool keepsLook) {
    const int columns = m_view->model()->columnCount();
    if (!measuresEveryRow()) {
        fitWholeLater();
        return;
    }
    // The heads and every text may read otherwise in a new language.
    if (m_widest.size() != columns || localeMoved()) {
        fitAll();
        return;
    }
    m_view->ensurePolished();
    const int rows = m_view->model()->rowCount();
    for (int column = std::max(firstColumn, 0); column <= lastColumn && column < columns; ++column) {
        Widest& widest = m_widest[column];
        QVector<int>& widths = m_widths[column];
        bool wider = false, again = false;
        for (int row = std::max(firstRow, 0); row <= lastRow && row < rows && row < widths.size(); ++row) {
            if (m_view->isRowHidden(row))
                continue;
            const int w = fitted(row, column, keepsLook);
            widths[row] = w;
            if (w > widest.width || widest.row < 0) {
                widest = {w, row};
                wider = true;
            } else if (row == widest.row && w < widest.width) {
                // The widest cell narrowed: the widest is now the widest of the kept widths.
                again = true;
            }
        }
        if (again)
            widestAgain(column);
        if (again || wider)
            apply(column);
    }
}

void ColumnFit::rowsCame(int first, int last) {
    const int count = last - first + 1;
    if (m_widest.size() != m_view->model()->columnCount() || !measuresEveryRow()) {
        fitAll();
        return;
    }
    for (int c = 0; c < m_widest.size(); ++c) {
        if (m_widest[c].row >= first)
            m_widest[c].row += count;
        m_widths[c].insert(std::min<qsizetype>(first, m_widths[c].size()), count, -1);
        m_kept[c].insert(std::min<qsizetype>(first, m_kept[c].size()), count, KeptCell());
    }
    fitCells(first, last, 0, int(m_widest.size()) - 1);
}

void ColumnFit::rowsWent(int first, int last) {
    if (!measuresEveryRow() || m_widest.size() != m_view->model()->columnCount()) {
        fitAll();
        return;
    }
    const int count = last - first + 1;
    for (int c = 0; c < m_widest.size(); ++c) {
        QVector<int>& widths = m_widths[c];
        if (first < widths.size())
            widths.remove(first, std::min<qsizetype>(count, widths.size() - first));
        if (QVector<KeptCell>& kept = m_kept[c]; first < kept.size())
            kept.remove(first, std::min<qsizetype>(count, kept.size() - first));
        Widest& widest = m_widest[c];
        if (widest.row >= first && widest.row <= last) {
            widestAgain(c);
            apply(c);
        } else if (widest.row > last) {
            widest.row -= count;
        }
    }
}

} // namespace quorvane
