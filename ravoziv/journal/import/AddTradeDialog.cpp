// See AddTradeDialog.h.
#include "journal/import/AddTradeDialog.h"

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "core/ShownWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace quorvane {

namespace {

// Builds the form for entering a trade by hand, previews its result while the user types, and
// books it in the trade store as one fill or two. Edits to the fields that matter for the figures
// run updatePreview, and a new symbol first refits the price fields to its tick and lowest price.
// onSubmit checks the fields again, records the stop and target, then books the fills inside one
// transaction. The dialog is accepted only after the booking succeeds; otherwise it stays open
// with a message.
const char kManual[] = "MANUAL";
// The upper limit of the price fields and, negated, the lower limit for symbols that can trade
// below zero.
constexpr double kMaxPrice = 100000000;

// Only the starting state: onSymbolChanged replaces the decimals, step and minimum once there is a
// symbol. Returns the box it was given so that calls can be nested.
FigureSpinBox* setUpPriceBox(FigureSpinBox* box) {
    box->setRange(0, kMaxPrice);
    box->setDecimals(2);
    box->setSingleStep(0.01);
    // valueChanged fires on each keystroke, so the preview follows the typing and does not wait
    // for the field to lose focus.
    box->setKeyboardTracking(true);
    return box;
}

FigureSpinBox* makePriceBox(QWidget* parent) { return setUpPriceBox(new FigureSpinBox(parent)); }

// A stop or target: 0 is "none" on either side of zero. A crude stop may sit below zero (-40.00
// under a long at -37.63), so for such a market the field's minimum is no longer its "none" and
// the zero itself reads and is typed as "none".
class LevelSpinBox : public FigureSpinBox {
public:
    using FigureSpinBox::FigureSpinBox;
    // Qt shows a special value text only at the minimum. With a minimum of 0 that already covers
    // the zero; with a negative minimum the word has to be produced here.
    QString textFromValue(double v) const override {
        return v == 0 && minimum() < 0 ? tr_("none") : FigureSpinBox::textFromValue(v);
    }
    // Only the whole word is accepted here; a part of it goes to the base class like other input.
    QValidator::State validate(QString& input, int& pos) const override {
        return minimum() < 0 && input == tr_("none") ? QValidator::Acceptable : FigureSpinBox::validate(input, pos);
    }
    // The inverse of textFromValue. Both must use the same translated word, or a field showing
    // "none" would not read back as 0.
    double valueFromText(const QString& text) const override {
        return minimum() < 0 && text == tr_("none") ? 0.0 : FigureSpinBox::valueFromText(text);
    }
};

FigureSpinBox* makeLevelBox(QWidget* parent) {
    FigureSpinBox* box = setUpPriceBox(new LevelSpinBox(parent));
    // Serves the field while its minimum is 0; onSymbolChanged clears it when the minimum goes
    // negative.
    box->setSpecialValueText(tr_("none"));
    return box;
}

QDateTimeEdit* makeTimeEdit(QWidget* parent) {
    auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return edit;
}

// Both values go in with one arg() call, so a "%1" inside the text is not taken for a placeholder.
QString span(const QColor& color, const QString& text) {
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), text);
}

} // namespace

AddTradeDialog::AddTradeDialog(QWidget* parent) : AddTradeDialog(TradeStore::instance(), parent) {}

// build() has to come first, since updatePreview reads the widgets it creates.
AddTradeDialog::AddTradeDialog(TradeStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    build();
    updatePreview();
}

double AddTradeDialog::tickStepFor(const QString& symbol) { return tickSizeForSymbol(symbol); }

// Finds the fewest decimals that write the step exactly, with at least 2 and with 7 when six are
// not enough. A step of 0.25 becomes whole at k = 2 and gives 2; 0.5 is whole at k = 1 but still
// gives 2; 0.03125 needs k = 5 and gives 5.
int AddTradeDialog::decimalsForStep(double step) {
    for (int k = 0; k <= 6; ++k) {
        const double scaled = step * std::pow(10.0, k);
        // The product is rarely exact in binary: 0.07 * 100 comes out slightly above 7. Without
        // the tolerance such a step would be given too many decimals.
        if (std::abs(scaled - std::round(scaled)) <= 1e-9)
            return std::max(2, k);
    }
    return 7;
}

void AddTradeDialog::build() {
    setWindowTitle(tr_("Add Trade"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("symbol"));
    symbol_->setPlaceholderText(tr_("ES / NQZ5 / AAPL"));
    symbol_->setMaxLength(12);
    form->addRow(tr_("SYMBOL"), symbol_);

    auto* sideRow = new QHBoxLayout;
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("direction"));
    // The order matters: updatePreview and onSubmit take index 0 as long and anything else as
    // short.
    addWordChoice(direction_, "LONG");
    addWordChoice(direction_, "SHORT");
    qty_ = new CountSpinBox(this);
    qty_->setObjectName(QStringLiteral("qty"));
    // The minimum of 1 keeps the quantity out of the zero case, which would make the risk zero and
    // R a division by zero.
    qty_->setRange(1, 1000000);
    qty_->setValue(1);
    sideRow->addWidget(direction_, 1);
    sideRow->addWidget(new QLabel(QStringLiteral("QTY"), this), 0);
    sideRow->addWidget(qty_, 1);
    form->addRow(tr_("SIDE"), sideRow);

    entryPx_ = makePriceBox(this);
    entryPx_->setObjectName(QStringLiteral("entryPrice"));
    form->addRow(tr_("ENTRY PRICE"), entryPx_);
    entryTime_ = makeTimeEdit(this);
    entryTime_->setObjectName(QStringLiteral("entryTime"));
    form->addRow(tr_("ENTRY TIME"), entryTime_);
    stillOpen_ = new QCheckBox(tr_("still open — no exit yet"), this);
    stillOpen_->setObjectName(QStringLiteral("stillOpen"));
    form->addRow(QString(), stillOpen_);
    exitPx_ = makePriceBox(this);
    exitPx_->setObjectName(QStringLiteral("exitPrice"));
    form->addRow(tr_("EXIT PRICE"), exitPx_);
    exitTime_ = makeTimeEdit(this);
    exitTime_->setObjectName(QStringLiteral("exitTime"));
    form->addRow(tr_("EXIT TIME"), exitTime_);
    fees_ = new FigureSpinBox(this);
    fees_->setObjectName(QStringLiteral("fees"));
    fees_->setPrefix(QStringLiteral("$ "));
    fees_->setDecimals(2);
    fees_->setRange(0, 1000000);
    form->addRow(tr_("FEES (TOTAL)"), fees_);
    stop_ = makeLevelBox(this);
    stop_->setObjectName(QStringLiteral("stop"));
    form->addRow(tr_("STOP (→ R)"), stop_);
    target_ = makeLevelBox(this);
    target_->setObjectName(QStringLiteral("target"));
    form->addRow(tr_("TARGET"), target_);
    // Clearing this field does not leave the account blank, as account() falls back to the same
    // label.
    account_ = new QLineEdit(QString::fromLatin1(kManual), this);
    account_->setObjectName(QStringLiteral("account"));
    account_->setMaxLength(16);
    form->addRow(tr_("ACCOUNT"), account_);
    layout->addLayout(form);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setWordWrap(true);
    preview_->setTextFormat(Qt::RichText);
    layout->addWidget(preview_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color:%1").arg(kShort.name()));
    // Stays hidden until showError, and updatePreview hides it again.
    error_->hide();
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(tr_("Add Trade"));
    layout->addWidget(buttons);

    // OK leads to onSubmit and not straight to accept(), so a failed check keeps the dialog and
    // its input. Connecting after the fields are filled also keeps the initial setValue calls from
    // running updatePreview on a half-built form.
    connect(buttons, &QDialogButtonBox::accepted, this, &AddTradeDialog::onSubmit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(symbol_, &QLineEdit::textChanged, this, &AddTradeDialog::onSymbolChanged);
    connect(stillOpen_, &QCheckBox::toggled, this, &AddTradeDialog::onStillOpenToggled);
    connect(direction_, &QComboBox::currentIndexChanged, this, &AddTradeDialog::updatePreview);
    connect(qty_, &QSpinBox::valueChanged, this, &AddTradeDialog::updatePreview);
    connect(account_, &QLineEdit::textChanged, this, &AddTradeDialog::updatePreview);
    // The two time fields are not connected because the preview reads neither of them.
    for (QDoubleSpinBox* box : std::initializer_list<QDoubleSpinBox*>{entryPx_, exitPx_, fees_, stop_, target_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &AddTradeDialog::updatePreview);
}

// Trimmed and in capitals, so the preview's lookup, the booking and the reserved-name check all
// see the same spelling.
QString AddTradeDialog::account() const {
    const QString a = account_->text().trimmed().toUpper();
    return a.isEmpty() ? QString::fromLatin1(kManual) : a;
}

QString AddTradeDialog::previewHtml() const { return preview_->text(); }
QString AddTradeDialog::errorText() const { return error_->text(); }
// Asks whether the label was hidden explicitly. isVisible() would also be false while the dialog
// itself is not on screen.
bool AddTradeDialog::errorShown() const { return !error_->isHidden(); }

void AddTradeDialog::onSymbolChanged() {
    const double step = tickStepFor(symbol_->text());
    const int decimals = decimalsForStep(step);
    // A price typed before the symbol is finished keeps its digits through the symbols on the
    // way ("6" before "6J" would round 0.0066455 to 0.01).
    // A future's fills, stops and targets can be below zero (CL traded at -37.63); a stop or
    // target at 0 stays the field's "none", shown at the minimum of a field that stops at zero.
    const double lowest = canTradeBelowZero(symbol_->text()) ? -kMaxPrice : 0.0;
    // With a negative minimum Qt would print "none" at -100000000 instead of at zero. The text is
    // therefore cleared, and LevelSpinBox prints the word at 0 itself.
    for (FigureSpinBox* box : {stop_, target_})
        box->setSpecialValueText(lowest < 0 ? QString() : tr_("none"));
    // Fees are left out: they are money, not a price, and keep two decimals and a minimum of 0.
    for (FigureSpinBox* box : {entryPx_, exitPx_, stop_, target_}) {
        box->fitKeepingFigure(decimals, lowest, box->maximum());
        box->setSingleStep(step);
    }
    // Needed even if no price changed, because the multiplier and the open-trade warning depend on
    // the symbol.
    updatePreview();
}

// The exit fields keep their values while disabled, so the preview and onSubmit test the checkbox
// rather than the price.
void AddTradeDialog::onStillOpenToggled(bool checked) {
    exitPx_->setEnabled(!checked);
    exitTime_->setEnabled(!checked);
    updatePreview();
}

void AddTradeDialog::updatePreview() {
    // An edit makes the last submit's message out of date.
    error_->hide();
    const QString symbol = symbol_->text().trimmed().toUpper();
    const double entry = entryPx_->value();
    if (symbol.isEmpty() || !isMarketPriceOf(entry, symbol)) {
        showLocaleText(preview_, LocaleText([a0 = kTextDimmed.name()] {
                           return tr_("<span style=\"color:%1\">enter a symbol and entry price…</span>").arg(a0);
                       }));
        return;
    }
    const double multiplier = contractMultiplier(symbol);
    // Turns a fall in price into a gain for a short.
    const int sign = direction_->currentIndex() == 0 ? 1 : -1;
    const int q = qty_->value();
    const double stop = stop_->value();
    const bool hasStop = isMarketPriceOf(stop, symbol);
    QStringList parts;
    parts << span(kTextMuted, QStringLiteral("%1 ×$%2/pt").arg(symbol, QString::number(multiplier, 'g', 10)));
    const bool open = stillOpen_->isChecked();
    const double exit = exitPx_->value();
    // Tested before the other cases so that none of them uses the multiplier. It replaces the
    // "$/pt" part already in the list, which would show a value that is not known.
    if (isUnpricedFuture(symbol)) {
        // No point value: a net or a risk here would be a guess.
        parts.last() = span(kTextMuted, tr_("%1 contract unknown — net and risk unknown").arg(symbol));
    } else if (!open && isMarketPriceOf(exit, symbol)) {
        // A net under a cent reads as the zero it shows, neither a gain's sign nor its colour.
        const double net = numtext::asShown(multiplier * (exit - entry) * sign * q - fees_->value(), 2);
        const QString money =
            hideTradeModeLabels() ? QStringLiteral("––") : numtext::dollars(numtext::signedFixed(net, 2));
        const QColor& c = net > 0 ? kLong : net < 0 ? kShort : kTextPrimary;
        parts << tr_("net %1").arg(span(c, money));
        // A stop at the entry price means zero risk, and the R figure below divides by the risk.
        if (hasStop && stop != entry) {
            // Continuing the example, a stop at 4999 risks 50 * 1 * 2 = 100, so a net of 195 reads
            // as 1.95R. Fees lower the net but are not part of the risk.
            const double risk = multiplier * std::abs(entry - stop) * q;
            parts << span(
                kTextMuted,
                numtext::figuresLeftToRight(
                    tr_("risk $%1 · %2R").arg(numtext::number(risk, 'f', 2), numtext::number(net / risk, 'f', 2))));
        }
    } else if (hasStop) {
        const double risk = multiplier * std::abs(entry - stop) * q;
        parts << span(kTextMuted, tr_("risk $%1 (R tracks live)").arg(numtext::number(risk, 'f', 2)));
    }
    TradeFilter filter;
    filter.symbol = symbol;
    filter.account = account();
    // Open trades have to be asked for, since the warning below is about exactly those.
    filter.includeOpen = true;
    const QList<RoundTripTrade> existing = store_.trades(filter);
    // Only the first trade returned is looked at; a close time of 0 or less means it has not been
    // closed.
    if (!existing.isEmpty() && existing.first().closeMs <= 0)
        parts << span(
            kAccent,
            tr_("⚠ an OPEN %1 trade exists on %2 — these fills merge into it").arg(symbol, filter.account));
    preview_->setText(parts.join(QStringLiteral(" &nbsp;·&nbsp; ")));
}

void AddTradeDialog::showError(const QString& text) {
    error_->setText(text);
    error_->show();
}

// Stops at the first failed check and shows that message alone. Nothing is written to the store
// until all checks have passed.
void AddTradeDialog::onSubmit() {
    const QString symbol = symbol_->text().trimmed().toUpper();
    const bool open = stillOpen_->isChecked();
    const QDateTime entryAt = entryTime_->dateTime();
    const QDateTime exitAt = exitTime_->dateTime();
    if (symbol.isEmpty())
        return showError(tr_("symbol is required"));
    // A future that trades below zero takes any price but the field's unset 0: "must be > 0"
    // told a crude trader a fill at -37.63 would be refused, which it is not.
    const bool belowZero = canTradeBelowZero(symbol);
    if (!isMarketPriceOf(entryPx_->value(), symbol))
        return showError(belowZero ? tr_("entry price is required") : tr_("entry price must be > 0"));
    if (!open && !isMarketPriceOf(exitPx_->value(), symbol))
        return showError(belowZero ? tr_("exit price is required (or tick \"still open\")")
                                   : tr_("exit price must be > 0 (or tick \"still open\")"));
    // Equal times pass, so a trade opened and closed at the same moment can be entered.
    if (!open && exitAt < entryAt)
        return showError(tr_("exit time is before entry time"));
    const QString acct = account();
    // account() returns capitals, so "import" typed in small letters is caught as well.
    if (acct == QLatin1String("IMPORT"))
        return showError(
            tr_("account IMPORT is reserved for the CSV importer — pick another label (e.g. MANUAL)"));

    const bool buy = direction_->currentIndex() == 0;
    const int q = qty_->value();
    const double stop = stop_->value();
    const double target = target_->value();
    // One usable level is enough; the other is passed on as it stands, 0 when unset. This runs
    // before the transaction is opened, which is why the failure path below clears the bracket
    // separately.
    if (isMarketPriceOf(stop, symbol) || isMarketPriceOf(target, symbol))
        store_.recordBracket(symbol, stop, target, acct, QString());
    // Both fills or neither: a closed trade booked as a lone entry would stand as an open
    // position the trader never had.
    JournalTransaction tx(store_.database());
    // The whole fee goes on the entry fill and the exit is booked with 0.0, so the total counts
    // once.
    bool booked = store_.recordFillAt(symbol, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), q,
                                      entryPx_->value(), fees_->value(), QString(), 0.0, acct,
                                      entryAt.toMSecsSinceEpoch(), QString(), QString(), 0, QString());
    // The exit takes the opposite side with the same quantity, and is not tried if the entry was
    // refused.
    if (booked && !open)
        booked =
            store_.recordFillAt(symbol, buy ? QStringLiteral("SELL") : QStringLiteral("BUY"), q, exitPx_->value(), 0.0,
                                QString(), 0.0, acct, exitAt.toMSecsSinceEpoch(), QString(), QString(), 0, QString());
    // The commit is attempted only when the fills were booked and the transaction is active; if it
    // is not active, the booked fills count as success. A refused fill or a failed commit leads to
    // the rollback.
    if (!booked || (tx.ok() && !tx.commit())) {
        tx.rollback();
        // Without this the stop and target of a trade that was never booked would stay pending for
        // this symbol and account.
        store_.clearPendingBracket(symbol, acct, QString());
        return showError(tr_("the journal could not book this trade — nothing was added"));
    }
    accept();
}

} // namespace quorvane
