// The full window a trader runs, built over a test world and torn down in order, a desk file as
// an export writes one, and the file dialog answered with a file: for the window tests that quit
// and start again on the same files.
#pragma once

#include "app/Subsystems.h"

#include "ShellWindows.h"
#include "core/workspace.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane::apptest {

struct WindowLaunch {
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    ~WindowLaunch() {
        window.reset();
        core.reset();
    }
    bool isOpen(const char* name) const {
        ads::CDockWidget* d = window->dockManager()->findDockWidget(QLatin1String(name));
        return d && !d->isClosed();
    }
};

// A start of the terminal's whole window, shown.
inline std::unique_ptr<WindowLaunch> launchFullWindow(EngineHandle& engine, EventDispatcher& dispatcher) {
    auto l = std::make_unique<WindowLaunch>();
    l->core = std::make_unique<AppCore>(&engine, &dispatcher);
    installSubsystems(*l->core);
    l->window = testkit::makeShellWindow(l->core.get(), nullptr, false);
    l->window->show();
    QCoreApplication::processEvents();
    return l;
}

// A desk document holding these settings, as an export writes one.
inline QByteArray deskFile(const QMap<QString, QVariant>& keys) {
    QJsonObject encoded;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        encoded.insert(it.key(), workspace::encodeVariant(it.value()));
    return QJsonDocument(QJsonObject{{QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2")},
                                     {QStringLiteral("keys"), encoded}})
        .toJson();
}

// The file dialog answered with this file.
inline std::function<void(QDialog*)> pickFile(const QString& file) {
    return [file](QDialog* d) {
        auto* pick = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(pick, nullptr) << d->windowTitle().toStdString();
        pick->selectFile(file);
        d->accept();
    };
}

} // namespace quorvane::apptest
