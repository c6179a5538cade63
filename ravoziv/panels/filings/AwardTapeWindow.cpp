// An awards tape; see AwardTapeWindow.h.
#include "panels/filings/AwardTapeWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "render/dense.h"

namespace quorvane {

// Shows any awards tape: the caller supplies the endpoint and title, and the reply supplies the
// figures and texts. readDocument keeps the strings raw, and serviceText is applied to the label,
// sub line and footer only when they are painted, while the hero figure and the row cells are
// drawn as sent. The sub line serves twice, under the hero figure and as the note when there are
// no awards.
AwardTapeWindow::AwardTapeWindow(EngineHandle* engine, const QString& endpoint, const QString& title, QWidget* parent)
    : HeroTapePanel(engine, endpoint, title, kRefreshMs, QSize(380, 290), parent) {}

bool AwardTapeWindow::readDocument(const QJsonObject& root) {
    m_awards.clear();
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Award a{o.value(QLatin1String("recipient")).toString(), o.value(QLatin1String("agency")).toString(),
                o.value(QLatin1String("amount_str")).toString()};
        // Only the recipient is required. An award without agency or amount keeps its row, with
        // that cell blank.
        if (!a.recipient.isEmpty())
            m_awards.append(std::move(a));
    }
    // The texts are replaced even when no award was kept, because emptyNote then shows the new sub
    // line.
    m_heroText = root.value(QLatin1String("hero_str")).toString();
    m_heroLabel = root.value(QLatin1String("hero_label")).toString();
    m_subLine = root.value(QLatin1String("sub")).toString();
    m_footer = root.value(QLatin1String("footer")).toString();
    return !m_awards.isEmpty();
}

QString AwardTapeWindow::emptyNote(bool offline) const {
    if (offline)
        return tr_("Couldn't reach the awards feed");
    return m_subLine.isEmpty() ? tr_("Awaiting awards\u2026") : serviceText(m_subLine);
}

HeroTapePanel::Hero AwardTapeWindow::hero() const {
    return {m_heroText, kTextPrimary, serviceText(m_heroLabel), -1, serviceText(m_subLine)};
}

QString AwardTapeWindow::bannerText() const { return QStringLiteral("LARGEST AWARDS"); }

int AwardTapeWindow::rowCount() const { return int(m_awards.size()); }

void AwardTapeWindow::paintRow(QPainter& p, const dense::TableSpan& side, int index, int top) const {
    const int W = side.width;
    // Columns are measured from the side's width, and side places both the boxes and the
    // alignments, so a column must go through both.
    const auto span = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Award& a = m_awards.at(index);
    const int bottom = top + 16;
    const QFont base = p.font();
    QFont f = base;
    f.setWeight(QFont::Normal);
    f.setPointSizeF(8);
    p.setFont(f);
    p.setPen(kTextPrimary);
    // The text is cut a little narrower than its box: at W = 380 the box runs from 14 to 233 and
    // the text gets 218. Below W = 162 the difference would be negative, so it is held at 0.
    p.drawText(span(14, top, W - 147, bottom), left,
               QFontMetrics(f).elidedText(a.recipient, Qt::ElideRight, std::max(W - 162, 0)));
    f.setPointSizeF(7.5);
    p.setFont(f);
    p.setPen(kTextMuted);
    p.drawText(span(W - 144, top, W - 71, bottom), left, QFontMetrics(f).elidedText(a.agency, Qt::ElideRight, 72));
    f.setWeight(QFont::Bold);
    f.setPointSizeF(8);
    p.setFont(f);
    p.setPen(kLong);
    p.drawText(span(W - 66, top, W - 11, bottom), side.align(Qt::AlignRight | Qt::AlignVCenter), a.amountText);
    // The painter is shared with whatever is drawn next, so the font it came with is put back.
    p.setFont(base);
}

void AwardTapeWindow::paintFooter(QPainter& p, const QRect& rect) const {
    dense::legendFooter(p, rect, serviceText(m_footer), {}, true);
}

} // namespace quorvane
