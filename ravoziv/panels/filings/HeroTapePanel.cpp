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
    return shown != sent ? shown : tr_(sent);
}

void HeroTapePanel::paintFilingRow(QPainter& p, int top, int W, const QString& ticker, const QString& text, bool isNew,
                                   const QString& date) {
    using filings::span;
    const int bottom = top + 16;
    const QFont base = p.font();
    p.setFont(wire::font(base, 8.5, QFont::Bold));
    p.setPen(kTextPrimary);
    p.drawText(span(14, top, 63, bottom), Qt::AlignLeft | Qt::AlignVCenter,
               ticker.isEmpty() ? QStringLiteral("\u2014") : ticker);
    const QFont textFont = wire::font(base, 8, QFont::Normal);
    p.setFont(textFont);
    p.setPen(kTextMuted);
    p.drawText(span(64, top, W - 91, bottom), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(textFont).elidedText(text, Qt::ElideRight, std::max(W - 156, 0)));
    p.setFont(wire::font(base, 7, QFont::Bold));
    p.setPen(isNew ? kLong : kTextDimmed);
    dense::fittedCaption(p, span(W - 86, top, W - 53, bottom), Qt::AlignLeft | Qt::AlignVCenter,
                         filings::filingKindShown(isNew));
    p.setFont(wire::font(base, 7.5, QFont::Normal));
    p.setPen(kTextDimmed);
    p.drawText(span(W - 52, top, W - 11, bottom), Qt::AlignRight | Qt::AlignVCenter, filings::dateTail(date));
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
        status = dense::freshnessStatus(lastGoodMs(), true, lastError(), fixedOrWallNowMs());
    dense::panelHeader(p, W, m_title, status.text, status.colour, QString(), false);
    if (!hasData()) {
        dense::honestEmpty(p, span(16, 22, W - 17, H - 1), emptyNote(statusText() == QLatin1String("OFFLINE")));
        return;
    }

    const QFont base = p.font();
    const Hero h = hero();
    const QFont figureFont = wire::font(base, 12, QFont::Bold);
    p.setFont(figureFont);
    p.setPen(h.figureColour);
    p.drawText(span(10, 30, W - 11, 61), Qt::AlignLeft | Qt::AlignVCenter, h.figure);
    const int advance = h.figure.isEmpty() ? 0 : QFontMetrics(figureFont).horizontalAdvance(h.figure);
    const int labelLeft = advance + 18;
    const int labelRight = h.labelWidth < 0 ? W - 11 : labelLeft + h.labelWidth - 1;
    p.setFont(wire::font(base, 11, QFont::Bold));
    p.setPen(kTextMuted);
    // The service's label and sub line run longer in most languages than in English: set
    // smaller, then elided, rather than cut at the margin.
    dense::fittedCaption(p, span(labelLeft, 41, labelRight, 58), Qt::AlignLeft | Qt::AlignVCenter, h.label);
    p.setFont(wire::font(base, 8, QFont::Normal));
    p.setPen(kTextDimmed);
    dense::fittedCaption(p, span(10, 62, W - 11, 73), Qt::AlignLeft | Qt::AlignVCenter, h.sub);
    p.setFont(base);

    dense::sectionBanner(p, 10, 80, W - 20, bannerText(), 15);
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const int top = kRowsTop + kRowPitch * i;
        if (top > H - 34)
            break;
        dense::zebraRow(p, span(10, top, W - 11, top + 16), i);
        paintRow(p, i, top, W);
    }
    paintFooter(p, rect);
}

} // namespace quorvane
