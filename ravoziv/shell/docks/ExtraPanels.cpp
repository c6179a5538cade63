// Records own nothing: the dock owns its widget and the dock manager owns the dock.
#include "shell/docks/ExtraPanels.h"

#include <DockWidget.h>

#include <algorithm>

namespace quorvane {

// "domV2#3" gives 3, while "domV2", "domV2#x" and "domV2#-2" give 0, which a maximum ignores.
int extraPanelNumber(const QString& objectName) {
    const qsizetype hash = objectName.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return 0;
    bool ok = false;
    const int n = objectName.mid(hash + 1).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// With the counter at 2, "chartV3extra#5" raises it to 5, so takeNumber() next gives 6; a later
// "domV2#3" leaves it at 5.
void ExtraPanels::raiseForRestoredName(const QString& objectName) {
    m_counter = std::max(m_counter, extraPanelNumber(objectName));
}

void ExtraPanels::add(const ExtraPanel& record) {
    m_records.append(record);
    // When destroyed fires, the captured pointer is only compared as an address, not dereferenced.
    if (record.dock)
        QObject::connect(record.dock, &QObject::destroyed, &m_guard, [this, dock = record.dock] { remove(dock); });
}

void ExtraPanels::remove(const ads::CDockWidget* dock) {
    const auto it =
        std::find_if(m_records.begin(), m_records.end(), [dock](const ExtraPanel& r) { return r.dock == dock; });
    if (it != m_records.end())
        m_records.erase(it);
}

// Points into the list: use it before the next add or remove, which may move the records.
ExtraPanel* ExtraPanels::find(const ads::CDockWidget* dock) {
    for (ExtraPanel& r : m_records)
        if (r.dock == dock)
            return &r;
    return nullptr;
}

} // namespace quorvane
