// The backtest window: the trader writes a strategy script, picks a symbol, timeframe and date
// range, and the service runs it; the window shows the statistics table and the equity curve.
// It computes nothing itself. The same request drives the slow-period sweep and the
// walk-forward analysis, which share the controls, table, canvas and status line. A single
// run's outcome, and every failure shown through the error display, goes on the result bus.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "panels/backtest/backtests.h"
#include "render/canvas/SkRefCnt.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SkSurface;

namespace quorvane {

class EngineHandle;

class BacktestWindow : public QWidget {
    Q_OBJECT
public:
    struct SweepPoint {
        int slow = 0;
        bool ok = false;
        double returnPct = 0;
        double sharpe = 0;
        double winRate = 0; // fraction
        int trades = 0;
        double maxDrawdownPct = 0;
        double finalEquity = 0;
        QString error;
        std::vector<double> equity;
    };
    struct WfPair {
        QDate isStart, isEnd, oosStart, oosEnd;
        int bestSlow = -1;
        double bestIsReturnPct = 0;
        bool inSampleRan = false;    // a candidate had a result, traded or not
        bool inSampleTraded = false; // a candidate traded, with or without a return
        bool oosOk = false;
        double oosReturnPct = 0;
        int oosTrades = 0;
        double oosMaxDrawdownPct = 0;
        QString error;
        std::vector<double> oosEquity;
    };

    BacktestWindow(EngineHandle* engine, QWidget* parent = nullptr);
    ~BacktestWindow() override;

    // The request body: explicit days when valid, else the From and To editors' days.
    QString buildSpecJson(const QString& source, int fast, int slow, const QDate& start = QDate(),
                          const QDate& end = QDate()) const;
    std::vector<int> sweepValues() const;

    QString statusText() const;
    const std::vector<double>& equityCurve() const { return equityPoints; }
    const std::vector<SweepPoint>& sweepResults() const { return sweepPoints; }
    const std::vector<WfPair>& walkForwardPairs() const { return wfPairs; }
    bool busy() const { return runBusy || sweepBusy || wfBusy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onRun();
    void onClear();
    // Ends the run, sweep or walk-forward in flight: its request is dropped and nothing of it
    // is shown or published.
    void onStop();
    void onSweep();
    void onWalkForward();

private:
    void buildUi();
    void loadTemplateForStrategy();
    void currentFastSlow(int& fast, int& slow) const;
    void setControlsEnabled(bool enabled);
    void showRunError(const QString& text);
    void renderEquityCurve();
    void populateStatsTable(double totalPnl, int trades, double winRate, double maxDrawdownPct, double sharpe,
                            double profitFactor, double totalReturnPct, double expectancy);
    void applyRunResult(const backtests::ReplyRead& r);
    // Posts one request; the handler gets the HTTP status (0 when none), whether the transfer
    // failed, and the reply read on the reader's pool (a failed reply's "error" in its
    // errorText). A reply still in flight dies with the window and never calls back.
    void postSpec(const QString& body,
                  std::function<void(int status, bool transportError, const backtests::ReplyRead&)> done);

    // The range's slow periods above the strategy's fast period, and that fast period; false
    // after refusing with `refusal` (English, its %1 the fast period) when fewer than two are left.
    bool slowPeriodsAboveFast(const std::vector<int>& range, const char* refusal, int* fast, std::vector<int>* values);
    void fireSweepPoint(int index);
    void finalizeSweep();
    void fireWfRequest(int pair, int candidate);
    void finalizeWalkForward();

    EngineHandle* engine = nullptr;
    QComboBox* strategyBox = nullptr;
    QComboBox* symbolBox = nullptr;
    QComboBox* timeframeBox = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QPlainTextEdit* editor = nullptr;
    QPushButton* runButton = nullptr;
    QPushButton* clearButton = nullptr;
    // Enabled only while a request is out: a slow runner never holds the window.
    QPushButton* stopButton = nullptr;
    QNetworkReply* inFlight = nullptr;
    QPushButton* sweepButton = nullptr;
    QSpinBox* sweepFrom = nullptr;
    QSpinBox* sweepTo = nullptr;
    QSpinBox* sweepSteps = nullptr;
    QLabel* equityLabel = nullptr;
    QTableWidget* statsTable = nullptr;
    QLabel* statusLabel = nullptr;
    QNetworkAccessManager* net = nullptr;
    bool runBusy = false;
    bool sweepBusy = false;
    QString sweepSource;
    int sweepFast = 20;
    std::vector<SweepPoint> sweepPoints;
    QPushButton* walkForwardButton = nullptr;
    QSpinBox* foldsSpin = nullptr;
    bool wfBusy = false;
    QString wfSource;
    int wfFast = 20;
    std::vector<int> wfCandidates;
    std::vector<WfPair> wfPairs;
    sk_sp<SkSurface> surface;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::vector<double> equityPoints;
};

} // namespace quorvane
