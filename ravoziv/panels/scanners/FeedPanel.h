// The cached-paint base of the service-fed panels: the feed's life (ServiceFeed), the reply and
// failure slots every panel of the family has, and the hit list a clickable panel rebuilds on
// every paint, so a press always means the row that is on screen.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QColor>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

#include "panels/scanners/FeedSpec.h"
#include "render/PerfPanel.h"

namespace quorvane {

class EngineHandle;
class ServiceFeed;

// The list under `key` of a reply object: empty when the key is missing; nothing when the key
// holds anything but a list of objects (`{"halts":[1,2]}` too). A reply of that shape is a
// failure, never an empty list: its rows would all read as blanks and be left out.
inline std::optional<QJsonArray> replyList(const QJsonObject& root, const QString& key) {
    const QJsonValue value = root.value(key);
    if (value.isUndefined())
        return QJsonArray();
    if (!value.isArray())
        return std::nullopt;
    QJsonArray list = value.toArray();
    for (const QJsonValue& element : std::as_const(list))
        if (!element.isObject())
            return std::nullopt;
    return list;
}

// The rows of a reply object's array under `key`, each filled by `fill` from its element (false
// leaves the element out); nothing when the body is not a JSON object or `key` is no list of
// objects.
template <class Row, class Fill>
std::optional<QList<Row>> readReplyRows(const QByteArray& body, const char* key, Fill fill) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const std::optional<QJsonArray> list = replyList(doc.object(), QLatin1String(key));
    if (!list)
        return std::nullopt;
    QList<Row> rows;
    for (const QJsonValue& v : *list) {
        Row row;
        if (fill(v.toObject(), row))
            rows.append(std::move(row));
    }
    return rows;
}

class FeedPanel : public PerfPanel {
    Q_OBJECT
public:
    FeedPanel(const FeedSpec& spec, EngineHandle* engine, QWidget* parent);

    ServiceFeed* feed() const { return m_feed; }
    QString status() const;
    // The rows held now.
    virtual int rowCount() const = 0;
    // What the body says when no rows are held (empty while rows are held).
    virtual QString emptyStateText() const = 0;
    // The status the header draws now and its colour: the status itself, in the live colour
    // only when it is exactly "LIVE".
    virtual QString headerStatus() const;
    virtual QColor headerStatusColour() const;

    // The row bands of the latest paint with their symbols, in drawing order.
    const QList<QPair<QRect, QString>>& hitList() const { return m_hits; }

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);

protected:
    // Takes a reply that parsed; false when the body is not a JSON object or holds its list under
    // a value of another kind (nothing changes).
    // *live says whether the status becomes "LIVE" rather than the empty word.
    virtual bool adoptReply(const QByteArray& body, bool* live) = 0;
    virtual void paintFeed(QPainter& painter, const QRect& rect) = 0;
    // A press on a row with a symbol; clickable panels emit symbolActivated.
    virtual void rowPicked(const QString& symbol);
    // A press on no row.
    virtual void pressMissed(QMouseEvent* event);

    // Keeps the rows of a reply that parsed; the status goes live when any row came.
    template <class Rows>
    static bool adoptRows(std::optional<Rows> parsed, Rows& into, bool* live) {
        if (!parsed)
            return false;
        into = std::move(*parsed);
        *live = !into.isEmpty();
        return true;
    }
    // The body's text without rows: the failure while offline, else the panel's own words.
    QString offlineOr(const QString& emptyWords) const;

    // Makes the construction's request; called at the end of each panel's constructor.
    void startFeed();
    void addHit(const QRect& band, const QString& symbol);

    void paintContent(QPainter& painter, const QRect& rect) final;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    EngineHandle* m_engine = nullptr;

private:
    ServiceFeed* m_feed = nullptr;
    QList<QPair<QRect, QString>> m_hits;
};

} // namespace quorvane
