// The pair spread: the ratio of a long leg to a short leg as a mean-reversion trade, with the
// rolling z-score and its signal, the hedge beta of the daily returns, the ratio's half-life,
// a heat strip of the z history and both legs normalised to 100. Recomputes every 5 s while
// shown; paints itself directly (no cached panel base).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/LocaleText.h"
#include "data/PairedLegs.h"
#include "selftest/FixedClock.h"

class QLineEdit;
class QSpinBox;
class QTimer;

namespace quorvane {

class EngineHandle;

class PairSpreadWindow : public QWidget {
    Q_OBJECT
public:
    explicit PairSpreadWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Where the bars come from; the engine's recent bars by default. Tests hand in a refusing read.
    void setBarSource(RecentBarsRead read);

    const QString& longSymbol() const { return m_long; }
    const QString& shortSymbol() const { return m_short; }
    int window() const { return m_window; }
    const std::vector<double>& longCloses() const { return m_longCloses; }
    const std::vector<double>& shortCloses() const { return m_shortCloses; }
    const std::vector<double>& ratios() const { return m_ratio; }
    const std::vector<double>& zSeries() const { return m_z; }
    const QString& message() const { return m_message.text(); }
    double latestZ() const { return m_latestZ; }
    bool latestZMeasured() const { return m_latestZMeasured; }
    double hedgeBeta() const { return m_beta; }
    double halfLife() const { return m_halfLife; }
    const QString& signalText() const { return m_signal.text(); }
    QColor signalColour() const { return m_signalColour; }
    bool hasData() const { return !m_z.empty() && m_computedAt.taken(); }
    std::size_t droppedDays() const { return m_dropped; }
    std::int64_t flashUntilMs() const { return m_flashUntilMs; }
    int flashDirection() const { return m_flashDirection; }
    QLineEdit* longField() const { return m_longField; }
    QLineEdit* shortField() const { return m_shortField; }
    QSpinBox* windowBox() const { return m_windowBox; }

    // The signal of a z, first match: >= 2 short the spread, <= -2 long it, |z| <= 0.5 flat, else hold.
    static QString signalFor(double z, QColor* colour);
    // The empty state's text for the current message and symbols.
    QString emptyText() const;

public slots:
    void onParametersChanged();
    void onTick();
    void recompute();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildUi();
    void paintHeatStrip(QPainter& p, int w);
    void paintLegs(QPainter& p, int w, int h);

    EngineHandle* m_engine = nullptr;
    RecentBarsRead m_read;
    QLineEdit* m_longField = nullptr;
    QLineEdit* m_shortField = nullptr;
    QSpinBox* m_windowBox = nullptr;
    QString m_long = QStringLiteral("KO");
    QString m_short = QStringLiteral("PEP");
    int m_window = 60;
    std::vector<double> m_longCloses, m_shortCloses, m_ratio, m_z;
    // Written again in the desk's language after a switch, from the run's figures.
    LocaleText m_message;
    double m_latestZ = 0.0;
    bool m_latestZMeasured = false;
    double m_beta = 0.0;
    double m_halfLife = -1.0;
    LocaleText m_signal;
    QColor m_signalColour;
    OwnStamp m_computedAt;
    double m_previousZ = 0.0;
    std::int64_t m_flashUntilMs = 0;
    int m_flashDirection = 1;
    std::size_t m_dropped = 0;
    QTimer* m_recomputeTimer = nullptr;
};

} // namespace quorvane
