// A keychain played for a test, behind the wrapper's own asynchronous seam: what it answers a
// job (a keychain that refuses says why; one that keeps its entries writes, reads and removes
// them, a read or a removal of no entry being code 1), and the answer handed back later from
// the event loop of the asking thread, as the keychain's library hands it.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

#include "services/keychain.h"

namespace quorvane::testkit {

inline keychain::JobResult playedKeychainAnswer(QHash<QString, QString>& entries, bool refuses, keychain::JobKind kind,
                                                const QString& key, const QString& secret) {
    keychain::JobResult r;
    if (refuses) {
        r.code = 5;
        r.errorString = QStringLiteral("No keychain service available");
    } else if (kind == keychain::JobKind::Write) {
        entries.insert(key, secret);
    } else if (kind == keychain::JobKind::Read) {
        if (entries.contains(key))
            r.text = entries.value(key);
        else
            r.code = 1;
    } else {
        r.code = entries.remove(key) ? 0 : 1;
    }
    return r;
}

// Hands `r` to `done` on the calling thread's next turn of its event loop.
inline void answerOnThisThread(std::function<void(const keychain::JobResult&)> done, const keychain::JobResult& r) {
    auto* responder = new QObject;
    QMetaObject::invokeMethod(
        responder,
        [responder, r, done = std::move(done)] {
            done(r);
            delete responder;
        },
        Qt::QueuedConnection);
}

} // namespace quorvane::testkit
