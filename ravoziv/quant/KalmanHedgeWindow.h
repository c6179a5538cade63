// The Kalman hedge ratio: over the last 250 common days of two symbols' log closes, a two-state
// filter of log A = alpha + beta log B with random-walk states, showing beta's path with its
// 2-sigma band, the filtered spread against its mean and 1-sigma band, and how much beta drifts.
// Runs on construction and on each edit of a symbol or a noise value; no timer.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "data/PairedLegs.h"
#include "core/LocaleText.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QLineEdit;

namespace quorvane {

class EngineHandle;

class KalmanHedgeWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit KalmanHedgeWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Where the bars come from; the engine's recent bars by default.
    void setBarSource(RecentBarsRead read);

    const std::vector<double>& betaSeries() const { return m_betas; }
    const std::vector<double>& betaSdSeries() const { return m_betaSds; }
    const std::vector<double>& innovations() const { return m_innovations; }
    const QString& symbolA() const { return m_a; }
    const QString& symbolB() const { return m_b; }
    int dayCount() const { return m_days; }
    double alpha() const { return m_alpha; }
    double beta() const { return m_beta; }
    double betaSd() const { return m_betaSd; }
    double tStat() const { return m_t; }
    double spreadZ() const { return m_z; }
    // The leading days of the innovations that the spread's chart and z leave out.
    std::size_t burnIn() const { return m_burnIn; }
    const QString& verdict() const { return m_verdict; }
    QColor verdictColour() const { return m_verdictColour; }
    bool hasResult() const { return m_hasResult; }
    const QString& message() const { return m_message.text(); }
    std::size_t droppedDays() const { return m_dropped; }
    QLineEdit* fieldA() const { return m_fieldA; }
    QLineEdit* fieldB() const { return m_fieldB; }
    QDoubleSpinBox* observationNoise() const { return m_r; }
    QDoubleSpinBox* processNoise() const { return m_q; }

    // The verdict on a beta path's drift: under 0.02 stable, under 0.1 mild, else re-hedge often.
    static QString verdictFor(double drift, QColor* colour);

public slots:
    void onRun();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();
    int paintBetaChart(QPainter& p, const QRect& box);
    void paintInnovationChart(QPainter& p, const QRect& box);

    EngineHandle* m_engine = nullptr;
    RecentBarsRead m_read;
    QLineEdit* m_fieldA = nullptr;
    QLineEdit* m_fieldB = nullptr;
    QDoubleSpinBox* m_r = nullptr;
    QDoubleSpinBox* m_q = nullptr;
    std::vector<double> m_betas, m_betaSds, m_innovations;
    QString m_a = QStringLiteral("KO");
    QString m_b = QStringLiteral("PEP");
    int m_days = 0;
    double m_alpha = 0.0, m_beta = 0.0, m_betaSd = 0.0, m_t = 0.0, m_z = 0.0;
    std::size_t m_burnIn = 0;
    QString m_verdict;
    QColor m_verdictColour;
    bool m_hasResult = false;
    LocaleText m_message; // written again in the desk's language after a switch
    std::size_t m_dropped = 0;
};

} // namespace quorvane
