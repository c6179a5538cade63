// Copies of a settings group for the previews' Cancel; see SettingsSnapshot.h.
#include "preferences/SettingsSnapshot.h"

#include <QSettings>

namespace quorvane {

void SettingsSnapshot::take() {
    // A second preview must not replace the copy: the store already holds the first preview's
    // values by then.
    if (m_taken)
        return;
    // restore() leaves its values in the map, so keys from an earlier round would otherwise be
    // written back.
    m_values.clear();
    QSettings store;
    for (const QString& key : store.allKeys())
        if (key.startsWith(m_prefix))
            m_values.insert(key, store.value(key));
    m_taken = true;
}

bool SettingsSnapshot::restore() {
    if (!m_taken)
        return false;
    m_taken = false;
    QSettings store;
    // allKeys() returns its own list, so removing keys inside the loop does not disturb it.
    for (const QString& key : store.allKeys())
        if (key.startsWith(m_prefix) && !m_values.contains(key))
            store.remove(key);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.sync();
    return true;
}

void SettingsSnapshot::drop() {
    m_taken = false;
    m_values.clear();
}

} // namespace quorvane
