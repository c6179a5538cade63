/*
 * Runs a modal dialog with one page per broker or market-data connection. The broker drop-down
 * picks the same row in two parallel stacks, status on the left and form on the right. The
 * constructor builds the pages, restores plain fields from QSettings, and then takes a digest of
 * each form that later tells whether a page has unsaved edits. Save checks the current page, puts
 * secrets in the OS keychain and other fields in QSettings or broker.json, then emits that page's
 * signal. The IBKR page differs: it stays open with connectPending_ set until reportConnectResult
 * brings the outcome.
 */
#include "trading/connections/ConnectionsWindow.h"

#include "core/FigureSpinBox.h"
#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/formstate.h"
#include "core/prompt.h"
#include "core/style.h"
#include "services/SharedNetworkAccess.h"
#include "trading/fix/FixSession.h"
#include "trading/sessions/BrokerJson.h"
#include "trading/sessions/IbkrSession.h"
#include "services/ReplyReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSettings>
#include <QSslError>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quorvane {

// The row order is a contract: the row number fills the venue drop-down, is stored in QSettings as
// the chosen venue and travels in cryptoConnectRequested. Inserting or reordering rows changes
// what a stored number means. The second string is the symbol list the form offers when the venue
// is picked, written in that venue's own notation. The size 21 is repeated in the row check of the
// venue handler.
const ConnectionsWindow::CryptoVenue ConnectionsWindow::kCryptoVenues[21] = {
    {"Binance", "BTCUSDT,ETHUSDT"},
    {"Bybit", "BTCUSDT,ETHUSDT"},
    {"OKX", "BTC-USDT-SWAP"},
    {"Kraken", "BTC/USD,ETH/USD"},
    {"Hyperliquid", "BTC,ETH"},
    {"Deribit", "BTC-PERPETUAL"},
    {"Bitget", "BTCUSDT,ETHUSDT"},
    {"Crypto.com", "BTCUSD-PERP"},
    {"Bitstamp", "btcusd,ethusd"},
    {"Gemini", "BTCUSD,ETHUSD"},
    {"Coinbase", "BTC-USD,ETH-USD"},
    {"Kraken Futures", "PF_XBTUSD,PF_ETHUSD"},
    {"dYdX", "BTC-USD,ETH-USD"},
    {"Bitfinex", "tBTCF0:USTF0"},
    {"Gate", "BTC_USDT,ETH_USDT"},
    {"MEXC", "BTC_USDT,ETH_USDT"},
    {"KuCoin", "XBTUSDTM,ETHUSDTM"},
    {"HTX", "BTC-USDT,ETH-USDT"},
    {"Backpack", "BTC_USDC_PERP,ETH_USDC_PERP"},
    {"WOO X", "PERP_BTC_USDT,PERP_ETH_USDT"},
    {"BitMEX", "XBTUSDT,ETHUSDT"},
};

namespace {

constexpr char kMuted[] = "#a0a5aa";
constexpr char kFont[] = "font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;";
// Used when no gateway address was stored; an address saved on the IBKR page replaces it, and
// probeGateway appends "/tickle" to whichever is in the field.
constexpr char kDefaultGateway[] = "https://127.0.0.1:5000/v1/api";
// These three host names are display text for the check boxes and the OANDA notes. The connect
// signals carry the demo, practice or paper flag rather than a host, so editing a name here
// changes words and not the endpoint.
constexpr char kIronbeamDemoHost[] = "demo.ironbeamapi.com";
constexpr char kOandaPracticeHost[] = "api-fxpractice.oanda.com";
constexpr char kAlpacaPaperHost[] = "paper-api.alpaca.markets";
// Shown on the FIX and Rithmic password fields, whose secret sits in the config copy held by this
// window. The longer wording below belongs to the pages whose secrets are separate keychain
// entries and are tracked by marks.
constexpr char kStoredPlaceholder[] = "stored in keychain";
constexpr char kKeptPlaceholder[] = "stored in keychain — leave blank to keep it";
// One mark per entry a Save put in the keychain ("brokerConnections/keychain/<entry>": its name,
// never the secret): the pages read them as they open, without waiting on the keychain itself.
constexpr char kOwnPlaceholder[] = "ownPlaceholder";

// The entry "oanda-token", for example, is marked under "brokerConnections/keychain/oanda-token".
QString cwKeptKey(const QString& entry) { return QStringLiteral("brokerConnections/keychain/") + entry; }

// A missing mark reads as an invalid QVariant and so as false: an entry no Save has marked counts
// as not kept.
bool cwKept(const QString& entry) { return QSettings().value(cwKeptKey(entry)).toBool(); }

// Unmarking removes the key instead of writing false, so the settings hold marks just for entries
// believed to be in the keychain. storeSecret, typedOrKept and onForget go through here to keep
// mark and keychain in step.
void cwMarkKept(const QString& entry, bool kept) {
    QSettings s;
    if (kept)
        s.setValue(cwKeptKey(entry), true);
    else
        s.remove(cwKeptKey(entry));
}

// The field's placeholder says a secret is kept under the entry, or shows its own words again.
void cwOfferKept(QLineEdit* field, const QString& entry) {
    // A null field is skipped, so a page that did not build one of its secret fields does no harm
    // here.
    if (!field)
        return;
    // The field's own words are saved on the first call only. Later calls would otherwise find the
    // "stored in keychain" text in the placeholder and save that as the original, and the real
    // hint could not come back after a Forget.
    if (!field->property(kOwnPlaceholder).isValid())
        field->setProperty(kOwnPlaceholder, field->placeholderText());
    // Runs again whenever the entry name changes, for example from "alpaca-paper-api-key" to
    // "alpaca-api-key" when Paper is unticked, so the hint follows the account type now chosen.
    field->setPlaceholderText(cwKept(entry) ? QString::fromUtf8(kKeptPlaceholder)
                                            : field->property(kOwnPlaceholder).toString());
}

// Builds the settings key of a plain field: cwKey("ibkr", "symbol") gives
// "brokerConnections/ibkr/symbol". Loading and saving both go through it, so a changed kind or
// field name must change in both places or the stored value is no longer found.
QString cwKey(const char* kind, const char* field) {
    return QStringLiteral("brokerConnections/%1/%2").arg(QLatin1String(kind), QLatin1String(field));
}

// Like the field helpers below, it returns a widget without a parent. The layout it is added to
// gives it one, so a result that is not put in a layout would have no owner.
QLabel* cwNote(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:10px;").arg(QLatin1String(kMuted)));
    return l;
}

QLineEdit* cwEdit(const QString& text = {}, const QString& placeholder = {}, bool masked = false) {
    auto* e = new QLineEdit(text);
    e->setPlaceholderText(placeholder);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The range is set here, before the caller sets a value, so QSpinBox clamps what comes from a
// config: a stored circuit window of 5 shows as 10, the lower bound. A null unit leaves the suffix
// off, as for a port.
QSpinBox* cwSpin(int lo, int hi, const char* unit) {
    auto* s = new CountSpinBox;
    s->setRange(lo, hi);
    if (unit)
        s->setSuffix(QLatin1Char(' ') + tr_(unit));
    return s;
}

// Takes minutes since midnight, 0 to 1439: 1020 becomes 17:00. 1440 would ask QTime for hour 24,
// which is invalid, so callers cap a stored end of day at 1439 first.
QTimeEdit* cwTime(int minutes) {
    auto* t = new QTimeEdit(QTime(minutes / 60, minutes % 60));
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

// The reverse of cwTime: 16:30 gives 990. The largest result is 1439, which is why the Sunday
// close needs its own step to mean midnight.
int cwMinutes(const QTimeEdit* t) { return t->time().hour() * 60 + t->time().minute(); }

// Ties one "Show" box to the secret fields it reveals. The box is also the connection's context
// object, so the handler goes away with it.
void cwBindShow(QCheckBox* box, std::initializer_list<QLineEdit*> fields) {
    // Copied into a QList because the handler runs long after this call, when the array behind the
    // initializer_list no longer exists.
    const QList<QLineEdit*> list(fields);
    // Showing a secret changes nothing that a Save would keep.
    box->setProperty(formstate::kNotAValue, true);
    QObject::connect(box, &QCheckBox::toggled, box, [list](bool on) {
        for (QLineEdit* f : list)
            if (f)
                f->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
}

// Shared by both fail overloads so a failure has one colour whether its text is fixed or built
// from a LocaleText.
void paintResultError(QLabel* label) {
    if (label)
        label->setStyleSheet(QStringLiteral("color:%1;").arg(kShort.name()));
}

// A FIX password may leave this machine only inside TLS; the session refuses to send it
// otherwise, so the window refuses to save that combination instead of failing silently later.
bool cwLoopbackHost(const QString& host) {
    // Normalised first, so " LocalHost " typed with blanks and capitals still matches.
    const QString h = host.trimmed().toLower();
    // QHostAddress parses addresses and does not resolve names, so this one name has to be matched
    // by hand. Any other name counts as off this machine, even one that resolves to loopback.
    if (h == QLatin1String("localhost"))
        return true;
    QHostAddress a;
    return a.setAddress(h) && a.isLoopback();
}

// A FIX host is a name or an address and nothing else: the session hands it to the resolver as
// it is, so a pasted "tcp://fix.broker.com:9876" or "fix.broker.com/fix" would be saved and then
// fail at every reconnect with a host that is not found.
bool cwBareHost(const QString& host) {
    // Addresses are accepted before the character test because an IPv6 address such as "::1"
    // contains colons, which that test refuses.
    if (QHostAddress().setAddress(host))
        return true;
    static const QString kNotInAName = QStringLiteral(":/\\@?#[] \t");
    // Catches what a strict host parse alone might be handed as a whole URL: "fix.broker.com:9876"
    // stops at the colon, "fix.broker.com/fix" at the slash. Blanks and tabs are refused too.
    if (std::any_of(host.cbegin(), host.cend(), [](QChar c) { return kNotInAName.contains(c); }))
        return false;
    // What is left is judged by QUrl's own strict host rules. The empty check is needed as well,
    // since an empty host would otherwise leave nothing to object to.
    QUrl url;
    url.setHost(host, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// The form's label of the first FIX setting of the form with a control character in it
// (English, shown through tr_), empty when there is none. The broker account and the clearing
// date have no field here: the refusal of the file names the file to correct them in, and
// refusing the Save for them would keep the trader from saving what the form does edit.
QString cwFixFieldWithControlCharacter(const FixSessionConfig& config) {
    return FixSessionConfig::formLabelOf(config.fieldWithControlCharacter());
}

// An IBKR account id is letters and digits ("U1234567", "DU123456"); it travels inside the
// gateway's "+"-separated depth command, so a pasted line break, blank or "+" would send the
// gateway another command than the one meant.
bool cwIbkrAccountId(const QString& id) {
    // The explicit empty test matters because all_of is true for an empty string. The ranges are
    // plain ASCII on purpose of the rule above: QChar's letter test would also let letters of
    // other scripts through.
    return !id.isEmpty() && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
}

// The gateway signs in through its own browser login; a name or password written into its
// address would be kept in the settings with the address and shown in the network's messages.
bool cwUrlHoldsLogin(const QString& url) {
    const QUrl u(url, QUrl::TolerantMode);
    return u.isValid() && (!u.userName().isEmpty() || !u.password().isEmpty());
}

// A page's name as its entry in the broker drop-down shows it now.
QString cwBrokerName(int page) {
    // The index is not checked: page must be a valid page number, which holds for currentPage once
    // the drop-down is filled and for the loops up to PageCount.
    const char* english = ConnectionsWindow::kBrokerNames[page];
    return LocaleText::fromEnglish(english).text();
}

} // namespace

// The two configs are the window's own copies, edited by the FIX and Rithmic forms and handed out
// again by the saved signals. Either session pointer may be null; the status cards then show
// OFFLINE. The order of the body matters: widgets first, stored values next, then live
// connections, and the unsaved-edit baseline last.
ConnectionsWindow::ConnectionsWindow(RithmicSessionConfig rithmic, FixSessionConfig fix, FixSession* fixSession,
                                     IbkrSession* ibkr, QWidget* parent)
    : QDialog(parent), rithmic_(std::move(rithmic)), fix_(std::move(fix)), fixSession_(fixSession), ibkr_(ibkr) {
    setWindowTitle(tr_("BROKER CONNECTIONS"));
    setObjectName(QStringLiteral("connectionsWindow"));
    setMinimumSize(820, 580);
    setModal(true);
    setStyleSheet(style::dialogStyle());
    buildLayout();
    // Must follow buildLayout, since it writes into the fields that call creates.
    restoreFormDefaults();
    // Runs after the stored boxes and venue are back, because the keychain entry names depend on
    // them: Testnet unticked names "bybit-api-key", ticked "bybit-testnet-api-key".
    showKeptSecrets();
    // Each of these boxes switches its page to another set of keychain entries, so the
    // placeholders have to be worked out again on every toggle. They are connected after the
    // restore, which would otherwise trigger a refresh for each restored box.
    for (QCheckBox* box : {oandaPractice_, alpacaPaper_, tradeTestnet_})
        connect(box, &QCheckBox::toggled, this, &ConnectionsWindow::showKeptSecrets);
    connect(tradeVenue_, &QComboBox::currentIndexChanged, this, &ConnectionsWindow::showKeptSecrets);
    // The IBKR card is polled once a second because nothing here subscribes to that session's
    // changes. The timer is a child of the window and stops with it.
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &ConnectionsWindow::refreshIbkrStatusCard);
    timer->start();
    refreshIbkrStatusCard();
    // The present state is shown before connecting, as stateChanged reports later changes only.
    // With this window as context the connection ends when the window is destroyed, even if the
    // session lives on.
    if (fixSession_ && fixLed_) {
        showFixState(static_cast<int>(fixSession_->state()));
        connect(fixSession_, &FixSession::stateChanged, this,
                [this](FixSession::State s) { showFixState(static_cast<int>(s)); });
    }
    // The baseline is taken last, after defaults, stored values and placeholders are in place.
    // Taken earlier, the restore itself would look like an edit and Cancel would ask about pages
    // the trader never touched.
    for (int page = 0; page < PageCount; ++page)
        markSaved(page);
}

ConnectionsWindow::~ConnectionsWindow() = default;

// Builds both stacks in one loop so that row i of each belongs to page i. onBrokerChanged relies
// on this when it sets the same index on both, and every later lookup by page number does too.
void ConnectionsWindow::buildLayout() {
    const QString pageStyle =
        QStringLiteral("background:%1;border:1px solid %2;").arg(QStringLiteral("#0a0a0c"), QStringLiteral("#1a1a1e"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(style::makeFormLabel(QStringLiteral("Broker")));
    brokerCombo_ = new QComboBox;
    brokerCombo_->setObjectName(QStringLiteral("brokerCombo"));
    // Entries are added in page order, so the drop-down's current index is the page number.
    // currentPage returns it unchanged.
    for (const char* name : kBrokerNames)
        addWordChoice(brokerCombo_, name);
    brokerCombo_->setMaximumWidth(260);
    top->addWidget(brokerCombo_);
    top->addStretch();
    root->addLayout(top);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(10);
    statusStack_ = new QStackedWidget;
    statusStack_->setObjectName(QStringLiteral("statusStack"));
    statusStack_->setMinimumWidth(200);
    statusStack_->setMaximumWidth(220);
    settingsStack_ = new QStackedWidget;
    settingsStack_->setObjectName(QStringLiteral("settingsStack"));

    // One row per page, indexed by page number, so its order has to match the page constants. The
    // rows with null notes are the pages whose status card is built elsewhere: IBKR, FIX and
    // Rithmic have live panels, and OANDA's text is put together in the loop.
    static const struct {
        Capability cap;
        const char* notesTitle;
        const char* notes;
    } kPages[PageCount] = {
        {Capability::MarketData, nullptr, nullptr},
        {Capability::MarketData, "Ironbeam",
         "Free CME/GLOBEX Level-2 depth from your own Ironbeam account (futures). Credentials authenticate only — "
         "never stored."},
        {Capability::MarketData, "Crypto Market Data",
         "Free public Level-2 depth — no account or API key required (this is market DATA, not your account). Pick "
         "a venue + symbols; it streams 24/7 into the DOM. For account trading use 'Crypto (Account Trading)' "
         "below."},
        {Capability::Execution, "Crypto Account Trading",
         "Connect your OWN exchange account (Bybit / OKX / Binance / Kraken / Deribit) to monitor balance + "
         "positions in Quorvane. Live order execution is coming — for now a READ-scope API key is enough; NEVER "
         "enable Withdraw. The secret is stored in your OS keychain, signed on-device, and never touches Quorvane "
         "servers."},
        {Capability::Execution, "MetaTrader",
         "Stream quotes + L2 DOM + trade from your OWN MetaTrader 5 terminal (BYOD). Install the QuorvaneBridge EA, "
         "allowlist 127.0.0.1, paste the token below. Your broker login stays in MetaTrader — nothing reaches "
         "Quorvane. (MT4: quotes + trade only — no DOM.)"},
        {Capability::Execution, "OANDA", nullptr},
        {Capability::Execution, "Alpaca",
         "Trade your OWN Alpaca US stocks + options account (API key + secret). The trading API has no "
         "funds-movement surface, so read+trade-never-withdraw holds by construction. Keys are stored in your OS "
         "keychain. Paper account by default."},
        {Capability::Execution, nullptr, nullptr},
        {Capability::Execution, nullptr, nullptr},
        {Capability::MarketData, "Tastytrade",
         "Live options chains — strikes, greeks + implied volatility — from your OWN Tastytrade account (BYOD). Sign "
         "in with your Tastytrade login; your password is stored in your OS keychain and only ever sent to "
         "Tastytrade. Requires an options market-data subscription on your account."},
    };
    for (int i = 0; i < PageCount; ++i) {
        auto* card = new QWidget;
        // Scoped to the card itself: a bare sheet would draw the border round every label in it.
        card->setObjectName(QStringLiteral("statusCard%1").arg(i));
        card->setStyleSheet(QStringLiteral("QWidget#statusCard%1{%2}").arg(i).arg(pageStyle));
        auto* cl = new QVBoxLayout(card);
        cl->setSpacing(6);
        // The OANDA branch builds its note at run time so that the practice host is named in one
        // place: the first dot-separated part of "api-fxpractice.oanda.com" gives
        // "api-fxpractice".
        if (i == Ibkr)
            buildIbkrStatusPanel(cl);
        else if (i == Fix)
            buildFixStatusPanel(cl);
        else if (i == Rithmic)
            buildStatusPanel(cl);
        else if (i == Oanda)
            buildNotesStatusPanel(
                cl, QStringLiteral("OANDA"),
                QStringLiteral(
                    "Trade your OWN OANDA forex account with a Personal Access Token (READ + TRADE — OANDA has "
                    "no withdraw endpoint). The token is stored in your OS keychain + only ever sent to "
                    "OANDA. Practice account (") +
                    QString::fromLatin1(kOandaPracticeHost).section(QLatin1Char('.'), 0, 0) +
                    QStringLiteral(") by default."));
        else
            buildNotesStatusPanel(cl, QString::fromUtf8(kPages[i].notesTitle), QString::fromUtf8(kPages[i].notes));
        cl->addStretch();
        statusStack_->addWidget(card);

        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("settingsPage%1").arg(i));
        page->setStyleSheet(QStringLiteral("QWidget#settingsPage%1{%2}").arg(i).arg(pageStyle));
        auto* pl = new QVBoxLayout(page);
        pl->setSpacing(4);
        pl->setContentsMargins(8, 4, 8, 4);
        auto* badgeRow = new QHBoxLayout;
        badgeRow->setContentsMargins(0, 0, 0, 4);
        // The capability chooses the badge's words and colour and nothing else; it does not enable
        // or disable the page.
        const bool market = kPages[i].cap == Capability::MarketData;
        auto* badge = new QLabel(market ? QStringLiteral("MARKET DATA") : QStringLiteral("EXECUTION — COMING SOON"));
        badge->setObjectName(QStringLiteral("capabilityBadge"));
        badge->setStyleSheet(
            QStringLiteral("color:%1;border:1px solid %1;background:%2;%3font-size:9px;font-weight:bold;"
                           "letter-spacing:0.12em;padding:2px 8px;")
                .arg(QLatin1String(market ? "#a0a5aa" : "#f59e0b"), QStringLiteral("#14141a"), QLatin1String(kFont)));
        badgeRow->addWidget(badge);
        badgeRow->addStretch();
        pl->addLayout(badgeRow);
        // Each page builds its own editor, and each builder fills the member pointers that
        // restoring, saving and testing use later. A new page needs a case here as well as in
        // those switches.
        switch (i) {
        case Ibkr:
            buildIbkrEditorPanel(pl);
            break;
        case Ironbeam:
            buildIronbeamEditorPanel(pl);
            break;
        case CryptoMarketData:
            buildCryptoMarketDataEditorPanel(pl);
            break;
        case CryptoTrade:
            buildBybitTradeEditorPanel(pl);
            break;
        case MetaTrader:
            buildMtEditorPanel(pl);
            break;
        case Oanda:
            buildOandaEditorPanel(pl);
            break;
        case Alpaca:
            buildAlpacaEditorPanel(pl);
            break;
        case Fix:
            buildFixEditorPanel(pl);
            break;
        case Rithmic:
            buildRithmicEditorPanel(pl);
            break;
        case Tastytrade:
            buildTastytradeEditorPanel(pl);
            break;
        default:
            break;
        }
        pl->addStretch();
        // The stack holds the scroll area, not the page inside it. settingsStack_->widget(i)
        // therefore returns the scroll area, and locking, dimming and the form digest all act on
        // the page through it.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        settingsStack_->addWidget(scroll);
    }
    middle->addWidget(statusStack_);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // Sits above the form and starts hidden; applyPageLock fills in its text and shows it while
    // the locked page is selected.
    noticeStrip_ = new QWidget;
    noticeStrip_->setObjectName(QStringLiteral("noticeStrip"));
    noticeStrip_->setStyleSheet(QStringLiteral("background:#1a1206;border:1px solid #ff6b35;"));
    auto* nl = new QHBoxLayout(noticeStrip_);
    nl->setContentsMargins(10, 7, 10, 7);
    nl->setSpacing(10);
    noticeLabel_ = new QLabel;
    noticeLabel_->setWordWrap(true);
    noticeLabel_->setStyleSheet(QStringLiteral("color:#ff6b35;border:none;"));
    nl->addWidget(noticeLabel_);
    noticeStrip_->hide();
    column->addWidget(noticeStrip_);
    column->addWidget(settingsStack_, 1);
    buildActionButtons(column);
    middle->addLayout(column, 1);
    root->addLayout(middle, 1);

    // Connected after all pages, the result line and the buttons exist, because onBrokerChanged
    // uses them without building anything.
    connect(brokerCombo_, &QComboBox::currentIndexChanged, this, &ConnectionsWindow::onBrokerChanged);
    brokerCombo_->setCurrentIndex(0);
    // The combo already stands at row 0 once its first entry is added, so setting 0 again emits no
    // change signal. The lock and the button row are therefore set up by hand for the first page.
    applyPageLock(0);
    updateActionButtonsForPage(0);
}

// Builds one button row shared by all pages. What the buttons say, and whether they show or can be
// pressed, is decided later by updateActionButtonsForPage and applyPageLock.
void ConnectionsWindow::buildActionButtons(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    testButton_ = style::makeBracketButton("Test", false);
    testButton_->setObjectName(QStringLiteral("testButton"));
    testButton_->setToolTip(QStringLiteral("Validate credentials. Does not save changes to broker.json."));
    connect(testButton_, &QPushButton::clicked, this, &ConnectionsWindow::onTestConnection);
    disconnectButton_ = style::makeBracketButton("Disconnect", false);
    disconnectButton_->setObjectName(QStringLiteral("disconnectButton"));
    disconnectButton_->setToolTip(QStringLiteral("Stop the live data session for this connection."));
    disconnectButton_->hide();
    // The message is shown as soon as the request has been emitted, without waiting for a reply.
    // The card is refreshed at once so it does not lag until the next one-second tick.
    connect(disconnectButton_, &QPushButton::clicked, this, [this] {
        emit ibkrDisconnectRequested();
        setResult(tr_("Disconnected."), kLong.name());
        refreshIbkrStatusCard();
    });
    forgetButton_ = style::makeBracketButton("Forget", false);
    forgetButton_->setObjectName(QStringLiteral("forgetButton"));
    forgetButton_->setToolTip(
        QStringLiteral("Remove this connection's saved credentials from this computer's OS keychain."));
    forgetButton_->hide();
    connect(forgetButton_, &QPushButton::clicked, this, &ConnectionsWindow::onForget);
    resultLabel_ = new QLabel;
    resultLabel_->setObjectName(QStringLiteral("resultLine"));
    resultLabel_->setWordWrap(true);
    resultLabel_->setStyleSheet(QStringLiteral("color:%1;%2font-size:10px;letter-spacing:0.05em;")
                                    .arg(QLatin1String(kMuted), QLatin1String(kFont)));
    cancelButton_ = style::makeBracketButton("Cancel", false);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // Goes through the overridden reject, so Cancel first gives up a running IBKR connect or asks
    // about unsaved edits.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    primaryButton_ = style::makeBracketButton("Save && Reconnect", true);
    primaryButton_->setObjectName(QStringLiteral("primaryButton"));
    // Makes this the button that Enter presses in the dialog.
    primaryButton_->setDefault(true);
    connect(primaryButton_, &QPushButton::clicked, this, &ConnectionsWindow::onSave);
    row->addWidget(testButton_);
    row->addWidget(disconnectButton_);
    row->addWidget(forgetButton_);
    row->addWidget(resultLabel_, 1);
    row->addWidget(cancelButton_);
    row->addWidget(primaryButton_);
    column->addLayout(row);
}

// Creates the LED, the value and the detail line that refreshIbkrStatusCard fills; until this has
// run, that method returns without doing anything.
void ConnectionsWindow::buildIbkrStatusPanel(QVBoxLayout* l) {
    l->setContentsMargins(8, 6, 8, 6);
    l->addWidget(style::makeSectionHeader(tr_("Session Status")));
    l->addWidget(style::makeStatusRow(QStringLiteral("IBKR"), &ibkrLed_, &ibkrValue_));
    ibkrValue_->setObjectName(QStringLiteral("ibkrValue"));
    ibkrDetail_ = new QLabel;
    ibkrDetail_->setObjectName(QStringLiteral("ibkrDetail"));
    ibkrDetail_->setWordWrap(true);
    ibkrDetail_->setStyleSheet(
        QStringLiteral("color:%1;%2font-size:9px;").arg(QLatin1String(kMuted), QLatin1String(kFont)));
    l->addWidget(ibkrDetail_);
    l->addSpacing(10);
    l->addWidget(style::makeSectionHeader(tr_("Notes")));
    l->addWidget(
        cwNote(QStringLiteral("Your OWN account via the local Client Portal gateway (BYOD). Start the gateway + "
                              "log in first; deep L2 needs a Level-2 data subscription. Credentials stay on your "
                              "machine — nothing is sent to Quorvane.")));
}

// For pages with no live session state in this window: just the name in capitals and a fixed note.
void ConnectionsWindow::buildNotesStatusPanel(QVBoxLayout* l, const QString& title, const QString& notes) {
    l->setContentsMargins(8, 6, 8, 6);
    l->addWidget(style::makeSectionHeader(tr_("Session Status")));
    l->addWidget(style::makeFormLabel(title.toUpper()));
    l->addSpacing(10);
    l->addWidget(style::makeSectionHeader(tr_("Notes")));
    l->addWidget(cwNote(notes));
}

// Besides the state row it holds a hidden line for the broker's logout text, which showFixState
// reveals when there is one.
void ConnectionsWindow::buildFixStatusPanel(QVBoxLayout* l) {
    l->setContentsMargins(8, 6, 8, 6);
    l->addWidget(style::makeSectionHeader(tr_("Session Status")));
    l->addWidget(style::makeStatusRow(QStringLiteral("FIX"), &fixLed_, &fixValue_));
    fixValue_->setObjectName(QStringLiteral("fixValue"));
    fixLogoutNote_ = new QLabel;
    fixLogoutNote_->setObjectName(QStringLiteral("fixLogoutText"));
    fixLogoutNote_->setWordWrap(true);
    // Selectable so the trader can copy the broker's words, for instance into a message to its
    // support desk.
    fixLogoutNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fixLogoutNote_->setStyleSheet(
        QStringLiteral("color:%1;%2font-size:10px;").arg(kWarning.name(), QLatin1String(kFont)));
    fixLogoutNote_->hide();
    l->addWidget(fixLogoutNote_);
    l->addSpacing(12);
    l->addWidget(style::makeSectionHeader(tr_("Notes")));
    fixSecretNote_ = cwNote(QString());
    fixSecretNote_->setObjectName(QStringLiteral("fixSecretNote"));
    l->addWidget(fixSecretNote_);
    // The label is created empty and filled here, so the same method writes its first text and the
    // text after each Save.
    refreshFixSecretNote();
}

// Captures where the password is at the moment of the call, so it must be called again whenever
// that changes; onSave does so after writing the FIX config. The keychain answer wins over an
// empty password: a config may know the keychain holds one without having it in memory.
void ConnectionsWindow::refreshFixSecretNote() {
    if (!fixSecretNote_)
        return;
    // Where the password is, as it is: the card never says the keychain holds one it does not.
    showLocaleText(fixSecretNote_, LocaleText([inKeychain = fix_.passwordInKeychain, none = fix_.password.isEmpty()] {
                       const QString where =
                           inKeychain ? tr_("the password lives in your OS keychain.")
                           : none     ? tr_("no password is stored.")
                                      : tr_("the password is kept for this session only — the OS keychain did not "
                                                "take it.");
                       return tr_("Single FIX 4.4 session. Sequence numbers persist across reconnects on disk. "
                                  "Settings live in broker.json; %1")
                           .arg(where);
                   }));
}

void ConnectionsWindow::buildStatusPanel(QVBoxLayout* l) {
    l->setContentsMargins(8, 6, 8, 6);
    l->addWidget(style::makeSectionHeader(tr_("Plant Status")));
    // Display names, in the same row order as the names setPlantStatus accepts: "Account" here is
    // "Pnl" there, and "Market" is "Ticker". The two lists have to be kept in step by position.
    static const char* const kPlants[] = {"Order", "Account", "Market", "History"};
    for (int i = 0; i < 4; ++i) {
        l->addWidget(style::makeStatusRow(QLatin1String(kPlants[i]), &plantLeds_[i], &plantValues_[i]));
        plantValues_[i]->setObjectName(QStringLiteral("plant%1").arg(QLatin1String(kPlants[i])));
    }
    l->addSpacing(12);
    l->addWidget(style::makeSectionHeader(tr_("Notes")));
    auto* n =
        new QLabel(QStringLiteral("Each plant maintains its own connection + recovery state. Use the Broker menu to "
                                  "reconnect individual plants.\n\nSettings live in broker.json; the password "
                                  "lives in your OS keychain."));
    n->setWordWrap(true);
    n->setStyleSheet(QStringLiteral("color:%1;%2font-size:10px;letter-spacing:0.02em;")
                         .arg(QLatin1String(kMuted), QLatin1String(kFont)));
    l->addWidget(n);
}

// This page loads its stored values while it is being built, so restoreFormDefaults has no lines
// for it.
void ConnectionsWindow::buildIbkrEditorPanel(QVBoxLayout* l) {
    QSettings s;
    // A stored blank counts as a stored value here. A trader who cleared the exchange for a
    // futures contract gets a blank field back, not NASDAQ; the fallback is for a key that was
    // never written.
    const auto saved = [&s](const char* field, const QString& fallback) {
        const QString key = cwKey("ibkr", field);
        return s.contains(key) ? s.value(key).toString() : fallback;
    };
    l->addWidget(style::makeSectionHeader(tr_("Account")));
    ibkrAccount_ = cwEdit(saved("accountId", {}), tr_("U1234567 (live) / DU123456 (paper)"));
    ibkrAccount_->setObjectName(QStringLiteral("ibkrAccount"));
    l->addWidget(style::makeFormRow(tr_("Account ID"), ibkrAccount_));
    ibkrAccountTag_ = new QLabel;
    ibkrAccountTag_->setObjectName(QStringLiteral("ibkrAccountTag"));
    ibkrAccountTag_->setStyleSheet(QStringLiteral("color:%1;%2font-size:9px;letter-spacing:0.08em;")
                                       .arg(QLatin1String(kMuted), QLatin1String(kFont)));
    l->addWidget(ibkrAccountTag_);
    ibkrGateway_ = cwEdit(saved("gatewayUrl", QLatin1String(kDefaultGateway)));
    ibkrGateway_->setObjectName(QStringLiteral("ibkrGateway"));
    l->addWidget(style::makeFormRow(tr_("Gateway URL"), ibkrGateway_));
    l->addWidget(style::makeSectionHeader(tr_("Contract")));
    ibkrSymbol_ = cwEdit(saved("symbol", QStringLiteral("AAPL")));
    ibkrSymbol_->setObjectName(QStringLiteral("ibkrSymbol"));
    l->addWidget(style::makeFormRow(tr_("Symbol"), ibkrSymbol_));
    // Blank is allowed: onSave then sends 0 as the contract id.
    ibkrConid_ = cwEdit(saved("conid", {}), QStringLiteral("optional — blank auto-resolves a listed stock"));
    ibkrConid_->setObjectName(QStringLiteral("ibkrConid"));
    l->addWidget(style::makeFormRow(tr_("Conid"), ibkrConid_));
    ibkrExchange_ = cwEdit(saved("exchange", QStringLiteral("NASDAQ")),
                           QStringLiteral("NASDAQ for deep equity book — leave blank for futures"));
    ibkrExchange_->setObjectName(QStringLiteral("ibkrExchange"));
    ibkrExchange_->setToolTip(
        QStringLiteral("Equities need a real venue (e.g. NASDAQ for the deep book). Futures: leave "
                       "BLANK for aggregated depth — a venue here is the most common first-run "
                       "misconfig."));
    l->addWidget(style::makeFormRow(tr_("Exchange"), ibkrExchange_));
    l->addWidget(style::makeSectionHeader(tr_("Notes")));
    l->addWidget(
        cwNote(QStringLiteral("Run the Client Portal gateway locally and log in first — the gateway holds your "
                              "credentials, nothing is entered or stored here. Deep L2 needs a Level-2 data "
                              "subscription (e.g. NASDAQ TotalView). Press Connect to stream this contract into "
                              "the DOM.")));
    // textChanged also fires when the text is set from code, so the tag keeps up with any change
    // to the field.
    connect(ibkrAccount_, &QLineEdit::textChanged, this, &ConnectionsWindow::updateAccountTag);
    // The field was filled before the connection was made, so the first tag has to be set by hand.
    updateAccountTag();
}

// Reads the account type from the id's prefix as the trader types. It is a visual hint only; what
// the id may contain is checked in onSave.
void ConnectionsWindow::updateAccountTag() {
    if (!ibkrAccountTag_ || !ibkrAccount_)
        return;
    // Upper-cased for the comparison only, so "du123456" is tagged as paper while the field keeps
    // what was typed.
    const QString id = ibkrAccount_->text().trimmed().toUpper();
    const QString base = QStringLiteral("%1font-size:9px;letter-spacing:0.08em;").arg(QLatin1String(kFont));
    // "DU" is tested before the single "U", giving paper ids their own branch. "U1234567" goes to
    // the live branch, while a lone "U" or any other start clears the tag.
    if (id.startsWith(QLatin1String("DU"))) {
        ibkrAccountTag_->setText(tr_("PAPER ACCOUNT"));
        ibkrAccountTag_->setStyleSheet(QStringLiteral("color:#8a8a92;") + base);
    } else if (id.startsWith(QLatin1Char('U')) && id.size() >= 2) {
        ibkrAccountTag_->setText(tr_("LIVE ACCOUNT"));
        ibkrAccountTag_->setStyleSheet(QStringLiteral("color:#ff6b35;") + base + QStringLiteral("font-weight:bold;"));
    } else {
        ibkrAccountTag_->setText(QString());
    }
}

// The symbols and the demo box start with usable defaults that restoreFormDefaults may replace.
// Password and API key start empty, and an empty one at Save means the stored entry is left as it
// is.
void ConnectionsWindow::buildIronbeamEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Credentials")));
    ironUser_ = cwEdit({}, QStringLiteral("Ironbeam username"));
    ironUser_->setObjectName(QStringLiteral("ironUser"));
    l->addWidget(style::makeFormRow(tr_("Username"), ironUser_));
    ironPassword_ = cwEdit({}, {}, true);
    ironPassword_->setObjectName(QStringLiteral("ironPassword"));
    l->addWidget(style::makeFormRow(tr_("Password"), ironPassword_));
    ironApiKey_ = cwEdit({}, {}, true);
    ironApiKey_->setObjectName(QStringLiteral("ironApiKey"));
    l->addWidget(style::makeFormRow(tr_("API Key"), ironApiKey_));
    l->addWidget(style::makeSectionHeader(tr_("Connection")));
    ironDemo_ = new QCheckBox(QStringLiteral("Demo account (%1)").arg(QLatin1String(kIronbeamDemoHost)));
    ironDemo_->setObjectName(QStringLiteral("ironDemo"));
    ironDemo_->setChecked(true);
    l->addWidget(ironDemo_);
    l->addWidget(style::makeSectionHeader(tr_("Subscriptions")));
    ironSymbols_ = cwEdit(QStringLiteral("XCME:ES.Z25"), tr_("e.g. XCME:ES.Z25,XCME:NQ.Z25 (max 10)"));
    ironSymbols_->setObjectName(QStringLiteral("ironSymbols"));
    l->addWidget(style::makeFormRow(tr_("Symbols"), ironSymbols_));
}

// Public data, so there is no secret on this page: a venue and its symbols are all that is saved
// and sent.
void ConnectionsWindow::buildCryptoMarketDataEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Exchange")));
    cryptoVenue_ = new QComboBox;
    cryptoVenue_->setObjectName(QStringLiteral("cryptoVenue"));
    // Filled straight from kCryptoVenues, so the combo row is also the table row.
    for (const CryptoVenue& v : kCryptoVenues)
        cryptoVenue_->addItem(QString::fromUtf8(v.name));
    l->addWidget(style::makeFormRow(tr_("Venue"), cryptoVenue_));
    l->addWidget(style::makeSectionHeader(tr_("Subscriptions")));
    cryptoSymbols_ = cwEdit(QStringLiteral("BTCUSDT,ETHUSDT"));
    cryptoSymbols_->setObjectName(QStringLiteral("cryptoSymbols"));
    l->addWidget(style::makeFormRow(tr_("Symbols"), cryptoSymbols_));
    l->addWidget(
        cwNote(QStringLiteral("Free public Level-2 depth — no account or API key required. This is market DATA "
                              "streamed into the DOM, not your account. For account trading, use 'Crypto "
                              "(Account Trading)'. Streams 24/7.")));
    // Picking a venue overwrites the symbols field with that venue's defaults, since a symbol in
    // one venue's notation means little to another. The bounds test covers row -1, which QComboBox
    // reports when nothing is selected.
    connect(cryptoVenue_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0 && row < 21)
            cryptoSymbols_->setText(QString::fromUtf8(kCryptoVenues[row].symbols));
    });
}

// Despite the name it serves five venues. The venue and the Testnet box together name the keychain
// entries, so switching either one moves the page to another set of credentials.
void ConnectionsWindow::buildBybitTradeEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Exchange")));
    tradeVenue_ = new QComboBox;
    tradeVenue_->setObjectName(QStringLiteral("tradeVenue"));
    // Lower-cased, these words become the start of the keychain entry names, and their row is what
    // QSettings stores. Renaming one hides the credentials saved under the old name, and
    // reordering them changes what a stored row means. They are added as they stand, untranslated,
    // for that reason.
    tradeVenue_->addItems({QStringLiteral("Bybit"), QStringLiteral("OKX"), QStringLiteral("Binance"),
                           QStringLiteral("Kraken"), QStringLiteral("Deribit")});
    l->addWidget(style::makeFormRow(tr_("Venue"), tradeVenue_));
    l->addWidget(style::makeSectionHeader(tr_("API Credentials")));
    tradeApiKey_ = cwEdit({}, QStringLiteral("API key"));
    tradeApiKey_->setObjectName(QStringLiteral("tradeApiKey"));
    l->addWidget(style::makeFormRow(tr_("API Key"), tradeApiKey_));
    tradeSecret_ = cwEdit({}, QStringLiteral("API secret (stored in your OS keychain)"), true);
    tradeSecret_->setObjectName(QStringLiteral("tradeSecret"));
    l->addWidget(style::makeFormRow(tr_("API Secret"), tradeSecret_));
    tradePassphrase_ = cwEdit({}, QStringLiteral("OKX only — leave blank for others"), true);
    tradePassphrase_->setObjectName(QStringLiteral("tradePassphrase"));
    l->addWidget(style::makeFormRow(tr_("Passphrase"), tradePassphrase_));
    tradeShow_ = new QCheckBox(QStringLiteral("Show secret"));
    tradeShow_->setObjectName(QStringLiteral("tradeShow"));
    // One box reveals both secrets together; the API key above is shown in plain text anyway.
    cwBindShow(tradeShow_, {tradeSecret_, tradePassphrase_});
    l->addWidget(tradeShow_);
    l->addWidget(style::makeSectionHeader(tr_("Trading")));
    tradeTestnet_ = new QCheckBox(QStringLiteral("Testnet / demo (where the venue offers one)"));
    tradeTestnet_->setObjectName(QStringLiteral("tradeTestnet"));
    tradeTestnet_->setChecked(true);
    l->addWidget(tradeTestnet_);
    tradeSymbols_ = cwEdit(QStringLiteral("BTCUSDT"));
    tradeSymbols_->setObjectName(QStringLiteral("tradeSymbols"));
    l->addWidget(style::makeFormRow(tr_("Symbols"), tradeSymbols_));
    auto* warn =
        new QLabel(QStringLiteral("Today this monitors balance + positions — live order execution is coming. A "
                                  "READ-scope key is enough for now; NEVER enable Withdraw. Your secret (and OKX "
                                  "passphrase) are signed on-device and stored in the OS keychain; they never "
                                  "touch Quorvane servers."));
    warn->setWordWrap(true);
    warn->setStyleSheet(QStringLiteral("color:#f59e0b;font-size:10px;"));
    l->addWidget(warn);
}

QString ConnectionsWindow::generateBridgeToken() {
    // 128 bits from the operating system's secure source: the token is the only thing that
    // stands between the loopback bridge and any other local process.
    const quint64 hi = QRandomGenerator::system()->generate64();
    const quint64 lo = QRandomGenerator::system()->generate64();
    // Each half is padded to 16 hex digits with zeros, so the token is 32 characters long whatever
    // the numbers are. Without the padding a small half would shorten it: 255 has to come out as
    // 00000000000000ff.
    return QStringLiteral("%1%2").arg(hi, 16, 16, QLatin1Char('0')).arg(lo, 16, 16, QLatin1Char('0'));
}

// The token field can be filled by Generate, by pasting, or from the keychain in
// restoreFormDefaults. Whichever it is, the field's text is what Save stores and sends.
void ConnectionsWindow::buildMtEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Bridge")));
    mtPort_ = cwEdit(QStringLiteral("9070"));
    mtPort_->setObjectName(QStringLiteral("mtPort"));
    l->addWidget(style::makeFormRow(tr_("Listen Port"), mtPort_));
    mtToken_ = cwEdit({}, QStringLiteral("click Generate, then paste into the EA"), true);
    mtToken_->setObjectName(QStringLiteral("mtToken"));
    l->addWidget(style::makeFormRow(tr_("Token"), mtToken_));
    auto* buttons = new QHBoxLayout;
    auto* gen = style::makeBracketButton("Generate", false);
    gen->setObjectName(QStringLiteral("mtGenerate"));
    // Replaces the field only. Nothing is stored until Save, so the terminal must be given the new
    // token after that, or the two sides will differ.
    connect(gen, &QPushButton::clicked, this, [this] { mtToken_->setText(generateBridgeToken()); });
    auto* copy = style::makeBracketButton("Copy", false);
    copy->setObjectName(QStringLiteral("mtCopy"));
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(mtToken_->text()); });
    buttons->addWidget(gen);
    buttons->addWidget(copy);
    buttons->addStretch();
    l->addLayout(buttons);
    mtSymbols_ = cwEdit(QStringLiteral("EURUSD"));
    mtSymbols_->setObjectName(QStringLiteral("mtSymbols"));
    l->addWidget(style::makeFormRow(tr_("Symbols"), mtSymbols_));
    l->addWidget(style::makeSectionHeader(tr_("Install the EA")));
    l->addWidget(cwNote(QStringLiteral(
        "1. Copy QuorvaneBridge.mq5 into your terminal's MQL5/Experts folder and compile (or use the bundled .ex5).\n"
        "2. Tools → Options → Expert Advisors: allow algorithmic trading + add 127.0.0.1 to the allowed-URL list. "
        "Leave "
        "'Allow DLL imports' UNCHECKED.\n"
        "3. Generate a token, press Save & Reconnect (the desktop starts listening), then drag the EA onto a chart and "
        "paste the same token + port.")));
    auto* eaPath = style::makeBracketButton("Copy bundled EA path", false);
    eaPath->setObjectName(QStringLiteral("mtCopyEaPath"));
    // The path is captured by value because the message may build its text again later, after this
    // handler has returned.
    connect(eaPath, &QPushButton::clicked, this, [this] {
        const QString path = appResourceDir() + QStringLiteral("/QuorvaneBridge.mq5");
        QApplication::clipboard()->setText(path);
        setResult(LocaleText([path] { return tr_("EA path copied: %1").arg(path); }), QStringLiteral("#22c55e"));
    });
    l->addWidget(eaPath);
}

// The Practice box decides which keychain entry the token belongs to, so a practice and a live
// token can be kept side by side.
void ConnectionsWindow::buildOandaEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Account")));
    oandaToken_ = cwEdit({}, QStringLiteral("Personal Access Token (stored in your OS keychain)"), true);
    oandaToken_->setObjectName(QStringLiteral("oandaToken"));
    l->addWidget(style::makeFormRow(tr_("Token"), oandaToken_));
    oandaAccount_ = cwEdit({}, tr_("e.g. 001-001-1234567-001 — blank auto-resolves"));
    oandaAccount_->setObjectName(QStringLiteral("oandaAccount"));
    l->addWidget(style::makeFormRow(tr_("Account ID"), oandaAccount_));
    l->addWidget(style::makeSectionHeader(tr_("Trading")));
    oandaPractice_ = new QCheckBox(QStringLiteral("Practice (%1)").arg(QLatin1String(kOandaPracticeHost)));
    oandaPractice_->setObjectName(QStringLiteral("oandaPractice"));
    // Starts ticked, so a computer with nothing saved for this page begins on the practice
    // account.
    oandaPractice_->setChecked(true);
    l->addWidget(oandaPractice_);
    oandaSymbols_ = cwEdit(QStringLiteral("EUR_USD"));
    oandaSymbols_->setObjectName(QStringLiteral("oandaSymbols"));
    l->addWidget(style::makeFormRow(tr_("Instruments"), oandaSymbols_));
    l->addWidget(
        cwNote(QStringLiteral("Generate a Personal Access Token in your OANDA account (Manage API Access). Read + "
                              "trade only — OANDA's v20 API has no withdrawal endpoint. Your token is stored in "
                              "the OS keychain and only ever sent to OANDA.")));
}

// As on the OANDA page, the Paper box selects the entry names, and paper and live keys are kept
// apart.
void ConnectionsWindow::buildAlpacaEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("API Credentials")));
    alpacaKey_ = cwEdit({}, QStringLiteral("API Key ID"));
    alpacaKey_->setObjectName(QStringLiteral("alpacaKey"));
    l->addWidget(style::makeFormRow(tr_("API Key"), alpacaKey_));
    alpacaSecret_ = cwEdit({}, QStringLiteral("API Secret (stored in your OS keychain)"), true);
    alpacaSecret_->setObjectName(QStringLiteral("alpacaSecret"));
    l->addWidget(style::makeFormRow(tr_("API Secret"), alpacaSecret_));
    alpacaShow_ = new QCheckBox(QStringLiteral("Show secret"));
    cwBindShow(alpacaShow_, {alpacaSecret_});
    l->addWidget(alpacaShow_);
    l->addWidget(style::makeSectionHeader(tr_("Trading")));
    alpacaPaper_ = new QCheckBox(QStringLiteral("Paper (%1)").arg(QLatin1String(kAlpacaPaperHost)));
    alpacaPaper_->setObjectName(QStringLiteral("alpacaPaper"));
    alpacaPaper_->setChecked(true);
    l->addWidget(alpacaPaper_);
    alpacaSymbols_ = cwEdit(QStringLiteral("AAPL,MSFT"));
    alpacaSymbols_->setObjectName(QStringLiteral("alpacaSymbols"));
    l->addWidget(style::makeFormRow(tr_("Symbols"), alpacaSymbols_));
    l->addWidget(
        cwNote(QStringLiteral("Generate API keys in your Alpaca dashboard (paper or live). The trading API has no "
                              "withdrawal/transfer surface. Your secret is stored in the OS keychain and only "
                              "ever sent to Alpaca.")));
}

// The login is stored in QSettings and shown again on the next opening, while the password appears
// only as a placeholder saying that it is kept.
void ConnectionsWindow::buildTastytradeEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Tastytrade Sign-in")));
    ttLogin_ = cwEdit({}, QStringLiteral("Tastytrade username / email"));
    ttLogin_->setObjectName(QStringLiteral("ttLogin"));
    l->addWidget(style::makeFormRow(tr_("Login"), ttLogin_));
    ttPassword_ = cwEdit({}, QStringLiteral("Password (stored in your OS keychain)"), true);
    ttPassword_->setObjectName(QStringLiteral("ttPassword"));
    l->addWidget(style::makeFormRow(tr_("Password"), ttPassword_));
    ttShow_ = new QCheckBox(QStringLiteral("Show password"));
    cwBindShow(ttShow_, {ttPassword_});
    l->addWidget(ttShow_);
    l->addWidget(style::makeSectionHeader(tr_("Options Chain")));
    ttSymbol_ = cwEdit(QStringLiteral("SPY"), tr_("e.g. SPY, AAPL, /ES"));
    ttSymbol_->setObjectName(QStringLiteral("ttSymbol"));
    l->addWidget(style::makeFormRow(tr_("Symbol"), ttSymbol_));
    l->addWidget(
        cwNote(QStringLiteral("Streams the ATM options chain (bid/ask, greeks, IV) into the Options Chain panel via "
                              "Tastytrade's market-data feed. Your password is stored in the OS keychain and only "
                              "ever sent to Tastytrade. Live data requires an options market-data subscription "
                              "on your account.")));
}

// Unlike the other pages this one is filled from fix_, the config handed to the constructor, and
// Save writes it back to broker.json instead of QSettings.
void ConnectionsWindow::buildFixEditorPanel(QVBoxLayout* l) {
    l->addWidget(style::makeSectionHeader(tr_("Connection")));
    fixHost_ = cwEdit(fix_.host);
    fixHost_->setObjectName(QStringLiteral("fixHost"));
    l->addWidget(style::makeFormRow(tr_("Host"), fixHost_));
    // The range 1 to 65535 is what lets pullFixFormIntoConfig narrow the value to 16 bits without
    // losing anything. A stored port of 0 shows as 1.
    fixPort_ = cwSpin(1, 65535, nullptr);
    fixPort_->setObjectName(QStringLiteral("fixPort"));
    fixPort_->setValue(fix_.port);
    l->addWidget(style::makeFormRow(tr_("Port"), fixPort_));
    fixSender_ = cwEdit(QString::fromUtf8(fix_.senderCompId));
    fixSender_->setObjectName(QStringLiteral("fixSender"));
    l->addWidget(style::makeFormRow(tr_("Sender Comp ID"), fixSender_));
    fixTarget_ = cwEdit(QString::fromUtf8(fix_.targetCompId));
    fixTarget_->setObjectName(QStringLiteral("fixTarget"));
    l->addWidget(style::makeFormRow(tr_("Target Comp ID"), fixTarget_));
    fixHeartbeat_ = cwSpin(1, 300, "seconds");
    fixHeartbeat_->setValue(fix_.heartBtIntSecs);
    l->addWidget(style::makeFormRow(tr_("Heartbeat"), fixHeartbeat_));
    fixTls_ = new QCheckBox(QStringLiteral("Use TLS"));
    fixTls_->setObjectName(QStringLiteral("fixTls"));
    fixTls_->setChecked(fix_.useTls);
    l->addWidget(fixTls_);
    l->addWidget(style::makeSectionHeader(tr_("Credentials")));
    fixUser_ = cwEdit(fix_.username);
    fixUser_->setObjectName(QStringLiteral("fixUser"));
    l->addWidget(style::makeFormRow(tr_("Username"), fixUser_));
    // A stored password is never shown back: the field starts empty and the copy keeps the
    // secret unless the trader types a new one.
    fixPassword_ = cwEdit(
        {}, fix_.password.isEmpty() && !fix_.passwordInKeychain ? QString() : QLatin1String(kStoredPlaceholder), true);
    fixPassword_->setObjectName(QStringLiteral("fixPassword"));
    // textEdited fires for the trader's typing and not for text set from code, so the flag means
    // the trader touched the field. Without it, an empty field could not be told apart from one
    // left alone, and a Save would wipe the stored password.
    connect(fixPassword_, &QLineEdit::textEdited, this, [this](const QString& text) {
        fixPasswordEdited_ = true;
        // Typed into and emptied again, the field would show "stored in keychain" once more
        // while Save now removes that password: it says what Save will do instead.
        const bool stored = fix_.passwordInKeychain || !fix_.password.isEmpty();
        fixPassword_->setPlaceholderText(text.isEmpty() && stored ? QStringLiteral("none — Save removes the stored password")
                                         : stored                 ? QLatin1String(kStoredPlaceholder)
                                                                  : QString());
    });
    l->addWidget(style::makeFormRow(tr_("Password"), fixPassword_));
    fixShow_ = new QCheckBox(QStringLiteral("Show password"));
    cwBindShow(fixShow_, {fixPassword_});
    l->addWidget(fixShow_);
    l->addWidget(style::makeSectionHeader(tr_("Recovery Tunables")));
    fixInitialBackoff_ = cwSpin(1, 60, "seconds");
    fixInitialBackoff_->setValue(fix_.reconnectInitialBackoffSecs);
    l->addWidget(style::makeFormRow(tr_("Initial Backoff"), fixInitialBackoff_));
    fixMaxBackoff_ = cwSpin(1, 600, "seconds");
    fixMaxBackoff_->setValue(fix_.reconnectMaxBackoffSecs);
    l->addWidget(style::makeFormRow(tr_("Max Backoff"), fixMaxBackoff_));
    fixCircuitFailures_ = cwSpin(1, 100, "attempts");
    fixCircuitFailures_->setValue(fix_.circuitFailures);
    l->addWidget(style::makeFormRow(tr_("Circuit Failures"), fixCircuitFailures_));
    fixCircuitWindow_ = cwSpin(10, 3600, "seconds");
    fixCircuitWindow_->setObjectName(QStringLiteral("fixCircuitWindow"));
    fixCircuitWindow_->setValue(fix_.circuitWindowSecs);
    l->addWidget(style::makeFormRow(tr_("Circuit Window"), fixCircuitWindow_));
}

// Filled from rithmic_ and read back by pullFormIntoConfig; the two must cover the same fields, or
// a Save would drop an edit.
void ConnectionsWindow::buildRithmicEditorPanel(QVBoxLayout* l) {
    const RithmicSessionConfig& c = rithmic_;
    // Identity
    l->addWidget(style::makeSectionHeader(tr_("Identity")));
    rSystem_ = new QComboBox;
    // Editable, so a system name from a config that is not in the list can still be shown and a
    // new one typed.
    rSystem_->setEditable(true);
    rSystem_->addItems({QStringLiteral("Rithmic Test"), QStringLiteral("Rithmic Paper Trading"),
                        QStringLiteral("Rithmic 01"), QStringLiteral("Rithmic 04")});
    rSystem_->setCurrentText(c.systemName);
    l->addWidget(style::makeFormRow(tr_("System Name"), rSystem_));
    rAppName_ = cwEdit(c.appName);
    l->addWidget(style::makeFormRow(tr_("App Name"), rAppName_));
    rAppVersion_ = cwEdit(c.appVersion);
    l->addWidget(style::makeFormRow(tr_("App Version"), rAppVersion_));
    // Credentials
    l->addWidget(style::makeSectionHeader(tr_("Credentials")));
    rUser_ = cwEdit(c.user, QStringLiteral("Username from broker onboarding email"));
    l->addWidget(style::makeFormRow(tr_("Username"), rUser_));
    rPassword_ = cwEdit({},
                        c.password.isEmpty() ? QStringLiteral("Password from broker onboarding email")
                                             : QLatin1String(kStoredPlaceholder),
                        true);
    // As on the FIX page, this flag lets the field start empty while the stored password stays in
    // place until the trader types.
    connect(rPassword_, &QLineEdit::textEdited, this, [this] { rPasswordEdited_ = true; });
    l->addWidget(style::makeFormRow(tr_("Password"), rPassword_));
    rShow_ = new QCheckBox(QStringLiteral("Show password"));
    cwBindShow(rShow_, {rPassword_});
    l->addWidget(style::makeFormRow(QString(), rShow_));
    // Plant URLs
    l->addWidget(style::makeSectionHeader(tr_("Plant URLs")));
    rOrderUrl_ = cwEdit(c.orderUrl, tr_("wss://order-plant.example.invalid:443"));
    l->addWidget(style::makeFormRow(tr_("Order"), rOrderUrl_));
    rPnlUrl_ = cwEdit(c.pnlUrl, QStringLiteral("Optional — account/positions feed"));
    l->addWidget(style::makeFormRow(tr_("Account"), rPnlUrl_));
    rTickerUrl_ = cwEdit(c.tickerUrl, QStringLiteral("Optional — real-time quotes"));
    l->addWidget(style::makeFormRow(tr_("Market"), rTickerUrl_));
    rHistoryUrl_ = cwEdit(c.historyUrl, QStringLiteral("Optional — historical bars"));
    l->addWidget(style::makeFormRow(tr_("History"), rHistoryUrl_));
    rRepositoryUrl_ = cwEdit(c.repositoryUrl, QStringLiteral("Optional — instrument metadata"));
    l->addWidget(style::makeFormRow(tr_("Reference"), rRepositoryUrl_));
    // Account routing
    l->addWidget(style::makeSectionHeader(tr_("Account Routing")));
    rAccountId_ = cwEdit(c.accountId, QStringLiteral("Account ID from broker onboarding"));
    l->addWidget(style::makeFormRow(tr_("Account ID"), rAccountId_));
    rFcmId_ = cwEdit(c.fcmId, QStringLiteral("Clearing firm code (FCM ID)"));
    l->addWidget(style::makeFormRow(tr_("FCM ID"), rFcmId_));
    rIbId_ = cwEdit(c.ibId, QStringLiteral("Introducing broker code (IB ID)"));
    l->addWidget(style::makeFormRow(tr_("IB ID"), rIbId_));
    rTradeRoute_ = cwEdit(c.tradeRoute, QStringLiteral("Optional — leave blank for default route"));
    l->addWidget(style::makeFormRow(tr_("Trade Route"), rTradeRoute_));
    rExchange_ = new QComboBox;
    rExchange_->setEditable(true);
    rExchange_->addItems({QStringLiteral("CME"), QStringLiteral("ICE"), QStringLiteral("NYMEX"),
                          QStringLiteral("COMEX"), QStringLiteral("CBOT"), QStringLiteral("EUREX")});
    rExchange_->setCurrentText(c.defaultExchange);
    l->addWidget(style::makeFormRow(tr_("Default Exchange"), rExchange_));
    // Session schedule
    l->addWidget(style::makeSectionHeader(tr_("Session Schedule (off-hours gate)")));
    rGate_ = new QCheckBox(QStringLiteral("Enable off-hours reconnect gate"));
    // The schedule is optional in the config and the box mirrors whether there is one; unticking
    // it makes the next pull remove the schedule.
    rGate_->setChecked(c.sessionSchedule.has_value());
    l->addWidget(rGate_);
    // With no schedule stored, the default timezone of a fresh RithmicSessionSchedule is offered,
    // so that ticking the gate starts from a filled field.
    rTimezone_ = cwEdit(c.sessionSchedule ? c.sessionSchedule->timezone : RithmicSessionSchedule().timezone);
    l->addWidget(style::makeFormRow(tr_("Timezone"), rTimezone_));
    // Minutes since midnight offered when there is no schedule: Sunday 17:00 to 23:59 and Friday
    // 00:00 to 16:00.
    int sunOpen = 17 * 60, sunClose = 23 * 60 + 59, friOpen = 0, friClose = 16 * 60;
    if (c.sessionSchedule) {
        // Index 0 is Sunday and 5 is Friday, the two days with editors of their own.
        const auto& d = c.sessionSchedule->days;
        if (d[0].isOpen) {
            sunOpen = d[0].open;
            // A stored close of 1440 means midnight at the end of the day, which a time editor
            // cannot show. It appears as 23:59, and pullFormIntoConfig turns that back into 1440.
            sunClose = std::min(d[0].close, 23 * 60 + 59);
        }
        if (d[5].isOpen) {
            friOpen = std::min(d[5].open, 23 * 60 + 59);
            // No editor value says 24:00; 23:59 is the nearest, and a Friday close is kept as shown.
            friClose = std::min(d[5].close, 23 * 60 + 59);
        }
    }
    rSunOpen_ = cwTime(sunOpen);
    l->addWidget(style::makeFormRow(tr_("Sunday Open"), rSunOpen_));
    rSunClose_ = cwTime(sunClose);
    l->addWidget(style::makeFormRow(tr_("Sunday Close"), rSunClose_));
    rMonThu_ = new QCheckBox(QStringLiteral("Monday–Thursday continuous (00:00–24:00)"));
    rMonThu_->setChecked(true);
    l->addWidget(rMonThu_);
    rFriOpen_ = cwTime(friOpen);
    l->addWidget(style::makeFormRow(tr_("Friday Open"), rFriOpen_));
    rFriClose_ = cwTime(friClose);
    l->addWidget(style::makeFormRow(tr_("Friday Close"), rFriClose_));
    // Recovery tunables
    l->addWidget(style::makeSectionHeader(tr_("Recovery Tunables")));
    rCap_ = cwSpin(1, 1000, "attempts");
    // An unset limit is shown as 10, and pullFormIntoConfig stores 10 as unset again, so opening
    // and saving does not write a limit the trader did not choose.
    rCap_->setValue(c.maxReconnectFailures.value_or(10));
    l->addWidget(style::makeFormRow(tr_("Cap (max attempts)"), rCap_));
    rPoll_ = cwSpin(1, 86400, "seconds");
    // The same pairing with 60: this fallback and the value tested in pullFormIntoConfig must be
    // changed together.
    rPoll_->setValue(c.sessionGatePollSeconds.value_or(60));
    l->addWidget(style::makeFormRow(tr_("Gate poll interval"), rPoll_));
}

// Puts back the plain fields written by persistFormDefaults. FIX and Rithmic come from their
// configs and IBKR loads its own values while being built, so they do not appear here.
void ConnectionsWindow::restoreFormDefaults() {
    QSettings s;
    // An empty stored value is skipped, which leaves the default the page was built with.
    const auto text = [&s](const char* kind, const char* field, QLineEdit* edit) {
        const QString v = s.value(cwKey(kind, field)).toString();
        if (edit && !v.isEmpty())
            edit->setText(v);
    };
    // Tests for the key rather than the value: a stored false must untick a box that starts
    // ticked, while a key never written must leave the box as built.
    const auto box = [&s](const char* kind, const char* field, QCheckBox* b) {
        if (b && s.contains(cwKey(kind, field)))
            b->setChecked(s.value(cwKey(kind, field)).toBool());
    };
    // Stores a row number, so the order of the combo's entries has to stay as it was when the
    // number was saved.
    const auto combo = [&s](const char* kind, const char* field, QComboBox* c) {
        if (c && s.contains(cwKey(kind, field)))
            c->setCurrentIndex(s.value(cwKey(kind, field)).toInt());
    };
    text("ironbeam", "username", ironUser_);
    box("ironbeam", "demo", ironDemo_);
    text("ironbeam", "symbols", ironSymbols_);
    // The venue has to come before the symbols. Setting it fires the handler that writes the
    // venue's default symbols, and the next line then puts the trader's own list back; the other
    // way round, that list would be lost.
    combo("cryptoMkt", "venue", cryptoVenue_);
    text("cryptoMkt", "symbols", cryptoSymbols_);
    combo("cryptoTrade", "venue", tradeVenue_);
    box("cryptoTrade", "testnet", tradeTestnet_);
    text("cryptoTrade", "symbols", tradeSymbols_);
    text("mt", "port", mtPort_);
    text("mt", "symbols", mtSymbols_);
    // A stored port shows that the page was saved before, so on a computer that never used the
    // bridge the keychain is not asked. The token is loaded into the field itself, not just
    // announced by a placeholder, because the trader may need to copy it into the terminal again.
    if (mtToken_ && mtToken_->text().isEmpty() && !s.value(cwKey("mt", "port")).toString().isEmpty())
        mtToken_->setText(keychain::readPassword(QStringLiteral("mt-bridge-token")).value_or(QString()));
    text("oanda", "accountId", oandaAccount_);
    box("oanda", "practice", oandaPractice_);
    text("oanda", "symbols", oandaSymbols_);
    box("alpaca", "paper", alpacaPaper_);
    text("alpaca", "symbols", alpacaSymbols_);
    text("tastytrade", "login", ttLogin_);
}

// Writes the plain fields of one page to QSettings. Secrets are kept out of it: they go through
// storeSecret. Only the page being saved is written, so edits on other pages stay unsaved.
void ConnectionsWindow::persistFormDefaults(int page) {
    QSettings s;
    // Trimmed on the way in, so a blank pasted after a symbol or an address does not come back
    // with it.
    const auto text = [&s](const char* kind, const char* field, const QLineEdit* e) {
        s.setValue(cwKey(kind, field), e->text().trimmed());
    };
    switch (page) {
    case Ibkr:
        text("ibkr", "accountId", ibkrAccount_);
        text("ibkr", "gatewayUrl", ibkrGateway_);
        text("ibkr", "symbol", ibkrSymbol_);
        text("ibkr", "conid", ibkrConid_);
        text("ibkr", "exchange", ibkrExchange_);
        break;
    case Ironbeam:
        text("ironbeam", "username", ironUser_);
        s.setValue(cwKey("ironbeam", "demo"), ironDemo_->isChecked());
        text("ironbeam", "symbols", ironSymbols_);
        break;
    case CryptoMarketData:
        s.setValue(cwKey("cryptoMkt", "venue"), cryptoVenue_->currentIndex());
        text("cryptoMkt", "symbols", cryptoSymbols_);
        break;
    case CryptoTrade:
        s.setValue(cwKey("cryptoTrade", "venue"), tradeVenue_->currentIndex());
        s.setValue(cwKey("cryptoTrade", "testnet"), tradeTestnet_->isChecked());
        text("cryptoTrade", "symbols", tradeSymbols_);
        break;
    case MetaTrader:
        text("mt", "port", mtPort_);
        text("mt", "symbols", mtSymbols_);
        break;
    case Oanda:
        text("oanda", "accountId", oandaAccount_);
        s.setValue(cwKey("oanda", "practice"), oandaPractice_->isChecked());
        text("oanda", "symbols", oandaSymbols_);
        break;
    case Alpaca:
        s.setValue(cwKey("alpaca", "paper"), alpacaPaper_->isChecked());
        text("alpaca", "symbols", alpacaSymbols_);
        break;
    case Tastytrade:
        text("tastytrade", "login", ttLogin_);
        break;
    // FIX and Rithmic are kept in broker.json by their own writers, so there is nothing to do for
    // them here.
    default:
        break;
    }
}

// Lets the card follow a session created or replaced while the window is open. Null is allowed and
// shows OFFLINE.
void ConnectionsWindow::setLiveIbkrSession(IbkrSession* session) {
    ibkr_ = session;
    refreshIbkrStatusCard();
}

// Brings the outcome of an IBKR connect started by onSave. It may be called from inside the signal
// onSave emits or much later, and while another page is shown.
void ConnectionsWindow::reportConnectResult(bool success, const QString& message, bool cancelled) {
    // Ends anything that arrives with no connect pending, such as a late answer to one the trader
    // has already cancelled. It also means that onSave has to set the flag before it emits.
    if (!connectPending_)
        return;
    // Cleared before anything else, because finishSave may close the window and updating the
    // buttons depends on this flag.
    connectPending_ = false;
    if (primaryButton_)
        primaryButton_->setEnabled(true);
    refreshIbkrStatusCard();
    // Names the IBKR page explicitly, since the trader may have moved to another page meanwhile.
    // It passes false because an IBKR save stores no secret.
    if (success)
        return finishSave(Ibkr, false);
    // A cancel is the trader's own choice, so it is shown in amber and not in the failure colour.
    if (cancelled)
        return setResult(tr_("Connect cancelled — not connected to the gateway."), QStringLiteral("#f59e0b"));
    // An empty message still gives the trader a reason to read: "gateway unreachable".
    fail(LocaleText([why = message] {
        return tr_("Connect failed — %1").arg(why.isEmpty() ? QStringLiteral("gateway unreachable") : why);
    }));
}

// Called by the one-second timer and after each event that may change the session. It works the
// whole card out from the session's present state, so it can be called at any time and in any
// order.
void ConnectionsWindow::refreshIbkrStatusCard() {
    if (!ibkrLed_ || !ibkrValue_)
        return;
    // The LED state names stay English (the style reads them); the shown words are translated.
    QString led = QStringLiteral("Disconnected"), value = tr_("OFFLINE"), detail;
    if (ibkr_) {
        // The health number is read once so that both branches judge the same value. A session
        // that is connecting shows CONNECTING even if the number says something else, because that
        // test comes first.
        const int health = ibkr_->clientHealth();
        if (health == 1 || ibkr_->isConnecting()) {
            led = QStringLiteral("Reconnecting");
            value = tr_("CONNECTING");
        } else if (health == 2) {
            led = QStringLiteral("Connected");
            value = tr_("LIVE");
            detail = tr_("STREAMING — %1").arg(ibkr_->accountId().toUpper());
        }
        // Comes last so that an error replaces the streaming line, even while the session is live.
        if (!ibkr_->lastError.isEmpty())
            detail = tr_("LAST ERROR: %1").arg(ibkr_->lastError);
    }
    style::setLedState(ibkrLed_, led);
    ibkrValue_->setText(value);
    ibkrDetail_->setText(detail);
    // The button is shared by all pages, so it is touched here only while the IBKR page is shown.
    if (currentPage() == Ibkr && disconnectButton_)
        disconnectButton_->setEnabled(ibkr_ && ibkr_->isOnline());
}

// Takes the state as a plain number, cast from FixSession::State by the caller.
void ConnectionsWindow::showFixState(int state) {
    QString led = QStringLiteral("Disconnected"), value = tr_("OFFLINE");
    // These numbers must match the order of FixSession::State. Reordering that enum would still
    // compile but would show the wrong words. Numbers not named here read as OFFLINE.
    if (state == 1 || state == 2 || state == 5) {
        led = QStringLiteral("Reconnecting");
        value = tr_("RECONNECTING");
    } else if (state == 3) {
        led = QStringLiteral("Connected");
        value = tr_("LIVE");
    }
    style::setLedState(fixLed_, led);
    fixValue_->setText(value);
    // Whole, and until the broker lets the session back on: it says how to get back on.
    const QString logout = fixSession_ ? fixSession_->peerLogoutText() : QString();
    if (fixLogoutNote_) {
        fixLogoutNote_->setText(logout.isEmpty() ? QString()
                                                 : tr_("The broker logged this session out: %1").arg(logout));
        fixLogoutNote_->setVisible(!logout.isEmpty());
    }
}

// Feeds the Rithmic card one plant at a time. The attempt number matters only while reconnecting:
// 3 shows "RECONNECTING 3", and 0 shows the word alone.
void ConnectionsWindow::setPlantStatus(const QString& plant, const QString& state, int attempt) {
    // The names callers use, by row. They differ from the labels on the card, where "Pnl" sits
    // beside "Account" and "Ticker" beside "Market".
    static const char* const kNames[] = {"Order", "Pnl", "Ticker", "History"};
    int row = -1;
    for (int i = 0; i < 4; ++i)
        if (plant == QLatin1String(kNames[i]))
            row = i;
    // An unknown plant name leaves row at -1 and is ignored; so is a row whose widgets have not
    // been built.
    if (row < 0 || !plantLeds_[row] || !plantValues_[row])
        return;
    // The dash stays for a state that is none of the three below.
    QString text = QStringLiteral("—");
    if (state == QLatin1String("Reconnecting"))
        text = attempt < 1 ? tr_("RECONNECTING") : tr_("RECONNECTING %1").arg(attempt);
    else if (state == QLatin1String("Disconnected"))
        text = tr_("OFFLINE");
    else if (state == QLatin1String("Connected"))
        text = tr_("LIVE");
    plantValues_[row]->setText(text);
    // The LED gets the untranslated state name, because the style goes by it; translated words go
    // to the label only.
    style::setLedState(plantLeds_[row], state);
}

// Falls back to the IBKR page while there is no drop-down yet.
int ConnectionsWindow::currentPage() const { return brokerCombo_ ? brokerCombo_->currentIndex() : Ibkr; }

// Switches the window to another page: both stacks, then what is still running for the old page,
// then the lock and the buttons.
void ConnectionsWindow::onBrokerChanged(int page) {
    statusStack_->setCurrentIndex(page);
    settingsStack_->setCurrentIndex(page);
    // A gateway probe answers for the IBKR page only: left running, its word landed on the page
    // now shown ("Gateway session live" under the FIX form) and its Test stayed disabled.
    if (QNetworkReply* probe = probe_.data()) {
        // Cleared before the drop, so nothing that runs during it finds the old reply still
        // registered as the current probe.
        probe_ = nullptr;
        replyreader::drop(probe);
    }
    // A connect still under way keeps its line ("gives up after 25 s") on every page.
    if (!connectPending_)
        resultLabel_->clear();
    // Also what turns the Test button back on after a dropped probe, since the dropped reply's
    // handler is no longer there to do it.
    applyPageLock(page);
    updateActionButtonsForPage(page);
}

// Works out every enabled state afresh for the page shown, so it can be called repeatedly and
// undoes what the previous page set.
void ConnectionsWindow::applyPageLock(int page) {
    const bool locked = page == Rithmic;
    // Only the Rithmic page is ever locked; its dimming effect is made once and stays on it.
    if (QWidget* rithmicPage = settingsStack_ ? settingsStack_->widget(Rithmic) : nullptr) {
        // The widget takes ownership of the effect, so it is made once and then switched on and
        // off. Setting a new one each time would delete the old one and leave this pointer to be
        // replaced on every call.
        if (!lockEffect_) {
            lockEffect_ = new QGraphicsOpacityEffect;
            lockEffect_->setOpacity(0.35);
            rithmicPage->setGraphicsEffect(lockEffect_);
        }
        lockEffect_->setEnabled(locked);
        rithmicPage->setEnabled(!locked);
    }
    // The remaining pages are enabled explicitly, so this does not depend on the state they were
    // in before.
    for (int i = 0; settingsStack_ && i < settingsStack_->count(); ++i)
        if (i != Rithmic)
            settingsStack_->widget(i)->setEnabled(true);
    if (testButton_)
        testButton_->setEnabled(!locked);
    // Another page's Connect would close the window on the IBKR connect still under way.
    if (primaryButton_)
        primaryButton_->setEnabled(!locked && !connectPending_);
    if (noticeStrip_) {
        noticeLabel_->setText(tr_("Rithmic connectivity is in active development — pending certification. I'm "
                                  "working on bringing it online; it will unlock here automatically once "
                                  "approved."));
        noticeStrip_->setVisible(locked);
    }
}

// The caption tells what the button leads to: FIX and Rithmic save a config and reconnect, the
// others ask for a connection. The doubled ampersand shows as a single one on a Qt button.
void ConnectionsWindow::updateActionButtonsForPage(int page) {
    if (primaryButton_)
        primaryButton_->setText(page == Fix || page == Rithmic ? tr_("Save && Reconnect") : tr_("Connect"));
    if (disconnectButton_) {
        disconnectButton_->setVisible(page == Ibkr);
        disconnectButton_->setEnabled(page == Ibkr && ibkr_ && ibkr_->isOnline());
    }
    // Visible where the page has keychain entries that can be removed. This depends on the page
    // alone and not on whether something is stored now, so it need not be refreshed after a Save.
    if (forgetButton_)
        forgetButton_->setVisible(!keptEntries(page).isEmpty());
}

// Names the keychain entries of a page for its present boxes and venue. With OKX and Testnet
// chosen, the first one is "okx-testnet-api-secret". Forget therefore removes the set now
// selected, and credentials of another venue or account type stay.
QStringList ConnectionsWindow::keptEntries(int page) const {
    const auto under = [](const QString& prefix, std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* name : names)
            out << prefix + QLatin1String(name);
        return out;
    };
    switch (page) {
    case Ironbeam:
        return under(QStringLiteral("ironbeam"), {"-password", "-api-key"});
    case CryptoTrade:
        // These suffixes have to match those used in onSave and showKeptSecrets; an entry missing
        // here would survive a Forget.
        return under(tradePrefix(), {"-api-secret", "-api-key", "-api-passphrase"});
    case MetaTrader:
        return {QStringLiteral("mt-bridge-token")};
    case Oanda:
        return {oandaEntry()};
    case Alpaca:
        return under(alpacaPrefix(), {"-api-secret", "-api-key"});
    case Tastytrade:
        return under(QStringLiteral("tastytrade"), {"-password", "-login"});
    // IBKR and market data keep no secret here, and the FIX and Rithmic passwords are handled by
    // their config writers. An empty list hides the Forget button.
    default:
        return {};
    }
}

// Deletes the current page's entries after a confirmation, clears the secret fields and reports
// which entries the keychain would not give up. A running session is not stopped, as the question
// tells the trader.
void ConnectionsWindow::onForget() {
    // Fixed at the start, so the later steps act on the page the trader was asked about.
    const int page = currentPage();
    const QStringList entries = keptEntries(page);
    if (entries.isEmpty())
        return;
    if (!prompt::confirm(this, tr_("Forget credentials"),
                         tr_("Remove the %1 credentials saved on this computer from the OS keychain? A session "
                             "connected with them stays connected until it ends.")
                             .arg(cwBrokerName(page)),
                         tr_("FORGET"), tr_("KEEP")))
        return;
    // Read before the secret fields are cleared: the page's other edits (an account id typed and
    // not saved) stay unsaved, and Cancel still asks about them.
    const bool wasEdited = unsavedPages().contains(page);
    // Refusals are collected instead of ending the loop, so one stubborn entry does not keep the
    // rest from being removed.
    QStringList refused;
    for (const QString& entry : entries) {
        QString why;
        if (keychain::deletePassword(entry, &why)) {
            // The mark goes only when the keychain confirms the removal. A refused entry keeps its
            // mark, and its field goes on saying that a secret is stored.
            cwMarkKept(entry, false);
            continue;
        }
        refused << QStringLiteral("%1: %2").arg(entry, why);
        logFormatted(LogLevel::Warn, "ConnectionsWindow: the keychain kept {} -- {}", entry.toStdString(),
                     why.toStdString());
    }
    // The secret fields go too, so nothing typed is left for a later Save to put back.
    const QList<QLineEdit*> fields[PageCount] = {
        {}, {ironPassword_, ironApiKey_}, {}, {tradeApiKey_, tradeSecret_, tradePassphrase_}, {mtToken_},
        {oandaToken_}, {alpacaKey_, alpacaSecret_}, {}, {}, {ttPassword_}};
    // The list above is indexed by page number, like kPages, and needs the same order. Plain
    // fields such as the OANDA account id are not in it and keep their text.
    for (QLineEdit* field : fields[page])
        if (field)
            field->clear();
    // Runs after the marks have changed, so the placeholders of removed entries return to their
    // own hints.
    showKeptSecrets();
    // Clearing the secret fields changes the form. Taking a new baseline keeps that from counting
    // as an edit, but only if the page had none before.
    if (!wasEdited)
        markSaved(page);
    if (!refused.isEmpty())
        return fail(LocaleText([why = refused.join(QStringLiteral("; "))] {
            return tr_("Keychain remove failed — %1").arg(why);
        }));
    // Captures the page number and not the name, so the name is looked up each time the text is
    // built.
    setResult(LocaleText([page] {
                  return tr_("Forgotten: the %1 credentials are no longer on this computer.").arg(cwBrokerName(page));
              }),
              kLong.name());
}

// Compares each form's digest with the one taken at its last save or at opening. Typing a value
// and then restoring it leaves the page unedited. The except argument leaves one page out of the
// list.
QList<int> ConnectionsWindow::unsavedPages(int except) const {
    QList<int> pages;
    for (int page = 0; page < PageCount; ++page)
        if (page != except && settingsStack_ && formstate::digest(settingsStack_->widget(page)) != savedForms_[page])
            pages.append(page);
    return pages;
}

// The baseline covers the whole form as it stands now, so call it only once what the form shows
// has been saved or deliberately accepted.
void ConnectionsWindow::markSaved(int page) {
    if (settingsStack_ && page >= 0 && page < PageCount)
        savedForms_[page] = formstate::digest(settingsStack_->widget(page));
}

void ConnectionsWindow::reject() {
    // Cancel, Escape or the close box while the IBKR connect runs: the connect is given up and
    // the window stays, saying so.
    if (connectPending_) {
        emit ibkrConnectCancelRequested();
        // The receiver may have answered within the emit, in which case the flag is already clear
        // and its own message stands. Otherwise the cancel is reported here, and an answer that
        // arrives later is ignored by reportConnectResult.
        if (connectPending_)
            reportConnectResult(false, QString(), true);
        return;
    }
    // Looks at every page and not just the one shown, because closing drops them all.
    const QList<int> pages = unsavedPages();
    if (!pages.isEmpty()) {
        QStringList names;
        for (int p : pages)
            names << cwBrokerName(p);
        if (!prompt::confirm(this, tr_("Unsaved changes"),
                             tr_("Discard the unsaved changes on %1?").arg(names.join(QStringLiteral(", "))),
                             tr_("DISCARD"), tr_("KEEP EDITING"))) {
            // When the trader keeps editing, the window moves to the first page with changes
            // unless the page shown is one of them.
            if (!pages.contains(currentPage()) && brokerCombo_)
                brokerCombo_->setCurrentIndex(pages.first());
            return;
        }
    }
    // The base class does the actual closing; calling the override again would recurse.
    QDialog::reject();
}

// For text that is already finished. The LocaleText overload below takes the recipe for a text
// instead, which suits messages that carry a value.
void ConnectionsWindow::setResult(const QString& text, const QString& colour) {
    resultLabel_->setText(text);
    resultLabel_->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
}

void ConnectionsWindow::fail(const QString& text) {
    resultLabel_->setText(text);
    paintResultError(resultLabel_);
}

// The label is given a LocaleText, so callers capture by value: the text may be built after the
// caller's locals are gone.
void ConnectionsWindow::setResult(const LocaleText& text, const QString& colour) {
    showLocaleText(resultLabel_, text);
    resultLabel_->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
}

void ConnectionsWindow::fail(const LocaleText& text) {
    showLocaleText(resultLabel_, text);
    paintResultError(resultLabel_);
}

// Splits a comma-separated field: "BTCUSDT, ETHUSDT," gives the two symbols without the blank and
// without a third, empty one for the trailing comma.
QStringList ConnectionsWindow::symbolList(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(piece.trimmed());
    return out;
}

// "OKX" becomes "okx". The result is both the name sent with the connect signal and the start of
// the keychain entries, so the two stay in agreement.
QString ConnectionsWindow::venueKey() const {
    return tradeVenue_ ? tradeVenue_->currentText().toLower() : QStringLiteral("bybit");
}

// Practice and live tokens have separate entries, so saving one does not overwrite the other.
QString ConnectionsWindow::oandaEntry() const {
    return oandaPractice_->isChecked() ? QStringLiteral("oanda-practice-token") : QStringLiteral("oanda-token");
}

QString ConnectionsWindow::alpacaPrefix() const {
    return alpacaPaper_->isChecked() ? QStringLiteral("alpaca-paper") : QStringLiteral("alpaca");
}

// Bybit gives "bybit-testnet" with the box ticked and "bybit" without it. onSave, Forget and the
// placeholders all build on this, which keeps them on the same entries.
QString ConnectionsWindow::tradePrefix() const {
    return venueKey() + (tradeTestnet_->isChecked() ? QStringLiteral("-testnet") : QString());
}

// Reads the marks and not the keychain, so it is cheap enough to run on every toggle. The bridge
// token is not listed because its field is filled with the token itself.
void ConnectionsWindow::showKeptSecrets() {
    cwOfferKept(ironPassword_, QStringLiteral("ironbeam-password"));
    cwOfferKept(ironApiKey_, QStringLiteral("ironbeam-api-key"));
    cwOfferKept(tradeApiKey_, tradePrefix() + QStringLiteral("-api-key"));
    cwOfferKept(tradeSecret_, tradePrefix() + QStringLiteral("-api-secret"));
    cwOfferKept(tradePassphrase_, tradePrefix() + QStringLiteral("-api-passphrase"));
    cwOfferKept(oandaToken_, oandaEntry());
    cwOfferKept(alpacaKey_, alpacaPrefix() + QStringLiteral("-api-key"));
    cwOfferKept(alpacaSecret_, alpacaPrefix() + QStringLiteral("-api-secret"));
    cwOfferKept(ttPassword_, QStringLiteral("tastytrade-password"));
}

// Decides which secret a Save uses: what is typed wins, otherwise the one kept under the entry.
// The typed flag in the result tells the caller whether there is anything new to store. An empty
// text means neither was found, and the caller refuses the Save.
ConnectionsWindow::FieldSecret ConnectionsWindow::typedOrKept(const QLineEdit* field, const QString& entry,
                                                              bool trimmed) {
    // Trimming is the caller's choice, because a blank at either end of a password may belong to
    // it while one around a pasted key does not.
    const QString typed = trimmed ? field->text().trimmed() : field->text();
    if (!typed.isEmpty())
        return {typed, true};
    // Read now rather than trusted from the mark: a Save never goes ahead on an entry the
    // keychain no longer holds, and one kept for this run only (a refused keychain) still counts.
    const QString kept = keychain::readPassword(entry).value_or(QString());
    // The mark says kept but the keychain has nothing, for instance because the entry was removed
    // outside this program. The mark is dropped and the placeholders are redone, so the field
    // stops promising a secret that is gone.
    if (kept.isEmpty() && cwKept(entry)) {
        cwMarkKept(entry, false);
        showKeptSecrets();
    }
    return {kept, false};
}

// Copies the form into fix_ without judging it; onSave and onTestConnection check the result.
// Nothing reaches the disk here. A refused Save leaves the refused values in fix_, and the next
// pull overwrites them from the form.
void ConnectionsWindow::pullFixFormIntoConfig() {
    fix_.host = fixHost_->text().trimmed();
    // Fits in 16 bits because the spin box allows 1 to 65535.
    fix_.port = static_cast<uint16_t>(fixPort_->value());
    fix_.senderCompId = fixSender_->text().trimmed().toUtf8();
    fix_.targetCompId = fixTarget_->text().trimmed().toUtf8();
    fix_.heartBtIntSecs = fixHeartbeat_->value();
    fix_.useTls = fixTls_->isChecked();
    fix_.username = fixUser_->text();
    // An untouched field is empty too, so without this flag each Save would replace the stored
    // password with nothing.
    if (fixPasswordEdited_) {
        fix_.password = fixPassword_->text();
        // Emptied by the trader: no password, wherever one was kept.
        if (fix_.password.isEmpty())
            fix_.passwordInKeychain = false;
    }
    fix_.reconnectInitialBackoffSecs = fixInitialBackoff_->value();
    fix_.reconnectMaxBackoffSecs = fixMaxBackoff_->value();
    fix_.circuitFailures = fixCircuitFailures_->value();
    fix_.circuitWindowSecs = fixCircuitWindow_->value();
}

// The Rithmic counterpart of pullFixFormIntoConfig. As there, the caller checks the values and
// writes them out.
void ConnectionsWindow::pullFormIntoConfig() {
    RithmicSessionConfig& c = rithmic_;
    c.systemName = rSystem_->currentText();
    c.defaultExchange = rExchange_->currentText();
    c.appName = rAppName_->text();
    c.appVersion = rAppVersion_->text();
    c.user = rUser_->text();
    if (rPasswordEdited_)
        c.password = rPassword_->text();
    c.orderUrl = rOrderUrl_->text();
    c.pnlUrl = rPnlUrl_->text();
    c.tickerUrl = rTickerUrl_->text();
    c.historyUrl = rHistoryUrl_->text();
    c.repositoryUrl = rRepositoryUrl_->text();
    c.accountId = rAccountId_->text();
    c.fcmId = rFcmId_->text();
    c.ibId = rIbId_->text();
    c.tradeRoute = rTradeRoute_->text();
    // 10 is what the form shows for an unset limit, so it is stored as unset; 11 is stored as 11.
    c.maxReconnectFailures = rCap_->value() == 10 ? std::nullopt : std::optional<int>(rCap_->value());
    c.sessionGatePollSeconds = rPoll_->value() == 60 ? std::nullopt : std::optional<int>(rPoll_->value());
    // No gate means no schedule at all, so the hours in the form are not looked at and a timezone
    // typed there is not checked later.
    if (!rGate_->isChecked()) {
        c.sessionSchedule.reset();
        return;
    }
    RithmicSessionSchedule s;
    s.timezone = rTimezone_->text();
    const int sunOpen = cwMinutes(rSunOpen_);
    int sunClose = cwMinutes(rSunClose_);
    // 1439 is 23:59, the latest time the editor can show, and stands for the end of the day. Taken
    // literally it would leave a one-minute gap before Monday's 00:00.
    if (sunClose >= 1439)
        sunClose = 1440;
    // A day is open only if its open time comes before its close: 17:00 to 23:59 gives {1020,
    // 1440, true}, while equal or reversed times mark Sunday as closed.
    s.days[0] = {sunOpen, sunClose, sunOpen < sunClose};
    if (rMonThu_->isChecked())
        for (size_t d = 1; d <= 4; ++d)
            s.days[d] = {0, 1440, true};
    const int friOpen = cwMinutes(rFriOpen_), friClose = cwMinutes(rFriClose_);
    s.days[5] = {friOpen, friClose, friOpen < friClose};
    c.sessionSchedule = s;
}

void ConnectionsWindow::keptThisRunOnly(const QString& entry, const QString& reason) {
    // The entry with the keychain's own words: the trader can only fix what is named.
    thisRunOnly_.append(reason.isEmpty() ? entry : QStringLiteral("%1: %2").arg(entry, reason));
}

// Stores one secret and keeps its mark in step. The keychain can take it, refuse it so that it
// lives for this run only, or fail outright. With required set, an outright failure shows the
// message and returns false, and the caller must stop. Without it the Save goes on.
bool ConnectionsWindow::storeSecret(const QString& entry, const QString& value, bool required) {
    QString why;
    const keychain::Kept kept = keychain::storePassword(entry, value, &why);
    // Collected for finishSave, which names these entries to the trader after the connect request
    // is out.
    if (kept == keychain::Kept::ThisRunOnly)
        keptThisRunOnly(entry, why);
    // Kept for this run only, the secret is gone after a restart: the page must ask for it then.
    if (kept != keychain::Kept::Failed)
        cwMarkKept(entry, kept == keychain::Kept::Keychain && !value.isEmpty());
    // An optional secret that failed is passed over here: no message is shown and its mark stays
    // as it was.
    if (kept == keychain::Kept::Failed && required) {
        // The keychain's own words stay as it gave them.
        fail(LocaleText([why] { return tr_("Keychain store failed — %1").arg(why); }));
        return false;
    }
    return true;
}

// Said once the request is on its way: where the secrets went. A secret the keychain
// refused is kept for this run only, and the trader must hear that it will be asked again.
void ConnectionsWindow::finishSave(int page, bool secrets) {
    // Marks the page that was saved, which for a late IBKR result need not be the one shown.
    markSaved(page);
    // The window closes only when the keychain took everything and no other page has edits. In
    // each remaining case it stays open with a message, because closing would hide that message or
    // drop those edits.
    if (thisRunOnly_.isEmpty()) {
        if (secrets)
            saveNote_ = LocaleText::fromEnglish("Credentials stored in your OS keychain.");
        // Save keeps the page shown; closing now would drop what was typed on another one.
        const QList<int> others = unsavedPages();
        if (others.isEmpty()) {
            accept();
            return;
        }
        setResult(LocaleText([others] {
                      QStringList names;
                      for (int p : others)
                          names << cwBrokerName(p);
                      return tr_("Saved. Unsaved changes remain on %1 — press Connect there, or Cancel to "
                                 "discard them.")
                          .arg(names.join(QStringLiteral(", ")));
                  }),
                  QStringLiteral("#f59e0b"));
        return;
    }
    // The refused entries are joined into the text here, because the next Save clears the list.
    saveNote_ = LocaleText([refused = thisRunOnly_.join(QStringLiteral("; "))] {
        return tr_("The OS keychain refused the credentials (%1): kept for this session only — you will be "
                   "asked again after a restart.")
            .arg(refused);
    });
    setResult(saveNote_, QStringLiteral("#f59e0b"));
}

// Each case follows the same order: check the input, store secrets, store plain fields, emit the
// request, finish. Checks come first so that a refused Save changes nothing in the keychain. The
// request is emitted last so that whoever answers it finds the secrets and settings already
// written.
void ConnectionsWindow::onSave() {
    const int page = currentPage();
    thisRunOnly_.clear();
    saveNote_.clear();
    bool secrets = false;
    // Captures secrets by reference, so it passes on the value the case has set by the time it
    // calls finish, not the false from here.
    const auto finish = [this, &secrets, page] { finishSave(page, secrets); };
    switch (page) {
    case Ironbeam: {
        const QString user = ironUser_->text().trimmed();
        if (user.isEmpty())
            return fail(tr_("Cannot save: username required"));
        // The session reads these two entries; they never travel through a signal.
        if (!ironPassword_->text().isEmpty()) {
            if (!storeSecret(QStringLiteral("ironbeam-password"), ironPassword_->text(), true))
                return;
            secrets = true;
        }
        if (!ironApiKey_->text().isEmpty()) {
            if (!storeSecret(QStringLiteral("ironbeam-api-key"), ironApiKey_->text(), true))
                return;
            secrets = true;
        }
        persistFormDefaults(Ironbeam);
        emit ironbeamConnectRequested(user, ironDemo_->isChecked(), symbolList(ironSymbols_->text()));
        return finish();
    }
    case CryptoMarketData: {
        const QStringList symbols = symbolList(cryptoSymbols_->text());
        if (symbols.isEmpty())
            return fail(tr_("Cannot save: at least one symbol required"));
        persistFormDefaults(CryptoMarketData);
        emit cryptoConnectRequested(cryptoVenue_ ? cryptoVenue_->currentIndex() : 0, symbols);
        return finish();
    }
    case CryptoTrade: {
        // Read once, so all three entries of this Save belong to the same venue and account type.
        const QString prefix = tradePrefix();
        const FieldSecret key = typedOrKept(tradeApiKey_, prefix + QStringLiteral("-api-key"), true);
        // Not trimmed, unlike the key above, so the secret is stored exactly as typed.
        const FieldSecret secret = typedOrKept(tradeSecret_, prefix + QStringLiteral("-api-secret"), false);
        if (key.text.isEmpty() || secret.text.isEmpty())
            return fail(tr_("Cannot save: API key + secret required"));
        // Only OKX signs with a passphrase: the keychain (a wait on the desk's thread) is asked
        // for the kept one only there; one typed for another venue is still kept as typed.
        const bool okx = venueKey() == QLatin1String("okx");
        const FieldSecret passphrase =
            okx || !tradePassphrase_->text().isEmpty()
                ? typedOrKept(tradePassphrase_, prefix + QStringLiteral("-api-passphrase"), false)
                : FieldSecret{};
        if (okx && passphrase.text.isEmpty())
            return fail(tr_("Cannot save: OKX requires a passphrase"));
        // The secret is required because it is not part of the signal below; the API key is, so a
        // failure to store the key does not stop this connect.
        if (secret.typed && !storeSecret(prefix + QStringLiteral("-api-secret"), secret.text, true))
            return;
        if (key.typed)
            storeSecret(prefix + QStringLiteral("-api-key"), key.text, false);
        if (passphrase.typed)
            storeSecret(prefix + QStringLiteral("-api-passphrase"), passphrase.text, false);
        // True if anything was typed. A connect that used kept credentials alone stored nothing,
        // so the keychain note is left out.
        secrets = secret.typed || key.typed || passphrase.typed;
        persistFormDefaults(CryptoTrade);
        emit cryptoTradeConnectRequested(venueKey(), key.text, tradeTestnet_->isChecked(),
                                         symbolList(tradeSymbols_->text()));
        return finish();
    }
    case MetaTrader: {
        bool ok = false;
        // Anything that is not wholly a decimal number leaves ok false. Ports below 1024 are
        // refused as well, so "80" fails and "9070" passes.
        const int port = mtPort_->text().trimmed().toInt(&ok, 10);
        if (!ok || port < 1024 || port > 65535)
            return fail(tr_("Cannot save: port must be 1024-65535"));
        const QString token = mtToken_->text().trimmed();
        if (token.isEmpty())
            return fail(tr_("Cannot save: Generate a token first"));
        // The field holds the token even when it came from the keychain, so it is stored again on
        // each Save.
        if (!storeSecret(QStringLiteral("mt-bridge-token"), token, true))
            return;
        secrets = true;
        persistFormDefaults(MetaTrader);
        emit mtConnectRequested(static_cast<quint16>(port), token, symbolList(mtSymbols_->text()));
        return finish();
    }
    case Oanda: {
        const FieldSecret token = typedOrKept(oandaToken_, oandaEntry(), true);
        if (token.text.isEmpty())
            return fail(tr_("Cannot save: Personal Access Token required"));
        // A token that came from the keychain is already there, so only a typed one is stored.
        if (token.typed && !storeSecret(oandaEntry(), token.text, true))
            return;
        secrets = token.typed;
        persistFormDefaults(Oanda);
        emit oandaConnectRequested(oandaAccount_->text().trimmed(), oandaPractice_->isChecked(),
                                   symbolList(oandaSymbols_->text()));
        return finish();
    }
    case Alpaca: {
        const QString prefix = alpacaPrefix();
        const FieldSecret key = typedOrKept(alpacaKey_, prefix + QStringLiteral("-api-key"), true);
        const FieldSecret secret = typedOrKept(alpacaSecret_, prefix + QStringLiteral("-api-secret"), true);
        if (key.text.isEmpty() || secret.text.isEmpty())
            return fail(tr_("Cannot save: API key + secret required"));
        if (secret.typed && !storeSecret(prefix + QStringLiteral("-api-secret"), secret.text, true))
            return;
        if (key.typed)
            storeSecret(prefix + QStringLiteral("-api-key"), key.text, false);
        secrets = secret.typed || key.typed;
        persistFormDefaults(Alpaca);
        emit alpacaConnectRequested(alpacaPaper_->isChecked(), symbolList(alpacaSymbols_->text()));
        return finish();
    }
    case Fix: {
        // The checks below run on the pulled copy, where host and ids are already trimmed, so they
        // judge the values that would be written.
        pullFixFormIntoConfig();
        if (fix_.host.isEmpty() || fix_.port == 0)
            return fail(tr_("Cannot save: FIX host + port are required"));
        // A field separator, line break or tab pasted along with a value would split or forge a
        // field of every message the session sends; the form keeps what was typed.
        if (const QString label = cwFixFieldWithControlCharacter(fix_); !label.isEmpty())
            return fail(LocaleText([label] {
                return tr_("Cannot save: FIX %1 holds a control character (a line break, tab or field separator, "
                           "often pasted along with it) — type it again without it")
                    .arg(tr_(label));
            }));
        if (!cwBareHost(fix_.host))
            return fail(LocaleText([host = fix_.host] {
                return tr_("Cannot save: FIX host \"%1\" is not a host — write the name or address only (the port "
                           "has its own field)")
                    .arg(host);
            }));
        // A logon goes out with both ids in its header; a blank one is refused by every counterparty.
        if (fix_.senderCompId.isEmpty() || fix_.targetCompId.isEmpty())
            return fail(tr_("Cannot save: FIX Sender + Target Comp ID are required"));
        // Looks at the password held in the copy, whether just typed or there from before. A
        // loopback host may go without TLS, as the traffic stays on this machine.
        if (!fix_.password.isEmpty() && !fix_.useTls && !cwLoopbackHost(fix_.host))
            return fail(tr_("Cannot save: the password would cross the network in clear text — tick Use TLS for "
                            "a host off this machine"));
        QString error;
        QString keychainReason;
        keychain::Kept where = keychain::Kept::Keychain;
        // Writes the settings to broker.json and tells through where what became of the password.
        // Nothing is emitted if the write fails, so a session is not restarted on a config that
        // was not saved.
        if (!writeFixConfigToBrokerJson(fix_, &error, &where, &keychainReason)) {
            fail(LocaleText([error] { return tr_("Save failed: ") + error; }));
            logFormatted(LogLevel::Warn, "ConnectionsWindow FIX save failed -- {}", error.toStdString());
            return;
        }
        // An empty password was not kept anywhere, so where says nothing about it and is not
        // consulted.
        if (!fix_.password.isEmpty() && where == keychain::Kept::ThisRunOnly)
            keptThisRunOnly(QStringLiteral("fix"), keychainReason);
        if (!fix_.password.isEmpty())
            fix_.passwordInKeychain = where == keychain::Kept::Keychain;
        // The status card states where the password is, and that may just have changed.
        refreshFixSecretNote();
        secrets = !fix_.password.isEmpty();
        emit fixConfigSaved(fix_);
        return finish();
    }
    case Tastytrade: {
        const QString login = ttLogin_->text().trimmed();
        // The password is taken untrimmed, while the login is trimmed above.
        const FieldSecret password = typedOrKept(ttPassword_, QStringLiteral("tastytrade-password"), false);
        if (login.isEmpty() || password.text.isEmpty())
            return fail(tr_("Cannot save: login + password required"));
        if (password.typed && !storeSecret(QStringLiteral("tastytrade-password"), password.text, true))
            return;
        // Optional: the login also travels in the signal and is written to QSettings, so this
        // connect does not depend on the entry.
        storeSecret(QStringLiteral("tastytrade-login"), login, false);
        secrets = password.typed;
        persistFormDefaults(Tastytrade);
        emit tastytradeConnectRequested(login, ttSymbol_->text().trimmed());
        return finish();
    }
    // The one case that does not end in finish: the outcome arrives through reportConnectResult,
    // which finishes the save or shows the failure.
    case Ibkr: {
        const QString account = ibkrAccount_->text().trimmed();
        if (account.isEmpty())
            return fail(tr_("Cannot connect: account ID required"));
        if (!cwIbkrAccountId(account))
            return fail(LocaleText([account] {
                // A pasted line break is shown as a blank, so the message does not break inside
                // the quoted id.
                return tr_("Cannot connect: account ID \"%1\" holds more than letters and digits — write it as IBKR "
                           "shows it (U1234567 or DU123456)")
                    .arg(QString(account).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            }));
        if (cwUrlHoldsLogin(ibkrGateway_->text().trimmed()))
            return fail(tr_("Cannot connect: remove the user name and password from the gateway URL — the gateway "
                            "signs in through its browser login"));
        // Blank leaves 0, which is what the signal carries when no contract id was given. Text
        // that is not a whole number is refused and not treated as blank.
        const QString conidText = ibkrConid_->text().trimmed();
        qint64 conid = 0;
        if (!conidText.isEmpty()) {
            bool ok = false;
            conid = conidText.toLongLong(&ok, 10);
            if (!ok)
                return fail(tr_("Contract ID must be numeric — leave blank to auto-resolve a listed stock"));
        }
        // Written before the connect is tried, so the details are still there on the next opening
        // even if this attempt fails.
        persistFormDefaults(Ibkr);
        // Set before the emit: a receiver may report its result within the signal, and
        // reportConnectResult ignores a result when nothing is pending.
        connectPending_ = true;
        emit ibkrConnectRequested(account, ibkrGateway_->text().trimmed(), ibkrSymbol_->text().trimmed(), conid,
                                  ibkrExchange_->text().trimmed());
        // Refused at once, or done at once on a link already up: the outcome is in.
        if (!connectPending_)
            return;
        // The gateway is reached off the GUI thread; the window stays live, says how long the
        // connect may take, and its Cancel gives the connect up.
        if (primaryButton_)
            primaryButton_->setEnabled(false);
        // The limit comes from the session itself in milliseconds and is divided by 1000.0, so
        // 25000 reads as 25 and 2500 would read as 2.5.
        setResult(LocaleText([] {
                      return tr_("Connecting to the IBKR gateway — gives up after %1 s. Cancel stops it.")
                          .arg(IbkrSession::connectLimitMs() / 1000.0);
                  }),
                  QStringLiteral("#f59e0b"));
        refreshIbkrStatusCard();
        return;
    }
    // The Rithmic page.
    default: {
        pullFormIntoConfig();
        const RithmicSessionConfig& c = rithmic_;
        if (c.systemName.isEmpty() || c.user.isEmpty() || c.password.isEmpty() || c.orderUrl.isEmpty())
            return fail(tr_("Cannot save: missing required field (system / user / password / order URL)"));
        // Checked only with a schedule present, since the timezone is used nowhere else in the
        // form. The name must be one this system's timezone data knows, such as "America/Chicago".
        if (c.sessionSchedule && !QTimeZone::isTimeZoneIdAvailable(c.sessionSchedule->timezone.toUtf8()))
            return fail(LocaleText([zone = c.sessionSchedule->timezone] {
                return tr_("Cannot save: invalid timezone \"%1\" — use an IANA name like %2")
                    .arg(zone, RithmicSessionSchedule().timezone);
            }));
        QString error;
        QString keychainReason;
        keychain::Kept where = keychain::Kept::Keychain;
        if (!writeRithmicConfigToBrokerJson(c, &error, &where, &keychainReason)) {
            fail(LocaleText([error] { return tr_("Save failed: ") + error; }));
            logFormatted(LogLevel::Warn, "ConnectionsWindow save failed -- {}", error.toStdString());
            return;
        }
        // The password was required above, so the answer in where concerns a real secret.
        if (where == keychain::Kept::ThisRunOnly)
            keptThisRunOnly(QStringLiteral("rithmic"), keychainReason);
        secrets = true;
        emit configSaved(c);
        return finish();
    }
    }
}

// Tries the form without saving it. Only the IBKR page goes to the network, through probeGateway;
// the other cases check what is in the fields and say what Save would do.
void ConnectionsWindow::onTestConnection() {
    const int page = currentPage();
    // Takes either a finished text or a LocaleText, and the matching setResult overload is chosen
    // when it is compiled.
    const auto report = [this](const auto& text, bool ok) { setResult(text, ok ? kLong.name() : kShort.name()); };
    switch (page) {
    case Ibkr:
        return probeGateway();
    case Ironbeam:
        if (ironUser_->text().trimmed().isEmpty())
            return report(tr_("Username required"), false);
        if (ironSymbols_->text().trimmed().isEmpty())
            return report(tr_("At least one symbol required"), false);
        return report(tr_("Ready — press Save to authenticate + stream depth."), true);
    case CryptoMarketData:
        if (cryptoSymbols_->text().trimmed().isEmpty())
            return report(tr_("At least one symbol required"), false);
        return report(tr_("Public feed — press Save to connect (no credentials)."), true);
    case CryptoTrade:
        if (tradeApiKey_->text().trimmed().isEmpty() || tradeSecret_->text().trimmed().isEmpty())
            return report(tr_("API key + secret required"), false);
        if (venueKey() == QLatin1String("okx") && tradePassphrase_->text().trimmed().isEmpty())
            return report(tr_("OKX requires a passphrase"), false);
        return report(tr_("Ready — Save stores the secret in your OS keychain and connects (testnet/demo by "
                          "default)."),
                      true);
    case MetaTrader: {
        bool ok = false;
        const int port = mtPort_->text().trimmed().toInt(&ok, 10);
        if (!ok || port < 1024 || port > 65535)
            return report(tr_("Port must be 1024-65535"), false);
        if (mtToken_->text().trimmed().isEmpty())
            return report(tr_("Generate a token first"), false);
        return report(tr_("Ready — Save starts the loopback server; then start the EA."), true);
    }
    case Oanda:
        if (oandaToken_->text().trimmed().isEmpty())
            return report(tr_("Personal Access Token required"), false);
        return report(tr_("Ready — Save stores the token in your OS keychain and connects (practice by "
                          "default)."),
                      true);
    case Alpaca:
        if (alpacaKey_->text().trimmed().isEmpty() || alpacaSecret_->text().trimmed().isEmpty())
            return report(tr_("API key + secret required"), false);
        return report(tr_("Ready — Save stores the keys in your OS keychain and connects (paper by default)."), true);
    case Fix:
        // Updates the window's own copy of the config, as Save does; neither the file nor the
        // session is touched.
        pullFixFormIntoConfig();
        if (fix_.host.isEmpty() || fix_.port == 0)
            return report(tr_("FIX config invalid — host + port are required"), false);
        if (const QString label = cwFixFieldWithControlCharacter(fix_); !label.isEmpty())
            return report(LocaleText([label] {
                              return tr_("FIX config invalid — %1 holds a control character (a line break, tab or "
                                         "field separator, often pasted along with it)")
                                  .arg(tr_(label));
                          }),
                          false);
        if (!cwBareHost(fix_.host))
            return report(LocaleText([host = fix_.host] {
                              return tr_("FIX config invalid — \"%1\" is not a host: write the name or address "
                                         "only (the port has its own field)")
                                  .arg(host);
                          }),
                          false);
        if (fix_.senderCompId.isEmpty() || fix_.targetCompId.isEmpty())
            return report(tr_("FIX config invalid — Sender + Target Comp ID are required"), false);
        return report(tr_("FIX config structurally valid. Press Save to apply + reconnect."), true);
    case Tastytrade:
        if (ttLogin_->text().trimmed().isEmpty() || ttPassword_->text().isEmpty())
            return report(tr_("Login + password required"), false);
        return report(tr_("Ready — Save stores your password in the OS keychain and signs in to stream the "
                          "options chain."),
                      true);
    default: {
        // The Rithmic page. The required fields and the timezone rule are the same as in onSave,
        // and a change to one belongs in the other.
        pullFormIntoConfig();
        const RithmicSessionConfig& c = rithmic_;
        if (c.systemName.isEmpty() || c.user.isEmpty() || c.password.isEmpty() || c.orderUrl.isEmpty())
            return report(tr_("Missing required field (system / user / password / order URL)"), false);
        if (c.sessionSchedule && !QTimeZone::isTimeZoneIdAvailable(c.sessionSchedule->timezone.toUtf8()))
            return report(LocaleText([zone = c.sessionSchedule->timezone] {
                              return tr_("Invalid timezone \"%1\" — use an IANA name like %2")
                                  .arg(zone, RithmicSessionSchedule().timezone);
                          }),
                          false);
        return report(tr_("Config structurally valid. Press Save to apply + reconnect."), true);
    }
    }
}

// Asks the gateway's "/tickle" address whether a session is up, and turns the reply into advice.
// The reply comes later, so the method returns at once with TESTING on the result line and the
// Test button off. Changing the page drops the probe.
void ConnectionsWindow::probeGateway() {
    const auto report = [this](const auto& text, bool ok) { setResult(text, ok ? kLong.name() : kShort.name()); };
    // "…/v1/api/" and "…/v1/api" name the same gateway; a doubled slash would ask it for a
    // path it does not serve.
    QString base = ibkrGateway_->text().trimmed();
    // A loop, because more than one slash may have been pasted: "…/v1/api//" loses both.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url = QUrl(base + QStringLiteral("/tickle"), QUrl::TolerantMode);
    // The host is tested as well, since text without one, such as "/v1/api", can still be a valid
    // relative URL.
    if (!url.isValid() || url.host().isEmpty())
        return report(tr_("Gateway URL invalid"), false);
    if (cwUrlHoldsLogin(base))
        return report(tr_("Gateway URL invalid — remove the user name and password; the gateway signs in through "
                          "its browser login"),
                      false);
    // Made on the first probe and kept for later ones; the window owns it.
    if (!network_)
        network_ = new OutsideNetworkAccess(this);
    QNetworkRequest request(url);
    // Ends a transfer that has gone quiet for this long.
    request.setTransferTimeout(probeTimeoutMs_);
    // Off while a probe runs, so there is one at a time; the reply handler or a page change turns
    // it on again.
    testButton_->setEnabled(false);
    report(tr_("TESTING…"), true);
    QNetworkReply* reply = network_->get(request);
    // Remembered so that onBrokerChanged can drop the reply if the trader leaves the page first.
    probe_ = reply;
    // The transfer bound counts only a silence: a gateway that trickles its answer would hold
    // the probe (and the Test button) for as long as it trickled. This one counts from the start.
    QTimer::singleShot(probeTimeoutMs_, reply, [reply] { reply->abort(); });
    // Read now, so the answer names the symbol that stood in the form when Test was pressed, even
    // if it is edited meanwhile.
    const QString symbol = ibkrSymbol_->text().trimmed().toUpper();
    // What the certificate check refused, when it did: a handshake refused for the certificate
    // and one refused because the far side speaks no TLS are told apart in the trader's words.
    auto certificate = std::make_shared<QString>();
    // Keeps the first error's words for the reply handler below and does not ask to ignore the
    // errors, so the handshake still fails. The string is shared by the two handlers because both
    // run after this method has returned.
    connect(reply, &QNetworkReply::sslErrors, this, [certificate](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && certificate->isEmpty())
            *certificate = errors.first().errorString();
    });
    // Needed further down: a connection closed without an answer suggests the other scheme only
    // when http was used.
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    replyreader::read(reply, ReplyKind::BrokerRest, this, [this, symbol, report, certificate, tls](const ReplyEnd& end) {
        // Cleared first, so a page change from here on does not try to drop a reply that has
        // already ended.
        probe_ = nullptr;
        testButton_->setEnabled(currentPage() != Rithmic);
        const int status = end.httpStatus;
        const QNetworkReply::NetworkError error = end.error;
        // Tested before the status and error codes, and shown in the reader's own words.
        if (end.refused)
            return report(LocaleText([why = end.errorText] { return tr_("Gateway probe failed — %1").arg(why); }),
                          false);
        if (error == QNetworkReply::NoError && status >= 200 && status <= 299)
            return report(LocaleText([symbol] {
                              return tr_("Gateway session live — Connect streams %1 depth into the DOM.")
                                  .arg(symbol.isEmpty() ? QStringLiteral("contract") : symbol);
                          }),
                          true);
        // Tested before the error codes because Qt reports these statuses as errors too, and the
        // general failure text would hide the useful advice. Either one shows that the gateway is
        // up and answering.
        if (status == 401 || status == 403)
            return report(tr_("Gateway is running but not signed in — finish the browser login, then retry."), false);
        if (error == QNetworkReply::ConnectionRefusedError)
            return report(tr_("Gateway not running — start your local gateway, sign in, then retry."), false);
        // Both time bounds end here: the abort from the timer above arrives as a cancelled
        // operation, a timed-out transfer as one or the other.
        if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
            return report(tr_("No response from the gateway — check the URL and port."), false);
        // Must stand before the plain handshake case below, which matches the same error and would
        // take it over.
        if (error == QNetworkReply::SslHandshakeFailedError && !certificate->isEmpty())
            return report(LocaleText([why = *certificate] {
                              return tr_("Gateway's certificate is not trusted (%1) — add the gateway's certificate "
                                         "to this computer's trusted certificates, then retry.")
                                  .arg(why);
                          }),
                          false);
        if (error == QNetworkReply::SslHandshakeFailedError)
            return report(tr_("Gateway does not answer over https at this address — if it serves plain http, begin "
                              "the URL with http://, then retry."),
                          false);
        // Over http, a server that expects TLS may simply close the connection. Over https the
        // same error says nothing about the scheme, so it goes on to the general message.
        if (error == QNetworkReply::RemoteHostClosedError && !tls)
            return report(tr_("Gateway closed the connection without an answer — if it serves https, begin the URL "
                              "with https://, then retry."),
                          false);
        // Everything not recognised above, including other HTTP statuses such as 404 or 500, is
        // shown with the reader's own error text.
        report(LocaleText([why = end.errorText] { return tr_("Gateway probe failed — %1").arg(why); }), false);
    });
}

} // namespace quorvane
