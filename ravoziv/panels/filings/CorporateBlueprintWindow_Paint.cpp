// The corporate blueprint's picture: the security header with the structure's key numbers, the
// empty and error states, and the board (grid, central node, clusters joined by lanes, the
// hover card), played through the build-up transition. See CorporateBlueprintWindow.h.
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "panels/filings/filings.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "render/dense.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

using namespace filings;

using blueprint::Chip;
using blueprint::Cluster;

QColor alpha(QColor c, int a) {
    c.setAlpha(std::clamp(a, 0, 255));
    return c;
}

struct Placed {
    QPoint anchor;
    Cluster cluster;
    QList<QRect> chips;
    QRect title;
    bool onLeft = false;
    // The last chip counts those folded into it (their names, how many are members).
    bool folded = false;
    QStringList foldedNames;
    QStringList foldedNotes;
    int foldedMembers = 0;

    int bottom() const { return chips.isEmpty() ? title.bottom() : chips.last().bottom(); }
    void shift(int dy) {
        title.translate(0, dy);
        for (QRect& r : chips)
            r.translate(0, dy);
    }
};

QString percentText(double v) { return numtext::number(v, 'f', 1) + QLatin1Char('%'); }

QPointF quadAt(const QPointF& a, const QPointF& c, const QPointF& b, double t) {
    const double u = 1.0 - t;
    return u * u * a + 2 * u * t * c + t * t * b;
}

// Pushes the stacks of one side apart in title order, then lifts the side when its last stack
// runs past the board.
void resolveOverlaps(QList<Placed*> side, const QRect& board) {
    if (side.size() < 2)
        return;
    std::stable_sort(side.begin(), side.end(),
                     [](const Placed* a, const Placed* b) { return a->title.top() < b->title.top(); });
    for (int i = 1; i < side.size(); ++i) {
        const int push = side.at(i - 1)->bottom() - side.at(i)->title.top() + 10;
        if (push >= 1)
            side.at(i)->shift(push);
    }
    const int overflow = side.last()->bottom() - (board.bottom() - 4);
    const int room = side.first()->title.top() - (board.top() + 4);
    if (overflow > 0 && room > 0)
        for (Placed* pl : side)
            pl->shift(-std::min(overflow, room));
}

// Folds the chips from `kept - 1` on into one chip counting them, their names in its tip: the
// members it stands for as "+N more", beside the notes it takes in ("+6 registered children"),
// which keep their own counts.
void foldFrom(Placed& pl, qsizetype kept) {
    QList<Chip>& chips = pl.cluster.chips;
    if (kept < 1 || kept >= chips.size())
        return;
    QStringList names, notes;
    int members = 0;
    for (qsizetype i = kept - 1; i < chips.size(); ++i) {
        if (pl.folded && i == chips.size() - 1) {
            names += pl.foldedNames;
            notes += pl.foldedNotes;
            members += pl.foldedMembers;
        } else if (chips.at(i).muted) {
            names << chips.at(i).label;
            notes << chips.at(i).label;
        } else {
            names << chips.at(i).label;
            ++members;
        }
    }
    QStringList label = notes;
    if (members > 0)
        label.prepend(trCountArg("+%1 more", "+%1 more", members));
    Chip rest;
    rest.label = label.join(QStringLiteral(" \u00b7 "));
    rest.muted = true;
    rest.lines = names;
    chips.resize(kept);
    chips.last() = rest;
    pl.folded = true;
    pl.foldedNames = names;
    pl.foldedNotes = notes;
    pl.foldedMembers = members;
    if (pl.chips.size() > kept)
        pl.chips.resize(kept);
}

// The height a side's stacks take packed one under another.
int packedHeight(const QList<Placed*>& side) {
    int height = 0;
    for (const Placed* pl : side)
        height += 15 + 17 * int(pl->cluster.chips.size()) + 10;
    return height;
}

// Keeps the chips of a stack that end above `bottom`, the last of them counting the rest.
void keepWithin(Placed& pl, int bottom) {
    qsizetype kept = 0;
    while (kept < pl.chips.size() && pl.chips.at(kept).bottom() <= bottom)
        ++kept;
    if (kept == pl.chips.size())
        return;
    if (kept == 0) {
        pl.chips.clear();
        pl.cluster.chips.clear();
        return;
    }
    foldFrom(pl, kept);
}

} // namespace

void CorporateBlueprintWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const blueprint::Data& d = m_data;
    const dense::StatusText status =
        dense::freshnessStatus(m_lastBlueprint, m_error.isEmpty(), m_error);
    QList<dense::HeaderField> fields;
    if (d.loaded) {
        const auto countText = [](double v) { return v < 0 ? QString() : dense::fmtCompactCount(v); };
        fields << dense::HeaderField{QStringLiteral("SUBS"), QString::number(d.subsidiaries.size()), QColor()}
               << dense::HeaderField{QStringLiteral("JURIS"), QString::number(d.jurisdictions.size()), QColor()}
               << dense::HeaderField{QStringLiteral("OFFSHORE"), QString::number(d.offshoreCount), kAccent}
               << dense::HeaderField{QStringLiteral("INST"),
                                     d.institutionsPct < 0 ? QString() : percentText(d.institutionsPct), kLong}
               << dense::HeaderField{QStringLiteral("INSIDER"),
                                     d.insidersPct < 0 ? QString() : percentText(d.insidersPct), QColor()}
               << dense::HeaderField{QStringLiteral("HOLDERS"), countText(d.institutionsCount), QColor()}
               << dense::HeaderField{QStringLiteral("EMP"), countText(d.employees), QColor()};
    }
    const QString subtitle = m_focus.isEmpty() ? m_symbol : tr_("%1 \u25b8 ENTITY").arg(m_symbol);
    const int H = dense::securityHeader(p, rect.width(), QStringLiteral("CORPORATE BLUEPRINT"), subtitle, fields,
                                        status.text, status.colour, QStringLiteral("view.panel.corporateBlueprint"));
    const QRect body = span(rect.left() + 16, rect.top() + H, rect.right() - 16, rect.bottom());
    if (d.noFiler) {
        m_hitChips.clear();
        dense::honestEmpty(p, body, tr_("%1 has no SEC filings \u2014 pick a US-listed stock").arg(m_symbol), true);
        return;
    }
    if (!d.loaded) {
        m_hitChips.clear();
        if (m_error.isEmpty()) {
            dense::honestEmpty(p, body, tr_("Reading the filings\u2026"));
        } else {
            const QString probe = trProbe(m_error);
            dense::honestEmpty(p, body, tr_("Blueprint unavailable \u2014 %1").arg(probe.isEmpty() ? m_error : probe));
        }
        return;
    }

    QFont small = p.font();
    small.setWeight(QFont::Normal);
    small.setPointSizeF(8);
    QFont smallBold = small;
    smallBold.setWeight(QFont::Bold);
    const QFontMetrics fm(small);
    const QFontMetrics fmBold(smallBold);

    // Identity strip: placed left to right once, read from the right on an Arabic desk, each run
    // drawn left to right in its place.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    const auto run = [&](int from, int baseline, const QString& text) { return side.drawRun(p, from, baseline, text); };
    int y = H + 2;
    int x = 10;
    struct Item {
        const char* label;
        QString value;
        QColor colour;
    };
    const Item items[] = {
        {"CIK", d.cik, kTextPrimary},
        {QT_TR_NOOP("sector"), d.sicDescription.toLower(), kTextPrimary},
        // A place the filing names reads in the trader's language; a code ("DE") or an address stays as filed.
        {QT_TR_NOOP("inc"), trCountry(d.incorporated), kAccent},
        {QT_TR_NOOP("hq"), trCountry(d.hq), kTextPrimary},
        {QT_TR_NOOP("was"), d.formerNames.join(QStringLiteral(" \u00b7 ")), kTextMuted},
    };
    for (const Item& item : items) {
        if (item.value.isEmpty() || x >= rect.right() - rect.left() - 39)
            continue;
        const QString label = tr_(item.label);
        p.setFont(small);
        p.setPen(kTextMuted);
        x += run(x, y + 11, label) + 4;
        p.setFont(smallBold);
        p.setPen(item.colour);
        // The last item that reaches the panel's edge (a long list of former names) is elided there.
        const QString value =
            fmBold.elidedText(item.value, Qt::ElideRight, std::max(0, rect.right() - rect.left() - 10 - x));
        x += run(x, y + 11, value) + 12;
    }
    y += 15;
    p.fillRect(span(10, y, rect.right() - rect.left() - 10, y), alpha(kTextDimmed, 70));
    y += 3;
    paintBoard(p, rect, y);

    const QString structure = d.subSource.isEmpty() ? tr_("EX-21, latest 10-K") : blueprint::subSourceShown(d);
    // The structure's form, which comes with the data, reads left to right on an Arabic desk
    // ("10-K", not "K-10"), as the row's own forms do.
    dense::legendFooter(p, rect,
                        numtext::figuresLeftToRight(
                            tr_("structure: %1 \u00b7 holders: 13F-HR (top filers) \u00b7 named-in-filing: 10-K text "
                                "\u00b7 LEI: GLEIF \u00b7 OFC = offshore financial centre \u2014 flag, not verdict")
                                .arg(structure)),
                        {{tr_("adding"), kLong}, {tr_("trimming"), kShort}}, true);
}

void CorporateBlueprintWindow::paintBoard(QPainter& p, const QRect& rect, int y) {
    const blueprint::Data& d = m_data;
    const QRect board = span(10, y, rect.right() - rect.left() - 10, rect.bottom() - rect.top() - 19);
    m_boardRect = board;
    const double prog = m_transition.progress();
    const double ms = prog * kTransitionMs;
    const bool settled = trace::captureMode() || prog >= 1.0;

    // An Arabic desk reads the board from the right: the ring is turned about the board's middle
    // (the first cluster, the holders, at the upper left; every stack on the other side of the
    // node, its head and chips beside its anchor towards that edge, lanes bending the other way),
    // and the text in each chip, title and card reads from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    const Qt::Alignment leading = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = side.align(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = p.font();
    small.setWeight(QFont::Normal);
    small.setPointSizeF(8);
    QFont smallBold = small;
    smallBold.setWeight(QFont::Bold);
    QFont nodeFont = small;
    nodeFont.setWeight(QFont::Bold);
    nodeFont.setPointSizeF(9);
    const QFontMetrics fm(small);
    const QFontMetrics fmBold(smallBold);
    const QFontMetrics fmNode(nodeFont);

    p.save();
    p.setClipRect(board);
    const QColor amber(255, 170, 60);
    for (int i = 0, gx = board.left(); gx <= board.right(); ++i, gx += 24)
        p.fillRect(QRect(gx, board.top(), 1, board.height()), alpha(amber, i % 4 == 0 ? 20 : 10));
    for (int i = 0, gy = board.top(); gy <= board.bottom(); ++i, gy += 24)
        p.fillRect(QRect(board.left(), gy, board.width(), 1), alpha(amber, i % 4 == 0 ? 20 : 10));
    m_hitChips.clear();
    const QList<Cluster> clusters = blueprint::buildClusters(d, m_symbol, m_focus);

    const QPoint c((board.left() + board.right()) / 2, (board.top() + board.bottom()) / 2);
    const int W = board.width();
    const int Hb = board.height();
    // A stack stands beside its anchor, towards the board's edge on its side; its head moves in
    // from the edge when it is longer in the trader's language than in English.
    const auto stackAt = [&](Placed& pl, bool onLeft) {
        const int n = int(pl.cluster.chips.size());
        const int top = std::clamp(pl.anchor.y() - (17 * n) / 2, board.top() + 18,
                                   std::max(board.top() + 18, board.bottom() - 17 * n - 4));
        int w = 0;
        for (const Chip& chip : pl.cluster.chips)
            w = std::max(w, fm.horizontalAdvance(numtext::figuresLeftToRight(chip.label)) + 14);
        w = std::min(w, 210);
        const int cx = onLeft ? std::max(board.left() + 2, pl.anchor.x() - w - 14)
                              : std::min(pl.anchor.x() + 14, board.right() - w - 2);
        pl.chips.clear();
        for (int i = 0; i < n; ++i)
            pl.chips << span(cx, top + 17 * i, cx + w - 1, top + 17 * i + 14);
        const int tw = fmBold.horizontalAdvance(numtext::figuresLeftToRight(pl.cluster.title));
        const int tx = std::clamp(onLeft ? pl.anchor.x() - tw - 16 : pl.anchor.x() + 12, board.left() + 2,
                                  std::max(board.left() + 2, board.right() - tw - 5));
        pl.title = span(tx, top - 15, tx + tw + 3, top - 3);
        pl.onLeft = onLeft;
    };
    QList<Placed> placed;
    QList<bool> upright;
    for (const Cluster& cluster : clusters) {
        Placed pl;
        pl.cluster = cluster;
        const double theta = cluster.angle * 3.14159265 / 180.0;
        const int across = int(W * 0.335 * std::cos(theta));
        const int dy = int(Hb * 0.335 * std::sin(theta));
        // Turned about the board's own middle, which may fall between two pixel columns.
        const int x = side.mirrored ? board.left() + board.right() - (c.x() + across) : c.x() + across;
        pl.anchor = QPoint(x, c.y() - dy);
        stackAt(pl, side.mirrored ? across > 0 : across < 0);
        placed << pl;
        // A stack over or under the middle may stand on either side.
        upright << (std::abs(std::cos(theta)) < 0.26);
    }
    // Each upright stack goes to the side with less in it, so that neither side runs past the
    // board while the other has room.
    for (int k = 0; k < placed.size(); ++k) {
        if (!upright.at(k))
            continue;
        int leftHeight = 0, rightHeight = 0;
        for (int j = 0; j < placed.size(); ++j)
            if (j != k)
                (placed.at(j).onLeft ? leftHeight : rightHeight) += placed.at(j).bottom() - placed.at(j).title.top();
        // Of two even sides the right takes it on an English desk, the left on an Arabic one.
        stackAt(placed[k], side.mirrored ? leftHeight <= rightHeight : leftHeight < rightHeight);
    }
    QList<Placed*> left, right;
    for (Placed& pl : placed)
        (pl.onLeft ? left : right) << &pl;
    // A side with more chips than the board holds folds the tail of its longest stack into a chip
    // counting the rest, one chip at a time, so every stack keeps its head and a chip.
    for (QList<Placed*>* stacks : {&left, &right}) {
        while (packedHeight(*stacks) > board.height() - 12) {
            Placed* longest = nullptr;
            for (Placed* pl : *stacks)
                if (pl->cluster.chips.size() > 2 &&
                    (!longest || pl->cluster.chips.size() > longest->cluster.chips.size()))
                    longest = pl;
            if (!longest)
                break;
            foldFrom(*longest, longest->cluster.chips.size() - 1);
        }
        for (Placed* pl : *stacks)
            stackAt(*pl, pl->onLeft);
    }
    resolveOverlaps(left, board);
    resolveOverlaps(right, board);
    // A side that still holds more than the board keeps the chips that fit and never runs into
    // the legend below: a stack cut short ends on a chip counting the rest (their names in its
    // tip), and a stack whose head falls past the board stays off it.
    for (Placed& pl : placed)
        keepWithin(pl, board.bottom() - 4);
    placed.erase(std::remove_if(placed.begin(), placed.end(),
                                [&](const Placed& pl) { return pl.title.bottom() > board.bottom() - 4; }),
                 placed.end());

    // The outgoing picture shrinks and fades.
    if (prog < 1 && !m_snapshot.isNull()) {
        const double e = easeOut(prog / 0.34);
        if (e < 1) {
            p.save();
            p.setOpacity(1 - e);
            const QPointF mid = QRectF(board).center();
            p.translate(mid);
            p.scale(1 - 0.46 * e, 1 - 0.46 * e);
            p.translate(-mid);
            p.drawPixmap(board.topLeft(), m_snapshot);
            p.restore();
        }
    }

    if (!settled) {
        const double R = 0.46 * std::max(W, Hb);
        const struct {
            double delay;
            int alphaMax;
            double width;
        } rings[] = {{0, 190, 2.0}, {90, 110, 1.2}};
        for (const auto& ring : rings) {
            const double t = (ms - ring.delay) / 520.0;
            if (t <= 0 || t >= 1)
                continue;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(alpha(kAccent, int(ring.alphaMax * (1 - t) * (1 - t))), ring.width));
            const int r = int(R * easeOut(t));
            p.drawEllipse(QPointF(c), r, r);
        }
    }

    // Lanes and connectors.
    for (int k = 0; k < placed.size(); ++k) {
        const Placed& pl = placed.at(k);
        const double D = 156 + 105.0 * k;
        const double a = settled ? 1.0 : easeOut((ms - D) / 300.0);
        if (a <= 0)
            continue;
        const QPointF from(c);
        const QPointF to(pl.anchor);
        const double dist = std::hypot(to.x() - from.x(), to.y() - from.y());
        if (dist >= 1) {
            const double b = (k % 2 ? -0.17 : 0.17) * (side.mirrored ? -dist : dist);
            const QPointF ctrl((from.x() + to.x()) / 2 - (to.y() - from.y()) / dist * b,
                               (from.y() + to.y()) / 2 + (to.x() - from.x()) / dist * b);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(alpha(pl.cluster.colour, settled ? 110 : int(90 + 60 * a)), 1));
            if (a >= 1) {
                QPainterPath path(from);
                path.quadTo(ctrl, to);
                p.drawPath(path);
            } else {
                QPainterPath path(from);
                for (int s = 1; s <= 18; ++s)
                    path.lineTo(quadAt(from, ctrl, to, a * s / 18.0));
                p.drawPath(path);
                const double t0 = std::max(a - 0.2, 0.0);
                for (int j = 1; j <= 8; ++j) {
                    QPen pen(alpha(kAccent, int(235.0 * j / 8)), 2.4);
                    pen.setCapStyle(Qt::RoundCap);
                    p.setPen(pen);
                    p.drawLine(quadAt(from, ctrl, to, t0 + (a - t0) * (j - 1) / 8.0),
                               quadAt(from, ctrl, to, t0 + (a - t0) * j / 8.0));
                }
                const QPointF head = quadAt(from, ctrl, to, a);
                p.setPen(Qt::NoPen);
                p.setBrush(alpha(kAccent, 70));
                p.drawEllipse(head, 5.0, 5.0);
                p.setBrush(alpha(kAccent, 235));
                p.drawEllipse(head, 2.2, 2.2);
            }
        }
        for (int j = 0; j < pl.chips.size(); ++j) {
            const double q = settled ? 1.0 : easeOut((ms - (D + 300 + 38.0 * j)) / 110.0);
            if (q <= 0)
                continue;
            const QRect& chip = pl.chips.at(j);
            const QPointF edge(chip.left() >= pl.anchor.x() ? chip.left() : chip.right(), chip.center().y());
            const QPointF anchor(pl.anchor);
            p.setPen(QPen(alpha(pl.cluster.colour, settled ? 70 : int(70 * q)), 1));
            p.drawLine(anchor, anchor + (edge - anchor) * q);
        }
    }

    // Clusters.
    for (int k = 0; k < placed.size(); ++k) {
        const Placed& pl = placed.at(k);
        const double D = 156 + 105.0 * k;
        const double f = settled ? 1.0 : easeOut((ms - (D + 240)) / 150.0);
        if (f <= 0)
            continue;
        const QColor colour = pl.cluster.colour;
        p.save();
        p.setOpacity(f);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRect(pl.anchor - QPoint(4, 4), pl.anchor + QPoint(3, 3)));
        if (f < 1 && !settled) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(alpha(kAccent, int(200 * (1 - f))), 1.4));
            const int r = int(4 + 16 * f);
            p.drawEllipse(QPointF(pl.anchor), r, r);
        }
        p.setFont(smallBold);
        p.setPen(colour);
        // A cluster's count ("Delaware · ×9") reads its mark first on an Arabic desk, as its chips' do.
        p.drawText(pl.title, leading, numtext::figuresLeftToRight(pl.cluster.title));
        p.restore();
        for (int j = 0; j < pl.chips.size(); ++j) {
            const Chip& chip = pl.cluster.chips.at(j);
            const QRect r = pl.chips.at(j);
            const double E = D + 300 + 38.0 * j;
            const double g = settled ? 1.0 : easeOut((ms - (E + 77)) / 150.0);
            if (g <= 0)
                continue;
            const double h = settled ? 0.0 : 1.0 - std::clamp((ms - (E + 110)) / 260.0, 0.0, 1.0);
            QRect grown = r;
            if (g < 1) {
                const int gw = std::max(2, int(g * r.width()));
                grown = r.left() >= pl.anchor.x() ? QRect(r.left(), r.top(), gw, r.height())
                                                  : QRect(r.right() - gw + 1, r.top(), gw, r.height());
            }
            p.save();
            p.setOpacity(f * g);
            p.fillRect(grown.translated(1, 1), bp_paint::NODE_SHADOW);
            p.fillRect(grown, bp_paint::NODE_BG);
            QColor border = colour;
            if (h > 0) {
                p.fillRect(grown, alpha(kAccent, int(90 * h)));
                border = dense::mixc(colour, kAccent, h);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(alpha(border, chip.muted ? 90 : int(170 + 85 * h)));
            p.drawRect(grown.adjusted(0, 0, -1, -1));
            p.setFont(small);
            p.setPen(chip.muted ? kTextMuted : kTextPrimary);
            const QRect labelBox = side.mirrored ? span(r.left() + 4, r.top(), r.right() - 5, r.bottom())
                                                 : span(r.left() + 5, r.top(), r.right() - 4, r.bottom());
            // A folded stack's "+2 more · +6 more filers" keeps its signs in front on an Arabic desk.
            p.drawText(
                labelBox, leading,
                fm.elidedText(numtext::figuresLeftToRight(chip.label), Qt::ElideRight, r.right() - r.left() - 8));
            if (!chip.entity.isEmpty() || !chip.symbol.isEmpty()) {
                // The way on points where the line reads to: at the chip's far end.
                p.setPen(kAccentDim);
                p.drawText(side.mirrored ? span(r.left() + 3, r.top(), r.right(), r.bottom())
                                         : span(r.left(), r.top(), r.right() - 3, r.bottom()),
                           trailing, side.mirrored ? QStringLiteral("\u2039") : QStringLiteral("\u203a"));
            }
            p.restore();
            if (!chip.lines.isEmpty() || !chip.entity.isEmpty() || !chip.symbol.isEmpty())
                m_hitChips << HitChip{r, chip.lines, chip.symbol, chip.entity};
        }
    }

    // The central node.
    const bool focused = !m_focus.isEmpty();
    const int w = std::min(board.width() / 3, focused ? 340 : 300);
    const QRect node = span(c.x() - w / 2, c.y() - 33, c.x() - w / 2 + w - 1, c.y() + 32);
    m_nodeRect = node;
    QRect drawn = node;
    double nodeOpacity = 1.0;
    if (prog < 1) {
        const QRect origin =
            m_origin.isValid() ? m_origin : span(c.x() - w / 4, c.y() - 16, c.x() - w / 4 + w / 2 - 1, c.y() + 16);
        const double e = easeOut(prog / 0.62);
        const auto lerp = [e](int a, int b) { return int(a + (b - a) * e); };
        drawn =
            QRect(lerp(origin.left(), node.left()), lerp(origin.top(), node.top()),
                  std::max(2, lerp(origin.width(), node.width())), std::max(2, lerp(origin.height(), node.height())));
        nodeOpacity = 0.25 + 0.75 * e;
    }
    const blueprint::Subsidiary* focusSub = nullptr;
    for (const blueprint::Subsidiary& s : d.subsidiaries)
        if (s.name == m_focus) {
            focusSub = &s;
            break;
        }
    p.save();
    p.setOpacity(nodeOpacity);
    p.fillRect(drawn.translated(2, 2), bp_paint::CARD_SHADOW);
    p.fillRect(drawn, bp_paint::CARD_BG);
    p.setPen(kAccent);
    p.setBrush(Qt::NoBrush);
    p.drawRect(drawn.adjusted(0, 0, -1, -1));
    const QRect line1 = span(drawn.left() + 8, drawn.top() + 4, drawn.right() - 8, drawn.bottom() - 44);
    p.setFont(nodeFont);
    if (!focused) {
        QString head = m_symbol;
        if (d.lastPrice > 0)
            head += QStringLiteral("   %1").arg(numtext::number(d.lastPrice, 'f', 2));
        p.setPen(kTextPrimary);
        p.drawText(line1, leading, fmNode.elidedText(head, Qt::ElideRight, w - 90));
        if (d.hasChange) {
            p.setPen(numtext::asShown(d.changePct, 2) >= 0 ? kLong : kShort);
            // Drawn left to right, so the change keeps its sign before it.
            const Qt::LayoutDirection desk = p.layoutDirection();
            p.setLayoutDirection(Qt::LeftToRight);
            p.drawText(line1, trailing,
                       numtext::asprintf("%+.2f%%", d.changePct).replace(QLatin1Char('-'), QChar(0x2212)));
            p.setLayoutDirection(desk);
        }
    } else {
        p.setPen(kAccent);
        p.drawText(line1, leading, fmNode.elidedText(blueprint::splitLegalForm(m_focus).first, Qt::ElideRight, w - 90));
        p.setFont(small);
        p.setPen(kTextDimmed);
        p.drawText(line1, trailing, tr_(QStringLiteral("ESC \u21a9")));
    }
    p.setFont(small);
    QString second = d.name;
    if (focused) {
        if (focusSub) {
            const QString form = blueprint::splitLegalForm(focusSub->name).second;
            second =
                trCountry(focusSub->jurisdiction) + (form.isEmpty() ? QString() : QStringLiteral("  \u00b7  ")) + form;
        } else {
            second = m_focus;
        }
    }
    p.setPen(kTextMuted);
    // Elided to the card as drawn: it grows to its full width while it opens.
    p.drawText(span(drawn.left() + 8, drawn.top() + 24, drawn.right() - 8, drawn.bottom() - 26), leading,
               fm.elidedText(second, Qt::ElideRight, drawn.width() - 16));
    QString third;
    if (focused) {
        third = tr_("filed subsidiary of %1").arg(d.name.isEmpty() ? m_symbol : d.name);
    } else {
        if (d.institutionsPct >= 0)
            third += tr_("inst %1%").arg(numtext::number(d.institutionsPct, 'f', 1));
        if (d.insidersPct >= 0)
            third += QStringLiteral("  \u00b7  ") + tr_("insiders %1%").arg(numtext::number(d.insidersPct, 'f', 1));
        if (!d.subsidiaries.isEmpty())
            third +=
                QStringLiteral("  \u00b7  ") + trCountArg("%1 subsidiary", "%1 subsidiaries", d.subsidiaries.size());
    }
    p.setPen(kTextDimmed);
    p.drawText(span(drawn.left() + 8, drawn.top() + 42, drawn.right() - 8, drawn.bottom() - 4), leading,
               fm.elidedText(third, Qt::ElideRight, drawn.width() - 16));
    p.restore();

    // The hover card.
    if (m_hovered >= 0 && m_hovered < m_hitChips.size() && !m_hitChips.at(m_hovered).lines.isEmpty()) {
        const HitChip& chip = m_hitChips.at(m_hovered);
        const int n = int(chip.lines.size());
        int cardW = 0;
        for (const QString& line : chip.lines)
            cardW = std::max(cardW, fm.horizontalAdvance(line) + 16);
        cardW = std::min(cardW, board.right() - board.left() - 7);
        const int cardH = 14 * n + 12;
        // The card hangs from the chip's reading end: its left edge in English, its right in Arabic.
        int cx = side.mirrored ? std::max(chip.rect.right() + 1 - cardW, board.left() + 4)
                               : std::min(chip.rect.left(), board.right() - 4 - cardW);
        cx = side.mirrored ? std::min(cx, board.right() - 4 - cardW) : std::max(cx, board.left() + 4);
        int cy = chip.rect.bottom() + 6;
        if (cy + cardH > board.bottom() - 2)
            cy = chip.rect.top() - 14 * n - 18;
        cy = std::max(cy, board.top() + 2);
        const QRect card(cx, cy, cardW, cardH);
        p.fillRect(card.translated(3, 3), bp_paint::TIP_SHADOW);
        p.fillRect(card, bp_paint::TIP_BG);
        p.setPen(kAccent);
        p.setBrush(Qt::NoBrush);
        p.drawRect(card.adjusted(0, 0, -1, -1));
        p.setFont(small);
        for (int i = 0; i < n; ++i) {
            const QString& line = chip.lines.at(i);
            const QRect band = i == 0 ? span(cx + 8, cy + 6, card.right() - 8, cy + 19)
                                      : span(cx + 8, cy + 20 + 14 * (i - 1), card.right() - 8, cy + 33 + 14 * (i - 1));
            p.setPen(i == 0 ? kTextPrimary : line.startsWith(QStringLiteral("\u2192")) ? kAccent : kTextMuted);
            p.drawText(band, leading, fm.elidedText(line, Qt::ElideRight, cardW - 16));
        }
    }

    if (d.subsidiaries.isEmpty()) {
        p.setFont(small);
        p.setPen(kTextDimmed);
        p.drawText(span(board.left(), board.bottom() - 16, board.right(), board.bottom() - 3), leading,
                   tr_("No EX-21 subsidiary exhibit in the latest 10-K \u2014 structure ring unavailable"));
    }
    p.restore();
}

} // namespace quorvane
