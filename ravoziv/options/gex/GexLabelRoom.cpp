#include "options/gex/GexLabelRoom.h"

#include <algorithm>
#include <cmath>

namespace quorvane::gexprofile {

void spreadTagCentres(QList<double>& centres, double highest, double lowest, double pitch) {
    for (double& y : centres)
        y = std::max(y, highest);
    for (qsizetype i = 1; i < centres.size(); ++i)
        if (centres[i] - centres[i - 1] < pitch)
            centres[i] = centres[i - 1] + pitch;
    // A stack run past the floor is pulled back up, tag by tag, as far as the strip lets it.
    for (qsizetype i = centres.size() - 1; i >= 0; --i) {
        const double floor = i + 1 < centres.size() ? centres[i + 1] - pitch : lowest;
        if (centres[i] > floor)
            centres[i] = std::max(floor, highest);
    }
}

double labelRightClearOf(double right, double width, int top, int bottom, double leftLimit, const QList<QRect>& covers,
                         double gap) {
    // Each move brings the label only to covers further left, so as many passes as covers
    // settle it.
    for (qsizetype pass = 0; pass <= covers.size(); ++pass) {
        const double left = std::max(leftLimit, right - width);
        double moved = right;
        for (const QRect& c : covers)
            if (!c.isEmpty() && c.bottom() >= top && c.top() <= bottom && c.left() - gap < right &&
                c.right() + 1 + gap > left)
                moved = std::min(moved, c.left() - gap);
        if (moved >= right)
            return right;
        right = moved;
        if (right <= leftLimit)
            return leftLimit;
    }
    return right;
}

QRect narrowSpotTag(int plotRight, int lineY, double textAdvance) {
    const int width = std::max(46, int(std::ceil(textAdvance)) + 6);
    return QRect(plotRight - width, lineY - 8, width, 16);
}

} // namespace quorvane::gexprofile
