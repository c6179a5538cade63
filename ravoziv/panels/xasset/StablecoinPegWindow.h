// How far the major dollar stablecoins trade from their one-dollar peg, from a public
// coin-market service read on the trader's own connection: price, deviation and 24-hour range
// in basis points, the day's change and market value, and one regime word for the worst
// deviation. Rows are ordered by market value, largest first.
#pragma once

#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class ByodFetcher;
class EngineHandle;

class StablecoinPegWindow : public PerfPanel {
    Q_OBJECT
public:
    // The range, the day's change and the value are NaN when the service did not send them.
    struct Row {
        QString symbol;
        QString name;
        double price = 0;
        double devBps = 0;
        double rangeBps = 0;
        double change24hPct = 0;
        double mcapB = 0;
    };

    static constexpr const char* kTag = "PEG";

    StablecoinPegWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The regime of a largest absolute deviation in basis points.
    static QString regimeFor(double maxDevBps);
    // The colour rule of a deviation (and of the regime line).
    static QColor deviationColour(double devBps);

    EngineHandle* engine() const { return m_engine; }
    ByodFetcher* fetcher() const { return m_fetcher; }
    const QList<Row>& rows() const { return m_rows; }
    QString regime() const { return m_regime; }
    double maxDevBps() const { return m_maxDevBps; }
    double totalMcapB() const { return m_totalMcapB; }

public slots:
    void refresh();
    void onFetched(const QString& tag, const QByteArray& body);
    void onFailed(const QString& tag, const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    ByodFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_regime;
    double m_maxDevBps = 0;
    double m_totalMcapB = 0;
};

} // namespace quorvane
