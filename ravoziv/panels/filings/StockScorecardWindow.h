// One company's quality from its annual SEC filings: the Piotroski F-score with its nine
// tests and the figures behind each, the Altman Z with its zone, three quality ratios and the
// annual revenue and free cash flow, revealed by a short entry animation after every good
// reply. Follows the symbol bus; a reply is shown only under the symbol it was asked for.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include "panels/filings/filings.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

namespace company {
class CompanyFetch;
}

class StockScorecardWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Test {
        QString label;
        QString detail;
        int pass = -1; // 1 passed, 0 failed, -1 not scored
    };
    struct Year {
        QString label;
        double revenue;
        double fcf;
        double netIncome;
        double grossMargin;
    };

    static constexpr const char* kPath = "/api/panels/stock-scorecard";
    static constexpr int kTransitionMs = 1250;

    StockScorecardWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString companyName() const { return m_name; }
    QString dataState() const { return m_dataState; }
    // None where the reply lacks them: they read as missing, never as a score of 0.
    std::optional<int> fScore() const { return m_score; }
    std::optional<int> testsScored() const { return m_scored; }
    const QList<Test>& tests() const { return m_tests; }
    const QList<Year>& years() const { return m_years; }
    double altmanZ() const { return m_altmanZ; }
    QString altmanZone() const { return m_zone; }
    QString errorText() const { return m_error; }
    double progress() const { return m_transition.progress(); }
    bool transitionRunning() const { return m_transition.running(); }

public slots:
    void refresh();
    void onSymbolChanged(const QString& symbol);
    void onCard(const QByteArray& bytes);
    void onFailed(const QString& message);
    void startTransition();

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    company::CompanyFetch* m_fetch;
    QTimer* m_refreshTimer;
    QString m_symbol;
    QString m_name;
    QString m_fiscalCurrent;
    QString m_fiscalPrior;
    QString m_dataState;
    std::optional<int> m_score;
    std::optional<int> m_scored;
    QList<Test> m_tests;
    double m_altmanZ;
    QString m_zone;
    double m_accruals;
    double m_cashConversion;
    double m_dilutionPct;
    QList<Year> m_years;
    OwnStamp m_lastOk;
    QString m_error;
    filings::Transition m_transition;
};

} // namespace quorvane
