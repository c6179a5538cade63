// Rows keep their registration order only for listing; lookups are by key or opener.
#include "shell/PanelCatalog.h"

#include <cstring>

#include "shell/PanelKeyMatch.h"

namespace quorvane {

bool PanelCatalog::add(PanelRow row) {
    if (row.key.isEmpty() || !row.factory || find(row.key))
        return false;
    if (row.objectName.isEmpty())
        row.objectName = row.key;
    m_rows.push_back(std::move(row));
    return true;
}

const PanelRow* PanelCatalog::find(const QString& key) const {
    for (const PanelRow& row : m_rows)
        if (row.key == key)
            return &row;
    return nullptr;
}

const PanelRow* PanelCatalog::findByOpener(const char* opener) const {
    if (!opener)
        return nullptr;
    for (const PanelRow& row : m_rows)
        if (row.opener && std::strcmp(row.opener, opener) == 0)
            return &row;
    return nullptr;
}

QString PanelCatalog::bestKeyFor(const QString& request) const {
    QList<std::pair<QString, QString>> titles;
    titles.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const PanelRow& row : m_rows)
        titles.append({row.key, row.title});
    return bestPanelKeyPure(titles, request);
}

} // namespace quorvane
