// Stored as the header's own state, so the sort column and order come back with the widths; a
// sort alone as "column order".
#include "shell/KeptHeader.h"

#include <QByteArray>
#include <QHeaderView>
#include <QString>
#include <QStringList>

#include "core/LiveSettings.h"

namespace quorvane {
namespace {

void restoreSort(QHeaderView* header, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char(' '));
    bool columnOk = false, orderOk = false;
    const int column = parts.value(0).toInt(&columnOk);
    const int order = parts.value(1).toInt(&orderOk);
    if (parts.size() == 2 && columnOk && orderOk && column >= 0 && column < header->count() &&
        (order == Qt::AscendingOrder || order == Qt::DescendingOrder))
        header->setSortIndicator(column, Qt::SortOrder(order));
}

} // namespace

void keepHeaderLayout(QHeaderView* header, const QString& key, KeptColumns kept) {
    if (!header || key.isEmpty())
        return;
    if (kept == KeptColumns::SortOnly) {
        restoreSort(header, livesettings::value(key).toString());
        QObject::connect(header, &QHeaderView::sortIndicatorChanged, header, [key](int column, Qt::SortOrder order) {
            livesettings::write(key, QStringLiteral("%1 %2").arg(column).arg(int(order)));
        });
        return;
    }
    if (const QByteArray saved = livesettings::value(key).toByteArray(); !saved.isEmpty())
        header->restoreState(saved);
    // Through the one writer: a drag resizes a column at every step of the mouse, and a start
    // lays the columns out, each a burst that is one rewrite of the settings file.
    const auto store = [header, key] { livesettings::write(key, header->saveState()); };
    QObject::connect(header, &QHeaderView::sectionResized, header, store);
    QObject::connect(header, &QHeaderView::sectionMoved, header, store);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, header, store);
}

} // namespace quorvane
