// Stored as the sizes in pixels, written out as "480 160": a splitter laid out at another size
// later keeps their proportions.
#include "shell/KeptSplitter.h"

#include <QList>
#include <QSplitter>
#include <QString>
#include <QStringList>

#include "core/LiveSettings.h"

namespace quorvane {

void keepSplitterSizes(QSplitter* splitter, const QString& key) {
    if (!splitter || key.isEmpty())
        return;
    const QStringList stored = livesettings::value(key).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> sizes;
    for (const QString& part : stored) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size <= 0)
            break;
        sizes.append(size);
    }
    if (!sizes.isEmpty() && sizes.size() == stored.size() && sizes.size() == splitter->count())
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
