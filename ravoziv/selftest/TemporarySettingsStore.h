// A throw-away INI settings store for one self-test run: while it lives, every
// default-constructed QSettings reads and writes INI files in its temporary folder. When no
// folder can be made it refuses: default settings then point nowhere writable, never back at
// the user's real store.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace quorvane {

// The folder user-scope settings of `format` live in now (Qt has no getter for it): what to put
// back after pointing the default settings elsewhere for a while.
QString userSettingsFolder(QSettings::Format format);

class TemporarySettingsStore {
public:
    TemporarySettingsStore();
    // Removes the folder and puts the default settings format and folders back.
    ~TemporarySettingsStore();
    TemporarySettingsStore(const TemporarySettingsStore&) = delete;
    TemporarySettingsStore& operator=(const TemporarySettingsStore&) = delete;

    // False when no temporary folder could be made; default settings then read nothing and
    // fail to write, and the switch must end (enterHarnessRun does so with exit code 4).
    bool isValid() const;
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QSettings::Format m_previousFormat;
    QString m_previousIniFolder;
    QString m_previousNativeFolder;
};

} // namespace quorvane
