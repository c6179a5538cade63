/*
 * Sets up widgets the caller hands in, a table's selection and look and a label for when there is
 * nothing to list, and keeps no state of its own.
 */
#include "trading/panels/PanelTable.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableView>

namespace quorvane {

void stylePanelTable(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
}

QLabel* addEmptyStateLabel(QStackedLayout* stack, QWidget* holder, const QString& text, const QColor& color) {
    // `holder` is the parent and so deletes the label; the caller gets the pointer to show and
    // hide it.
    auto* label = new QLabel(text, holder);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; letter-spacing: 1px; "
                                        "background: rgba(10, 10, 14, 200); }")
                             .arg(color.name()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    stack->addWidget(label);
    return label;
}

} // namespace quorvane
