// Granger causality between two symbols' daily log returns, both ways: whether X's past
// returns improve a prediction of Y's (X leads Y) and the reverse, as F statistics against the
// 5 % critical value, with the best lag and the larger F at every lag up to the chosen order.
// Runs on construction, on an edited symbol, a new lag order and RUN; no timer.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "data/PairedLegs.h"
#include "quant/granger.h"
#include "core/LocaleText.h"
#include "render/PerfPanel.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorvane {

class EngineHandle;

class GrangerCausalityWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit GrangerCausalityWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Where the bars come from; the engine's recent bars by default.
    void setBarSource(RecentBarsRead read);

    const QString& symbolX() const { return m_x; }
    const QString& symbolY() const { return m_y; }
    int lagOrder() const { return m_p; }
    int returnCount() const { return m_n; }
    double critical() const { return m_crit; }
    const granger::FTest& fXY() const { return m_fXY; }
    const granger::FTest& fYX() const { return m_fYX; }
    const QList<double>& fByLag() const { return m_fByLag; }
    bool hasResult() const { return m_hasResult; }
    const QString& message() const { return m_message.text(); }
    QColor messageColour() const { return m_messageColour; }
    std::size_t droppedDays() const { return m_dropped; }
    // 1 + the first position of the largest F by lag; 0 without a result.
    int bestLag() const;
    QString emptyText() const;
    QLineEdit* fieldX() const { return m_fieldX; }
    QLineEdit* fieldY() const { return m_fieldY; }
    QSpinBox* lagBox() const { return m_lagBox; }

public slots:
    void onRun();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();
    void paintBars(QPainter& p, const QRect& box);

    EngineHandle* m_engine = nullptr;
    RecentBarsRead m_read;
    QLineEdit* m_fieldX = nullptr;
    QLineEdit* m_fieldY = nullptr;
    QSpinBox* m_lagBox = nullptr;
    QString m_x = QStringLiteral("SPY");
    QString m_y = QStringLiteral("QQQ");
    int m_p = 5;
    int m_n = 0;
    double m_crit = 0.0;
    granger::FTest m_fXY, m_fYX;
    QList<double> m_fByLag;
    bool m_hasResult = false;
    LocaleText m_message; // written again in the desk's language after a switch
    QColor m_messageColour;
    std::size_t m_dropped = 0;
};

} // namespace quorvane
