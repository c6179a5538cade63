// A dollar total split across a typed basket so that each leg carries the same volatility
// budget: weights by inverse annualised volatility of the engine's last daily bars, dollars and
// shares per leg, the basket's volatility with the legs taken as uncorrelated and a
// diversification ratio. Recomputes on every edit and every 2 s while shown.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "analytics/AnalyticsBars.h"
#include "core/LocaleText.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace quorvane {

class EngineHandle;

class RiskParityWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double sigma = 0.0;
        double invSigma = 0.0;
        double weight = 0.0;
        double alloc = 0.0;
        double price = 0.0;
        double shares = 0.0; // units: shares, coins or contracts of the leg's point value
        bool unitsKnown = true; // false where one unit's dollar worth is unknown (a euro contract)
    };

    static constexpr std::size_t kBarCount = 60;
    static constexpr int kPeriodMs = 2000;

    RiskParityWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    double basketSigma() const { return m_basketSigma; }
    double avgLegSigma() const { return m_avgLegSigma; }
    double diversification() const;
    int64_t oldestBarMs() const { return m_oldestBarMs; }
    QString statusText() const { return m_statusText; }
    // The typed legs the split leaves out and why ("BTC left out: no bars"), in the desk's
    // language; empty when every leg is in.
    QString leftOutText() const { return m_leftOut.text(); }
    QLineEdit* symbolsEdit() const { return m_symbols; }
    // The typed basket: the comma-separated symbols, trimmed and upper-cased, blanks left out.
    QStringList basket() const;
    QDoubleSpinBox* totalSpin() const { return m_total; }
    QLabel* basketLabel() const { return m_basketLabel; }
    QLabel* diversificationLabel() const { return m_diversificationLabel; }
    void setBarReaderForTest(BarRead read) { m_read = std::move(read); }

public slots:
    void onTick();
    void onInputsChanged();
    void recompute();

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void buildUi();
    void clearLabels();

    BarRead m_read;
    QLineEdit* m_symbols = nullptr;
    QDoubleSpinBox* m_total = nullptr;
    QLabel* m_basketLabel = nullptr;
    QLabel* m_diversificationLabel = nullptr;
    QTimer* m_timer = nullptr;
    QList<Row> m_rows;
    double m_basketSigma = 0.0;
    double m_avgLegSigma = 0.0;
    int64_t m_oldestBarMs = 0;
    QString m_statusText;
    LocaleText m_leftOut;
};

} // namespace quorvane
