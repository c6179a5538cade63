// Clinical trials terminated or suspended over the last 30 days, read as bearish drug
// catalysts: the count of halted trials, how many were mid- or late-phase, and the recent
// setbacks with date, phase, a TERMINATED or SUSPENDED badge and the sponsor. Drawn in the
// dense look; no click.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class TrialSetbacksWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Trial {
        QString date; // "yyyy-MM-dd"
        QString phase;
        QString status; // "TERMINATED", or anything else for a suspension
        QString sponsor;
        QString title; // counts only for the keep test
    };
    struct Reply {
        QList<Trial> trials;
        // None where the reply gave no whole count.
        std::optional<int> count;
        std::optional<int> phaseLate;
    };

    TrialSetbacksWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // Nothing for a body that is not a JSON object, or an object without any key.
    static std::optional<Reply> read(const QByteArray& body);
    // The date as sent when shorter than 10 characters, else its month and day.
    static QString shortDate(const QString& date);
    static bool isMidOrLatePhase(const QString& phase);

    const QList<Trial>& trials() const { return m_reply.trials; }
    std::optional<int> count() const { return m_reply.count; }
    std::optional<int> phaseLate() const { return m_reply.phaseLate; }
    int rowCount() const override { return int(m_reply.trials.size()); }
    QString emptyStateText() const override;
    QString headerStatus() const override;
    QColor headerStatusColour() const override;

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;

private:
    Reply m_reply;
};

} // namespace quorvane
