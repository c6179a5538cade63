// Upcoming company earnings, soonest first: report date, symbol, timing (before the open or
// after the close), EPS and revenue estimates and market value. The header counts the reports
// due within a week and counts down, to the hour, to the next one. A row click makes its symbol
// the application's current symbol.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

#include "panels/scanners/FeedPanel.h"

class QComboBox;
class QTimer;

namespace quorvane {

class SymbolBus;

class EarningsCalendarWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Earnings {
        QString symbol;
        QString companyName;
        QDate reportDate;     // invalid when "report_date" does not parse
        int64_t reportMs = 0; // when the report lands: 0 when the date does not parse
        int daysToReport = 0; // negative once reported, 0 on the day, kNoDay when unknown
        QString timing;       // "BMO", "AMC" or "—"
        bool beforeOpen = false;
        bool afterClose = false;
        double epsEstimate = 0.0;
        double revenueEstimate = 0.0;
        double marketCap = 0.0;
        bool megaCap = false;
    };
    enum Filter { All = 0, MegaCap, Next7Days, PreMarket, AfterHours };
    // A report with neither a day count nor a date: after every dated one, never this week.
    static constexpr int kNoDay = std::numeric_limits<int>::max();

    explicit EarningsCalendarWindow(SymbolBus* bus = nullptr, QWidget* parent = nullptr);

    static std::optional<QList<Earnings>> read(const QByteArray& body);
    // The instant the report lands: 09:30 New York before the open, 16:00 after the close,
    // else the start of the New York day; 0 for an invalid date.
    static int64_t reportInstant(const QDate& date, bool beforeOpen, bool afterClose);
    static bool passes(const Earnings& e, int filter);
    // "<symbol> · <days>d <hours>h" for the soonest report still ahead; empty when none.
    static QString countdown(const QList<Earnings>& rows, int64_t nowMs);
    // The reports due within a week, whatever the filter.
    static int dueThisWeek(const QList<Earnings>& rows);

    const QList<Earnings>& rows() const { return m_rows; }
    int rowCount() const override { return int(m_rows.size()); }
    QString emptyStateText() const override;
    QColor headerStatusColour() const override;
    QString countdownText() const { return m_countdown; }
    QComboBox* filterBox() const { return m_filter; }
    QTimer* tickTimer() const { return m_tick; }
    const QList<int>& shownRows() const { return m_shown; }
    int paintedRows() const { return m_painted; }
    int rowsTop() const { return m_rowsTop; }
    int rowHeight() const { return m_rowHeight; }

public slots:
    void onTick();
    void onFilterChanged();

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void rowPicked(const QString& symbol) override;

private:
    SymbolBus* m_bus = nullptr;
    QComboBox* m_filter = nullptr;
    QTimer* m_tick = nullptr;
    QString m_countdown;
    QList<Earnings> m_rows;
    QList<int> m_shown;
    int m_painted = 0;
    int m_rowsTop = 0;
    int m_rowHeight = 0;
    // When the held rows' days to report were counted (the reply, then each New York midnight).
    int64_t m_daysCountedMs = 0;
};

} // namespace quorvane
