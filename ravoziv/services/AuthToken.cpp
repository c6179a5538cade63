// Process-wide bearer-token holder behind a standard mutex, readable from any thread.
#include "services/AuthToken.h"

#include <QString>
#include <mutex>

namespace quorvane {
namespace {

struct TokenHolder {
    std::mutex mutex;
    QString token;
};

TokenHolder& holder() {
    static TokenHolder instance;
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

} // namespace quorvane
