// A tape of credit default swap trade reports from the swap data repository: time, reference
// entity, notional (with a mark where the reporting rules cap it) and the report's action, new
// trades blue and terminations red. Paints the wires' header band. Asks every 30 minutes.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class CdsWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Trade {
        QString time;
        QString reference;
        QString action;
        double notional = 0;
        bool capped = false;
    };

    static constexpr const char* kPath = "/api/panels/cds";

    CdsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Trade>& rows() const { return m_rows; }
    const QString& asOf() const { return m_asOf; }
    const QString& statusText() const { return m_statusText; }
    // The compact dollars with "+" when capped; a dash for no positive notional.
    static QString notionalText(const Trade& trade);
    // Blue for actions beginning "NEW", red for "TERM", muted otherwise (case-sensitive).
    static QColor actionColour(const QString& action);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Trade> m_rows;
    QString m_asOf;
    QString m_statusText;
};

} // namespace quorvane
