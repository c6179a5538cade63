// Fuzzes the sign-in code reader (a pasted code, a token from the service): the expiry it
// reads is 0 or a claim that fits, the refresh delay drawn from it stays between 30 s and
// 24 h, and a pasted text is accepted or refused with a sentence, never anything else.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/AuthManager.h"
#include "services/AuthToken.h"
#include "services/keychain.h"

using namespace quorvane;

namespace {

class NoKeychain : public keychain::Store {
public:
    std::optional<QString> read(const QString&, QString*) override { return std::nullopt; }
    bool write(const QString&, const QString&, QString*) override { return true; }
    bool remove(const QString&, QString*) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The session's refresh timer wants an application object.
    static int argc = 1;
    static char name[] = "sign_in_jwt";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static NoKeychain keys;
    keychain::setStoreForTesting(&keys);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 expiry = AuthManager::jwtExpiry(text);
    for (qint64 now : {qint64(0), qint64(1700000000), expiry, expiry - 200}) {
        const int delay = AuthManager::refreshDelayMs(expiry, now);
        if (delay < 30000 || delay > 86400000) {
            std::fprintf(stderr, "sign_in_jwt: refresh delay %d ms out of range\n", delay);
            std::abort();
        }
    }
    AuthManager auth;
    auth.setClockForTesting([] { return qint64(1700000000) * 1000; });
    const QString refusal = auth.signInWithManualCode(text);
    if (refusal.isEmpty() != auth.isSignedIn()) {
        std::fprintf(stderr, "sign_in_jwt: a refusal that signed in, or silence that did not\n");
        std::abort();
    }
    if (auth.isSignedIn() && AuthManager::jwtExpiry(auth.accessToken()) <= 1700000000) {
        std::fprintf(stderr, "sign_in_jwt: an expired or unreadable code was accepted\n");
        std::abort();
    }
    setCurrentAuthToken(QString());
    return 0;
}
