// Where the gamma panel's level names stand so that each reads whole: the tags in the wide
// panel's right margin, kept between the status strip and the plot's floor, and the narrow
// panel's labels over their lines, moved along their line clear of the controls and the spot tag
// that are drawn over the plot after them.
#pragma once

#include <QList>
#include <QRect>

namespace quorvane::gexprofile {

// The tags' centres, sorted from the top: each held at or below `highest` and at or above the
// one before by `pitch`, then, from the bottom, at or above `lowest` and the one after by
// `pitch`, never above `highest`. A level far below the window keeps its tag at the plot's floor
// rather than past the panel's bottom edge.
void spreadTagCentres(QList<double>& centres, double highest, double lowest, double pitch);

// The right edge of a label `width` wide standing in rows `top` … `bottom` at the edge `right`
// wants, moved left past every rectangle of `covers` it would run under, `gap` pixels clear.
// The label may not start left of `leftLimit`: the edge returned then leaves less than `width`
// for the text, which the caller elides to that room.
double labelRightClearOf(double right, double width, int top, int bottom, double leftLimit, const QList<QRect>& covers,
                         double gap);

// The narrow panel's spot tag: at least 46 pixels, grown to the left for a price wider than
// that, so its first figures are not lost to the tag's edge.
QRect narrowSpotTag(int plotRight, int lineY, double textAdvance);

} // namespace quorvane::gexprofile
