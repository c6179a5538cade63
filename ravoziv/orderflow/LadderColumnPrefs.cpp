// The ladder's column preferences and their settings key.
#include "orderflow/LadderColumnPrefs.h"

#include <QSettings>

#include "core/LiveSettings.h"
#include "orderflow/DomLadderRules.h"

namespace quorvane {

void LadderColumnPrefs::load() {
    m_prefs = DomLadderRules::parseColumns(livesettings::value(QStringLiteral("dom/columns")).toString());
}

void LadderColumnPrefs::save() const {
    QSettings().setValue(QStringLiteral("dom/columns"), DomLadderRules::serializeColumns(m_prefs));
}

void LadderColumnPrefs::set(const QList<Pref>& columns) {
    m_prefs = DomLadderRules::parseColumns(DomLadderRules::serializeColumns(columns));
}

bool LadderColumnPrefs::visible(const QString& id) const {
    for (const Pref& c : m_prefs)
        if (c.id == id)
            return c.visible;
    return false;
}

void LadderColumnPrefs::toggle(const QString& id) {
    for (Pref& c : m_prefs)
        if (c.id == id) {
            c.visible = !c.visible;
            break;
        }
}

} // namespace quorvane
