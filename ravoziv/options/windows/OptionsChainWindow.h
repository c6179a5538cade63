// The docked options chain: spot, at-the-money volatility and expiry over a calls | strike |
// puts table. It fetches its symbol's chain every 30 s while visible, lets the trader pick
// another expiry (kept per symbol for the window's life) and has the engine build the rows on
// the workspace-build pool; only the latest computation for the current symbol is applied.
#pragma once

#include "data/PanelComputeSlot.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "options/windows/ChainAbsence.h"

#include <QByteArray>
#include <QHash>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace quorvane {

class EngineHandle;
class OptionsChainModel;
class PanelDataFetcher;

class OptionsChainWindow : public QWidget {
    Q_OBJECT
public:
    // One computation's result, moved from the pool to the GUI thread.
    struct ChainBuild {
        std::unique_ptr<OptionsChainV2Workspace> workspace; // null when the computation failed
        QStringList expiries;
        QString selectedExpiry;
        QString symbol;
        QString error;
    };
    enum Overlay : int { OverlayNone = 0, OverlayNoFeed = 1, OverlayLoading = 2 };

    static constexpr int kRefreshMs = 30000;

    OptionsChainWindow(EngineHandle* engine, QWidget* parent = nullptr);
    ~OptionsChainWindow() override;

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

    void fetchChain();
    void rebuildWorkspace();
    bool applyChainPayload(const QString& symbol, const QByteArray& payload);
    void applyChainBuild(ChainBuild& build);
    void onChainIngested(const QString& symbol);
    void beginSwitch(const QString& expiry);
    // The expiry menu's action: a new choice for the current symbol.
    void chooseExpiry(const QString& expiry);
    QByteArray currentChainJson() const;

    void refreshHeader();
    void showOverlay(int kind);
    void showExpiryMenu();
    QString expiryPickerText(const QString& expiry) const;

    // What the panel shows, for its owner and tests.
    OptionsChainModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    int overlay() const { return m_overlayKind; }
    QString overlayTitle() const;
    QString overlayBody() const;
    QString spotText() const;
    QString atmIvText() const;
    QString expiryLabelText() const;
    QStringList expiries() const { return m_expiries; }
    QString selectedExpiry() const { return m_selectedExpiry; }
    QString chosenExpiry(const QString& symbol) const { return m_choices.value(symbol.toUpper()); }
    bool isSwitching() const { return m_switching; }
    bool rebuildPending() const { return m_rebuildPending; }
    uint64_t latestComputeId() const { return m_latestId; }
    // The engine's refusal of the latest chain while the previous rows stay on display.
    QString lastError() const { return m_lastError; }
    // The wall clock the days to expiry are counted from (ms since the epoch); a test pins it.
    void setClockForTest(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

signals:
    void openBrokerConnectionsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildUi();
    void onFetched(const QByteArray& payload);
    void onFetchFailed(const QString& error);
    void clearErrorNotice();

    EngineHandle* m_engine = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QString m_symbol = QStringLiteral("ES");
    QString m_requestSymbol;
    QString m_requestExpiry;
    QStringList m_expiries;
    QString m_selectedExpiry;
    QHash<QString, QString> m_choices;
    QByteArray m_localPayload;
    QString m_localSymbol;
    bool m_switching = false;
    PanelComputeSlot<ChainBuild> m_compute;
    uint64_t m_latestId = 0;
    bool m_rebuildPending = false;
    QString m_headerSymbol;
    int m_overlayKind = OverlayNone;
    QString m_lastError;
    // Why no chain is on display, where the service told: the overlay says so, rather than ask
    // for a broker that may well be connected.
    ChainAbsence m_noChainReason = ChainAbsence::Unknown;
    QString m_noChainDetail;

    OptionsChainModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_spotValue = nullptr;
    QLabel* m_atmIvValue = nullptr;
    QLabel* m_expiryValue = nullptr;
    QLabel* m_errorNotice = nullptr;
    QWidget* m_overlay = nullptr;
    QLabel* m_overlayTitle = nullptr;
    QLabel* m_overlayBody = nullptr;
    QPushButton* m_overlayButton = nullptr;
    std::function<int64_t()> m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

} // namespace quorvane
