// A barrier for what a thread was handed to do later. Calls and events posted to one thread are
// delivered in the order they were posted, so once a call posted now has run, everything posted
// before it has been delivered: a queued signal that was to act has acted, one that was not to
// act has shown that it did not. Only for what is posted before this call; a timer's or a
// socket's later wake-ups are not in the queue yet.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <memory>

#include "Deadlines.h"

namespace quorvane::testkit {

// Runs the event loop until a call posted now to `target`'s thread has run; false if it never
// did.
inline bool ranPostedAfter(QObject* target = QCoreApplication::instance()) {
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(target, [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return *ran; }, kMustHappenMs);
}

} // namespace quorvane::testkit
