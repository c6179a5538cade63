// The look the wires share: the header band with its title and status, the amber column
// headings, the rule under them, the 19-pixel rows with their zebra bands, and the centred
// empty-state text. Rectangles are written with inclusive edges, as the layouts give them.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

class QComboBox;
class QPainter;
class QWidget;

namespace quorvane::dense {
struct TableSpan;
}

namespace quorvane::wire {

// The painter's base font at a point size, weight and letter spacing (percent).
QFont font(const QFont& base, double pointSize, int weight, double spacing = 100.0);
// The interface font the family paints with.
QFont baseFont();
// (left, top) to (right, bottom), both edges inside.
QRect box(int left, int top, int right, int bottom);

// The live colour only for the exact text "LIVE", muted otherwise.
QColor statusColour(const QString& status);

// The header of the frame: the panel filled with the card colour, a band of bandHeight pixels
// in the input colour, the title (already translated) in bold accent from x 10 and the status
// (through trStatus) right-aligned statusPad pixels before the right edge.
struct HeaderLook {
    int bandHeight = 26;
    double statusPoint = 8.5;
    int statusPad = 10;
};
void header(QPainter& p, const QRect& panel, const QString& title, const QString& status, const QColor& statusColour,
            const HeaderLook& look = {});

// Table panels: headings in the band y 30 to 43, a rule at y 45, row i from y 48 + 19 i to
// 66 + 19 i, drawn only when its bottom line is inside the panel.
inline constexpr int kHeadingTop = 30;
inline constexpr int kHeadingBottom = 43;
inline constexpr int kRuleY = 45;
inline constexpr int kFirstRowTop = 48;
inline constexpr int kRowStep = 19;
QRect rowBand(int index, int width);
bool rowFits(int index, int height);
void heading(QPainter& p, int left, int right, const QString& text, Qt::Alignment align = Qt::AlignLeft);
// The heading placed through the table's span: at its mirrored place, its alignment turned, on an
// Arabic desk.
void heading(QPainter& p, const dense::TableSpan& side, int left, int right, const QString& text,
             Qt::Alignment align = Qt::AlignLeft);
void rule(QPainter& p, int y, int width);
// Even rows get the zebra band.
void zebra(QPainter& p, const QRect& band, int index);

// One cell: the text elided at the right to elideWidth (no eliding when it is below 0), drawn
// vertically centred in the cell. An empty text is drawn as "—"; a figure wider than the cell is
// set smaller, or drawn as "—" when it still does not fit.
void cell(QPainter& p, const QRect& cell, const QString& text, const QColor& colour, const QFont& font,
          Qt::Alignment align = Qt::AlignLeft, int elideWidth = -1);
// The cell placed through the table's span, as the heading is; a text without right-to-left
// letters (a figure, a ticker, a time) is drawn left to right in its place, so a sign stays before
// its figure ("+12%").
void cell(QPainter& p, const dense::TableSpan& side, const QRect& cell, const QString& text, const QColor& colour,
          const QFont& font, Qt::Alignment align = Qt::AlignLeft, int elideWidth = -1);

// An English note or feed status in the trader's language: failure statuses through trStatus,
// everything else through tr_.
QString shownNote(const QString& english);
// The empty-state text (English, translated here) centred in the area, word-wrapped when asked.
void centredText(QPainter& p, const QRect& area, const QString& text, double pointSize, bool wrap = false);

// The missing-value dash.
QString dash();

// A time the service sends, on the desk's display clock: a stamp that names its zone
// ("…T19:05:00Z", "…T14:05:00-05:00") is that instant; one without ("…T14:05:00", a bare
// "09:42:13") is New York's wall time, the exchange's and the service's own, a bare time of
// the New York day of nowMs. A bare time keeps the seconds it was sent with, a date-time reads
// as hours and minutes. Nothing when the text does not read as a time, so that no other zone's
// hour or a half-read stamp is ever shown as the desk's time.
std::optional<QString> shownServiceClock(const QString& sent, int64_t nowMs);
// The instant such a time names; a bare time has no day of its own (it is taken as today's).
struct ServiceStamp {
    int64_t utcMs = 0;
    bool seconds = false;
    bool bare = false;
};
std::optional<ServiceStamp> serviceStamp(const QString& sent, int64_t nowMs);
// The same for a column that shows what the service sent: a text that does not read as a time
// is the dash when it holds a figure (a malformed stamp) and stays as sent when it is a word
// ("TBD").
QString serviceClockOrWord(const QString& sent, int64_t nowMs);

// A word of the short list a feed sends as its event or action ("Withdrawn", "Merger"), as the
// trader's language writes it. The same English word reads otherwise on other panels ("Vote",
// "Rights", "Expected"), so each word of the list has its own sense. Anything else, a value
// written into the text ("Priced $14", "3:1 split"), reads as a service sentence; a text
// without a row stays as sent (a deal's own description is the service's).
struct SensedWord {
    const char* word;
    const char* senseKey;
};
QString shownServiceWord(const QString& sent, std::span<const SensedWord> words);


// The filter bar of the scanner and calendar panels: a 28-pixel strip at the top of the panel
// with "FILTER", the combo box of the items (translated) and a stretch; the rest of the panel is
// an empty area that lets presses through to the panel, which paints everything. comboWidth 0
// keeps the box's natural width.
QComboBox* filterBar(QWidget* panel, const QString& sheet, const QStringList& items, int comboWidth);

} // namespace quorvane::wire
