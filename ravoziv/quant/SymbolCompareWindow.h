// Up to three symbols' closes rebased to 100 at the first bar time they all share, over the last
// N shared times: the overlay, who gained most, the gap to the worst and the least correlated
// pair. Its symbols are its own (it does not follow the shared symbol); recomputes every 2 s
// while shown.
#pragma once

#include <QString>

#include <array>
#include <vector>

#include "data/PairedLegs.h"
#include "quant/compare.h"
#include "render/PerfPanel.h"
#include "render/dense.h"

class QLineEdit;
class QSpinBox;
class QTimer;

namespace quorvane {

class EngineHandle;

class SymbolCompareWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit SymbolCompareWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const std::array<std::vector<double>, 3>& curves() const { return m_curves; }
    const std::array<QString, 3>& symbols() const { return m_symbols; }
    double change(int slot) const { return m_changes[std::size_t(slot)]; }
    QLineEdit* symbolField(int slot) const { return m_edits[std::size_t(slot)]; }
    QSpinBox* barsBox() const { return m_barsBox; }
    // Tests hand in a reader of their own (one that refuses, say) in place of the engine's.
    void setReadForTest(RecentBarsRead read) { m_read = std::move(read); }
    // The header's subtitle and its colour.
    QString subtitle(QColor* colour) const;
    // The header's two fields (none while nothing is shown).
    QList<dense::HeaderField> fields() const;
    // Where the end pills' centres go, top first, for last-value rows y inside [top, bottom].
    static std::vector<int> pillCentres(std::vector<double> ys, double top, double bottom);

public slots:
    void onTick();
    void onInputsChanged();
    void recompute();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    EngineHandle* m_engine = nullptr;
    RecentBarsRead m_read;
    QTimer* m_timer = nullptr;
    std::array<QLineEdit*, 3> m_edits{};
    QSpinBox* m_barsBox = nullptr;
    std::array<QString, 3> m_symbols;
    std::array<std::vector<double>, 3> m_curves;
    std::array<double, 3> m_changes{};
};

} // namespace quorvane
