#include "trading/panels/OrderEntryWindow.h"

#include "market/SymbolMatch.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>
#include <utility>

#include "core/FigureSpinBox.h"
#include "market/PriceText.h"
#include "core/MonoFont.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "core/prompt.h"
#include "core/style.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/Instruments.h"
#include "trading/panels/EntryClips.h"
#include "trading/paper/PaperTradingEngine.h"
#include "journal/TradeStore.h"

namespace quorvane {

namespace {

const char* const kTicketSymbols[] = {"ES",   "NQ",   "RTY",  "YM",   "CL",  "GC",  "ZB",
                                      "AAPL", "MSFT", "NVDA", "TSLA", "SPY", "QQQ", "IWM"};
constexpr double kTicketFarPct = 5.0;
// The price fields' bound on either side of zero; below zero only where the market trades there.
constexpr double kTicketMaxPrice = 999999.99;
constexpr int kTicketMedianMultiple = 5;
constexpr int kTicketEdgeMinTrades = 5;

OrderEntryWindow::Confirm& ticketConfirmHook() {
    static OrderEntryWindow::Confirm hook;
    return hook;
}

QString ticketPriceText(double p, int decimals) { return numtext::number(p, 'f', decimals); }

QString ticketPlaceQss(bool buy) {
    const char* bg = buy ? "#3b82f6" : "#ef4444";
    const char* hover = buy ? "#9ec1ff" : "#ff9e9e";
    const char* pressed = buy ? "#2563eb" : "#d63636";
    return QStringLiteral("QPushButton { background: %1; color: #020202; border: none; border-radius: 0px; "
                          "padding: 10px 24px; font-family: 'Tahoma','Verdana','Segoe UI','Arial',sans-serif; "
                          "font-weight: 700; font-size: 11pt; letter-spacing: 0.08em; }"
                          "QPushButton:hover { background: %2; } QPushButton:pressed { background: %3; }")
        .arg(QLatin1String(bg), QLatin1String(hover), QLatin1String(pressed));
}

// What a trader may type on the way to a number: digits, a sign, points, commas, blanks and the
// exponent of a figure copied from elsewhere ("1e-4").
bool ticketNumberLike(const QString& text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('.') && c != QLatin1Char(',') &&
                 c != QLatin1Char('e') && c != QLatin1Char('E') && !c.isSpace())
            return false;
    }
    return digit || text.contains(QLatin1Char('-'));
}

// A box that keeps in view what the trader typed when it is no value the box takes. A plain
// spin box drops the keystroke that makes the text unreadable and shows another value ("2.5"
// reads 25, "12000" 1200, "-3" 3), or puts its last value back when the field is left, and
// the ticket would send that value; kept, the ticket refuses the field by name.
template <typename Box>
class TicketBox : public Box {
public:
    using Box::Box;
    void fixup(QString&) const override {} // no separator is dropped to make a text readable

protected:
    void focusOutEvent(QFocusEvent* e) override {
        const QString typed = this->lineEdit()->text();
        const bool keep = !typed.trimmed().isEmpty() && !this->hasAcceptableInput();
        Box::focusOutEvent(e);
        if (keep)
            this->lineEdit()->setText(typed);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const QString typed = this->lineEdit()->text();
        const bool keep = enter && !typed.trimmed().isEmpty() && !this->hasAcceptableInput();
        Box::keyPressEvent(e);
        if (keep)
            this->lineEdit()->setText(typed);
    }
};

class TicketQtyBox final : public TicketBox<QSpinBox> {
public:
    using TicketBox::TicketBox;
    QValidator::State validate(QString& input, int& pos) const override {
        // Whole contracts are digits alone. The spin box reads past a separator as a thousands
        // mark ("0,25" would go as 25 contracts); a fraction, a grouped or an exponent figure
        // stays as typed and is refused by name.
        for (const QChar c : input)
            if (!c.isDigit() && !c.isSpace() && c != QLatin1Char('+') && c != QLatin1Char('-'))
                return ticketNumberLike(input) ? QValidator::Intermediate : QValidator::Invalid;
        const QValidator::State s = QSpinBox::validate(input, pos);
        return s == QValidator::Invalid && ticketNumberLike(input) ? QValidator::Intermediate : s;
    }
};

// A price reads a decimal comma as the desk means it ("5000,25" is 5000.25, not the 500025 a
// thousands separator would make of it); one that reads either way ("4,990") is refused by name
// rather than guessed.
// A take-profit or stop-loss at 0 is none and says so. The box's own special text shows only at
// its minimum, which for a market that trades below zero is far under the prices it takes.
class TicketPriceBox final : public TicketBox<FigureSpinBox> {
public:
    explicit TicketPriceBox(QWidget* parent) : TicketBox(parent) { setEitherWayRefused(true); }
    void setNoneText(const QString& text) {
        m_none = text;
        setSpecialValueText(QString()); // clears the shown text's cache and shows it anew
    }
    QValidator::State validate(QString& input, int& pos) const override {
        if (!m_none.isEmpty() && input == m_none)
            return QValidator::Acceptable;
        const QValidator::State s = FigureSpinBox::validate(input, pos);
        return s == QValidator::Invalid && ticketNumberLike(input) ? QValidator::Intermediate : s;
    }
    double valueFromText(const QString& text) const override {
        return !m_none.isEmpty() && text == m_none ? 0.0 : FigureSpinBox::valueFromText(text);
    }
    QString textFromValue(double value) const override {
        return !m_none.isEmpty() && value == 0 ? m_none : FigureSpinBox::textFromValue(value);
    }

private:
    QString m_none;
};

// A double click on the place button is one order. Its second press comes a moment after the
// first, from the habit of double-clicking, and would send the same order again; swallowed,
// the press that follows it finds the button up and sends nothing. Two clicks apart are two
// orders.
class OnePressPerDoubleClick final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::MouseButtonDblClick; }
};

struct TicketEdge {
    int trades = 0;
    int wins = 0;
    int losses = 0;
    double net = 0.0;
    int paper = 0;
    int live = 0;
};

// The closed trades of one symbol and side in the journal, simulated ones left out. No levels
// are scored yet, so the edge is always measured over all closed round trips.
TicketEdge ticketEdgeFor(const TradeStore& store, const QString& symbol, int direction) {
    TicketEdge e;
    TradeFilter f;
    f.symbol = symbol.trimmed();
    f.excludeDrills = true;
    f.direction = direction > 0 ? 1 : -1;
    f.includeOpen = false;
    if (f.symbol.isEmpty())
        return e;
    // Counted as the trips pass, a page at a time: the symbol's history is never copied.
    store.forEachClosed(f, true, [&e](const RoundTripTrade& t) {
        ++e.trades;
        e.net += t.netPnl;
        e.wins += t.netPnl > 0;
        e.losses += t.netPnl < 0;
        (t.account.compare(QLatin1String("LIVE"), Qt::CaseInsensitive) == 0 ? e.live : e.paper) += 1;
        return true;
    });
    return e;
}

} // namespace

void OrderEntryWindow::setConfirmHook(Confirm confirm) { ticketConfirmHook() = std::move(confirm); }

OrderEntryWindow::OrderEntryWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Order Entry"));
    setMinimumSize(420, 540);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(8);
    root->addWidget(style::makeSectionHeader(QStringLiteral("Order Entry")));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(7);
    m_symbolBox = new QComboBox(this);
    m_symbolBox->setEditable(true);
    for (const char* s : kTicketSymbols)
        m_symbolBox->addItem(QString::fromLatin1(s));
    // An editable box completes the typing inline from its list: "T" (AT&T) read TSLA, "C"
    // (Citigroup) CL crude, with only the highlight saying so, and the order went for it. The
    // symbol is what the trader types; the list stays one click away.
    m_symbolBox->setCompleter(nullptr);
    m_symbolBox->setMinimumWidth(140);
    form->addRow(QStringLiteral("Symbol:"), m_symbolBox);

    auto* sideRow = new QHBoxLayout;
    m_sideGroup = new QButtonGroup(this);
    m_buy = new QRadioButton(QStringLiteral("Buy"), this);
    m_sell = new QRadioButton(QStringLiteral("Sell"), this);
    m_buy->setChecked(true);
    m_sideGroup->addButton(m_buy, 0);
    m_sideGroup->addButton(m_sell, 1);
    sideRow->addWidget(m_buy);
    sideRow->addWidget(m_sell);
    sideRow->addStretch();
    form->addRow(QStringLiteral("Side:"), sideRow);

    m_typeBox = new QComboBox(this);
    // Items show the trader's language; their data keeps the English the order spec is built from.
    // Limit and Stop are order types here: a limit or a halt button's Stop would read wrong.
    addWordChoice(m_typeBox, "Market", QStringLiteral("Market"));
    addWordChoice(m_typeBox,
                  LocaleText([] { return trSense(QStringLiteral("Limit"), QStringLiteral("Limit order type")); }),
                  QStringLiteral("Limit"));
    addWordChoice(m_typeBox,
                  LocaleText([] { return trSense(QStringLiteral("Stop"), QStringLiteral("Stop order type")); }),
                  QStringLiteral("Stop"));
    addWordChoice(m_typeBox, "Stop Limit", QStringLiteral("Stop Limit"));
    form->addRow(QStringLiteral("Order Type:"), m_typeBox);
    m_qtyBox = new TicketQtyBox(this);
    m_qtyBox->setRange(1, 9999);
    m_qtyBox->setValue(1);
    form->addRow(QStringLiteral("Quantity:"), m_qtyBox);
    const auto priceBox = [this](bool noneAtZero) {
        auto* b = new TicketPriceBox(this);
        b->setRange(0, kTicketMaxPrice);
        b->setValue(0);
        if (noneAtZero)
            b->setNoneText(tr_("(none)"));
        return b;
    };
    m_limitBox = priceBox(false);
    m_stopBox = priceBox(false);
    m_tpBox = priceBox(true);
    m_slBox = priceBox(true);
    form->addRow(QStringLiteral("Limit Price:"), m_limitBox);
    form->addRow(QStringLiteral("Stop Price:"), m_stopBox);
    form->addRow(QStringLiteral("Take Profit:"), m_tpBox);
    form->addRow(QStringLiteral("Stop Loss:"), m_slBox);
    m_tifBox = new QComboBox(this);
    for (const char* tif : {QT_TR_NOOP("DAY"), QT_TR_NOOP("GTC"), QT_TR_NOOP("IOC"), QT_TR_NOOP("FOK")})
        addWordChoice(m_tifBox, tif, QString::fromLatin1(tif));
    form->addRow(QStringLiteral("Time in Force:"), m_tifBox);
    root->addLayout(form);

    m_edgeChip = new QLabel(this);
    m_edgeChip->setWordWrap(true);
    m_edgeChip->setContentsMargins(2, 6, 2, 0);
    m_edgeChip->setFont(monoFont(9, true));
    m_edgeChip->setStyleSheet(QStringLiteral("color: %1;").arg(kTextMuted.name()));
    m_edgeChip->hide();
    root->addWidget(m_edgeChip);
    m_edgeDetail = new QLabel(this);
    m_edgeDetail->setWordWrap(true);
    m_edgeDetail->setContentsMargins(2, 0, 2, 2);
    m_edgeDetail->setFont(monoFont(9, false));
    m_edgeDetail->hide();
    root->addWidget(m_edgeDetail);
    m_routeNotice = new QLabel(this);
    m_routeNotice->setWordWrap(true);
    m_routeNotice->setContentsMargins(2, 6, 2, 2);
    m_routeNotice->setStyleSheet(QStringLiteral("color: %1;").arg(kAccentDim.name()));
    m_routeNotice->hide();
    root->addWidget(m_routeNotice);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_place = new QPushButton(QStringLiteral("Place Order"), this);
    // Looked up as the verb it is: left to the window's walk, the capitals read back as the
    // order event's noun ("ANNULATION", "STORNIERUNG") on the button that clears the form.
    m_cancel = new QPushButton(tr_("CANCEL"), this);
    for (QPushButton* b : {m_place, m_cancel}) {
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_place->installEventFilter(new OnePressPerDoubleClick(m_place));
    buttons->addWidget(m_place, 2);
    buttons->addWidget(m_cancel, 1);
    root->addLayout(buttons);

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(50);
    m_log->setMinimumHeight(120);
    // The ticket's orders reach the paper book, so the placeholder must not say nothing is sent.
    m_log->setPlaceholderText(tr_("The order and its FIX preview appear here after Place Order."));
    root->addWidget(m_log, 1);

    m_edgeTimer = new QTimer(this);
    m_edgeTimer->setSingleShot(true);
    m_edgeTimer->setInterval(400);
    connect(m_edgeTimer, &QTimer::timeout, this, &OrderEntryWindow::refreshEdgeChip);

    applyPricePrecision(m_symbolBox->currentText());
    connect(m_symbolBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The last trade known is another symbol's now: weighed against it, a price of this
        // symbol would be held as far while it is not, or let through while it is.
        if (text.trimmed().toUpper() != m_marketSymbol)
            m_marketPrice = 0.0;
        applyPricePrecision(text);
        m_edgeTimer->start();
    });
    connect(m_buy, &QRadioButton::toggled, this, &OrderEntryWindow::onSideChanged);
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, &OrderEntryWindow::onOrderTypeChanged);
    connect(m_limitBox, &QDoubleSpinBox::valueChanged, this, [this] { m_edgeTimer->start(); });
    connect(m_stopBox, &QDoubleSpinBox::valueChanged, this, [this] { m_edgeTimer->start(); });
    connect(m_place, &QPushButton::clicked, this, &OrderEntryWindow::onPlaceOrder);
    connect(m_cancel, &QPushButton::clicked, this, &OrderEntryWindow::onCancel);

    onOrderTypeChanged(m_typeBox->currentIndex());
    m_edgeTimer->start();
    refreshPlaceButtonStyle();
}

QString OrderEntryWindow::orderTypeWire() const {
    return m_typeBox->currentData().toString().toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString OrderEntryWindow::tifWire() const { return m_tifBox->currentData().toString(); }

QString OrderEntryWindow::currentSymbol() const {
    return m_symbolBox ? m_symbolBox->currentText().trimmed() : QString();
}

QString OrderEntryWindow::logText() const { return m_log->toPlainText(); }

void OrderEntryWindow::log(const QString& line) { m_log->appendPlainText(line); }

bool OrderEntryWindow::ask(const QString& title, const QString& text) {
    if (const Confirm& hook = ticketConfirmHook())
        return hook(this, title, text);
    return prompt::confirm(this, title, text);
}

void OrderEntryWindow::setMarketPrice(double price) {
    if (!isMarketPriceOf(price, currentSymbol()))
        price = 0;
    m_marketSymbol = currentSymbol().toUpper();
    if (price == m_marketPrice)
        return;
    m_marketPrice = price;
    // A coin's step follows its price: the first trade known, or one past a power of ten.
    if (m_contractRefusal.isEmpty() && priceStep(currentSymbol(), m_marketPrice).decimals != m_limitBox->decimals())
        applyPricePrecision(currentSymbol());
    if (m_edgeTracksMarket && price != m_edgeRefPrice && !m_edgeTimer->isActive())
        m_edgeTimer->start();
}

void OrderEntryWindow::scheduleEdgeRefresh() {
    if (!m_edgeTimer->isActive())
        m_edgeTimer->start();
}

int OrderEntryWindow::priceDecimalsForTick(double tick) {
    if (!(tick > 0))
        return 2;
    int decimals = 2;
    for (int k = 0; k <= 8; ++k) {
        const double scaled = tick * std::pow(10.0, k);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9) {
            decimals = k;
            break;
        }
    }
    if (tick >= 0.01 && tick < 1)
        decimals = std::max(decimals, 2);
    return decimals;
}

// Crude at -37 is as far from -38 as from -36; the distance is measured against the market's
// size, whichever side of zero it stands.
bool OrderEntryWindow::farFromMarket(double p, double market) {
    return p != 0 && market != 0 && std::fabs(p - market) / std::fabs(market) * 100.0 > kTicketFarPct;
}

OrderEntryWindow::PriceStep OrderEntryWindow::priceStep(const QString& symbol, double level) {
    // A currency pair in tenths of a pip, a coin or a share below 1 in the finer step it trades
    // in there (SHIB at 0.00001234 in hundred-millionths): a cent would refuse every price of it.
    // A coin whose first trade is not known yet gets its finest step, fitted when the trade comes.
    const double tick = tickSizeForSymbol(symbol);
    const PriceRule rule = orderPriceRule(symbol, level);
    if (rule.tick < tick)
        return {rule.tick, rule.decimals};
    return {tick, priceDecimalsForTick(tick)};
}

void OrderEntryWindow::applyPricePrecision(const QString& symbol) {
    // A future the contract table does not hold has no step to offer: a cent would be a guess,
    // and the book it goes to refuses it for the same reason.
    m_contractRefusal = PaperTradingEngine::refusalOf(symbol);
    const bool known = m_contractRefusal.isEmpty();
    const PriceStep step = priceStep(symbol, m_marketPrice);
    const double tick = known ? step.tick : 0.0;
    const int decimals = known ? step.decimals : priceDecimalsForTick(0.0);
    // A price set before the symbol is finished keeps its digits through the symbols typed on the
    // way ("6" before "6J" rounded a limit of 0.0066455 to 0.01).
    // A market that trades below zero (crude in April 2020) takes prices there; a share never.
    const double lowest = canTradeBelowZero(symbol) ? -kTicketMaxPrice : 0.0;
    for (FigureSpinBox* b : {m_limitBox, m_stopBox, m_tpBox, m_slBox}) {
        b->fitKeepingFigure(decimals, lowest, kTicketMaxPrice);
        b->setSingleStep(tick > 0 ? tick : 0.0);
    }
    refreshPlaceButtonStyle();
    refreshRouteNotice();
}

void OrderEntryWindow::onOrderTypeChanged(int idx) {
    m_limitBox->setEnabled(idx == 1 || idx == 3);
    m_stopBox->setEnabled(idx == 2 || idx == 3);
    m_edgeTimer->start();
}

void OrderEntryWindow::onSideChanged() {
    refreshPlaceButtonStyle();
    refreshEdgeChip();
}

void OrderEntryWindow::refreshPlaceButtonStyle() {
    if (m_liveRoutingUnavailable) {
        m_place->setEnabled(false);
        m_place->setStyleSheet(QString());
        m_place->setText(tr_("LIVE ROUTING UNAVAILABLE"));
        m_place->setToolTip(m_routeReason.isEmpty()
                                ? tr_("A live account is attached — Order Entry does not route live entries.")
                                : m_routeReason);
        return;
    }
    if (!m_contractRefusal.isEmpty()) {
        m_place->setEnabled(false);
        m_place->setStyleSheet(QString());
        m_place->setText(tr_("CONTRACT UNKNOWN"));
        m_place->setToolTip(m_contractRefusal);
        return;
    }
    const bool buy = m_buy->isChecked();
    m_place->setEnabled(true);
    m_place->setToolTip(QString());
    m_place->setText(buy ? tr_("PLACE BUY ORDER") : tr_("PLACE SELL ORDER"));
    m_place->setStyleSheet(ticketPlaceQss(buy));
}

void OrderEntryWindow::refreshRouteNotice() {
    if (!m_routeNotice)
        return;
    QString text = m_liveRoutingUnavailable ? m_routeReason : QString();
    if (text.isEmpty())
        text = m_contractRefusal;
    if (text.isEmpty() && !m_bracketSupported)
        text = m_bracketNote;
    if (text.isEmpty())
        text = m_paperRouteNote;
    m_routeNotice->setText(text);
    m_routeNotice->setVisible(!text.isEmpty());
}

void OrderEntryWindow::setLiveRoutingUnavailable(bool unavailable, const QString& reason) {
    if (unavailable == m_liveRoutingUnavailable && reason == m_routeReason)
        return;
    m_liveRoutingUnavailable = unavailable;
    m_routeReason = reason;
    refreshPlaceButtonStyle();
    refreshRouteNotice();
}

void OrderEntryWindow::setBracketSupport(bool supported, const QString& note) {
    if (supported == m_bracketSupported && note == m_bracketNote)
        return;
    m_bracketSupported = supported;
    m_bracketNote = note;
    for (QDoubleSpinBox* b : {m_tpBox, m_slBox}) {
        if (supported) {
            b->setEnabled(true);
            b->setToolTip(QString());
        } else {
            b->setValue(0);
            b->setEnabled(false);
            b->setToolTip(note);
        }
    }
    refreshRouteNotice();
}

void OrderEntryWindow::setPaperRouteNote(const QString& note) {
    if (note == m_paperRouteNote)
        return;
    m_paperRouteNote = note;
    refreshRouteNotice();
}

bool OrderEntryWindow::bracketFieldsEnabled() const { return m_tpBox->isEnabled() && m_slBox->isEnabled(); }

double OrderEntryWindow::medianClip(const QList<int>& clips) { return medianOfClips(clips); }

QByteArray OrderEntryWindow::buildOrderSpecJson() const {
    const int type = m_typeBox->currentIndex();
    QJsonObject o;
    o.insert(QStringLiteral("clientTimestampMs"),
             m_engine ? m_engine->wallClockMs() : double(QDateTime::currentMSecsSinceEpoch()));
    if (type == 1 || type == 3)
        o.insert(QStringLiteral("limitPrice"), m_limitBox->value());
    o.insert(QStringLiteral("orderType"), orderTypeWire());
    o.insert(QStringLiteral("quantity"), m_qtyBox->value());
    o.insert(QStringLiteral("side"), m_buy->isChecked() ? QStringLiteral("BUY") : QStringLiteral("SELL"));
    if (m_slBox->value() != 0)
        o.insert(QStringLiteral("stopLoss"), m_slBox->value());
    if (type == 2 || type == 3)
        o.insert(QStringLiteral("stopPrice"), m_stopBox->value());
    o.insert(QStringLiteral("symbol"), currentSymbol().toUpper());
    if (m_tpBox->value() != 0)
        o.insert(QStringLiteral("takeProfit"), m_tpBox->value());
    o.insert(QStringLiteral("timeInForce"), tifWire());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The first field the order uses whose text is no value it can take, said by name; the field
// gets the focus with its text selected. Empty when every field reads.
QString OrderEntryWindow::unreadableField() {
    const int type = m_typeBox->currentIndex();
    const auto shown = [](QAbstractSpinBox* box) { return box->text().trimmed(); };
    QAbstractSpinBox* bad = nullptr;
    QString why;
    if (!m_qtyBox->hasAcceptableInput()) {
        bad = m_qtyBox;
        why = QStringLiteral("Quantity \"%1\" is not a whole number from %2 to %3")
                  .arg(shown(m_qtyBox))
                  .arg(m_qtyBox->minimum())
                  .arg(m_qtyBox->maximum());
    } else {
        const struct {
            QDoubleSpinBox* box;
            bool used;
            const char* name;
        } prices[] = {{m_limitBox, type == 1 || type == 3, "Limit Price"},
                      {m_stopBox, type == 2 || type == 3, "Stop Price"},
                      {m_tpBox, m_tpBox->isEnabled(), "Take Profit"},
                      {m_slBox, m_slBox->isEnabled(), "Stop Loss"}};
        for (const auto& p : prices) {
            if (!p.used || p.box->hasAcceptableInput())
                continue;
            bad = p.box;
            why = QStringLiteral("%1 \"%2\" is not a price the ticket reads (a point before at most %3 decimals, "
                                 "%4 to %5)")
                      .arg(QLatin1String(p.name), shown(p.box))
                      .arg(p.box->decimals())
                      .arg(ticketPriceText(p.box->minimum(), p.box->minimum() < 0 ? 2 : 0),
                           ticketPriceText(p.box->maximum(), 2));
            break;
        }
        // A contract trades on its tick only: a broker refuses a price between two, and the
        // paper book would fill at a price no trade can print.
        const FuturesContract* contract = futuresContractFor(currentSymbol());
        const double tick = contract ? contract->tickSize : 0.0;
        for (const auto& p : prices) {
            if (bad || !(tick > 0) || !p.used || p.box->value() == 0)
                continue;
            const double steps = p.box->value() / tick;
            if (std::fabs(steps - std::round(steps)) <= 1e-6)
                continue;
            const int decimals = priceDecimalsForTick(tick);
            bad = p.box;
            why = QStringLiteral("%1 \"%2\" is not on the %3 tick of %4 (%5 or %6)")
                      .arg(QLatin1String(p.name), shown(p.box), ticketPriceText(tick, decimals),
                           currentSymbol().toUpper(), ticketPriceText(std::floor(steps) * tick, decimals),
                           ticketPriceText(std::ceil(steps) * tick, decimals));
        }
    }
    if (bad) {
        bad->setFocus();
        bad->selectAll();
    }
    return why;
}

// A price the order uses that lies on the side of the market where it does something else than
// the trader asked, said by name; empty when each is where its kind of order belongs.
// - A buy stop at or below the last trade (a sell stop at or above it) is reached already: it
//   goes at once as a market order, where a limit was meant. A venue refuses such a stop.
// - A take-profit on the loss side of the entry, or a stop-loss on its profit side, is reached
//   at the first print after the fill: the position is closed at once for the spread and fees.
// The entry is the order's limit, else its stop, else the last trade; without any, only the two
// exits are weighed against each other.
QString OrderEntryWindow::misplacedPrice() {
    const int type = m_typeBox->currentIndex();
    const bool buy = m_buy->isChecked();
    const int decimals = m_limitBox->decimals();
    const auto text = [decimals](double p) { return ticketPriceText(p, decimals); };
    QAbstractSpinBox* bad = nullptr;
    QString why;
    const double stop = type == 2 || type == 3 ? m_stopBox->value() : 0.0;
    // 0 is "not given" in every field and "no trade yet" for the market; any other value is a
    // price, below zero too where the market trades there.
    if (stop != 0 && m_marketPrice != 0 && (buy ? stop <= m_marketPrice : stop >= m_marketPrice)) {
        bad = m_stopBox;
        why = QStringLiteral("Stop Price %1 is at or %2 the last trade %3: a %4 stop there goes at once as a market "
                             "order (a %4 limit rests %2 the market)")
                  .arg(text(stop), buy ? QStringLiteral("below") : QStringLiteral("above"), text(m_marketPrice),
                       buy ? QStringLiteral("buy") : QStringLiteral("sell"));
    }
    const double limit = type == 1 || type == 3 ? m_limitBox->value() : 0.0;
    const double entry = limit != 0 ? limit : (stop != 0 ? stop : m_marketPrice);
    const double tp = m_tpBox->isEnabled() ? m_tpBox->value() : 0.0;
    const double sl = m_slBox->isEnabled() ? m_slBox->value() : 0.0;
    // Above the entry for a buy, below it for a sell.
    const auto profitSide = [buy](double p, double ref) { return buy ? p > ref : p < ref; };
    const auto lossSide = [buy](double p, double ref) { return buy ? p < ref : p > ref; };
    const QString sideWord = buy ? QStringLiteral("buy") : QStringLiteral("sell");
    if (!bad && tp != 0 && entry != 0 && !profitSide(tp, entry)) {
        bad = m_tpBox;
        why = QStringLiteral("Take Profit %1 is not %2 the %3's entry %4: it would close the position at once")
                  .arg(text(tp), buy ? QStringLiteral("above") : QStringLiteral("below"), sideWord, text(entry));
    } else if (!bad && sl != 0 && entry != 0 && !lossSide(sl, entry)) {
        bad = m_slBox;
        why = QStringLiteral("Stop Loss %1 is not %2 the %3's entry %4: it would close the position at once")
                  .arg(text(sl), buy ? QStringLiteral("below") : QStringLiteral("above"), sideWord, text(entry));
    } else if (!bad && tp != 0 && sl != 0 && entry == 0 && !profitSide(tp, sl)) {
        bad = m_tpBox;
        why = QStringLiteral("Take Profit %1 and Stop Loss %2 are the wrong way round for a %3")
                  .arg(text(tp), text(sl), sideWord);
    }
    if (bad) {
        bad->setFocus();
        bad->selectAll();
    }
    return why;
}

void OrderEntryWindow::onPlaceOrder() {
    const QString trimmed = currentSymbol();
    if (trimmed.isEmpty()) {
        log(QStringLiteral("[ERR] Symbol is required"));
        return;
    }
    if (!m_contractRefusal.isEmpty()) {
        log(QStringLiteral("[REFUSED] %1; not sent.").arg(m_contractRefusal));
        return;
    }
    if (const QString why = unreadableField(); !why.isEmpty()) {
        log(QStringLiteral("[ERR] %1; not sent.").arg(why));
        return;
    }
    if (const QString why = misplacedPrice(); !why.isEmpty()) {
        log(QStringLiteral("[ERR] %1; not sent.").arg(why));
        return;
    }
    const QByteArray spec = buildOrderSpecJson();
    ++m_submitSeq;
    const QString symbol = trimmed.toUpper();
    const int type = m_typeBox->currentIndex();
    const QString side = m_buy->isChecked() ? QStringLiteral("BUY") : QStringLiteral("SELL");
    const double limit = type == 1 || type == 3 ? m_limitBox->value() : 0.0;
    const double stop = type == 2 || type == 3 ? m_stopBox->value() : 0.0;
    const int qty = m_qtyBox->value();
    const int decimals = m_limitBox->decimals();

    const bool limitFar = farFromMarket(limit, m_marketPrice);
    if (limitFar || farFromMarket(stop, m_marketPrice)) {
        const double quoted = limitFar ? limit : stop;
        const QString pct =
            numtext::number(std::fabs(quoted - m_marketPrice) / std::fabs(m_marketPrice) * 100.0, 'f', 1);
        const QString text = tr_("%1 %2 at %3 is %4% away from the last trade (%5).\n\nSend it anyway?")
                                 .arg(tr_(side), symbol, ticketPriceText(quoted, decimals), pct,
                                      ticketPriceText(m_marketPrice, decimals));
        if (!ask(tr_("Price is far from the market"), text)) {
            log(QStringLiteral("[HELD] %1 %2 — %3 is %4% from the market; not sent.")
                    .arg(side, symbol, ticketPriceText(quoted, decimals), pct));
            return;
        }
    }

    TradeStore& journal = m_journal ? *m_journal : TradeStore::instance();
    const double median = medianClip(entryClipsFor(journal, trimmed));
    if (qty >= 1 && median > 0 && median * kTicketMedianMultiple <= qty) {
        const QString ratio = numtext::number(qty / median, 'f', 1);
        const QString med = numtext::number(median, 'f', median == std::floor(median) ? 0 : 1);
        const QString text = tr_("%1 %2 for %3 is %4x your median entry clip on this symbol (%5).\n\nSend it anyway?")
                                 .arg(tr_(side), symbol, QString::number(qty), ratio, med);
        if (!ask(tr_("Size is far from your normal clip"), text)) {
            log(QStringLiteral("[HELD] %1 %2 — qty %3 is %4x the median clip (%5); not sent.")
                    .arg(side, symbol, QString::number(qty), ratio, med));
            return;
        }
    }

    const QString orderType = orderTypeWire();
    m_submitRefusal.clear();
    emit orderSubmitted(symbol, side, qty, limit, stop, orderType, tifWire(), m_tpBox->value(), m_slBox->value());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    // The support desk reads this log to tell an order that went from one that did not: a
    // refused order gets no "WOULD SUBMIT" line and no wire preview, but its reason below it.
    if (const QString why = std::exchange(m_submitRefusal, QString()); !why.isEmpty()) {
        log(QStringLiteral("[%1] #%2 REFUSED, NOT SENT: %3").arg(stamp).arg(m_submitSeq).arg(QString::fromUtf8(spec)));
        log(QStringLiteral("    ") + why);
        m_log->moveCursor(QTextCursor::End);
        return;
    }
    log(QStringLiteral("[%1] #%2 WOULD SUBMIT: %3").arg(stamp).arg(m_submitSeq).arg(QString::fromUtf8(spec)));
    if (!m_paperRouteNote.isEmpty())
        log(QStringLiteral("    PAPER book: the broker logged the session out; nothing went to the broker."));

    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HH:mm:ss.zzz"));
    const QString clOrdId = QStringLiteral("quorvane-%1").arg(m_submitSeq, 6, 10, QLatin1Char('0'));
    const char ordType = char('1' + std::clamp(type, 0, 3));
    const QString tifText = tifWire();
    const char tif = tifText == QLatin1String("DAY")   ? '0'
                     : tifText == QLatin1String("GTC") ? '1'
                     : tifText == QLatin1String("IOC") ? '3'
                                                       : '4';
    if (!m_engine) {
        log(QStringLiteral("    FIX encode error: no engine"));
    } else {
        try {
            const QByteArray fix = m_engine->fixEncodeNewOrderSingle(
                QStringLiteral("QUORVANE"), QStringLiteral("BROKER"), std::uint64_t(m_submitSeq), now, clOrdId, symbol,
                side == QLatin1String("BUY") ? '1' : '2', std::uint64_t(qty), ordType, limit, stop, tif, now);
            QString shown = QString::fromLatin1(fix);
            shown.replace(QChar(1), QLatin1Char('|'));
            log(QStringLiteral("    FIX 4.4 (%1 bytes): %2").arg(fix.size()).arg(shown));
        } catch (const EngineError& e) {
            log(QStringLiteral("    FIX encode error: %1").arg(e.toString()));
        }
    }
    m_log->moveCursor(QTextCursor::End);
    m_edgeTimer->start();
}

void OrderEntryWindow::refuseSubmitted(const QString& why) {
    if (m_submitRefusal.isEmpty())
        m_submitRefusal = why.isEmpty() ? QStringLiteral("refused by the route") : why;
}

void OrderEntryWindow::applySizedQuantity(int quantity, const QString& source) {
    if (quantity < 1) {
        log(QStringLiteral("[SIZED] %1 sent 0 — not applied").arg(source));
        return;
    }
    const int max = m_qtyBox->maximum();
    const int applied = std::min(quantity, max);
    m_qtyBox->setValue(applied);
    m_qtyBox->setFocus();
    m_qtyBox->selectAll();
    if (applied < quantity)
        log(QStringLiteral("[SIZED] qty -> %1 (%2 sized %3; box caps at %4)")
                .arg(applied)
                .arg(source)
                .arg(quantity)
                .arg(max));
    else
        log(QStringLiteral("[SIZED] qty -> %1 (%2)").arg(applied).arg(source));
}

void OrderEntryWindow::applySizedQuantity(const QString& symbol, int quantity, const QString& source) {
    const QString sized = symbol.trimmed().toUpper();
    const QString shown = currentSymbol().toUpper();
    if (sized.isEmpty() || !sameInstrument(shown, sized)) {
        log(QStringLiteral("[SIZED] %1 sized %2 %3 for a %4 ticket — not applied")
                .arg(source)
                .arg(quantity)
                .arg(sized.isEmpty() ? QStringLiteral("(no symbol)") : sized, shown));
        return;
    }
    applySizedQuantity(quantity, source);
}

void OrderEntryWindow::onCancel() {
    m_symbolBox->setCurrentIndex(0);
    m_buy->setChecked(true);
    m_typeBox->setCurrentIndex(0);
    m_qtyBox->setValue(1);
    for (QDoubleSpinBox* b : {m_limitBox, m_stopBox, m_tpBox, m_slBox})
        b->setValue(0);
    m_tifBox->setCurrentIndex(0);
    log(QStringLiteral("[reset] form cleared"));
}

void OrderEntryWindow::refreshEdgeChip() {
    if (!m_edgeChip || !m_edgeDetail)
        return;
    const QString symbol = currentSymbol();
    if (symbol.isEmpty()) {
        m_edgeChip->clear();
        m_edgeDetail->clear();
        m_edgeChip->hide();
        m_edgeDetail->hide();
        m_edgeRefPrice = 0.0;
        m_edgeTracksMarket = false;
        return;
    }
    const int direction = m_sell->isChecked() ? -1 : 1;
    const int type = m_typeBox->currentIndex();
    double ref = m_marketPrice;
    if ((type == 1 || type == 3) && m_limitBox->value() != 0)
        ref = m_limitBox->value();
    else if ((type == 2 || type == 3) && m_stopBox->value() != 0)
        ref = m_stopBox->value();
    m_edgeRefPrice = ref;
    // No scored levels exist yet, so the measurement is never tied to the market price.
    m_edgeTracksMarket = false;
    showLocaleText(m_edgeChip, LocaleText([shown = symbol.toUpper(), longSide = direction > 0] {
                       return tr_("EDGE · %1 %2 · %3")
                           .arg(shown, longSide ? tr_("LONG") : tr_("SHORT"), tr_("ALL MY CLOSED FILLS"));
                   }));
    TradeStore& journal = m_journal ? *m_journal : TradeStore::instance();
    const TicketEdge e = ticketEdgeFor(journal, symbol, direction);
    QString detail;
    QColor colour = kTextDimmed;
    if (e.trades < 1) {
        detail = tr_("nothing closed on %1 %2 yet — no edge to show")
                     .arg(symbol.toUpper(), direction > 0 ? tr_("long") : tr_("short"));
    } else if (e.trades < kTicketEdgeMinTrades) {
        detail =
            tr_("not enough trades — n=%1; I don't quote an edge under %2").arg(e.trades).arg(kTicketEdgeMinTrades);
    } else {
        // Under a cent per trade reads as the zero it shows, muted: "-$0.00" in red would call a
        // wash a loss.
        const double expectancy = numtext::asShown(e.net / e.trades, 2);
        const QString sign = expectancy > 0 ? QStringLiteral("+") : (expectancy < 0 ? QStringLiteral("-") : QString());
        const int decided = e.wins + e.losses;
        const QString won =
            decided >= 1 ? tr_("%1% won").arg(numtext::number(e.wins * 100.0 / decided, 'f', 0)) : tr_("win rate —");
        const QString mix = e.live > 0 && e.paper == 0 ? tr_("live fills")
                            : e.live == 0              ? tr_("paper only")
                                                       : tr_("includes simulated (paper)");
        detail = tr_("%1 per trade · %2 · n=%3 · %4")
                     .arg(QStringLiteral("%1$%2").arg(sign, numtext::number(std::fabs(expectancy), 'f', 2)), won)
                     .arg(e.trades)
                     .arg(mix);
        colour = expectancy > 0 ? kLong : (expectancy < 0 ? kShort : kTextMuted);
    }
    m_edgeDetail->setText(detail);
    QPalette pal = m_edgeDetail->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_edgeDetail->setPalette(pal);
    m_edgeDetail->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    m_edgeChip->show();
    m_edgeDetail->show();
}

} // namespace quorvane
