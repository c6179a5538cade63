#include "AuthToken.h"

#include <QMutex>
#include <QMutexLocker>

namespace quorvane {
namespace {
QMutex& tokenMutex() {
    static QMutex m;
    return m;
}
QString& tokenSlot() {
    static QString t;
    return t;
}
} // namespace

QString currentAuthToken() {
    QMutexLocker lock(&tokenMutex());
    return tokenSlot();
}

void setCurrentAuthToken(const QString& token) {
    QMutexLocker lock(&tokenMutex());
    tokenSlot() = token;
}

} // namespace quorvane
