// The housing dashboard: financing costs, home prices and supply as rows of a label, the change
// centred over a bar scaled within its section, and the latest value coloured by direction,
// under three banners taken from the indicator names. A one-second tick repaints it and asks
// again every hour, shown or not; a row flashes when its value text changed.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "panels/kit/FlashTable.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class HousingWindow : public QWidget {
    Q_OBJECT
public:
    struct Metric {
        QString label;
        QString value;
        QString change;
        QString dir;
        double changeNumber = 0;
        bool changeValid = false;
    };

    static constexpr const char* kPath = "/api/panels/housing";
    static constexpr int kTicksPerFetch = 3600;

    HousingWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The section of a label: 0 financing ("Mortgage", "Spread"), 1 home prices ("Price",
    // "Index"), 2 supply; case-sensitive.
    static int sectionOf(const QString& label);
    // The number a change text starts with after its sign ("+1.25%" 1.25, "1,234" 1234, "-0.3
    // pp" -0.3); none for "$2.5B", "n/a" or a lone point.
    static std::optional<double> changeNumberOf(const QString& text);

    EngineHandle* engine() const { return m_engine; }
    const QList<Metric>& metrics() const { return m_metrics; }
    const QString& statusText() const { return m_status; }
    int64_t asOfMs() const { return m_asOfMs; }
    uint32_t tickCount() const { return m_ticks; }
    const FlashTable<QString, QString>& flashes() const { return m_flashes; }

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);
    void refresh();
    // The one-second tick (public for tests driving it by hand).
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_tickTimer;
    FlashTable<QString, QString> m_flashes;
    QList<Metric> m_metrics;
    int64_t m_asOfMs = 0;
    uint32_t m_ticks = 0;
    QString m_status;
};

} // namespace quorvane
