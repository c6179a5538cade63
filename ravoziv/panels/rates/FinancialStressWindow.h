// A composite financial stress index as a z-score (positive is stress, negative calm): the
// latest value with its regime word, the recent history around a zero line and five
// sub-indices as signed bars. Paints the wires' header band. Asks every six hours; an empty
// list of entries is a failure, so the last figures stay under STALE.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FinancialStressWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Sub {
        QString label;
        double value = 0;
    };

    static constexpr const char* kPath = "/api/panels/ofr-fsi";

    FinancialStressWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    double current() const { return m_current; }
    bool hasData() const { return m_hasData; }
    const QList<double>& history() const { return m_history; }
    const QList<Sub>& subs() const { return m_subs; }
    const QString& asOf() const { return m_asOf; }
    const QString& statusText() const { return m_statusText; }

    // Red above 0.5, blue below -0.5, plain text between.
    static QColor valueColour(double v);
    // "HIGH STRESS" above 1, "ELEVATED" above 0.5, "CALM" below -0.5, else "NORMAL".
    static QString regimeWord(double v);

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
    double m_current = 0;
    bool m_hasData = false;
    QList<double> m_history;
    QList<Sub> m_subs;
    QString m_asOf;
    QString m_statusText;
};

} // namespace quorvane
