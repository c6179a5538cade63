// Stored as the header's own state, so the sort column and order come back with the widths.
#include "shell/KeptHeader.h"

#include <QByteArray>
#include <QHeaderView>
#include <QSettings>
#include <QString>

#include "core/LiveSettings.h"

namespace quorvane {

void keepHeaderLayout(QHeaderView* header, const QString& key) {
    if (!header || key.isEmpty())
        return;
    if (const QByteArray saved = livesettings::value(key).toByteArray(); !saved.isEmpty())
        header->restoreState(saved);
    const auto store = [header, key] { QSettings().setValue(key, header->saveState()); };
    QObject::connect(header, &QHeaderView::sectionResized, header, store);
    QObject::connect(header, &QHeaderView::sectionMoved, header, store);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, header, store);
}

} // namespace quorvane
