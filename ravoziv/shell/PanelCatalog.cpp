// Lookups are by key, alias, opener or object name; registration order is kept only for listing.
#include "shell/PanelCatalog.h"

#include <algorithm>
#include <cstring>

#include "shell/PanelKeyMatch.h"

namespace quorvane {

// Keeps the panel rows and answers lookups by scanning them, giving a pointer into m_rows or null.
// Literal rows pass through slotPanel and then the same add as full rows, so add alone guards
// against clashing names and ledger positions. Rows are not removed or changed once stored.
bool PanelCatalog::add(PanelRow row) {
    if (row.key.isEmpty() || (!row.opener && !row.factory))
        return false;
    // Key and alias are each checked against both kinds of name: after a row with key "a" and
    // alias "b", a new key "b" is refused. A null opener matches nothing.
    if (find(row.key, true) || (!row.alias.isEmpty() && find(row.alias, true)) || findByOpener(row.opener))
        return false;
    if (row.ledger > 0 &&
        std::any_of(m_rows.begin(), m_rows.end(), [&](const PanelRow& other) { return other.ledger == row.ledger; }))
        return false;
    if (row.objectName.isEmpty())
        row.objectName = row.key;
    m_rows.push_back(std::move(row));
    return true;
}

// No factory is set, so add takes the row only with an opener. The opener pointer is kept uncopied
// and must outlive the catalog.
PanelRow PanelCatalog::slotPanel(const SlotPanelRow& r) {
    PanelRow row;
    row.key = QString::fromUtf8(r.key);
    row.title = QString::fromUtf8(r.title ? r.title : "");
    row.objectName = QString::fromUtf8(r.objectName ? r.objectName : "");
    row.place = r.place;
    row.opener = r.opener;
    if (r.logKey)
        row.logKey = QString::fromUtf8(r.logKey);
    if (r.alias)
        row.alias = QString::fromUtf8(r.alias);
    row.ledger = r.ledger;
    for (const char* anchor : {r.anchor, r.anchor2})
        if (anchor)
            row.anchors.append(QString::fromUtf8(anchor));
    row.fallback = r.fallback;
    row.show = r.show;
    row.showsExisting = r.showsExisting;
    return row;
}

// A refused row is skipped and the rest still go in, so a result below rows.size() means a
// refusal.
int PanelCatalog::addSlotPanels(std::span<const SlotPanelRow> rows) {
    int added = 0;
    for (const SlotPanelRow& r : rows)
        added += add(slotPanel(r)) ? 1 : 0;
    return added;
}

const PanelRow* PanelCatalog::find(const QString& key, bool aliases) const {
    for (const PanelRow& row : m_rows)
        if (row.key == key)
            return &row;
    if (aliases)
        for (const PanelRow& row : m_rows)
            if (!row.alias.isEmpty() && row.alias == key)
                return &row;
    return nullptr;
}

const PanelRow* PanelCatalog::findByOpener(const char* opener) const {
    if (!opener)
        return nullptr;
    // Compares text, since equal literals may have different addresses.
    for (const PanelRow& row : m_rows)
        if (row.opener && std::strcmp(row.opener, opener) == 0)
            return &row;
    return nullptr;
}

// Rows without a dock are passed over, because add gives even them an object name.
const PanelRow* PanelCatalog::findByObjectName(const QString& objectName) const {
    for (const PanelRow& row : m_rows)
        if (row.hasDock() && row.objectName == objectName)
            return &row;
    return nullptr;
}

QList<const PanelRow*> PanelCatalog::ledgerRows() const {
    QList<const PanelRow*> listed;
    for (const PanelRow& row : m_rows)
        if (row.ledger > 0)
            listed.append(&row);
    // Positions above 0 are unique, so the order is fully determined.
    std::sort(listed.begin(), listed.end(), [](const PanelRow* a, const PanelRow* b) { return a->ledger < b->ledger; });
    return listed;
}

QString PanelCatalog::bestKeyFor(const QString& request) const {
    QList<std::pair<QString, QString>> titles;
    titles.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const PanelRow& row : m_rows)
        if (row.hasDock() && !row.title.isEmpty())
            titles.append({row.key, row.title});
    return bestPanelKeyPure(titles, request);
}

} // namespace quorvane
