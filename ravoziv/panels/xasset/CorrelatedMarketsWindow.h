// The linked symbol's market complex: the symbol itself, up to six partner markets, the eleven
// S&P sector funds and the dollar index, each with its day move from the service's quotes and
// how closely it moves with the symbol minute by minute (1-minute log-return correlation over
// two hours and over thirty minutes), with a correlation matrix among the symbol and its first
// partners. Minute series come from the engine's 1-minute bars when it holds them, else from a
// store filled from two days of 1-minute history, the 20-second quotes and live prints.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "data/TradeTick.h"
#include "market/SteadyClock.h"
#include "panels/xasset/CorrelatedColumns.h"
#include "panels/xasset/CorrelatedRow.h"
#include "panels/xasset/FundsBreadth.h"
#include "render/FontAdvances.h"
#include "render/KeptBoxText.h"
#include "render/PerfPanel.h"
#include "voice/xmarket/xmarket.h"
#include "selftest/FixedClock.h"

class QColor;
class QFontMetrics;
class QJsonObject;
class QRegion;
class QTimer;

namespace quorvane {

class EngineHandle;
class FrameTimer;
class PanelDataFetcher;
class SymbolBus;

class CorrelatedMarketsWindow : public PerfPanel {
    Q_OBJECT
public:
    using Row = CorrelatedRow;
    struct MatrixCell {
        double r = 0;
        int count = 0;
    };

    static constexpr int kSeriesCap = 300;
    static constexpr int kEngineBars = 8192;
    static constexpr const char* kQuotesPath = "/api/panels/batch-quote";
    static constexpr const char* kChartPath = "/api/chart";

    CorrelatedMarketsWindow(EngineHandle* engine, SymbolBus* symbolBus, QWidget* parent = nullptr);

    static const QStringList& sectors();

    // The partner and sector symbols (not the symbol itself, not the dollar index).
    QStringList currentComplex() const;
    void setLastTrade(const QString& symbol, double price);
    // The trade fan-out's batches, handed to setLastTrade one event-loop turn later, print by
    // print in their order: while a flash runs its next frame takes them, else one queued call
    // takes every batch that came before it.
    void takeTradesLater(const TradeTickList& batch);

    EngineHandle* engine() const { return m_engine; }
    QString symbol() const { return m_symbol; }
    QString root() const { return m_root; }
    const Row& anchor() const { return m_anchor; }
    int priceMeasures() const { return m_priceMeasures; }
    // How many times the width of a price's whole or fractional part was taken from the font.
    int partWidthMeasures() const { return m_partWidthMeasures; }
    // How many times the header's status slot a new age damages was laid out anew.
    int statusSlotLayouts() const { return m_statusSlotLayouts; }
    // How many REL cells were drawn, with a row or alone.
    int relativeCellsDrawn() const { return m_relativeCellsDrawn; }
    // How many of the rows' texts were laid out for drawing.
    int rowTextLayouts() const { return m_rowTexts.layouts(); }
    // How many of the rows' texts (codes, prices, figures, dashes) were drawn: a cell a paint does
    // not reach draws none.
    int rowTextsDrawn() const { return m_rowTextsDrawn; }
    // How many times a row's figures (price, move, range, volumes, correlations) were written.
    int rowFigureWritings() const { return m_rowFigureWritings; }
    // How many times the symbol's strip and the breadth strip were drawn.
    int statsStripsDrawn() const { return m_statsStripsDrawn; }
    int breadthStripsDrawn() const { return m_breadthStripsDrawn; }
    // How many of the strips' texts were drawn: a text a clipped paint does not reach draws none.
    int stripRunsDrawn() const { return m_stripRunsDrawn; }
    // How many times the header's words (the status, the translated title, the symbol) were
    // built, the funds sorted by their move and the breadth gathered from the rows.
    int headerWordings() const { return m_headerWordings; }
    int fundSorts() const { return m_funds.sorts(); }
    int breadthGatherings() const { return m_funds.gatherings(); }
    const QList<Row>& complexRows() const { return m_complexRows; }
    const QList<Row>& sectorRows() const { return m_sectorRows; }
    const Row& dxyRow() const { return m_dxyRow; }
    const QHash<QString, xmarket::MinuteSeries>& series() const { return m_series; }
    const QStringList& historyQueue() const { return m_historyQueue; }
    QString historyInFlight() const { return m_historyInFlight; }
    // On the steady clock; 0 before the first seeding.
    int64_t lastSeedMs() const { return m_lastSeedMs; }
    // The clock the ten minutes between seedings are counted on (unset: the machine's steady clock).
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }
    const QStringList& matrixLabels() const { return m_matrixLabels; }
    const QList<MatrixCell>& matrix() const { return m_matrix; }
    double vwap() const { return m_vwap; }
    bool hasVwap() const { return m_hasVwap; }
    double flowPct() const { return m_flowPct; }
    bool hasFlow() const { return m_hasFlow; }
    int64_t lastQuotesMs() const { return m_lastQuotes.wallMs; }
    QString lastError() const { return m_lastError; }
    bool flashTimerActive() const;
    // The series the correlations read for a symbol: the engine's 1-minute bars when it holds
    // them, else the panel's own minutes.
    xmarket::MinuteSeries minuteSeriesOf(const QString& symbol) const;
    // The header status as painted now.
    QString statusText() const;

    void refreshQuotes();
    void recomputeCorrelations();
    void rebuildComplex();
    void seedHistory();
    void pumpHistory();

signals:
    void complexChanged(const QStringList& symbols);

public slots:
    void onSymbolChanged(const QString& symbol);
    void onQuotes(const QByteArray& bytes);
    void onQuotesFailed(const QString& error);
    void onHistory(const QByteArray& bytes);
    void onHistoryFailed(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void applyQuote(Row& row, const QJsonObject& quote, int64_t nowMs);
    static void followLiveChange(Row& row);
    bool anyRowFlashing(int64_t nowMs) const;
    void takePendingTrades();
    // One print into the rows it belongs to: whether it changed one.
    bool takeTrade(const QString& symbol, double price, int64_t now);
    // The changes of one print or one batch of them marked for the next paint.
    void redrawAfterPrints(bool frameComing, bool changed);
    // Stops the flash's frames; the prints left for the next one are taken a turn later.
    void stopFlashFrames();
    void storeMinute(const QString& key, int64_t minute, double price);
    // The store key a queued history symbol lands under: the symbol's own minutes for its root.
    QString historyKeyFor(const QString& queued) const;
    // The rows a print of the symbol belongs to (0 the symbol's own, then the partners, then the
    // funds), worked out once per traded symbol and complex.
    const QVarLengthArray<int, 4>& rowsMatching(const QString& tradeSymbol);
    // The row's figures, written again only for changed values.
    const Row::Figures& figuresOf(const Row& row) const;
    // `reach`, when given, is the part of the row the paint draws (the rest is clipped away): a
    // cell well clear of it is not drawn at all.
    int paintRow(QPainter& p, const Row& row, int y, int index, int bottomLimit, bool* flashing,
                 bool relativeOnly = false, const QRect* reach = nullptr) const;
    void paintDamage(QPainter& p, const QRegion& region) override;

    EngineHandle* m_engine;
    SymbolBus* m_symbolBus;
    PanelDataFetcher* m_quotesFetcher;
    PanelDataFetcher* m_historyFetcher;
    QTimer* m_quotesTimer;
    QTimer* m_recomputeTimer;
    // On the frame clock's whole frames: a flash's steps share their wakes with the ladder's and
    // the chart's frames and the watchlist's washes, not 30 wakes a second of their own.
    FrameTimer* m_flashTimer;
    QString m_symbol;
    QString m_root;
    Row m_anchor;
    QList<Row> m_complexRows;
    QList<Row> m_sectorRows;
    Row m_dxyRow;
    QHash<QString, xmarket::MinuteSeries> m_series;
    QStringList m_historyQueue;
    QString m_historyInFlight;
    QString m_historyInFlightKey;
    // The ten minutes before a show seeds the history again are a duration: on the wall clock,
    // set back an hour, the panel went seventy minutes without a seeding.
    int64_t m_lastSeedMs = 0;
    SteadyClockSeam m_steady;
    QStringList m_matrixLabels;
    QList<MatrixCell> m_matrix;
    double m_vwap = 0;
    bool m_hasVwap = false;
    double m_flowPct = 0;
    bool m_hasFlow = false;
    OwnStamp m_lastQuotes;
    QString m_lastError;
    QHash<QString, QVarLengthArray<int, 4>> m_matchCache;
    TradeTickList m_pendingTrades;
    // Measures of the current paint, shared with the row painter.
    struct PaintMeasures {
        CorrelatedColumns columns;
        double maxAbsChange = 0;
        double maxAbsRel = 0;
        double maxVolume = 0;
        int intWidth = 0;
        int fracWidth = 0;
        int64_t nowMs = 0;
        int contentWidth = 0;
        bool mirrored = false;
    };
    mutable PaintMeasures m_measures;
    // The sector funds' breadth the second strip reads and their order by move, kept between
    // prints that move no row's change.
    int m_complexSerial = 0;
    mutable FundsBreadth m_funds;
    // The header's words as last built, with what they read: the status reads the quotes' age in
    // whole seconds, so the prints of one second find them built.
    struct HeaderWords {
        int64_t lastQuotesMs = -1;
        int64_t ageSeconds = 0;
        bool capture = false;
        QString error, locale, symbol, text;
    };
    const QString& headerWords() const;
    // Whether the header's words now differ from those the kept picture shows.
    bool headerTurned() const;
    mutable HeaderWords m_headerWords;
    mutable int m_headerWordings = 0;
    // The column measures every row is drawn with, for the rows' body font.
    void measureRows(PaintMeasures& m, const QFont& body) const;
    // Everything a frame draws outside the rows, by the band it stands in. While the frame's
    // layout holds, a changed band, a changed or washed row, or the relative column of every row
    // (the symbol's own move changes each row's lead over it) is redrawn on its own.
    struct Chrome {
        QString header;                          // the title and the status beside it
        std::array<double, 14> stats{};          // the symbol's own figures, the first strip
        std::array<double, 10> breadthFigures{}; // the dollar and the funds' breadth, the second strip
        std::array<QString, 2> breadthNames;
        std::array<double, 3> relative{}; // what every row's REL cell reads of the symbol
        // The frame's layout: the column widths and scales, the funds' order, the minutes joined.
        std::array<double, 6> figures{};
        QStringList sectorOrder;
        std::array<QRgb, 6> colours{};
        QSize size;
        bool mirrored = false;
        bool sameLayout(const Chrome& o) const {
            return figures == o.figures && sectorOrder == o.sectorOrder && colours == o.colours && size == o.size &&
                   mirrored == o.mirrored;
        }
    };
    Chrome chrome() const;
    // A print or a flash frame: the changed bands and rows alone, or the whole panel.
    void redrawChanges();
    // The bands above the rows: the header, and the symbol's strip with the breadth strip.
    static QRect headerBand(int width);
    static QRect stripsBand(int width);
    // The rule under the strips, over the column titles.
    static QRect stripsRule(int width);
    static QColor stripsRuleColour();
    // Where the last whole frame drew a row's REL cell.
    QRect relativeCell(const Row& row) const;
    // What a row's REL cell shows at a scale of the largest lead, and whether that is not what
    // it was last drawn with.
    Row::Relative relativeOf(const Row& row, double maxAbsRel) const;
    bool relativeChanged(const Row& row, double maxAbsRel) const;
    mutable int m_relativeCellsDrawn = 0;
    mutable int m_rowFigureWritings = 0;
    mutable int m_rowTextsDrawn = 0;
    QString headerTitle() const;
    int paintHeaderBand(QPainter& p, int width) const;
    void paintStatsBand(QPainter& p, int width) const;
    void paintBreadthBand(QPainter& p, int width) const;
    // Whether texts keep between two rows, glyph by glyph, each glyph's box kept per font.
    struct InkBoxes {
        QFont base;
        bool empty = true;
        QHash<char16_t, QRect> boxes[4];
    };
    struct InkCheck {
        InkBoxes* cache = nullptr;
        int top = 0, bottom = 0;
        bool within = true;
        void take(const QFont& f, int font, int baseline, const QString& s);
    };
    // A strip drawn, or with a check its texts checked instead.
    void statsLine(QPainter* p, const QFont& base, int width, InkCheck* check) const;
    void breadthLine(QPainter* p, const QFont& base, int width, InkCheck* check) const;
    bool lineKeepsToItsRows(bool stats, const Chrome& c) const;
    struct LineCheck {
        bool valid = false;
        QString locale, symbol;
        QFont font;
        std::array<double, 14> stats{};
        std::array<double, 10> breadth{};
        std::array<QString, 2> names;
        bool within = false;
    };
    mutable LineCheck m_statsCheck, m_breadthCheck;
    static QRect statsRows(int width);
    static QRect breadthRows(int width);
    mutable InkBoxes m_inks;
    // Whether each strip as the kept picture holds it keeps to its rows.
    mutable bool m_statsKeptToRows = false;
    mutable bool m_breadthKeptToRows = false;
    mutable int m_statsStripsDrawn = 0;
    mutable int m_breadthStripsDrawn = 0;
    mutable int m_stripRunsDrawn = 0;
    mutable QFont m_rowFont;
    // The rows' texts redrawn over each frame of a flash's wash, laid out once.
    mutable KeptBoxText m_rowTexts;
public:
    // The strips' texts as drawn: their advances (where the next text starts) and layouts, kept
    // from draw to draw.
    struct StripTexts {
        FontAdvances<int> advances{8, 256};
        KeptBoxText layouts;
        int advance(const QFont& font, const QString& text);
    };
    // How many of the strips' texts were laid out anew.
    int stripTextLayouts() const { return m_stripTexts.layouts.layouts(); }
private:
    mutable StripTexts m_stripTexts;
    // How many row prices were measured (formatted and their parts' widths read) so far.
    mutable int m_priceMeasures = 0;
    // The font and language the rows' price widths were measured in, and their serial (0: none).
    mutable QFont m_measuredFont;
    mutable QString m_measuredLocale;
    mutable int m_measuredFontSerial = 0;
    // The widths of the prices' whole and fractional parts in that font and language: a print
    // moves a price by cents, so its parts are mostly ones already measured.
    mutable QHash<QString, int> m_partWidths;
    mutable int m_partWidthMeasures = 0;
    mutable Chrome m_paintedChrome;
    mutable bool m_chromePainted = false;
    // The font the kept picture's header was painted with: what a new age changes in it is read
    // from the same layout.
    mutable QFont m_headerFont;
    // The header slot the last new status damaged, with what it was laid out from. Prints bring
    // the same painted and new status until the slot is painted again (never, while it is out of
    // sight), and laying the two statuses out translates and measures both.
    struct StatusSlot {
        QString before, after, title, locale;
        QFont font;
        int width = -1;
        bool mirrored = false;
        QRegion damage;
    };
    StatusSlot m_statusSlot;
    int m_statusSlotLayouts = 0;
};

} // namespace quorvane
