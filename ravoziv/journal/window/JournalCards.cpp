// See JournalCards.h.
#include "journal/window/JournalCards.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "journal/TradeStore.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/TagChipDelegate.h"
#include "market/PriceText.h"
#include "render/dense.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Maps a tag's kind to its translated caption by position, so the array order has to follow the
// kind's numeric values. A kind outside 0 to 3 gives an empty string instead of reading past the
// array.
QString kindCaption(int kind) {
    static const char* const kCaptions[4] = {"SETUPS", "MISTAKES", "EMOTIONS", "CONTEXT"};
    return kind >= 0 && kind < 4 ? tr_(kCaptions[kind]) : QString();
}

QFont pointFont(const QFont& base, double points) {
    QFont f(base);
    f.setPointSizeF(points);
    return f;
}

} // namespace

JournalSummaryStrip::JournalSummaryStrip(QWidget* parent) : QWidget(parent), periodLabel(QStringLiteral("TODAY")) {
    setFixedHeight(22);
}

// Repaints from the public `stats` and `periodLabel`, so the owner calls for an update after
// writing them. With no trades the field list stays empty and just the title and period are passed
// on.
void JournalSummaryStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBg);
    QList<dense::HeaderField> fields;
    if (stats.trades >= 1) {
        const bool masked = hideTradeModeLabels();
        // While labels are masked the net figure is dimmed whatever its sign, since green or red
        // would still tell a gain from a loss.
        const QColor netColour = masked ? kTextDimmed : stats.net > 0 ? kLong : stats.net < 0 ? kShort : QColor();
        fields << dense::HeaderField{tr_("NET P&L"), fmtSignedMoney(stats.netMoney), netColour};
        fields << dense::HeaderField{tr_("TRADES"), QString::number(stats.trades), QColor()};
        // Trades that are neither a win nor a loss stay out of the rate: 6 wins and 2 losses show
        // 75.0% even when `trades` is 10. With nothing decided the value is left blank, which also
        // avoids dividing by zero.
        const int decided = stats.wins + stats.losses;
        fields << dense::HeaderField{
            tr_("WIN %"),
            decided < 1 ? QString() : QStringLiteral("%1%").arg(numtext::number(stats.wins * 100.0 / decided, 'f', 1)),
            QColor()};
        // The average runs over `countR`, not `trades`, because a trade can lack an R multiple.
        // Its colour is judged on the value at two decimals, so it goes with the printed figure
        // rather than with a remainder too small to show.
        QString avgR;
        QColor avgRColour;
        if (stats.countR >= 1) {
            const double avg = stats.sumR / stats.countR;
            avgR = fmtR(avg);
            avgRColour = numtext::asShown(avg, 2) >= 0 ? kLong : kShort;
        }
        fields << dense::HeaderField{tr_("AVG R"), avgR, avgRColour};
        // A gross loss of practically zero leaves the factor blank instead of dividing by it; 300
        // won against 120 lost shows 2.50.
        fields << dense::HeaderField{
            tr_("PROFIT FACTOR"),
            stats.grossLoss <= 1e-9 ? QString() : numtext::number(stats.grossWin / stats.grossLoss, 'f', 2), QColor()};
    }
    dense::securityHeader(p, width(), tr_("TRADE JOURNAL"), QString(), fields, periodLabel, kTextMuted);
}

// The store is held as a bare pointer and not owned, so a store passed in has to outlive the wall.
TagChipWall::TagChipWall(bool grouped, QWidget* parent, TradeStore* store)
    : QWidget(parent), grouped_(grouped), store_(store ? store : &TradeStore::instance()) {
    setMinimumHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TagChipWall::relayout() {
    hits.clear();
    groupLabels.clear();
    const QList<JournalTag>& tags = store_->tags();
    int height = 24;
    if (!tags.isEmpty()) {
        const int w = std::max(width(), 60);
        int x = 4, y = 4;
        int previousKind = -1;
        bool firstCaption = true;
        for (const JournalTag& tag : tags) {
            // A caption is added whenever the kind differs from the previous tag's, so the tags
            // must come sorted by kind or a caption would repeat. `y` still points at the last
            // chip line here, hence the 20 pixels to leave it before every caption but the first.
            if (grouped_ && int(tag.kind) != previousKind) {
                if (!firstCaption)
                    y += 20;
                firstCaption = false;
                groupLabels.append({QRect(4, y, w - 8, 11), kindCaption(tag.kind)});
                y += 12;
                x = 4;
                previousKind = tag.kind;
            }
            const int chip = TagChipDelegate::chipWidth(tag, font());
            // With `w` at 200 and chips 80 wide, chips land at x 4 and 88; a third at 172 would
            // end at 252, past 196, so it wraps. The `x > 4` test keeps a chip wider than the wall
            // on its line rather than leaving an empty one above it.
            if (x > 4 && x + chip > w - 4) {
                x = 4;
                y += 20;
            }
            // A right-to-left desk reads the wall from the right: each line flows from the right edge.
            hits.append({isRightToLeft() ? QRect(w - x - chip, y, chip, 16) : QRect(x, y, chip, 16), tag.id});
            x += chip + 4;
        }
        height = y + 20;
    }
    // Painting calls this method too, so the height is touched only when it changes; otherwise
    // each paint would ask for another layout pass.
    if (height != minimumHeight()) {
        setMinimumHeight(height);
        setMaximumHeight(height);
        updateGeometry();
    }
}

// Lays out again first, so tags edited since the last paint appear without the owner calling
// `relayout`.
void TagChipWall::paintEvent(QPaintEvent*) {
    relayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBg);
    p.setFont(pointFont(p.font(), 7));
    p.setPen(kTextDimmed);
    for (const auto& [r, text] : std::as_const(groupLabels))
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    for (const ChipHit& hit : std::as_const(hits)) {
        // Chips hold just the tag's id, so the tag is looked up again and a failed lookup is
        // skipped before the pointer is dereferenced.
        const JournalTag* tag = store_->tagById(hit.tagId);
        if (!tag)
            continue;
        TagChipDelegate::paintChip(&p, hit.rect.x(), hit.rect.y(), hit.rect.height(), *tag,
                                   selectedTagIds.contains(hit.tagId), font());
    }
    if (hits.isEmpty()) {
        p.setPen(kTextDimmed);
        p.drawText(rect(), Qt::AlignCenter, tr_("no tags — Manage Tags… to add"));
    }
}

// Emits the id without touching `selectedTagIds`; the owner updates the selection and repaints. A
// press between chips goes to the base class, which lets it pass to the parent.
void TagChipWall::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const ChipHit& hit : std::as_const(hits))
        if (hit.rect.contains(at)) {
            emit tagToggled(hit.tagId);
            event->accept();
            return;
        }
    QWidget::mousePressEvent(event);
}

void TagChipWall::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TagChipWall::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
}

StarRater::StarRater(QWidget* parent) : QWidget(parent) { setFixedSize(58, 18); }

void StarRater::mousePressEvent(QMouseEvent* event) {
    const int x = qRound(event->position().x());
    // Each star is 18 pixels wide: x 20 gives star 2. The widget is 58 wide, so x 54 to 57 would
    // give a fourth star without the clamp.
    const int star = std::clamp(x / 18 + 1, 1, 3);
    // Pressing the star that equals the current rating clears it to 0, the one way back to
    // unrated; from 3, pressing star 2 gives 2.
    rating = star == rating ? 0 : star;
    update();
    emit ratingChanged(rating);
}

void StarRater::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(pointFont(p.font(), 11));
    p.setPen(kAccent);
    for (int n = 1; n <= 3; ++n)
        p.drawText(QRect((n - 1) * 18, 0, 18, 18), Qt::AlignCenter, QString(QChar(rating >= n ? 0x2605 : 0x2606)));
}

// Room for the 15 pixel banner and nine rows of 17, 168 in all, plus 4 spare; adding a row means
// raising this, the array size and the loop bound.
TradeFactsCard::TradeFactsCard(QWidget* parent) : QWidget(parent) { setFixedHeight(172); }

void TradeFactsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBg);
    dense::sectionBanner(p, 0, 0, width(), tr_("TRADE"), 15);
    if (!hasTrade) {
        dense::honestEmpty(p, QRect(QPoint(0, 15), rect().bottomRight()), tr_("select a trade"));
        return;
    }
    const RoundTripTrade& t = trade;
    const bool isLong = t.direction >= 1;
    // A trip without a close time is still open, so HOLD reads LIVE instead of a duration.
    const bool open = t.closeMs < 1;
    const int feeState = JournalBlotterModel::feeStateFor(t);
    const QColor netColour = t.netPnl > 0 ? kLong : t.netPnl < 0 ? kShort : kTextPrimary;
    // State 1 marks the fee as estimated; state 2 reads as unverified when there is an amount and
    // as no data when there is none.
    QString feeNote;
    if (feeState == 1)
        feeNote = QStringLiteral("  ") + tr_("(est.)");
    else if (feeState == 2)
        feeNote = QStringLiteral("  ") + (t.fees > 0 ? tr_("(unverified)") : tr_("(no data)"));
    struct Row {
        QString label;
        QString value;
        QColor colour;
    };
    // A missing open time counts as a hold of 0, since subtracting it would show the whole span
    // since the epoch. An R multiple of NaN means there is none, and it is muted instead of taking
    // the net's colour.
    const Row rows[9] = {
        {tr_("SYMBOL"), QStringLiteral("%1  %2").arg(t.symbol, isLong ? tr_("LONG") : tr_("SHORT")),
         isLong ? kLong : kShort},
        {tr_("QTY (PEAK)"), numtext::number(t.qtyMax, 'f', 0), kTextPrimary},
        {tr_("ENTRY"), priceStrForSymbol(t.avgEntryPx(), t.symbol), kTextPrimary},
        {tr_("EXIT"), t.exitFills.isEmpty() ? QStringLiteral("—") : priceStrForSymbol(t.avgExitPx(), t.symbol),
         kTextPrimary},
        {trSense(QStringLiteral("HOLD"), QStringLiteral("HOLD TIME")),
         open ? tr_("LIVE") : JournalBlotterModel::fmtHold(t.openMs < 1 ? 0 : t.closeMs - t.openMs),
         open ? kAccent : kTextPrimary},
        {tr_("NET P&L"), fmtSignedMoney(tripNetMoney(t)), netColour},
        {tr_("R MULTIPLE"), JournalBlotterModel::fmtRMultiple(t.rMultiple),
         std::isnan(t.rMultiple) ? kTextMuted : netColour},
        {tr_("MFE / MAE"),
         QStringLiteral("%1 / %2").arg(fmtSignedMoney(tripGrossMoney(t, t.mfe)),
                                       fmtSignedMoney(tripGrossMoney(t, t.mae))),
         kTextSecondary},
        {tr_("FEES"), QStringLiteral("$%1%2").arg(numtext::number(t.fees, 'f', 2), feeNote),
         feeState == 2   ? kAccent
         : feeState == 1 ? kAccentDim
                         : kTextSecondary},
    };
    for (int i = 0; i < 9; ++i) {
        const QRect row(0, 15 + 17 * i, width(), 17);
        dense::zebraRow(p, row, i, 0);
        dense::kvRow(p, row.adjusted(4, 0, -4, 0), rows[i].label, rows[i].value, rows[i].colour);
    }
}

// The note is painted after the base class and on the viewport, because a table view draws its
// cells there and not on the widget itself.
void JournalBlotterView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() == 0) {
        QPainter p(viewport());
        dense::honestEmpty(p, viewport()->rect(),
                           tr_("NO TRADES YET — fills build the journal automatically as you trade"));
    }
}

} // namespace quorvane
