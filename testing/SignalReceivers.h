// Whether anything listens to a signal of an object, for tests that check a window's wiring:
// a signal nobody takes is a gesture of the trader's that silently does nothing.
#pragma once

#include <QMetaMethod>
#include <QObject>

namespace quorvane::testkit {

// QObject keeps the question protected; a member pointer taken through a subclass asks it of
// any object, as the class itself would.
struct SignalReceiversPeek : QObject {
    using QObject::isSignalConnected;
};

inline bool signalHasReceiver(const QObject* object, const QMetaMethod& signal) {
    constexpr auto ask = &SignalReceiversPeek::isSignalConnected;
    return object && signal.isValid() && (object->*ask)(signal);
}

} // namespace quorvane::testkit
