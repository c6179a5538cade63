// The recon tape; see ReconTapeWindow.h.
#include "desk/ReconTapeWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "core/DisplayClock.h"
#include "core/FigureSpinBox.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "shell/TabularNumericDelegate.h"

namespace quorvane {

TapeModel::TapeModel(QObject* parent) : QAbstractTableModel(parent) {}

// The newest record becomes row 0 and pushes the others down. The insert is announced and finished
// before the trim, because a model may not nest one row change in another; the deque therefore
// holds one record over the capacity for a moment.
void TapeModel::pushRecord(const TapeRecord& record) {
    beginInsertRows({}, 0, 0);
    m_records.push_front(record);
    endInsertRows();
    // With 500 records held, a push makes 501, so last is 500 and that oldest row goes. The loop
    // then ends at exactly kCapacity.
    while (int(m_records.size()) > kCapacity) {
        const int last = int(m_records.size()) - 1;
        beginRemoveRows({}, last, last);
        m_records.pop_back();
        endRemoveRows();
    }
}

void TapeModel::clear() {
    beginResetModel();
    m_records.clear();
    endResetModel();
}

// For a change of the display clock: the stored times stay as they are and only their text, and
// the zone named in the header, are read again. An empty tape has no last row to name, hence the
// test.
void TapeModel::refreshTimeColumn() {
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (!m_records.empty())
        emit dataChanged(index(0, 0), index(int(m_records.size()) - 1, 0), {Qt::DisplayRole});
}

// A flat table: a valid parent is a cell, and cells have no children.
int TapeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_records.size()); }

int TapeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TapeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_records.size()))
        return {};
    const TapeRecord& r = m_records[std::size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case 0:
            return displayDateTime(r.time).toString(QStringLiteral("HH:mm:ss.zzz"));
        case 1:
            return priceStrForSymbol(r.price, r.symbol);
        case 2:
            return sizeStr(r.size);
        case 3:
            return r.buy ? tr_("BUY") : tr_("SELL");
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return c == 1 || c == 2 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return QBrush(c == 1 || c == 3 ? (r.buy ? kLong : kShort) : kTextSecondary);
    // Raw values for TapeFilterProxy, which compares the size as a number and not as the text
    // sizeStr writes.
    case Qt::UserRole:
        // The side as a flag: its shown word is in the trader's language.
        return c == 2 ? QVariant(r.size) : c == 3 ? QVariant(r.buy) : QVariant();
    default:
        return {};
    }
}

QVariant TapeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr_("Time (%1)").arg(displayZoneHeaderToken());
    case 1:
        return tr_("Price");
    case 2:
        return tr_("Size");
    case 3:
        return tr_("Side");
    default:
        return {};
    }
}

// Both tests must pass. The minimum is inclusive: at 10 a size of 10 stays and 9.5 goes. A
// sideMode other than 1 or 2 lets both sides through.
bool TapeFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* model = qobject_cast<const TapeModel*>(sourceModel());
    if (!model)
        return true;
    if (model->index(sourceRow, 2, sourceParent).data(Qt::UserRole).toDouble() < minSize)
        return false;
    const bool buy = model->index(sourceRow, 3, sourceParent).data(Qt::UserRole).toBool();
    if (sideMode == 1)
        return buy;
    if (sideMode == 2)
        return !buy;
    return true;
}

ReconTapeWindow::ReconTapeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    setWindowTitle(QStringLiteral("Tape"));
    setMinimumSize(360, 420);
    // Without a bus, or with one that has no symbol yet, the tape starts on ES, so the symbol is
    // not empty after construction.
    m_symbol = bus && !bus->symbol().isEmpty() ? bus->symbol() : QStringLiteral("ES");
    // Looked up once per symbol here and in setSymbol, so ingestTrade needn't ask again for each
    // print.
    m_belowZero = canTradeBelowZero(m_symbol);
    m_model = new TapeModel(this);
    // The filter sits between the model and the view: rows it hides still count towards the 500
    // and come back when the filter is loosened.
    m_proxy = new TapeFilterProxy(this);
    m_proxy->setSourceModel(m_model);
    m_view = new QTableView(this);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(0, 110);
    m_view->setColumnWidth(1, 80);
    m_view->setColumnWidth(2, 70);
    m_view->setItemDelegateForColumn(1, new TabularNumericDelegate(2, m_view));
    m_view->setItemDelegateForColumn(2, new TabularNumericDelegate(0, m_view));

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(new QLabel(QStringLiteral("Min size:"), this));
    m_minSize = new CountSpinBox(this);
    m_minSize->setRange(0, 999999);
    m_minSize->setSingleStep(10);
    m_minSize->setFixedWidth(80);
    controls->addWidget(m_minSize);
    controls->addSpacing(10);
    controls->addWidget(new QLabel(tr_("Side:"), this));
    m_side = new QComboBox(this);
    // The order of these three entries is the meaning of sideMode: onSideFilterChanged hands the
    // index over unchanged, so 1 must stay the buys and 2 the sells.
    addWordChoice(m_side, "All");
    addWordChoice(m_side, "Buy only");
    addWordChoice(m_side, "Sell only");
    controls->addWidget(m_side);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(m_view, 1);

    // Connected after the range and the choices are set, so filling the controls does not run the
    // filter.
    connect(m_minSize, &QSpinBox::valueChanged, this, &ReconTapeWindow::onMinSizeChanged);
    connect(m_side, &QComboBox::currentIndexChanged, this, &ReconTapeWindow::onSideFilterChanged);
    if (m_bus)
        connect(m_bus, &SymbolBus::symbolChanged, this, &ReconTapeWindow::setSymbol);
}

// The field is set first, because refilter() makes the proxy ask filterAcceptsRow again, which
// reads it.
void ReconTapeWindow::onMinSizeChanged(int value) {
    m_proxy->minSize = value;
    m_proxy->refilter();
}

void ReconTapeWindow::onSideFilterChanged(int index) {
    m_proxy->sideMode = index;
    m_proxy->refilter();
}

// Choosing the symbol already shown keeps its trades. A different one empties the tape, so prints
// of two symbols don't stand under one heading.
void ReconTapeWindow::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_belowZero = canTradeBelowZero(symbol);
    if (m_model->rowCount() > 0)
        m_model->clear();
}

// Trades of other symbols are dropped, except after setSymbol was given an empty symbol, when
// every symbol is taken. Writing the size test as !(size > 0) turns away NaN as well as zero and
// negative sizes.
void ReconTapeWindow::ingestTrade(const QString& symbol, double price, double size, bool buy) {
    if (!m_symbol.isEmpty() && symbol != m_symbol)
        return;
    // A print below zero is the market's own where it trades there (CL at -37.63, a calendar
    // spread through zero): dropping it left the tape silent through the move.
    if (!isMarketPrice(price, m_belowZero) || !(size > 0))
        return;
    // Stamped with the time of arrival; the caller passes no exchange time. The fixed clock, where
    // set, takes the place of the wall clock.
    m_model->pushRecord(TapeRecord{QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs()), symbol, price, size, buy});
}

} // namespace quorvane
