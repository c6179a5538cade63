// The daily briefing: the trading morning on one screen. Six macro tiles from the engine's
// bars (a tile flashes when its value moves), the five largest gappers, the five soonest
// earnings reports and the day's high- and medium-impact releases from the service.
#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "render/dense.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class DailyBriefingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kMoversPath = "/api/panels/market-movers";
    static constexpr const char* kEarningsPath = "/api/panels/earnings-calendar";
    static constexpr const char* kCalendarPath = "/api/calendar";

    struct MacroTile {
        QString symbol;
        double last = 0;
        double changePct = 0;
        QString format;
    };
    struct GapperRow {
        QString symbol;
        double gapPct = 0;
        QString tag;
    };
    struct EarningRow {
        QString symbol;
        QString when;
        QString estimate;
    };
    struct EconRow {
        QString time;
        QString event;
        QString impact;
    };

    // The replies' rows; an empty list means the reply replaces nothing.
    static QList<GapperRow> gappersOf(const QJsonObject& root);
    static QList<EarningRow> earningsOf(const QJsonObject& root);
    static QList<EconRow> eventsOf(const QJsonObject& root);

    explicit DailyBriefingWindow(EngineHandle* engine, QWidget* parent = nullptr);

    void refreshFeeds();
    void recomputeMacro();

    const QList<MacroTile>& tiles() const { return m_tiles; }
    const QList<GapperRow>& gappers() const { return m_gappers; }
    const QList<EarningRow>& earnings() const { return m_earnings; }
    const QList<EconRow>& events() const { return m_events; }
    QString gappersError() const { return m_gappersError; }
    QString earningsError() const { return m_earningsError; }
    QString eventsError() const { return m_eventsError; }
    bool flashing(const QString& symbol, int64_t nowMs) const {
        return dense::flashRunning(m_flashUntil.value(symbol), nowMs);
    }
    int flashDirection(const QString& symbol) const { return m_flashDir.value(symbol); }

public slots:
    void onTick();
    void onFlashTick();
    void onGappersFetched(const QByteArray& body);
    void onEarningsFetched(const QByteArray& body);
    void onEconFetched(const QByteArray& body);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EngineHandle* m_engine = nullptr;
    QTimer* m_tickTimer = nullptr;
    QTimer* m_flashTimer = nullptr;
    PanelDataFetcher* m_moversFetcher = nullptr;
    PanelDataFetcher* m_earningsFetcher = nullptr;
    PanelDataFetcher* m_econFetcher = nullptr;
    QList<MacroTile> m_tiles;
    QList<GapperRow> m_gappers;
    QList<EarningRow> m_earnings;
    QList<EconRow> m_events;
    // The New York day of the reply the held releases came from: they are that day's calendar.
    QDate m_eventsDay;
    int m_tickCounter = 0;
    QString m_gappersError;
    QString m_earningsError;
    QString m_eventsError;
    OwnStamp m_lastFetch;
    QHash<QString, double> m_previous;
    QHash<QString, int64_t> m_flashUntil;
    QHash<QString, int> m_flashDir;
};

} // namespace quorvane
