/*
 * Keeps dock and catalog builders in two separate hashes, so the same key can stand in both, and
 * hands out pointers into them that a later registration or removal may invalidate.
 */
#include "shell/DockBuilders.h"

namespace quorvane {

void DockBuilders::set(const QString& key, DockBuilder builder) {
    // Storing an empty function would make find return a non-null pointer whose call throws.
    if (!builder) {
        m_builders.remove(key);
        return;
    }
    m_builders.insert(key, std::move(builder));
}

const DockBuilder* DockBuilders::find(const QString& key) const {
    auto it = m_builders.constFind(key);
    return it == m_builders.constEnd() ? nullptr : &it.value();
}

void DockBuilders::setCatalogPanel(const QString& key, CatalogPanelBuilder builder) {
    if (!builder) {
        m_catalogPanels.remove(key);
        return;
    }
    m_catalogPanels.insert(key, std::move(builder));
}

const CatalogPanelBuilder* DockBuilders::findCatalogPanel(const QString& key) const {
    auto it = m_catalogPanels.constFind(key);
    return it == m_catalogPanels.constEnd() ? nullptr : &it.value();
}

} // namespace quorvane
