// Up to three symbols' closes rebased to 100 at the first bar time they all share, over the last
// N shared times: the overlay, who gained most, the gap to the worst and the least correlated
// pair. A symbol that cannot join the others (no bars, a refused read, no shared times) is left
// out and named in the legend band's note, so the rest are still drawn. Its symbols are its own
// (it does not follow the shared symbol); recomputes every 2 s while shown.
#pragma once

#include <QString>

#include <array>
#include <vector>

#include "core/LocaleText.h"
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
    // Who was left out and why, and the shared times dropped for a close at or below zero;
    // empty when every named symbol is drawn.
    const QString& note() const { return m_note.text(); }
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
    // The note, right-aligned in the legend band between left and right, cut to fit.
    void paintNote(QPainter& p, int left, int right, int Hh) const;

    EngineHandle* m_engine = nullptr;
    RecentBarsRead m_read;
    QTimer* m_timer = nullptr;
    std::array<QLineEdit*, 3> m_edits{};
    QSpinBox* m_barsBox = nullptr;
    std::array<QString, 3> m_symbols;
    std::array<std::vector<double>, 3> m_curves;
    std::array<double, 3> m_changes{};
    LocaleText m_note;
};

} // namespace quorvane
