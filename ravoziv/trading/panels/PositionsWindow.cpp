#include "trading/panels/PositionsWindow.h"
#include "trading/panels/PanelTable.h"

#include <QCursor>
#include <QMap>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPair>
#include <QPalette>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/DisplayClock.h"
#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "core/style.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/PositionsV2Workspace.h"
#include "market/Instruments.h"
#include "shell/PaddedLabel.h"
#include "trading/panels/ColoredPnlDelegate.h"
#include "trading/panels/LiveTable.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/WashSteps.h"

namespace quorvane {

namespace {

struct PosButton {
    const char* text;
    const char* tip;
    void (PositionsWindow::*slot)();
};

constexpr PosButton kPosButtons[] = {
    {"Close 25%", "Close 25% of the selected position", &PositionsWindow::onClose25},
    {"Close 50%", "Close 50% of the selected position", &PositionsWindow::onClose50},
    {"Close 100%", "Close the selected position entirely", &PositionsWindow::onClose100},
    {"Reverse", "Flatten and re-open with opposite side", &PositionsWindow::onReverse},
};

QString posButtonQss(int index) {
    switch (index) {
    case 0:
    case 1:
        return style::segmentButtonQss(currentThemeRef() == Theme::Light ? kBorder : QColor(0x1a, 0x1e, 0x25), kAccent);
    case 2:
        return style::segmentButtonQss(QColor(0x2a, 0x1a, 0x1a), kShort);
    default:
        return style::segmentButtonQss(QColor(0x2a, 0x1a, 0x25), QColor(0xe0, 0x47, 0x9e));
    }
}

} // namespace

PositionsWindow::PositionsWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_model(new PositionsModel(engine, this)) {
    setWindowTitle(QStringLiteral("Positions"));
    setMinimumSize(620, 280);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(8);
    root->addWidget(style::makeSectionHeader(QStringLiteral("Open Positions")));

    auto* holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    m_stack->setStackingMode(QStackedLayout::StackAll);
    auto* table = new LiveTable(holder);
    table->setWashRole(PositionsModel::kFlashRole);
    m_table = table;
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stylePanelTable(m_table);
    QHeaderView* h = m_table->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    h->setMinimumSectionSize(64);
    // The cells paint the wash in the steps the model wakes for, by the model's clock.
    const auto clock = [model = m_model] { return qint64(model->nowMs()); };
    auto* byValue = ColoredPnlDelegate::stepped(m_table, PositionsModel::kRawRole, PositionsModel::kFlashRole, clock);
    for (int c : {1, 4, 5})
        m_table->setItemDelegateForColumn(c, byValue);
    auto* lastCol = ColoredPnlDelegate::stepped(m_table, PositionsModel::kRawRole, PositionsModel::kFlashRole, clock);
    lastCol->colourByValue = false;
    m_table->setItemDelegateForColumn(3, lastCol);
    m_stack->addWidget(m_table);
    // A row's washed cells run from the quantity to the P&L percentage.
    auto* sight = new WashSight(
        this, m_table, [model = m_model](int row) { return qMakePair(model->index(row, 1), model->index(row, 5)); },
        [model = m_model] { model->flashSightChanged(); });
    m_model->setFlashInSight([sight](int row) { return sight->inSight(row); });

    m_empty = addEmptyStateLabel(m_stack, holder, QStringLiteral("NO OPEN POSITIONS"));
    root->addWidget(holder, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    auto* selected = new QLabel(QStringLiteral("Selected:"), this);
    selected->setStyleSheet(QStringLiteral("color:#a0a5aa; font-size:10pt;"));
    actions->addWidget(selected);
    for (int i = 0; i < int(std::size(kPosButtons)); ++i) {
        const PosButton& b = kPosButtons[i];
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::fromLatin1(b.text));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(posButtonQss(i));
        connect(button, &QPushButton::clicked, this, b.slot);
        actions->addWidget(button);
    }
    actions->addStretch();
    root->addLayout(actions);

    // Both status texts turn with every tick: each lays the window's ground under its text
    // itself, so a tick repaints the two labels and not the window behind them.
    auto* status = new QHBoxLayout;
    status->setSpacing(12);
    auto* portfolio = new PaddedLabel(QStringLiteral("Portfolio PnL: —"), this);
    portfolio->paintGroundOf(this);
    m_portfolio = portfolio;
    status->addWidget(m_portfolio);
    status->addStretch();
    auto* tick = new PaddedLabel(QStringLiteral("—"), this);
    tick->paintGroundOf(this);
    m_tickLabel = tick;
    m_tickLabel->setStyleSheet(QStringLiteral("color: #a0a5aa; font-size: 9pt;"));
    status->addWidget(m_tickLabel);
    root->addLayout(status);

    // Fills and broker pushes reach the model without passing through the window.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PositionsWindow::syncEmptyState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PositionsWindow::syncEmptyState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PositionsWindow::syncEmptyState);
    // The total follows every change of a row's figures, whoever makes it (a print, a fill, a
    // broker push, a row added or removed), not only the panel's own ticks: a close reads its
    // result at once, a panel opened on a quiet tape its open result. A wash step changes no figure.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &PositionsWindow::updatePortfolioTotal);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PositionsWindow::updatePortfolioTotal);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (!m_inTick && (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
                    updatePortfolioTotal();
            });
    connect(&SnapshotStore::instance(), &SnapshotStore::positionsIngested, this, &PositionsWindow::onPositionsIngested);
    rebuildWorkspace();
    updatePortfolioTotal();
}

void PositionsWindow::syncEmptyState() { m_empty->setVisible(m_model->rowCount() == 0); }

void PositionsWindow::rebuildWorkspace() {
    const QByteArray json = SnapshotStore::instance().rawPositionsJson();
    // Rows a broker pushed are not in the service snapshot; a rebuild keeps them.
    QVector<PositionRow> broker;
    for (const PositionRow& r : m_model->rows())
        if (r.brokerOwned)
            broker.append(r);
    if (json.isEmpty()) {
        m_model->setRows(broker);
        logFormatted(LogLevel::Info, "PositionsWindow::rebuildWorkspace — no cached positions snapshot");
    } else {
        try {
            PositionsV2Workspace ws = PositionsV2Workspace::computeFromJson(json);
            m_model->setRowsFromWorkspace(ws);
            for (const PositionRow& r : broker)
                if (m_model->rowForSymbol(r.symbol) < 0)
                    m_model->applyBrokerPosition(r.symbol, r.qty, r.avgPrice, r.multiplier, r.brokerPnlKnown,
                                                 r.brokerUnrealizedPnl);
            const QuorvanePositionsV2Workspace* w = ws.get();
            logFormatted(LogLevel::Info, "PositionsWindow::rebuildWorkspace — rows={} net_liq={:.2f}",
                         w ? w->row_count : std::size_t(0), w ? w->net_liq : 0.0);
            ws.release();
        } catch (const EngineError& e) {
            m_model->setRows(broker);
            logFormatted(LogLevel::Info, "PositionsWindow::rebuildWorkspace — compute failed: {}",
                         e.toString().toStdString());
        }
    }
    syncEmptyState();
}

void PositionsWindow::updatePortfolioTotal() {
    // A total under a cent reads as the zero it shows, muted, with no sign of a gain or a loss.
    const double total = numtext::asShown(m_model->aggregatePnl(), 2);
    QString amount = numtext::dollars(numtext::signedFixed(total, 2));
    // Each other currency is a figure of its own beside the dollars; a book of euro contracts
    // alone reads in euros.
    QMap<QString, double> foreign = m_model->foreignAggregatePnl();
    for (double& v : foreign)
        v = numtext::asShown(v, 2);
    const QVector<PositionRow>& rows = m_model->rows();
    if (!foreign.isEmpty() && std::none_of(rows.cbegin(), rows.cend(), [](const PositionRow& r) {
            return foreignCurrencyOf(r.symbol).isEmpty();
        }))
        amount.clear();
    for (auto it = foreign.cbegin(); it != foreign.cend(); ++it)
        amount += (amount.isEmpty() ? QString() : QStringLiteral(" ")) +
                  numtext::money(numtext::signedFixed(it.value(), 2), it.key());
    // A label given the text it shows already repaints nothing.
    showLocaleText(m_portfolio, LocaleText([a0 = amount] { return tr_("Portfolio PnL: %1").arg(a0); }));
    const double sign = total != 0 || foreign.size() != 1 ? total : foreign.first();
    const QColor colour = sign > 0 ? kLong : (sign < 0 ? kShort : kTextMuted);
    // Most ticks keep the total's sign: a sheet set again polishes and repaints the label even
    // when it is the same, so the colour is set only when it turns.
    if (colour != m_portfolioColour) {
        m_portfolioColour = colour;
        QPalette pal = m_portfolio->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::WindowText, colour);
        m_portfolio->setPalette(pal);
        // The application's style sheet outranks a palette; the label's own sheet carries the colour too.
        m_portfolio->setStyleSheet(QStringLiteral("font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
                                                  "font-size: 11pt; font-weight: 700; color: %1;")
                                       .arg(colour.name()));
    }
    if (m_ticks > 0) {
        const qint64 ms = m_engine ? static_cast<qint64>(m_engine->wallClockMs()) : QDateTime::currentMSecsSinceEpoch();
        const QString when =
            displayDateTime(QDateTime::fromMSecsSinceEpoch(ms)).toString(QStringLiteral("HH:mm:ss.zzz"));
        showLocaleText(m_tickLabel, LocaleText([a0 = when, a1 = m_ticks] {
                           return tr_("Last tick: %1   |   Ticks: %2").arg(a0).arg(a1);
                       }));
    } else {
        m_tickLabel->setText(tr_("Last tick: --   |   Ticks: 0"));
    }
}

void PositionsWindow::onPositionsIngested() {
    rebuildWorkspace();
    updatePortfolioTotal();
}

bool PositionsWindow::applyTick(const QString& symbol, double price) {
    const int row = m_model->rowForSymbol(symbol);
    if (row < 0)
        return false;
    // The tick's own count goes with its total, once.
    m_inTick = true;
    m_model->setLast(row, price);
    m_inTick = false;
    ++m_ticks;
    updatePortfolioTotal();
    syncEmptyState();
    return true;
}

// The row's own symbol goes out, not its display text: an option row shows its strike and
// side, which no order router takes for a symbol.
void PositionsWindow::requestScale(int percent, bool reverse) {
    const QModelIndexList picked =
        m_table->selectionModel() ? m_table->selectionModel()->selectedRows(0) : QModelIndexList();
    if (picked.isEmpty())
        return;
    const PositionRow* row = m_model->rowAt(picked.first().row());
    if (!row || row->symbol.isEmpty())
        return;
    emit scaleRequested(row->symbol, percent, reverse);
}

void PositionsWindow::onClose25() { requestScale(25, false); }
void PositionsWindow::onClose50() { requestScale(50, false); }
void PositionsWindow::onClose100() { requestScale(100, false); }
void PositionsWindow::onReverse() { requestScale(100, true); }

} // namespace quorvane
