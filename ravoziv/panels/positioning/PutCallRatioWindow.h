// Option put/call ratios by underlying: by volume (with a bar and the fear / complacent
// colour bands), by open interest, and the put and call volumes, highest volume ratio first,
// with the index ratio and the most put- and call-heavy names in the footer. Asks only while
// shown.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "panels/positioning/RankedTablePanel.h"

namespace quorvane {

class PutCallRatioWindow : public RankedTablePanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double volumeRatio = 0;
        double oiRatio = 0;
        double putVolume = 0;
        double callVolume = 0;
    };
    static constexpr const char* kPath = "/api/panels/put-call-ratio";
    static constexpr int kRefreshMs = 60000;

    explicit PutCallRatioWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    // The summary in the current language, the service's figures filled in.
    QString summaryLine() const;

    // The volume-ratio bar's scale over the rows: at least 0.3 to 1.3, ratios of 0 or less left
    // out; {low, span}.
    static std::pair<double, double> barScale(const QList<Row>& rows);
    // Highest volume ratio first; equal ratios keep the order the service sent them in.
    static void sortRows(QList<Row>& rows);

protected:
    void readDocument(const QJsonObject& root) override;
    bool hasRows() const override { return !m_rows.isEmpty(); }
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QList<Row> m_rows;
    QStringList m_summary; // the figures of the summary line, as shown
};

} // namespace quorvane
