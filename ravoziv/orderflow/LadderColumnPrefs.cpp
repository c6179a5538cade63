// The ladder's column preferences and their settings key.
#include "orderflow/LadderColumnPrefs.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

#include "core/LiveSettings.h"
#include "orderflow/DomLadderRules.h"

namespace quorvane {

void LadderColumnPrefs::load() {
    // A newer build's column is not this build's to drop: a trader going back and forth between
    // builds would find it reset each time this one saved a key toggle or the editor's choice.
    m_foreign.clear();
    m_prefs = DomLadderRules::parseColumns(livesettings::value(QStringLiteral("dom/columns")).toString(), &m_foreign);
}

void LadderColumnPrefs::save() const {
    QStringList parts;
    for (const Pref& c : m_prefs)
        parts << DomLadderRules::serializeColumns({c});
    qsizetype inserted = 0;
    for (const auto& [before, part] : m_foreign)
        parts.insert(std::min(before + inserted++, parts.size()), part);
    QSettings().setValue(QStringLiteral("dom/columns"), parts.join(QLatin1Char('|')));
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
