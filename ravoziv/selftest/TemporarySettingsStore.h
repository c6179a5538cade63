// A throw-away INI settings store for one self-test run: while it lives, every
// default-constructed QSettings reads and writes INI files in its temporary folder.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace quorvane {

class TemporarySettingsStore {
public:
    TemporarySettingsStore();
    // Removes the folder and puts the default settings format back.
    ~TemporarySettingsStore();
    TemporarySettingsStore(const TemporarySettingsStore&) = delete;
    TemporarySettingsStore& operator=(const TemporarySettingsStore&) = delete;

    // False when no temporary folder could be made; the store was then not redirected and a
    // switch must fail rather than run against the user's real settings.
    bool isValid() const;
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QSettings::Format m_previousFormat;
};

} // namespace quorvane
