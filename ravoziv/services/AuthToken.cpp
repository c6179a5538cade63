// Process-wide bearer-token holder behind a mutex, readable from any thread.
#include "services/AuthToken.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>

namespace quorvane {
namespace {

struct TokenHolder {
    QMutex mutex;
    QString token;
};

TokenHolder& holder() {
    static TokenHolder instance;
    return instance;
}

} // namespace

QString currentAuthToken() {
    TokenHolder& h = holder();
    QMutexLocker lock(&h.mutex);
    return h.token;
}

void setCurrentAuthToken(const QString& token) {
    TokenHolder& h = holder();
    QMutexLocker lock(&h.mutex);
    h.token = token;
}

} // namespace quorvane
