// The per-thread store handles behind livesettings::value; see LiveSettings.h.
#include "core/LiveSettings.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

namespace quorvane::livesettings {

namespace {

// Bumped when the store moves, so each thread reopens it at its new place on its next read.
std::atomic<quint64> g_storeMoves{0};

struct Handle {
    std::unique_ptr<QSettings> settings;
    quint64 moves = 0;
    QSettings::Format format = QSettings::NativeFormat;
    QString organization;
    QString application;
};

thread_local Handle t_handle;

} // namespace

const QSettings& store() {
    Handle& h = t_handle;
    const quint64 moves = g_storeMoves.load(std::memory_order_acquire);
    const QSettings::Format format = QSettings::defaultFormat();
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (!h.settings || h.moves != moves || h.format != format || h.organization != organization ||
        h.application != application) {
        h.settings = std::make_unique<QSettings>();
        h.moves = moves;
        h.format = format;
        h.organization = organization;
        h.application = application;
    }
    return *h.settings;
}

QVariant value(const QString& key, const QVariant& fallback) { return store().value(key, fallback); }

bool flag(const QString& key, bool fallback) { return store().value(key, fallback).toBool(); }

void pointUserStoreAt(const QString& iniFolder, const QString& nativeFolder) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, iniFolder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nativeFolder);
    g_storeMoves.fetch_add(1, std::memory_order_release);
}

void pointUserStoreAt(const QString& folder) { pointUserStoreAt(folder, folder); }

} // namespace quorvane::livesettings
