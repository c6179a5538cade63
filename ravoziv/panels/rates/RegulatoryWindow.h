// A wire of recent regulatory documents (date, agency, title), the agency coloured by the kind
// of document; a click on a row opens the document in the system's browser when its link is a
// web address. Paints the wires' own header band. Asks every 30 minutes, shown or not.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "panels/kit/WebLinks.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class RegulatoryWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString date;
        QString agency;
        QString kind;
        QString title;
        QString link;
    };

    static constexpr const char* kPath = "/api/panels/regulatory";

    RegulatoryWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Row>& rows() const { return m_rows; }
    const QString& statusText() const { return m_statusText; }
    const feed::LinkHits& linkHits() const { return m_linkHits; }
    // "sec" blue, "proposed" amber, "rule" accent, anything else muted (case-sensitive).
    static QColor kindColour(const QString& kind);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    feed::LinkHits m_linkHits;
    QString m_statusText;
};

} // namespace quorvane
