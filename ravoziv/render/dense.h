// The dense terminal look shared by the data panels: header bands, fact strips, tables with
// zebra and flashing rows, in-cell bars and heat, sparklines, compact numbers, status texts
// and the single-indicator chart. Stateless painters; each saves and restores the painter.
#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

class QPainter;
class QPainterPath;
class QWidget;

namespace quorvane {
class KeptBoxText;
struct OwnStamp;
}

namespace quorvane::dense {

// ---- headers, tables and rows ----

struct HeaderField {
    QString label;             // English, translated when drawn
    QString value;             // may be empty: shown as a dimmed dash
    QColor colour;             // invalid: the primary text colour
    bool labelIsFinal = false; // the label is a translation with data filled in: drawn as it is
};

using LegendKey = QPair<QString, QColor>;

// Whether the painter lays a panel out from the right: a painter told so, or one on an image (no
// direction of its own) while the terminal reads right to left (Arabic).
bool readsRightToLeft(const QPainter& p);
// Each "·"-separated piece of a line in its own first-strong isolate (U+2068 ... U+2069), its
// spaces outside it, for a line a right-to-left desk reads: a neutral or a figure at a piece's
// end (the "↓" after a count, the "500.6" of "500.6K OI") would otherwise join the Arabic word of
// the next piece and be drawn away from its own; isolated, each piece keeps its order and the
// pieces read from the right.
QString isolatedPieces(const QString& line);
// A box laid out left to right within `width`, mirrored about the middle when `mirrored`.
QRect mirroredBox(const QRect& box, int width, bool mirrored);

// The band reads from the right on a right-to-left desk: title and code at the right edge, the
// status at the left.
int panelHeader(QPainter& p, int width, const QString& title, const QString& status, const QColor& statusColour,
                const QString& panelKey = QString(), bool titleIsFinal = false);
// The part of panelHeader's band that a new status paints differently, for a panel that redraws
// only what changed: the slots the status took and takes, while the title beside them shows the
// same; the whole band when it does not. `base` is the font the header is painted with.
QRegion panelHeaderStatusChange(const QFont& base, bool mirrored, int width, const QString& title,
                                const QString& before, const QString& after, const QString& panelKey = QString(),
                                bool titleIsFinal = false);
// The title is looked up; one composed from a translation and data is painted as it is with titleIsFinal.
// The facts run along one line under the band, and those past its end are left out; with
// factsWrap they continue on further lines instead, for a panel that lays its body out under the
// height returned (a side column's Beta Delta lost its "PER 1% SPY" figure).
int securityHeader(QPainter& p, int width, const QString& title, const QString& symbol, const QList<HeaderField>& facts,
                   const QString& status, const QColor& statusColour, const QString& panelKey = QString(),
                   bool titleIsFinal = false, bool factsWrap = false);
// A right-to-left desk reads the chips from the right end of [x, x + maxWidth), the first rightmost;
// `chipRects` holds each chip where it is painted.
int viewChips(QPainter& p, int x, int y, int maxWidth, const QStringList& labels, int active,
              QList<QRect>* chipRects = nullptr);
// Mirrored, the first column stands at the right edge of the span and each alignment is turned,
// for a table whose rows a right-to-left desk reads from the right (the panel mirrors its cells).
int columnHeaders(QPainter& p, int x, int y, int width, const QStringList& labels, const QList<int>& widths,
                  int sortedColumn, bool descending, const QList<Qt::Alignment>& alignments = {}, int padLeft = 0,
                  int padRight = 0, bool mirrored = false);
void sortedColumnWash(QPainter& p, int x, int y, int width, const QList<int>& widths, int sortedColumn, int height,
                      bool mirrored = false);
// A table's columns laid out left to right over [x, x + width): on a right-to-left desk the first
// column stands at the right, each box mirrored about the span's middle and its left and right
// alignments turned, so a panel places its cells once and reads either way.
struct TableSpan {
    int x = 0;
    int width = 0;
    bool mirrored = false;
    QRect box(const QRect& cell) const;
    // Where a run over [from, from + runWidth) starts as placed: a narrower table or strip inside
    // the span moves to the span's other side with it.
    int left(int from, int runWidth) const { return mirrored ? 2 * x + width - from - runWidth : from; }
    // The alignment as drawn, absolute so the painter's own direction turns nothing twice.
    Qt::Alignment align(Qt::Alignment alignment) const;
    // A bar or gauge grows the way the row reads: painted into the placed box, turned about its
    // middle when mirrored.
    void paintTurned(QPainter& p, const QRect& cell, const std::function<void(const QRect&)>& paint) const;
    // A run of text placed at [from, from + its advance) on `baseline`, drawn left to right in
    // its place (a figure keeps its sign in front on either desk); returns its advance, so a
    // strip of runs steps on by it.
    int drawRun(QPainter& p, int from, int baseline, const QString& text) const;
};
// The span as the painter's desk reads it (`readsRightToLeft`).
TableSpan tableSpan(const QPainter& p, int x, int width);
// The banner looks its text up; a caller that composed it from translations already (a count filled
// in, pieces joined) says so, or the composed text would be taken for an English one without a row.
// A right-to-left desk reads its text from the right.
int sectionBanner(QPainter& p, int x, int y, int width, const QString& text, int height = 15, bool textIsFinal = false);
void zebraRow(QPainter& p, const QRect& row, int index, double flashStrength = 0.0, double sign = 0.0);
// A value-change flash: it ends kFlashLengthMs after it starts (flashUntil).
inline constexpr int64_t kFlashLengthMs = 120;
int64_t flashUntil(int64_t nowMs);
// Whether a flash of `lengthMs` that ends at `flashEndMs` runs at `nowMs`. One whose end lies
// more than its length ahead began after now: the machine's clock was set back past its start,
// and the flash is over, or it and its repaint would run until the clock came round to it again.
bool flashRunning(int64_t flashEndMs, int64_t nowMs, int64_t lengthMs = kFlashLengthMs);
bool flashRow(QPainter& p, const QRect& row, int index, int64_t flashEndMs, double sign, int64_t nowMs,
              int64_t lengthMs = kFlashLengthMs);
// Whether a solid fill on this painter lands whole pixels of eight bits a channel, blended alike
// in every such layout: no opacity, moved by whole pixels only, the raster engine on a 32-bit
// image or pixmap of eight-bit channels. A colour blended once on such an image is then the one
// the painter's own blend gives.
bool fillsWholeEightBitPixels(QPainter& p);
// A translucent band filled as graph::fillTall fills it, over a ground of one opaque colour and
// nothing else (the caller knows what lies under it): the same pixels, laid down as a few opaque
// fills where the painter lands whole pixels and the band whole rows.
void fillBandOverGround(QPainter& p, const QRectF& band, const QColor& colour, const QColor& ground);
// Leaves its pen set to the colour. With `kept`, the parts are drawn from the layouts it keeps.
void drawDecimalAligned(QPainter& p, const QRect& cell, const QString& text, int intWidth, int fracWidth,
                        const QColor& colour, KeptBoxText* kept = nullptr);
// A right-to-left desk reads the key from the row's right edge, the value at its left.
void kvRow(QPainter& p, const QRect& row, const QString& key, const QString& value, const QColor& valueColour,
           bool keyIsFinal = false);
// The width a kvRow needs to show its key and value whole.
int kvRowWidth(QPainter& p, const QString& key, const QString& value, bool keyIsFinal = false);
// A kvRow that sets its value on lines of its own under the key where the two do not fit beside
// each other (a narrow column, a long German key): cut at the row's edge, a state or a working
// stop read as a different one. kvBlockHeight is the height it takes at `width`: a kvRow's 15 px
// where they fit.
int kvBlockHeight(QPainter& p, int width, const QString& key, const QString& value, bool keyIsFinal = false);
void kvBlock(QPainter& p, const QRect& block, const QString& key, const QString& value, const QColor& valueColour,
             bool keyIsFinal = false);
// A label that is data (a ticker) or already translated is painted as it is with labelIsFinal.
// A right-to-left desk reads the label and the value from the tile's right edge.
void statTile(QPainter& p, const QRect& tile, const QString& label, const QString& value, const QColor& valueColour,
              bool labelIsFinal = false);
void statusDot(QPainter& p, int x, int y, const QColor& colour, double radius);
int legendFooter(QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                 bool textsAreFinal = false);
// Whether legendFooter has room for the whole note beside its keys, at its full size: a panel
// whose note must be read whole gives it a line of its own when not.
bool legendNoteFits(const QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                    bool textsAreFinal = false);
// A legendFooter read whole at any width (a panel in the desk's narrow right column): keys that
// do not fit on one line go on to lines over it, and a note with no room beside the last keys
// stands on lines of its own over them. Returns the footer's top, as legendFooter does;
// wholeLegendFooterLines is the number of 14 px lines it takes, for the room a panel keeps.
int wholeLegendFooter(QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                      bool textsAreFinal = false);
int wholeLegendFooterLines(const QPainter& p, const QRect& panel, const QString& note, const QList<LegendKey>& keys,
                           bool textsAreFinal = false);
// `text` in `font` broken into lines of at most `width` by Unicode line breaking, not blanks: a
// Japanese or Chinese sentence has none and would run on as one word; a word wider than the
// width is broken anywhere. Lines left empty are dropped.
QStringList brokenLines(const QString& text, const QFont& font, qreal width);
// A note too long for a line of its own at its full size, broken where its script allows into
// lines legendFooter shows whole (without keys), first line first.
QStringList legendNoteLines(const QPainter& p, const QRect& panel, const QString& note, bool textIsFinal = false);
QList<QRect> gridLayout(const QRect& rect, int rows, int columns, int margin, int gap);
// A panel's note in the trader's language: its row, else a failure read by its head and tail
// ("OFFLINE — Connection refused") or its count; a note with neither is looked up as such, so it
// is named as missing.
QString noteTranslation(const QString& text);
// The note is looked up; one composed from a translation and data is painted as it is with textIsFinal.
void honestEmpty(QPainter& p, const QRect& rect, const QString& text, bool textIsFinal = false);
// A caption in a fixed box in the painter's font: a translation longer than the box is set
// smaller, down to `minScale` of the size, and elided past that, so it never runs out of the
// box or loses its first letters to the clip. Says whether it was cut, for a tip with the whole text.
bool fittedCaption(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text, double minScale = 0.75);
// The least width a status in the font shows its head in whole: the word before its first " — "
// or " - " ("STALE", "OFFLINE" in the trader's language) and the ellipsis of a cut, or the whole
// status when it has no such tail. A failure's reason may be as long as the service's address
// and its words; the word that says the rows are old must never be what is cut.
int statusKeptWidth(const QFont& font, const QString& shownStatus);
// The width a status takes where `room` is what its neighbours leave it: its own width when that
// fits, else the room, but never less than statusKeptWidth (and never more than `most`).
int statusWidthWithin(const QFont& font, const QString& shownStatus, int room, int most);
// A title at the leading end of a band and a status at its trailing end, both already in the
// trader's language. The status has what the title leaves, at least its head whole (see
// statusKeptWidth), and is cut at its end past that; where even so the two do not fit the title
// gives way with an ellipsis. `band` is laid out left to right and placed through `side`, so a
// right-to-left desk reads the title at the right. Returns the status's box as laid out.
struct BandTexts {
    QString title;
    QFont titleFont;
    QColor titleColour;
    QString status;
    QFont statusFont;
    QColor statusColour;
};
QRect titleWithStatus(QPainter& p, const TableSpan& side, const QRect& band, const BandTexts& texts, int gap = 12);
// The font sectionBanner paints its text in, from the painter's font.
QFont sectionBannerFont(const QFont& base);
// A figure in a fixed box in the painter's font: set smaller down to `minScale` of the size when
// it is wider than the box, and the missing mark when it still is, never cut or elided (a cut
// "+1e30" or "12…" would read as another number).
void fittedFigure(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text, double minScale = 0.75);
// The largest font, from the given size down to minPoint in half points, in which the text
// fits the width: a date or a word can be wider in another language than the column it has.
QFont fittedFont(const QFont& font, const QString& text, int width, double minPoint = 7.0);
void applyParamStrip(QWidget* widget);

// Surfaces with a literal colour in the dark theme.
QColor bandColour();
QColor zebraColour(int index);

// ---- cells, bars and texts ----

struct StatusText {
    QString text;
    QColor colour;
};
// A status as the trader's language shows it: its row, its count pattern ("3 LIVE"), its
// "HEAD — tail" rows or its " · " parts; as given without any (a status may be a venue's word).
// Painters of a status drawn outside the panel header go through it.
QString statusTranslation(const QString& status);
// A status kept in English with the panel's symbol in it ("Loading AAPL...") read by its pattern
// ("Loading %1...") with the symbol filled in; as given without such a row.
QString symbolStatus(const QString& status, const QString& symbol);

QColor mixc(const QColor& a, const QColor& b, double t);
void heatCell(QPainter& p, const QRect& cell, double value);
void heatCellSigned(QPainter& p, const QRect& cell, double value, double scale);
void dataBar(QPainter& p, const QRect& cell, double fraction, const QColor& colour);
void divergingBar(QPainter& p, const QRect& cell, double value);
// How far that bar reaches from the cell's middle, in whole pixels (negative: to the left): a
// cell kept while its value moves is drawn again only when this or its text changes.
int divergingBarExtent(const QRect& cell, double value);
void rangeBar(QPainter& p, const QRect& rect, double low, double high, double value, double marker,
              const QColor& colour);
void sparkline(QPainter& p, const QRectF& rect, const QList<double>& values, const QColor& lineColour,
               double reference = std::numeric_limits<double>::quiet_NaN(), bool fill = false,
               const QColor& dotColour = QColor());
QPainterPath smoothCurve(const QList<QPointF>& points);
// The runs [first, last] of consecutive finite values: a NaN or infinite value is a gap in a
// line, never a point of it.
QList<std::pair<qsizetype, qsizetype>> finiteRuns(const QList<double>& values);
// The finite values in their order: the prints a series holds, its gaps left out, for the rules
// that read its latest print or its range.
QList<double> finiteValues(const QList<double>& values);
// One smoothed curve per run of finite values, placed by `at(index, value)`.
QPainterPath gappedCurve(const QList<double>& values, const std::function<QPointF(qsizetype, double)>& at);
double niceNum(double value, bool round);
void endLabelPill(QPainter& p, const QRect& rect, const QColor& colour, const QString& text);
QString fmtCompactDollars(double value);
QString fmtCompactCount(double value);
int cadenceOrdinal(const QString& cadence);
int overdueDays(const QString& cadence);
StatusText dataVintage(const QString& dateText, const QString& cadence);
// The freshness words of a stamp the service sent (its own "as of"), aged on the wall clock.
StatusText freshnessStatus(int64_t lastUpdateMs, bool live, const QString& error, int64_t nowMs);
// ... of a stamp the panel took itself when its reply landed, aged on the steady clock.
StatusText freshnessStatus(const OwnStamp& landed, bool live, const QString& error);
// The same words for an age the panel measured itself (on the steady clock); no age: nothing
// has come yet.
StatusText freshnessOfAge(std::optional<int64_t> ageMs, bool live, const QString& error);

// ---- indicator chart ----

struct ProChartOpts {
    struct ProSeries {
        QList<double> values;
        QColor color;
        QString name;
    };
    QColor color;
    std::function<QString(double)> format;
    double baseline = std::numeric_limits<double>::quiet_NaN();
    double benchmark = std::numeric_limits<double>::quiet_NaN();
    QStringList labels;
    QList<QDate> dates;
    // How often the series is published, in the words a panel or the service uses ("weekly",
    // "Monthly (MoM)"): the step-change pane is captioned by it. Left empty, the dates tell it;
    // without either the pane is captioned as a plain step change.
    QString cadence;
    int gridTicks = 4;
    bool fillArea = true;
    bool endPill = true;
    bool markExtremes = true;
    int hoverIndex = -1;
    bool showMa = true;
    bool showBand = true;
    int maWindow = 0;
    QString name;
    bool forecast = false;
    int forecastHorizon = 0;
    bool changePanels = true;
    QList<ProSeries> series;
};

// Set by a full-size proChart when it shaded a recession; valid right after the call only.
extern bool g_lastProChartDrewRecession;

// Returns the plot rectangle the series was drawn in (the line runs from its left edge; a
// panel maps the pointer to an observation with it for the hover readout): the whole
// rectangle for the sparkline fallback, empty when nothing was drawn.
QRectF proChart(QPainter& p, const QRectF& rect, const QList<double>& values, const ProChartOpts& opts);
// Only what proChart draws for opts.hoverIndex, last and over the rest: proChart with no hover and
// then this are the pixels proChart with the hover gives, so a panel can keep the chart and draw
// the readout alone as the pointer moves.
QRectF proChartHover(QPainter& p, const QRectF& rect, const QList<double>& values, const ProChartOpts& opts);

} // namespace quorvane::dense
