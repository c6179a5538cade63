// The FX cross matrix; see FxMatrixWindow.h.
#include "panels/xasset/FxMatrixWindow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// Polls the FX matrix endpoint and paints a square heat map of currency crosses with a row of
// strength chips below it. onFetched rebuilds the strengths, the currency names and the flat
// row-major matrix from one reply, lets placeByNames reorder the grid where the cells' names allow
// it, and then notes the changes for flashing. paintEvent reads that state and alters none of the
// reply's data. An empty m_currencies means there is no grid to draw. Failures change only the
// status, so the last grid stays visible while its age grows.
FxMatrixWindow::FxMatrixWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_repaintTimer(new QTimer(this)), m_status(feed::connectingText()), m_flashes(this, [this] { update(); }) {
    setMinimumSize(720, 440);
    // Qt skips erasing the background, so paintEvent must cover the whole widget, as its first
    // fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FxMatrixWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FxMatrixWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FxMatrixWindow::refresh);
    m_refreshTimer->start(60000);
    // Keeps the header's age current.
    connect(m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaintTimer->start(1000);
    refresh();
}

bool FxMatrixWindow::refreshTimerActive() const { return m_refreshTimer->isActive(); }

void FxMatrixWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath)); }

void FxMatrixWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes on being shown, so the grid does not wait for the next minute tick.
    refresh();
}

// Sorts a copy, leaving m_strengths in the order of the reply. Ranks 2, 0, 1 come out as 1, 2, 0,
// because 0 stands for unranked and is given the largest int as its key.
QList<FxMatrixWindow::Strength> FxMatrixWindow::chipOrder() const {
    QList<Strength> chips = m_strengths;
    // Equal ranks keep the reply's order; a currency the service did not rank comes after the
    // ranked ones.
    const auto order = [](const Strength& s) { return s.rank > 0 ? s.rank : std::numeric_limits<int>::max(); };
    std::stable_sort(chips.begin(), chips.end(),
                     [&](const Strength& a, const Strength& b) { return order(a) < order(b); });
    return chips;
}

void FxMatrixWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    // Returns before any member is overwritten, so an unreadable reply leaves the earlier grid and
    // label in place.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_windowLabel = root->value(QLatin1String("window_label")).toString();
    m_strengths.clear();
    for (const QJsonValue& value : root->value(QLatin1String("strengths")).toArray()) {
        const QJsonObject o = value.toObject();
        Strength s;
        s.currency = o.value(QLatin1String("currency")).toString();
        if (s.currency.isEmpty())
            continue;
        // A strength or rank the service did not send is unknown, never a measured 0 or a rank.
        s.strength = feed::figureOrGap(o.value(QLatin1String("strength")));
        // toInt would give 0 for a text or null anyway; testing the type first makes it plain that
        // 0 means no rank. Real ranks start at 1, as chipOrder and the chip label test for more
        // than 0.
        s.rank = o.value(QLatin1String("rank")).isDouble() ? o.value(QLatin1String("rank")).toInt() : 0;
        m_strengths.append(s);
    }
    const QJsonArray cells = root->value(QLatin1String("cells")).toArray();
    const qsizetype k = cells.size();
    // The reply carries no grid size, so the side is derived from the number of cells. The added
    // half keeps a square root that lands just under a whole number from being cut down: 64 cells
    // give 8.03 and so 8.
    const int n = int(std::sqrt(double(k) + 0.5));
    // The old grid is dropped before the new one is checked. With 60 cells the side is 7, 49
    // differs from 60, and the names stay empty, so paintEvent shows the empty note instead of a
    // skewed grid.
    m_currencies.clear();
    m_matrix = QList<double>(qsizetype(n) * n, std::numeric_limits<double>::quiet_NaN());
    if (n >= 1 && k == qsizetype(n) * n) {
        // One list names both axes. The first base seen in a row, or the first quote seen in a
        // column, fills the slot, so a cell lacking its names does not leave a heading blank while
        // another supplies it.
        QStringList names(n);
        for (qsizetype i = 0; i < k; ++i) {
            const QJsonObject cell = cells.at(i).toObject();
            // Row-major position: with a side of 8, cell 19 is row 2, column 3.
            const int r = int(i / n);
            const int c = int(i % n);
            const QString base = cell.value(QLatin1String("base")).toString();
            const QString quote = cell.value(QLatin1String("quote")).toString();
            if (!base.isEmpty() && names[r].isEmpty())
                names[r] = base;
            if (!quote.isEmpty() && names[c].isEmpty())
                names[c] = quote;
            // A change left out, null or sent as a text stays a gap, never a change of 0.
            m_matrix[i] = feed::figureOrGap(cell.value(QLatin1String("change_pct")));
        }
        m_currencies = names;
        // Runs after m_currencies and m_matrix are set, as it takes the grid size from the first
        // and the changes from the second.
        placeByNames(cells);
    }
    // The same clock is read in paintEvent, where a flash's end is compared with it. Flashes are
    // keyed by cell index, so they are noted only after placeByNames has settled which pair each
    // index holds.
    const int64_t now = fixedOrWallNowMs();
    bool flashed = false;
    // The call to note stands left of the "or" on purpose: the other way round, the first flash
    // would short-circuit the rest and later cells would not be noted. Gaps are skipped, so NaN is
    // not handed over as a change.
    for (qsizetype i = 0; i < m_matrix.size(); ++i)
        if (!std::isnan(m_matrix.at(i)))
            flashed = m_flashes.note(int(i), m_matrix.at(i), kFlashThreshold, now) || flashed;
    if (flashed)
        m_flashes.startTimer();
    m_status = feed::replyStatus(!m_strengths.isEmpty());
    // Stamped only for a readable reply; onFetchFailed leaves it alone, so the age in the header
    // goes on counting from the last good one.
    m_lastUpdate = OwnStamp::now();
    update();
}

void FxMatrixWindow::placeByNames(const QJsonArray& cells) {
    // Read by position alone, a reply whose rows or cells come in another order than row-major
    // drew a cross's change under another pair's headings (rows USD, JPY sent as JPY, USD put the
    // yen's changes on the dollar's row). Where every cell names its pair and the pairs name
    // exactly the grid's currencies, each change goes under its own pair instead; the order of
    // first naming is the row-major order of a well-formed reply, so that one reads as before.
    const int n = int(m_currencies.size());
    // The new axis order, by first naming. For a row-major reply the first row alone settles it:
    // USD/USD, USD/EUR, USD/JPY gives USD, EUR, JPY.
    QStringList order;
    QList<QPair<int, int>> pairs;
    for (const QJsonValue& value : cells) {
        const QJsonObject cell = value.toObject();
        const QString base = cell.value(QLatin1String("base")).toString();
        const QString quote = cell.value(QLatin1String("quote")).toString();
        // One unnamed cell is enough to give up. Nothing has been written yet, so the placement by
        // position stands as a whole and is not mixed with placement by name.
        if (base.isEmpty() || quote.isEmpty())
            return;
        for (const QString& name : {base, quote})
            if (!order.contains(name))
                order.append(name);
        pairs.append({int(order.indexOf(base)), int(order.indexOf(quote))});
    }
    // The equal count also keeps the indexes in range: each one in pairs is below order.size(), so
    // first * n + second stays inside the n by n grid.
    if (order.size() != n)
        return;
    // A pair sent twice keeps its first change; the pair it stood in for is a gap.
    QList<double> placed(qsizetype(n) * n, std::numeric_limits<double>::quiet_NaN());
    QList<bool> filled(placed.size(), false);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // With three currencies USD, EUR, JPY, the pair JPY/EUR is (2, 1) and lands at 2 * 3 + 1 =
        // 7, wherever it stood in the reply.
        const qsizetype at = qsizetype(pairs[i].first) * n + pairs[i].second;
        if (filled[at])
            continue;
        filled[at] = true;
        placed[at] = m_matrix[i];
    }
    // Names and changes are replaced together, since an index into one has a meaning only with the
    // order of the other.
    m_currencies = order;
    m_matrix = placed;
}

// The strengths decide the wording of the status, and neither they nor the matrix are cleared.
void FxMatrixWindow::onFetchFailed(const QString& error) {
    m_status = feed::failureStatus(!m_strengths.isEmpty(), error);
    update();
}

void FxMatrixWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = width();
    const int H = height();
    const QRect R(0, 0, W, H);
    p.fillRect(R, kBgCard);
    const int n = int(m_currencies.size());
    const int64_t now = fixedOrWallNowMs();

    const QString error = feed::isFailure(m_status) ? m_status : QString();
    const dense::StatusText status =
        dense::freshnessStatus(m_lastUpdate, n >= 1 && m_status == QLatin1String("LIVE"), error);
    const QString title = m_windowLabel.isEmpty() ? tr_("FX MATRIX - G8 CROSS STRENGTH")
                                                  : tr_("FX MATRIX - G8 CROSS STRENGTH  -  %1").arg(m_windowLabel);
    const int h = dense::panelHeader(p, W, title, status.text, status.colour, QString(), true);
    // Everything below divides by n or indexes the grid, so an empty one has to leave here. The
    // painter's layout direction has not been changed yet and needs no restoring on this path.
    if (n == 0) {
        dense::honestEmpty(p, QRect(16, h, W - 32, H - h),
                           feed::emptyNote(m_status, "Awaiting FX data..."), true);
        return;
    }

    const int y0 = dense::sectionBanner(p, 10, h + 4, W - 20,
                                        QStringLiteral("BASE \\ QUOTE  -  CELL = BASE VS QUOTE CHANGE %"), 15);
    // Columns share what is left after 70 pixels of margins and base names: 720 wide with 8
    // currencies gives 81 each. The floors of 40 and 17 keep cells legible in a small widget,
    // where the grid may then run past the edge.
    const int cellW = std::max(40, (W - 70) / n);
    // More height is held back when there are strengths, to make room for the chips and their
    // banner under the grid.
    const int cellH = std::max(17, (H - y0 - (m_strengths.isEmpty() ? 40 : 85)) / n);
    // The largest absolute change gets the full heat. The small floor keeps the scale above zero
    // when all changes are zero or missing.
    double scale = 0.001;
    for (double v : m_matrix)
        if (!std::isnan(v))
            scale = std::max(scale, std::fabs(v));

    QFont headFont = p.font();
    headFont.setWeight(QFont::Bold);
    headFont.setPointSizeF(8);
    QFont cellFont = p.font();
    cellFont.setWeight(QFont::Normal);
    cellFont.setPointSizeF(9);

    // The grid is placed left to right once; an Arabic desk reads it from the right: the bases at
    // the right edge, the first quote beside them, the strongest chip at the right. Placed, the
    // cells are drawn left to right, so a change keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Kept so that the painter can be given back its own direction once the chips are drawn,
    // before the legend.
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    p.setFont(headFont);
    p.setPen(kAccentDim);
    for (int c = 0; c < n; ++c)
        p.drawText(side.box(QRect(60 + c * cellW, y0, cellW, 17)), Qt::AlignCenter, m_currencies.at(c));
    for (int r = 0; r < n; ++r) {
        const int t = y0 + 17 + r * cellH;
        p.setFont(headFont);
        p.setPen(kAccentDim);
        p.drawText(side.box(QRect(10, t, 50, cellH)), Qt::AlignCenter, m_currencies.at(r));
        p.setFont(cellFont);
        for (int c = 0; c < n; ++c) {
            const QRect cell = side.box(QRect(60 + c * cellW, t, cellW - 1, cellH - 1));
            const int index = r * n + c;
            const double v = m_matrix.at(index);
            // The diagonal is a currency against itself, so it is outlined instead of heated,
            // whatever value was sent for it. The outline is one pixel smaller because drawRect's
            // pen reaches one pixel beyond the rectangle's width and height.
            if (c == r) {
                p.fillRect(cell, kBgCard);
                p.setPen(QPen(kAccentDim, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                continue;
            }
            if (std::isnan(v)) {
                // A gap gets the fixed heat 0.5 and a dash, which sets it apart from a measured
                // change of 0, printed as a number.
                dense::heatCell(p, cell, 0.5);
                p.setPen(kTextMuted);
                p.drawText(cell, Qt::AlignCenter, QStringLiteral("-"));
                continue;
            }
            dense::heatCellSigned(p, cell, v, scale);
            const int64_t end = m_flashes.endMs(index);
            // The wash holds its full alpha of 0.37 until 400 ms remain and then fades in a
            // straight line: with 200 ms left it is 0.185. It goes over the heat and under the
            // text.
            if (end > now) {
                QColor wash = m_flashes.direction(index) < 0 ? kShort : kLong;
                wash.setAlphaF(float(0.37 * std::min(double(end - now) / 400.0, 1.0)));
                p.fillRect(cell, wash);
            }
            p.setPen(kTextPrimary);
            // Three pixels of padding go on the edge the number is aligned to, which is the left
            // one when the table is mirrored.
            p.drawText(side.mirrored ? cell.adjusted(3, 0, 0, 0) : cell.adjusted(0, 0, -3, 0),
                       side.align(Qt::AlignRight | Qt::AlignVCenter), numtext::asprintfPlusOnZero("%+.2f", v));
        }
    }

    const int T = y0 + 17;
    const int B = T + n * cellH;
    // Antialiasing is off for the grid lines so they stay one pixel sharp; save and restore
    // confine that and the border pen to this part.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const auto line = [&](int x1, int y1, int x2, int y2) {
        // Only the horizontal positions go through the mirroring; the heights are used as given.
        const QRect placed = side.box(QRect(QPoint(x1, y1), QPoint(x2, y2)));
        p.drawLine(placed.left(), y1, placed.right(), y2);
    };
    // Runs to n inclusive, since n cells need n + 1 lines in each direction.
    for (int k = 0; k <= n; ++k) {
        line(60 + k * cellW, T, 60 + k * cellW, B);
        line(60, T + k * cellH, 60 + n * cellW, T + k * cellH);
    }
    line(10, T, 60, T);
    p.restore();

    if (!m_strengths.isEmpty()) {
        const QList<Strength> chips = chipOrder();
        double strengthScale = 0.001;
        // An unknown strength does not disturb the scale: std::max keeps its first argument when
        // the second is NaN.
        for (const Strength& s : chips)
            strengthScale = std::max(strengthScale, std::fabs(s.strength));
        const int y1 = dense::sectionBanner(p, 10, B + 4, W - 20,
                                            QStringLiteral("CURRENCY STRENGTH  -  STRONGEST TO WEAKEST"), 15);
        // The size cannot be zero here, because chips is a copy of m_strengths, which was just
        // found not empty.
        const int chipW = std::max(48, (W - 20) / int(chips.size()));
        for (int i = 0; i < chips.size(); ++i) {
            const Strength& s = chips.at(i);
            const QRect chip = side.box(QRect(10 + i * chipW, y1, chipW - 2, 30));
            // paintTurned is given the unmirrored rectangle, while the text below uses chip, which
            // side.box has already placed. An unknown strength gets no bar; with a scale of 1.2, a
            // strength of -0.6 is drawn at -0.5.
            if (!std::isnan(s.strength))
                side.paintTurned(p, QRect(10 + i * chipW, y1, chipW - 2, 30), [&](const QRect& bar) {
                    dense::divergingBar(p, bar, std::clamp(s.strength / strengthScale, -1.0, 1.0));
                });
            p.setFont(headFont);
            p.setPen(kAccentDim);
            p.drawText(QRect(chip.x(), chip.y(), chip.width(), 15), Qt::AlignCenter,
                       s.rank > 0 ? QStringLiteral("%1 %2").arg(s.rank).arg(s.currency) : s.currency);
            p.setFont(cellFont);
            // NaN fails both comparisons, so an unknown strength is muted like a zero.
            p.setPen(s.strength > 0 ? kLong : s.strength < 0 ? kShort : kTextMuted);
            p.drawText(QRect(chip.x(), y1 + 14, chipW - 2, 16), Qt::AlignCenter,
                       numtext::asprintfPlusOnZero("%+.2f", s.strength));
        }
    }
    p.setLayoutDirection(direction);

    // The legend prints the scale found above, so the reader can tell what change the strongest
    // colour stands for in this reply.
    dense::legendFooter(
        p, R,
        tr_("heat +/-%1 full-scale - cell = base vs quote change % - diagonal = base vs itself")
            .arg(numtext::asprintf("%.2f%%", scale)),
        {{tr_("base stronger"), kLong}, {tr_("base weaker"), kShort}}, true);
}

} // namespace quorvane
