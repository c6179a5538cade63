// The ladder's column preferences and their settings key.
#include "orderflow/LadderColumnPrefs.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

#include "core/LiveSettings.h"
#include "orderflow/DomLadderRules.h"

namespace quorvane {

void LadderColumnPrefs::load() {
    const QString text = livesettings::value(QStringLiteral("dom/columns")).toString();
    m_prefs = DomLadderRules::parseColumns(text);
    // A newer build's column is not this build's to drop: a trader going back and forth between
    // builds would find it reset each time this one saved a key toggle or the editor's choice.
    m_foreign.clear();
    const QList<Pref> known = DomLadderRules::defaultColumns();
    const auto isKnown = [&known](const QString& id) {
        for (const Pref& d : known)
            if (d.id == id)
                return true;
        return false;
    };
    QStringList taken, foreignIds;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString id = part.left(colon);
        if (isKnown(id)) {
            if (!taken.contains(id))
                taken << id;
        } else if (!foreignIds.contains(id)) {
            foreignIds << id;
            m_foreign.append({taken.size(), part});
        }
    }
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
