// Redirection of the default settings store into a temporary folder for a harness run.
#include "selftest/TemporarySettingsStore.h"

#include "core/LiveSettings.h"
#include "selftest/HarnessSandbox.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorvane {

namespace {

// Below a character device no folder can be made, whoever runs the process.
constexpr char kRefusedSettingsPath[] = "/dev/null/quorvane-settings-refused";

// The temporary folder, made inside a usable temporary path only, never in the root folder.
std::unique_ptr<QTemporaryDir> makeFolder() {
    const QString base = usableTemporaryPath();
    if (base.isEmpty())
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quorvane-settings-XXXXXX"));
    return dir->isValid() ? std::move(dir) : nullptr;
}

} // namespace

// A settings object that is never written tells the folder through its file name.
QString userSettingsFolder(QSettings::Format format) {
    const QString org = QStringLiteral("quorvane-folder-probe");
    const QString file = QSettings(format, QSettings::UserScope, org, QStringLiteral("probe")).fileName();
    const qsizetype at = file.lastIndexOf(QLatin1Char('/') + org + QLatin1Char('/'));
    return at < 0 ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : file.left(at);
}

TemporarySettingsStore::TemporarySettingsStore()
    : m_dir(makeFolder()), m_previousFormat(QSettings::defaultFormat()),
      m_previousIniFolder(userSettingsFolder(QSettings::IniFormat)),
      m_previousNativeFolder(userSettingsFolder(QSettings::NativeFormat)) {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    livesettings::pointUserStoreAt(m_dir ? m_dir->path() : QString::fromLatin1(kRefusedSettingsPath));
}

TemporarySettingsStore::~TemporarySettingsStore() {
    QSettings::setDefaultFormat(m_previousFormat);
    livesettings::pointUserStoreAt(m_previousIniFolder, m_previousNativeFolder);
}

bool TemporarySettingsStore::isValid() const { return m_dir != nullptr; }

QString TemporarySettingsStore::path() const { return m_dir ? m_dir->path() : QString(); }

} // namespace quorvane
