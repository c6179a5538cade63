// The service's cross-rate change matrix of the G8 currencies: base down the side, quote
// across the top, each cell the change of base against quote on a signed heat scale, and a
// strip of strength chips from strongest to weakest. Cells that changed since the last reply
// flash briefly.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "panels/kit/FlashTable.h"
#include "render/dense.h"

#include <QWidget>

#include "selftest/FixedClock.h"

class QJsonArray;
class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FxMatrixWindow : public QWidget {
    Q_OBJECT
public:
    struct Strength {
        QString currency;
        double strength = 0; // NaN when the service did not send one
        int rank = 0; // 1 is the strongest; 0 when the service gave none
    };

    static constexpr const char* kPath = "/api/panels/fx-matrix";
    // A cell flashes when its value moved by more than this.
    static constexpr double kFlashThreshold = 0.000001;

    FxMatrixWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QStringList& currencies() const { return m_currencies; }
    // Row-major, base r against quote c at r·N + c; NaN where the reply gave no value.
    const QList<double>& matrix() const { return m_matrix; }
    const QList<Strength>& strengths() const { return m_strengths; }
    // The strengths in chip order: by rank, equal ranks in reply order.
    QList<Strength> chipOrder() const;
    QString statusText() const { return m_status; }
    QString windowLabel() const { return m_windowLabel; }
    const FlashTable<int>& flashes() const { return m_flashes; }
    bool refreshTimerActive() const;

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Puts each cell of a square reply under the pair it names; see the source.
    void placeByNames(const QJsonArray& cells);
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QTimer* m_repaintTimer;
    QStringList m_currencies;
    QList<double> m_matrix;
    QList<Strength> m_strengths;
    QString m_windowLabel;
    QString m_status;
    OwnStamp m_lastUpdate;
    FlashTable<int> m_flashes;
};

} // namespace quorvane
