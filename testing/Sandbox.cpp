#include "Sandbox.h"

#include <sys/stat.h>

#include "core/LiveSettings.h"
#include "core/workspace.h"
#include "selftest/TemporarySettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace quorvane::testkit {

Sandbox::Sandbox() {
    QStandardPaths::setTestModeEnabled(true);
    m_previousIniFolder = userSettingsFolder(QSettings::IniFormat);
    m_previousNativeFolder = userSettingsFolder(QSettings::NativeFormat);
    // Redirect every standard location into the sandbox so tests stay independent.
    setEnv("HOME", m_dir.path().toUtf8());
    // Qt settles the settings folder once per process, from the home of the first use: without
    // this, every later sandbox of the process wrote into the first one's folder, long removed,
    // and made it again in the temporary folder.
    const QString settingsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    livesettings::pointUserStoreAt(settingsFolder);
    setEnv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    setEnv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
    setEnv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
    setEnv("XDG_STATE_HOME", path(QStringLiteral("state")).toUtf8());
    setEnv("TMPDIR", path(QStringLiteral("tmp")).toUtf8());
    QDir().mkpath(path(QStringLiteral("tmp")));
    // The user's runtime folder (the single-instance lock and socket live there) is the
    // sandbox's own, private as a runtime folder must be; the terminal's children get the same.
    QFile::setPermissions(path(QStringLiteral("tmp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("XDG_RUNTIME_DIR", path(QStringLiteral("tmp")).toUtf8());
    // A terminal started as a child process reads its settings from here: its public
    // market-data sources point at a closed loopback port, so no test reaches past this machine,
    // and the agreement is accepted, so its dialog never waits for a click nobody gives.
    writeFile(QStringLiteral("config/Quorvane Trading/Quorvane Ravoziv.conf"),
              "[eula]\nacceptedVersion=5\n\n"
              "[feeds]\nvixPrimaryHost=http://127.0.0.1:9\nvixFallbackHost=http://127.0.0.1:9\n");
    QSettings().clear();
    // Qt keeps one settings file per process; the workspace's second copy beside it would
    // otherwise carry one test's desk into the next.
    workspace::forgetSecondCopy(QSettings());
}

Sandbox::~Sandbox() {
    QSettings().clear();
    workspace::forgetSecondCopy(QSettings());
    livesettings::pointUserStoreAt(m_previousIniFolder, m_previousNativeFolder);
    for (auto it = m_savedEnv.cbegin(); it != m_savedEnv.cend(); ++it) {
        if (it.value().first)
            qputenv(it.key().constData(), it.value().second);
        else
            qunsetenv(it.key().constData());
    }
}

QString Sandbox::path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

QString Sandbox::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

QByteArray Sandbox::readFile(const QString& absolutePath) {
    QFile f(absolutePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Sandbox::fileHolding(const QByteArray& text) const {
    QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readFile(path).contains(text))
            return path;
    }
    return {};
}

void Sandbox::setEnv(const char* name, const QByteArray& value) {
    const QByteArray key(name);
    if (!m_savedEnv.contains(key))
        m_savedEnv.insert(key, {qEnvironmentVariableIsSet(name), qgetenv(name)});
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace quorvane::testkit

namespace quorvane::testkit {

bool Sandbox::linkToEndlessFile(const QString& linkPath) {
    const QString pipe = linkPath + QStringLiteral(".endless");
    QFile::remove(pipe);
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        return false;
    return QFile::link(pipe, linkPath);
}

} // namespace quorvane::testkit
