// Currencies ranked by a relative strength from −100 to +100, derived here from the service's
// FX cross matrix: a currency's mean change as a base, scaled so the largest mean is ±100.
// Rows whose score moved by more than half a point flash. Unlike the other backend panels it
// keeps asking while hidden, once a minute.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FlashTable.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class CurrencyStrengthWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString currency;
        double score = 0; // −100 .. +100
    };

    static constexpr const char* kPath = "/api/panels/fx-matrix";
    static constexpr double kFlashThreshold = 0.5;

    CurrencyStrengthWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    // Strongest first; equal scores in code order.
    const QList<Row>& rows() const { return m_rows; }
    QString lastError() const { return m_lastError; }
    QString windowLabel() const { return m_windowLabel; }
    int64_t asOfMs() const { return m_asOfMs; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    // One step of the one-second tick: every sixtieth asks for the matrix.
    void tick();

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_tickTimer;
    QString m_windowLabel;
    QString m_lastError;
    int64_t m_asOfMs = 0;
    int m_ticks = 0;
    QList<Row> m_rows;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
