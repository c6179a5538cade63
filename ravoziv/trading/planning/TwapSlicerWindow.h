// Plans how a parent order would be cut into child slices over a span, evenly (TWAP) or along a
// U-shaped intraday volume curve (VWAP, POV%), and paints the plan as bars over time and a slice
// table. It sends nothing: START only says that live routing is not available.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "market/SteadyClock.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quorvane {

class TwapSlicerWindow : public QWidget {
    Q_OBJECT
public:
    struct Slice {
        int32_t quantity = 0;
        int64_t arrivalMs = 0; // after the run's start
        bool done = false;
    };
    enum Algo : int { Twap = 0, Vwap = 1, Pov = 2 };

    // The split of `quantity` over `slices` by weight: the whole parts first, then one each to
    // the largest remainders (earlier slices first on a tie), so the slices never add up to
    // more or less than the parent.
    static std::vector<int32_t> splitQuantity(int64_t quantity, int slices, Algo algo);

    explicit TwapSlicerWindow(QWidget* parent = nullptr);

    const QList<Slice>& schedule() const { return m_schedule; }
    QString statusText() const { return m_status; }
    bool running() const { return m_running; }
    // The steady clock the run's schedule is timed on (an empty one puts the machine's back).
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }

    QLineEdit* symbolEdit() const { return m_symbol; }
    QComboBox* sideBox() const { return m_side; }
    QSpinBox* quantityBox() const { return m_qty; }
    QSpinBox* durationBox() const { return m_duration; }
    QSpinBox* slicesBox() const { return m_slices; }
    QComboBox* algoBox() const { return m_algo; }
    QDoubleSpinBox* povBox() const { return m_pov; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* cancelButton() const { return m_cancel; }

    void buildSchedule();

public slots:
    void onStart();
    void onPause();
    void onCancel();
    void onTick();
    void onParamsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setStatus(const QString& text, const QColor& colour);

    QLineEdit* m_symbol = nullptr;
    QComboBox* m_side = nullptr;
    QSpinBox* m_qty = nullptr;
    QSpinBox* m_duration = nullptr;
    QSpinBox* m_slices = nullptr;
    QComboBox* m_algo = nullptr;
    QDoubleSpinBox* m_pov = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    QList<Slice> m_schedule;
    bool m_running = false;
    // The run on the steady clock: begun when it first runs, its start moved on by each pause so
    // a paused schedule holds; a wall clock set back or forward moves neither.
    bool m_runBegun = false;
    int64_t m_runStartMs = 0;
    int64_t m_pausedAtMs = 0;
    SteadyClockSeam m_steady;
    QString m_status;
    QColor m_statusColour;
};

} // namespace quorvane
