// Process-wide bearer-token holder behind a standard mutex, readable from any thread.
#include "services/AuthToken.h"

#include <QDateTime>
#include <QString>
#include <mutex>

namespace quorvane {
namespace {

// Keeps two process-wide objects, each built on first use: the bearer token, copied in and out
// under its mutex, and the refusal handler with its quiet time. The second has no lock, so
// reporting a refusal and setting the handler belong on one thread.
struct TokenHolder {
    std::mutex mutex;
    QString token;
};

TokenHolder& holder() {
    static TokenHolder instance;
    return instance;
}

struct RefusalNotice {
    std::function<void()> handler;
    std::function<int64_t()> clock;
    int64_t lastAskedMs = 0;
    bool asked = false;
};

RefusalNotice& refusalNotice() {
    static RefusalNotice instance;
    return instance;
}

} // namespace

QString currentAuthToken() {
    TokenHolder& h = holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.token;
}

void setCurrentAuthToken(const QString& token) {
    TokenHolder& h = holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.token = token;
}

bool reportTokenRefused() {
    RefusalNotice& n = refusalNotice();
    if (!n.handler)
        return false;
    const int64_t now = n.clock ? n.clock() : QDateTime::currentMSecsSinceEpoch();
    // After an ask at 100000 ms, a refusal at 129999 is turned away and one at 130000 asks again.
    if (n.asked && now - n.lastAskedMs < kTokenRefusedQuietMs)
        return false;
    // Recorded before the call, so a refusal reported from inside the handler falls within the
    // quiet time.
    n.asked = true;
    n.lastAskedMs = now;
    // A copy: the handler may set another one.
    const std::function<void()> handler = n.handler;
    handler();
    return true;
}

void setTokenRefusedHandler(std::function<void()> handler, std::function<int64_t()> clock) {
    RefusalNotice& n = refusalNotice();
    n.handler = std::move(handler);
    n.clock = std::move(clock);
    n.asked = false;
    n.lastAskedMs = 0;
}

} // namespace quorvane
