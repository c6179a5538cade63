// The Engle-Granger cointegration test of two symbols: log A regressed on log B over the last
// 250 common days, an ADF regression with one lagged difference on the residuals, the t-stat
// against the 1/5/10 % critical values, the hedge ratio, half-life and the residual spread with
// its 1-sigma band. Runs on construction, on an edited symbol and on RUN; no timer.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "data/PairedLegs.h"
#include "core/LocaleText.h"
#include "render/PerfPanel.h"

class QLineEdit;
class QPushButton;

namespace quorvane {

class EngineHandle;

class CointegrationWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit CointegrationWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Where the bars come from; the engine's recent bars by default.
    void setBarSource(RecentBarsRead read);

    const QString& symbolA() const { return m_a; }
    const QString& symbolB() const { return m_b; }
    const std::vector<double>& residuals() const { return m_residuals; }
    double alpha() const { return m_alpha; }
    double beta() const { return m_beta; }
    double tStat() const { return m_t; }
    double halfLife() const { return m_halfLife; }
    bool hasResult() const { return m_hasResult; }
    const QString& significance() const { return m_significance.text(); }
    const QString& status() const { return m_status.text(); }
    QColor statusColour() const { return m_statusColour; }
    std::size_t droppedDays() const { return m_dropped; }
    QLineEdit* fieldA() const { return m_fieldA; }
    QLineEdit* fieldB() const { return m_fieldB; }
    QString emptyText() const;

    // The significance text, verdict and colour of an ADF t-statistic.
    struct Verdict {
        QString significance;
        QString status;
        QColor colour;
    };
    static Verdict verdictFor(double tStat);

public slots:
    void onRun();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();
    void paintResiduals(QPainter& p, const QRect& box, double mean, double sd, double z);

    EngineHandle* m_engine = nullptr;
    RecentBarsRead m_read;
    QLineEdit* m_fieldA = nullptr;
    QLineEdit* m_fieldB = nullptr;
    QPushButton* m_run = nullptr;
    QString m_a = QStringLiteral("KO");
    QString m_b = QStringLiteral("PEP");
    std::vector<double> m_residuals;
    double m_alpha = 0.0, m_beta = 0.0, m_t = 0.0;
    double m_halfLife = 0.0;
    bool m_hasResult = false;
    // Written again in the desk's language after a switch, from the run's figures.
    LocaleText m_significance;
    LocaleText m_status;
    QColor m_statusColour;
    std::size_t m_dropped = 0;
};

} // namespace quorvane
