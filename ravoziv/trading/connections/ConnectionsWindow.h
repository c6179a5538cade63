// The one window where the trader sets up a broker or a market-data venue: ten kinds, one page
// each, a status card beside it, Test and Save underneath. It connects nothing itself: Save
// validates, sends secrets to the keychain (never a setting or a file), keeps the non-secret
// fields in "brokerConnections/" or broker.json, and asks the main window through a signal.
#pragma once

#include "core/LocaleText.h"
#include "services/keychain.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/sessions/RithmicSessionConfig.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QNetworkReply;

class QCheckBox;
class QComboBox;
class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QVBoxLayout;

namespace quorvane {

class FixSession;
class IbkrSession;

class ConnectionsWindow : public QDialog {
    Q_OBJECT
public:
    enum Page : int {
        Ibkr = 0,
        Ironbeam,
        CryptoMarketData,
        CryptoTrade,
        MetaTrader,
        Oanda,
        Alpaca,
        Fix,
        Rithmic,
        Tastytrade,
        PageCount
    };
    enum class Capability : int { MarketData = 0, Execution = 1 };

    ConnectionsWindow(RithmicSessionConfig rithmic, FixSessionConfig fix, FixSession* fixSession, IbkrSession* ibkr,
                      QWidget* parent = nullptr);
    ~ConnectionsWindow() override;

    void setLiveIbkrSession(IbkrSession* session);
    // The end of the IBKR connect this window asked for; `cancelled` when the trader gave it up.
    void reportConnectResult(bool success, const QString& message, bool cancelled = false);
    // An IBKR connect asked for here has not ended yet.
    bool isConnecting() const { return connectPending_; }

    // Cancel, Escape and the close box: with a page's edits not yet saved the trader is asked
    // before they are dropped, and "keep editing" shows that page again.
    void reject() override;

    // What the last Save said about where its secrets went ("… stored in your OS keychain" or
    // "… kept for this session only"); the opener shows it once the window has closed.
    QString saveNote() const { return saveNote_.text(); }
    // The same, kept so the status bar can write it again after a language switch.
    const LocaleText& saveNoteText() const { return saveNote_; }

    // The crypto market-data venues, in the order of the depth session's venue numbers.
    struct CryptoVenue {
        const char* name;
        const char* symbols;
    };
    static const CryptoVenue kCryptoVenues[21];
    static constexpr const char* kBrokerNames[PageCount] = {
        "IBKR (Equity / Futures)",   "Ironbeam (Futures)", "Crypto (Market Data)",
        "Crypto (Account Trading)",  "MetaTrader (MT4/5)", "OANDA (Forex)",
        "Alpaca (Stocks / Options)", "FIX (Advanced)",     "Rithmic (Advanced / ISV-pending)",
        "Tastytrade (Options)"};

    // The plant rows of the Rithmic card (no Rithmic session runs in this program; the rows
    // show what a session would report).
    void setPlantStatus(const QString& plant, const QString& state, int attempt);

    // The IBKR probe's wait; tests shorten it.
    void setProbeTimeoutForTesting(int ms) { probeTimeoutMs_ = ms; }

    // "7f3a…": 128 bits from the system's secure source as 32 lower-case hex digits.
    static QString generateBridgeToken();
    // The symbols field split at "," with empty pieces dropped and each piece trimmed.
    static QStringList symbolList(const QString& text);

signals:
    void ibkrConnectRequested(const QString& accountId, const QString& gatewayUrl, const QString& symbol, qint64 conid,
                              const QString& exchange);
    // The password and API key are in the keychain entries the session reads; they never
    // travel through a signal.
    void ironbeamConnectRequested(const QString& userName, bool demo, const QStringList& symbols);
    void cryptoConnectRequested(int venue, const QStringList& symbols);
    void cryptoTradeConnectRequested(const QString& venueKey, const QString& apiKey, bool testnet,
                                     const QStringList& symbols);
    void mtConnectRequested(quint16 port, const QString& token, const QStringList& symbols);
    void oandaConnectRequested(const QString& accountId, bool practice, const QStringList& instruments);
    void alpacaConnectRequested(bool paper, const QStringList& symbols);
    void tastytradeConnectRequested(const QString& login, const QString& underlying);
    void ibkrDisconnectRequested();
    // Cancel while the IBKR connect is under way.
    void ibkrConnectCancelRequested();
    void configSaved(const quorvane::RithmicSessionConfig& config);
    void fixConfigSaved(const quorvane::FixSessionConfig& config);

private slots:
    void onBrokerChanged(int page);
    void onTestConnection();
    void onSave();
    // Removes the shown connection's secrets from the keychain (after asking) and empties their
    // fields: the way a trader takes an account off this computer.
    void onForget();
    // The end of a Save or Connect that went through: the page counts as saved, the window
    // closes (or names the pages still unsaved) and says where the secrets went.
    void finishSave(int page, bool secrets);

private:
    void buildLayout();
    void buildActionButtons(QVBoxLayout* column);
    void buildIbkrStatusPanel(QVBoxLayout* layout);
    void buildNotesStatusPanel(QVBoxLayout* layout, const QString& title, const QString& notes);
    void buildFixStatusPanel(QVBoxLayout* layout);
    void refreshFixSecretNote();
    void buildStatusPanel(QVBoxLayout* layout);
    void buildIbkrEditorPanel(QVBoxLayout* layout);
    void buildIronbeamEditorPanel(QVBoxLayout* layout);
    void buildCryptoMarketDataEditorPanel(QVBoxLayout* layout);
    void buildBybitTradeEditorPanel(QVBoxLayout* layout);
    void buildMtEditorPanel(QVBoxLayout* layout);
    void buildOandaEditorPanel(QVBoxLayout* layout);
    void buildAlpacaEditorPanel(QVBoxLayout* layout);
    void buildTastytradeEditorPanel(QVBoxLayout* layout);
    void buildFixEditorPanel(QVBoxLayout* layout);
    void buildRithmicEditorPanel(QVBoxLayout* layout);
    void restoreFormDefaults();
    void persistFormDefaults(int page);
    void refreshIbkrStatusCard();
    void showFixState(int state);
    void updateActionButtonsForPage(int page);
    void applyPageLock(int page);
    void updateAccountTag();
    void pullFixFormIntoConfig();
    void pullFormIntoConfig();
    void probeGateway();
    int currentPage() const;
    void setResult(const QString& text, const QString& colour);
    void fail(const QString& text);
    // A note composed with what went wrong: a language switch composes it again in the new language.
    void setResult(const LocaleText& text, const QString& colour);
    void fail(const LocaleText& text);
    // Stores one secret; false (after saying why on the result line) when it went nowhere.
    bool storeSecret(const QString& entry, const QString& value, bool required);
    void keptThisRunOnly(const QString& entry, const QString& reason);
    QString venueKey() const;
    // The entry names the pages' secrets go under, for the choices the form shows now.
    QString oandaEntry() const;
    QString alpacaPrefix() const;
    QString tradePrefix() const;
    // What a secret field gives Save: the text typed, or, left blank, what the keychain already
    // holds under the entry (empty when it holds nothing).
    struct FieldSecret {
        QString text;
        bool typed = false;
    };
    FieldSecret typedOrKept(const QLineEdit* field, const QString& entry, bool trimmed);
    // Each secret field says whether a Save put its secret in the keychain before, so a trader
    // who connected once leaves it blank instead of typing it again.
    void showKeptSecrets();
    // The pages whose fields differ from what they held when the window opened or the page was
    // last saved, in page order, leaving out `except`.
    QList<int> unsavedPages(int except = -1) const;
    // The keychain entries the page keeps for the choices it shows now; empty for a page that
    // keeps none of its own (IBKR, crypto market data; FIX and Rithmic keep theirs with broker.json).
    QStringList keptEntries(int page) const;
    void markSaved(int page);

    RithmicSessionConfig rithmic_;
    FixSessionConfig fix_;
    QPointer<FixSession> fixSession_;
    QPointer<IbkrSession> ibkr_;
    bool connectPending_ = false;
    LocaleText saveNote_;
    QStringList thisRunOnly_; // entries the keychain refused during the current Save, with its reason
    int probeTimeoutMs_ = 4000;
    // The IBKR gateway probe under way, if any: given up when the trader leaves its page.
    QPointer<QNetworkReply> probe_;
    QByteArray savedForms_[PageCount]; // each page's fields as opened or last saved, as a digest

    QComboBox* brokerCombo_ = nullptr;
    QStackedWidget* statusStack_ = nullptr;
    QStackedWidget* settingsStack_ = nullptr;
    QWidget* noticeStrip_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QGraphicsOpacityEffect* lockEffect_ = nullptr;
    QFrame* ibkrLed_ = nullptr;
    QLabel* ibkrValue_ = nullptr;
    QLabel* ibkrDetail_ = nullptr;
    QFrame* fixLed_ = nullptr;
    QLabel* fixValue_ = nullptr;
    QLabel* fixLogoutNote_ = nullptr; // the broker's own words when it logged the session out
    QLabel* fixSecretNote_ = nullptr; // where the FIX password is kept
    QFrame* plantLeds_[4] = {};
    QLabel* plantValues_[4] = {};
    QPushButton* testButton_ = nullptr;
    QPushButton* disconnectButton_ = nullptr;
    QPushButton* forgetButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;

    // Page 0
    QLineEdit* ibkrAccount_ = nullptr;
    QLabel* ibkrAccountTag_ = nullptr;
    QLineEdit* ibkrGateway_ = nullptr;
    QLineEdit* ibkrSymbol_ = nullptr;
    QLineEdit* ibkrConid_ = nullptr;
    QLineEdit* ibkrExchange_ = nullptr;
    // Page 1
    QLineEdit* ironUser_ = nullptr;
    QLineEdit* ironPassword_ = nullptr;
    QLineEdit* ironApiKey_ = nullptr;
    QCheckBox* ironDemo_ = nullptr;
    QLineEdit* ironSymbols_ = nullptr;
    // Page 2
    QComboBox* cryptoVenue_ = nullptr;
    QLineEdit* cryptoSymbols_ = nullptr;
    // Page 3
    QComboBox* tradeVenue_ = nullptr;
    QLineEdit* tradeApiKey_ = nullptr;
    QLineEdit* tradeSecret_ = nullptr;
    QLineEdit* tradePassphrase_ = nullptr;
    QCheckBox* tradeShow_ = nullptr;
    QCheckBox* tradeTestnet_ = nullptr;
    QLineEdit* tradeSymbols_ = nullptr;
    // Page 4
    QLineEdit* mtPort_ = nullptr;
    QLineEdit* mtToken_ = nullptr;
    QLineEdit* mtSymbols_ = nullptr;
    // Page 5
    QLineEdit* oandaToken_ = nullptr;
    QLineEdit* oandaAccount_ = nullptr;
    QCheckBox* oandaPractice_ = nullptr;
    QLineEdit* oandaSymbols_ = nullptr;
    // Page 6
    QLineEdit* alpacaKey_ = nullptr;
    QLineEdit* alpacaSecret_ = nullptr;
    QCheckBox* alpacaShow_ = nullptr;
    QCheckBox* alpacaPaper_ = nullptr;
    QLineEdit* alpacaSymbols_ = nullptr;
    // Page 9
    QLineEdit* ttLogin_ = nullptr;
    QLineEdit* ttPassword_ = nullptr;
    QCheckBox* ttShow_ = nullptr;
    QLineEdit* ttSymbol_ = nullptr;
    // Page 7
    QLineEdit* fixHost_ = nullptr;
    QSpinBox* fixPort_ = nullptr;
    QLineEdit* fixSender_ = nullptr;
    QLineEdit* fixTarget_ = nullptr;
    QSpinBox* fixHeartbeat_ = nullptr;
    QCheckBox* fixTls_ = nullptr;
    QLineEdit* fixUser_ = nullptr;
    QLineEdit* fixPassword_ = nullptr;
    QCheckBox* fixShow_ = nullptr;
    QSpinBox* fixInitialBackoff_ = nullptr;
    QSpinBox* fixMaxBackoff_ = nullptr;
    QSpinBox* fixCircuitFailures_ = nullptr;
    QSpinBox* fixCircuitWindow_ = nullptr;
    bool fixPasswordEdited_ = false;
    // Page 8
    QComboBox* rSystem_ = nullptr;
    QLineEdit* rAppName_ = nullptr;
    QLineEdit* rAppVersion_ = nullptr;
    QLineEdit* rUser_ = nullptr;
    QLineEdit* rPassword_ = nullptr;
    QCheckBox* rShow_ = nullptr;
    QLineEdit* rOrderUrl_ = nullptr;
    QLineEdit* rPnlUrl_ = nullptr;
    QLineEdit* rTickerUrl_ = nullptr;
    QLineEdit* rHistoryUrl_ = nullptr;
    QLineEdit* rRepositoryUrl_ = nullptr;
    QLineEdit* rAccountId_ = nullptr;
    QLineEdit* rFcmId_ = nullptr;
    QLineEdit* rIbId_ = nullptr;
    QLineEdit* rTradeRoute_ = nullptr;
    QComboBox* rExchange_ = nullptr;
    QCheckBox* rGate_ = nullptr;
    QLineEdit* rTimezone_ = nullptr;
    QTimeEdit* rSunOpen_ = nullptr;
    QTimeEdit* rSunClose_ = nullptr;
    QCheckBox* rMonThu_ = nullptr;
    QTimeEdit* rFriOpen_ = nullptr;
    QTimeEdit* rFriClose_ = nullptr;
    QSpinBox* rCap_ = nullptr;
    QSpinBox* rPoll_ = nullptr;
    bool rPasswordEdited_ = false;
};

} // namespace quorvane
