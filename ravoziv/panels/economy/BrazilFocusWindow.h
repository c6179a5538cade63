// The consensus median forecasts of Brazilian indicators, one row per indicator and one column per
// forecast year, each cell shaded within its row's own range (a higher GDP is favourable, a lower
// value of anything else), a range column placing the first year inside that range, and a flash
// on every cell a refresh changes. Asks hourly, shown or not.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class BrazilFocusWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/brazil-focus";

    struct Row {
        QString label;
        QString unit;
        QList<double> values; // one per forecast year
        QList<bool> present;
    };

    // A row's spread over its present values among the shown years.
    struct Scale {
        bool any = false;
        double lo = 0;
        double hi = 0;
        double span() const { return hi - lo; }
    };

    explicit BrazilFocusWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QStringList& years() const { return m_years; }
    const QList<Row>& rows() const { return m_rows; }
    // None where the reply gave no whole count.
    std::optional<int> forecasterCount() const { return m_forecasterCount; }
    const QString& asOf() const { return m_asOf; }
    const QString& statusText() const { return m_statusText; }
    const QString& lastError() const { return m_lastError; }
    int64_t fetchedAtMs() const { return m_fetchedAt.wallMs; }
    const FlashTable<QString>& flashes() const { return m_flashes; }

    Scale scaleOf(const Row& row) const;
    // Where a value sits on the heat scale of its row: 1 is the favourable end.
    static double heatPosition(const Row& row, const Scale& scale, double value);
    static QString cellKey(const QString& label, const QString& year) { return label + QLatin1Char('|') + year; }

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& message);
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QStringList m_years;
    QList<Row> m_rows;
    std::optional<int> m_forecasterCount;
    QString m_asOf;
    QString m_statusText;
    OwnStamp m_fetchedAt;
    QString m_lastError;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
