// Stored as the sizes in pixels, written out as "480 160": a splitter laid out at another size
// later keeps their proportions.
#include "shell/KeptSplitter.h"

#include <QList>
#include <QSplitter>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "core/LiveSettings.h"

namespace quorvane {

void keepSplitterSizes(QSplitter* splitter, const QString& key) {
    if (!splitter || key.isEmpty())
        return;
    const QStringList stored = livesettings::value(key).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A part the trader collapsed is stored as 0 and comes back collapsed where the splitter lets
    // it collapse; a 0 for a part that cannot, or no part left with room, is not his drag.
    QList<int> sizes;
    for (const QString& part : stored) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size < 0)
            break;
        sizes.append(size);
    }
    // Whether a part may collapse: the part's own flag, which reads as set when the part keeps the
    // splitter's rule, and the splitter's rule. A part let collapse against that rule is taken as
    // one that may not, and the opening shares stand.
    const auto mayCollapse = [splitter](qsizetype i) {
        return splitter->childrenCollapsible() && splitter->isCollapsible(int(i));
    };
    bool fits = sizes.size() == stored.size() && sizes.size() == splitter->count() &&
                std::ranges::any_of(sizes, [](int size) { return size > 0; });
    for (qsizetype i = 0; fits && i < sizes.size(); ++i)
        fits = sizes[i] > 0 || mayCollapse(i);
    if (fits)
        splitter->setSizes(sizes);
    // Only the trader's drags: the layout's own passes at a start or a resize store nothing.
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter, key] {
        QStringList parts;
        for (int size : splitter->sizes())
            parts.append(QString::number(size));
        livesettings::write(key, parts.join(QLatin1Char(' ')));
    });
}

} // namespace quorvane
