// Real-time wholesale electricity prices ($/MWh) of New York's zones and three California
// trading hubs in one table, most expensive first, with their congestion and loss components.
// Two public files read on the trader's own connection: NYISO's zonal CSV of the New York day
// and a CAISO OASIS query answered as a ZIP archive holding a CSV.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>

#include "render/PerfPanel.h"

class QTimer;
class QUrl;

namespace quorvane {

class ByodFetcher;
class EngineHandle;

class GridLmpWindow : public PerfPanel {
    Q_OBJECT
public:
    // A component the file leaves empty or unreadable is unknown (NaN), never a price of 0.
    struct Zone {
        QString name;
        double lmp = std::numeric_limits<double>::quiet_NaN();
        double congestion = std::numeric_limits<double>::quiet_NaN();
        double losses = std::numeric_limits<double>::quiet_NaN();
    };

    static constexpr const char* kNyisoTag = "NYISO";
    static constexpr const char* kCaisoTag = "CAISO";
    // The largest CSV a CAISO archive may unpack to; a bigger entry is refused unread.
    static constexpr qint64 kMaxCsvBytes = 16 * 1024 * 1024;

    GridLmpWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The two requests at an instant (ms since the epoch).
    static QUrl nyisoUrl(int64_t nowMs);
    static QUrl caisoUrl(int64_t nowMs);
    // One CSV line to its fields: quotes group and are dropped, commas outside them split.
    static QStringList csvFields(const QString& line);
    static QString caHubLabel(const QString& node);

    EngineHandle* engine() const { return m_engine; }
    ByodFetcher* fetcher() const { return m_fetcher; }
    const QList<Zone>& nyisoZones() const { return m_nyiso; }
    const QList<Zone>& caisoHubs() const { return m_caiso; }
    const QList<Zone>& rows() const { return m_rows; }
    QString nyisoInterval() const { return m_nyisoInterval; }
    // The header status text and colour as painted now.
    QString statusText() const;

    void parseNyiso(const QByteArray& body);
    void parseCaiso(const QByteArray& body);

public slots:
    void refresh();
    void onFetched(const QString& tag, const QByteArray& body);
    void onFailed(const QString& tag, const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void rebuild();

    EngineHandle* m_engine;
    ByodFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Zone> m_nyiso;
    QList<Zone> m_caiso;
    QList<Zone> m_rows;
    QString m_nyisoInterval;
};

} // namespace quorvane
