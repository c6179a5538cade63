// Recent economic releases with their actual value, the expectation and the surprise as a
// z-score, grouped under category headings in the service's order, headed by the aggregate
// surprise and a regime word. Asks every two hours, shown or not.
#pragma once

#include <QList>
#include <QString>

#include "panels/economy/pulse.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class EconSurpriseWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/economic-surprise";

    struct Row {
        QString label;
        QString category;
        QString units;
        double actual = 0;
        double expected = 0;
        double z = 0;
        bool actualPresent = false;
        bool zPresent = false;
    };

    // The columns at a width: the release column's right edge, then the actual, expected and z
    // columns as [left, right] pairs.
    struct Columns {
        int releaseRight;
        int actualLeft, actualRight;
        int expectedLeft, expectedRight;
        int zLeft, zRight;
    };

    explicit EconSurpriseWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const pulse::Number& aggregate() const { return m_aggregate; }
    const QString& statusText() const { return m_statusText; }

    // kLong above 0.25, kShort below -0.25, else kTextPrimary.
    static QColor zColour(double z);
    static Columns columnsAt(int width);

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);
    void refresh();

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    pulse::Number m_aggregate;
    QString m_regime;
    QString m_biggestBeat;
    QString m_statusText;
};

} // namespace quorvane
