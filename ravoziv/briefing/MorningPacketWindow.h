// The morning packet: what a trader reviews before the US cash open, in one panel. Yesterday's
// journal result and the streak, the followed index symbols' prior session and overnight range
// with the overnight volume against the same elapsed window of earlier days, the trader's own
// levels that held or broke overnight, today's releases at their typical New York times, the
// armed alerts nearest to price, the open journal positions and the working paper orders. The
// shell opens it by itself once each weekday (shouldAutoOpenToday, markShownToday).
#pragma once

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "market/JournalRecords.h"
#include "market/LevelObject.h"
#include "market/PaperTypes.h"
#include "quorvane_engine.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class AlertsModel;
class EngineHandle;
class PanelDataFetcher;
class PaperTradingEngine;

class MorningPacketWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Recent bars read for a symbol's own series and for the packet's 5-minute series.
    static constexpr std::size_t kRecapBars = 8192;
    static constexpr std::size_t kIntradayBars = 4000;
    static constexpr int kLevelTouches = 64;
    static constexpr int kTickMs = 5000;
    static constexpr int kFetchTimeoutMs = 9000;
    static constexpr const char* kCalendarPath = "/api/panels/econ-calendar";
    static constexpr const char* kLastShownKey = "morningPacket/lastShownDate";

    struct CalendarEvent {
        QDate date;
        QString name;
        QString typicalTime; // New York "HH:mm"
        bool highImportance = false;
        bool today = false;
    };
    struct RecapRow {
        QString symbol;
        bool hasData = false;
        double last = kNaN;
        double pdh = kNaN;
        double pdl = kNaN;
        double pdc = kNaN;
        double onh = kNaN;
        double onl = kNaN;
        double vx = kNaN;
    };
    struct LevelRow {
        QString symbol;
        double price = 0;
        int status = 0; // 2 broke, 1 held, 0 tested only
        int touches = 0;
        double maxReaction = kNaN;
        bool retested = false;
        bool partialCover = false;
    };
    struct PositionRow {
        QString symbol;
        int direction = 0;
        int quantity = 0;
        double averageEntry = 0;
        double netPnl = 0;
    };
    struct OrderRow {
        QString symbol;
        bool buy = true;
        int quantity = 0;
        double price = 0;
        QString kind;
        bool bracketLeg = false;
    };
    struct AlertRow {
        QString symbol;
        QString description;
        double distance = kNaN;
    };
    struct PacketData {
        QDate yesterday;
        double yesterdayNet = kNaN;
        int yesterdayTrades = 0;
        int yesterdayWins = 0;
        int yesterdayLosses = 0;
        int streak = 0;
        int openPositions = 0;
        double openNet = 0;
        int workingOrders = -1;
        int armedAlerts = 0;
        int eventsToday = 0;
        int highEventsToday = 0;
        QVector<CalendarEvent> events;
        QVector<RecapRow> recap;
        QVector<PositionRow> positions;
        QVector<OrderRow> orders;
        QVector<AlertRow> alerts;
        QVector<LevelRow> levels;
        int activeLevels = 0;
        int deadLevels = 0;
        bool calendarLoaded = false;
    };

    // ---- the packet's rules, each on its inputs alone ----

    // A bar time in seconds (millisecond stamps brought down) and its UTC day.
    static int64_t barSeconds(int64_t time);
    static int64_t utcDayOf(int64_t time);
    // 09:30 New York on the UTC calendar date of the day, as epoch seconds.
    static int64_t rthOpenSecs(int64_t utcDay);
    // That open as a UTC clock label: "13:30Z" under daylight saving time, "14:30Z" otherwise.
    static QString rthOpenZLabel(int64_t utcDay);
    // The engine id of the packet's own 5-minute series of a symbol.
    static uint64_t intradaySeed(const QString& symbol);
    // The New York slot a release usually comes out in, by its name.
    static QString typicalReleaseTime(const QString& name);
    // The bars of an intraday chart answer the packet can recap from, in the answer's order.
    static std::vector<QuorvaneBar> intradayBars(const QByteArray& body);
    // The overnight range and volume multiple of the last UTC day of the bars; none when the
    // row's last price (when it has one) lies outside that day's low and high.
    static void computeOvernight(const std::vector<QuorvaneBar>& bars, RecapRow& row);
    // One recap row: the symbol's own series first; the packet's 5-minute series for the
    // overnight when the own series has too little of the prior day, and for everything when
    // the own series is empty.
    static void recapFrom(const std::vector<QuorvaneBar>& own, const std::vector<QuorvaneBar>& intraday, RecapRow& row);

    struct CalendarReply {
        bool object = false; // false: a failed reply (`failure` says why), nothing replaced
        QString failure;
        QVector<CalendarEvent> events;
        int today = 0;
        int highToday = 0;
    };
    static CalendarReply parseCalendar(const QByteArray& body, const QDate& today);

    // The levels of one symbol that were tested between the window start and the open.
    struct LevelGrades {
        QVector<LevelRow> rows;
        int active = 0;
        int dead = 0;
    };
    using TouchReader = std::function<QList<LevelTouchRow>(int64_t levelId, int limit)>;
    static LevelGrades gradeLevels(const QString& symbol, const QList<LevelObject>& levels,
                                   const QHash<qint64, LevelTouchSummary>& summaries, const TouchReader& touches,
                                   int64_t nowMs);
    static void sortLevelRows(QVector<LevelRow>& rows);

    // +N for N closed trips in a row that made money, -N for losing ones, newest first, a
    // scratch skipped; open trips are not read.
    static int streakOf(const QList<RoundTripTrade>& trips);
    static PositionRow positionOf(const RoundTripTrade& openTrip);
    // Nearest first, rules without a distance last.
    static void sortAlertRows(QVector<AlertRow>& rows);

    // ---- the window ----

    MorningPacketWindow(EngineHandle* engine, PaperTradingEngine* paper, AlertsModel* alerts,
                        QWidget* parent = nullptr);
    ~MorningPacketWindow() override;

    // False on Saturday and Sunday, on a full-day US market holiday and once the packet was
    // surfaced today, on the desk's day; "now" is the pinned or wall clock, or the instant given
    // (milliseconds since the epoch).
    static bool shouldAutoOpenToday();
    static bool shouldAutoOpenToday(int64_t nowMs);
    static void markShownToday();
    static void markShownToday(int64_t nowMs);

    void setAlertsModel(AlertsModel* model);
    void recompute();
    void refreshIntraday();
    // Asks the service for the calendar again (construction and every five minutes do).
    void fetchCalendar();

    const PacketData& packet() const { return m_packet; }
    // The recap row of a followed symbol; null when it is not followed.
    const RecapRow* recapRow(const QString& symbol) const;
    const QStringList& followedSymbols() const { return m_followed; }
    const OwnStamp& calendarFetched() const { return m_calendarFetched; }
    const QString& calendarError() const { return m_calendarError; }
    int tickCounter() const { return m_tickCounter; }

public slots:
    void onTick();
    void onCalendarFetched(const QByteArray& body);
    void onCalendarFailed(const QString& message);
    void onIntradayFetched(const QString& symbol, const QByteArray& body);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& painter, const QRect& rect) override;
    // Draws only the sections the region reaches (MorningPacketWindow_Bands.cpp).
    void paintDamage(QPainter& painter, const QRegion& region) override;

private:
    // Where the packet's sections stand and what each shows (MorningPacketWindow_Bands.cpp). The
    // kept picture is drawn again only over the sections whose shown text changed: the 5 s tick
    // turns the header's age and, with live prices, a recap row or an alert's distance.
    struct Layout {
        bool ready = false;
        bool mirrored = false;
        bool masked = false;
        int width = 0, height = 0;
        int y0 = 0; // the recap's column heads, under its banner
        int rows = 0;
        int shown = 0;
        bool cut = false;
        bool rangeBars = false;
        int yA = 0, yL = 0, yM = 0, yMEnd = 0, yB = 0;
        int cw = 0, bw = 0;
        QByteArray key() const;
    };
    // The bands after the recap's rows, in their order.
    enum TailBand { LevelsBand, CalendarBand, EdgeBand, AlertsBand, PositionsBand, OrdersBand, FooterBand };
    struct Band {
        QRect box;
        QByteArray shows;
    };
    struct Bands {
        QByteArray layout;
        bool mirrored = false;
        QString status; // the header's
        QVector<Band> bands;
    };
    Layout layoutOf(int width, int height, bool mirrored) const;
    bool packetReady() const;
    // The header's status line at `now` and its colour.
    QString statusText(int64_t now, QColor* colour) const;
    Bands bandsOf(const Layout& layout, int64_t now) const;
    static QRect bandBox(const Bands& bands, int index);
    // The index of a band after the recap's rows (the levels, the middle and bottom columns, the
    // footer, in that order).
    static int tailBand(const Layout& layout, int which);
    void notePainted(const QPainter& painter, const Bands& drawn);
    // What of the header band a new status paints differently (its slot, while the title stays).
    QRegion headerChange(const QString& before, const QString& after) const;
    // After an input or a tick: the bands whose shown text changed, or the whole packet when the
    // sections moved.
    void redrawChanges();
    // Inside a damage paint: whether a section's box reaches the damage (always in a whole paint).
    bool draws(const QRect& box) const { return m_drawOnly.isEmpty() || m_drawOnly.intersects(box); }

    void recomputeRecap();
    void recomputeLevels();
    void recomputeTraderState();

    EngineHandle* m_engine = nullptr;
    // The paper book and the alerts belong to the window and its alerts panel.
    QPointer<PaperTradingEngine> m_paper;
    QPointer<AlertsModel> m_alerts;
    PanelDataFetcher* m_calendarFetcher = nullptr;
    QHash<QString, PanelDataFetcher*> m_intradayFetchers;
    QTimer* m_tickTimer = nullptr;
    int m_tickCounter = 0;
    QStringList m_followed;
    PacketData m_packet;
    OwnStamp m_calendarFetched;
    QString m_calendarError;
    // What the kept picture holds, band by band; empty until it was drawn whole.
    Bands m_painted;
    QRegion m_drawOnly;
    QFont m_headerFont; // the font the kept picture's header was painted with
};

} // namespace quorvane
