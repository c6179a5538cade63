// The frame every bar-reading indicator window stands on: the parameter strip, the symbol
// (its own edit and the desk's bus), the recompute gated on visibility, the bar fetch through
// the process-wide bar cache under the symbol's FNV-1a id, and the paint skeleton (header,
// empty note, plot helpers). A window adds its kernel call, its status and its body.
//
// Bars the cache hands out only because the engine failed are never shown as fresh: the
// window shows its stale state with their age and keeps the time of the bars it last
// computed from.
#pragma once

#include "render/PerfPanel.h"
#include "render/dense.h"
#include "ui/graph.h"

#include "quorvane_engine.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QLineEdit;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class IndicatorWindow : public PerfPanel {
    Q_OBJECT
public:
    enum class ParamKind { Int, Decimal, Choice };
    struct Param {
        QString caption;
        ParamKind kind = ParamKind::Int;
        double minimum = 0, maximum = 0, step = 1, value = 0;
        int width = 52;
        int decimals = 0;
        QStringList choices;
    };
    // A stand-in for the engine's bar query (tests); it may throw like the engine.
    using BarSource = std::function<std::vector<QuorvaneBar>(int count, uint64_t symbolId)>;

    // The parameter strip's height on one row, the height the bodies are laid out under.
    static constexpr int kStripHeight = 28;
    static constexpr int kMaxAgeMs = 2000;
    static constexpr int kRecomputeMs = 5000;

    ~IndicatorWindow() override;

    // The id under which the engine's bar registry and the bar cache hold a symbol's bars.
    static uint64_t symbolIdOf(const QString& symbol);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    bool hasData() const { return !m_closes.empty(); }
    const std::vector<double>& closes() const { return m_closes; }
    // The cache answered with its stored copy after an engine failure; nothing is computed.
    bool isStale() const { return m_stale; }
    int64_t staleAgeMs() const { return m_staleAgeMs; }
    // Time (ms since the epoch) of the newest bar the figures were computed from; 0 before
    // the first computation. A stale answer leaves it alone.
    int64_t barsTimeMs() const { return m_barsTimeMs; }
    int recomputeCount() const { return m_recomputes; }
    QLineEdit* symbolEdit() const { return m_symbolEdit; }
    // The parameter strip as laid out: kStripHeight on one row, more where it wraps.
    int stripHeight() const;
    QWidget* paramInput(int index) const;
    double paramValue(int index) const { return m_params.value(index).value; }
    // The header's status as painted.
    dense::StatusText headerStatus() const;
    // The note the body shows when there is nothing to plot (empty when it plots).
    QString bodyNote() const;

    void setBarSourceForTest(BarSource source);

    // A price of the window's symbol as every panel writes it (a euro future's fifth decimal, a
    // bond's 32nds, a coin under a cent), and a difference of its prices at the level it is a
    // difference of: two decimals would write 6E's whole channel as "1.09" and "1.08".
    QString priceText(double price) const;
    QString differenceText(double value, double level) const;
    // The decimals the symbol's prices take around `level`, for a figure of their size (an ATR)
    // that keeps more of its own.
    int priceDecimals(double level) const;
    // The symbol's price step around `level`.
    double priceTick(double level) const;

    // The windows' one bar fetch: `count` bars of the symbol through the process-wide cache
    // (2000 ms), from the source when one is given, else from the engine. `stale` and `ageMs`
    // tell whether the answer is the cache's stored copy after an engine failure. Nothing
    // without an engine or a source.
    static std::vector<QuorvaneBar> fetchBars(EngineHandle* engine, const BarSource& source, const QString& symbol,
                                              int count, bool* stale, int64_t* ageMs);

    // ---- painting helpers on graph plots ----
    // Slot i of `slotCount` across the plot.
    static double slotX(const graph::Plot& plot, double i, int slotCount);
    static double valueY(const graph::Plot& plot, double v);
    // Segments between neighbouring slots first..last whose values are numbers.
    static void drawLine(QPainter& painter, const graph::Plot& plot, const std::vector<double>& values, int first,
                         int last, int slotCount, const QColor& colour, double width,
                         Qt::PenStyle style = Qt::SolidLine, bool wholePixels = true);
    // Closed band along `upper` first..last and back along `lower`.
    static void fillBand(QPainter& painter, const graph::Plot& plot, const std::vector<double>& upper,
                         const std::vector<double>& lower, int first, int last, int slotCount, const QColor& colour);
    // A box of whole pixels filled with `fill` and framed by a 1-pixel kBorder line.
    static void framedBox(QPainter& painter, const QRect& box, const QColor& fill);
    // A series a plot holds, on its own scale (`scale`'s lo and hi over the plot's pixels): a line
    // through slots 0..slotCount-1, or bars standing on zero. The key keeps clear of it.
    struct Drawn {
        const std::vector<double>* values = nullptr;
        graph::Plot scale;
        int slotCount = 0;
        bool fromZero = false;
    };
    // The key, in the plot's top corner where its line is read from. An Arabic desk reads it at
    // the right, where the newest bars stand: there the key takes the first place the series
    // `drawn` leave free (that corner, the bottom one, then further left) and, with none free,
    // the left corner over the oldest bars, so the latest bars are never under it.
    static void drawLegend(QPainter& painter, const graph::Plot& plot, const QString& text, QPointF offset = {5, 13},
                           const std::vector<Drawn>& drawn = {});
    // Where drawLegend writes `text` (translated): its advance by the font's line, in the plot's pixels.
    static QRectF legendBox(QPainter& painter, const graph::Plot& plot, const QString& text, QPointF offset = {5, 13},
                            const std::vector<Drawn>& drawn = {});
    static void drawHorizontal(QPainter& painter, const graph::Plot& plot, double value, const QColor& colour,
                               Qt::PenStyle style, bool wholePixels);
    // A span of prices too narrow to scale a plot on: below a millionth of a point, and for
    // prices under one (a coin far under a cent) below a millionth of their own size, so that
    // SHIB's minute bars moving 0.0000001 are drawn as the move they are, not as a flat line.
    static bool flatSpan(double lo, double hi);
    // Smallest and largest of the values first..last that are numbers, widened as the windows
    // ask: a flat span becomes 1, then `margin` of the span on both ends.
    static void rangeOf(const std::vector<const std::vector<double>*>& series, int first, int last, double* lo,
                        double* hi, double margin);

public slots:
    void onTick();
    void onParamsChanged();
    void onSymbolEdited();

protected:
    IndicatorWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent, const QString& title,
                    const QList<Param>& params, QSize minimumSize);
    // Finishes construction once the subclass exists: strip, bus, gated recompute, first fetch.
    void start();

    virtual int barCount() const { return 250; }
    // Whether onTick skips its recompute while the window is hidden.
    virtual bool tickOnlyWhenVisible() const { return false; }
    virtual int minimumBars() const = 0;
    virtual void clearResults() = 0;
    virtual void computeFrom(const std::vector<QuorvaneBar>& bars) = 0;
    // Told how many bars came when they were too few.
    virtual void noteTooFewBars(int count) { Q_UNUSED(count); }
    // Whether the results carry enough for the window's own status.
    virtual bool hasStatus() const { return hasData(); }
    // Whether the body has something to paint; otherwise it shows the empty note.
    virtual bool hasBody() const { return hasData(); }
    virtual dense::StatusText dataStatus() const = 0;
    virtual dense::StatusText emptyStatus() const;
    // In the trader's language, with the symbol filled in: painted as it is.
    virtual QString emptyNote() const;
    virtual void paintBody(QPainter& painter, const QRect& rect, int headerHeight) = 0;

    void paintContent(QPainter& painter, const QRect& rect) override;
    void recompute();

    EngineHandle* engine() const { return m_engine; }

private:
    void buildUi();
    void adoptSymbol(const QString& symbol);

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QWidget* m_strip = nullptr;
    QLineEdit* m_symbolEdit = nullptr;
    QList<QWidget*> m_inputs;
    QString m_symbol = QStringLiteral("AAPL");
    QString m_title;
    QList<Param> m_params;
    std::vector<double> m_closes;
    bool m_stale = false;
    int64_t m_staleAgeMs = 0;
    int64_t m_barsTimeMs = 0;
    int m_recomputes = 0;
    BarSource m_source;
};

} // namespace quorvane
