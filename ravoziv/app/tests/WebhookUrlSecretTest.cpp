// The alert webhook's URL carries its receiver's token: it lives in the keychain, and the
// settings file, a desk export and the backup slot never hold it. The full window a trader runs,
// its commands answered through their own dialogs, and a new start on the same files.
#include "app/Subsystems.h"

#include "ModalAnswers.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "core/workspace.h"
#include "localfeed/AlertWebhook.h"
#include "services/SecretSettings.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvane;
using quorvane::apptest::ModalAnswers;

namespace {

const QString kUrlKey = QStringLiteral("localfeed/webhook_url");
const QString kEntry = QStringLiteral("alert-webhook-url");

class WebhookUrlSecretTest : public testkit::TerminalFixture {
protected:
    struct Launch {
        std::unique_ptr<AppCore> core;
        std::unique_ptr<ShellHost> window;
        ~Launch() {
            window.reset();
            core.reset();
        }
    };
    // A start of the terminal: nothing read from the keychain in an earlier one is remembered.
    std::unique_ptr<Launch> launch() {
        secretsettings::forgetForTesting();
        auto l = std::make_unique<Launch>();
        l->core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*l->core);
        l->window = testkit::makeShellWindow(l->core.get(), nullptr, false);
        l->window->show();
        QCoreApplication::processEvents();
        return l;
    }
    // Where below the sandbox (settings, second copy, exports) the token landed, or empty.
    QString leakOf(const QString& token) const { return sandbox.fileHolding(token.toUtf8()); }
};

std::function<void(QDialog*)> pickFile(const QString& file) {
    return [file](QDialog* d) {
        auto* pick = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(pick, nullptr) << d->windowTitle().toStdString();
        pick->selectFile(file);
        d->accept();
    };
}

void exportDesk(ShellHost& w, const QString& file) {
    ModalAnswers answers({pickFile(file)});
    workspace::onExportWorkspaceJson(w);
    ASSERT_EQ(answers.titles, QStringList{QStringLiteral("Export Workspace")});
    ASSERT_FALSE(testkit::Sandbox::readFile(file).isEmpty());
}

// An older build kept the URL in the settings file, and its backup slot holds a copy. The first
// start moves it into the keychain; the webhook still posts to it after a quit and a new start,
// and neither the settings, the second copy nor an export holds the token.
TEST_F(WebhookUrlSecretTest, AUrlLeftInTheSettingsMovesToTheKeychainAndNoExportCarriesIt) {
    const QString url = QStringLiteral("http://127.0.0.1:9000/hook/tok-7f3a91c2e5");
    {
        QSettings old;
        old.setValue(QStringLiteral("localfeed/webhook_enabled"), true);
        old.setValue(kUrlKey, url);
        old.setValue(QStringLiteral("workspacebak/blob"),
                     workspace::serializeMap({{kUrlKey, url}, {QStringLiteral("workspace/bus_symbol"), "NQ"}}));
        old.sync();
    }
    {
        auto first = launch();
        testkit::putAwayTheGreetingsAndKeepMyDesk(first->window.get());
        EXPECT_EQ(world.keychain.entries.value(kEntry), url);
        EXPECT_FALSE(QSettings().contains(kUrlKey));
        EXPECT_EQ(AlertWebhook::prefUrl(), url);
        bool ok = false;
        const auto kept = workspace::deserializeMap(QSettings().value(QStringLiteral("workspacebak/blob")).toByteArray(), &ok);
        EXPECT_TRUE(ok);
        EXPECT_FALSE(kept.contains(kUrlKey)) << "Restore Previous Workspace would write it back to the file";
        EXPECT_EQ(kept.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("NQ"));
        exportDesk(*first->window, sandbox.path(QStringLiteral("desk.json")));
    }
    EXPECT_EQ(leakOf(QStringLiteral("tok-7f3a91c2e5")), QString());

    auto next = launch();
    EXPECT_EQ(AlertWebhook::prefUrl(), url) << "the URL comes back from the keychain at the next start";
    EXPECT_TRUE(AlertWebhook::prefEnabled());
    QString error;
    EXPECT_TRUE(AlertWebhook::validateWebhookUrl(AlertWebhook::prefUrl(), &error)) << error.toStdString();
}

// The trader types the URL on Preferences ▸ General: it goes to the keychain, the webhook reads it
// after a new start, and neither the settings file nor an export holds it.
TEST_F(WebhookUrlSecretTest, AUrlTypedInPreferencesIsKeptInTheKeychainOnly) {
    const QString url = QStringLiteral("http://127.0.0.1:9001/bot/tok-c0ffee42");
    {
        auto l = launch();
        ShellHost& w = *l->window;
        testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
        ASSERT_TRUE(testkit::choosePreferences(&w, QStringLiteral("General"),
                                               {{"prefWebhook", true}, {"prefWebhookUrl", url}}));
        EXPECT_EQ(world.keychain.entries.value(kEntry), url);
        EXPECT_FALSE(QSettings().contains(kUrlKey));
        exportDesk(w, sandbox.path(QStringLiteral("desk.json")));
    }
    EXPECT_EQ(leakOf(QStringLiteral("tok-c0ffee42")), QString());
    auto next = launch();
    EXPECT_EQ(AlertWebhook::prefUrl(), url);
}

// A desk file exported by an older build carries the URL in the clear. Importing it keeps the
// URL, in the keychain; the settings file never holds it. A file without one leaves the
// trader's own URL alone.
TEST_F(WebhookUrlSecretTest, AnOlderExportsUrlIsImportedIntoTheKeychain) {
    const QString url = QStringLiteral("http://127.0.0.1:9002/in/tok-5eed5eed");
    const auto deskFile = [this](const QString& name, const QMap<QString, QVariant>& keys) {
        QJsonObject encoded;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            encoded.insert(it.key(), workspace::encodeVariant(it.value()));
        return sandbox.writeFile(name, QJsonDocument(QJsonObject{{QStringLiteral("_format"),
                                                                   QStringLiteral("quorvane-workspace-v2")},
                                                                  {QStringLiteral("keys"), encoded}})
                                           .toJson());
    };
    const QString older = deskFile(QStringLiteral("older.json"),
                                   {{kUrlKey, url},
                                    {QStringLiteral("localfeed/webhook_enabled"), true},
                                    {QStringLiteral("workspace/bus_symbol"), QStringLiteral("GC")}});
    const QString plain =
        deskFile(QStringLiteral("plain.json"), {{QStringLiteral("workspace/bus_symbol"), QStringLiteral("CL")}});
    {
        auto l = launch();
        ShellHost& w = *l->window;
        testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
        const auto accept = [](QDialog* d) { d->accept(); };
        {
            ModalAnswers answers({pickFile(older), accept});
            workspace::onImportWorkspaceJson(w);
            ASSERT_EQ(answers.titles.size(), 2);
        }
        EXPECT_EQ(QSettings().value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("GC"));
        EXPECT_EQ(world.keychain.entries.value(kEntry), url);
        EXPECT_FALSE(QSettings().contains(kUrlKey));
        EXPECT_EQ(AlertWebhook::prefUrl(), url);
        {
            ModalAnswers answers({pickFile(plain), accept});
            workspace::onImportWorkspaceJson(w);
            ASSERT_EQ(answers.titles.size(), 2);
        }
        EXPECT_EQ(QSettings().value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("CL"));
        EXPECT_EQ(world.keychain.entries.value(kEntry), url) << "a file without a URL leaves the trader's own";
    }
    // The file imported from holds it; nothing of the terminal's own does.
    QFile::remove(older);
    EXPECT_EQ(leakOf(QStringLiteral("tok-5eed5eed")), QString());
    auto next = launch();
    EXPECT_EQ(AlertWebhook::prefUrl(), url);
}

} // namespace
