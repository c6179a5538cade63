// The rail of FDA drug actions and recalls: a count of each, then one line per event with its
// date, the action in the colour of its kind, the company or firm as filed and the detail. New
// drugs and new indications are the catalysts; class I recalls stand out short. No ticker map,
// so no click.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/scanners/FeedPanel.h"

namespace quorvane {

class FdaCatalystWindow : public FeedPanel {
    Q_OBJECT
public:
    struct Event {
        QString kind; // "NEW_DRUG", "NEW_INDICATION", "APPROVAL", "RECALL_I", "RECALL_II" or another
        QString label;
        QString date;
        QString company;
        QString detail;
    };
    struct Reply {
        QList<Event> events;
        int drugActions = 0;
        int recalls = 0;
    };

    FdaCatalystWindow(EngineHandle* engine, QWidget* parent = nullptr);

    static std::optional<Reply> read(const QByteArray& body);

    const QList<Event>& events() const { return m_reply.events; }
    int drugActions() const { return m_reply.drugActions; }
    int recalls() const { return m_reply.recalls; }
    int rowCount() const override { return int(m_reply.events.size()); }
    QString emptyStateText() const override;

protected:
    bool adoptReply(const QByteArray& body, bool* live) override;
    void paintFeed(QPainter& p, const QRect& rect) override;

private:
    Reply m_reply;
};

} // namespace quorvane
