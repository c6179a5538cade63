// Redirection of the default settings store into a temporary folder for a harness run.
#include "selftest/TemporarySettingsStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorvane {

TemporarySettingsStore::TemporarySettingsStore()
    : m_dir(std::make_unique<QTemporaryDir>()), m_previousFormat(QSettings::defaultFormat()) {
    if (!m_dir->isValid())
        return;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
}

TemporarySettingsStore::~TemporarySettingsStore() {
    if (!m_dir->isValid())
        return;
    QSettings::setDefaultFormat(m_previousFormat);
    // Back to where the store pointed before: the standard config folder (test tree in test mode).
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

bool TemporarySettingsStore::isValid() const { return m_dir->isValid(); }

QString TemporarySettingsStore::path() const { return m_dir->isValid() ? m_dir->path() : QString(); }

} // namespace quorvane
