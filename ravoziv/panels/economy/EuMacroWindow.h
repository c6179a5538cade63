// EU inflation and unemployment by country and aggregate: annual HICP and core inflation and the
// unemployment rate, with range bars placing each country within the span of all (the inflation
// bar ticks the 2 % target). Asks only while shown: on every show, every six hours, and 60 s after
// a failure.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "panels/economy/ShownFeedPanel.h"
#include "selftest/FixedClock.h"

namespace quorvane {

class EuMacroWindow : public ShownFeedPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/eu-macro";

    struct Row {
        QString name;
        double hicp = 0;
        double core = 0;
        double unemp = 0;
        bool hasHicp = false;
        bool hasCore = false;
        bool hasUnemp = false;
        bool agg = false;
    };

    // The columns at a width, in pixels from the panel's left edge.
    struct Layout {
        bool showCore = false;
        int nameW = 0;
        int valW = 0;
        int hicpX = 0;
        int coreX = 0;
        int barX = 0;
        int barW = 0;
        int unempX = 0;
        int unempBarX = 0;
    };

    // A range bar's span: the values' extent widened by 5 % each way, or 0..1 without spread.
    struct Range {
        double low = 0;
        double high = 1;
    };

    explicit EuMacroWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QString& statusText() const { return m_statusText; }
    const QString& lastError() const { return m_lastError; }
    // The service's "as of" when it sent one, else when the reply landed.
    int64_t asOfMs() const { return m_asOfMs > 0 ? m_asOfMs : m_fetchedAt.wallMs; }
    int64_t fetchedAtMs() const { return m_fetchedAt.wallMs; }

    // The unemployment rate at index count / 2 of the sorted rates (the upper middle one of an
    // even count); 0 without any.
    double unempMedian() const;
    Layout layoutAt(int width) const;
    Range hicpRange() const;
    Range unempRange() const;
    // The colour of an inflation text (HICP or core) and of an unemployment text.
    static QColor inflationColour(double value);
    static QColor unemploymentColour(double value);

public slots:
    void onFetched(const QByteArray& body) override;
    void onFetchFailed(const QString& message) override;

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QList<Row> m_rows;
    QString m_hicpPeriod;
    QString m_unempPeriod;
    QString m_statusText;
    int64_t m_asOfMs = 0; // the service's, 0 when it sent none
    OwnStamp m_fetchedAt;
    QString m_lastError;
};

} // namespace quorvane
