// The coming options-expiration dates the service computes: each event's date, its label and
// the days left, coloured by kind (quarterly "quad", standard monthly and VIX expirations). The
// calendar changes slowly, so it asks every six hours; no controls, no click.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

#include "panels/scanners/FeedPanel.h"

class QTimer;

namespace quorvane {

class OpexWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Ev {
        QString date; // "yyyy-MM-dd" as sent
        QString label;
        QString kind; // "quad", "monthly", "vix" or another word
        int days = 0; // kNoDay when neither sent nor countable from the date
    };
    static constexpr int kNoDay = std::numeric_limits<int>::max();

    OpexWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<QList<Ev>> read(const QByteArray& body);
    // "Fri Mar 20" in the interface language, or the text as sent when it is not a date.
    static QString dateText(const QString& date);
    static QColor kindColour(const QString& kind);
    // The days left as of now: the service counted them on the New York day of its reply, and
    // each New York midnight since takes one off.
    static int daysLeft(const Ev& e, int64_t repliedMs, int64_t nowMs);
    // Repaints the rows at the next New York midnight, when their days turn.
    QTimer* dayTurnTimer() const { return m_dayTurn; }

    const QList<Ev>& events() const { return m_events; }
    int rowCount() const override { return int(m_events.size()); }
    QString emptyStateText() const override;
    QString headerStatus() const override;
    QColor headerStatusColour() const override;

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;

private:
    void armDayTurn();

    QList<Ev> m_events;
    QTimer* m_dayTurn = nullptr;
};

} // namespace quorvane
