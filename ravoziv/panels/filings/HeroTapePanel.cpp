// The shared body of the hero tapes; see HeroTapePanel.h.
#include "panels/filings/HeroTapePanel.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/FilingRows.h"
#include "panels/filings/filings.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

HeroTapePanel::HeroTapePanel(EngineHandle* engine, const QString& endpoint, const QString& title, int refreshMs,
                             const QSize& minimum, QWidget* parent)
    : FreshnessPanel(engine, endpoint, refreshMs, parent), m_title(title) {
    setMinimumSize(minimum);
}

QString HeroTapePanel::serviceText(const QString& sent) {
    const QString shown = trServiceSentence(sent);
    // Equality is the sign that no part was translated; a translation that happens to match the
    // sent text takes the tr_ path too.
    return shown != sent ? shown : tr_(sent);
}

// The four cells sit at fixed distances from the left and right edges, and the text between them
// takes the width that is left. Box corners are inclusive, so top to top + 16 is a full 17-pixel
// row. The painter's font is put back on the way out, but the pen is left changed.
void HeroTapePanel::paintFilingRow(QPainter& p, const dense::TableSpan& side, int top, const QString& ticker,
                                   const QString& text, bool isNew, const QString& date) {
    const int W = side.width;
    const int bottom = top + 16;
    const auto span = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const QFont base = p.font();
    p.setFont(wire::font(base, 8.5, QFont::Bold));
    p.setPen(kTextPrimary);
    p.drawText(span(14, top, 63, bottom), left, ticker.isEmpty() ? QStringLiteral("\u2014") : ticker);
    const QFont textFont = wire::font(base, 8, QFont::Normal);
    p.setFont(textFont);
    p.setPen(kTextMuted);
    // The text is elided two pixels short of its box: at W = 400 the box runs from 64 to 309, 246
    // pixels, and the text gets 244. The floor of 0 keeps a very narrow panel from asking for a
    // negative width.
    p.drawText(span(64, top, W - 91, bottom), left,
               QFontMetrics(textFont).elidedText(text, Qt::ElideRight, std::max(W - 156, 0)));
    p.setFont(wire::font(base, 7, QFont::Bold));
    p.setPen(isNew ? kLong : kTextDimmed);
    dense::fittedCaption(p, span(W - 86, top, W - 53, bottom), left, filings::filingKindShown(isNew));
    p.setFont(wire::font(base, 7.5, QFont::Normal));
    p.setPen(kTextDimmed);
    p.drawText(span(W - 52, top, W - 11, bottom), side.align(Qt::AlignRight | Qt::AlignVCenter),
               filings::dateTail(date));
    p.setFont(base);
}

void HeroTapePanel::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);

    dense::StatusText status{statusText(), kTextMuted};
    if (hasData())
        status = dense::freshnessStatus(lastGood(), true, lastError());
    dense::panelHeader(p, W, m_title, status.text, status.colour, QString(), false);
    // Leaving here means hero(), rowCount(), paintRow() and paintFooter() are not reached without
    // data, so from this method a subclass meets them with a document in hand.
    if (!hasData()) {
        dense::honestEmpty(p, span(16, 22, W - 17, H - 1), emptyNote(statusText() == QLatin1String("OFFLINE")));
        return;
    }

    const QFont base = p.font();
    // The hero, its label and the rows are placed left to right once; an Arabic desk reads them
    // from the right (the figure at the right edge, its label to its left).
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto placed = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Hero h = hero();
    const QFont figureFont = wire::font(base, 12, QFont::Bold);
    p.setFont(figureFont);
    p.setPen(h.figureColour);
    p.drawText(placed(10, 30, W - 11, 61), leading, h.figure);
    const int advance = h.figure.isEmpty() ? 0 : QFontMetrics(figureFont).horizontalAdvance(h.figure);
    // The figure starts at 10, so its label starts 8 pixels after the figure ends. An advance of
    // 90 puts the label at 108, and a labelWidth of 120 ends it at 227, the last pixel being
    // included.
    const int labelLeft = advance + 18;
    const int labelRight = h.labelWidth < 0 ? W - 11 : labelLeft + h.labelWidth - 1;
    p.setFont(wire::font(base, 11, QFont::Bold));
    p.setPen(kTextMuted);
    // The service's label and sub line run longer in most languages than in English: set
    // smaller, then elided, rather than cut at the margin.
    dense::fittedCaption(p, placed(labelLeft, 41, labelRight, 58), leading, h.label);
    p.setFont(wire::font(base, 8, QFont::Normal));
    p.setPen(kTextDimmed);
    dense::fittedCaption(p, placed(10, 62, W - 11, 73), leading, h.sub);
    // The banner, rows and footer derive their fonts from the painter's, so the base goes back
    // before they run.
    p.setFont(base);

    dense::sectionBanner(p, 10, 80, W - 20, bannerText(), 15);
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const int top = kRowsTop + kRowPitch * i;
        // A row is drawn while its last pixel, top + 16, stays at or above H - 18, clear of the
        // footer. At H = 300 the last top allowed is 266, which is i = 10, so eleven rows show and
        // further entries are left out.
        if (top > H - 34)
            break;
        dense::zebraRow(p, placed(10, top, W - 11, top + 16), i);
        paintRow(p, side, i, top);
    }
    paintFooter(p, rect);
}

} // namespace quorvane
